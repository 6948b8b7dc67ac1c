/*
 * Checks the block cipher wrapper. Encrypt zero-pads the data to whole 8-byte blocks, enciphers
 * each block on its own and appends a 4-byte little-endian plain length. Decrypt checks the sizes
 * and that length, shrinks the vector back to the plain bytes, and on bad input throws
 * TCipherError while leaving the block untouched. The tests cover sizes, known vectors, key
 * handling, explicit length arguments, malformed input and concurrent callers.
 */
#include "net/Encrypt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace vlk {
namespace {

std::vector<uint8_t> Bytes(std::string_view text)
{
    return {text.begin(), text.end()};
}

// Reads the text two hex digits at a time; an odd final digit is dropped.
std::vector<uint8_t> FromHex(std::string_view hex)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return out;
}

// Takes the plain bytes by value and returns them enciphered, with Encrypt growing the vector to
// padded blocks plus trailer.
std::vector<uint8_t> Enciphered(TEncrypt& cipher, std::vector<uint8_t> plain)
{
    cipher.Encrypt(plain, plain.size());
    return plain;
}

TEST(EncryptTest, SizesTrailerAndRoundTrip)
{
    const struct {
        size_t plain;
        size_t enciphered;
    } cases[] = {{0, 4}, {1, 12}, {7, 12}, {8, 12}, {9, 20}, {16, 20}, {17, 28}, {65528, 65532}};
    for (const auto& c : cases) {
        std::vector<uint8_t> plain(c.plain);
        for (size_t i = 0; i < plain.size(); ++i)
            plain[i] = static_cast<uint8_t>(i * 7 + 1);
        std::vector<uint8_t> block = plain;
        ASSERT_EQ(Cipher().Encrypt(block, block.size()), c.enciphered) << c.plain;
        ASSERT_EQ(block.size(), c.enciphered);
        const std::vector<uint8_t> trailer(block.end() - 4, block.end());
        // The trailer is the plain length, low byte first. The upper two bytes are 0 because no
        // case reaches 65536.
        EXPECT_EQ(trailer, (std::vector<uint8_t>{uint8_t(c.plain), uint8_t(c.plain >> 8), 0, 0})) << c.plain;
        EXPECT_EQ(Cipher().Decrypt(block, block.size()), c.plain);
        EXPECT_EQ(block, plain) << c.plain;
    }
    std::vector<uint8_t> empty;
    Cipher().Encrypt(empty, 0);
    EXPECT_EQ(empty, (std::vector<uint8_t>{0, 0, 0, 0}));
}

