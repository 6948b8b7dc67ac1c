#pragma once
// TvlkVideoSend: the member's camera as the room sends it. From Start to Stop it owns a capture
// object, an encoder and a splitter; every admitted frame is raised for the own panel's preview,
// encoded and cut into chunks, and each chunk is stamped with the component's TGetTick before it is
// raised, so that the chunks of one member, even of one frame, have strictly increasing stamps,
// across stop and start too. Capture, encoding, splitting and whatever the events do all run on the
// camera thread, in fixed buffers.
#include "media/devices/CameraDevice.h"
#include "media/transport/GetTick.h"
#include "media/video/VideoCaptureForm.h"
#include "media/video/VideoCompress.h"
#include "media/video/VideoSplitPackage.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace vlk {

class TvlkVideoSend {
public:
    static constexpr int kDefaultFrameRate = 10;

    // Thread: owner. Locks: none.
    explicit TvlkVideoSend(CameraDevice& camera);
    // Runs Stop.
    // Thread: owner. Locks: none.
    ~TvlkVideoSend();
    TvlkVideoSend(const TvlkVideoSend&) = delete;
    TvlkVideoSend& operator=(const TvlkVideoSend&) = delete;

    // The settings below take effect at the next Start.
    // Thread: owner. Locks: none.
    void SetVideoMode(TVideoDispMode mode) { videoMode_ = mode; }
    // Thread: owner. Locks: none.
    TVideoDispMode VideoMode() const { return videoMode_; }
    // Thread: owner. Locks: none.
    void SetCaptureFrameRate(int rate) { captureFrameRate_ = rate; }
    // Thread: owner. Locks: none.
    int CaptureFrameRate() const { return captureFrameRate_; }
    // The rate the encoder is made for and paces its input to.
    // Thread: owner. Locks: none.
    void SetCompressFrameRate(int rate) { compressFrameRate_ = rate; }
    // Thread: owner. Locks: none.
    int CompressFrameRate() const { return compressFrameRate_; }

    // Makes the encoder and the splitter, starts capture on the camera at the index (a negative
    // one captures nothing) and sends from then on. A running Start is stopped first.
    // Thread: owner. Locks: none.
    void Start(int deviceIndex);
    // Stops sending and capture (returning once the camera thread no longer calls in) and frees
    // the parts. Harmless when not started.
    // Thread: owner. Locks: none.
    void Stop();
    // Thread: any. Locks: none.
    bool Active() const { return active_.load(std::memory_order_acquire); }
    // True while the camera gives frames.
    // Thread: owner. Locks: none.
    bool Capturing() const;

    // Cuts an encoded frame (header and data) into chunks and raises OnVideoPack with each, stamped.
    // Thread: camera. Locks: none.
    void SendEncodedFrame(std::span<const uint8_t> encoded);

    // Every admitted captured frame (header and picture), valid for the duration of the call.
    // Set before Start.
    // Thread: camera. Locks: none.
    std::function<void(const uint8_t* frame, size_t size)> OnPreview;
    // Every chunk, valid for the duration of the call. Set before Start.
    // Thread: camera. Locks: none.
    std::function<void(const uint8_t* chunk, size_t size)> OnVideoPack;

private:
    // Thread: camera. Locks: none.
    void OnFrame(const uint8_t* frame, size_t size);

    CameraDevice& camera_;
    TVideoDispMode videoMode_ = TVideoDispMode::vm176;
    int captureFrameRate_ = kDefaultFrameRate;
    int compressFrameRate_ = kDefaultFrameRate;
    std::atomic<bool> active_{false};
    TGetTick tick_;
    std::unique_ptr<TVideoCompress> encoder_;
    std::unique_ptr<TVideoSplitPackage> splitter_;
    // Last, so that its camera thread has stopped before the parts it uses go.
    std::unique_ptr<TVideoCaptureForm> capture_;
};

} // namespace vlk
