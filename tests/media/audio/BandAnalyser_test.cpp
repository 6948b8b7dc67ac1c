// The spectrum meter: a tone lights its own band and leaves the far ones dark, silence and Clear
// give zero levels, and a snapshot changes only once 50 ms of samples are in.
#include "media/audio/BandAnalyser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace vlk {
namespace {

// Builds `count` samples of a sine sampled at 16 kHz, rounded to the nearest integer; 1600 samples
// make 100 ms.
std::vector<int16_t> Sine(double hz, double amplitude, size_t count)
{
    std::vector<int16_t> s(count);
    for (size_t i = 0; i < count; ++i)
        s[i] = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * std::numbers::pi * hz * i / 16000.0)));
    return s;
}

TEST(BandAnalyser, ToneLightsItsBandAndNotTheFarOnes)
{
    for (double hz : {150.0, 1000.0, 1900.0, 6000.0}) {
        TBandAnalyser analyser;
        analyser.Feed(Sine(hz, 10000, 1600));
        const auto bands = analyser.Bands();
        // The band the tone itself falls in, which must read close to its -10 dBFS level.
        const size_t own = TBandAnalyser::BandOf(static_cast<float>(hz));
        EXPECT_GT(bands[own], 0.75f) << hz; // -10 dBFS on a 60 dB scale: about 0.83
        EXPECT_LT(bands[own], 0.9f) << hz;
        const size_t below = TBandAnalyser::BandOf(static_cast<float>(hz / 4));
        const size_t above = TBandAnalyser::BandOf(static_cast<float>(hz * 4));
        for (size_t b = 0; b < TBandAnalyser::kBands; ++b) {
            // Bands under the one for a quarter of the tone must stay dark; bands over the one for
            // four times the tone are checked only while that frequency is under 8000 Hz, so 1900
            // Hz checks both sides (7600 Hz) and 6000 Hz only the lower side (24000 Hz).
            if (b < below || (b > above && hz * 4 < 8000)) {
                EXPECT_LT(bands[b], 0.05f) << hz << " Hz, band " << b;
            }
        }
    }
}

TEST(BandAnalyser, SilenceShortInputAndClearGiveZero)
{
    TBandAnalyser analyser;
    const TBandAnalyser::TBands zero{};
    analyser.Feed(std::vector<int16_t>(1600, 0));
    EXPECT_EQ(analyser.Bands(), zero) << "silence";

    // One sample short of the window keeps the snapshot at zero; the single sample after it
    // completes the window.
    analyser.Feed(Sine(1000, 10000, TBandAnalyser::kWindowSamples - 1));
    EXPECT_EQ(analyser.Bands(), zero) << "less than 50 ms";
    analyser.Feed(Sine(1000, 10000, 1));
    EXPECT_NE(analyser.Bands(), zero) << "the 50 ms are full";

    analyser.Feed(Sine(1000, 10000, 400));
    analyser.Clear();
    EXPECT_EQ(analyser.Bands(), zero) << "cleared";
    // Had Clear kept any of the 400 samples, these would fill the window and change the snapshot.
    analyser.Feed(Sine(1000, 10000, TBandAnalyser::kWindowSamples - 1));
    EXPECT_EQ(analyser.Bands(), zero) << "Clear dropped the gathered samples, too";
}

TEST(BandAnalyser, BandsCoverTheRangeInOrder)
{
    EXPECT_EQ(TBandAnalyser::BandOf(0), 0u);
    EXPECT_EQ(TBandAnalyser::BandOf(8000), TBandAnalyser::kBands - 1);
    // Steps up by 10% at a time and requires each step's band to be no lower than the one before
    // it.
    for (float hz = 50; hz < 7900; hz *= 1.1f)
        EXPECT_LE(TBandAnalyser::BandOf(hz), TBandAnalyser::BandOf(hz * 1.1f)) << hz;
}

} // namespace
} // namespace vlk
