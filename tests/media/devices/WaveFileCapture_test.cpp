// The WAV microphone must behave like a sound card: blocks at real-time pace, the file's samples
// unchanged and in order, an end that is reported once, and a Stop after which nothing arrives.
#include "media/audio/WaveFile.h"
#include "media/devices/WaveFileCapture.h"
#include "support/TestDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vlk {
namespace {

using Clock = std::chrono::steady_clock;

// Collects what a capture stream hands over. The callbacks run on the stream's own thread, so
// every access from the test takes mutex, and changed wakes a test that is waiting for an ending.
struct TCaptured {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int16_t> samples;
    std::vector<std::string> endings;

    TAudioStreamCallbacks Callbacks()
    {
        // Every block, including the padded last one, must be exactly kDeviceBlockSamples long.
        return {[this](std::span<int16_t> block) {
                    std::lock_guard lock(mutex);
                    EXPECT_EQ(block.size(), kDeviceBlockSamples);
                    samples.insert(samples.end(), block.begin(), block.end());
                },
                [this](const std::string& reason) {
                    std::lock_guard lock(mutex);
                    endings.push_back(reason);
                    // Only an ending notifies, because the tests wait only for endings; a test
                    // polls the sample count through Count instead.
                    changed.notify_all();
                }};
    }
    size_t Count()
    {
        std::lock_guard lock(mutex);
        return samples.size();
    }
};

// The values step by 7 and wrap in the int16 cast. Since 7 is odd, any 65536 samples in a row are
// all different, so a sample that is missing, repeated or out of place shows up.
std::vector<int16_t> Ramp(size_t count)
{
    std::vector<int16_t> samples(count);
    for (size_t i = 0; i < count; ++i)
        samples[i] = static_cast<int16_t>(i * 7 - 30000);
    return samples;
}

TEST(WaveFileCapture, DeliversTheWholeFileAtRealTimePaceThenEnds)
{
    test::TestDir dir;
    // 0.6 s and a part block, which arrives padded with silence.
    const std::vector<int16_t> input = Ramp(30 * kDeviceBlockSamples + 100);
    const std::vector<uint8_t> wave = MakeWave(input, kDeviceSampleRate, 1);
    dir.write("mic.wav", std::string(wave.begin(), wave.end()));
    TWaveFileCapture device((dir.path() / "mic.wav").string());
    ASSERT_EQ(device.Devices().size(), 1u);
    // The file is the only device, and it is the default.
    EXPECT_TRUE(device.Devices()[0].isDefault);

    std::string error;
    // An empty name opens the default device, which is the file.
    auto stream = device.Open("", error);
    ASSERT_TRUE(stream) << error;
    TCaptured captured;
    const auto start = Clock::now();
    ASSERT_TRUE(stream->Start(captured.Callbacks(), error)) << error;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // 300 ms is 15 blocks of 20 ms; the three-block margin allows for thread start-up and
    // scheduling.
    EXPECT_NEAR(static_cast<double>(captured.Count()), 15.0 * kDeviceBlockSamples, 3.0 * kDeviceBlockSamples);
    {
        std::unique_lock lock(captured.mutex);
        // Waits up to 3 s. The predicate covers both spurious wake-ups and an ending that arrived
        // before the wait began.
        ASSERT_TRUE(
            captured.changed.wait_for(lock, std::chrono::seconds(3), [&] { return !captured.endings.empty(); }));
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // The ending arrives at playback pace, not as soon as the file has been read.
    EXPECT_NEAR(seconds, 0.64, 0.64 * 0.15);
    stream->Stop();

    std::vector<int16_t> expected = input;
    // 30 whole blocks plus one block holding the last 100 samples, zero-padded: 31 blocks in all.
    expected.resize(31 * kDeviceBlockSamples, 0);
    EXPECT_EQ(captured.samples, expected);
    // Exactly one ending; the Stop that follows does not add another.
    EXPECT_EQ(captured.endings.size(), 1u);
}

TEST(WaveFileCapture, LoopingStartsTheFileOverWithoutAGapAndNeverEnds)
{
    test::TestDir dir;
    // 0.2 s and a part block: every start over falls inside a block.
    const std::vector<int16_t> input = Ramp(10 * kDeviceBlockSamples + 100);
    const std::vector<uint8_t> wave = MakeWave(input, kDeviceSampleRate, 1);
    dir.write("song.wav", std::string(wave.begin(), wave.end()));
    TWaveFileCapture device((dir.path() / "song.wav").string(), true);
    std::string error;
    auto stream = device.Open("", error);
    ASSERT_TRUE(stream) << error;
    TCaptured captured;
    ASSERT_TRUE(stream->Start(captured.Callbacks(), error)) << error;
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    stream->Stop();

    // 700 ms is about 35 blocks, more than three passes over a file of 10 blocks and 100 samples.
    ASSERT_GT(captured.Count(), 3 * input.size());
    // Sample i must equal input[i mod length]: no silence or padding where the file starts over.
    for (size_t i = 0; i < captured.samples.size(); ++i)
        ASSERT_EQ(captured.samples[i], input[i % input.size()]) << "sample " << i;
    EXPECT_TRUE(captured.endings.empty());
}

TEST(WaveFileCapture, NothingArrivesAfterStop)
{
    test::TestDir dir;
    const std::vector<uint8_t> wave = MakeWave(Ramp(kDeviceSampleRate), kDeviceSampleRate, 1);
    dir.write("mic.wav", std::string(wave.begin(), wave.end()));
    TWaveFileCapture device((dir.path() / "mic.wav").string());
    std::string error;
    // The file's own path is accepted as the device name, unlike the "hw:1" case below.
    auto stream = device.Open((dir.path() / "mic.wav").string(), error);
    ASSERT_TRUE(stream) << error;
    TCaptured captured;
    ASSERT_TRUE(stream->Start(captured.Callbacks(), error)) << error;
    // 110 ms is about five blocks, enough to be sure something arrived before Stop.
    std::this_thread::sleep_for(std::chrono::milliseconds(110));
    stream->Stop();
    const size_t atStop = captured.Count();
    EXPECT_GT(atStop, 0u);
    // Three block periods after Stop, the count must not have grown.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(captured.Count(), atStop);
    // Stop is not reported as an ending.
    EXPECT_TRUE(captured.endings.empty());
}

TEST(WaveFileCapture, RefusesFilesAndNamesItCannotPlay)
{
    struct TCase {
        const char* what;
        std::string bytes; // empty: no file at all
        std::string deviceName;
    };
    const auto waveText = [](uint32_t rate, uint16_t channels) {
        const std::vector<uint8_t> wave = MakeWave(std::vector<int16_t>(640, 1), rate, channels);
        return std::string(wave.begin(), wave.end());
    };
    const TCase cases[] = {
        {"8 kHz", waveText(8000, 1), ""},
        {"stereo", waveText(kDeviceSampleRate, 2), ""},
        {"not a WAV file", "hello, this is text", ""},
        {"missing file", "", ""},
        {"another device's name", waveText(kDeviceSampleRate, 1), "hw:1"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        test::TestDir dir;
        // Writing nothing leaves the folder without mic.wav.
        if (!c.bytes.empty())
            dir.write("mic.wav", c.bytes);
        TWaveFileCapture device((dir.path() / "mic.wav").string());
        std::string error;
        // The file must be 16 kHz mono WAV at the device rate. For each case Open must return null
        // and fill in error.
        EXPECT_EQ(device.Open(c.deviceName, error), nullptr);
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
} // namespace vlk
