#pragma once
// TVideoCombinPackage: puts a frame back together from its chunks in the order the cache releases
// them. A chunk of another frame number starts a new frame and abandons an unfinished one; a frame
// is complete when the data collected reaches the frame length its header gives. Chunks are taken
// as they come, no offset is examined: the cache's order by time stamp is the sender's order.
//
// A frame is handed on once. The empty chunk that ends a frame of a whole number of thousands
// bytes arrives after the frame was already complete; it is ignored rather than handing the frame
// to the decoder a second time, which would decode its picture twice.
#include "media/video/VideoHeader.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace vlk {

class TVideoCombinPackage {
public:
    // Header plus data of the largest frame that can be put together.
    static constexpr size_t kBufferSize = 100000;

    struct TFrame {
        const uint8_t* data; // the buffer, valid until the next Combine
        size_t size;         // header plus data
    };

    TVideoCombinPackage();

    // Adds a chunk (the caller has checked that it is a whole chunk: 37 bytes of header and the
    // chunk length it gives); the complete frame when this chunk completes one.
    // Thread: release. Locks: none.
    std::optional<TFrame> Combine(const uint8_t* chunk, size_t size);
    // Forgets the frame being put together.
    // Thread: release. Locks: none.
    void Reset();

private:
    std::unique_ptr<uint8_t[]> buffer_;
    int64_t frameNumber_ = -1; // the frame being put together, -1 for none
    size_t collected_ = 0;
    bool broken_ = false;    // a chunk of it did not fit: it cannot complete
    bool completed_ = false; // handed on already
};

} // namespace vlk
