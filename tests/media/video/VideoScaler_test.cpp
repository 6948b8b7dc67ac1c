// The scaler against the integer bilinear scaler a panel has always drawn with (15-bit fixed
// point, bottom rows aligned): a smooth 320 x 240 picture into a 220 x 180 panel and other sizes
// stay within a few levels of it, with the picture's top at the top of the output.
#include "media/video/VideoScaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace vlk {
namespace {

// A smooth picture, bottom-up blue-green-red: colours change by at most a level a pixel.
std::vector<uint8_t> SmoothPicture(int width, int height)
{
    std::vector<uint8_t> out(static_cast<size_t>(width) * height * 3);
    for (int row = 0; row < height; ++row) { // row 0 is the bottom
        const int y = height - 1 - row;      // 0 at the top
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &out[(static_cast<size_t>(row) * width + x) * 3];
            p[0] = static_cast<uint8_t>(20 + 150 * x / width);
            p[1] = static_cast<uint8_t>(30 + 110 * y / height);
            p[2] = static_cast<uint8_t>(10 + 120 * (x + y) / (width + height));
        }
    }
    return out;
}

// Row r, column c of the bottom-up target from the bottom-up source, byte by byte.
std::vector<uint8_t> FixedPointBilinear(const std::vector<uint8_t>& src, int sw, int sh, int tw, int th)
{
    std::vector<uint8_t> out(static_cast<size_t>(tw) * th * 3);
    const int64_t stepX = (int64_t{sw - 1} * 32768) / tw;
    const int64_t stepY = (int64_t{sh - 1} * 32768) / th;
    for (int r = 0; r < th; ++r) {
        const int64_t y = r * stepY;
        const int64_t y0 = y / 32768, fy = y % 32768;
        for (int c = 0; c < tw; ++c) {
            const int64_t x = c * stepX;
            const int64_t x0 = x / 32768, fx = x % 32768;
            const int64_t w10 = ((32768 - fy) * fx) >> 15;
            const int64_t w00 = (32768 - fy) - w10;
            const int64_t w11 = (fy * fx) >> 15;
            const int64_t w01 = fy - w11;
            const auto at = [&](int64_t px, int64_t py, int b) { return src[((py * sw) + px) * 3 + b]; };
            for (int b = 0; b < 3; ++b) {
                out[(static_cast<size_t>(r) * tw + c) * 3 + b] = static_cast<uint8_t>(
                    (w00 * at(x0, y0, b) + w10 * at(x0 + 1, y0, b) + w01 * at(x0, y0 + 1, b) +
                     w11 * at(x0 + 1, y0 + 1, b)) >>
                    15);
            }
        }
    }
    return out;
}

TEST(VideoScaler, StaysCloseToTheFixedPointBilinearScaler)
{
    struct Case {
        int sw, sh, tw, th;
    } cases[] = {{320, 240, 220, 180}, {160, 120, 220, 180}, {640, 480, 160, 120}, {176, 144, 176, 144}};
    TVideoScaler scaler;
    for (const auto& k : cases) {
        const auto src = SmoothPicture(k.sw, k.sh);
        const auto ref = FixedPointBilinear(src, k.sw, k.sh, k.tw, k.th);
        std::vector<uint8_t> out(static_cast<size_t>(k.tw) * k.th * 4, 0);
        ASSERT_TRUE(scaler.Scale(src.data(), k.sw, k.sh, out.data(), k.tw, k.th)) << k.sw << "->" << k.tw;
        int worst = 0;
        for (int t = 0; t < k.th; ++t) {
            const int r = k.th - 1 - t; // the reference is bottom-up
            for (int c = 0; c < k.tw; ++c) {
                const uint8_t* o = &out[(static_cast<size_t>(t) * k.tw + c) * 4];
                const uint8_t* e = &ref[(static_cast<size_t>(r) * k.tw + c) * 3];
                for (int b = 0; b < 3; ++b)
                    worst = std::max(worst, std::abs(int{o[b]} - int{e[b]}));
                ASSERT_EQ(o[3], 255) << t << "," << c;
            }
        }
        EXPECT_LE(worst, 3) << k.sw << "x" << k.sh << " -> " << k.tw << "x" << k.th;
    }
}

// The bottom half of the picture (first in memory) is blue, the top half red: the output's top
// rows are red and its bottom rows blue.
TEST(VideoScaler, BottomUpInTopDownOut)
{
    const int w = 320, h = 240;
    std::vector<uint8_t> src(static_cast<size_t>(w) * h * 3, 0);
    for (int row = 0; row < h; ++row)
        for (int x = 0; x < w; ++x)
            src[(static_cast<size_t>(row) * w + x) * 3 + (row < h / 2 ? 0 : 2)] = 255;
    std::vector<uint8_t> out(220 * 180 * 4);
    TVideoScaler scaler;
    ASSERT_TRUE(scaler.Scale(src.data(), w, h, out.data(), 220, 180));
    const uint8_t* top = &out[(10 * 220 + 100) * 4];
    const uint8_t* bottom = &out[(170 * 220 + 100) * 4];
    EXPECT_GE(top[2], 250);
    EXPECT_LE(top[0], 5);
    EXPECT_GE(bottom[0], 250);
    EXPECT_LE(bottom[2], 5);
}

TEST(VideoScaler, RowsTopDownInMemoryComeOutTheSame)
{
    // A camera buffer holding its rows top-down: the same picture, walked with a negative step.
    const int w = 320, h = 240;
    const std::vector<uint8_t> bottomUp = SmoothPicture(w, h);
    const size_t row = static_cast<size_t>(w) * 3;
    std::vector<uint8_t> topDown(bottomUp.size());
    for (int r = 0; r < h; ++r)
        std::copy_n(&bottomUp[r * row], row, &topDown[(h - 1 - r) * row]);
    std::vector<uint8_t> expected(220 * 180 * 4), shown(220 * 180 * 4);
    TVideoScaler scaler;
    ASSERT_TRUE(scaler.Scale(bottomUp.data(), w, h, expected.data(), 220, 180));
    ASSERT_TRUE(scaler.Scale(&topDown[(h - 1) * row], -static_cast<ptrdiff_t>(row), w, h, shown.data(), 220, 180));
    EXPECT_EQ(shown, expected);
}

TEST(VideoScaler, RefusesSizesThatAreNotPositive)
{
    std::vector<uint8_t> src(16 * 16 * 3), out(16 * 16 * 4);
    TVideoScaler scaler;
    EXPECT_FALSE(scaler.Scale(src.data(), 0, 16, out.data(), 16, 16));
    EXPECT_FALSE(scaler.Scale(src.data(), 16, 16, out.data(), 16, -1));
    EXPECT_TRUE(scaler.Scale(src.data(), 16, 16, out.data(), 16, 16));
}

} // namespace
} // namespace vlk
