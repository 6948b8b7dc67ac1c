// The PortAudio back end on a real ALSA path: the paced file PCM stands in for the sound card, so
// the blocks must come and go at real-time pace with the samples unchanged; a card at another rate
// or with two channels must still give and take 20 ms blocks at 16 kHz, holding a clean tone.
#include "media/audio/WaveFile.h"
#include "media/devices/PortAudioDevice.h"
#include "media/devices/VlkfileAlsaConfig.h"
#include "media/support/ToneFit.h"
#include "support/TestDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace vlk {
namespace {

using Clock = std::chrono::steady_clock;

// The blocks a stream has handed over or asked for, and the moment each arrived.
struct TBlocks {
    std::mutex mutex;
    std::condition_variable changed;
    size_t count = 0;

    void Add()
    {
        std::lock_guard lock(mutex);
        ++count;
        changed.notify_all();
    }
    bool WaitFor(size_t wanted)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(3), [&] { return count >= wanted; });
    }
};

bool Lists(const AudioDevice& device, const std::string& name)
{
    const auto devices = device.Devices();
    return std::any_of(devices.begin(), devices.end(), [&](const TAudioDeviceInfo& d) { return d.name == name; });
}

std::vector<int16_t> Ramp(size_t count)
{
    std::vector<int16_t> samples(count);
    for (size_t i = 0; i < count; ++i)
        samples[i] = static_cast<int16_t>(i % 20000 + 1); // never 0, so the device's own silence shows
    return samples;
}

// What a device played, without the silence it plays while a late callback keeps it waiting (a
// loaded machine, for example): every run of two or more zero samples, which neither the ramp nor a
// loud tone ever has. What is left must be the source, unchanged and with nothing lost.
std::vector<int16_t> Sounded(const std::vector<int16_t>& samples)
{
    std::vector<int16_t> sounded;
    for (size_t i = 0; i < samples.size(); ++i) {
        const bool silent = samples[i] == 0 &&
                            ((i > 0 && samples[i - 1] == 0) || (i + 1 < samples.size() && samples[i + 1] == 0));
        if (!silent)
            sounded.push_back(samples[i]);
    }
    return sounded;
}

// Plays `source` through the stream from its start, a block a callback: the device buffer fills at
// once, after that a second of blocks must take a second. Then what the device wrote to out.wav;
// `given` says how many samples the stream took.
void PlayASecond(std::unique_ptr<AudioStream> stream, const std::vector<int16_t>& source, const test::TestDir& dir,
                 TWaveData& wave, size_t& given)
{
    given = 0;
    TBlocks blocks;
    std::string error;
    ASSERT_TRUE(stream->Start({[&](std::span<int16_t> block) {
                                   std::copy_n(source.begin() + static_cast<ptrdiff_t>(given), block.size(),
                                               block.begin());
                                   given += block.size();
                                   blocks.Add();
                               },
                               nullptr},
                              error))
        << error;
    ASSERT_TRUE(blocks.WaitFor(10));
    const auto start = Clock::now();
    ASSERT_TRUE(blocks.WaitFor(60));
    EXPECT_NEAR(std::chrono::duration<double>(Clock::now() - start).count(), 1.0, 0.15);
    stream->Stop();
    stream.reset();
    const std::string bytes = dir.read("out.wav");
    ASSERT_TRUE(ParseWave(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), wave, error))
        << error;
}

TEST(PortAudioDevice, PlaysBlocksAtRealTimePaceOntoTheAlsaDevice)
{
    test::TestDir dir;
    test::VlkfileAlsaConfig alsa(dir.path());
    TPortAudioDevice device(TAudioDirection::Playback);
    ASSERT_TRUE(Lists(device, "vlkfile"));
    std::string error;
    auto stream = device.Open("vlkfile", error);
    ASSERT_TRUE(stream) << error;

    const std::vector<int16_t> ramp = Ramp(2 * kDeviceSampleRate);
    TWaveData wave;
    size_t given = 0;
    PlayASecond(std::move(stream), ramp, dir, wave, given);
    if (HasFatalFailure())
        return;
    const std::vector<int16_t> played = Sounded(wave.samples);
    ASSERT_GE(played.size(), 50 * kDeviceBlockSamples);
    ASSERT_LE(played.size(), given);
    EXPECT_TRUE(std::equal(played.begin(), played.end(), ramp.begin()));
}

