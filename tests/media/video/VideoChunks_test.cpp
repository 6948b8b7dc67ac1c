/*
 * Checks that the splitter cuts an encoded frame (header plus data) into chunks, each with its own
 * copy of the header and up to 1000 data bytes, and that the combiner puts those chunks back into
 * exactly one whole frame. EncodedFrame builds a key frame with a patterned payload, and SplitAll
 * asks the splitter for chunk 0, 1, 2 and so on until it gets nothing or a chunk marked as the
 * last. The tests also cover the header's byte layout, a frame abandoned when another frame's
 * chunk arrives, and a frame too large for the combiner's buffer.
 */
#include "media/video/VideoCombinPackage.h"
#include "media/video/VideoSplitPackage.h"

#include <gtest/gtest.h>

#include <vector>

namespace vlk {
namespace {

// Data byte i is (i * 7 + number) mod 256, so frames with different numbers differ in content: for
// frame 3, byte 1 is 10.
std::vector<uint8_t> EncodedFrame(uint32_t number, size_t dataLength)
{
    std::vector<uint8_t> frame(video::kHeaderSize + dataLength);
    TVideoHeader h;
    h.frameNumber = number;
    h.mode = 2;
    h.width = 320;
    h.height = 240;
    h.flags = video::kFlagH264 | video::kFlagKey;
    h.frameLength = static_cast<uint32_t>(dataLength);
    WriteVideoHeader(frame.data(), h);
    for (size_t i = 0; i < dataLength; ++i)
        frame[video::kHeaderSize + i] = static_cast<uint8_t>(i * 7 + number);
    return frame;
}

// Stops on either of two signals: Split returning nothing, or a chunk whose more flag is false.
// Each chunk is copied into a vector of its own.
std::vector<std::vector<uint8_t>> SplitAll(const std::vector<uint8_t>& frame)
{
    TVideoSplitPackage splitter;
    std::vector<std::vector<uint8_t>> chunks;
    for (size_t i = 0;; ++i) {
        const auto chunk = splitter.Split(frame.data(), frame.size(), i);
        if (!chunk)
            break;
        chunks.emplace_back(chunk->data, chunk->data + chunk->size);
        if (!chunk->more)
            break;
    }
    return chunks;
}

TEST(VideoHeaderTest, EveryFieldSurvivesARoundTripAtItsOffset)
{
    TVideoHeader h;
    h.frameNumber = 0x01020304;
    h.mode = 4;
    h.width = 640;
    h.height = 480;
    h.stamp = 0xFFFFFFF0;
    h.flags = 0x82;
    h.frameLength = 123456;
    h.chunkLength = 1000;
    uint8_t bytes[video::kHeaderSize];
    WriteVideoHeader(bytes, h);
    // h.kind is never set, yet both the first byte and back.kind hold 9991, so the default or
    // WriteVideoHeader supplies the kind. Flags sit at byte 28 and the low byte of chunkLength at
    // byte 33.
    EXPECT_EQ(bytes[0], 9991 & 0xFF);
    EXPECT_EQ(bytes[28], 0x82);
    EXPECT_EQ(bytes[33], 1000 & 0xFF);
    const TVideoHeader back = ReadVideoHeader(bytes);
    EXPECT_EQ(back.kind, 9991u);
    EXPECT_EQ(back.frameNumber, h.frameNumber);
    EXPECT_EQ(back.width, 640);
    EXPECT_EQ(back.stamp, h.stamp);
    EXPECT_TRUE(back.KeyFrame());
    EXPECT_EQ(back.frameLength, h.frameLength);
    EXPECT_EQ(back.chunkLength, 1000u);
    // Wire mode 5 maps to no mode, and wire mode 1 maps to a size 176 wide.
    EXPECT_FALSE(ModeFromWire(5));
    EXPECT_EQ(ModeSize(*ModeFromWire(1)).width, 176);
}

TEST(VideoChunksTest, FramesAreCutIntoThousandsAndPutBackTogetherOnce)
{
    struct Case {
        size_t dataLength;
        std::vector<size_t> chunkData;
    };
    // 2500 bytes give two full chunks and a 500-byte tail. An exact 2000 gives two full chunks and
    // then an empty third one. Below 1000, or zero, gives a single chunk. Every chunk's header
    // carries the whole frame's length.
    const Case cases[] = {
        {2500, {1000, 1000, 500}},
        {2000, {1000, 1000, 0}},
        {999, {999}},
        {0, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dataLength);
        const auto frame = EncodedFrame(3, c.dataLength);
        const auto chunks = SplitAll(frame);
        ASSERT_EQ(chunks.size(), c.chunkData.size());
        TVideoCombinPackage combiner;
        int completed = 0;
        for (size_t i = 0; i < chunks.size(); ++i) {
            const TVideoHeader h = ReadVideoHeader(chunks[i].data());
            EXPECT_EQ(h.chunkLength, c.chunkData[i]);
            EXPECT_EQ(h.frameLength, c.dataLength);
            EXPECT_EQ(chunks[i].size(), c.chunkData[i] + video::kHeaderSize);
            // Combine returns the frame only once its last chunk is in. Only the data after the
            // header is compared.
            if (const auto whole = combiner.Combine(chunks[i].data(), chunks[i].size())) {
                ++completed;
                EXPECT_EQ(std::vector<uint8_t>(whole->data + video::kHeaderSize, whole->data + whole->size),
                          std::vector<uint8_t>(frame.begin() + video::kHeaderSize, frame.end()));
            }
        }
        // The empty chunk after a whole number of thousands does not hand the frame on again.
        EXPECT_EQ(completed, 1);
    }
    TVideoSplitPackage splitter;
    const auto frame = EncodedFrame(1, 2500);
    // A 2500-byte frame has chunks 0 to 2, so index 3 yields nothing.
    EXPECT_FALSE(splitter.Split(frame.data(), frame.size(), 3));
}

TEST(VideoChunksTest, AChunkOfAnotherFrameAbandonsTheUnfinishedOne)
{
    const auto first = SplitAll(EncodedFrame(1, 2500));
    const auto second = SplitAll(EncodedFrame(2, 1500));
    TVideoCombinPackage combiner;
    EXPECT_FALSE(combiner.Combine(first[0].data(), first[0].size()));
    // Frame 2's first chunk drops the half-built frame 1.
    EXPECT_FALSE(combiner.Combine(second[0].data(), second[0].size()));
    // The lost frame's tail now counts for nothing: frame 2 completes from its own chunks only.
    EXPECT_FALSE(combiner.Combine(first[2].data(), first[2].size()));
    // Frame 2's chunk 0 is fed again, so the 1500-byte frame is built from frame 2's chunks 0 and
    // 1 alone.
    EXPECT_FALSE(combiner.Combine(second[0].data(), second[0].size()));
    const auto whole = combiner.Combine(second[1].data(), second[1].size());
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->size, 1500 + video::kHeaderSize);
}

TEST(VideoChunksTest, AFrameLargerThanTheBufferNeverCompletes)
{
    // The data alone fills kBufferSize, so the header pushes the frame past the buffer.
    const auto chunks = SplitAll(EncodedFrame(4, TVideoCombinPackage::kBufferSize));
    TVideoCombinPackage combiner;
    for (const auto& chunk : chunks)
        EXPECT_FALSE(combiner.Combine(chunk.data(), chunk.size()));
}

} // namespace
} // namespace vlk
