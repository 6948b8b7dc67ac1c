#pragma once
// The 37-byte video header that leads every captured frame, every encoded frame and every chunk on
// the video channel: little-endian, unpadded. Pictures are 24-bit device-independent bitmaps:
// bottom-up rows of 3 bytes per pixel in the order blue, green, red, so a captured or decoded frame
// holds width x height x 3 bytes, 921600 for the largest mode.
#include <cstddef>
#include <cstdint>
#include <optional>

namespace vlk {

enum class TVideoDispMode : int32_t { vm160 = 0, vm176 = 1, vm320 = 2, vm352 = 3, vm640 = 4 };

struct TVideoSize {
    int width = 0;
    int height = 0;
};

namespace video {
inline constexpr uint32_t kKind = 9991;
inline constexpr size_t kHeaderSize = 37;
inline constexpr int kBitCount = 24;
inline constexpr uint8_t kFlagH264 = 0x02;
inline constexpr uint8_t kFlagKey = 0x80;
// Data bytes of every chunk but a frame's last.
inline constexpr size_t kChunkData = 1000;
inline constexpr size_t kMaxChunkSize = kHeaderSize + kChunkData;
// The largest picture: 640 x 480 RGB24.
inline constexpr size_t kMaxPictureBytes = 640 * 480 * 3;
} // namespace video

// The picture size of a mode.
TVideoSize ModeSize(TVideoDispMode mode);
// The mode of a header's mode field, or nothing outside 0..4.
std::optional<TVideoDispMode> ModeFromWire(int32_t value);
// The mode whose picture is width x height, or nothing for any other size: a size from a header is
// taken only when it is one of the modes', which also bounds every picture buffer.
std::optional<TVideoDispMode> ModeOfSize(int width, int height);

struct TVideoHeader {
    uint32_t kind = video::kKind;
    uint32_t frameNumber = 0;
    int32_t mode = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitCount = video::kBitCount;
    uint32_t stamp = 0;
    uint8_t flags = 0;
    uint32_t frameLength = 0;
    uint32_t chunkLength = 0;

    bool KeyFrame() const { return (flags & video::kFlagKey) != 0; }
};

// Reads the header at the front of `data`; the caller has checked that 37 bytes are there.
TVideoHeader ReadVideoHeader(const uint8_t* data);
// Writes all 37 bytes.
void WriteVideoHeader(uint8_t* out, const TVideoHeader& header);

// Single fields, for the places that rewrite one field of a header in place.
namespace video {
inline constexpr size_t kStampOffset = 24;
inline constexpr size_t kFrameLengthOffset = 29;
inline constexpr size_t kChunkLengthOffset = 33;
} // namespace video

} // namespace vlk
