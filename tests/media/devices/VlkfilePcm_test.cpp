// The paced file PCM for ALSA, opened through plain alsa-lib the way the sound back ends open a
// card: it must take and give frames at real-time pace (a second of sound lasts a second), and
// keep the samples unchanged in both directions.
#include "media/audio/WaveFile.h"
#include "media/devices/AudioDevice.h"
#include "media/devices/VlkfileAlsaConfig.h"
#include "support/TestDir.h"

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace vlk {
namespace {

using Clock = std::chrono::steady_clock;

// Each test gets a fresh folder, and alsa_ writes its asoundrc there. Members are built in
// declaration order, so dir_ exists before alsa_ uses its path. TearDown closes the PCM before
// alsa_'s destructor clears ALSA_CONFIG_PATH and frees alsa-lib's cached configuration.
class VlkfilePcm : public ::testing::Test {
protected:
    void TearDown() override
    {
        // A test that closes the PCM itself sets pcm_ back to null, so it is not closed a second
        // time here.
        if (pcm_)
            snd_pcm_close(pcm_);
    }

    void Open(snd_pcm_stream_t stream)
    {
        // Mode 0 opens the PCM blocking, so readi and writei wait for the device's pace; that wait
        // is what the timing checks measure.
        ASSERT_EQ(snd_pcm_open(&pcm_, "vlkfile", stream, 0), 0);
        // Mono S16 interleaved at kDeviceSampleRate with soft_resample 0, so alsa-lib may not
        // resample and the samples reach the file unchanged; 100000 µs is the requested latency.
        ASSERT_EQ(snd_pcm_set_params(pcm_, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1, kDeviceSampleRate,
                                     0, 100000),
                  0);
    }

    test::TestDir dir_;
    test::VlkfileAlsaConfig alsa_{dir_.path()};
    snd_pcm_t* pcm_ = nullptr;
};

// A 440 Hz tone at amplitude 12000, well inside the int16 range, so nothing clips;
// kDeviceSampleRate samples make one second.
std::vector<int16_t> Sine(size_t count)
{
    std::vector<int16_t> samples(count);
    for (size_t i = 0; i < count; ++i)
        samples[i] = static_cast<int16_t>(std::lround(12000 * std::sin(2 * M_PI * 440 * i / kDeviceSampleRate)));
    return samples;
}

TEST_F(VlkfilePcm, PlaysASecondInASecondIntoAWaveFile)
{
    ASSERT_NO_FATAL_FAILURE(Open(SND_PCM_STREAM_PLAYBACK));
    const std::vector<int16_t> sine = Sine(kDeviceSampleRate);
    const auto start = Clock::now();
    // Every writei must accept a full block; a short count fails the test.
    for (size_t at = 0; at < sine.size(); at += kDeviceBlockSamples)
        ASSERT_EQ(snd_pcm_writei(pcm_, sine.data() + at, kDeviceBlockSamples),
                  static_cast<snd_pcm_sframes_t>(kDeviceBlockSamples));
    // Drain returns only after every written frame has gone out at pace, so the measured time
    // covers the whole second and not just what fit in the buffer.
    ASSERT_EQ(snd_pcm_drain(pcm_), 0);
    EXPECT_NEAR(std::chrono::duration<double>(Clock::now() - start).count(), 1.0, 0.15);
    // out.wav is read only after the PCM is closed.
    snd_pcm_close(pcm_);
    pcm_ = nullptr;

    const std::string bytes = dir_.read("out.wav");
    TWaveData wave;
    std::string error;
    ASSERT_TRUE(ParseWave(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), wave, error))
        << error;
    EXPECT_EQ(wave.sampleRate, kDeviceSampleRate);
    EXPECT_EQ(wave.channels, 1);
    EXPECT_EQ(wave.samples, sine);
}

TEST_F(VlkfilePcm, RecordsAFileAtItsPace)
{
    const std::vector<int16_t> sine = Sine(kDeviceSampleRate);
    const std::vector<uint8_t> wave = MakeWave(sine, kDeviceSampleRate, 1);
    dir_.write("in.wav", std::string(wave.begin(), wave.end()));
    ASSERT_NO_FATAL_FAILURE(Open(SND_PCM_STREAM_CAPTURE));

    // One block longer than the file, so the last read runs past its end.
    std::vector<int16_t> recorded(sine.size() + kDeviceBlockSamples);
    const auto start = Clock::now();
    for (size_t at = 0; at < recorded.size(); at += kDeviceBlockSamples)
        ASSERT_EQ(snd_pcm_readi(pcm_, recorded.data() + at, kDeviceBlockSamples),
                  static_cast<snd_pcm_sframes_t>(kDeviceBlockSamples));
    // One second of file plus one 20 ms block read past the end.
    EXPECT_NEAR(std::chrono::duration<double>(Clock::now() - start).count(), 1.02, 0.15);
    // After the file's end the microphone hears silence.
    EXPECT_EQ(std::vector<int16_t>(recorded.begin(), recorded.begin() + static_cast<ptrdiff_t>(sine.size())), sine);
    // The block past the end must come back as a full block of zeros, not as an error.
    EXPECT_EQ(std::vector<int16_t>(recorded.begin() + static_cast<ptrdiff_t>(sine.size()), recorded.end()),
              std::vector<int16_t>(kDeviceBlockSamples, 0));
}

TEST_F(VlkfilePcm, RemovingTheFileUnplugsTheDevice)
{
    const std::vector<uint8_t> wave = MakeWave(Sine(kDeviceSampleRate), kDeviceSampleRate, 1);
    dir_.write("in.wav", std::string(wave.begin(), wave.end()));
    ASSERT_NO_FATAL_FAILURE(Open(SND_PCM_STREAM_CAPTURE));
    std::vector<int16_t> block(kDeviceBlockSamples);
    // One successful read first, so the stream is running when the file goes away.
    ASSERT_EQ(snd_pcm_readi(pcm_, block.data(), block.size()), static_cast<snd_pcm_sframes_t>(block.size()));
    std::filesystem::remove(dir_.path() / "in.wav");
    snd_pcm_sframes_t result = 0;
    // Some reads may still succeed after the removal; within ten, one must fail, and the loop
    // stops at the first negative result.
    for (int i = 0; i < 10 && result >= 0; ++i)
        result = snd_pcm_readi(pcm_, block.data(), block.size());
    // -ENODEV and the disconnected state are how alsa-lib reports an unplugged card, so the back
    // ends treat the removal like a lost device.
    EXPECT_EQ(result, -ENODEV);
    EXPECT_EQ(snd_pcm_state(pcm_), SND_PCM_STATE_DISCONNECTED);
}

} // namespace
} // namespace vlk
