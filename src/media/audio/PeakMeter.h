#pragma once
// TPeakMeter: the level of a microphone as a meter shows it. The capture thread feeds every block
// and the meter keeps the loudest sample since the GUI last looked; the GUI reads that peak in
// dBFS about 20 times a second. A louder peak shows at once, a quieter one lets the reading fall by
// at most kFallDbPerRead, so that short sounds stay visible.
#include "media/audio/PcmMonitor.h"

#include <atomic>

namespace vlk {

class TPeakMeter : public IPcmMonitor {
public:
    static constexpr double kFloorDb = -60.0;
    static constexpr double kFallDbPerRead = 3.0;

    // Thread: capture. Locks: none.
    void Feed(std::span<const int16_t> pcm) override;
    // The reading in dBFS, kFloorDb and up to 0.
    // Thread: GUI. Locks: none.
    double Read();
    // Back to silence, for another device.
    // Thread: GUI. Locks: none.
    void Reset();

private:
    std::atomic<int> peak_{0};
    double shown_ = kFloorDb;
};

// The level of a sample magnitude in dBFS, no lower than TPeakMeter::kFloorDb.
// Thread: any. Locks: none.
double PeakDbfs(int magnitude);

} // namespace vlk
