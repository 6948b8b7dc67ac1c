#pragma once
// The cameras under the video sender. A back end lists its devices and opens one at a picture size;
// the stream's own thread hands every captured picture to the frame callback in the stream's own
// buffer, valid only during the call, so that a sender that paces frames drops the ones it does not
// want before copying anything. Pixels are 3 bytes, blue, green, red (a 24-bit bitmap's order);
// rows are walked from the bottom row up by `step`, which is negative for a back end whose buffer
// holds its rows top-down.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vlk {

struct TCameraInfo {
    std::string name; // as the driver names it
    std::string path; // the device node, or a name of the back end's own
};

struct TCameraFrame {
    const uint8_t* bottom = nullptr; // the first byte of the picture's bottom row
    ptrdiff_t step = 0;              // from one row to the row above it
    int width = 0;
    int height = 0;
    uint32_t captureTick = 0; // GetTickCount() when the picture was taken

    // Copies the picture as bottom-up rows (width x height x 3 bytes) into `out`.
    void CopyBottomUp(uint8_t* out) const
    {
        const size_t row = static_cast<size_t>(width) * 3;
        for (int y = 0; y < height; ++y)
            std::memcpy(out + y * row, bottom + y * step, row);
    }
};

struct TCameraCallbacks {
    std::function<void(const TCameraFrame& frame)> frame;
    // The camera stopped by itself (unplugged, a device error) and could not be restarted; no
    // frame follows. Both run on the camera thread and must not call Stop, which waits for it.
    std::function<void(const std::string& reason)> ended;
};

class CameraStream {
public:
    virtual ~CameraStream() = default;
    // Starts the camera thread that calls the callbacks; false with a reason when the device
    // refuses.
    // Thread: owner. Locks: none.
    virtual bool Start(TCameraCallbacks callbacks, std::string& error) = 0;
    // Returns once no callback runs any more; harmless when never started or already ended.
    // Thread: owner. Locks: none.
    virtual void Stop() = 0;
};

class CameraDevice {
public:
    virtual ~CameraDevice() = default;
    // Thread: any. Locks: none.
    virtual std::vector<TCameraInfo> Devices() const = 0;
    // Opens the device at `index` of Devices() for pictures of width x height; nullptr with a
    // reason when the index is outside the list, the device is busy or missing, or it cannot give
    // that size.
    // Thread: owner. Locks: none.
    virtual std::unique_ptr<CameraStream> Open(int index, int width, int height, std::string& error) = 0;
};

} // namespace vlk
