#pragma once
// Pictures for the video tests: a moving scene of smooth gradients, a drifting stripe pattern and
// a bright square that crosses the picture, as bottom-up BGR24 rows, alone or behind a captured
// frame's header; and the picture quality between two of them.
#include "media/video/VideoHeader.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vlk::test {

// Picture `step` of the scene at width x height, bottom-up BGR24. Not symmetric in any direction,
// so that a flipped or mirrored picture is far from the original.
inline std::vector<uint8_t> ScenePicture(int width, int height, int step)
{
    std::vector<uint8_t> picture(static_cast<size_t>(width) * height * 3);
    const int squareX = (step * 7) % (width - 40), squareY = (step * 3) % (height - 40);
    for (int row = 0; row < height; ++row) {
        const int y = height - 1 - row; // from the top
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &picture[(static_cast<size_t>(row) * width + x) * 3];
            const double wave = 40 * std::sin((x + 2 * step) * 0.12) * std::cos(y * 0.07);
            int b = 40 + x * 150 / width + static_cast<int>(wave);
            int g = 30 + y * 180 / height;
            int r = 200 - (x + y) * 150 / (width + height) - static_cast<int>(wave / 2);
            if (x >= squareX && x < squareX + 40 && y >= squareY && y < squareY + 40) {
                b = 230;
                g = 220;
                r = 60;
            }
            p[0] = static_cast<uint8_t>(b);
            p[1] = static_cast<uint8_t>(g);
            p[2] = static_cast<uint8_t>(r);
        }
    }
    return picture;
}

// The captured frame of that picture: the header the capture writes, then the picture.
inline std::vector<uint8_t> CapturedFrame(int width, int height, int step, uint32_t tick = 0)
{
    const std::vector<uint8_t> picture = ScenePicture(width, height, step);
    std::vector<uint8_t> frame(video::kHeaderSize + picture.size());
    TVideoHeader h;
    const auto mode = ModeOfSize(width, height);
    h.mode = static_cast<int32_t>(mode.value_or(TVideoDispMode::vm320));
    h.width = width;
    h.height = height;
    h.stamp = tick;
    h.frameLength = static_cast<uint32_t>(picture.size());
    WriteVideoHeader(frame.data(), h);
    std::copy(picture.begin(), picture.end(), frame.begin() + video::kHeaderSize);
    return frame;
}

// Peak signal-to-noise ratio over all bytes, in dB.
inline double Psnr(const uint8_t* a, const uint8_t* b, size_t bytes)
{
    double sum = 0;
    for (size_t i = 0; i < bytes; ++i) {
        const double d = double(a[i]) - double(b[i]);
        sum += d * d;
    }
    if (sum == 0)
        return 99;
    return 10 * std::log10(255.0 * 255.0 * double(bytes) / sum);
}

} // namespace vlk::test
