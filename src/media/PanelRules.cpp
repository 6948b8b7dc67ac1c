/*
 * Widget-free computations for the panels: integer arithmetic for the caption time, resize and row
 * sizes, a bit test for the mic menu, hit-testing of the border zones, and a catalogue lookup for
 * the quick gift.
 */
#include "media/PanelRules.h"

#include "gifts/Gift.h"

#include <algorithm>

namespace vlk {

std::string MicTimeText(int32_t milliseconds)
{
    // Integer division truncates, so 999 ms or any negative value yields an empty text; 65432 ms
    // gives "1:5".
    const int32_t seconds = milliseconds / 1000;
    if (seconds <= 0)
        return {};
    return std::to_string(seconds / 60) + ":" + std::to_string(seconds % 60);
}

TPanelSize LimitPanelSize(TPanelSize wanted, TPanelSize base)
{
    // The unit is the larger of the width and height shares of the 11:9 grid, so dragging either
    // edge grows both; wanted 222 x 201 gives max(220/11, 180/9) = 20.
    const int unit = std::max((wanted.width - kPanelBorderWidth) / 11, (wanted.height - kPanelCaptionHeight) / 9);
    // Adding 3 before rounding down keeps 11 * 20 = 220 at 220 (223 / 4 * 4); the base floor is
    // applied before the 640 cap, so the cap wins.
    const int width = std::min(std::max(11 * unit + 3, base.width), kMaxPictureWidth) / 4 * 4;
    const int height = std::min(std::max(9 * unit, base.height), kMaxPictureHeight);
    return {width + kPanelBorderWidth, height + kPanelCaptionHeight};
}

TPanelSize RowPanelSize(int count, int rowWidth)
{
    if (count <= 0)
        return kPanelSize;
    // Each panel's share after the gaps; 3 panels in 600 give (600 - 12) / 3 = 196, a picture of
    // 194 rounded to 192, and a panel of 194 x (192 * 9 / 11 + 21) = 194 x 178.
    const int each = (rowWidth - (count - 1) * kPanelGap) / count;
    if (each >= kPanelSize.width)
        return kPanelSize;
    const int picture = std::max(each - kPanelBorderWidth, kMinRowPictureWidth) / 4 * 4;
    return {picture + kPanelBorderWidth, picture * 9 / 11 + kPanelCaptionHeight};
}

bool MicKindShown(uint8_t mask, TMicKind kind)
{
    // Bit n of the mask is tested for tag n; Out passes whatever the mask holds.
    return kind == TMicKind::Out || (mask >> static_cast<int>(kind) & 1) != 0;
}

TSizingZone SizingZoneAt(int x, int y, int width, int height)
{
    const bool left = x < kSizingBorder, right = x >= width - kSizingBorder;
    const bool top = y < kSizingBorder, bottom = y >= height - kSizingBorder;
    // Corners are decided inside the top and bottom tests, so a corner point never counts as a
    // plain side.
    if (top)
        return left ? TSizingZone::TopLeft : right ? TSizingZone::TopRight : TSizingZone::Top;
    if (bottom)
        return left ? TSizingZone::BottomLeft : right ? TSizingZone::BottomRight : TSizingZone::Bottom;
    return left ? TSizingZone::Left : right ? TSizingZone::Right : TSizingZone::Move;
}

std::optional<TQuickGift> ChooseQuickGift(const TGift& catalogue, int32_t shortGiftId, int32_t shortGiftCount)
{
    if (catalogue.FindGift(shortGiftId))
        return TQuickGift{shortGiftId, shortGiftCount};
    if (const TGiftRecord* first = catalogue.GiftAt(0))
        return TQuickGift{first->Number(), 1};
    return std::nullopt;
}

} // namespace vlk
