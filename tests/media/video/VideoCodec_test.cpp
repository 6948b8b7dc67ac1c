/*
 * Runs the encoder and decoder against a ManualClock that ClockScope installs, so pacing and
 * key-frame timing depend only on the clock the test advances. Feed passes one captured frame to
 * Encode and, when Encode returns 0, keeps the parsed header together with the encoded bytes.
 * EncodeScene advances the clock 100 ms before each frame. The tests check frame-for-frame picture
 * quality, key-frame spacing by time, decoders that join at any key frame, size limits under
 * noise, encoder restarts on a size change, pacing, refusal of malformed input, and scaling to the
 * header's size.
 */
#include "base/LittleEndian.h"
#include "base/ManualClock.h"
#include "media/video/VideoCompress.h"
#include "media/video/VideoDecompress.h"
#include "media/video/support/TestPicture.h"

#include <gtest/gtest.h>

#include <vector>

namespace vlk {
namespace {

using test::CapturedFrame;

// The parsed header, kept beside the encoded bytes it came from.
struct TEncodedFrame {
    TVideoHeader header;
    std::vector<uint8_t> bytes; // header and data
};

// An encoder at 10 frames a second on a clock the test moves: each frame is fed 100 ms after the
// one before, so pacing lets every one through.
class VideoCodecTest : public ::testing::Test {
protected:
    VideoCodecTest()
    {
        // The mode is set before StartEncoder.
        encoder_.SetMode(TVideoDispMode::vm320);
        encoder_.StartEncoder();
    }

    // The encoded frame, or nothing when Encode skipped it.
    std::optional<TEncodedFrame> Feed(const std::vector<uint8_t>& frame)
    {
        // Encode fills this span. Its bytes are copied into the returned vector rather than kept
        // as the span.
        std::span<const uint8_t> encoded;
        if (encoder_.Encode(frame.data(), frame.size(), encoded) != 0)
            return std::nullopt;
        return TEncodedFrame{ReadVideoHeader(encoded.data()), {encoded.begin(), encoded.end()}};
    }

    std::vector<TEncodedFrame> EncodeScene(int width, int height, int frames)
    {
        std::vector<TEncodedFrame> out;
        for (int i = 0; i < frames; ++i) {
            // The clock starts at 5000, so frame 0 goes in at 5100, frame 1 at 5200 and so on.
            clock_.Advance(100);
            auto encoded = Feed(CapturedFrame(width, height, i));
            EXPECT_TRUE(encoded) << "frame " << i;
            if (encoded)
                out.push_back(std::move(*encoded));
        }
        return out;
    }

