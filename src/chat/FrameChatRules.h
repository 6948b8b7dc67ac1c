#pragma once
// The chat frame's small rules: whom a message goes to, when the automatic reply answers, which
// numbers the fun-word and flower menus send, and the dice line.
#include "chat/ChatMessage.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vlk {

// A whisper needs a user: "悄悄" with the target "大家" (0) sends in public.
inline bool WhisperFlag(bool stealthily, int32_t target)
{
    return stealthily && target > 0;
}

// Enter sends when EnterSend is on; with it off, Ctrl+Enter sends and Enter breaks the line.
inline bool EnterSends(bool enterSend, bool ctrl)
{
    return enterSend || ctrl;
}

// The reply answers a line to the local member from someone else, when it is on and has a text,
// and never answers an automatic reply (two members' replies would answer each other forever).
bool ShouldAutoReply(const TChatMessage& line, int32_t localUser, bool replyOn, const std::string& replyText);

// A gift line shows unless the member hides gift lines; a gift to the member always shows, except
// in the gift list, which the member asked to hide as a whole.
inline bool GiftLineShown(bool hideGifts, bool giftList, int32_t receiver, int32_t localUser)
{
    return !hideGifts || (!giftList && receiver == localUser);
}

// Private mic states (2 to 5) are announced on the private screen, the others on the public one.
inline bool MicStateOnPrivateScreen(int32_t newState)
{
    const int32_t state = newState & 0x7F;
    return state >= 2 && state <= 5;
}

inline constexpr std::array<const char*, 24> kFunWordCaptions = {"关照", "景仰", "喜欢", "张望", "大姐", "大哥",
                                                                 "天真", "美眉", "大哭", "泪花", "泪水", "昏倒",
                                                                 "听话", "耳朵", "傻冒", "明眸", "闪电", "手枪",
                                                                 "膏药", "魔法", "诱惑", "妩媚", "玫瑰", "冰雕"};
inline constexpr std::array<const char*, 4> kFlowerCaptions = {"鲜花", "掌声", "巧克力", "钻石"};

// The number a fun-word item sends: 4001 + its index.
int32_t FunWordNumber(int index);
// The number a flower item sends, from the phrase library; 0 (send nothing) outside the menu.
int32_t FlowerNumber(int index);

// The dice line: the prefix followed by the two die faces "Picture/Room/Dice1.png" to "Dice6.png";
// a value outside 1 to 6 shows no face. appPath with its trailing '/'.
std::string DiceLine(const std::string& prefixHtml, const std::string& appPath, int32_t first, int32_t second);

// A game win announced on the public screen: a loudspeaker-style line of our own HTML.
std::string LabaTextLine(std::string_view html);

} // namespace vlk
