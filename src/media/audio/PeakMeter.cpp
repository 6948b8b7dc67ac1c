/*
 * Feed folds each block's loudest magnitude into one atomic peak; Read takes and clears that peak,
 * converts it to dBFS and lets the shown value fall by at most kFallDbPerRead per call.
 */
#include "media/audio/PeakMeter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vlk {

void TPeakMeter::Feed(std::span<const int16_t> pcm)
{
    int loudest = 0;
    for (const int16_t sample : pcm)
        loudest = std::max(loudest, std::abs(int{sample}));
    int seen = peak_.load(std::memory_order_relaxed);
    // Retries only while this block is louder than the stored peak, so a larger peak from another
    // Feed is never overwritten.
    while (loudest > seen && !peak_.compare_exchange_weak(seen, loudest, std::memory_order_relaxed)) {
    }
}

double TPeakMeter::Read()
{
    const double now = PeakDbfs(peak_.exchange(0, std::memory_order_relaxed));
    // After silence, a reading of -20 becomes max(-60, -23) = -23.
    shown_ = std::max(now, shown_ - kFallDbPerRead);
    return shown_;
}

void TPeakMeter::Reset()
{
    peak_.store(0, std::memory_order_relaxed);
    shown_ = kFloorDb;
}

double PeakDbfs(int magnitude)
{
    if (magnitude <= 0)
        return TPeakMeter::kFloorDb;
    // Magnitude 32768 gives 0 dB; magnitude 1 gives about -90, which is clamped to -60.
    return std::clamp(20.0 * std::log10(magnitude / 32768.0), TPeakMeter::kFloorDb, 0.0);
}

} // namespace vlk
