#include "media/record/VideoRecord.h"

#include "base/Clock.h"
#include "media/devices/TestPatternCamera.h"
#include "media/record/support/RecordingReadBack.h"
#include "media/support/ClockBeepCapture.h"
#include "media/support/PatternFrame.h"
#include "media/video/VideoHeader.h"
#include "support/FileSizeLimit.h"
#include "support/TestDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <thread>

namespace vlk {
namespace {

using namespace std::chrono_literals;
using test::ReadRecording;
using test::TReadBack;

// A test pattern frame taken at `tick`, the counter and tick in its stamp band.
std::vector<uint8_t> StampedFrame(int width, int height, uint32_t counter, uint32_t tick)
{
    std::vector<uint8_t> frame = test::PatternFrame(width, height, counter);
    DrawTestPattern(frame.data() + video::kHeaderSize, width, height, counter, tick);
    return frame;
}

// The test camera at 30 pictures a second and the beeping microphone, both on the clock, fed to
// the recorder at real pace for `duration` or until `stop`.
class TLiveFeed {
public:
    TLiveFeed(TVideoRecord& record, int width, int height) : record_(record), width_(width), height_(height)
    {
        std::string error;
        microphone_ = beeper_.Open("beeper", error);
        TAudioStreamCallbacks callbacks;
        // A block ends when it is handed over: its first sample was captured 20 ms before.
        callbacks.block = [this](std::span<int16_t> block) {
            record_.AddAudio(block.data(), block.size(), GetTickCount() - 20);
        };
        microphone_->Start(std::move(callbacks), error);
    }
    ~TLiveFeed() { microphone_->Stop(); }

