/*
 * Implements the room session's chat side. Chat lines, fun words and dice pass local checks (mute,
 * the room's chat permission bits, per-kind intervals) before being sent. Incoming chat, fun-word,
 * dice, announcement and game-win messages are parsed, their users looked up, and the result
 * handed to the view as lines. ReceivedChat resolves both users for each incoming line, and
 * TakeChatFields copies the shared fields, with the text passed through the same sanitiser that
 * the local echo uses. Interval timing uses GetTickCount, while the times shown come from
 * DateTimeNow.
 */
#include "room/RoomSession.h"

#include "base/Gbk.h"
#include "chat/ChatFontConfig.h"
#include "chat/ChatTextCut.h"
#include "chat/PhraseLibrary.h"
#include "room/RoomCommands.h"
#include "room/SessionMessagesIn.h"
#include "room/SessionMessagesOut.h"
#include "shell/TextHelpers.h"

// The room's chat rules: what may leave the client (chat lines, fun words, dice) and what the chat
// frame is handed for each line that arrives.
namespace vlk {

namespace {

// Minimum gap between fun words in milliseconds; the dice gap below works the same way.
constexpr uint32_t kFunWordInterval = 2000;
constexpr uint32_t kDiceInterval = 5000;

TChatUser ChatUser(const TRoomUser& user)
{
    return {user.UserNumber(), user.Nickname()};
}

// The seconds still to wait as the refusal texts count them: 2 during the first second of 2.
std::string SecondsLeft(uint32_t interval, uint32_t elapsed)
{
    // Integer seconds: interval 5000 with 3400 ms elapsed gives 5 - 3 = 2. Callers pass elapsed
    // below interval, so the result is at least 1.
    return std::to_string(interval / 1000 - elapsed / 1000);
}

} // namespace

bool TRoomSession::PlainMember() const
{
    const uint8_t level = localUser_.Level();
    // Only member or guest level with no room role counts; any role lifts the chat interval and
    // the dice ban.
    return (level == kMemberLevel || level == kGuestLevel) && localUser_.RoomRole() == 0;
}

void TRoomSession::OnSendChat(int32_t receiver, bool whisper, const std::string& html, const TChatFont& font,
                              bool autoReply)
{
    // An unknown receiver refuses the line before any other check.
    const TRoomUser* to = users_.FindUser(receiver);
    if (!to) {
        view_.AddSystem(2, 0, roomtext::kUserGone);
        return;
    }
    if (localUser_.Muted()) {
        view_.AddSystem(3, 0, roomtext::kMuted);
        return;
    }
    const int32_t allowed = room_.ChatPermissions();
    const uint8_t level = localUser_.Level();
    // Members are checked against the member bits only without a room role, but guests are checked
    // whatever their role.
    if (level == kMemberLevel && localUser_.RoomRole() == 0) {
        if (!whisper && !(allowed & TRoomInfo::kMembersChatPublic))
            return view_.AddSystem(3, 0, roomtext::kNoMemberPublic);
        if (whisper && !(allowed & TRoomInfo::kMembersChatPrivate))
            return view_.AddSystem(3, 0, roomtext::kNoMemberPrivate);
    }
    if (level == kGuestLevel) {
        if (!whisper && !(allowed & TRoomInfo::kGuestsChatPublic))
            return view_.AddSystem(3, 0, roomtext::kNoGuestPublic);
        if (whisper && !(allowed & TRoomInfo::kGuestsChatPrivate))
            return view_.AddSystem(3, 0, roomtext::kNoGuestPrivate);
    }
    if (PlainMember()) {
        const uint32_t now = GetTickCount();
        if (TickDiff(now, lastChatTick_) < static_cast<uint32_t>(std::max(room_.ChatInterval(), 0)) * 1000u)
            return view_.AddSystem(3, 0, roomtext::kChatTooSoon);
        lastChatTick_ = now;
    }
    std::string text = html;
    // The limit is measured in GBK bytes, as the message carries them. An over-long line is cut in
    // GBK and converted back, and the user is told.
    if (Utf8ToGbk(text).size() > TChat::kMaxText) {
        view_.ShowNotice(roomtext::kTextCutCaption, roomtext::kTextCut);
        text = GbkToUtf8(CutChatText(text, TChat::kMaxText));
    }
    const std::string time = TimeText(DateTimeNow());
    const TRoomUser* me = users_.PresentUser(localUser_.UserNumber());
    // Without the local user in the present list, nothing is shown or sent.
    if (!me)
        return;
    // Our own line is shown as the others will see it: through the same sanitiser.
    TChatMessage shown{ChatUser(*me), {to->UserNumber(), to->Nickname()}, whisper, autoReply, 0, time,
                       sanitizer_.Sanitize(text), font};
    view_.AddChatPrivate(shown);

    // The outgoing message carries the unsanitised text; only the local echo above goes through
    // the sanitiser.
    TChat chat(Identity(), text);
    chat.SetReceiver(static_cast<uint32_t>(receiver));
    chat.SetSendTime(time);
    chat.SetPrivate(whisper);
    chat.SetAutoReply(autoReply);
    chat.SetFontName(font.name);
    chat.SetFontSize(static_cast<uint32_t>(font.size));
    chat.SetFontColor(font.colour);
    chat.SetFontStyle(static_cast<uint8_t>(font.styleBits));
    SendCommand(chat);
}

void TRoomSession::OnSendFunWord(int32_t receiver, int32_t number)
{
    const uint32_t now = GetTickCount();
    // An empty optional means no fun word was sent yet, so there is no wait. The tick is recorded
    // only when one is actually sent.
    if (lastFunWordTick_ && TickDiff(now, *lastFunWordTick_) < kFunWordInterval) {
        view_.AddSystem(2, 1, "发送系统语言时间间隔为2秒，现在还有"
                                  + SecondsLeft(kFunWordInterval, TickDiff(now, *lastFunWordTick_)) + "秒。");
        return;
    }
    TFunWord funWord(Identity());
    funWord.SetReceiver(static_cast<uint32_t>(receiver));
    funWord.SetFunWordNumber(static_cast<uint32_t>(number));
    SendCommand(funWord);
    // Tracked under the fun-word code with the receiver as tag; its answer ends the wait in
    // DispatchCommand.
    overTime_.Register(roomcmd::kFunWord, receiver);
    lastFunWordTick_ = now;
}

void TRoomSession::OnGame()
{
    // Plain members and guests may not throw dice at all; only others reach the interval check.
    if (PlainMember()) {
        view_.AddSystem(1, 0, roomtext::kDiceLevel);
        return;
    }
    const uint32_t now = GetTickCount();
    if (lastDiceTick_ && TickDiff(now, *lastDiceTick_) < kDiceInterval) {
        view_.AddSystem(2, 1, "骰子时间间隔为5秒，现在还有" + SecondsLeft(kDiceInterval, TickDiff(now, *lastDiceTick_))
                                  + "秒。");
        return;
    }
    // The dice request carries an empty connection tag, like the enter request.
    SendCommand(TDice(MakeRoomIdentity(localUser_, room_, {})));
    lastDiceTick_ = now;
}

void TRoomSession::ChatIntervalNotice()
{
    const int32_t seconds = room_.ChatInterval();
    // Shown only to plain members and guests, and only for a positive interval; the same number
    // appears twice in the text.
    if (!PlainMember() || seconds <= 0)
        return;
    const std::string n = std::to_string(seconds);
    view_.AddSystem(2, 0, std::string(localUser_.Level() == kMemberLevel ? "您是注册用户" : "您是游客用户")
                              + "，您进房间" + n + "秒后才能发公聊信息，公聊的间隔时间是" + n + "秒！");
}

std::optional<TChatMessage> TRoomSession::ReceivedChat(uint32_t sender, uint32_t receiver)
{
    // The sender must be present while the receiver only needs to be known; if either is missing
    // the line is dropped. The line returned holds only the two users.
    const TRoomUser* from = users_.PresentUser(static_cast<int32_t>(sender));
    const TRoomUser* to = users_.FindUser(static_cast<int32_t>(receiver));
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
    line.font = {m.FontName(), BoundChatFontSize(m.FontSize()), m.FontColor(), m.FontStyle()};
}

} // namespace

