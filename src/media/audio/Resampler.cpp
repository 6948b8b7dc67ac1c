#include "media/audio/Resampler.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

namespace vlk {

namespace {

constexpr double kStopbandDb = 80;

} // namespace

bool TResampler::Supports(uint32_t inRate, uint32_t outRate)
{
    return inRate > 0 && outRate > 0 && outRate / std::gcd(inRate, outRate) <= kMaxPhases;
}

TResampler::TResampler(uint32_t inRate, uint32_t outRate)
{
    const uint32_t common = std::gcd(inRate, outRate);
    up_ = outRate / common;
    down_ = inRate / common;
    if (inRate == outRate) {
        taps_ = 1;
        coefficients_ = {1.0f};
    } else {
        // Kaiser's estimates: the window's beta for the stopband, and the transition band that
        // kSpan lower-rate samples of filter reach; the cutoff sits half a transition below the
        // lower Nyquist frequency so the stopband begins at it.
        const double lower = std::min(inRate, outRate);
        const double virtualRate = double(inRate) * up_;
        const double transition = (kStopbandDb - 8) / (2.285 * 2 * std::numbers::pi * kSpan) * lower;
        const double cutoff = (lower / 2 - transition / 2) / virtualRate; // cycles per virtual sample
        const double beta = 0.1102 * (kStopbandDb - 8.7);
        taps_ = static_cast<size_t>(std::ceil(double(kSpan) * inRate / lower));
        const size_t length = taps_ * up_;
        const double middle = double(length - 1) / 2;
        coefficients_.resize(length);
        for (uint32_t phase = 0; phase < up_; ++phase) {
            // Tap i of a phase weighs the input i samples before the newest one.
            float* row = coefficients_.data() + phase * taps_;
            double sum = 0;
            for (size_t i = 0; i < taps_; ++i) {
                const double n = double(phase) + double(i) * up_;
                const double x = 2 * cutoff * (n - middle);
                const double sinc = x == 0 ? 1 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
                const double r = (n - middle) / middle;
                const double window = std::cyl_bessel_i(0.0, beta * std::sqrt(std::max(0.0, 1 - r * r))) /
                                      std::cyl_bessel_i(0.0, beta);
                const double h = sinc * window;
                row[taps_ - 1 - i] = static_cast<float>(h);
                sum += h;
            }
            // Every phase passes a constant unchanged, so no phase pattern rides on the sound.
            for (size_t i = 0; i < taps_; ++i)
                row[i] = static_cast<float>(row[i] / sum);
        }
    }
    history_.assign(2 * taps_, 0.0f);
}

size_t TResampler::MaxOutput(size_t frames) const
{
    return (frames * up_ + down_ - 1) / down_;
}

size_t TResampler::Process(const int16_t* in, size_t frames, size_t channels, int16_t* out)
{
    size_t written = 0;
    const float scale = 1.0f / static_cast<float>(channels);
    for (size_t f = 0; f < frames; ++f) {
        float x = 0;
        for (size_t c = 0; c < channels; ++c)
            x += in[f * channels + c];
        newest_ = newest_ + 1 == taps_ ? 0 : newest_ + 1;
        history_[newest_] = history_[newest_ + taps_] = x * scale;
        if (--wait_ > 0)
            continue;
        // Each input brings the outputs whose time has come; going up, several of them.
        do {
            const float* window = history_.data() + newest_ + 1;
            const float* row = coefficients_.data() + phase_ * taps_;
            float y = 0;
            for (size_t i = 0; i < taps_; ++i)
                y += window[i] * row[i];
            out[written++] = static_cast<int16_t>(std::clamp(std::lround(y), -32768L, 32767L));
            phase_ += down_;
            wait_ = phase_ / up_;
            phase_ %= up_;
        } while (wait_ == 0);
    }
    return written;
}

} // namespace vlk
