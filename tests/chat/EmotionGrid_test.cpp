// The emoticon picker's geometry: pages, cells, hit testing, the preview's side and the picker's
// placement near the screen's edges, as tables.
#include "chat/EmotionGrid.h"

#include "chat/Emotion.h"
#include "support/TestDir.h"

#include <gtest/gtest.h>

namespace vlk {
namespace {

using G = TEmotionGrid;

// Checks the emoticon picker's geometry through static TEmotionGrid functions, plus PickerGroups
// on a catalogue. The tables imply a page of 90 faces in 15 columns and 6 rows, each in a 30-pixel
// cell with a 20-pixel picture inset by 5. Face 107 is on page 1, and 107 - 90 = 17 gives row 1,
// column 2, with its picture at x = 5 + 2*30 = 65 and y = 35. FaceAt counts the whole cell, so
// (449,179) is still face 89, while x 450 or y 180 falls outside the 450 by 180 grid.
TEST(EmotionGrid, PagesCellsAndHits)
{
    EXPECT_EQ(G::PageCount(0), 1);
    EXPECT_EQ(G::PageCount(90), 1);
    EXPECT_EQ(G::PageCount(91), 2);
    EXPECT_EQ(G::PageCount(181), 3);

    const struct {
        int face;
        TGridCell cell;
        TGridRect picture;
    } cells[] = {
        {0, {0, 0, 0}, {5, 5, 20, 20}},       {14, {0, 0, 14}, {425, 5, 20, 20}}, {15, {0, 1, 0}, {5, 35, 20, 20}},
        {89, {0, 5, 14}, {425, 155, 20, 20}}, {90, {1, 0, 0}, {5, 5, 20, 20}},    {107, {1, 1, 2}, {65, 35, 20, 20}},
    };
    for (const auto& c : cells) {
        EXPECT_EQ(G::CellOf(c.face), c.cell) << c.face;
        EXPECT_EQ(G::PictureRect(c.face), c.picture) << c.face;
        EXPECT_EQ(G::FaceAt(c.cell.page, c.picture.x + 10, c.picture.y + 10), c.face) << c.face;
    }
    EXPECT_EQ(G::FaceAt(0, 449, 179), 89);
    EXPECT_EQ(G::FaceAt(0, 450, 10), -1);
    EXPECT_EQ(G::FaceAt(0, 10, 180), -1);
    EXPECT_EQ(G::FaceAt(0, -1, 10), -1);
}

TEST(EmotionGrid, PreviewGoesToTheSideAwayFromTheMouse)
{
    // Columns 0 to 3 put the preview on the right, columns 11 to 14 put it on the left, and the
    // columns in between keep its current side. Face 17 is in column 2 and face 102 is in column
    // 12.
    const struct {
        int face;
        G::TPreviewSide side;
    } cases[] = {{0, G::TPreviewSide::Right},  {3, G::TPreviewSide::Right}, {4, G::TPreviewSide::Keep},
                 {10, G::TPreviewSide::Keep},  {11, G::TPreviewSide::Left}, {14, G::TPreviewSide::Left},
                 {17, G::TPreviewSide::Right}, {102, G::TPreviewSide::Left}};
    for (const auto& c : cases)
        EXPECT_EQ(G::PreviewSide(c.face), c.side) << c.face;
    // The 91 by 91 preview sits at the grid's left edge or flush with its right edge (450 - 91 =
    // 359).
    EXPECT_EQ(G::PreviewRect(G::TPreviewSide::Right), (TGridRect{359, 0, 91, 91}));
    EXPECT_EQ(G::PreviewRect(G::TPreviewSide::Left), (TGridRect{0, 0, 91, 91}));
}

TEST(EmotionGrid, PickerStaysOnTheScreen)
{
    const TGridRect screen{0, 0, 1280, 800};
    // A picker that would pass the screen's right or bottom edge is moved to the other side of the
    // point instead of being clamped. For example, 1000 + 456 > 1280 gives x = 1000 - 456 = 544,
    // and 700 + 240 > 800 gives y = 460. At (824,560) the picker just fits and stays put.
    const struct {
        int x, y;
        TGridRect placed;
    } cases[] = {{100, 100, {100, 100, 456, 240}},
                 {1000, 100, {544, 100, 456, 240}},
                 {100, 700, {100, 460, 456, 240}},
                 {1100, 700, {644, 460, 456, 240}},
                 {824, 560, {824, 560, 456, 240}}};
    for (const auto& c : cases)
        EXPECT_EQ(G::PlaceAt(c.x, c.y, 456, 240, screen), c.placed) << c.x << "," << c.y;
    // The screen's own origin counts, so on a screen starting at x 1280 the picker at 1400 still
    // fits.
    EXPECT_EQ(G::PlaceAt(1400, 100, 456, 240, {1280, 0, 1280, 800}), (TGridRect{1400, 100, 456, 240}));
}

TEST(EmotionGrid, GroupsMarkedInterestAreNotOffered)
{
    test::TestDir dir;
    dir.write("Picture/Emotion/Emotion.xml",
              "<?xml version=\"1.0\" encoding=\"utf-8\"?><FACESETTING><CUSTOMFACEGROUP name=\"默认\"/>"
              "<CUSTOMFACEGROUP name=\"趣味_interest\"/><CUSTOMFACEGROUP name=\"心情\"/></FACESETTING>");
    const TEmotion emotion(dir.appPath());
    // The group whose name ends in "_interest" is skipped, and the picker gets the catalogue
    // indexes of the others.
    EXPECT_EQ(PickerGroups(emotion), (std::vector<int>{0, 2}));
}

} // namespace
} // namespace vlk
