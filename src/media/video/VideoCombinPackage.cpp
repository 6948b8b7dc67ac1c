/*
 * Rebuilds one frame at a time in a single fixed buffer. The first chunk of a frame number is
 * copied whole, header included; later chunks of that number append only their data. The frame is
 * done when the collected bytes equal the length in the stored header, and the broken and
 * completed flags decide whether a later chunk still counts.
 */
#include "media/video/VideoCombinPackage.h"

#include <cstring>

namespace vlk {

TVideoCombinPackage::TVideoCombinPackage() : buffer_(std::make_unique<uint8_t[]>(kBufferSize)) {}

void TVideoCombinPackage::Reset()
{
    frameNumber_ = -1;
    collected_ = 0;
    broken_ = false;
    completed_ = false;
}

std::optional<TVideoCombinPackage::TFrame> TVideoCombinPackage::Combine(const uint8_t* chunk, size_t size)
{
    const TVideoHeader header = ReadVideoHeader(chunk);
    const size_t length = size - video::kHeaderSize;
    if (static_cast<int64_t>(header.frameNumber) == frameNumber_) {
        if (broken_ || completed_)
            return std::nullopt;
        if (video::kHeaderSize + collected_ + length > kBufferSize) {
            broken_ = true;
            return std::nullopt;
        }
        std::memcpy(buffer_.get() + video::kHeaderSize + collected_, chunk + video::kHeaderSize, length);
        collected_ += length;
    } else {
        Reset();
        frameNumber_ = header.frameNumber;
        if (size > kBufferSize) {
            broken_ = true;
            return std::nullopt;
        }
        std::memcpy(buffer_.get(), chunk, size);
        collected_ = length;
    }
    if (collected_ != ReadVideoHeader(buffer_.get()).frameLength)
        return std::nullopt;
    // Once marked completed, any later chunk of the same number, such as an empty trailing one,
    // returns nothing.
    completed_ = true;
    return TFrame{buffer_.get(), collected_ + video::kHeaderSize};
}

} // namespace vlk
