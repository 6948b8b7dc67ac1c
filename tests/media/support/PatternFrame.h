#pragma once
// A captured frame of the test-pattern camera as a panel's picture takes it: the video header the
// capture writes, then the bottom-up picture.
#include "media/devices/TestPatternCamera.h"
#include "media/video/VideoHeader.h"

#include <cstdint>
#include <vector>

namespace vlk::test {

inline std::vector<uint8_t> PatternFrame(int width, int height, uint32_t counter)
{
    std::vector<uint8_t> frame(video::kHeaderSize + size_t(width) * height * 3);
    TVideoHeader h;
    h.mode = static_cast<int32_t>(ModeOfSize(width, height).value());
    h.width = width;
    h.height = height;
    h.frameLength = static_cast<uint32_t>(frame.size() - video::kHeaderSize);
    WriteVideoHeader(frame.data(), h);
    DrawTestPattern(frame.data() + video::kHeaderSize, width, height, counter, 200 + counter * 40); // never in a flash
    return frame;
}

} // namespace vlk::test
