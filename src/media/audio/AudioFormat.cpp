/*
 * Converts WAVEFORMATEX records between bytes, Base64 text and TAudioFormat, using OpenSSL's block
 * coder for Base64 and little-endian loads and appends for the fields. Parse runs the text through
 * Base64Decode and then FromRecord, and FromText adds the fallbacks on top. Record and Text go the
 * other way. The Mp3 and Pcm presets are the fallbacks of FromText.
 */
#include "media/audio/AudioFormat.h"

#include "base/LittleEndian.h"

#include <openssl/evp.h>

#include <algorithm>
#include <stdexcept>

namespace vlk {
namespace {

bool IsBase64Char(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

} // namespace

std::string Base64Encode(std::span<const uint8_t> bytes)
{
    // Four characters for each started group of three bytes; 5 bytes take 8 characters, padding
    // included.
    std::string text(4 * ((bytes.size() + 2) / 3), '\0');
    // EVP_EncodeBlock writes a terminating zero after the text.
    text.resize(text.size() + 1);
    // The returned count leaves out the terminating zero, so the resize drops it.
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(),
                                  static_cast<int>(bytes.size()));
    text.resize(static_cast<size_t>(n));
    return text;
}

std::optional<std::vector<uint8_t>> Base64Decode(std::string_view text)
{
    // OpenSSL's block decoder skips blanks and keeps the zeros of the padding, so the text is
    // checked here first: whole quads, the alphabet, padding only at the very end.
    if (text.size() % 4 != 0)
        return std::nullopt;
    const size_t padding = text.ends_with("==") ? 2 : text.ends_with("=") ? 1 : 0;
    if (!std::all_of(text.begin(), text.end() - padding, IsBase64Char))
        return std::nullopt;
    // Three bytes per quad before the padding is taken off; 8 characters with one '=' give 6
    // bytes, then 5.
    std::vector<uint8_t> bytes(text.size() / 4 * 3);
    // An empty text decodes to no bytes without calling OpenSSL.
    if (text.empty())
        return bytes;
    const int n = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<int>(text.size()));
    // The decoder counts the padding zeros too, so any other count means it rejected the text.
    if (n < 0 || static_cast<size_t>(n) != bytes.size())
        return std::nullopt;
    // Drops the zeros that the padding left at the end.
    bytes.resize(bytes.size() - padding);
    return bytes;
}

TAudioFormat::TAudioFormat(uint16_t tag, uint16_t channels, uint32_t samplesPerSec, uint32_t avgBytesPerSec,
                           uint16_t blockAlign, uint16_t bitsPerSample, std::vector<uint8_t> extra)
    : tag_(tag), channels_(channels), samplesPerSec_(samplesPerSec), avgBytesPerSec_(avgBytesPerSec),
      blockAlign_(blockAlign), bitsPerSample_(bitsPerSample), extra_(std::move(extra))
{
    // Checked here so that Record's 16-bit cast of the size never truncates.
    if (extra_.size() > 0xFFFF)
        throw std::invalid_argument("WAVEFORMATEX extra bytes do not fit their 16-bit size");
}

TAudioFormat TAudioFormat::Imc()
{
    // Mono at 16000/s in 64-byte blocks, exactly what IsImc tests; the byte rate and bits per
    // sample are not checked there.
    return TAudioFormat(kTagImc, 1, 16000, 4000, 64, 2);
}

TAudioFormat TAudioFormat::Mp3()
{
    // MPEGLAYER3WAVEFORMAT: ID 1 (MPEG), flags 2 (no padding), block size 104, 1 frame a block,
    // codec delay 1393.
    return TAudioFormat(kTagMp3, 1, 22050, 4000, 1, 0,
                        {0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x68, 0x00, 0x01, 0x00, 0x71, 0x05});
}

TAudioFormat TAudioFormat::Pcm()
{
    // 176400 bytes a second is 44100 samples times a 4-byte block of 2 channels at 16 bits.
    return TAudioFormat(kTagPcm, 2, 44100, 176400, 4, 16);
}

std::optional<TAudioFormat> TAudioFormat::FromRecord(std::span<const uint8_t> bytes)
{
    if (bytes.size() < kRecordSize)
        return std::nullopt;
    const uint8_t* p = bytes.data();
    const size_t extraSize = LoadU16Le(p + 16);
    // Bytes beyond the extra are tolerated, but a tail shorter than the count is refused.
    if (bytes.size() - kRecordSize < extraSize)
        return std::nullopt;
    return TAudioFormat(LoadU16Le(p), LoadU16Le(p + 2), LoadU32Le(p + 4), LoadU32Le(p + 8), LoadU16Le(p + 12),
                        LoadU16Le(p + 14), std::vector<uint8_t>(p + kRecordSize, p + kRecordSize + extraSize));
}

std::optional<TAudioFormat> TAudioFormat::Parse(std::string_view base64)
{
    const auto bytes = Base64Decode(base64);
    if (!bytes)
        return std::nullopt;
    return FromRecord(*bytes);
}

TAudioFormat TAudioFormat::FromText(std::string_view base64)
{
    if (base64.empty())
        return Mp3();
    return Parse(base64).value_or(Pcm());
}

std::vector<uint8_t> TAudioFormat::Record() const
{
    std::vector<uint8_t> out;
    out.reserve(kRecordSize + extra_.size());
    // Fields are written in record order, each little-endian at its width, followed by the extra
    // size and bytes, matching FromRecord's offsets.
    AppendLe(out, tag_, 2);
    AppendLe(out, channels_, 2);
    AppendLe(out, samplesPerSec_, 4);
    AppendLe(out, avgBytesPerSec_, 4);
    AppendLe(out, blockAlign_, 2);
    AppendLe(out, bitsPerSample_, 2);
    AppendLe(out, static_cast<uint16_t>(extra_.size()), 2);
    out.insert(out.end(), extra_.begin(), extra_.end());
    return out;
}

std::string TAudioFormat::Text() const
{
    return Base64Encode(Record());
}

bool TAudioFormat::IsImc() const
{
    // What the codec depends on; the byte rate and bits per sample follow from these.
    return tag_ == kTagImc && channels_ == 1 && samplesPerSec_ == 16000 && blockAlign_ == 64;
}

} // namespace vlk
