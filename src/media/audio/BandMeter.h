#pragma once
// The small meter a panel draws over its picture: bars of the broadcaster's sound, left to right
// from 8 pixels in, each `bandWidth` wide with `bandGap` between them, for as long as a bar's offset
// stays within 30 pixels (8 bars with the panel's 3 and 1). Each bar shows the loudest of the
// analyser's bands it covers, so the few bars span the whole range the analyser folds.
//
// Heights keep the meter's linear amplitude scale: a band's level is taken back to the magnitude an
// FFT bin of that sine has over the transform length (16384 at full scale), e = that x 20 / 256 to
// the nearest integer, and the bar is min(20, e div 3) pixels high, standing on y = 30; bars under
// 2 pixels are not drawn. A bar thus fills from about -47 dBFS and is full at about -27 dBFS.
#include "media/audio/BandAnalyser.h"

#include <array>
#include <cstddef>

namespace vlk {

struct TMeterBar {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

struct TMeterBars {
    static constexpr int kBaseline = 30;
    static constexpr int kMaxHeight = 20;
    std::array<TMeterBar, TBandAnalyser::kBands> bars{};
    size_t count = 0;
};

// The bars to draw for the analyser's levels.
// Thread: any. Locks: none.
TMeterBars MeterBars(const TBandAnalyser::TBands& levels, int bandWidth, int bandGap);

// The bar height of one band level (0..1 of TBandAnalyser), before the 2-pixel threshold.
// Thread: any. Locks: none.
int MeterBarHeight(float level);

} // namespace vlk
