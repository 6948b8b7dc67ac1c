/*
 * Tests the conversions between UTF-8 and GBK: round trips, replacement characters for bad GBK,
 * '?' for characters GBK lacks, and a byte limit that keeps characters whole. It also covers UTF-8
 * validation and the decoding of file and XML text, which chooses GBK or UTF-8 from a BOM, a
 * declaration or validity. The last case runs the converters on several threads at once.
 */
#include "base/Gbk.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace vlk {
namespace {

const std::string kLoginPrompt = "登录号码为数字！";
// The GBK form of kLoginPrompt: eight two-byte characters, 16 bytes in all.
const std::string kLoginPromptGbk = "\xB5\xC7\xC2\xBC\xBA\xC5\xC2\xEB\xCE\xAA\xCA\xFD\xD7\xD6\xA3\xA1";

TEST(GbkTest, RoundTrips)
{
    struct Case {
        std::string utf8, gbk;
    } cases[] = {
        {kLoginPrompt, kLoginPromptGbk},
        {"", ""},
        {"Room 1: 房间", "Room 1: \xB7\xBF\xBC\xE4"},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    // One case holds an embedded NUL, which must pass through in both directions.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(Utf8ToGbk(c.utf8), c.gbk);
        EXPECT_EQ(GbkToUtf8(c.gbk), c.utf8);
    }
    EXPECT_EQ(GbkToWide(kLoginPromptGbk), u"登录号码为数字！");
}

TEST(GbkTest, InvalidGbkBytesBecomeReplacementCharacters)
{
    struct Case {
        std::string gbk, utf8;
    } cases[] = {
        {"\xFF", "\uFFFD"},
        {"a\xB5", "a\uFFFD"}, // lead byte cut off at the end
        {"\x81\x20"
         "b",
         "\uFFFD b"}, // bad trail byte is read again as itself
        {"\xB5\xC7\xFF\xC2\xBC", "登\uFFFD录"},
        {"\xFF\xFF", "\uFFFD\uFFFD"},
    };
    // A lead byte cut off at the end gives one replacement. A lead followed by a byte that cannot
    // trail it gives one replacement, and that second byte is then decoded on its own.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(GbkToUtf8(c.gbk), c.utf8);
    }
    EXPECT_EQ(GbkToWide("\xB5\xC7\xFF"), u"登\uFFFD");
}

TEST(GbkTest, CharactersGbkCannotHoldBecomeQuestionMarks)
{
    struct Case {
        std::string utf8, gbk;
    } cases[] = {
        {"a😀b", "a?b"}, {"한", "?"}, {"登\xC3(", "\xB5\xC7?("}, // broken UTF-8 in memory is not passed on either
    };
    // Characters beyond GBK and malformed UTF-8 bytes each become a single '?'.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(Utf8ToGbk(c.utf8), c.gbk);
    }
}

TEST(GbkTest, LimitedNeverSplitsACharacter)
{
    struct Case {
        std::string utf8;
        size_t limit;
        std::string gbk;
    } cases[] = {
        {kLoginPrompt, 16, kLoginPromptGbk},
        {kLoginPrompt, 100, kLoginPromptGbk},
        {kLoginPrompt, 15, kLoginPromptGbk.substr(0, 14)},
        {"a登录", 2, "a"},
        {"a登录", 3, "a\xB5\xC7"},
        {"a登录", 0, ""},
        {"ab😀c", 3, "ab?"},
    };
    // Limit 15 keeps 14 bytes, since the eighth character would need bytes 15 and 16. "a登录" with
    // limit 2 gives only "a". "ab😀c" with 3 gives "ab?", because the emoji becomes a one-byte '?'
    // and c no longer fits.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8 + " limit " + std::to_string(c.limit));
        EXPECT_EQ(Utf8ToGbkLimited(c.utf8, c.limit), c.gbk);
    }
}

