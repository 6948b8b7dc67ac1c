#pragma once
// What the room hands its chat frame: the lines about users coming and going (all the user model
// needs), and the chat lines the room's chat rules produce. The chat frame widget implements it.
#include "chat/ChatMessage.h"
#include "chat/ChatScreen.h"
#include "chat/EnteringUser.h"

#include <cstdint>
#include <string>

namespace vlk {

class IChatUserLines {
public:
    virtual ~IChatUserLines() = default;
    virtual void AddUserEnter(const TEnteringUser& user) = 0;
    // The user's line, and the user is no longer a chat target.
    virtual void AddUserLeft(int32_t number, const std::string& nickname) = 0;
    virtual void AddWeekStar(const std::string& html) = 0;
    virtual void AddKingInRoom(int32_t number, const std::string& nickname, const std::string& picture) = 0;
    virtual void AddQueenInRoom(int32_t number, const std::string& nickname, const std::string& picture) = 0;
    virtual void AddSystem(int kind, TChatScreen screen, const std::string& text) = 0;
    // Makes the user the chat target, adding it to the target list when it is not listed yet.
    virtual void SelectTarget(int32_t number, const std::string& nickname) = 0;
};

class IChatFrameView : public IChatUserLines {
public:
    // A line of HTML on the private screen.
    virtual void AddPrivateHTML(const std::string& html) = 0;
    // Chat lines for the private screen (to or from the local user) and the public screen.
    virtual void AddChatPrivate(const TChatMessage& message) = 0;
    virtual void AddChatPublic(const TChatMessage& message) = 0;
    // A fun word above the phrase numbers: an action line.
    virtual void AddFunWord(const TChatUser& sender, const TChatUser& receiver, int32_t number, bool isPrivate) = 0;
    virtual void AddDice(const std::string& prefixHtml, int32_t first, int32_t second) = 0;
    // A user's mic changed: who acted, whose mic, the new and the previous mic state.
    virtual void AddMicState(const TChatUser& actor, const TChatUser& target, int32_t newState, int32_t oldState) = 0;
    // The loudspeaker's announcements (game wins).
    virtual void AddLabaText(const std::string& html) = 0;
    // A notice the member confirms (caption, text); it does not stop the room.
    virtual void ShowNotice(const std::string& caption, const std::string& text) = 0;
};

} // namespace vlk