TEST(PortAudioDevice, CapturesTheAlsaDeviceAtRealTimePace)
{
    test::TestDir dir;
    const std::vector<int16_t> ramp = Ramp(2 * kDeviceSampleRate);
    const std::vector<uint8_t> wave = MakeWave(ramp, kDeviceSampleRate, 1);
    dir.write("in.wav", std::string(wave.begin(), wave.end()));
    test::VlkfileAlsaConfig alsa(dir.path());
    TPortAudioDevice device(TAudioDirection::Capture);
    ASSERT_TRUE(Lists(device, "vlkfile"));
    std::string error;
    auto stream = device.Open("vlkfile", error);
    ASSERT_TRUE(stream) << error;

    std::vector<int16_t> captured;
    TBlocks blocks;
    ASSERT_TRUE(stream->Start({[&](std::span<int16_t> block) {
                                   captured.insert(captured.end(), block.begin(), block.end());
                                   blocks.Add();
                               },
                               nullptr},
                              error))
        << error;
    ASSERT_TRUE(blocks.WaitFor(5));
    const auto start = Clock::now();
    ASSERT_TRUE(blocks.WaitFor(55));
    EXPECT_NEAR(std::chrono::duration<double>(Clock::now() - start).count(), 1.0, 0.15);
    stream->Stop();

    ASSERT_GE(captured.size(), 55 * kDeviceBlockSamples);
    EXPECT_TRUE(std::equal(captured.begin(), captured.end(), ramp.begin()));
}

TEST(PortAudioDevice, AnUnpluggedDeviceEndsTheStreamAndStopsCleanly)
{
    test::TestDir dir;
    const std::vector<uint8_t> wave = MakeWave(Ramp(kDeviceSampleRate), kDeviceSampleRate, 1);
    dir.write("in.wav", std::string(wave.begin(), wave.end()));
    test::VlkfileAlsaConfig alsa(dir.path());
    TPortAudioDevice device(TAudioDirection::Capture);
    std::string error;
    auto stream = device.Open("vlkfile", error);
    ASSERT_TRUE(stream) << error;

    TBlocks blocks;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> endings;
    ASSERT_TRUE(stream->Start({[&](std::span<int16_t>) { blocks.Add(); },
                               [&](const std::string& reason) {
                                   std::lock_guard lock(mutex);
                                   endings.push_back(reason);
                                   changed.notify_all();
                               }},
                              error))
        << error;
    ASSERT_TRUE(blocks.WaitFor(5));
    std::filesystem::remove(dir.path() / "in.wav");
    {
        std::unique_lock lock(mutex);
        EXPECT_TRUE(changed.wait_for(lock, std::chrono::seconds(2), [&] { return !endings.empty(); }));
    }
    stream->Stop();
    EXPECT_EQ(endings.size(), 1u);
}

// A card that runs only at its own rate, with one channel or only two. At 11025 Hz a device buffer
// of 20 ms is 221 frames, which does not come to a whole block: the FIFOs carry the rest.
struct TCard {
    uint32_t rate;
    uint16_t channels;
};

class PortAudioDeviceOnACard : public ::testing::TestWithParam<TCard> {};