void TRoomSession::OnPublicChat(const std::vector<uint8_t>& message)
{
    const auto chat = ParseAs<TPublicChat>(message.data(), message.size());
    const int32_t me = localUser_.UserNumber();
    // Our own public line was shown when sent, so its echo is dropped.
    if (!chat || static_cast<int32_t>(chat->Sender()) == me)
        return;
    auto line = ReceivedChat(chat->Sender(), chat->Receiver());
    if (!line)
        return;
    TakeChatFields(*chat, *line, sanitizer_);
    // A line to us goes to the private screen with attention; whispers between others are not
    // shown; other lines go to the public screen.
    if (line->receiver.number == me) {
        view_.AddChatPrivate(*line);
        view_.Attention();
    } else if (!line->whisper) {
        view_.AddChatPublic(*line);
    }
}

void TRoomSession::OnPrivateChat(const std::vector<uint8_t>& message)
{
    const auto chat = ParseAs<TPrivateChat>(message.data(), message.size());
    if (!chat)
        return;
    auto line = ReceivedChat(chat->Sender(), chat->Receiver());
    if (!line)
        return;
    TakeChatFields(*chat, *line, sanitizer_);
    // Private lines to us go to the private screen and all others to the public screen; attention
    // is drawn either way.
    if (line->receiver.number == localUser_.UserNumber())
        view_.AddChatPrivate(*line);
    else
        view_.AddChatPublic(*line);
    view_.Attention();
}

