/*
 * Hands out the given or system tick, or the last value plus 1 when it is not ahead; the loop
 * retries whenever another thread changed the last value first.
 */
#include "media/transport/GetTick.h"

#include "base/Clock.h"

namespace vlk {

uint32_t TGetTick::GetTick()
{
    return GetTick(GetTickCount());
}

uint32_t TGetTick::GetTick(uint32_t now)
{
    uint32_t last = last_.load(std::memory_order_relaxed);
    uint32_t next;
    do {
        next = now > last ? now : last + 1;
    } while (!last_.compare_exchange_weak(last, next, std::memory_order_relaxed));
    return next;
}

} // namespace vlk
