#pragma once
// The chat editor's font as the member saved it: section [FONTCONFIG] of the settings file in the
// member's own folder (folder "0" for guests, who have no folder of their own).
#include "chat/ChatLines.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace vlk {

inline constexpr char kFontSection[] = "FONTCONFIG";
// What a member who never chose a font gets; sizes outside the dialog's range fall back to it.
inline constexpr char kDefaultChatFontName[] = "宋体";
inline constexpr int32_t kDefaultChatFontSize = 12;
inline constexpr int32_t kMinChatFontSize = 8;
inline constexpr int32_t kMaxChatFontSize = 24;

// A size within what the font dialog offers, so no member's line is drawn larger or smaller.
inline int32_t BoundChatFontSize(int64_t points)
{
    return static_cast<int32_t>(std::clamp<int64_t>(points, kMinChatFontSize, kMaxChatFontSize));
}

// appPath with its trailing '/'; level 16 (guest) uses folder "0".
std::string ChatFontPath(const std::string& appPath, int32_t userId, uint8_t level);

// "fsBold," "fsItalic," "fsUnderline," "fsStrikeOut" for the bits present (bit 0 bold ... bit 3).
std::string FontStylesText(uint32_t styleBits);
// Each style is on when its name occurs anywhere in the text.
uint32_t FontStylesFromText(std::string_view text);

TChatFont LoadChatFont(const std::string& path);
// Creates the member's folder when needed; false when the file could not be written.
bool SaveChatFont(const std::string& path, const TChatFont& font);

} // namespace vlk
