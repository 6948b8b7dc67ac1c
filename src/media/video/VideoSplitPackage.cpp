/*
 * Copies one chunk of an encoded frame into the splitter's own buffer, behind the frame's header
 * with its chunk length rewritten.
 */
#include "media/video/VideoSplitPackage.h"

#include "base/LittleEndian.h"

#include <cstring>

namespace vlk {

std::optional<TVideoSplitPackage::TChunk> TVideoSplitPackage::Split(const uint8_t* frame, size_t length, size_t index)
{
    const size_t offset = index * video::kChunkData;
    if (length < offset + video::kHeaderSize)
        return std::nullopt;
    // For 2500 data bytes (length 2537), index 2 has offset 2000, rest 500 and no more, so its
    // size is 537. Index 3 fails the check above.
    const size_t rest = length - video::kHeaderSize - offset;
    const bool more = rest >= video::kChunkData;
    const size_t chunkLength = more ? video::kChunkData : rest;
    std::memcpy(chunk_.data(), frame, video::kHeaderSize);
    StoreU32Le(chunk_.data() + video::kChunkLengthOffset, static_cast<uint32_t>(chunkLength));
    std::memcpy(chunk_.data() + video::kHeaderSize, frame + video::kHeaderSize + offset, chunkLength);
    return TChunk{chunk_.data(), chunkLength + video::kHeaderSize, more};
}

} // namespace vlk
