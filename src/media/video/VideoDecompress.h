#pragma once
// TVideoDecompress: H.264 frames (video header plus coded data) in, pictures out: the same header
// with its data length set to the picture's size, followed by bottom-up BGR24 rows at the width and
// height the header gives, through libavcodec's h264 decoder. The decoder runs on one thread in
// low-delay mode, so every frame that holds a picture gives it at once. The frames come from
// another member: a header whose size is not one of the modes' is refused, and nothing in the
// data may crash the watcher. The output buffer is made once.
#include "base/WarningLimiter.h"
#include "media/video/VideoCombinPackage.h"
#include "media/video/VideoHeader.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace vlk {

class TVideoDecompress {
public:
    // Room for the picture behind the header.
    static constexpr size_t kOutputCapacity = 921701;
    // The largest coded frame taken: what a watcher can put together.
    static constexpr size_t kMaxCodedBytes = TVideoCombinPackage::kBufferSize - video::kHeaderSize;

    // Made for 160 x 120, no decoder.
    // Thread: owner. Locks: none.
    TVideoDecompress();
    // Thread: owner. Locks: none.
    ~TVideoDecompress();
    TVideoDecompress(const TVideoDecompress&) = delete;
    TVideoDecompress& operator=(const TVideoDecompress&) = delete;

    // Makes a fresh decoder for the current size; Active stays off when libavcodec cannot give one.
    // Thread: release. Locks: none.
    void StartDecoder();
    // Thread: release. Locks: none.
    void StopDecoder();
    // Thread: release. Locks: none.
    bool Active() const { return codec_ != nullptr; }
    // The size the decoder was made for.
    // Thread: release. Locks: none.
    TVideoSize Size() const { return size_; }

    // Decodes a frame of `size` bytes: true with `decoded` set to the output buffer (header and
    // picture, valid until the next call); false when inactive, the header is refused, or the
    // data gives no picture (the caller waits for the next key frame). A header of another size
    // than the decoder's restarts it for that size.
    // Thread: release. Locks: none.
    bool Decode(const uint8_t* frame, size_t size, std::span<const uint8_t>& decoded);

private:
    struct Codec;

    // Thread: release. Locks: none.
    bool Open();

    TVideoSize size_{160, 120};
    std::unique_ptr<Codec> codec_;
    std::unique_ptr<uint8_t[]> output_;
    // Another member's frames: a line for a fault now and then, not one per frame.
    TWarningLimiter warnings_;
};

} // namespace vlk
