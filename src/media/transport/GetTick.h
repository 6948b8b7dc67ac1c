#pragma once
// TGetTick: a millisecond tick for media time stamps that never repeats or goes back, even when the
// system tick stalls or wraps: each value is the system tick if it is ahead of the last one handed
// out, otherwise the last one plus 1.
#include <atomic>
#include <cstdint>

namespace vlk {

class TGetTick {
public:
    // Thread: any. Locks: none (one atomic exchange).
    uint32_t GetTick();
    // The same for a moment read earlier (a capture time): `now` if ahead of the last value handed
    // out, otherwise the last one plus 1.
    // Thread: any. Locks: none (one atomic exchange).
    uint32_t GetTick(uint32_t now);

private:
    std::atomic<uint32_t> last_{0};
};

} // namespace vlk
