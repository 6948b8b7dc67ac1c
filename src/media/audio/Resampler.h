#pragma once
// TResampler: 16-bit PCM from one sample rate to another, for sound cards that do not run at the
// 16 kHz of the rest of the program. Interleaved frames of any channel count are averaged to mono
// on the way in; the caller copies the mono result to every channel of a card that wants more.
//
// The filter is a polyphase windowed sinc for the exact ratio of the rates (44100:16000 is
// 441:160), so no rate is approximated and no frequency drifts. It spans kSpan samples of the lower
// rate, Kaiser-windowed for about 80 dB of stopband that starts at that rate's Nyquist frequency:
// nothing above 8 kHz folds back into the 16 kHz side, and a 16 kHz signal brought up leaves no
// images. The passband is flat to about 6.3 kHz at 16 kHz, and a sample comes out kSpan/2 samples
// of the lower rate (1.5 ms) late. Equal rates pass the samples through unchanged.
//
// The coefficient table and the history are sized once in the constructor; Process allocates
// nothing, so it runs on a sound card's own thread.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vlk {

class TResampler {
public:
    static constexpr uint32_t kSpan = 48;
    // More phases than this (rates without a small common ratio, like 47999) make too large a table.
    static constexpr uint32_t kMaxPhases = 2048;

    // Thread: any. Locks: none.
    static bool Supports(uint32_t inRate, uint32_t outRate);

    // The rates must be Supported.
    // Thread: owner. Locks: none.
    TResampler(uint32_t inRate, uint32_t outRate);

    // The most samples Process writes for `frames` frames in.
    // Thread: any. Locks: none.
    size_t MaxOutput(size_t frames) const;
    // Takes `frames` interleaved frames of `channels` samples each and writes the mono samples that
    // are due by their end to `out`, which must hold MaxOutput(frames); returns how many. Output
    // follows input across calls however the input is cut up.
    // Thread: the stream's. Locks: none.
    size_t Process(const int16_t* in, size_t frames, size_t channels, int16_t* out);

private:
    uint32_t up_;                     // output samples per `down_` input samples: the filter's phases
    uint32_t down_;                   // the step in phases from one output sample to the next
    size_t taps_;                     // per phase
    std::vector<float> coefficients_; // phase by phase, oldest input first
    std::vector<float> history_;      // the last taps_ inputs, twice over so a window is contiguous
    size_t newest_ = 0;               // where in the first half the newest input sits
    uint32_t phase_ = 0;              // of the next output
    uint32_t wait_ = 1;               // inputs to take before the next output is due
};

} // namespace vlk
