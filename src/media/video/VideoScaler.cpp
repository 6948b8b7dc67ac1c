#include "media/video/VideoScaler.h"

extern "C" {
#include <libswscale/swscale.h>
}

namespace vlk {

TVideoScaler::~TVideoScaler()
{
    sws_freeContext(context_);
}

bool TVideoScaler::Scale(const uint8_t* picture, int width, int height, uint8_t* out, int outWidth, int outHeight)
{
    return Scale(picture, static_cast<ptrdiff_t>(width) * 3, width, height, out, outWidth, outHeight);
}

bool TVideoScaler::Scale(const uint8_t* bottom, ptrdiff_t step, int width, int height, uint8_t* out, int outWidth,
                         int outHeight)
{
    if (width <= 0 || height <= 0 || outWidth <= 0 || outHeight <= 0)
        return false;
    // Full chroma on both sides: the conversion goes through YUV, and halving the colour's
    // resolution there would smear the edges of coloured text and outlines.
    context_ = sws_getCachedContext(context_, width, height, AV_PIX_FMT_BGR24, outWidth, outHeight, AV_PIX_FMT_BGRA,
                                    SWS_BILINEAR | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT | SWS_FULL_CHR_H_INP, nullptr,
                                    nullptr, nullptr);
    if (!context_)
        return false;
    // Start at the top row and walk down, against the step.
    const uint8_t* const source[4] = {bottom + static_cast<ptrdiff_t>(height - 1) * step, nullptr, nullptr, nullptr};
    const int sourceStride[4] = {static_cast<int>(-step), 0, 0, 0};
    uint8_t* const target[4] = {out, nullptr, nullptr, nullptr};
    const int targetStride[4] = {outWidth * 4, 0, 0, 0};
    return sws_scale(context_, source, sourceStride, 0, height, target, targetStride) == outHeight;
}

} // namespace vlk
