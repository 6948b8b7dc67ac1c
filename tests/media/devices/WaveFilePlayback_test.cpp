// The WAV loudspeaker must take blocks at real-time pace, write exactly what it was given, and
// leave a whole WAV file at every moment, not only after a clean stop.
#include "media/audio/WaveFile.h"
#include "media/devices/WaveFilePlayback.h"
#include "support/TestDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace vlk {
namespace {

using Clock = std::chrono::steady_clock;

// A parse failure is recorded as a non-fatal failure and an empty TWaveData is returned, so the
// calling test goes on.
TWaveData ReadWave(const test::TestDir& dir)
{
    const std::string bytes = dir.read("out.wav");
    TWaveData wave;
    std::string error;
    EXPECT_TRUE(ParseWave(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), wave, error))
        << error;
    return wave;
}

TEST(WaveFilePlayback, WritesWhatItIsGivenAtRealTimePaceAsAWholeFileAtAnyMoment)
{
    test::TestDir dir;
    TWaveFilePlayback device((dir.path() / "out.wav").string());
    std::string error;
    auto stream = device.Open("", error);
    ASSERT_TRUE(stream) << error;
    // Open alone already leaves a valid WAV file with no samples in it.
    EXPECT_TRUE(ReadWave(dir).samples.empty());

    std::mutex mutex;
    std::condition_variable changed;
    int16_t next = 0;
    size_t blocks = 0;
    const auto start = Clock::now();
    // The callback fills each block from a running counter, so sample i of the file must equal i,
    // wrapped to int16. Only the callback thread touches next; blocks is counted under the lock
    // that waitFor reads.
    ASSERT_TRUE(stream->Start({[&](std::span<int16_t> block) {
                                   for (int16_t& s : block)
                                       s = next++;
                                   std::lock_guard lock(mutex);
                                   ++blocks;
                                   changed.notify_all();
                               },
                               nullptr},
                              error))
        << error;
    const auto waitFor = [&](size_t count) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(3), [&] { return blocks >= count; });
    };
    ASSERT_TRUE(waitFor(10));
    // Mid-stream, as a killed program would leave it.
    const TWaveData running = ReadWave(dir);
    EXPECT_EQ(running.sampleRate, kDeviceSampleRate);
    EXPECT_EQ(running.channels, 1);
    // A whole number of blocks only: a block still being written when the file is read must not
    // show.
    EXPECT_EQ(running.samples.size() % kDeviceBlockSamples, 0u);
    // At least nine of the ten blocks counted so far, allowing for the last block still being
    // written.
    EXPECT_GE(running.samples.size(), 9 * kDeviceBlockSamples);

    ASSERT_TRUE(waitFor(25));
    // 25 blocks of 20 ms is 0.5 s.
    EXPECT_NEAR(std::chrono::duration<double>(Clock::now() - start).count(), 0.5, 0.5 * 0.15);
    stream->Stop();

    const TWaveData wave = ReadWave(dir);
    // After Stop no block is asked for, so the blocks counted so far all reached the file.
    ASSERT_EQ(wave.samples.size(), blocks * kDeviceBlockSamples);
    for (size_t i = 0; i < wave.samples.size(); ++i)
        ASSERT_EQ(wave.samples[i], static_cast<int16_t>(i)) << i;
}

TEST(WaveFilePlayback, OpenReportsAFileItCannotWrite)
{
    // The missing folder fails when the file is opened. /dev/full opens, but every write to it
    // fails for lack of space, so Open must also report a failed header write.
    for (const char* path : {"/nonexistent-folder/out.wav", "/dev/full"}) {
        SCOPED_TRACE(path);
        TWaveFilePlayback device(path);
        std::string error;
        EXPECT_EQ(device.Open("", error), nullptr);
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
} // namespace vlk
