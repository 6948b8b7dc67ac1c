// The panels' rules without widgets: the mic time text, the sizes a resize ends at, the mic menu
// mask, the part of a panel a point grabs and the quick gift.
#include "gifts/CatalogueFile.h"
#include "gifts/Gift.h"
#include "media/PanelRules.h"
#include "support/TestDir.h"

#include <gtest/gtest.h>

#include <vector>

namespace vlk {
namespace {

TEST(PanelRules, MicTimeTextShowsWholeSecondsUnpadded)
{
    const struct {
        int32_t ms;
        const char* text;
    } cases[] = {
        {59999, "0:59"}, {999, ""},       {0, ""},         {-5000, ""},       {1000, "0:1"},
        {60000, "1:0"},  {185000, "3:5"}, {185999, "3:5"}, {3600000, "60:0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MicTimeText(c.ms), c.text) << c.ms;
}

TEST(PanelRules, ResizeKeepsElevenToNineWithinTheLimits)
{
    const struct {
        TPanelSize wanted, base, panel;
    } cases[] = {
        // The larger of the two units wins; 11 * 36 + 3 = 399 rounds down to 396.
        {{400, 300}, {220, 180}, {398, 345}},
        // Smaller than laid out: the base size stays.
        {{100, 80}, {220, 180}, {222, 201}},
        {{222, 201}, {220, 180}, {222, 201}},
        // Beyond 640 x 480.
        {{2000, 1500}, {220, 180}, {642, 501}},
        // A height that asks for more than the width: the unit comes from the height.
        {{230, 400}, {220, 180}, {2 + (11 * 42 + 3) / 4 * 4, 21 + 9 * 42}},
        // A base width that is no multiple of 4 is rounded down too.
        {{100, 80}, {222, 180}, {222, 201}},
    };
    for (const auto& c : cases) {
        const TPanelSize got = LimitPanelSize(c.wanted, c.base);
        EXPECT_EQ(got, c.panel) << c.wanted.width << "x" << c.wanted.height << " -> " << got.width << "x" << got.height;
        EXPECT_EQ((got.width - kPanelBorderWidth) % 4, 0);
    }
}

TEST(PanelRules, RowPanelsKeepTheirSizeWhileTheyFitAndShrinkElevenToNine)
{
    const struct {
        int count, rowWidth;
        TPanelSize panel;
    } cases[] = {
        {3, 3 * 222 + 2 * kPanelGap, {222, 201}},
        {1, 1000, {222, 201}},
        {0, 0, {222, 201}},
        // One pixel short: the picture of (677 - 12) / 3 - 2 = 219 rounds down to 216 x 176.
        {3, 3 * 222 + 2 * kPanelGap - 1, {218, 197}},
        {4, 500, {118, 21 + 116 * 9 / 11}},
        // Too narrow even for the least picture: the row runs past its end.
        {16, 500, {90, 93}},
        {2, -40, {90, 93}},
    };
    for (const auto& c : cases) {
        const TPanelSize got = RowPanelSize(c.count, c.rowWidth);
        EXPECT_EQ(got, c.panel) << c.count << " in " << c.rowWidth << " -> " << got.width << "x" << got.height;
        EXPECT_EQ((got.width - kPanelBorderWidth) % 4, 0);
        if (c.count > 0 && got.width > kMinRowPictureWidth + kPanelBorderWidth) {
            EXPECT_LE(c.count * got.width + (c.count - 1) * kPanelGap, c.rowWidth) << "the row fits";
        }
    }
}

TEST(PanelRules, MicMenuMaskShowsTheItemsOfItsBits)
{
    const TMicKind all[] = {TMicKind::Out,
                            TMicKind::Public,
                            TMicKind::PrivateAll,
                            TMicKind::PrivateFriends,
                            TMicKind::PrivateConfirm,
                            TMicKind::PrivatePaid,
                            TMicKind::Queue};
    const struct {
        uint8_t mask;
        std::vector<TMicKind> shown;
    } cases[] = {
        {0x06, {TMicKind::Out, TMicKind::Public, TMicKind::PrivateAll}},
        {0x00, {TMicKind::Out}},
        {0x40, {TMicKind::Out, TMicKind::Queue}},
        {0x7F, std::vector<TMicKind>(std::begin(all), std::end(all))},
        {0x38, {TMicKind::Out, TMicKind::PrivateFriends, TMicKind::PrivateConfirm, TMicKind::PrivatePaid}},
    };
    for (const auto& c : cases) {
        std::vector<TMicKind> shown;
        for (TMicKind kind : all)
            if (MicKindShown(c.mask, kind))
                shown.push_back(kind);
        EXPECT_EQ(shown, c.shown) << int(c.mask);
    }
}

TEST(PanelRules, SizingZoneByTheFivePixelBorder)
{
    const struct {
        int x, y;
        TSizingZone zone;
    } cases[] = {
        {0, 0, TSizingZone::TopLeft},    {4, 4, TSizingZone::TopLeft},      {5, 5, TSizingZone::Move},
        {100, 100, TSizingZone::Move},   {221, 0, TSizingZone::TopRight},   {217, 100, TSizingZone::Right},
        {216, 100, TSizingZone::Move},   {0, 200, TSizingZone::BottomLeft}, {221, 200, TSizingZone::BottomRight},
        {100, 196, TSizingZone::Bottom}, {100, 195, TSizingZone::Move},     {100, 2, TSizingZone::Top},
        {3, 100, TSizingZone::Left},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SizingZoneAt(c.x, c.y, 222, 201), c.zone) << c.x << "," << c.y;
}

TGiftRecord Gift(int32_t number)
{
    TGiftRecord r;
    r.SetNumber(number);
    r.SetName("礼物" + std::to_string(number));
    return r;
}

TEST(PanelRules, QuickGiftIsTheConfiguredOneOrTheFirst)
{
    test::TestDir dir;
    dir.write(TGift::kFileName, "");
    ASSERT_TRUE(WriteRecords(dir.appPath() + TGift::kFileName, std::vector{Gift(7), Gift(3), Gift(9)}));
    const TGift gifts(dir.appPath());
    const struct {
        int32_t id, count;
        TQuickGift gift;
    } cases[] = {
        {3, 99, {3, 99}},
        {9, 1, {9, 1}},
        // Not in the catalogue: the first gift, once.
        {42, 99, {7, 1}},
        {0, 5, {7, 1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChooseQuickGift(gifts, c.id, c.count), c.gift) << c.id;

    test::TestDir empty;
    EXPECT_EQ(ChooseQuickGift(TGift(empty.appPath()), 3, 1), std::nullopt);
}

} // namespace
} // namespace vlk