void TRoomSession::OnChatRefused(const std::vector<uint8_t>& message)
{
    const auto refused = ParseAs<TChatRefused>(message.data(), message.size());
    if (!refused)
        return;
    // Reason codes other than 1 to 3 show nothing.
    switch (refused->Reason()) {
    case 1: view_.AddSystem(2, 1, roomtext::kPublicLevelRefused); break;
    case 2: view_.AddSystem(2, 1, roomtext::kPrivateLevelRefused); break;
    case 3: view_.AddSystem(2, 1, roomtext::kPatrolRefused); break;
    default: break;
    }
}

void TRoomSession::OnFunWordNotice(const std::vector<uint8_t>& message)
{
    auto notice = ParseAs<TFunWordNotice>(message.data(), message.size());
    if (!notice)
        return;
    // The notice's own time is replaced by local time before the line is built.
    notice->SetSendTime(TimeText(DateTimeNow()));
    auto line = ReceivedChat(notice->Sender(), notice->Receiver());
    if (!line)
        return;
    const bool toMe = line->receiver.number == localUser_.UserNumber();
    const int32_t number = notice->FunWordNumber();
    // Numbers up to kLastPhrase are text phrases shown as chat lines; higher numbers go to the
    // view's fun-word display.
    if (number <= TPhraseLibrary::kLastPhrase) {
        // A phrase reads like a chat line, without the sender's font.
        line->time = notice->SendTime();
        line->html = EscapeHtml(TPhraseLibrary::GetStr(number));
        if (toMe)
            view_.AddChatPrivate(*line);
        else
            view_.AddChatPublic(*line);
    } else {
        view_.AddFunWord(line->sender, line->receiver, number, toMe);
    }
    if (toMe)
        view_.Attention();
}

void TRoomSession::OnFunWordResult(const std::vector<uint8_t>& message)
{
    // The dispatch has ended the request's wait already.
    const auto result = ParseAs<TFunWordResult>(message.data(), message.size());
    if (!result)
        return;
    // Results other than 1 and 2 show nothing.
    if (result->Result() == 1)
        view_.AddSystem(2, 0, roomtext::kFunWordToSelf);
    else if (result->Result() == 2)
        view_.AddSystem(2, 0, roomtext::kFunWordReceiverGone);
}

void TRoomSession::OnAnnouncement(const std::vector<uint8_t>& message)
{
    const auto announcement = ParseAs<TAnnouncement>(message.data(), message.size());
    if (!announcement)
        return;
    // The announcement text goes through ServerTextToHtml inside a fixed style.
    view_.AddPrivateHTML("<font style=\"font:10pt 宋体;color:#ff0000\">系统公告：" + ServerTextToHtml(announcement->Text())
                         + "</FONT></BR>");
}

void TRoomSession::OnDiceResult(const std::vector<uint8_t>& message)
{
    const auto dice = ParseAs<TDiceResult>(message.data(), message.size());
    if (!dice)
        return;
    // A throw by a user who is not present is not shown.
    const TRoomUser* thrower = users_.PresentUser(static_cast<int32_t>(dice->UserNumber()));
    if (!thrower)
        return;
    // A nickname field holds 30 bytes, well under the line's 44 characters.
    view_.AddDice("★系统提示★：" + EscapeHtml(thrower->Nickname()) + "(" + std::to_string(thrower->UserNumber()) + ") 掷出骰子",
                  dice->FirstDie(), dice->SecondDie());
}

void TRoomSession::OnGameWin(const std::vector<uint8_t>& message)
{
    const auto win = ParseAs<TGameWin>(message.data(), message.size());
    if (!win)
        return;
    // Nickname and game name are escaped; the user number and coins are printed as numbers,
    // followed by the local time.
    view_.AddLabaText(std::to_string(win->UserNumber()) + "(" + EscapeHtml(win->Nickname()) + ") 在游戏 "
                      + EscapeHtml(win->GameName()) + " 中幸运赢得<font color=\"#FF0000\">"
                      + std::to_string(win->CoinsWon()) + "金币</font>，恭喜恭喜！(" + TimeText(DateTimeNow()) + ")");
}

} // namespace vlk
