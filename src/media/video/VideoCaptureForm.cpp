/*
 * Turns a camera's frames into video-header-plus-picture frames for OnFrame. StartCapture fixes
 * the mode and size, opens the device at that size and installs two callbacks that run on the
 * camera thread. Admit paces each frame, checks its size and copies it behind its header into one
 * reused buffer. Ended lowers the capturing flag. StopCapture lowers the same flag before stopping
 * the stream, so Admit turns away late frames.
 */
#include "media/video/VideoCaptureForm.h"

#include "base/Clock.h"
#include "base/DebugLog.h"

#include <algorithm>

namespace vlk {

TVideoCaptureForm::TVideoCaptureForm(CameraDevice& camera)
    : camera_(camera), buffer_(std::make_unique<uint8_t[]>(video::kHeaderSize + video::kMaxPictureBytes))
{
}

TVideoCaptureForm::~TVideoCaptureForm()
{
    StopCapture();
}

void TVideoCaptureForm::SetFrameRate(int rate)
{
    frameRate_ = std::max(rate, 1);
    // Integer division: rate 10 gives 100 ms, rate 3 gives 333 ms.
    interval_ = static_cast<uint32_t>(1000 / frameRate_);
}

void TVideoCaptureForm::StartCapture()
{
    StopCapture();
    if (deviceIndex_ < 0)
        return;
    if (deviceIndex_ >= DeviceCount()) {
        DebugLog().warn("camera {}: not in the list of {}; no video is captured", deviceIndex_, DeviceCount());
        return;
    }
    // Copied before the stream starts, so a later SetVideoMode cannot change what the camera
    // thread reads.
    streamMode_ = mode_;
    size_ = ModeSize(mode_);
    lastAdmitted_.reset();
    std::string error;
    auto stream = camera_.Open(deviceIndex_, size_.width, size_.height, error);
    if (!stream) {
        DebugLog().warn("camera {} at {}x{}: {}; no video is captured", deviceIndex_, size_.width, size_.height, error);
        return;
    }
    // Raised before Start so that Admit accepts frames as soon as the callbacks are in place;
    // lowered again if Start fails.
    capturing_.store(true, std::memory_order_release);
    TCameraCallbacks callbacks;
    callbacks.frame = [this](const TCameraFrame& frame) { Admit(frame); };
    callbacks.ended = [this](const std::string& reason) { Ended(reason); };
    if (!stream->Start(std::move(callbacks), error)) {
        capturing_.store(false, std::memory_order_release);
        DebugLog().warn("camera {}: {}; no video is captured", deviceIndex_, error);
        return;
    }
    stream_ = std::move(stream);
}

void TVideoCaptureForm::StopCapture()
{
    capturing_.store(false, std::memory_order_release);
    if (stream_)
        stream_->Stop();
    stream_.reset();
}

void TVideoCaptureForm::Admit(const TCameraFrame& frame)
{
    if (!capturing_.load(std::memory_order_acquire))
        return;
    // With a 100 ms interval, ticks 0, 80 and 120 admit 0 and 120; 80 is dropped without becoming
    // the last admitted tick.
    if (lastAdmitted_ && TickDiff(frame.captureTick, *lastAdmitted_) <= interval_)
        return;
    // The stream was opened at the mode's size; anything else would not fit the header.
    if (frame.width != size_.width || frame.height != size_.height)
        return;
    lastAdmitted_ = frame.captureTick;
    if (!OnFrame)
        return;
    TVideoHeader header;
    header.mode = static_cast<int32_t>(streamMode_);
    header.width = size_.width;
    header.height = size_.height;
    header.stamp = frame.captureTick;
    // BGR24 takes 3 bytes a pixel, so 320 x 240 gives 230400 bytes.
    header.frameLength = static_cast<uint32_t>(size_.width * size_.height * 3);
    WriteVideoHeader(buffer_.get(), header);
    frame.CopyBottomUp(buffer_.get() + video::kHeaderSize);
    OnFrame(buffer_.get(), video::kHeaderSize + header.frameLength);
}

void TVideoCaptureForm::Ended(const std::string& reason)
{
    capturing_.store(false, std::memory_order_release);
    DebugLog().warn("camera {} ended: {}; no more video is captured", deviceIndex_, reason);
}

} // namespace vlk
