#pragma once
// A real coded video stream for the receiving tests: the moving scene encoded by TVideoCompress
// at 10 frames a second (key frames at 0 and 20), and each frame cut into its chunks by
// TVideoSplitPackage and stamped as the sender stamps them, with its own increasing tick.
#include "base/LittleEndian.h"
#include "base/ManualClock.h"
#include "media/video/VideoCompress.h"
#include "media/video/VideoSplitPackage.h"
#include "media/video/support/TestPicture.h"

#include <span>
#include <vector>

namespace vlk::test {

using TBytes = std::vector<uint8_t>;

// Frames 0 .. count-1 of the scene at width x height, header and coded data each.
inline std::vector<TBytes> EncodeScene(int width, int height, int count)
{
    ManualClock clock(5000);
    ClockScope scope(clock);
    TVideoCompress encoder;
    encoder.SetMode(ModeOfSize(width, height).value());
    encoder.StartEncoder();
    std::vector<TBytes> frames;
    for (int i = 0; i < count; ++i) {
        clock.Advance(100);
        const TBytes captured = CapturedFrame(width, height, i, clock.Now());
        std::span<const uint8_t> encoded;
        if (encoder.Encode(captured.data(), captured.size(), encoded) == 0)
            frames.emplace_back(encoded.begin(), encoded.end());
    }
    return frames;
}

// The frame with another frame number, as a restarted sender would number it.
inline TBytes Renumbered(TBytes frame, uint32_t number)
{
    StoreU32Le(frame.data() + 4, number);
    return frame;
}

// The frame's chunks, stamped firstStamp, firstStamp + 1, ...
inline std::vector<TBytes> Chunks(const TBytes& frame, uint32_t firstStamp)
{
    TVideoSplitPackage splitter;
    std::vector<TBytes> chunks;
    for (size_t i = 0;; ++i) {
        const auto chunk = splitter.Split(frame.data(), frame.size(), i);
        if (!chunk)
            break;
        StoreU32Le(chunk->data + video::kStampOffset, firstStamp + static_cast<uint32_t>(i));
        chunks.emplace_back(chunk->data, chunk->data + chunk->size);
        if (!chunk->more)
            break;
    }
    return chunks;
}

} // namespace vlk::test