    // Members are built in declaration order, so the clock exists before ClockScope takes it and
    // before the encoder is built.
    ManualClock clock_{5000};
    ClockScope scope_{clock_};
    TVideoCompress encoder_;
};

TEST_F(VideoCodecTest, MovingPictureSurvivesTheRoundTripFrameForFrame)
{
    ASSERT_TRUE(encoder_.Active());
    constexpr int kFrames = 45;
    const auto frames = EncodeScene(320, 240, kFrames);
    ASSERT_EQ(frames.size(), size_t{kFrames});
    // A decoder can begin only at a key frame, so the stream must open with one.
    ASSERT_TRUE(frames[0].header.KeyFrame());

    TVideoDecompress decoder;
    decoder.StartDecoder();
    int sinceKey = 0;
    for (int i = 0; i < kFrames; ++i) {
        const TEncodedFrame& f = frames[i];
        EXPECT_EQ(f.header.kind, video::kKind);
        EXPECT_EQ(f.header.frameNumber, static_cast<uint32_t>(i));
        EXPECT_EQ(f.header.mode, static_cast<int32_t>(TVideoDispMode::vm320));
        EXPECT_EQ(f.header.width, 320);
        EXPECT_EQ(f.header.height, 240);
        // Masking off the top bit leaves only the codec flag, so key and non-key frames both pass
        // this check.
        EXPECT_EQ(f.header.flags & 0x7F, video::kFlagH264);
        EXPECT_EQ(f.header.frameLength + video::kHeaderSize, f.bytes.size());
        // Counts the frames since the last key frame. At 100 ms a frame, staying under 20 keeps
        // key frames within two seconds of each other.
        sinceKey = f.header.KeyFrame() ? 0 : sinceKey + 1;
        EXPECT_LT(sinceKey, 20) << "frame " << i;
        if (f.header.KeyFrame()) {
            EXPECT_LT(f.header.frameLength, 30000u) << "key frame " << i;
        }

        // No frame delay: each frame's own picture comes out of its own Decode.
        std::span<const uint8_t> picture;
        ASSERT_TRUE(decoder.Decode(f.bytes.data(), f.bytes.size(), picture)) << "frame " << i;
        // The header plus 320 x 240 pixels at 3 bytes each, 230400 bytes of picture.
        ASSERT_EQ(picture.size(), video::kHeaderSize + 320 * 240 * 3);
        const TVideoHeader h = ReadVideoHeader(picture.data());
        EXPECT_EQ(h.frameNumber, f.header.frameNumber);
        EXPECT_EQ(h.frameLength, 320u * 240 * 3);
        const auto original = test::ScenePicture(320, 240, i);
        // Each decoded picture is compared with the scene for the same index, and must reach a
        // PSNR above 30 dB.
        EXPECT_GT(test::Psnr(original.data(), picture.data() + video::kHeaderSize, original.size()), 30.0)
            << "frame " << i;
    }
}

// A camera at 30 pictures a second paced down to more than 100 ms apart gives a frame every 133 ms:
// key frames still come within two seconds of each other, by the clock.
TEST_F(VideoCodecTest, KeyFramesComeWithinTwoSecondsAtWhateverRateFramesCome)
{
    std::optional<uint32_t> lastKey;
    int keys = 0;
    // 60 frames at 133 ms each cover 7980 ms of clock time.
    for (int i = 0; i < 60; ++i) {
        clock_.Advance(133);
        const auto encoded = Feed(CapturedFrame(320, 240, i));
        ASSERT_TRUE(encoded) << "frame " << i;
        if (!encoded->header.KeyFrame())
            continue;
        if (lastKey) {
            // The gap is measured in clock milliseconds, not in frames.
            EXPECT_LE(clock_.Now() - *lastKey, 2000u) << "frame " << i;
        }
        lastKey = clock_.Now();
        ++keys;
    }
    // This dereferences lastKey, so at least one key frame must have come.
    EXPECT_LE(clock_.Now() - *lastKey, 2000u);
    // 60 * 133 / 2000 is 3 in integer arithmetic, so at least three key frames are needed.
    EXPECT_GE(keys, 60 * 133 / 2000);
}

// A watcher who joins late starts at whatever key frame comes next: each must carry what the
// decoder needs to begin with it.
TEST_F(VideoCodecTest, EveryKeyFrameStartsAFreshDecoder)
{
    const auto frames = EncodeScene(320, 240, 45);
    int keys = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        if (!frames[i].header.KeyFrame())
            continue;
        ++keys;
        TVideoDecompress late;
        late.StartDecoder();
        // A fresh decoder starts at each key frame and must decode it and up to two frames after
        // it.
        for (size_t j = i; j < frames.size() && j < i + 3; ++j) {
            std::span<const uint8_t> picture;
            EXPECT_TRUE(late.Decode(frames[j].bytes.data(), frames[j].bytes.size(), picture))
                << "joined at " << i << ", frame " << j;
        }
    }
    // 45 frames at 100 ms span 4.5 s, so key frames within two seconds of each other give at least
    // three.
    EXPECT_GE(keys, 3);
}

// Rate control keeps even a picture of pure noise small enough for the watcher's frame buffer.
TEST_F(VideoCodecTest, NoisePicturesStayWithinAWatchersFrame)
{
    uint32_t seed = 99;
    for (const TVideoDispMode mode : {TVideoDispMode::vm320, TVideoDispMode::vm640}) {
        const TVideoSize size = ModeSize(mode);
        for (int i = 0; i < 12; ++i) {
            auto frame = CapturedFrame(size.width, size.height, i);
            // The header bytes are kept. Every data byte is replaced with noise from a linear
            // congruential generator, taking bits 16 to 23 of each state.
            for (size_t b = video::kHeaderSize; b < frame.size(); ++b) {
                seed = seed * 1103515245 + 12345;
                frame[b] = static_cast<uint8_t>(seed >> 16);
            }
            clock_.Advance(100);
            const auto encoded = Feed(frame);
            ASSERT_TRUE(encoded);
            // 30000 bytes is the same bound the round-trip test puts on key frames.
            EXPECT_LT(encoded->header.frameLength, 30000u) << size.width << " frame " << i;
        }
    }
}

TEST_F(VideoCodecTest, ASizeChangeRestartsTheEncoderAndItsCounter)
{
    EncodeScene(320, 240, 3);
    // These frames are captured at 176 x 144 after three frames at 320 x 240, and the encoder's
    // mode follows the captured size.
    const auto small = EncodeScene(176, 144, 2);
    ASSERT_EQ(small.size(), 2u);
    EXPECT_EQ(small[0].header.frameNumber, 0u);
    EXPECT_EQ(small[1].header.frameNumber, 1u);
    EXPECT_TRUE(small[0].header.KeyFrame());
    EXPECT_EQ(small[0].header.mode, static_cast<int32_t>(TVideoDispMode::vm176));
    EXPECT_EQ(small[0].header.width, 176);
    EXPECT_EQ(small[0].header.height, 144);
    EXPECT_EQ(encoder_.Mode(), TVideoDispMode::vm176);
}

TEST_F(VideoCodecTest, FramesCloserThanThePacingIntervalAreSkipped)
{
    const auto frame = CapturedFrame(320, 240, 0);
    // A rate of 10 means at least 1000 / 10 = 100 ms between encoded frames.
    encoder_.SetPacingRate(10);
    // No advance is needed for the first frame: nothing has been encoded yet.
    EXPECT_TRUE(Feed(frame));
    struct TCase {
        uint32_t advance;
        bool encoded;
    };
    // 1000 div 10 = 100 ms from the last encoded frame, whatever was skipped in between.
    for (const TCase& c : {TCase{50, false}, TCase{49, false}, TCase{1, true}, TCase{99, false}, TCase{101, true}}) {
        clock_.Advance(c.advance);
        EXPECT_EQ(Feed(frame).has_value(), c.encoded) << "after " << c.advance << " ms";
    }
}

TEST_F(VideoCodecTest, MalformedCapturedFramesAreSkipped)
{
    auto frame = CapturedFrame(320, 240, 0);
    clock_.Advance(100);
    // One byte short of the size the header implies.
    EXPECT_FALSE(Feed(std::vector<uint8_t>(frame.begin(), frame.end() - 1)));
    // Twenty bytes, too few for the header plus the data it describes.
    EXPECT_FALSE(Feed(std::vector<uint8_t>(frame.begin(), frame.begin() + 20)));
    // Bytes 12 to 15 hold the width: 321 no longer matches the 320-wide data that follows.
    StoreU32Le(frame.data() + 12, 321);
    EXPECT_FALSE(Feed(frame));
}

// A picture at the size in the header, whatever size the stream was coded at.
TEST_F(VideoCodecTest, TheDecoderScalesToTheHeadersSize)
{
    auto frames = EncodeScene(320, 240, 1);
    ASSERT_EQ(frames.size(), 1u);
    auto& bytes = frames[0].bytes;
    // Mode, width and height sit at bytes 8, 12 and 16. Only the header is rewritten to 160 x 120,
    // and the coded stream stays 320 x 240.
    StoreU32Le(bytes.data() + 8, static_cast<uint32_t>(TVideoDispMode::vm160));
    StoreU32Le(bytes.data() + 12, 160);
    StoreU32Le(bytes.data() + 16, 120);
    TVideoDecompress decoder;
    decoder.StartDecoder();
    std::span<const uint8_t> picture;
    ASSERT_TRUE(decoder.Decode(bytes.data(), bytes.size(), picture));
    EXPECT_EQ(picture.size(), video::kHeaderSize + 160 * 120 * 3);
    EXPECT_EQ(ReadVideoHeader(picture.data()).frameLength, 160u * 120 * 3);
    // The 320 x 240 scene halved, each pixel the mean of four.
    const auto large = test::ScenePicture(320, 240, 0);
    std::vector<uint8_t> half(160 * 120 * 3);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x)
            for (int c = 0; c < 3; ++c) {
                const auto at = [&](int dy, int dx) { return int{large[((2 * y + dy) * 320 + 2 * x + dx) * 3 + c]}; };
                // Each output pixel is the rounded mean of a 2 x 2 block: 10, 11, 12 and 13 give
                // (46 + 2) / 4 = 12.
                half[(y * 160 + x) * 3 + c] = static_cast<uint8_t>((at(0, 0) + at(0, 1) + at(1, 0) + at(1, 1) + 2) / 4);
            }
    EXPECT_GT(test::Psnr(half.data(), picture.data() + video::kHeaderSize, half.size()), 30.0);
}

