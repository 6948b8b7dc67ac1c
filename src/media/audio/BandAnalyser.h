#pragma once
// TBandAnalyser: the bars of a panel's spectrum meter. It gathers the PCM it is fed and every
// 50 ms of samples (800 at 16 kHz) takes a Hann-windowed FFT and folds it into kBands bands spaced
// evenly on a log scale from kLowHz to 8 kHz. A band's level is its strongest bin, in dB against a
// full-scale sine, mapped from kFloorDb..0 dB onto 0..1: silence is 0 and a full-scale tone 1. The
// panel reads the latest snapshot without waiting for a transform.
#include "media/audio/PcmMonitor.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

namespace vlk {

class TBandAnalyser : public IPcmMonitor {
public:
    static constexpr size_t kBands = 32;
    static constexpr size_t kWindowSamples = 800; // 50 ms
    static constexpr float kLowHz = 50.0f;
    static constexpr float kFloorDb = -60.0f;
    using TBands = std::array<float, kBands>;

    // Throws std::runtime_error when libavutil cannot set up the transform.
    // Thread: GUI. Locks: none.
    TBandAnalyser();
    // Thread: GUI. Locks: none.
    ~TBandAnalyser() override;
    TBandAnalyser(const TBandAnalyser&) = delete;
    TBandAnalyser& operator=(const TBandAnalyser&) = delete;

    // Thread: producer (media or audio). Locks: analyser, then bands.
    void Feed(std::span<const int16_t> pcm) override;
    // The latest levels.
    // Thread: any. Locks: bands.
    TBands Bands() const;
    // Back to silence: the gathered samples and the levels.
    // Thread: any. Locks: analyser, then bands.
    void Clear();

    // The band whose bins hold a frequency (the first below kLowHz, the last above 8 kHz).
    // Thread: any. Locks: none.
    static size_t BandOf(float hz);

private:
    struct Fft;

    void AnalyseLocked();

    std::mutex mutex_;
    std::unique_ptr<Fft> fft_;
    size_t gathered_ = 0;
    mutable std::mutex bandsMutex_;
    TBands bands_{};
};

} // namespace vlk
