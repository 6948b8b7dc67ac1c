#pragma once
// TVideoCompress: captured frames (video header plus a bottom-up BGR24 picture) in, H.264 frames
// (video header plus the coded picture) out, through libavcodec's libx264 encoder. The encoder is
// tuned so that every frame comes out as soon as it goes in (no B-frames, no look-ahead, one
// thread) and so that a watcher who joins late can start at any key frame: one at least every two
// seconds, each with its own sequence and picture parameter sets. The two seconds are the clock's,
// not a count of frames: a camera at 30 pictures a second paced down to "more than 100 ms apart"
// gives 7.5 frames a second, and 20 frames would be 2.7 s. Frames are paced: one that
// follows the last encoded frame by less than 1000 div the pacing rate ms is skipped. A frame of
// another size than the encoder's restarts it, and its frame counter with it.
//
// The output buffer and the encoder's picture are made once; per frame only libavcodec's own
// bookkeeping allocates. A failure skips the frame; the debug log says so, a few lines a period.
#include "base/WarningLimiter.h"
#include "media/video/VideoHeader.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace vlk {

class TVideoCompress {
public:
    // Room for the coded picture behind the header.
    static constexpr size_t kOutputCapacity = 921700;
    static constexpr int kDefaultFrameRate = 10;

    // Mode vm320, no encoder.
    // Thread: owner. Locks: none.
    TVideoCompress();
    // Thread: owner. Locks: none.
    ~TVideoCompress();
    TVideoCompress(const TVideoCompress&) = delete;
    TVideoCompress& operator=(const TVideoCompress&) = delete;

    // The frame rate the encoder is made for (its key frame interval and rate control), from the
    // next StartEncoder.
    // Thread: owner. Locks: none.
    void SetFrameRate(int rate);
    // Encode takes a frame at most every 1000 div rate ms.
    // Thread: owner. Locks: none.
    void SetPacingRate(int rate);
    // Mode, width and height for the next StartEncoder.
    // Thread: owner, or camera on a size change. Locks: none.
    void SetMode(TVideoDispMode mode);
    // Thread: owner. Locks: none.
    TVideoDispMode Mode() const { return mode_; }

    // Makes a fresh encoder for the current mode; the frame counter starts at 0. Active stays off
    // when libavcodec cannot give one.
    // Thread: owner, or camera on a size change. Locks: none.
    void StartEncoder();
    // Thread: owner, or camera on a size change. Locks: none.
    void StopEncoder();
    // Thread: owner. Locks: none.
    bool Active() const { return codec_ != nullptr; }

    // Encodes a captured frame of `size` bytes: 0 with `encoded` set to the output buffer (header
    // and coded data, valid until the next call), or -1 when the frame is paced out, malformed or
    // the encoder failed on it.
    // Thread: camera. Locks: none.
    int Encode(const uint8_t* frame, size_t size, std::span<const uint8_t>& encoded);

private:
    struct Codec;
    // The longest time between two key frames. A frame is made one when the next, as far behind
    // it as it is behind the last, would come later than that.
    static constexpr uint32_t kKeyFrameMs = 2000;

    // Thread: owner, or camera on a size change. Locks: none.
    bool Open();

    TVideoDispMode mode_ = TVideoDispMode::vm320;
    TVideoSize size_ = ModeSize(TVideoDispMode::vm320);
    int frameRate_ = kDefaultFrameRate;
    int pacingRate_ = kDefaultFrameRate;
    uint32_t frameCounter_ = 0;
    std::optional<uint32_t> lastEncoded_; // tick of the last encoded frame
    std::optional<uint32_t> lastKey_;     // tick of the last key frame
    std::unique_ptr<Codec> codec_;
    std::unique_ptr<uint8_t[]> output_;
    // Our own frames: a line for a failure now and then, not one per frame.
    TWarningLimiter warnings_;
};

} // namespace vlk
