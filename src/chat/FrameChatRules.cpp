/*
 * Implements the chat frame's rules that need the phrase library or the chat line helpers: the
 * menu numbers, the auto-reply test, and the dice and loudspeaker lines.
 */
#include "chat/FrameChatRules.h"

#include "chat/ChatLines.h"
#include "chat/PhraseLibrary.h"

namespace vlk {
namespace {

std::string DieFace(const std::string& appPath, int32_t value)
{
    if (value < 1 || value > 6)
        return {};
    return PictureTag(appPath + "Picture/Room/Dice" + std::to_string(value) + ".png");
}

} // namespace

bool ShouldAutoReply(const TChatMessage& line, int32_t localUser, bool replyOn, const std::string& replyText)
{
    // Both tests compare user numbers, so a line the local member sends to itself is never
    // answered.
    return replyOn && !replyText.empty() && !line.autoReply && line.receiver.number == localUser &&
           line.sender.number != localUser;
}

int32_t FunWordNumber(int index)
{
    if (index < 0 || index >= TPhraseLibrary::kFunWordCount)
        return 0;
    // Index 0 sends 4001 and index 23 sends 4024.
    return TPhraseLibrary::kFirstFunWord + index;
}

int32_t FlowerNumber(int index)
{
    constexpr std::array<int32_t, 4> kCodes = {TPhraseLibrary::kFlower, TPhraseLibrary::kApplause,
                                               TPhraseLibrary::kChocolate, TPhraseLibrary::kDiamond};
    if (index < 0 || index >= static_cast<int>(kCodes.size()))
        return 0;
    // The menu index picks a flower code, and GetTag turns it into the action number, so this
    // follows the phrase library's own flower order.
    return TPhraseLibrary::GetTag(kCodes[index]);
}

std::string DiceLine(const std::string& prefixHtml, const std::string& appPath, int32_t first, int32_t second)
{
    return prefixHtml + DieFace(appPath, first) + DieFace(appPath, second);
}

std::string LabaTextLine(std::string_view html)
{
    TChatParts parts;
    parts.P[0] = html;
    return BuildLine("LabaMsg", parts, true);
}

} // namespace vlk
