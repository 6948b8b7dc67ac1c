#pragma once
// A camera for tests and demonstrations: one device that takes pictures of any of the five video
// mode sizes at 30 per second, as a real camera does, and leaves the pacing to the sender. Each
// picture moves (scrolling colour bars and a bouncing square), shows its frame counter and capture
// tick as digits, and carries both as a band of black and white blocks at the top that survives
// lossy coding, so a test can read back from a decoded picture which frame it shows and when it was
// taken. In the first kFlashMs of every kFlashPeriodMs of the tick the moving part is white, so a
// test can also tell from the picture alone when a flash was captured.
#include "media/devices/CameraDevice.h"

#include <optional>

namespace vlk {

// The path of the pattern's one device: how a device list tells it from a camera.
inline constexpr char kTestPatternPath[] = "test-pattern";
inline constexpr uint32_t kFlashPeriodMs = 1000;
inline constexpr uint32_t kFlashMs = 150;

struct TPatternStamp {
    uint32_t counter = 0;
    uint32_t captureTick = 0;
    bool flash = false; // the picture shows the flash
};

class TTestPatternCamera : public CameraDevice {
public:
    // One device, "测试图像 (vlkchat)".
    // Thread: any. Locks: none.
    std::vector<TCameraInfo> Devices() const override;
    // Refuses an index other than 0 and a size that is not a video mode's.
    // Thread: owner. Locks: none.
    std::unique_ptr<CameraStream> Open(int index, int width, int height, std::string& error) override;
};

// Draws the picture of frame `counter` taken at `captureTick` as bottom-up blue-green-red rows of a
// video mode's size.
// Thread: any. Locks: none.
void DrawTestPattern(uint8_t* bottomUpBgr, int width, int height, uint32_t counter, uint32_t captureTick);
// Reads the stamp band of a test pattern picture, also after lossy coding: each block is black or
// white by the luma of most of its centre. Nothing when the size is not a video mode's or the band's
// check word does not match, so a damaged band never gives a wrong number.
// Thread: any. Locks: none.
std::optional<TPatternStamp> ReadPatternStamp(const uint8_t* bottomUpBgr, int width, int height);
// Whether the moving part of a test pattern picture is white: the picture was taken in a flash.
// Thread: any. Locks: none.
bool IsFlashPicture(const uint8_t* bottomUpBgr, int width, int height);

} // namespace vlk
