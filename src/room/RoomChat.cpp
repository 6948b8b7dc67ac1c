/*
 * Sends and shows room chat. Outgoing chat, fun words and dice pass local permission and pacing
 * checks before they are sent. Register wires incoming chat, fun-word, announcement, dice and
 * game-win messages to handlers that turn them into lines in the chat view. Received lines are
 * built only when the sender is present and the receiver is known, and chat text goes through the
 * sanitiser, the local user's own line included. The ticks of the last chat, fun word and dice are
 * kept for pacing; chat pacing applies only to plain members.
 */
#include "room/RoomChat.h"

#include "base/Clock.h"
#include "base/Gbk.h"
#include "chat/ChatFontConfig.h"
#include "chat/ChatTextCut.h"
#include "chat/PhraseLibrary.h"
#include "room/RoomCommands.h"
#include "room/RoomDispatch.h"
#include "room/SessionMessagesIn.h"
#include "room/SessionMessagesOut.h"
#include "room/UserManage.h"
#include "shell/TextHelpers.h"
#include "shell/UserLevels.h"

namespace vlk {

namespace {

TChatUser ChatUser(const TRoomUser& user)
{
    return {user.UserNumber(), user.Nickname()};
}

// The seconds still to wait as the refusal texts count them: 2 during the first second of 2.
std::string SecondsLeft(uint32_t interval, uint32_t elapsed)
{
    // Whole seconds are cut from each value separately: interval 2000 with elapsed 1500 gives 2 −
    // 1 = 1.
    return std::to_string(interval / 1000 - elapsed / 1000);
}

} // namespace

// lastChatTick_ starts at construction, so a plain member's first chat also waits out
// ChatInterval.
TRoomChat::TRoomChat(IRoomCore& core, IChatFrameView& view, IRoomHallLink& hall, const std::string& appPath)
    : core_(core), view_(view), hall_(hall), sanitizer_(appPath), lastChatTick_(GetTickCount())
{
}

void TRoomChat::Register(TRoomDispatch& dispatch)
{
    // The entry acknowledgement is used here only to show the chat-interval notice.
    dispatch.On<TEnterAck>([this](const TEnterAck&) { ChatIntervalNotice(); });
    dispatch.On<TPublicChat>([this](const TPublicChat& m) { OnPublicChat(m); });
    dispatch.On<TPrivateChat>([this](const TPrivateChat& m) { OnPrivateChat(m); });
    dispatch.On<TChatRefused>([this](const TChatRefused& m) { OnChatRefused(m); });
    dispatch.On<TFunWordNotice>([this](const TFunWordNotice& m) { OnFunWordNotice(m); });
    dispatch.On<TFunWordResult>([this](const TFunWordResult& m) { OnFunWordResult(m); });
    dispatch.On<TAnnouncement>([this](const TAnnouncement& m) { OnAnnouncement(m); });
    dispatch.On<TDiceResult>([this](const TDiceResult& m) { OnDiceResult(m); });
    dispatch.On<TGameWin>([this](const TGameWin& m) { OnGameWin(m); });
}

bool TRoomChat::PlainMember() const
{
    const TLocalUserInfo& me = core_.LocalUser();
    // True only at member or guest level with room role 0; any room role lifts chat pacing and the
    // dice refusal.
    return (me.Level() == kMemberLevel || me.Level() == kGuestLevel) && me.RoomRole() == 0;
}

void TRoomChat::OnSendChat(int32_t receiver, bool whisper, const std::string& html, const TChatFont& font,
                           bool autoReply)
{
    // The checks run in a fixed order, and only the first refusal that applies is shown.
    const TRoomUser* to = core_.Users().FindUser(receiver);
    if (!to) {
        core_.AddSystem(2, TChatScreen::Private, roomtext::kUserGone);
        return;
    }
    if (core_.LocalUser().Muted()) {
        core_.AddSystem(3, TChatScreen::Private, roomtext::kMuted);
        return;
    }
    const int32_t allowed = core_.Room().ChatPermissions();
    const uint8_t level = core_.LocalUser().Level();
    // Members with a room role skip the member permission bits, while guests are checked whatever
    // their role.
    if (level == kMemberLevel && core_.LocalUser().RoomRole() == 0) {
        if (!whisper && !(allowed & TRoomInfo::kMembersChatPublic))
            return core_.AddSystem(3, TChatScreen::Private, roomtext::kNoMemberPublic);
        if (whisper && !(allowed & TRoomInfo::kMembersChatPrivate))
            return core_.AddSystem(3, TChatScreen::Private, roomtext::kNoMemberPrivate);
    }
    if (level == kGuestLevel) {
        if (!whisper && !(allowed & TRoomInfo::kGuestsChatPublic))
            return core_.AddSystem(3, TChatScreen::Private, roomtext::kNoGuestPublic);
        if (whisper && !(allowed & TRoomInfo::kGuestsChatPrivate))
            return core_.AddSystem(3, TChatScreen::Private, roomtext::kNoGuestPrivate);
    }
    if (PlainMember()) {
        const uint32_t now = GetTickCount();
        // A negative ChatInterval counts as 0. With ChatInterval 5, a chat 4999 ms after the last
        // is refused. The tick moves only when a chat passes, so a refused attempt does not
        // restart the wait.
        if (TickDiff(now, lastChatTick_) < static_cast<uint32_t>(std::max(core_.Room().ChatInterval(), 0)) * 1000u)
            return core_.AddSystem(3, TChatScreen::Private, roomtext::kChatTooSoon);
        lastChatTick_ = now;
    }
    std::string text = html;
    // The limit is counted in GBK bytes, and the cut text is converted back so that text stays
    // UTF-8 like the rest of this method.
    if (Utf8ToGbk(text).size() > TChat::kMaxText) {
        view_.ShowNotice(roomtext::kTextCutCaption, roomtext::kTextCut);
        text = GbkToUtf8(CutChatText(text, TChat::kMaxText));
    }
    const std::string time = TimeText(core_.Now());
    const TRoomUser* me = core_.Users().PresentUser(core_.LocalUser().UserNumber());
    // If the local user is not in the present list, nothing is shown or sent.
    if (!me)
        return;
    // Our own line is shown as the others will see it: through the same sanitiser.
    TChatMessage shown{ChatUser(*me), {to->UserNumber(), to->Nickname()}, whisper, autoReply, 0,
                       time,          sanitizer_.Sanitize(text),          font};
    view_.AddChatPrivate(shown);

    // The server gets the unsanitised text; only the local line shows the sanitised form.
    TChat chat(core_.Identity(), text);
    chat.SetReceiver(static_cast<uint32_t>(receiver));
    chat.SetSendTime(time);
    chat.SetPrivate(whisper);
    chat.SetAutoReply(autoReply);
    chat.SetFontName(font.name);
    chat.SetFontSize(static_cast<uint32_t>(font.size));
    chat.SetFontColor(font.colour);
    chat.SetFontStyle(static_cast<uint8_t>(font.styleBits));
    core_.Send(chat);
}

void TRoomChat::OnSendFunWord(int32_t receiver, int32_t number)
{
    const uint32_t now = GetTickCount();
    // No wait applies before the first fun word. Later ones are paced by kFunWordInterval, and a
    // refusal shows the whole seconds left.
    if (lastFunWordTick_ && TickDiff(now, *lastFunWordTick_) < kFunWordInterval) {
        core_.AddSystem(2, TChatScreen::Public,
                        "发送系统语言时间间隔为2秒，现在还有" +
                            SecondsLeft(kFunWordInterval, TickDiff(now, *lastFunWordTick_)) + "秒。");
        return;
    }
    TFunWord funWord(core_.Identity());
    funWord.SetReceiver(static_cast<uint32_t>(receiver));
    funWord.SetFunWordNumber(static_cast<uint32_t>(number));
    // The receiver number is passed as the tag under which the wait for this request's answer is
    // kept.
    core_.SendTracked(funWord, receiver);
    lastFunWordTick_ = now;
}

void TRoomChat::OnGame()
{
    // Plain members may not throw dice at all, and the dice interval applies to everyone else.
    if (PlainMember()) {
        core_.AddSystem(1, TChatScreen::Private, roomtext::kDiceLevel);
        return;
    }
    const uint32_t now = GetTickCount();
    if (lastDiceTick_ && TickDiff(now, *lastDiceTick_) < kDiceInterval) {
        core_.AddSystem(2, TChatScreen::Public,
                        "骰子时间间隔为5秒，现在还有" + SecondsLeft(kDiceInterval, TickDiff(now, *lastDiceTick_)) +
                            "秒。");
        return;
    }
    core_.Send(TDice(MakeRoomIdentity(core_.LocalUser(), core_.Room(), {})));
    lastDiceTick_ = now;
}

void TRoomChat::ChatIntervalNotice()
{
    const int32_t seconds = core_.Room().ChatInterval();
    // No notice is shown to users with a room role, or in a room whose interval is zero or
    // negative.
    if (!PlainMember() || seconds <= 0)
        return;
    const std::string n = std::to_string(seconds);
    core_.AddSystem(2, TChatScreen::Private,
                    std::string(core_.LocalUser().Level() == kMemberLevel ? "您是注册用户" : "您是游客用户") +
                        "，您进房间" + n + "秒后才能发公聊信息，公聊的间隔时间是" + n + "秒！");
}

std::optional<TChatMessage> TRoomChat::ReceivedChat(uint32_t sender, uint32_t receiver)
{
    // The sender is looked up with PresentUser and the receiver with FindUser; if either is
    // missing, the message is dropped.
    const TRoomUser* from = core_.Users().PresentUser(static_cast<int32_t>(sender));
    const TRoomUser* to = core_.Users().FindUser(static_cast<int32_t>(receiver));
    if (!from || !to)
        return std::nullopt;
    TChatMessage line;
    line.sender = ChatUser(*from);
    line.receiver = {to->UserNumber(), to->Nickname()};
    return line;
}

namespace {

// The fields both chat messages carry, under their own offsets.
template <class M>
void TakeChatFields(const M& m, TChatMessage& line, const TChatSanitizer& sanitizer)
{
    line.whisper = m.Private();
    line.autoReply = m.AutoReply();
    line.further = m.FurtherFlag();
    line.time = m.SendTime();
    line.html = sanitizer.Sanitize(m.Text());
    // The font size is bounded before display, so a server-sent size is not used as received.
    line.font = {m.FontName(), BoundChatFontSize(m.FontSize()), m.FontColor(), m.FontStyle()};
}

} // namespace

void TRoomChat::OnPublicChat(const TPublicChat& chat)
{
    const int32_t me = core_.LocalUser().UserNumber();
    // Lines from the local user are skipped, since OnSendChat has already shown them.
    if (static_cast<int32_t>(chat.Sender()) == me)
        return;
    auto line = ReceivedChat(chat.Sender(), chat.Receiver());
    if (!line)
        return;
    TakeChatFields(chat, *line, sanitizer_);
    // A line addressed to the local user goes to the private screen and calls for attention.
    // Whispers between other users are not shown.
    if (line->receiver.number == me) {
        view_.AddChatPrivate(*line);
        hall_.Attention();
    } else if (!line->whisper) {
        view_.AddChatPublic(*line);
    }
}

void TRoomChat::OnPrivateChat(const TPrivateChat& chat)
{
    auto line = ReceivedChat(chat.Sender(), chat.Receiver());
    if (!line)
        return;
    TakeChatFields(chat, *line, sanitizer_);
    // Unlike public chat, lines from the local user are not skipped here, and every private chat
    // calls for attention, whoever it is for.
    if (line->receiver.number == core_.LocalUser().UserNumber())
        view_.AddChatPrivate(*line);
    else
        view_.AddChatPublic(*line);
    hall_.Attention();
}

void TRoomChat::OnChatRefused(const TChatRefused& refused)
{
    switch (refused.Reason()) {
    // Only reasons 1 to 3 produce a notice; any other reason is ignored.
    case 1: core_.AddSystem(2, TChatScreen::Public, roomtext::kPublicLevelRefused); break;
    case 2: core_.AddSystem(2, TChatScreen::Public, roomtext::kPrivateLevelRefused); break;
    case 3: core_.AddSystem(2, TChatScreen::Public, roomtext::kPatrolRefused); break;
    default: break;
    }
}

void TRoomChat::OnFunWordNotice(TFunWordNotice notice)
{
    // The notice's own send time is replaced with the local clock before the line is built.
    notice.SetSendTime(TimeText(core_.Now()));
    auto line = ReceivedChat(notice.Sender(), notice.Receiver());
    if (!line)
        return;
    const bool toMe = line->receiver.number == core_.LocalUser().UserNumber();
    const int32_t number = notice.FunWordNumber();
    // Numbers up to kLastPhrase are text phrases shown as chat lines; higher numbers go to the
    // view by number as fun words.
    if (number <= TPhraseLibrary::kLastPhrase) {
        // A phrase reads like a chat line, without the sender's font.
        line->time = notice.SendTime();
        line->html = EscapeHtml(TPhraseLibrary::GetStr(number));
        if (toMe)
            view_.AddChatPrivate(*line);
        else
            view_.AddChatPublic(*line);
    } else {
        view_.AddFunWord(line->sender, line->receiver, number, toMe);
    }
    if (toMe)
        hall_.Attention();
}

void TRoomChat::OnFunWordResult(const TFunWordResult& result)
{
    // The dispatch has ended the request's wait already.
    if (result.Result() == 1)
        core_.AddSystem(2, TChatScreen::Private, roomtext::kFunWordToSelf);
    else if (result.Result() == 2)
        core_.AddSystem(2, TChatScreen::Private, roomtext::kFunWordReceiverGone);
}

void TRoomChat::OnAnnouncement(const TAnnouncement& announcement)
{
    // The server text is converted to HTML and wrapped in a fixed red font on the private screen.
    view_.AddPrivateHTML("<font style=\"font:10pt 宋体;color:#ff0000\">系统公告：" +
                         ServerTextToHtml(announcement.Text()) + "</FONT></BR>");
}

void TRoomChat::OnDiceResult(const TDiceResult& dice)
{
    // Dice from a user who is not present are dropped.
    const TRoomUser* thrower = core_.Users().PresentUser(static_cast<int32_t>(dice.UserNumber()));
    if (!thrower)
        return;
    // A nickname field holds 30 bytes, well under the line's 44 characters.
    view_.AddDice("★系统提示★：" + EscapeHtml(thrower->Nickname()) + "(" + std::to_string(thrower->UserNumber()) +
                      ") 掷出骰子",
                  dice.FirstDie(), dice.SecondDie());
}

void TRoomChat::OnGameWin(const TGameWin& win)
{
    // The nickname and game name are HTML-escaped before they enter the line, while the numbers
    // are inserted as they are.
    view_.AddLabaText(std::to_string(win.UserNumber()) + "(" + EscapeHtml(win.Nickname()) + ") 在游戏 " +
                      EscapeHtml(win.GameName()) + " 中幸运赢得<font color=\"#FF0000\">" +
                      std::to_string(win.CoinsWon()) + "金币</font>，恭喜恭喜！(" + TimeText(core_.Now()) + ")");
}

} // namespace vlk
