// The media tick never repeats or goes back, whatever the system tick does.
#include "base/ManualClock.h"
#include "media/transport/GetTick.h"

#include <gtest/gtest.h>

namespace vlk {
namespace {

TEST(GetTick, FollowsTheSystemTickWhenAheadAndOtherwiseCountsOn)
{
    ManualClock clock(0xFFFFFFF0);
    ClockScope scope(clock);
    TGetTick tick;
    struct Step {
        uint32_t advance;
        uint32_t expected;
    } steps[] = {
        {0, 0xFFFFFFF0},                     // ahead of 0
        {0, 0xFFFFFFF1},                     // the same tick again
        {0, 0xFFFFFFF2},    {1, 0xFFFFFFF3}, // still behind the count
        {5, 0xFFFFFFF6},                     // ahead again
        {0x20, 0xFFFFFFF7},                  // the system tick wrapped to 0x16: behind
    };
    for (const Step& s : steps) {
        clock.Advance(s.advance);
        EXPECT_EQ(tick.GetTick(), s.expected) << std::hex << clock.Now();
    }
    TGetTick fresh;
    EXPECT_EQ(fresh.GetTick(), 0x16u) << "per instance";
}

} // namespace
} // namespace vlk
