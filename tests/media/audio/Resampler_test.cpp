// The resampler between a sound card's rate and the program's 16 kHz: a tone must come out at its
// frequency with nothing beside it, whatever sizes the input comes in, and sound above the lower
// rate's Nyquist frequency must not fold back into it.
#include "media/audio/Resampler.h"
#include "media/support/ToneFit.h"

#include <gtest/gtest.h>

#include <vector>

namespace vlk {
namespace {

// Runs all of `in` through a resampler in pieces of the given sizes, over and over.
std::vector<int16_t> Resample(uint32_t inRate, uint32_t outRate, const std::vector<int16_t>& in, size_t channels,
                              const std::vector<size_t>& pieces)
{
    TResampler resampler(inRate, outRate);
    std::vector<int16_t> out;
    const size_t frames = in.size() / channels;
    for (size_t done = 0, i = 0; done < frames; ++i) {
        const size_t count = std::min(pieces[i % pieces.size()], frames - done);
        const size_t had = out.size();
        out.resize(had + resampler.MaxOutput(count));
        out.resize(had + resampler.Process(in.data() + done * channels, count, channels, out.data() + had));
        done += count;
    }
    return out;
}

struct TRates {
    uint32_t in;
    uint32_t out;
};

class ResamplerRates : public ::testing::TestWithParam<TRates> {};

TEST_P(ResamplerRates, AToneComesOutCleanAtItsFrequencyHoweverTheInputIsCut)
{
    const auto [inRate, outRate] = GetParam();
    const std::vector<int16_t> tone = test::Sine(1000, inRate, inRate, 12000); // a second
    const std::vector<int16_t> whole = Resample(inRate, outRate, tone, 1, {tone.size()});
    EXPECT_EQ(whole.size(), outRate);
    EXPECT_EQ(Resample(inRate, outRate, tone, 1, {1, 7, 160, 441, 3}), whole);

    // Half a second from 10 ms in, past the filter's start.
    const test::TToneFit fit = test::FitTone(whole, outRate / 100, outRate / 2, 1000, outRate);
    EXPECT_NEAR(fit.amplitude, 12000, 12);
    EXPECT_LT(fit.otherDb, -70);
}

INSTANTIATE_TEST_SUITE_P(CardRates, ResamplerRates,
                         ::testing::Values(TRates{48000, 16000}, TRates{44100, 16000}, TRates{16000, 48000},
                                           TRates{16000, 44100}, TRates{11025, 16000}, TRates{16000, 22050}),
                         [](const auto& info) {
                             return std::to_string(info.param.in) + "to" + std::to_string(info.param.out);
                         });

TEST(Resampler, SoundAboveEightKilohertzDoesNotFoldIntoSixteenKilohertz)
{
    // Dropping samples would turn 11 kHz at 48 kHz into 5 kHz, and 12 kHz at 44.1 kHz into 4 kHz.
    for (const auto& [rate, hz] : {std::pair<uint32_t, double>{48000, 11000}, {44100, 12000}, {48000, 8500}}) {
        const std::vector<int16_t> out = Resample(rate, 16000, test::Sine(hz, rate, rate / 2, 12000), 1, {960});
        double power = 0;
        for (size_t i = 160; i < out.size(); ++i)
            power += double(out[i]) * out[i];
        const double rms = std::sqrt(power / double(out.size() - 160));
        EXPECT_LT(rms, 12000 / std::sqrt(2.0) * 1e-3) << rate << " Hz, " << hz << " Hz"; // below -60 dB
    }
}

TEST(Resampler, EqualRatesPassSamplesThroughAndChannelsAreAveraged)
{
    const std::vector<int16_t> mono{1, -2, 32767, -32768, 0, 1234};
    EXPECT_EQ(Resample(16000, 16000, mono, 1, {4}), mono);
    const std::vector<int16_t> stereo{100, 300, -5, -7, 32767, 32767, -32768, -32768};
    EXPECT_EQ(Resample(16000, 16000, stereo, 2, {3}), (std::vector<int16_t>{200, -6, 32767, -32768}));
}

TEST(Resampler, RatesWithoutASmallRatioAreNotSupported)
{
    EXPECT_TRUE(TResampler::Supports(44100, 16000));
    EXPECT_TRUE(TResampler::Supports(16000, 192000));
    EXPECT_TRUE(TResampler::Supports(16000, 176400));
    EXPECT_FALSE(TResampler::Supports(16000, 47999));
    EXPECT_FALSE(TResampler::Supports(0, 16000));
}

} // namespace
} // namespace vlk
