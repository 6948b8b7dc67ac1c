#pragma once
// TVideoCaptureForm: the camera as a stream of captured frames (video header plus a bottom-up BGR24
// picture at the mode's size). It opens the chosen device of a CameraDevice at the mode's size and
// paces what the camera gives on the camera's own thread, before anything is copied: a frame that
// follows the last admitted one by no more than 1000 div the frame rate ms is dropped. An admitted
// frame is copied once, behind its header, into a buffer made for the largest mode, and raised.
//
// No camera, an index outside the device list, or a device that refuses the size: nothing is
// captured, with one line in the debug log. A camera that ends by itself captures nothing more
// until the next StartCapture.
#include "media/devices/CameraDevice.h"
#include "media/video/VideoHeader.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace vlk {

class TVideoCaptureForm {
public:
    static constexpr int kDefaultFrameRate = 10;

    // Thread: owner. Locks: none.
    explicit TVideoCaptureForm(CameraDevice& camera);
    // Runs StopCapture.
    // Thread: owner. Locks: none.
    ~TVideoCaptureForm();
    TVideoCaptureForm(const TVideoCaptureForm&) = delete;
    TVideoCaptureForm& operator=(const TVideoCaptureForm&) = delete;

    // The settings below take effect at the next StartCapture.
    // Thread: owner. Locks: none.
    void SetFrameRate(int rate);
    // Thread: owner. Locks: none.
    int FrameRate() const { return frameRate_; }
    // Thread: owner. Locks: none.
    void SetDeviceIndex(int index) { deviceIndex_ = index; }
    // Thread: owner. Locks: none.
    int DeviceIndex() const { return deviceIndex_; }
    // Thread: owner. Locks: none.
    void SetVideoMode(TVideoDispMode mode) { mode_ = mode; }
    // Thread: owner. Locks: none.
    TVideoDispMode VideoMode() const { return mode_; }
    // Thread: any. Locks: none.
    int DeviceCount() const { return static_cast<int>(camera_.Devices().size()); }

    // Stops any capture, then opens the device at the index for the mode's size and starts it.
    // A negative index starts nothing.
    // Thread: owner. Locks: none.
    void StartCapture();
    // Returns once OnFrame is no longer called.
    // Thread: owner. Locks: none.
    void StopCapture();
    // True from a StartCapture that opened the device until StopCapture or the camera's end.
    // Thread: any. Locks: none.
    bool Capturing() const { return capturing_.load(std::memory_order_acquire); }

    // An admitted frame: header and picture, valid for the duration of the call. Set before
    // StartCapture.
    // Thread: camera. Locks: none.
    std::function<void(const uint8_t* frame, size_t size)> OnFrame;

private:
    // Thread: camera. Locks: none.
    void Admit(const TCameraFrame& frame);
    // Thread: camera. Locks: none.
    void Ended(const std::string& reason);

    CameraDevice& camera_;
    int frameRate_ = kDefaultFrameRate;
    uint32_t interval_ = 1000 / kDefaultFrameRate;
    int deviceIndex_ = 0;
    TVideoDispMode mode_ = TVideoDispMode::vm320;
    // The mode and size of the running stream, set before it starts.
    TVideoDispMode streamMode_ = TVideoDispMode::vm320;
    TVideoSize size_ = ModeSize(TVideoDispMode::vm320);
    std::atomic<bool> capturing_{false};
    // The camera thread's own while a stream runs.
    std::optional<uint32_t> lastAdmitted_;
    std::unique_ptr<uint8_t[]> buffer_;
    std::unique_ptr<CameraStream> stream_;
};

} // namespace vlk
