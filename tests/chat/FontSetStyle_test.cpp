// The welcome text's style string: built from the dialog's choices and read back, as a table, and
// what is read from strings written by hand or by older versions.
#include "chat/FontSetStyle.h"

#include <gtest/gtest.h>

namespace vlk {
namespace {

// TFontSetStyle::Text writes "font:<shape> <size>pt <face>;color:#rrggbb" and Parse reads it back
// into face, shape, size and colour. The colour's bytes come out in reverse order in the text:
// 0xFF0000 writes #0000ff and 0x123456 writes #563412. A missing part is read as the defaults 宋体,
// Normal, 9pt and 0xFF0000.
TEST(FontSetStyle, ChoicesBecomeTheStringAndComeBack)
{
    const struct {
        TFontSetStyle style;
        const char* text;
    } cases[] = {
        {{"宋体", TFontSetStyle::Normal, 9, 0xFF0000}, "font:normal 9pt 宋体;color:#0000ff"},
        {{"黑体", TFontSetStyle::Italic, 12, 0x0000FF}, "font:italic 12pt 黑体;color:#ff0000"},
        {{"隶书", TFontSetStyle::Bold, 18, 0x00FF00}, "font:bold 18pt 隶书;color:#00ff00"},
        {{"幼圆", TFontSetStyle::BoldItalic, 8, 0x123456}, "font:italic bold 8pt 幼圆;color:#563412"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.style.Text(), c.text);
        const TFontSetStyle back = TFontSetStyle::Parse(c.text);
        EXPECT_EQ(back.face, c.style.face) << c.text;
        EXPECT_EQ(back.shape, c.style.shape) << c.text;
        EXPECT_EQ(back.size, c.style.size) << c.text;
        EXPECT_EQ(back.colour, c.style.colour) << c.text;
    }
}

// The face may follow the size without a blank, and "bold and italic" reads as BoldItalic. A size
// that is not offered, such as 13pt, or one that is not a number falls back to 9. A colour that is
// missing keeps the default, but one that cannot be read gives 0.
TEST(FontSetStyle, ReadingForgivesWhatItCannotUse)
{
    const struct {
        const char* text;
        const char* face;
        int shape, size;
        uint32_t colour;
    } cases[] = {
        {"font:normal 9pt宋体;color:#0000ff", "宋体", TFontSetStyle::Normal, 9, 0xFF0000},
        {"font:bold and italic 14pt 黑体;color:#ff0000", "黑体", TFontSetStyle::BoldItalic, 14, 0x0000FF},
        {"font:bold 13pt 黑体", "黑体", TFontSetStyle::Bold, 9, 0xFF0000}, // size not offered, no colour
        {"font:italic xxpt 楷体_GB2312;color:#00ff00", "楷体_GB2312", TFontSetStyle::Italic, 9, 0x00FF00},
        {"", "宋体", TFontSetStyle::Normal, 9, 0xFF0000},
        {"color:#zzzzzz", "宋体", TFontSetStyle::Normal, 9, 0},
    };
    for (const auto& c : cases) {
        const TFontSetStyle style = TFontSetStyle::Parse(c.text);
        EXPECT_EQ(style.face, c.face) << c.text;
        EXPECT_EQ(style.shape, c.shape) << c.text;
        EXPECT_EQ(style.size, c.size) << c.text;
        EXPECT_EQ(style.colour, c.colour) << c.text;
    }
}

} // namespace
} // namespace vlk
