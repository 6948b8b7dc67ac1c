/*
 * Turns the analyser's 0..1 band levels into rectangles. MeterBarHeight maps a level back to dB
 * and then to a bin magnitude on a linear pixel scale. MeterBars groups the analyser's bands into
 * as many bars as fit and sizes each bar from its loudest band.
 */
#include "media/audio/BandMeter.h"

#include <algorithm>
#include <cmath>

namespace vlk {

namespace {

constexpr int kLeft = 8;
constexpr int kLastOffset = 30;
constexpr double kFullScaleBin = 16384; // a full-scale sine's bin magnitude over the transform length
constexpr int kLeastDrawn = 2;

} // namespace

int MeterBarHeight(float level)
{
    if (level <= 0)
        return 0;
    // Undoes the analyser's mapping: level 1 gives 0 dB and level 0.5 gives -30 dB.
    const double db = static_cast<double>(std::min(level, 1.0f)) * -TBandAnalyser::kFloorDb + TBandAnalyser::kFloorDb;
    const double bin = std::pow(10.0, db / 20) * kFullScaleBin;
    const long e = std::lround(bin * 20 / 256);
    // Level 0.5 gives a bin of about 518, e = 40 and 13 pixels. Level 1 gives 1280 / 3 = 426,
    // capped at 20.
    return static_cast<int>(std::min<long>(TMeterBars::kMaxHeight, e / 3));
}

TMeterBars MeterBars(const TBandAnalyser::TBands& levels, int bandWidth, int bandGap)
{
    TMeterBars out;
    const int pitch = bandWidth + bandGap;
    if (bandWidth <= 0 || pitch <= 0)
        return out;
    // With a width of 3 and a gap of 1, the pitch is 4, so 30 / 4 + 1 = 8 bars.
    const size_t bars = std::min<size_t>(kLastOffset / pitch + 1, TBandAnalyser::kBands);
    for (size_t i = 0; i < bars; ++i) {
        // Integer division splits the 32 bands evenly. With 8 bars, each bar takes 4 bands.
        const size_t first = i * TBandAnalyser::kBands / bars, last = (i + 1) * TBandAnalyser::kBands / bars;
        const float level = *std::max_element(levels.begin() + first, levels.begin() + last);
        const int height = MeterBarHeight(level);
        if (height < kLeastDrawn)
            continue;
        out.bars[out.count++] = {kLeft + static_cast<int>(i) * pitch, TMeterBars::kBaseline - height, bandWidth,
                                 height};
    }
    return out;
}

} // namespace vlk
