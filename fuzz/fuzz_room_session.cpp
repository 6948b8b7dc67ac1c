// A room window dispatches every message its server sends, whatever the bytes are: the handlers
// look users up, sanitise other members' text and hand lines to the chat frame. None may read past
// a message, crash or hand the frame markup that slipped through.
//
// Input: a run of messages, each a 16-bit little-endian length and that many bytes, dispatched in
// order to one session whose room holds the local user and two others.
#include "base/ManualClock.h"
#include "net/support/MemoryUDP.h"
#include "room/RoomSession.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace vlk;

std::string Lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The attribute names of one lower-cased tag, quoted values skipped.
std::vector<std::string> AttributeNames(const std::string& tag)
{
    std::vector<std::string> names;
    size_t at = tag.find_first_of(" \t\r\n/>");
    while (at < tag.size()) {
        at = tag.find_first_not_of(" \t\r\n/", at);
        if (at == std::string::npos || tag[at] == '>')
            break;
        const size_t end = tag.find_first_of(" \t\r\n/=>", at);
        names.push_back(tag.substr(at, end - at));
        at = end;
        if (at < tag.size() && tag[at] == '=') {
            at = tag.find_first_not_of(" \t\r\n", at + 1);
            if (at < tag.size() && (tag[at] == '"' || tag[at] == '\'')) {
                const size_t quote = tag.find(tag[at], at + 1);
                at = quote == std::string::npos ? tag.size() : quote + 1;
            } else {
                at = tag.find_first_of(" \t\r\n>", at);
            }
        }
    }
    return names;
}

// Checks what reaches the chat frame: no tag of the line may run script or load from elsewhere.
// Words like "onerror" in the text between tags are harmless and allowed.
void CheckLine(const std::string& html)
{
    for (size_t open = html.find('<'); open != std::string::npos; open = html.find('<', open + 1)) {
        const size_t close = html.find('>', open);
        if (close == std::string::npos)
            std::abort(); // a '<' the sanitiser left unescaped
        const std::string tag = Lower(std::string_view(html).substr(open, close - open + 1));
        for (const char* banned : {"<script", "<iframe", "<object", "<embed", "<style", "javascript:"})
            if (tag.find(banned) != std::string::npos)
                std::abort();
        for (const std::string& name : AttributeNames(tag))
            if (name.rfind("on", 0) == 0)
                std::abort();
    }
}

struct TNullRoomView : IChatFrameView, IRoomHallLink {
    void ExitRoom(const std::string&) override {}
    void Attention() override {}
    void AddPrivateHTML(const std::string&) override {}
    void AddChatPrivate(const TChatMessage& m) override { CheckLine(m.html); }
    void AddChatPublic(const TChatMessage& m) override { CheckLine(m.html); }
    void AddFunWord(const TChatUser&, const TChatUser&, int32_t, bool) override {}
    void AddDice(const std::string& prefix, int32_t, int32_t) override { CheckLine(prefix); }
    void AddLabaText(const std::string& html) override { CheckLine(html); }
    void ShowNotice(const std::string&, const std::string&) override {}
    void AddUserEnter(const TEnteringUser&) override {}
    void AddWeekStar(const std::string&) override {}
    void AddKingInRoom(int32_t, const std::string&, const std::string&) override {}
    void AddQueenInRoom(int32_t, const std::string&, const std::string&) override {}
    void AddUserLeft(int32_t, const std::string&) override {}
    void AddSystem(int, TChatScreen, const std::string&) override {}
    void SelectTarget(int32_t, const std::string&) override {}
};

TRoomUser User(int32_t number)
{
    TRoomUser user;
    user.SetUserNumber(number);
    user.SetNickname("user" + std::to_string(number));
    return user;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ManualClock clock{1000};
    ClockScope scope{clock};
    TNullRoomView view;
    TRoomSession session("/app/", 0, view, view, {}, std::make_unique<test::TMemoryUDP>());
    TLocalUserInfo me;
    me.SetUserNumber(10001);
    me.SetLevel(15);
    TRoomInfo room;
    room.SetRoomNumber(501);
    room.SetLine(1);
    session.EnterRoom(me, room);
    for (int32_t number : {10001, 20002, 20003})
        session.Users().AddUser(User(number));

    size_t at = 0;
    while (at + 2 <= size) {
        const size_t length = data[at] | static_cast<size_t>(data[at + 1]) << 8;
        at += 2;
        const size_t take = std::min(length, size - at);
        session.DispatchCommand(std::vector<uint8_t>(data + at, data + at + take));
        at += take;
    }
    return 0;
}
