// The saved chat font: the member's file (folder "0" for guests), the style names, defaults for a
// missing file and for values no dialog writes, and a round trip through the file.
#include "chat/ChatFontConfig.h"

#include "base/Gbk.h"
#include "support/TestDir.h"

#include <gtest/gtest.h>

namespace vlk {
namespace {

using test::TestDir;

// The two calls differ in both numbers; only the first call keeps the member's own folder.
TEST(ChatFontConfig, PathIsTheMembersSettingsFileAndGuestsShareFolderZero)
{
    EXPECT_EQ(ChatFontPath("/app/", 10001, 15), "/app/10001/Config.ini");
    EXPECT_EQ(ChatFontPath("/app/", 20002, 16), "/app/0/Config.ini");
}

TEST(ChatFontConfig, StyleNamesAreWrittenInOrderAndFoundAnywhere)
{
    // Names come in the order bold, italic, underline, strike-out. Each is followed by a comma
    // except strike-out, and each text parses back to its bits.
    const struct {
        uint32_t bits;
        const char* text;
    } cases[] = {{0, ""},
                 {1, "fsBold,"},
                 {2, "fsItalic,"},
                 {8, "fsStrikeOut"},
                 {15, "fsBold,fsItalic,fsUnderline,fsStrikeOut"},
                 {9, "fsBold,fsStrikeOut"},
                 {6, "fsItalic,fsUnderline,"}};
    for (const auto& c : cases) {
        EXPECT_EQ(FontStylesText(c.bits), c.text);
        EXPECT_EQ(FontStylesFromText(c.text), c.bits) << c.text;
    }
    // Parsing only looks for the names and ignores brackets, spaces and order, so underline 4 plus
    // bold 1 gives 5.
    EXPECT_EQ(FontStylesFromText("[fsUnderline, fsBold]"), 5u);
    EXPECT_EQ(FontStylesFromText("[]"), 0u);
}

TEST(ChatFontConfig, MissingFileGivesDefaultsAndSavedFontComesBack)
{
    TestDir dir;
    const std::string path = ChatFontPath(dir.appPath(), 10001, 15);
    const TChatFont defaults = LoadChatFont(path);
    EXPECT_EQ(defaults.name, "宋体");
    EXPECT_EQ(defaults.size, 12);
    EXPECT_EQ(defaults.colour, 0u);
    EXPECT_EQ(defaults.styleBits, 0u);

    // Style 5 is written as bold then underline. The file holds GBK, so the name is searched for
    // in its GBK form.
    ASSERT_TRUE(SaveChatFont(path, {"黑体", 16, 0x0000FF, 5}));
    const std::string file = dir.read("10001/Config.ini");
    EXPECT_NE(file.find(Utf8ToGbk("FontName=黑体")), std::string::npos);
    EXPECT_NE(file.find("FontStyles=fsBold,fsUnderline,"), std::string::npos);
    const TChatFont loaded = LoadChatFont(path);
    EXPECT_EQ(loaded.name, "黑体");
    EXPECT_EQ(loaded.size, 16);
    EXPECT_EQ(loaded.colour, 0x0000FFu);
    EXPECT_EQ(loaded.styleBits, 5u);
}

TEST(ChatFontConfig, ValuesNoDialogWritesFallBackToDefaults)
{
    TestDir dir;
    // An empty name and size 300 fall back to the defaults, while a colour of -1 comes back as
    // 0xFFFFFF instead of the missing-file default of 0.
    dir.write("7/Config.ini", "[FONTCONFIG]\nFontName=\nFontSize=300\nFontColor=-1\n");
    const TChatFont font = LoadChatFont(dir.appPath() + "7/Config.ini");
    EXPECT_EQ(font.name, "宋体");
    EXPECT_EQ(font.size, 12);
    EXPECT_EQ(font.colour, 0xFFFFFFu);
}

} // namespace
} // namespace vlk
