/*
 * Feed copies incoming PCM into a Hann-weighted buffer under mutex_. Each time 800 samples are
 * gathered, AnalyseLocked pads them to 1024, runs a real FFT and turns the peak bin magnitude of
 * each log-spaced band into a 0..1 level. It then publishes the levels under bandsMutex_, and
 * Bands reads only that snapshot. BandEdges and BandOf share one table of band start bins, built
 * once. Where both locks are taken, mutex_ always comes before bandsMutex_.
 */
#include "media/audio/BandAnalyser.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

extern "C" {
#include <libavutil/tx.h>
}

namespace vlk {
namespace {

constexpr int kFftSize = 1024; // the 800 samples, zero-padded
constexpr float kSampleRate = 16000.0f;
constexpr float kHighHz = kSampleRate / 2;
// 16000 / 1024 = 15.625 Hz per bin.
constexpr float kBinHz = kSampleRate / kFftSize;

// The first bin of each band, then the end. Every band is at least one bin wide, so the narrow low
// bands are not empty.
const std::array<size_t, TBandAnalyser::kBands + 1>& BandEdges()
{
    static const auto edges = [] {
        constexpr size_t kBands = TBandAnalyser::kBands;
        const float low = TBandAnalyser::kLowHz;
        std::array<size_t, kBands + 1> e{};
        // 50 / 15.625 = 3.2, so the first band starts at bin 3.
        e[0] = static_cast<size_t>(low / kBinHz);
        for (size_t b = 1; b < kBands; ++b) {
            const float hz = low * std::pow(kHighHz / low, static_cast<float>(b) / kBands);
            // The max keeps each band at least one bin wide. For band 1, 50 × 160^(1/32) is about
            // 58.6 Hz, which is bin 3, so it is raised to 4.
            e[b] = std::max(e[b - 1] + 1, static_cast<size_t>(hz / kBinHz));
        }
        // The real transform yields kFftSize / 2 + 1 = 513 bins, up to and including the Nyquist
        // bin, and the last band ends there.
        e[kBands] = kFftSize / 2 + 1;
        return e;
    }();
    return edges;
}

} // namespace

struct TBandAnalyser::Fft {
    AVTXContext* tx = nullptr;
    av_tx_fn transform = nullptr;
    std::array<float, kWindowSamples> window{};
    float fullScale = 0; // the strongest bin of a full-scale sine
    alignas(32) std::array<float, kFftSize> input{};
    alignas(32) std::array<AVComplexFloat, kFftSize / 2 + 1> output{};

    Fft()
    {
        float scale = 1.0f;
        // A scale of 1 gives an unnormalised transform, so magnitudes grow with the window sum,
        // which fullScale accounts for.
        if (av_tx_init(&tx, &transform, AV_TX_FLOAT_RDFT, 0, kFftSize, &scale, 0) < 0)
            throw std::runtime_error("spectrum analyser: no FFT");
        float sum = 0;
        for (size_t i = 0; i < kWindowSamples; ++i) {
            // The symmetric Hann window is zero at both ends, and its sum over 800 points is
            // 399.5.
            window[i] = 0.5f - 0.5f * std::cos(2 * std::numbers::pi_v<float> * i / (kWindowSamples - 1));
            sum += window[i];
        }
        // A windowed sine of amplitude A peaks at about A × sum / 2 in its bin. At 32768 that is
        // about 6.5 million, the 0 dB reference.
        fullScale = 32768.0f * sum / 2;
    }
    ~Fft() { av_tx_uninit(&tx); }
};

TBandAnalyser::TBandAnalyser() : fft_(std::make_unique<Fft>()) {}
TBandAnalyser::~TBandAnalyser() = default;

size_t TBandAnalyser::BandOf(float hz)
{
    const auto& edges = BandEdges();
    // Negative frequencies count as 0 Hz. For example, 1000 Hz rounds to bin 64.
    const auto bin = static_cast<size_t>(std::lround(std::max(hz, 0.0f) / kBinHz));
    // The closing end entry is left out of the search, so a bin beyond every start lands in the
    // last band. A bin below edges[0] hits begin and maps to band 0.
    const auto after = std::upper_bound(edges.begin(), edges.end() - 1, bin);
    return after == edges.begin() ? 0 : static_cast<size_t>(after - edges.begin()) - 1;
}

void TBandAnalyser::Feed(std::span<const int16_t> pcm)
{
    std::lock_guard lock(mutex_);
    while (!pcm.empty()) {
        // Takes only what still fits in the current window. A long span is split across several
        // windows in one call.
        const size_t n = std::min(pcm.size(), kWindowSamples - gathered_);
        for (size_t i = 0; i < n; ++i)
            fft_->input[gathered_ + i] = pcm[i] * fft_->window[gathered_ + i];
        gathered_ += n;
        pcm = pcm.subspan(n);
        if (gathered_ == kWindowSamples) {
            // The transform runs on the producer's thread, while it holds mutex_.
            AnalyseLocked();
            gathered_ = 0;
        }
    }
}

void TBandAnalyser::AnalyseLocked()
{
    // Bins 800..1023 are set to zero before every transform, so it always sees the 800 samples
    // zero-padded.
    std::fill(fft_->input.begin() + kWindowSamples, fft_->input.end(), 0.0f);
    fft_->transform(fft_->tx, fft_->output.data(), fft_->input.data(), sizeof(float));
    const auto& edges = BandEdges();
    TBands levels{};
    for (size_t b = 0; b < kBands; ++b) {
        float peak = 0;
        for (size_t k = edges[b]; k < edges[b + 1]; ++k)
            peak = std::max(peak, std::hypot(fft_->output[k].re, fft_->output[k].im));
        // A band with no energy keeps level 0, which also keeps log10 away from zero.
        if (peak <= 0)
            continue;
        const float db = 20 * std::log10(peak / fft_->fullScale);
        // For example, -60 dB maps to 0, -30 dB to 0.5 and 0 dB to 1. Anything louder than full
        // scale clamps to 1.
        levels[b] = std::clamp(1 - db / kFloorDb, 0.0f, 1.0f);
    }
    // Levels are computed without bandsMutex_; only the copy is made under it, so Bands never
    // waits on the FFT.
    std::lock_guard lock(bandsMutex_);
    bands_ = levels;
}

TBandAnalyser::TBands TBandAnalyser::Bands() const
{
    std::lock_guard lock(bandsMutex_);
    return bands_;
}

void TBandAnalyser::Clear()
{
    std::lock_guard lock(mutex_);
    // Drops a partly gathered window. The stale samples in input are overwritten before they are
    // analysed again.
    gathered_ = 0;
    std::lock_guard bandsLock(bandsMutex_);
    bands_ = {};
}

} // namespace vlk
