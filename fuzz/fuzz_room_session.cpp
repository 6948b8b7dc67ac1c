// A room window dispatches every message its server sends, whatever the bytes are: the handlers
// look users up, sanitise other members' text, hand lines to the chat frame and drive the panels.
// None may read past a message, crash, hand the frame markup that slipped through, or ask for a
// public panel the room does not have or a private panel that is not open.
//
// Input: a run of messages, each a 16-bit little-endian length and that many bytes, dispatched in
// order, 100 ms apart, to one session whose room holds the local user and two others and three
// public panels.
#include "base/ManualClock.h"
#include "net/support/MemoryUDP.h"
#include "room/RoomMediaView.h"
#include "room/RoomSession.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <set>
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
    void AddMicState(const TChatUser&, const TChatUser&, int32_t, int32_t) override {}
};

// Panels that exist only as numbers: every request must name one that does.
struct TCheckedMediaView : IRoomMediaView {
    static constexpr int kPanels = 3;
    int32_t shown[kPanels] = {};
    std::set<int32_t> privatePanels;
    bool sending = false;

    void Check(const TMediaPanel& panel) const
    {
        if (panel.Kind == TMediaPanel::TKind::Public ? panel.Key < 0 || panel.Key >= kPanels
                                                     : !privatePanels.contains(panel.Key))
            std::abort();
    }
    int PanelCount() const override { return kPanels; }
    int32_t BroadcasterId(const TMediaPanel& panel) const override
    {
        Check(panel);
        return panel.Kind == TMediaPanel::TKind::Public ? shown[panel.Key] : panel.Key;
    }
    bool ReceiverActive(const TMediaPanel& panel) const override { return BroadcasterId(panel) != 0; }
    void StartAV(const TMediaPanel& panel, int32_t user, bool, uint32_t, uint16_t) override
    {
        Check(panel);
        if (panel.Kind == TMediaPanel::TKind::Public)
            shown[panel.Key] = user;
    }
    void ClearAV(const TMediaPanel& panel) override
    {
        Check(panel);
        if (panel.Kind == TMediaPanel::TKind::Public)
            shown[panel.Key] = 0;
    }
    void SetPanelMode(const TMediaPanel& panel, int) override { Check(panel); }
    void SetAudioOn(const TMediaPanel& panel, bool) override { Check(panel); }
    void SetAVOn(const TMediaPanel& panel, bool) override { Check(panel); }
    void SetMicTime(const TMediaPanel& panel, int32_t) override { Check(panel); }
    bool StartRecording(const TMediaPanel& panel) override
    {
        Check(panel);
        return true;
    }
    void CreatePrivatePanel(int32_t number, int) override
    {
        if (!privatePanels.insert(number).second)
            std::abort();
    }
    void FreePrivatePanel(int32_t number) override
    {
        if (privatePanels.erase(number) != 1)
            std::abort();
    }
    void SenderStart(uint32_t, uint16_t) override { sending = true; }
    void SenderStop() override { sending = false; }
    void SenderStopAll() override { sending = false; }
    bool SenderRunning() const override { return sending; }
    void SenderSetAudio(bool) override {}
    void SenderVideoEnabled(bool) override {}
    void AddMonitor(const TMediaPanel& panel) override { Check(panel); }
    void RemoveMonitor(const TMediaPanel& panel) override { Check(panel); }
    bool MicClosed() const override { return false; }
    bool Muted() const override { return false; }
    bool RecordAllowed() const override { return true; }
    void SetMicMenuMask(uint8_t) override {}
    std::optional<TPaidMicCondition> AskPaidMicCondition() override { return std::nullopt; }
    void Confirm(const std::string&, const std::string&, std::function<void()> yes) override { yes(); }
    void AskConnection(int32_t, const std::string&, std::function<void(bool)> answer) override { answer(true); }
    void ShowViewers(const std::vector<TMicViewer>&, std::function<void(int32_t)>) override {}
    void SetGiftReceiver(int32_t, const std::string&) override {}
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
    TCheckedMediaView media;
    TRoomSession session("/app/", 0, view, view, {}, std::make_unique<test::TMemoryUDP>());
    session.AttachMediaView(media);
    TLocalUserInfo me;
    me.SetUserNumber(10001);
    me.SetLevel(15);
    TRoomInfo room;
    room.SetRoomNumber(501);
    room.SetLine(1);
    room.SetPublicMicCount(TCheckedMediaView::kPanels);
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
        clock.Advance(100);
    }
    session.Leave();
    if (media.sending || !media.privatePanels.empty())
        std::abort();
    return 0;
}
