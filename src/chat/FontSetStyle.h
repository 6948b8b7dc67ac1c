#pragma once
// The room welcome text's style string, edited in the "字体设置" dialog:
// "font:" + shape word + size + "pt " + face + ";color:#rrggbb".
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vlk {

struct TFontSetStyle {
    // The shapes in the dialog's order: 常规, 斜体, 粗体, 粗斜体.
    enum Shape { Normal = 0, Italic, Bold, BoldItalic };

    std::string face = "宋体";
    int shape = Normal;
    int size = 9;
    uint32_t colour = 0xFF0000; // platform colour 0x00BBGGRR: blue

    static const std::array<const char*, 9> kFaces;
    static const std::array<int, 8> kSizes;
    static const std::array<const char*, 4> kShapeCaptions;

    // Any text gives a style: what cannot be read keeps its default, a size not in kSizes is 9.
    static TFontSetStyle Parse(std::string_view text);
    std::string Text() const;
};

} // namespace vlk
