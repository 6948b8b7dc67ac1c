#include "media/audio/BandMeter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vlk {
namespace {

// The level TBandAnalyser gives a sine of `dbfs`.
float LevelOf(double dbfs)
{
    return static_cast<float>((dbfs - TBandAnalyser::kFloorDb) / -TBandAnalyser::kFloorDb);
}

TEST(BandMeterTest, HeightsFollowTheLinearAmplitudeScaleAndStopAtTwenty)
{
    struct Case {
        double dbfs;
        int height;
    };
    // bin = 16384 x 10^(dB/20); e = round(bin x 20 / 256); height = min(20, e div 3).
    const Case cases[] = {{0, 20}, {-26, 20}, {-30, 13}, {-40, 4}, {-46, 2}, {-50, 1}, {-60, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(MeterBarHeight(LevelOf(c.dbfs)), c.height) << c.dbfs << " dBFS";
    EXPECT_EQ(MeterBarHeight(0), 0);
}

TEST(BandMeterTest, EightBarsOfFourBandsEachStandOnTheBaselineWithThePanelsWidthAndGap)
{
    TBandAnalyser::TBands levels{};
    levels[1] = LevelOf(0);    // bar 0
    levels[13] = LevelOf(-40); // bar 3
    levels[31] = LevelOf(-50); // bar 7: under 2 pixels, not drawn
    const TMeterBars meter = MeterBars(levels, 3, 1);
    ASSERT_EQ(meter.count, 2u);
    EXPECT_EQ(meter.bars[0].left, 8);
    EXPECT_EQ(meter.bars[0].top, 10);
    EXPECT_EQ(meter.bars[0].height, 20);
    EXPECT_EQ(meter.bars[0].width, 3);
    EXPECT_EQ(meter.bars[1].left, 8 + 3 * 4);
    EXPECT_EQ(meter.bars[1].top + meter.bars[1].height, TMeterBars::kBaseline);

    levels.fill(LevelOf(0));
    EXPECT_EQ(MeterBars(levels, 3, 1).count, 8u);
    EXPECT_EQ(MeterBars(levels, 5, 5).count, 4u); // offsets 0, 10, 20, 30
    EXPECT_EQ(MeterBars(levels, 0, 1).count, 0u);
}

} // namespace
} // namespace vlk
