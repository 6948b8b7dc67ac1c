/*
 * Encrypts and decrypts byte vectors in place with a 32-cycle block cipher. It works on pairs of
 * little-endian 32-bit words under a 128-bit key. The plaintext is zero-padded to whole blocks and
 * followed by a trailer holding its length, and Decrypt checks that length before using it. A
 * mutex guards one shared work buffer, which holds each result before it replaces the caller's
 * vector.
 */
#include "net/Encrypt.h"

#include "base/LittleEndian.h"

namespace vlk {
namespace {

constexpr uint32_t kDelta = 0x9E3779B9;
constexpr int kCycles = 32;

void StoreLe(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

void EncipherBlock(uint8_t* block, const std::array<uint32_t, 4>& k)
{
    uint32_t v0 = LoadU32Le(block);
    uint32_t v1 = LoadU32Le(block + 4);
    uint32_t sum = 0;
    for (int i = 0; i < kCycles; ++i) {
        sum += kDelta;
        // Each cycle adds the growing sum into both halves: first v0 from v1, then v1 from the new
        // v0.
        v0 += ((v1 << 4) + k[0]) ^ (v1 + sum) ^ ((v1 >> 5) + k[1]);
        v1 += ((v0 << 4) + k[2]) ^ (v0 + sum) ^ ((v0 >> 5) + k[3]);
    }
    StoreLe(block, v0);
    StoreLe(block + 4, v1);
}

void DecipherBlock(uint8_t* block, const std::array<uint32_t, 4>& k)
{
    uint32_t v0 = LoadU32Le(block);
    uint32_t v1 = LoadU32Le(block + 4);
    // Starts from the sum the encipher loop ends with, wrapping modulo 2^32. It then undoes the
    // cycles in reverse order, v1 before v0, lowering the sum by one step each time.
    uint32_t sum = kDelta * kCycles;
    for (int i = 0; i < kCycles; ++i) {
        v1 -= ((v0 << 4) + k[2]) ^ (v0 + sum) ^ ((v0 >> 5) + k[3]);
        v0 -= ((v1 << 4) + k[0]) ^ (v1 + sum) ^ ((v1 >> 5) + k[1]);
        sum -= kDelta;
    }
    StoreLe(block, v0);
    StoreLe(block + 4, v1);
}

void CheckLength(const std::vector<uint8_t>& block, size_t length)
{
    if (length > block.size())
        throw std::out_of_range("cipher length beyond the block");
}

} // namespace

TEncrypt::TEncrypt(std::string_view keyText)
{
    // The key is the first 16 bytes, read as four little-endian words. Any text past them is
    // ignored.
    if (keyText.size() < key_.size() * 4)
        throw std::invalid_argument("cipher key text shorter than 16 bytes");
    for (size_t i = 0; i < key_.size(); ++i)
        key_[i] = LoadU32Le(reinterpret_cast<const uint8_t*>(keyText.data()) + 4 * i);
}

size_t TEncrypt::Encrypt(std::vector<uint8_t>& block, size_t length)
{
    CheckLength(block, length);
    std::lock_guard guard(lock_);
    // Rounds up to whole blocks. With 8-byte blocks, 13 bytes become 16, and 0 bytes stay 0,
    // leaving only the trailer.
    const size_t padded = (length + kBlockSize - 1) / kBlockSize * kBlockSize;
    work_.assign(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(length));
    work_.resize(padded + kTrailerSize, 0);
    for (size_t offset = 0; offset < padded; offset += kBlockSize)
        EncipherBlock(work_.data() + offset, key_);
    StoreLe(work_.data() + padded, static_cast<uint32_t>(length));
    // Bytes of the vector past `length` are dropped; the result is the padded ciphertext followed
    // by the trailer.
    block = work_;
    return block.size();
}

size_t TEncrypt::Decrypt(std::vector<uint8_t>& block, size_t length)
{
    CheckLength(block, length);
    // The input must be a whole number of blocks plus the trailer. This is checked before the lock
    // is taken.
    if (length < kTrailerSize || (length - kTrailerSize) % kBlockSize != 0)
        throw TCipherError("Invalid data size!");
    std::lock_guard guard(lock_);
    const size_t padded = length - kTrailerSize;
    // The trailer comes from the wire: it may not claim bytes that were never sent.
    const size_t plain = LoadU32Le(block.data() + padded);
    if (plain > padded)
        throw TCipherError("Invalid plain length!");
    work_.assign(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(padded));
    for (size_t offset = 0; offset < padded; offset += kBlockSize)
        DecipherBlock(work_.data() + offset, key_);
    // Drops the zero padding, keeping only the plain length the trailer gave.
    work_.resize(plain);
    block = work_;
    return plain;
}

TEncrypt& Cipher()
{
    static TEncrypt cipher;
    return cipher;
}

} // namespace vlk
