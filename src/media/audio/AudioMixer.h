#pragma once
// TAudioMixer: the panels' decoded sound (16 kHz mono 16-bit PCM) mixed into the one playback
// stream. Each source has its own gain (0..1) and a fixed ring of one second of samples; Mix takes
// what each source has and counts a source without data as silence, so a panel that falls behind
// never holds up the others.
//
// The sum goes through a soft limiter rather than being clipped: up to kThreshold (-6 dBFS) samples
// pass unchanged; above it the excess is bent by tanh towards kCeiling, which it approaches but
// never reaches. The curve has slope 1 at the threshold (no kink, so quiet passages and the onset of
// limiting sound alike) and is strictly increasing, so several loud mic holders at once round off
// instead of wrapping or flattening into a full-scale plateau. It has no memory: no gain to pump,
// no look-ahead delay, and the cost is one tanh per loud sample.
//
// A source may have a start hold. Received sound comes in chunks of about 100 ms that do not match
// the device's 20 ms pulls in length or phase: a chunk decodes to 1536 or 1792 samples, so the
// sound falls up to startHold samples behind its time before a longer chunk catches up. When a
// source gets samples after it was added or ran dry, the first pull that finds them plays startHold
// samples of silence before them, so that every later chunk is in hand when its first sample is
// pulled. A pull that comes less than kPullMarginMs after the samples arrived holds one pull more:
// the chunks after the first may be released that much later than it was, and would otherwise miss
// their pull by a few ms and leave a gap of 20. The hold thus adds startHold plus the wait for the
// next pull to the delay, once per start, and never more than startHold, one pull and the margin.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

namespace vlk {

class TAudioMixer {
public:
    static constexpr size_t kMaxSources = 16;
    static constexpr size_t kSourceCapacity = 16000; // one second at 16 kHz
    static constexpr float kThreshold = 16384.0f;
    static constexpr float kCeiling = 32000.0f;
    static constexpr uint32_t kPullMarginMs = 6;

    TAudioMixer();
    TAudioMixer(const TAudioMixer&) = delete;
    TAudioMixer& operator=(const TAudioMixer&) = delete;

    // A new source with the given gain, start hold (in samples) and no samples; its id, or -1 when
    // all kMaxSources are taken. Ids count up rather than name slots, so a stale id never reaches the panel that took
    // its place.
    // Thread: GUI. Locks: mixer.
    int AddSource(float gain = 1.0f, size_t startHold = 0);
    // Drops the source and its samples; later calls with its id do nothing.
    // Thread: GUI. Locks: mixer.
    void RemoveSource(int id);
    // Clamped to 0..1; applies from the next Mix on.
    // Thread: GUI. Locks: mixer.
    void SetGain(int id, float gain);

    // Queues decoded samples behind what the source has; when they do not fit, the oldest are
    // dropped, so the delay stays bounded and the newest sound wins. Samples that end a silence
    // note the tick they came at, for the start hold.
    // Thread: media. Locks: mixer.
    void Write(int id, const int16_t* samples, size_t count);
    // Drops every source's queued samples (a playback stream that was away comes back without a
    // backlog); each source holds again before its next sound.
    // Thread: any. Locks: mixer.
    void Clear();
    // Fills `out` with the sum of every source's next `count` samples at its gain, limited.
    // Thread: device. Locks: mixer.
    void Mix(int16_t* out, size_t count);

    // The limiter's curve, on a sum in sample units.
    // Thread: any. Locks: none.
    static int16_t SoftLimit(float sum);

private:
    static constexpr size_t kBlock = 256;

    struct TSource {
        int Id = -1; // -1 = free
        float Gain = 1.0f;
        size_t Read = 0;
        size_t Count = 0;
        size_t StartHold = 0;
        uint32_t Arrived = 0; // tick of the samples that ended the silence
        bool HoldSet = false; // the first pull after them has measured the hold
        size_t HoldLeft = 0;  // silence still to play before the queued samples
        bool Playing = false;
        std::array<int16_t, kSourceCapacity> Ring;
    };

    TSource* FindLocked(int id);

    std::mutex mutex_;
    std::unique_ptr<std::array<TSource, kMaxSources>> sources_;
    std::array<float, kBlock> sum_{};
    int nextId_ = 0;
};

} // namespace vlk
