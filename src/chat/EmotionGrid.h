#pragma once
// The emoticon picker's grid: pages of 15 by 6 cells of 30 pixels, each face's 20-pixel still
// picture centred in its cell, the preview panel on the side away from the mouse, and where the
// picker opens so that it stays on the screen.
#include <string>
#include <vector>

namespace vlk {

class TEmotion;

struct TGridRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const TGridRect&) const = default;
};

struct TGridCell {
    int page = 0, row = 0, column = 0;
    bool operator==(const TGridCell&) const = default;
};

class TEmotionGrid {
public:
    static constexpr int kCell = 30;
    static constexpr int kColumns = 15;
    static constexpr int kRows = 6;
    static constexpr int kPerPage = kColumns * kRows;
    static constexpr int kPicture = 20;
    static constexpr int kPreview = 91;
    static constexpr int kWidth = kColumns * kCell;
    static constexpr int kHeight = kRows * kCell;

    enum class TPreviewSide { Keep, Left, Right };

    // At least one page, so an empty group still shows its empty grid and "1/1".
    static int PageCount(int faces);
    static TGridCell CellOf(int face);
    // The cell of a face on its page, in grid coordinates.
    static TGridRect CellRect(int face);
    static TGridRect PictureRect(int face);
    // The face number under a point of the grid showing page, or -1 outside the grid. The number
    // may lie past the group's faces (an empty cell).
    static int FaceAt(int page, int x, int y);
    // Columns 0 to 3 put the preview at the grid's right, 11 to 14 at its left.
    static TPreviewSide PreviewSide(int face);
    static TGridRect PreviewRect(TPreviewSide side);

    // The picker's top-left corner for the point: moved left by its width when it would cross the
    // screen's right edge and up by its height when it would cross the bottom.
    static TGridRect PlaceAt(int x, int y, int width, int height, const TGridRect& screen);
};

// The indexes of the groups the picker offers as tabs: every group whose name lacks "_interest".
std::vector<int> PickerGroups(const TEmotion& emotion);

} // namespace vlk