TEST(VideoDecompressTest, RefusesSizesThatAreNoModesAndFramesThatLie)
{
    // This test uses no fixture, so it installs its own clock for the encoder's pacing.
    ManualClock clock(1000);
    ClockScope scope(clock);
    TVideoCompress encoder;
    encoder.StartEncoder();
    const auto captured = CapturedFrame(320, 240, 0);
    std::span<const uint8_t> encoded;
    ASSERT_EQ(encoder.Encode(captured.data(), captured.size(), encoded), 0);
    const std::vector<uint8_t> good(encoded.begin(), encoded.end());

    struct TCase {
        const char* what;
        int32_t width, height;
        // Stored as a 64-bit value so that -1 can stand apart from every 32-bit length.
        int64_t frameLength; // -1: the true one
        size_t cut;          // bytes taken off the end
    };
    // Each case changes one thing in a frame that is otherwise good. The last cut leaves only 36
    // bytes in all.
    const TCase cases[] = {
        {"not a mode", 100, 100, -1, 0},
        {"a mode's width, another's height", 320, 288, -1, 0},
        {"zero", 0, 0, -1, 0},
        {"negative", -320, -240, -1, 0},
        {"huge", 0x7FFFFFFF, 0x7FFFFFFF, -1, 0},
        {"data length past the end", 320, 240, int64_t(good.size()), 0},
        {"no data", 320, 240, 0, 0},
        {"cut short", 320, 240, -1, 10},
        {"header only", 320, 240, -1, good.size() - video::kHeaderSize},
        {"not even a header", 320, 240, -1, good.size() - 36},
    };
    for (const TCase& c : cases) {
        TVideoDecompress decoder;
        decoder.StartDecoder();
        std::vector<uint8_t> frame = good;
        StoreU32Le(frame.data() + 12, static_cast<uint32_t>(c.width));
        StoreU32Le(frame.data() + 16, static_cast<uint32_t>(c.height));
        if (c.frameLength >= 0)
            StoreU32Le(frame.data() + video::kFrameLengthOffset, static_cast<uint32_t>(c.frameLength));
        // Cutting bytes off the end leaves the header claiming more data than remains.
        frame.resize(frame.size() - c.cut);
        std::span<const uint8_t> picture;
        EXPECT_FALSE(decoder.Decode(frame.data(), frame.size(), picture)) << c.what;
    }
    TVideoDecompress decoder;
    decoder.StartDecoder();
    std::span<const uint8_t> picture;
    // The unmodified frame still decodes, so each refusal above came from its one change.
    EXPECT_TRUE(decoder.Decode(good.data(), good.size(), picture));
    EXPECT_EQ(decoder.Size().width, 320);
}

