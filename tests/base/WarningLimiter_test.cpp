// The warning limiter: a few lines per source and period, the rest counted and summarised.
#include "base/WarningLimiter.h"

#include "base/ManualClock.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace vlk;
using Lines = std::vector<std::string>;

namespace {

// The limiter sits behind a unique_ptr so that a test can destroy it to flush pending summaries,
// or swap in one built with other limits. The clock is declared before the scope that takes it.
struct WarningLimiterTest : ::testing::Test {
    ManualClock clock{5000};
    ClockScope scope{clock};
    test::LogCapture log;
    std::unique_ptr<TWarningLimiter> limiter = std::make_unique<TWarningLimiter>();

    // Line numbers start at from, so a later call can continue a source's numbering.
    void Warn(uint64_t source, int times, int from = 0)
    {
        for (int i = from; i < from + times; ++i)
            limiter->Write(source, "source {} line {}", source, i);
    }
};

} // namespace

TEST_F(WarningLimiterTest, EachSourceGetsAFewLinesAPeriodAndTheRestAreSummarised)
{
    Warn(1, 5);
    Warn(2, 2);
    EXPECT_EQ(log.Lines(),
              (Lines{"source 1 line 0", "source 1 line 1", "source 1 line 2", "source 2 line 0", "source 2 line 1"}));

    clock.Advance(TWarningLimiter::kPeriod);
    Warn(1, 1, 5);
    EXPECT_EQ(log.Lines().size(), 7u);
    EXPECT_EQ(log.Lines()[5], "2 more like this in 10 s not logged: source 1 line 3");
    EXPECT_EQ(log.Lines()[6], "source 1 line 5") << "a new period writes again";
}

TEST_F(WarningLimiterTest, AQuietSourceIsSummarisedByTheNextLineOrAtTheEnd)
{
    Warn(1, 4);
    // Source 1 writes nothing more; its summary comes out when source 2 writes after the period
    // has passed.
    clock.Advance(TWarningLimiter::kPeriod + 500);
    Warn(2, 5);
    const Lines lines = log.Lines();
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[3], "1 more like this in 10 s not logged: source 1 line 3");
    EXPECT_EQ(lines[4], "source 2 line 0");

    // Destroying the limiter writes the open summary, and it shows 0 s because the clock has not
    // moved since.
    limiter.reset();
    EXPECT_EQ(log.Lines().back(), "2 more like this in 0 s not logged: source 2 line 3");
}

TEST_F(WarningLimiterTest, SourcesBeyondTheLimitShareOneCount)
{
    limiter = std::make_unique<TWarningLimiter>(spdlog::level::warn, nullptr, 1, 1000, 2);
    for (uint64_t source = 1; source <= 50; ++source)
        Warn(source, 2);
    EXPECT_EQ(log.Lines(), (Lines{"source 1 line 0", "source 2 line 0", "source 3 line 0"}));
    limiter.reset();
    const Lines all = log.Lines();
    Lines summaries(all.begin() + 3, all.end());
    std::sort(summaries.begin(), summaries.end());
    // The 95 comes from sources 3 to 50 writing 96 lines, less the one line from source 3 that was
    // logged.
    EXPECT_EQ(summaries, (Lines{"1 more like this in 0 s not logged: source 1 line 1",
                                "1 more like this in 0 s not logged: source 2 line 1",
                                "95 more like this in 0 s not logged: source 3 line 1"}));
}
