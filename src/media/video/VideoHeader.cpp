/*
 * Maps the five display modes to picture sizes and back, and reads and writes the 37-byte video
 * header one field at a time. Each field sits at a fixed little-endian offset, so the struct's own
 * layout and padding never reach the wire. Values read are not checked here; ModeFromWire and
 * ModeOfSize do that.
 */
#include "media/video/VideoHeader.h"

#include "base/LittleEndian.h"

namespace vlk {

TVideoSize ModeSize(TVideoDispMode mode)
{
    switch (mode) {
    case TVideoDispMode::vm160: return {160, 120};
    case TVideoDispMode::vm176: return {176, 144};
    case TVideoDispMode::vm320: return {320, 240};
    case TVideoDispMode::vm352: return {352, 288};
    case TVideoDispMode::vm640: return {640, 480};
    }
    // Reached only for a value outside the five enumerators, such as one cast from an unchecked
    // integer, and falls back to 320 x 240.
    return {320, 240};
}

std::optional<TVideoDispMode> ModeFromWire(int32_t value)
{
    if (value < 0 || value > 4)
        return std::nullopt;
    return static_cast<TVideoDispMode>(value);
}

std::optional<TVideoDispMode> ModeOfSize(int width, int height)
{
    // Tries the wire values 0..4 in turn: 352 x 288 matches at 3, and 320 x 200 matches none.
    for (int value = 0; value <= 4; ++value) {
        const auto mode = static_cast<TVideoDispMode>(value);
        const TVideoSize size = ModeSize(mode);
        if (size.width == width && size.height == height)
            return mode;
    }
    return std::nullopt;
}

TVideoHeader ReadVideoHeader(const uint8_t* data)
{
    TVideoHeader h;
    h.kind = LoadU32Le(data);
    h.frameNumber = LoadU32Le(data + 4);
    h.mode = static_cast<int32_t>(LoadU32Le(data + 8));
    h.width = static_cast<int32_t>(LoadU32Le(data + 12));
    h.height = static_cast<int32_t>(LoadU32Le(data + 16));
    h.bitCount = static_cast<int32_t>(LoadU32Le(data + 20));
    h.stamp = LoadU32Le(data + video::kStampOffset);
    // The single flag byte at 28 leaves frameLength and chunkLength at the unaligned offsets 29
    // and 33.
    h.flags = data[28];
    h.frameLength = LoadU32Le(data + video::kFrameLengthOffset);
    h.chunkLength = LoadU32Le(data + video::kChunkLengthOffset);
    return h;
}

void WriteVideoHeader(uint8_t* out, const TVideoHeader& h)
{
    StoreU32Le(out, h.kind);
    StoreU32Le(out + 4, h.frameNumber);
    StoreU32Le(out + 8, static_cast<uint32_t>(h.mode));
    StoreU32Le(out + 12, static_cast<uint32_t>(h.width));
    StoreU32Le(out + 16, static_cast<uint32_t>(h.height));
    StoreU32Le(out + 20, static_cast<uint32_t>(h.bitCount));
    StoreU32Le(out + video::kStampOffset, h.stamp);
    out[28] = h.flags;
    StoreU32Le(out + video::kFrameLengthOffset, h.frameLength);
    StoreU32Le(out + video::kChunkLengthOffset, h.chunkLength);
}

} // namespace vlk