TEST(VideoDecompressTest, GarbageGivesNoPictureAndNoCrash)
{
    TVideoDecompress decoder;
    EXPECT_FALSE(decoder.Active());
    std::vector<uint8_t> frame(video::kHeaderSize + 3000);
    TVideoHeader h;
    h.mode = 2;
    h.width = 320;
    h.height = 240;
    h.flags = video::kFlagH264 | video::kFlagKey;
    h.frameLength = 3000;
    WriteVideoHeader(frame.data(), h);
    std::span<const uint8_t> picture;
    // Decode fails before StartDecoder, even for a frame whose header is sound.
    EXPECT_FALSE(decoder.Decode(frame.data(), frame.size(), picture)) << "not started";
    decoder.StartDecoder();
    uint32_t seed = 12345;
    for (int round = 0; round < 50; ++round) {
        for (size_t i = video::kHeaderSize; i < frame.size(); ++i) {
            seed = seed * 1103515245 + 12345;
            frame[i] = static_cast<uint8_t>(seed >> 16);
        }
        // Start codes now and then, so that the parser gets past the first bytes.
        frame[video::kHeaderSize] = 0;
        frame[video::kHeaderSize + 1] = 0;
        frame[video::kHeaderSize + 2] = 1;
        frame[video::kHeaderSize + 3] = static_cast<uint8_t>(0x65 + round % 3);
        EXPECT_FALSE(decoder.Decode(frame.data(), frame.size(), picture)) << "round " << round;
    }
}

} // namespace
} // namespace vlk
