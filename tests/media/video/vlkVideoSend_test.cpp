// The camera component: an encoded frame cut into stamped chunks, and the whole way from a fake
// camera's frame to chunks that a watcher's reassembly and decoder turn back into the picture.
#include "base/ManualClock.h"
#include "media/video/VideoCombinPackage.h"
#include "media/video/VideoDecompress.h"
#include "media/video/support/FakeCamera.h"
#include "media/video/vlkVideoSend.h"

#include <gtest/gtest.h>

#include <vector>

namespace vlk {
namespace {

using test::TFakeCamera;

// One chunk as OnVideoPack delivered it: its decoded header and a copy of all its bytes, header
// included, so the payload can be cut off at kHeaderSize later.
struct TChunk {
    TVideoHeader header;
    std::vector<uint8_t> bytes;
};

class vlkVideoSendTest : public ::testing::Test {
protected:
    vlkVideoSendTest()
    {
        // Chunks are collected during the call that produced them, so a test can inspect the
        // vector right after SendEncodedFrame or Push.
        send.OnVideoPack = [this](const uint8_t* chunk, size_t size) {
            chunks.push_back({ReadVideoHeader(chunk), {chunk, chunk + size}});
        };
        send.OnPreview = [this](const uint8_t* frame, size_t size) {
            // Each preview is a whole captured frame: a header and then exactly frameLength
            // picture bytes.
            ++previews;
            EXPECT_EQ(size, video::kHeaderSize + ReadVideoHeader(frame).frameLength);
        };
    }

    // A camera frame 101 ms after the last, on the clock the encoder paces by.
    void PushFrame(int step)
    {
        clock.Advance(101);
        ASSERT_TRUE(camera.Push(clock.Now(), step));
    }

