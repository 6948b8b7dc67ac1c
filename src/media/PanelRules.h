#pragma once
// The rules of the audio/video panels and the control frame that need no widget: the mic time
// text, the sizes a panel may take while the member drags its border, the items the mic menu
// shows, the part of a panel a mouse position grabs, and the gift the quick give button sends.
#include <cstdint>
#include <optional>
#include <string>

namespace vlk {

class TGift;

// The remaining mic time as the caption shows it: "minutes:seconds" of the whole seconds, not
// zero-padded ("3:5"), empty when no time is left.
std::string MicTimeText(int32_t milliseconds);

struct TPanelSize {
    int width = 0;
    int height = 0;

    bool operator==(const TPanelSize&) const = default;
};

// What a panel keeps around its picture: a 1-pixel border each side, the 19-pixel caption and
// the border under it.
inline constexpr int kPanelBorderWidth = 2;
inline constexpr int kPanelCaptionHeight = 21;
inline constexpr int kMaxPictureWidth = 640;
inline constexpr int kMaxPictureHeight = 480;

// The panel size a resize to `wanted` ends at: the picture keeps 11:9, never gets smaller than
// `base` (the picture size the room window laid out) nor larger than 640 x 480, and its width is
// a multiple of 4 so that its rows stay whole 32-bit words for the scaler.
TPanelSize LimitPanelSize(TPanelSize wanted, TPanelSize base);

// A panel as the room window lays it out when there is room: a 220 x 180 picture.
inline constexpr TPanelSize kPanelSize{222, 201};
// The public panels stand in a row this far apart.
inline constexpr int kPanelGap = 6;
inline constexpr int kMinRowPictureWidth = 88;

// The size of each of `count` public panels in a row `rowWidth` wide: kPanelSize while they all
// fit, else as wide as fits, the picture 11:9 with a width that is a multiple of 4 and at least
// kMinRowPictureWidth (a row too narrow even for that runs past its end).
TPanelSize RowPanelSize(int count, int rowWidth);

// The items of the mic menu, by the tag each sends.
enum class TMicKind : uint8_t {
    Out = 0,
    Public = 1,
    PrivateAll = 2,
    PrivateFriends = 3,
    PrivateConfirm = 4,
    PrivatePaid = 5,
    Queue = 6
};
// Whether the menu shows the item under the mask: bit n for the item of tag n; "放麦" always.
bool MicKindShown(uint8_t mask, TMicKind kind);

// The part of a panel a point grabs, with a 5-pixel border.
enum class TSizingZone { Move, Left, Right, Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight };
inline constexpr int kSizingBorder = 5;
TSizingZone SizingZoneAt(int x, int y, int width, int height);

struct TQuickGift {
    int32_t giftId = 0;
    int32_t count = 0;

    bool operator==(const TQuickGift&) const = default;
};
// The configured quick gift when the catalogue has it, else the catalogue's first with count 1;
// nothing from an empty catalogue.
std::optional<TQuickGift> ChooseQuickGift(const TGift& catalogue, int32_t shortGiftId, int32_t shortGiftCount);

} // namespace vlk
