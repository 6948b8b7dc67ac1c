// The speaker test: the chime is a clean sound (no clipping, no click at either end), and the clip
// player hands it to the device whole, says when it has been played out, and passes on a refusal.
#include "media/audio/Chime.h"
#include "media/audio/ClipPlayer.h"
#include "media/audio/WaveFile.h"
#include "media/devices/WaveFilePlayback.h"
#include "support/TestDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace vlk {
namespace {

TEST(ClipPlayer, ChimeStartsAndEndsInSilenceWellBelowFullScale)
{
    const std::vector<int16_t> chime = MakeChime();
    ASSERT_EQ(chime.size(), size_t{kDeviceSampleRate} * kChimeMs / 1000);
    int peak = 0;
    for (const int16_t s : chime)
        peak = std::max(peak, std::abs(int{s}));
    EXPECT_NEAR(peak, 16384, 2);
    EXPECT_LT(std::abs(int{chime.front()}), 50) << "no click at the start";
    EXPECT_LT(std::abs(int{chime[1]}), 500);
    EXPECT_EQ(chime.back(), 0) << "faded out at the end";
    // The second note sounds loud again after the first has decayed.
    const auto loudest = [&](double from, double to) {
        int most = 0;
        for (size_t i = size_t(from * kDeviceSampleRate); i < size_t(to * kDeviceSampleRate); ++i)
            most = std::max(most, std::abs(int{chime[i]}));
        return most;
    };
    EXPECT_GT(loudest(0.36, 0.40), 2 * loudest(0.30, 0.34));
}

TEST(ClipPlayer, PlaysTheClipWholeThenFinishes)
{
    test::TestDir dir;
    TWaveFilePlayback speaker((dir.path() / "out.wav").string());
    TClipPlayer player(speaker);
    std::string error;
    EXPECT_FALSE(player.Play("another speaker", MakeChime(), error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(player.Finished());

    ASSERT_TRUE(player.Play("", MakeChime(), error)) << error;
    EXPECT_FALSE(player.Finished());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!player.Finished() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(player.Finished());
    player.Stop();

    const std::string bytes = dir.read("out.wav");
    TWaveData wave;
    ASSERT_TRUE(ParseWave(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), wave, error));
    const std::vector<int16_t> chime = MakeChime();
    ASSERT_GT(wave.samples.size(), chime.size());
    EXPECT_TRUE(std::equal(chime.begin(), chime.end(), wave.samples.begin())) << "the clip, sample for sample";
    EXPECT_TRUE(std::all_of(wave.samples.begin() + chime.size(), wave.samples.end(), [](int16_t s) { return s == 0; }))
        << "then silence, never the clip again";
}

} // namespace
} // namespace vlk
