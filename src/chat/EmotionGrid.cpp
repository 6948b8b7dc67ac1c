/*
 * Maps face numbers to pages, cells and pixel rectangles of the picker grid and back. It also
 * chooses the preview panel's side, places the picker on the screen and selects the groups shown
 * as tabs. Face numbers run on across pages, so face n sits on page n / 90.
 */
#include "chat/EmotionGrid.h"

#include "chat/Emotion.h"

namespace vlk {

int TEmotionGrid::PageCount(int faces)
{
    // For 91 faces this gives (91 + 89) / 90 = 2 pages; zero or negative counts still give 1.
    return faces <= kPerPage ? 1 : (faces + kPerPage - 1) / kPerPage;
}

TGridCell TEmotionGrid::CellOf(int face)
{
    const int onPage = face % kPerPage;
    return {face / kPerPage, onPage / kColumns, onPage % kColumns};
}

TGridRect TEmotionGrid::CellRect(int face)
{
    const TGridCell cell = CellOf(face);
    return {cell.column * kCell, cell.row * kCell, kCell, kCell};
}

TGridRect TEmotionGrid::PictureRect(int face)
{
    const TGridRect cell = CellRect(face);
    // (30 - 20) / 2 = 5 pixels of margin on each side.
    constexpr int kInset = (kCell - kPicture) / 2;
    return {cell.x + kInset, cell.y + kInset, kPicture, kPicture};
}

int TEmotionGrid::FaceAt(int page, int x, int y)
{
    if (page < 0 || x < 0 || y < 0 || x >= kWidth || y >= kHeight)
        return -1;
    // For page 1 and the point (305, 40): 90 + (40 / 30) * 15 + 305 / 30 = 90 + 15 + 10 = 115.
    return page * kPerPage + (y / kCell) * kColumns + x / kCell;
}

TEmotionGrid::TPreviewSide TEmotionGrid::PreviewSide(int face)
{
    const int column = CellOf(face).column;
    if (column <= 3)
        return TPreviewSide::Right;
    if (column >= 11)
        return TPreviewSide::Left;
    return TPreviewSide::Keep;
}

TGridRect TEmotionGrid::PreviewRect(TPreviewSide side)
{
    // Any side but Left, Keep included, gives the right-hand rectangle, starting at 450 - 91 =
    // 359.
    return {side == TPreviewSide::Left ? 0 : kWidth - kPreview, 0, kPreview, kPreview};
}

TGridRect TEmotionGrid::PlaceAt(int x, int y, int width, int height, const TGridRect& screen)
{
    if (x + width > screen.x + screen.w)
        x -= width;
    if (y + height > screen.y + screen.h)
        y -= height;
    return {x, y, width, height};
}

std::vector<int> PickerGroups(const TEmotion& emotion)
{
    std::vector<int> groups;
    const auto& all = emotion.Groups();
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].Name.find("_interest") == std::string::npos)
            groups.push_back(static_cast<int>(i));
    return groups;
}

} // namespace vlk