    // Members are built in order, so the clock and camera exist before send, which is given the
    // camera, and are destroyed after it.
    ManualClock clock{20000};
    ClockScope scope{clock};
    TFakeCamera camera;
    TvlkVideoSend send{camera};
    std::vector<TChunk> chunks;
    int previews = 0;
};

TEST_F(vlkVideoSendTest, AnEncodedFrameGoesOutInStampedChunksOfAThousandBytes)
{
    struct TCase {
        size_t length;
        std::vector<uint32_t> chunkLengths;
    };
    // Frames are cut every 1000 bytes. For 2500 that gives 1000, 1000 and 500; a length of 999 or
    // less fits in one chunk.
    const TCase cases[] = {
        {2500, {1000, 1000, 500}},
        {2000, {1000, 1000, 0}}, // a whole number of thousands ends with an empty chunk
        {999, {999}},
        {1, {1}},
    };
    // Starting with no camera leaves the component active, so frames can be handed to
    // SendEncodedFrame directly.
    send.Start(-1);
    uint32_t lastStamp = 0;
    for (const TCase& c : cases) {
        // The header values are arbitrary except frameLength, which must match the payload. The i
        // × 13 byte pattern makes a dropped or reordered chunk show in the rejoined data.
        std::vector<uint8_t> frame(video::kHeaderSize + c.length);
        TVideoHeader h;
        h.frameNumber = 7;
        h.mode = 2;
        h.width = 320;
        h.height = 240;
        h.flags = video::kFlagH264;
        h.frameLength = static_cast<uint32_t>(c.length);
        WriteVideoHeader(frame.data(), h);
        for (size_t i = 0; i < c.length; ++i)
            frame[video::kHeaderSize + i] = static_cast<uint8_t>(i * 13);
        chunks.clear();
        send.SendEncodedFrame(frame);

        ASSERT_EQ(chunks.size(), c.chunkLengths.size()) << c.length;
        std::vector<uint8_t> data;
        for (size_t i = 0; i < chunks.size(); ++i) {
            const TChunk& chunk = chunks[i];
            EXPECT_EQ(chunk.header.chunkLength, c.chunkLengths[i]) << c.length << " chunk " << i;
            EXPECT_EQ(chunk.bytes.size(), video::kHeaderSize + c.chunkLengths[i]);
            EXPECT_EQ(chunk.header.frameLength, c.length);
            EXPECT_EQ(chunk.header.frameNumber, 7u);
            // The clock stands still: each stamp is still a new one.
            EXPECT_GT(chunk.header.stamp, lastStamp) << c.length << " chunk " << i;
            lastStamp = chunk.header.stamp;
            // Joins the chunk payloads in arrival order; the next check compares them with the
            // frame's payload.
            data.insert(data.end(), chunk.bytes.begin() + video::kHeaderSize, chunk.bytes.end());
        }
        EXPECT_EQ(data, std::vector<uint8_t>(frame.begin() + video::kHeaderSize, frame.end()));
    }
}

TEST_F(vlkVideoSendTest, CameraFramesArePreviewedAndReachTheWatchersDecoder)
{
    EXPECT_EQ(send.VideoMode(), TVideoDispMode::vm176);
    EXPECT_EQ(send.CaptureFrameRate(), 10);
    EXPECT_EQ(send.CompressFrameRate(), 10);
    // The mode is switched before Start, so the frames are 320 × 240, the size the PSNR check
    // below rebuilds.
    send.SetVideoMode(TVideoDispMode::vm320);
    send.Start(0);
    EXPECT_TRUE(send.Active());
    EXPECT_TRUE(send.Capturing());

    TVideoCombinPackage combine;
    TVideoDecompress decoder;
    decoder.StartDecoder();
    constexpr int kFrames = 12;
    int decoded = 0;
    for (int i = 0; i < kFrames; ++i) {
        // 101 ms after the last taken frame is past a tenth of a second, so at 10 frames a second
        // this frame is taken.
        PushFrame(i);
        // Paced out by the capture: no preview, no chunk.
        ASSERT_TRUE(camera.Push(clock.Now() + 50, i));
        for (const TChunk& chunk : chunks) {
            // Combine returns a frame only once its last chunk arrives; until then the loop goes
            // on to the next chunk.
            const auto frame = combine.Combine(chunk.bytes.data(), chunk.bytes.size());
            if (!frame)
                continue;
            // A fresh encoder numbers the frames it takes from 0, so the i-th frame taken carries
            // number i.
            EXPECT_EQ(ReadVideoHeader(frame->data).frameNumber, static_cast<uint32_t>(i));
            std::span<const uint8_t> picture;
            ASSERT_TRUE(decoder.Decode(frame->data, frame->size, picture)) << "frame " << i;
            const auto original = test::ScenePicture(320, 240, i);
            // The picture after the header is compared with the source. Above 30 dB allows for
            // lossy coding, but a flipped picture falls far below it because the scene is not
            // symmetric.
            EXPECT_GT(test::Psnr(original.data(), picture.data() + video::kHeaderSize, original.size()), 30.0);
            ++decoded;
        }
        chunks.clear();
    }
    // Twelve previews and twelve decoded frames show that each of the +50 ms pushes was dropped
    // before preview and before encoding.
    EXPECT_EQ(previews, kFrames);
    EXPECT_EQ(decoded, kFrames);
}

TEST_F(vlkVideoSendTest, StopEndsCaptureAndARestartBeginsAFreshEncoderWithLaterStamps)
{
    send.Start(0);
    PushFrame(0);
    PushFrame(1);
    ASSERT_FALSE(chunks.empty());
    // The chunk is copied because the vector is cleared before the restart.
    const TChunk last = chunks.back();
    EXPECT_EQ(last.header.frameNumber, 1u);
    // Width 176 comes from the default vm176 mode.
    EXPECT_EQ(last.header.width, 176);

    send.Stop();
    EXPECT_FALSE(send.Active());
    EXPECT_FALSE(camera.Running());
    // A second Stop on a stopped component must be harmless.
    send.Stop();

    chunks.clear();
    // At once, on the same tick: the stamps still go on from the last one sent.
    send.Start(0);
    ASSERT_TRUE(camera.Push(clock.Now(), 2));
    ASSERT_FALSE(chunks.empty());
    // The restart makes a new encoder: numbering starts again at 0 and the first frame is a key
    // frame.
    EXPECT_EQ(chunks[0].header.frameNumber, 0u);
    EXPECT_TRUE(chunks[0].header.KeyFrame());
    EXPECT_GT(chunks[0].header.stamp, last.header.stamp);
}

TEST_F(vlkVideoSendTest, DeviceIndexMinusOneCapturesNothing)
{
    send.Start(-1);
    EXPECT_TRUE(send.Active());
    EXPECT_FALSE(send.Capturing());
    EXPECT_EQ(camera.opens, 0);
    // The camera was never opened, so Push finds no running stream and returns false; nothing is
    // previewed or sent.
    EXPECT_FALSE(camera.Push(1000));
    EXPECT_EQ(previews, 0);
    EXPECT_TRUE(chunks.empty());
}

} // namespace
} // namespace vlk