TEST_P(PortAudioDeviceOnACard, CapturesAToneAsSixteenKilohertzBlocksAtRealTimePace)
{
    const auto [rate, channels] = GetParam();
    test::TestDir dir;
    const std::vector<uint8_t> wave = MakeWave(test::Sine(1000, rate, 2 * rate, 12000, channels), rate, channels);
    dir.write("in.wav", std::string(wave.begin(), wave.end()));
    test::VlkfileAlsaConfig alsa(dir.path(), rate, channels);
    TPortAudioDevice device(TAudioDirection::Capture);
    std::string error;
    auto stream = device.Open("vlkfile", error);
    ASSERT_TRUE(stream) << error;

    std::vector<int16_t> captured;
    size_t oddBlocks = 0;
    TBlocks blocks;
    ASSERT_TRUE(stream->Start({[&](std::span<int16_t> block) {
                                   oddBlocks += block.size() != kDeviceBlockSamples;
                                   captured.insert(captured.end(), block.begin(), block.end());
                                   blocks.Add();
                               },
                               nullptr},
                              error))
        << error;
    ASSERT_TRUE(blocks.WaitFor(5));
    const auto start = Clock::now();
    ASSERT_TRUE(blocks.WaitFor(55));
    EXPECT_NEAR(std::chrono::duration<double>(Clock::now() - start).count(), 1.0, 0.15);
    stream->Stop();

    EXPECT_EQ(oddBlocks, 0u);
    ASSERT_GE(captured.size(), 55 * kDeviceBlockSamples);
    // 48 blocks from the third on: 960 whole periods, past the filter's start.
    const test::TToneFit fit = test::FitTone(captured, 2 * kDeviceBlockSamples, 48 * kDeviceBlockSamples, 1000,
                                             kDeviceSampleRate);
    EXPECT_NEAR(fit.amplitude, 12000, 120);
    EXPECT_LT(fit.otherDb, -60);
}

TEST_P(PortAudioDeviceOnACard, PlaysSixteenKilohertzBlocksAsAToneAtTheCardsRate)
{
    const auto [rate, channels] = GetParam();
    test::TestDir dir;
    test::VlkfileAlsaConfig alsa(dir.path(), rate, channels);
    TPortAudioDevice device(TAudioDirection::Playback);
    std::string error;
    auto stream = device.Open("vlkfile", error);
    ASSERT_TRUE(stream) << error;

    const std::vector<int16_t> tone = test::Sine(1000, kDeviceSampleRate, 2 * kDeviceSampleRate, 12000);
    TWaveData wave;
    size_t given = 0;
    PlayASecond(std::move(stream), tone, dir, wave, given);
    if (HasFatalFailure())
        return;
    ASSERT_EQ(wave.sampleRate, rate);
    ASSERT_EQ(wave.channels, channels);
    std::vector<int16_t> left;
    size_t unequal = 0;
    for (size_t i = 0; i + channels <= wave.samples.size(); i += channels) {
        left.push_back(wave.samples[i]);
        unequal += wave.samples[i + channels - 1] != wave.samples[i];
    }
    EXPECT_EQ(unequal, 0u);
    left = Sounded(left);
    const auto first = std::find_if(left.begin(), left.end(), [](int16_t s) { return std::abs(s) > 100; });
    // 480 ms (whole periods at every rate here) from 20 ms after the sound began.
    const size_t from = static_cast<size_t>(first - left.begin()) + rate / 50;
    const size_t count = rate / 25 * 12;
    ASSERT_GE(left.size(), from + count);
    const test::TToneFit fit = test::FitTone(left, from, count, 1000, rate);
    EXPECT_NEAR(fit.amplitude, 12000, 120);
    EXPECT_LT(fit.otherDb, -60);
}

INSTANTIATE_TEST_SUITE_P(Cards, PortAudioDeviceOnACard,
                         ::testing::Values(TCard{48000, 1}, TCard{44100, 2}, TCard{11025, 1}), [](const auto& info) {
                             return std::to_string(info.param.rate) + "Hz" + std::to_string(info.param.channels) + "ch";
                         });

TEST(PortAudioDevice, ANameItDoesNotKnowIsRefused)
{
    test::TestDir dir;
    test::VlkfileAlsaConfig alsa(dir.path());
    TPortAudioDevice device(TAudioDirection::Playback);
    std::string error;
    EXPECT_EQ(device.Open("no such card", error), nullptr);
    EXPECT_FALSE(error.empty());
}

} // namespace
} // namespace vlk
