#pragma once
// TVideoScaler: a decoded or captured picture (bottom-up rows of blue, green, red bytes) scaled
// bilinearly to the size of a panel and turned into top-down rows of 32-bit pixels (blue, green,
// red, 255: the memory layout of a 32-bit RGB image on a little-endian machine), in one pass of
// libswscale. The conversion context is kept for the last pair of sizes, so that a stream of one
// size allocates nothing per picture.
#include <cstddef>
#include <cstdint>

struct SwsContext;

namespace vlk {

class TVideoScaler {
public:
    // Thread: any. Locks: none.
    TVideoScaler() = default;
    // Thread: the scaling thread's. Locks: none.
    ~TVideoScaler();
    TVideoScaler(const TVideoScaler&) = delete;
    TVideoScaler& operator=(const TVideoScaler&) = delete;

    // Scales the width x height picture at `picture` (rows of width x 3 bytes, no padding, the
    // bottom row first) into `out` (rows of outWidth x 4 bytes, the top row first); false when a
    // size is not positive or libswscale refuses the pair.
    // Thread: the scaling thread's (media or camera). Locks: none.
    bool Scale(const uint8_t* picture, int width, int height, uint8_t* out, int outWidth, int outHeight);
    // The same for rows anywhere in memory: `bottom` is the bottom row's first byte and `step` goes
    // from a row to the one above it (negative for a buffer that holds its rows top-down), as a
    // camera hands its pictures over.
    // Thread: the scaling thread's (media or camera). Locks: none.
    bool Scale(const uint8_t* bottom, ptrdiff_t step, int width, int height, uint8_t* out, int outWidth, int outHeight);

private:
    SwsContext* context_ = nullptr;
};

} // namespace vlk