    void Run(std::chrono::milliseconds duration, const std::atomic<bool>& stop = std::atomic<bool>{false})
    {
        const auto start = std::chrono::steady_clock::now();
        for (uint32_t counter = 0; !stop && std::chrono::steady_clock::now() - start < duration; ++counter) {
            std::this_thread::sleep_until(start + counter * 33ms);
            const std::vector<uint8_t> frame = StampedFrame(width_, height_, counter, GetTickCount());
            record_.AddFrame(frame.data(), frame.size(), GetTickCount());
        }
    }

private:
    TVideoRecord& record_;
    int width_;
    int height_;
    test::TClockBeepCapture beeper_;
    std::unique_ptr<AudioStream> microphone_;
};

// Where the beeps start in the sound track, in ms: the first loud sample after a quiet while, so
// that a beep cut by the start of the recording does not count.
std::string RecordingPath(const test::TestDir& dir)
{
    return (dir.path() / "录像.avi").string();
}

TEST(VideoRecord, RecordsThePictureAndTheSoundInStep)
{
    test::TestDir dir;
    TVideoRecord record;
    std::string error;
    ASSERT_TRUE(record.Open(RecordingPath(dir), 176, 144, error)) << error;
    {
        TLiveFeed feed(record, 176, 144);
        feed.Run(4000ms);
    }
    record.Close();
    EXPECT_FALSE(record.Recording());

    const TReadBack r = ReadRecording(RecordingPath(dir));
    ASSERT_TRUE(r.opened);
    EXPECT_TRUE(r.toEnd);
    EXPECT_EQ(r.streams, 2);
    EXPECT_EQ(r.videoCodec, AV_CODEC_ID_MPEG4);
    EXPECT_EQ(r.audioCodec, AV_CODEC_ID_PCM_S16LE);
    EXPECT_EQ(r.width, 176);
    EXPECT_EQ(r.height, 144);
    EXPECT_EQ(av_cmp_q(r.frameRate, AVRational{10, 1}), 0);
    EXPECT_NEAR(double(r.slots), 40, 2);
    EXPECT_EQ(r.declaredFrames, r.slots);
    EXPECT_GE(r.pictures.size(), size_t(r.slots) * 9 / 10);
    EXPECT_NEAR(r.AudioSeconds(), r.VideoSeconds(), 0.2);

    // Each picture sits at its capture time, counted from the first.
    ASSERT_TRUE(r.pictures.count(0) && r.pictures.at(0));
    const uint32_t t0 = r.pictures.at(0)->captureTick;
    uint32_t lastCounter = 0;
    for (const auto& [slot, stamp] : r.pictures) {
        ASSERT_TRUE(stamp) << "slot " << slot;
        EXPECT_NEAR(double(slot) * 100, double(stamp->captureTick - t0), 60) << "slot " << slot;
        EXPECT_TRUE(slot == 0 || stamp->counter > lastCounter) << "slot " << slot;
        lastCounter = stamp->counter;
    }
    test::ExpectBeepsWithTheirFlashes(r, 100);
}

TEST(VideoRecord, FramesTakeTheSlotsOfTheirTicksAndASlotWithoutOneRepeatsThePictureBefore)
{
    struct TCase {
        uint32_t ms; // after the first frame
        int width;
        int height;
        std::vector<int64_t> slots; // where it shows
    };
    const std::vector<TCase> cases = {
        {0, 176, 144, {0}},      {30, 176, 144, {}}, // an extra frame for a slot already taken
        {100, 176, 144, {1, 2}},                     // nothing arrived for slot 2
        {260, 176, 144, {3, 4}},                     // slot 4's frame is refused
        {400, 320, 240, {}},                         // another size than declared
        {480, 176, 144, {5}},    {500, 176, 144, {}},
    };
    test::TestDir dir;
    TVideoRecord record;
    std::string error;
    ASSERT_TRUE(record.Open(RecordingPath(dir), 176, 144, error)) << error;
    const uint32_t t0 = 12345;
    for (uint32_t i = 0; i < cases.size(); ++i) {
        const std::vector<uint8_t> frame = StampedFrame(cases[i].width, cases[i].height, i, 0);
        record.AddFrame(frame.data(), frame.size(), t0 + cases[i].ms);
        std::this_thread::sleep_for(10ms);
    }
    record.Close();
    EXPECT_EQ(record.RefusedFrames(), 1u);
    EXPECT_EQ(record.DroppedFrames(), 0u);

    const TReadBack r = ReadRecording(RecordingPath(dir));
    ASSERT_TRUE(r.toEnd);
    EXPECT_EQ(r.slots, 6);
    EXPECT_EQ(r.declaredFrames, 6);
    std::map<int64_t, uint32_t> expected;
    for (uint32_t i = 0; i < cases.size(); ++i)
        for (const int64_t slot : cases[i].slots)
            expected[slot] = i;
    std::map<int64_t, uint32_t> shown;
    for (const auto& [slot, stamp] : r.pictures)
        shown[slot] = stamp ? stamp->counter : 9999;
    EXPECT_EQ(shown, expected);
    // No sound came: the track is silence as long as the picture.
    EXPECT_NEAR(r.AudioSeconds(), 0.6, 0.01);
}

TEST(VideoRecord, SoundIsPlacedByItsTick)
{
    // Blocks of 100 ms of a constant, each with its own tick after the first frame's.
    struct TBlock {
        uint32_t ms;
        int16_t value;
    };
    const std::vector<TBlock> blocks = {
        {-80u, 1},           // 80 ms before the first frame: all but its last 20 ms is cut
        {20, 2},   {130, 3}, // 10 ms late against the track: within the slack, appended as it is
        {500, 4},            // a gap of 280 ms: filled with silence
        {520, 5},            // 80 ms for a time already written: that part is dropped
    };
    test::TestDir dir;
    TVideoRecord record;
    std::string error;
    ASSERT_TRUE(record.Open(RecordingPath(dir), 176, 144, error)) << error;
    const uint32_t t0 = 1000;
    const std::vector<uint8_t> frame = StampedFrame(176, 144, 0, 0);
    record.AddFrame(frame.data(), frame.size(), t0);
    for (const TBlock& b : blocks) {
        const std::vector<int16_t> samples(1600, b.value);
        record.AddAudio(samples.data(), samples.size(), t0 + b.ms);
    }
    record.AddFrame(frame.data(), frame.size(), t0 + 900);
    record.Close();

    const TReadBack r = ReadRecording(RecordingPath(dir));
    ASSERT_TRUE(r.toEnd);
    // (first sample, samples, value) of the track.
    std::vector<std::tuple<size_t, size_t, int16_t>> runs;
    for (size_t i = 0; i < r.sound.size(); ++i) {
        if (runs.empty() || std::get<2>(runs.back()) != r.sound[i])
            runs.emplace_back(i, 0, r.sound[i]);
        ++std::get<1>(runs.back());
    }
    const std::vector<std::tuple<size_t, size_t, int16_t>> expected = {
        {0, 320, 1},     {320, 1600, 2}, {1920, 1600, 3}, {3520, 4480, 0},
        {8000, 1600, 4}, {9600, 320, 5}, {9920, 6080, 0}, // to the end of the picture: 10 slots
    };
    EXPECT_EQ(runs, expected);
}

TEST(VideoRecord, CloseLeavesAFileThatOpensToItsEnd)
{
    struct TCase {
        const char* name;
        size_t sizeLimit; // 0: none
    };
    for (const TCase& c : {TCase{"the panel cleared while frames come", 0}, TCase{"the disk full", 120000}}) {
        SCOPED_TRACE(c.name);
        test::TestDir dir;
        TVideoRecord record;
        std::atomic<int> stoppedCalls{0};
        std::string stoppedText;
        record.OnStopped = [&](const std::string& text) {
            stoppedText = text;
            ++stoppedCalls;
        };
        std::string error;
        ASSERT_TRUE(record.Open(RecordingPath(dir), 320, 240, error)) << error;
        {
            std::optional<test::FileSizeLimit> limit;
            if (c.sizeLimit > 0)
                limit.emplace(c.sizeLimit);
            std::atomic<bool> stop{false};
            TLiveFeed feed(record, 320, 240);
            std::thread camera([&] { feed.Run(4000ms, stop); });
            for (int i = 0; i < 200 && record.Recording() && (c.sizeLimit == 0 || stoppedCalls == 0); ++i)
                std::this_thread::sleep_for(10ms);
            if (c.sizeLimit > 0) {
                for (int i = 0; i < 400 && stoppedCalls == 0; ++i)
                    std::this_thread::sleep_for(10ms);
                EXPECT_FALSE(record.Recording());
            }
            record.Close(); // while the camera still hands frames over
            stop = true;
            camera.join();
        }
        EXPECT_EQ(stoppedCalls, c.sizeLimit > 0 ? 1 : 0);
        if (c.sizeLimit > 0) {
            EXPECT_EQ(stoppedText, TVideoRecord::kDiskFullError);
            EXPECT_LE(std::filesystem::file_size(RecordingPath(dir)), c.sizeLimit);
        }

        const TReadBack r = ReadRecording(RecordingPath(dir));
        ASSERT_TRUE(r.opened);
        EXPECT_TRUE(r.toEnd);
        EXPECT_EQ(r.streams, 2);
        EXPECT_GE(r.pictures.size(), 3u);
        // The header counts the frames; on a full disk also the one there was no room for.
        EXPECT_GE(r.declaredFrames, r.slots);
        EXPECT_LE(r.declaredFrames, r.slots + 1);
        for (const auto& [slot, stamp] : r.pictures)
            EXPECT_TRUE(stamp) << "slot " << slot;
    }
}

TEST(VideoRecord, OpenNamesWhatFailed)
{
    struct TCase {
        const char* path; // below the test directory
        int width;
        int height;
        size_t sizeLimit; // 0: none
        const char* error;
    };
    const TCase cases[] = {
        {"无此目录/录像.avi", 176, 144, 0, TVideoRecord::kFileError},
        {"录像.avi", 176, 144, 100, TVideoRecord::kFileError},  // no room for the header: no file left
        {"录像.avi", 175, 144, 0, TVideoRecord::kEncoderError}, // not a video mode's size
        {"录像.avi", 0, 0, 0, TVideoRecord::kEncoderError},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.path + std::string(" ") + std::to_string(c.width) + " " + std::to_string(c.sizeLimit));
        test::TestDir dir;
        TVideoRecord record;
        std::string error;
        const std::string path = (dir.path() / c.path).string();
        {
            std::optional<test::FileSizeLimit> limit;
            if (c.sizeLimit > 0)
                limit.emplace(c.sizeLimit);
            EXPECT_FALSE(record.Open(path, c.width, c.height, error));
        }
        EXPECT_EQ(error, c.error);
        EXPECT_FALSE(record.Recording());
        EXPECT_TRUE(record.FileName().empty());
        EXPECT_FALSE(std::filesystem::exists(path));
    }
}

} // namespace
} // namespace vlk
