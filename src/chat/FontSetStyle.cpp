/*
 * Reads and writes the welcome text's style string. Parse picks the colour, shape words, size and
 * face out of the text one by one, and Text writes them back in one fixed order. A parsed and
 * rewritten string may therefore differ from its input while giving the same style.
 */
#include "chat/FontSetStyle.h"

#include "shell/TextHelpers.h"

#include <algorithm>

namespace vlk {
namespace {

// CSS font shorthand words, so the welcome text shows the shape its caption names.
constexpr std::array<const char*, 4> kShapeWords = {"normal ", "italic ", "bold ", "italic bold "};

} // namespace

const std::array<const char*, 9> TFontSetStyle::kFaces = {"宋体",     "仿宋_GB2312", "黑体", "楷体_GB2312", "新宋体",
                                                          "方正舒体", "华文细黑",    "隶书", "幼圆"};
const std::array<int, 8> TFontSetStyle::kSizes = {8, 9, 10, 11, 12, 14, 16, 18};
const std::array<const char*, 4> TFontSetStyle::kShapeCaptions = {"常规", "斜体", "粗体", "粗斜体"};

TFontSetStyle TFontSetStyle::Parse(std::string_view text)
{
    TFontSetStyle style;
    // The colour is taken from the seven characters after "color:", and is read even when the font
    // part is absent.
    const size_t colour = text.find("color:");
    if (colour != std::string_view::npos)
        style.colour = WebToColor(text.substr(colour + 6, 7));

    const size_t font = text.find("font:");
    const size_t pt = text.find("pt");
    if (font == std::string_view::npos || pt == std::string_view::npos || pt < font)
        return style;
    const size_t shapeStart = font + 5;
    size_t sizeStart = pt;
    // Walks back from "pt" over digits: in "font:bold 12pt 宋体" the size is "12" and the shape text
    // is "bold ".
    while (sizeStart > shapeStart && IsAsciiDigit(text[sizeStart - 1]))
        --sizeStart;
    const std::string_view shape = text.substr(shapeStart, sizeStart - shapeStart);
    const bool bold = shape.find("bold") != std::string_view::npos;
    const bool italic = shape.find("italic") != std::string_view::npos;
    style.shape = bold && italic ? BoldItalic : bold ? Bold : italic ? Italic : Normal;

    const auto size = ParseInt(text.substr(sizeStart, pt - sizeStart));
    // A size outside the dialog's list, or no digits before "pt", falls back to 9.
    style.size = size && std::find(kSizes.begin(), kSizes.end(), *size) != kSizes.end() ? *size : 9;

    const size_t faceEnd = std::min(text.find(';', pt), text.size());
    // The face is what lies between "pt" and the next ';' or the end, trimmed; an empty face keeps
    // the default.
    const std::string face = Trim(text.substr(pt + 2, faceEnd - pt - 2));
    if (!face.empty())
        style.face = face;
    return style;
}

std::string TFontSetStyle::Text() const
{
    // A shape outside the enum is written with the normal word rather than indexing past the
    // table.
    const int index = shape >= Normal && shape <= BoldItalic ? shape : Normal;
    return std::string("font:") + kShapeWords[index] + std::to_string(size) + "pt " + face +
           ";color:" + ColorToWeb(colour);
}

} // namespace vlk
