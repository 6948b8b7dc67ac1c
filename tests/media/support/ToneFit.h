#pragma once
// A pure tone at any rate, and how clean a recording of one is: the best fit of a sine at the
// tone's frequency against everything else in the samples.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace vlk::test {

// `frames` frames of a sine, the same in each of `channels` interleaved channels.
inline std::vector<int16_t> Sine(double hz, uint32_t rate, size_t frames, double amplitude, size_t channels = 1)
{
    std::vector<int16_t> samples(frames * channels);
    for (size_t i = 0; i < frames; ++i)
        for (size_t c = 0; c < channels; ++c)
            samples[i * channels + c] = static_cast<int16_t>(
                std::lround(amplitude * std::sin(2 * std::numbers::pi * hz * double(i) / rate)));
    return samples;
}

struct TToneFit {
    double amplitude = 0; // of the fitted sine
    double otherDb = 0;   // the power of what the sine leaves over, against the sine's
};

// Fits a sine at `hz` to samples [from, from + count) of a mono signal. Fit over a whole number of
// periods, so the sine and cosine parts are exactly orthogonal.
inline TToneFit FitTone(const std::vector<int16_t>& s, size_t from, size_t count, double hz, uint32_t rate)
{
    double a = 0, b = 0;
    for (size_t i = 0; i < count; ++i) {
        const double w = 2 * std::numbers::pi * hz * double(i) / rate;
        a += s[from + i] * std::sin(w);
        b += s[from + i] * std::cos(w);
    }
    a *= 2.0 / double(count);
    b *= 2.0 / double(count);
    double rest = 0;
    for (size_t i = 0; i < count; ++i) {
        const double w = 2 * std::numbers::pi * hz * double(i) / rate;
        const double e = s[from + i] - a * std::sin(w) - b * std::cos(w);
        rest += e * e;
    }
    const double tone = (a * a + b * b) / 2 * double(count);
    return {std::sqrt(a * a + b * b), 10 * std::log10(std::max(rest, 1e-9) / tone)};
}

} // namespace vlk::test