TEST(EncryptTest, KnownVectors)
{
    const struct {
        std::string_view key;
        std::vector<uint8_t> plain;
        std::string_view hex;
    } cases[] = {
        // The published TEA vector: zero key, zero block -> 41EA3A0A 94BAA940 (little-endian words).
        {std::string_view("\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 16), std::vector<uint8_t>(8), "0a3aea4140a9ba9408000000"},
        {TEncrypt::kKeyText, std::vector<uint8_t>(8), "e2ab5e4455acb91c08000000"},
        // Envelope of magic 824156, command 10009, then "hall": the second block is zero-padded.
        {TEncrypt::kKeyText, FromHex("5c930c001927000068616c6c"), "1a78d10eaa82993b9c0594a14e9232fd0c000000"},
    };
    for (const auto& c : cases) {
        TEncrypt cipher(c.key);
        EXPECT_EQ(Enciphered(cipher, c.plain), FromHex(c.hex)) << c.hex;
    }
}

TEST(EncryptTest, DeterministicBlockByBlockAndKeyedByTheFirstSixteenBytes)
{
    const std::vector<uint8_t> plain = Bytes("same8bytsame8byt");
    const std::vector<uint8_t> once = Enciphered(Cipher(), plain);
    EXPECT_EQ(Enciphered(Cipher(), plain), once);
    // The plain text is one 8-byte pattern twice, so equal halves in the output show each block is
    // enciphered independently.
    EXPECT_TRUE(std::equal(once.begin(), once.begin() + 8, once.begin() + 8)) << "no chaining between blocks";
    EXPECT_FALSE(std::equal(plain.begin(), plain.end(), once.begin())) << "enciphered at all";

    // A key that shares the first 16 bytes gives the same output, so bytes past 16 are ignored. A
    // key shorter than 16 bytes is rejected.
    TEncrypt sameHead(std::string(TEncrypt::kKeyText.substr(0, 16)) + "anything else here");
    EXPECT_EQ(Enciphered(sameHead, plain), once);
    TEncrypt otherKey("Pm4!rT8#qZ2$wX6&");
    EXPECT_NE(Enciphered(otherKey, plain), once);
    EXPECT_THROW(TEncrypt("fifteen bytes!!"), std::invalid_argument);
}

TEST(EncryptTest, UsesOnlyTheGivenLength)
{
    std::vector<uint8_t> block = Bytes("headtail");
    // Only the first 4 bytes are enciphered: one padded block plus trailer is 12 bytes, and the
    // rest of the vector is replaced.
    EXPECT_EQ(Cipher().Encrypt(block, 4), 12u);
    EXPECT_EQ(Cipher().Decrypt(block, block.size()), 4u);
    EXPECT_EQ(block, Bytes("head"));

    std::vector<uint8_t> withJunk = Enciphered(Cipher(), Bytes("abc"));
    withJunk.push_back(0x55);
    // The length passed excludes the appended byte, so Decrypt never sees it and the result is the
    // 3 plain bytes.
    EXPECT_EQ(Cipher().Decrypt(withJunk, withJunk.size() - 1), 3u);
    EXPECT_EQ(withJunk, Bytes("abc"));

    std::vector<uint8_t> shortBlock(8);
    // A length beyond the vector's size throws rather than reading past its end.
    EXPECT_THROW(Cipher().Encrypt(shortBlock, 9), std::out_of_range);
    EXPECT_THROW(Cipher().Decrypt(shortBlock, 12), std::out_of_range);
}

TEST(EncryptTest, MalformedDataThrowsAndLeavesTheBlock)
{
    // Ten plain bytes make two blocks of 16 bytes, so the trailer sits at offsets 16 to 19, where
    // the bad lengths below are written.
    const std::vector<uint8_t> valid = Enciphered(Cipher(), Bytes("0123456789")); // 16 + 4 bytes
    std::vector<uint8_t> oversized = valid;
    oversized[16] = 17; // one byte more than the two blocks hold
    std::vector<uint8_t> huge = valid;
    huge[16] = huge[17] = huge[18] = huge[19] = 0xFF;

    const struct {
        std::vector<uint8_t> block;
        const char* what;
    } cases[] = {
        {{}, "Invalid data size!"},
        {{0, 0, 0}, "Invalid data size!"},
        {{0, 0, 0, 0, 0}, "Invalid data size!"},
        {std::vector<uint8_t>(valid.begin(), valid.end() - 1), "Invalid data size!"},
        {std::vector<uint8_t>(13), "Invalid data size!"},
        {oversized, "Invalid plain length!"},
        {huge, "Invalid plain length!"},
        {{1, 0, 0, 0}, "Invalid plain length!"},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> block = c.block;
        try {
            Cipher().Decrypt(block, block.size());
            ADD_FAILURE() << "accepted " << c.block.size() << " bytes";
        } catch (const TCipherError& e) {
            EXPECT_STREQ(e.what(), c.what) << c.block.size() << " bytes";
        }
        // A rejected block comes back exactly as it went in.
        EXPECT_EQ(block, c.block);
    }
}

// The work buffer is shared: concurrent callers must each get their own message back.
TEST(EncryptTest, ConcurrentCallersDoNotMixMessages)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 300;
    std::vector<int> failures(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &failures] {
            for (int i = 0; i < kRounds; ++i) {
                // The lengths, (t × 37 + i) mod 300, and the per-thread fill values differ between
                // threads, so any mixing of messages changes the bytes or the size.
                const std::vector<uint8_t> plain((t * 37 + i) % 300, static_cast<uint8_t>(t + 1));
                std::vector<uint8_t> block = plain;
                Cipher().Encrypt(block, block.size());
                Cipher().Decrypt(block, block.size());
                failures[t] += block != plain;
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures, std::vector<int>(kThreads, 0));
}

} // namespace
} // namespace vlk