TEST(GbkTest, IsValidUtf8)
{
    struct Case {
        std::string bytes;
        bool valid;
    } cases[] = {
        {"", true},
        {kLoginPrompt, true},
        {"😀", true},
        {"\xC0\xAF", false},         // overlong '/'
        {"\xE0\x80\xAF", false},     // overlong, three bytes
        {"\xED\xA0\x80", false},     // surrogate
        {"\xF4\x90\x80\x80", false}, // above U+10FFFF
        {"\xE7\x99", false},         // cut off
        {kLoginPromptGbk, false},
    };
    // Overlong forms, surrogates, code points above U+10FFFF and truncated sequences are rejected,
    // and so is the GBK prompt.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(IsValidUtf8(c.bytes), c.valid);
    }
}

TEST(GbkTest, FileTextAcceptsBomUtf8AndGbk)
{
    struct Case {
        const char* name;
        std::string bytes, utf8;
    } cases[] = {
        {"BOM", "\xEF\xBB\xBF" + kLoginPrompt, kLoginPrompt},
        {"UTF-8", kLoginPrompt, kLoginPrompt},
        {"GBK", kLoginPromptGbk, kLoginPrompt},
        {"ASCII", "[Setup]\r\nSkin=Default\r\n", "[Setup]\r\nSkin=Default\r\n"},
        {"BOM only", "\xEF\xBB\xBF", ""},
        {"broken after BOM",
         "\xEF\xBB\xBF"
         "a\xFF"
         "b",
         "a\uFFFD"
         "b"},
    };
    // A BOM is stripped and the rest is read as UTF-8 with replacements even when broken. Without
    // a BOM, valid UTF-8 is kept and other bytes are read as GBK.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FileTextToUtf8(c.bytes), c.utf8);
    }
}

TEST(GbkTest, XmlTextFollowsItsDeclaration)
{
    // "微笑" in GBK happens to be valid UTF-8 ("΢Ц"); the declaration settles it.
    const std::string smileGbk = "\xCE\xA2\xD0\xA6";
    // The cases mean something only if these GBK bytes also pass as UTF-8.
    ASSERT_TRUE(IsValidUtf8(smileGbk));
    struct Case {
        const char* name;
        std::string bytes, utf8;
    } cases[] = {
        {"GBK declared", "<?xml version=\"1.0\" encoding=\"GBK\"?><a>" + smileGbk + "</a>",
         "<?xml version=\"1.0\" encoding=\"GBK\"?><a>微笑</a>"},
        {"gb2312 in single quotes, spaced", "<?xml version='1.0' encoding = 'gb2312'?>" + smileGbk,
         "<?xml version='1.0' encoding = 'gb2312'?>微笑"},
        {"UTF-8 declared", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + smileGbk,
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>΢Ц"},
        {"UTF-8 declared, broken", "<?xml encoding=\"utf-8\"?>a\xFF", "<?xml encoding=\"utf-8\"?>a\uFFFD"},
        {"BOM outweighs a GBK declaration", "\xEF\xBB\xBF<?xml encoding=\"GBK\"?>微笑", "<?xml encoding=\"GBK\"?>微笑"},
        {"no declaration: valid UTF-8 kept", "<a>" + smileGbk + "</a>", "<a>΢Ц</a>"},
        {"no declaration: GBK guessed", kLoginPromptGbk, kLoginPrompt},
        {"encoding outside the declaration", "<a encoding=\"GBK\">" + smileGbk + "</a>",
         "<a encoding=\"GBK\">΢Ц</a>"},
        {"unterminated value", "<?xml encoding=\"GBK?>" + smileGbk, "<?xml encoding=\"GBK?>΢Ц"},
    };
    // The declaration text is kept in the output. A BOM outranks a GBK declaration. An encoding
    // attribute outside <?xml ?>, or one with an unterminated value, is ignored, so valid UTF-8
    // stays UTF-8.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(XmlTextToUtf8(c.bytes), c.utf8);
    }
}

TEST(GbkTest, ConvertsOnManyThreadsAtOnce)
{
    std::vector<std::thread> threads;
    std::vector<int> failures(4, 0);
    // Each thread counts only into its own slot, so the failures vector needs no locking.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i)
                if (Utf8ToGbk(kLoginPrompt) != kLoginPromptGbk ||
                    GbkToUtf8(kLoginPromptGbk + "\xFF") != kLoginPrompt + "\uFFFD")
                    ++failures[t];
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}

} // namespace
} // namespace vlk
