/*
 * Maps a user to the Config.ini holding their chat font, and loads or saves that font's name,
 * size, 24-bit colour and style bits there, storing the styles as a comma-separated list of style
 * names.
 */
#include "chat/ChatFontConfig.h"

#include "shell/IniFile.h"
#include "shell/TextHelpers.h"
#include "shell/UserLevels.h"

#include <array>
#include <filesystem>

namespace vlk {
namespace {

constexpr std::array<const char*, 4> kStyleNames = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};

} // namespace

std::string ChatFontPath(const std::string& appPath, int32_t userId, uint8_t level)
{
    // Guests share folder 0 instead of one named by their user id.
    return appPath + std::to_string(level == kGuestLevel ? 0 : userId) + "/Config.ini";
}

std::string FontStylesText(uint32_t styleBits)
{
    std::string text;
    for (unsigned bit = 0; bit < kStyleNames.size(); ++bit)
        if (BitIsSet(styleBits, bit))
            text += std::string(kStyleNames[bit]) + (bit + 1 < kStyleNames.size() ? "," : "");
    return text;
}

uint32_t FontStylesFromText(std::string_view text)
{
    uint32_t bits = 0;
    for (unsigned bit = 0; bit < kStyleNames.size(); ++bit)
        bits |= BitValue(bit, text.find(kStyleNames[bit]) != std::string_view::npos);
    return bits;
}

TChatFont LoadChatFont(const std::string& path)
{
    const TIniFile ini(path);
    TChatFont font;
    font.name = ini.ReadString(kFontSection, "FontName", kDefaultChatFontName);
    // An empty name and a size outside the min to max range fall back to defaults, and the colour
    // keeps only its low 24 bits.
    if (font.name.empty())
        font.name = kDefaultChatFontName;
    font.size = ini.ReadInteger(kFontSection, "FontSize", kDefaultChatFontSize);
    if (font.size < kMinChatFontSize || font.size > kMaxChatFontSize)
        font.size = kDefaultChatFontSize;
    font.colour = static_cast<uint32_t>(ini.ReadInteger(kFontSection, "FontColor", 0)) & 0xFFFFFF;
    font.styleBits = FontStylesFromText(ini.ReadString(kFontSection, "FontStyles", "[]"));
    return font;
}

bool SaveChatFont(const std::string& path, const TChatFont& font)
{
    std::error_code error;
    // A failure here is caught in error and not checked; the result comes from the writes below,
    // and the && stops at the first one that returns false.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    TIniFile ini(path);
    return ini.WriteString(kFontSection, "FontName", font.name) &&
           ini.WriteInteger(kFontSection, "FontSize", font.size) &&
           ini.WriteInteger(kFontSection, "FontColor", static_cast<int32_t>(font.colour & 0xFFFFFF)) &&
           ini.WriteString(kFontSection, "FontStyles", FontStylesText(font.styleBits));
}

} // namespace vlk
