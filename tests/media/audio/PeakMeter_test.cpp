/*
 * Checks the conversion of sample magnitudes to dBFS against full scale 32768, floored at -60 dB,
 * and that the meter holds the loudest sample until it is read, then falls one fixed step per read
 * instead of dropping to the current level.
 */
#include "media/audio/PeakMeter.h"

#include <gtest/gtest.h>

#include <vector>

using namespace vlk;

TEST(PeakMeter, DbfsOfSampleMagnitudes)
{
    struct Case {
        int magnitude;
        double db;
    };
    // 20·log10(16384/32768) = -6.02; a magnitude of 1 would be about -90 dB, so it reads as the
    // floor.
    for (const Case c :
         {Case{0, -60.0}, Case{1, -60.0}, Case{32768, 0.0}, Case{16384, -6.02}, Case{3277, -20.0}, Case{328, -40.0}})
        EXPECT_NEAR(PeakDbfs(c.magnitude), c.db, 0.01) << c.magnitude;
}

TEST(PeakMeter, LoudestSampleSinceTheLastReadRisesAtOnceAndFallsSlowly)
{
    TPeakMeter meter;
    EXPECT_EQ(meter.Read(), TPeakMeter::kFloorDb);
    const std::vector<int16_t> quiet(320, 300);
    std::vector<int16_t> block(320, 100);
    block[17] = -32768; // a negative full-scale sample counts as full scale
    meter.Feed(block);
    meter.Feed(quiet); // a quieter block after it does not hide it
    EXPECT_NEAR(meter.Read(), 0.0, 0.01);
    meter.Feed(quiet);
    EXPECT_NEAR(meter.Read(), -TPeakMeter::kFallDbPerRead, 0.01) << "falls, not drops";
    EXPECT_NEAR(meter.Read(), -2 * TPeakMeter::kFallDbPerRead, 0.01) << "nothing fed: falls on";
    meter.Reset();
    EXPECT_EQ(meter.Read(), TPeakMeter::kFloorDb);
}
