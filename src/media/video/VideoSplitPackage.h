#pragma once
// TVideoSplitPackage: cuts an encoded frame (video header plus data) into the chunks of the video
// channel. Chunk i carries the data from offset i x 1000, every chunk but the last 1000 bytes, each
// behind a copy of the frame's header with its own chunk length. A frame whose data is a whole
// number of thousands ends with a chunk of no data, which tells the receiver where it ends.
#include "media/video/VideoHeader.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace vlk {

class TVideoSplitPackage {
public:
    struct TChunk {
        uint8_t* data; // the splitter's buffer, valid until the next Split; the sender stamps it
        size_t size;
        bool more;
    };

    // Chunk `index` of the frame of `length` bytes (header included), or nothing past its end.
    // Thread: camera. Locks: none.
    std::optional<TChunk> Split(const uint8_t* frame, size_t length, size_t index);

private:
    std::array<uint8_t, video::kMaxChunkSize> chunk_{};
};

} // namespace vlk
