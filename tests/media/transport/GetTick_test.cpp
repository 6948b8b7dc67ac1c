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

// A capture time read earlier is taken as it is while ahead; a stall or a time going back gives
// the next count instead, and the system tick is not consulted.
TEST(GetTick, TakesAGivenMomentOnTheSameCount)
{
    ManualClock clock(50);
    ClockScope scope(clock);
    TGetTick tick;
    struct Step {
        uint32_t now;
        uint32_t expected;
    } steps[] = {{1000, 1000}, {1100, 1100}, {1100, 1101}, {1050, 1102}, {1200, 1200}};
    for (const Step& s : steps)
        EXPECT_EQ(tick.GetTick(s.now), s.expected) << s.now;
    EXPECT_EQ(tick.GetTick(), 1201u) << "the system tick (50) is behind";
}

} // namespace
} // namespace vlk
