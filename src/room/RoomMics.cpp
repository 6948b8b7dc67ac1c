/*
 * Keeps the room's mics in step with the server. Mic notices arrive through the handlers Register
 * installs; they update each user's mic state and times in the user list and drive the media
 * view's public panels, its private panels and the local sender. The local user's requests (asking
 * for a mic, leaving it, taking users up or down, adding mic time, moving in the queue, connecting
 * to private mics, recording) check rights here and then go out through the core. Until
 * AttachMediaView supplies a view, most panel work is skipped, and the mic-time timer does not
 * run. privatePanels_ lists the users whose private panel is open, in the order they opened, and
 * viewers_ lists who watches the local user's private mic; UserGone and LeaveRoom tear both down.
 */
#include "room/RoomMics.h"

#include "gifts/Gift.h"
#include "room/AdminMessagesIn.h"
#include "room/AdminMessagesOut.h"
#include "room/MicMessagesIn.h"
#include "room/MicMessagesOut.h"
#include "room/RoomDispatch.h"
#include "room/SessionMessagesIn.h"
#include "shell/TextHelpers.h"
#include "shell/UserLevels.h"

#include <algorithm>
#include <limits>

namespace vlk {

namespace {

// Clamps into the int32 range instead of wrapping: 2147483000 + 5000 gives 2147483647.
int32_t Saturated(int64_t value)
{
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Lines by result or reason; nullptr where nothing is shown.
struct TResultLine {
    // The result or reason code exactly as the server sends it.
    int32_t Result;
    // Passed unchanged as the first argument of AddSystem.
    int Kind;
    const char* Text;
};

// A result missing from a table, 0 in this one for example, shows no line because FindLine returns
// nullptr.
constexpr TResultLine kMicRequestResults[] = {
    {1, 1, "权限不够"},
    {2, 2, "你已在麦序"},
    {3, 2, "上麦间隔时间未到"},
    {4, 2, "你被禁止上私麦"},
    {5, 2, "你已经在私麦上了,并且当前状态和请求的状态一致"},
    {6, 2, "本房间未开启自动排麦，麦序已满，请先将麦上用户抱下或有空麦时再上麦"},
    {7, 2, "当前麦状态和你请求一样，请求失败！"},
    {8, 2, "麦序已满，你已在排麦列表等待"},
};

constexpr TResultLine kTakeDownResults[] = {
    {0, 2, "成功抱用户下麦"},
    {1, 1, "抱用户下麦失败,只能操作比自己等级低的用户"},
};

constexpr TResultLine kHoldUpResults[] = {
    {1, 1, "抱用户上麦操作失败,只能操作比自己等级低的用户"},
    {3, 2, "麦序已满，请先将麦上用户抱下或有空麦时再抱用户上麦"},
    {4, 2, "被抱用户不存在"},
    {5, 2, "被抱用户已经在公麦"},
    {6, 2, "被抱用户已经在私麦"},
    {-2, 2, "不能抱游客上麦"},
};

constexpr TResultLine kAddMicTimeResults[] = {
    {1, 2, "对方用户不存在！"},
    {2, 1, "权限不够，添加麦时失败！"},
    {3, 2, "被操作用户不在公麦上，操作失败！"},
};

constexpr TResultLine kOneToOneRefusals[] = {
    {1, 2, "被请求用户已不再线，单连请求操作失败"},
    {2, 2, "请求对方好友私麦操作失败，请确认自己是否是对方好友"},
};

constexpr TResultLine kPrivateMicTakeDownRefusals[] = {
    {2, 1, "被操作用户已不在线,取消私麦操作失败"},
    {3, 1, "被操作用户上的不是私麦,取消私麦操作失败"},
    {4, 1, "不能操作与自己权限相等或者比自己权限高的用户"},
};

constexpr TResultLine kPaidMicGiftFailures[] = {
    {1, 2, "当前用户已经不在收费麦，送礼失败，连接收费麦失败！"},
    {19, 2, "余额不够，发送收费麦礼品失败，连接收费麦失败！"},
};

// Linear search that returns the first entry with the result, or nullptr; N comes from the array
// itself, so each table can be any length.
template <size_t N>
const TResultLine* FindLine(const TResultLine (&lines)[N], int32_t result)
{
    const auto it = std::find_if(std::begin(lines), std::end(lines),
                                 [&](const TResultLine& l) { return l.Result == result; });
    return it == std::end(lines) ? nullptr : it;
}

// 9014's line by reason; {user} and {actor} stand for the two names.
struct TLeftMicLine {
    int16_t Reason;
    const char* Middle; // between the user and the actor; the line ends after it without an actor
    const char* End;    // after the actor, nullptr without one
};

// An entry with End puts the actor between Middle and End. For example, reason 3 with user "A(1)"
// and actor "B(2)" gives "A(1) 被 B(2) 强制下麦". Reason 13's Middle has no leading space.
constexpr TLeftMicLine kLeftMicLines[] = {
    {1, " 因上麦时间到下麦", nullptr},
    {2, " 因网络通讯差下麦", nullptr},
    {3, " 被 ", " 强制下麦"},
    {4, " 因 ", " 上麦而下麦"},
    {5, " 因为上排麦而下公麦", nullptr},
    {6, " 因为上排麦而下私麦", nullptr},
    {7, " 被 ", " 强制下私麦，邀请上公麦"},
    {8, " 因为上公麦而下私麦", nullptr},
    {9, " 因为上私麦而下公麦", nullptr},
    {10, " 因为上私麦而下排麦", nullptr},
    {11, " 因为上公麦而下排麦", nullptr},
    {12, " 被 ", " 由排麦抱上公麦"},
    {13, "因为公麦被关闭而强制下麦", nullptr},
};

// An unlisted reason gives the user followed by " 下麦成功", and the actor is dropped.
std::string LeftMicLine(int16_t reason, const std::string& user, const std::string& actor)
{
    for (const TLeftMicLine& line : kLeftMicLines)
        if (line.Reason == reason)
            return user + line.Middle + (line.End ? actor + line.End : std::string());
    return user + " 下麦成功";
}

// Reasons the leaving user's hall tab is told about.
bool LeftMicNeedsAttention(int16_t reason)
{
    // Only these five reasons make OnUserLeftMic call the hall's Attention, and only when the user
    // who left the mic is the local user.
    return reason == 1 || reason == 3 || reason == 7 || reason == 12 || reason == 13;
}

// Actor values in 9014 that stand for the system rather than a user: they are never looked up, and
// the name shown is "系统".
constexpr int32_t kSystemReLogin = -2;
// Unlike kSystemReLogin, this value adds no re-login suffix to the user's name.
constexpr int32_t kSystem = -3;

// A nickname carried by a message: without angle brackets, up to its first line break.
std::string MessageNickname(const std::string& nickname)
{
    std::string clean = StripAngleBrackets(nickname);
    // Without CR or LF, find_first_of returns npos, and substr keeps the whole string.
    return clean.substr(0, clean.find_first_of("\r\n"));
}

std::string NameAndNumber(const std::string& nickname, int32_t number)
{
    // The nickname is HTML-escaped before the number is added, so "A<b" with 7 becomes
    // "A&lt;b(7)".
    return EscapeHtml(nickname) + "(" + std::to_string(number) + ")";
}

bool IsPrivateMic(uint8_t state)
{
    // Assumes the private states are numbered contiguously from kPrivateAnyone to kPrivatePaid.
    return state >= micstate::kPrivateAnyone && state <= micstate::kPrivatePaid;
}

TMediaPanel Pri(int32_t number)
{
    return TMediaPanel::Private(number);
}

TMediaPanel Pub(int index)
{
    return TMediaPanel::Public(index);
}

} // namespace

// The timer's interval is set here, but the timer only starts in AttachMediaView.
TRoomMics::TRoomMics(IRoomCore& core, IChatFrameView& chat, IRoomHallLink& hall) : core_(core), chat_(chat), hall_(hall)
{
    Timer1.SetInterval(kTimerInterval);
    Timer1.OnTimer = [this](TTimer&) { Timer1Timer(); };
}

// Each registered code may also have handlers from other features, and the dispatcher runs them
// all. 8016 and 9005 both end in UserGone.
void TRoomMics::Register(TRoomDispatch& dispatch)
{
    dispatch.On<TMicRequestResult>([this](const TMicRequestResult& m) { OnMicRequestResult(m); });
    dispatch.On<TLocalSendAddress>([this](const TLocalSendAddress& m) { OnLocalSendAddress(m); });
    dispatch.On<TUserGotMic>([this](const TUserGotMic& m) { OnUserGotMic(m); });
    dispatch.On<TUserLeftMic>([this](const TUserLeftMic& m) { OnUserLeftMic(m); });
    dispatch.On<TPanelMode>([this](const TPanelMode& m) { OnPanelMode(m); });
    dispatch.On<TMicPositions>([this](const TMicPositions& m) { OnMicPositions(m); });
    dispatch.On<TMicAddress>([this](const TMicAddress& m) { OnMicAddress(m); });
    dispatch.On<TMicQueue>([this](const TMicQueue& m) {
        // The user list is read only when its count fits inside the bytes received.
        if (m.Fits())
            OnMicQueue(m.Users());
    });
    dispatch.On<TMicQueueList>([this](const TMicQueueList& m) {
        if (m.Fits())
            OnMicQueue(m.Users());
    });
    dispatch.On<TMicQueueResult>([this](const TMicQueueResult& m) {
        // Only result 1 is reported; any other result is silent.
        if (m.Result() == 1)
            core_.AddSystem(1, TChatScreen::Private, roomtext::kQueueMoveRefused);
    });
    dispatch.On<TMicQueueMoved>([this](const TMicQueueMoved& m) { OnMicQueueMoved(m); });
    dispatch.On<TTakeDownResult>([this](const TTakeDownResult& m) {
        // Each result table below maps a result to its line, and any result not in the table is
        // silent.
        if (const TResultLine* line = FindLine(kTakeDownResults, m.Result()))
            core_.AddSystem(line->Kind, TChatScreen::Private, line->Text);
    });
    dispatch.On<THoldUpResult>([this](const THoldUpResult& m) {
        if (const TResultLine* line = FindLine(kHoldUpResults, m.Result()))
            core_.AddSystem(line->Kind, TChatScreen::Private, line->Text);
    });
    dispatch.On<TAddMicTimeResult>([this](const TAddMicTimeResult& m) {
        if (const TResultLine* line = FindLine(kAddMicTimeResults, m.Result()))
            core_.AddSystem(line->Kind, TChatScreen::Private, line->Text);
    });
    dispatch.On<TTakenOffPrivateMic>([this](const TTakenOffPrivateMic& m) { OnTakenOffPrivateMic(m); });
    dispatch.On<TMicTimeAdded>([this](const TMicTimeAdded& m) { OnMicTimeAdded(m); });
    dispatch.On<TVideoClosed>([this](const TVideoClosed& m) { OnVideoClosed(m); });
    dispatch.On<TOneToOneRefused>([this](const TOneToOneRefused& m) { OnOneToOneRefused(m); });
    dispatch.On<TOneToOneRequested>([this](const TOneToOneRequested& m) { OnOneToOneRequested(m); });
    dispatch.On<TOneToOneAnswered>([this](const TOneToOneAnswered& m) { OnOneToOneAnswered(m); });
    dispatch.On<TOneToOneGranted>([this](const TOneToOneGranted& m) { OnOneToOneGranted(m); });
    dispatch.On<TPaidMicPrice>([this](const TPaidMicPrice& m) { OnPaidMicPrice(m); });
    dispatch.On<TPaidMicGiftFailed>([this](const TPaidMicGiftFailed& m) { OnPaidMicGiftFailed(m); });
    dispatch.On<TPaidMicEnded>([this](const TPaidMicEnded& m) { OnPaidMicEnded(m); });
    dispatch.On<TPrivateMicViewerLeft>([this](const TPrivateMicViewerLeft& m) { OnViewerLeft(m); });
    dispatch.On<TBannedFromPrivateMic>([this](const TBannedFromPrivateMic& m) { OnBannedFromPrivateMic(m); });
    dispatch.On<TViewerBanAnswer>([this](const TViewerBanAnswer& m) { OnViewerBanAnswer(m); });
    dispatch.On<TRecordRequested>([this](const TRecordRequested& m) { OnRecordRequested(m); });
    dispatch.On<TRecordAnswered>([this](const TRecordAnswered& m) { OnRecordAnswered(m); });
    dispatch.On<TUserLeft>([this](const TUserLeft& m) { UserGone(static_cast<int32_t>(m.UserNumber())); });
    dispatch.On<TKickNotice>([this](const TKickNotice& m) { UserGone(static_cast<int32_t>(m.User())); });
}

// Applies the mic menu mask at once and resets the mic-time mark, so the first timer tick does not
// count time from before the view existed.
void TRoomMics::AttachMediaView(IRoomMediaView& view)
{
    view_ = &view;
    RightsChanged();
    lastMicTimeTick_ = GetTickCount();
    Timer1.SetEnabled(true);
}

void TRoomMics::RightsChanged()
{
    // Without a view this does nothing, and the mask is applied when a view is attached.
    if (view_)
        view_->SetMicMenuMask(core_.Rights().MicMenuMask());
}

// Keeps the record's mic state and the public panel index together; -1 means that no public panel
// is the local user's.
void TRoomMics::SetMyMic(uint8_t state, int panelIndex)
{
    core_.EditLocalUser().SetMicState(state);
    myPanelIndex_ = panelIndex;
}

void TRoomMics::AskMicAddress(int32_t number)
{
    TMicAddressRequest request(core_.Identity());
    request.SetUser(static_cast<uint32_t>(number));
    core_.Send(request);
}

const TRoomUser* TRoomMics::Present(int32_t number) const
{
    // nullptr for a user who is not present; each notice handler stops there.
    return core_.Users().PresentUser(number);
}

std::string TRoomMics::Named(int32_t number, const std::string& nickname) const
{
    // The local user appears as "你", and others appear as name(number).
    return number == Me() ? "你" : NameAndNumber(nickname, number);
}

// --- Asking for a mic and leaving it ---

void TRoomMics::OnMicKind(int kind)
{
    // kNone stands for leaving: it works only while the record shows a mic, and otherwise a line
    // says there is nothing to leave.
    if (kind == micstate::kNone) {
        if (core_.LocalUser().MicState() != 0)
            LeaveMic();
        else
            core_.AddSystem(2, TChatScreen::Private, roomtext::kNotOnMicToLeave);
        return;
    }
    // Kinds 0 to 7 are bits of the rights' mic menu mask; a kind outside that range is refused
    // before the bit is tested. For example, mask 0x06 allows only kinds 1 and 2.
    if (kind < 0 || kind > 7 || !BitIsSet(core_.Rights().MicMenuMask(), static_cast<unsigned>(kind))) {
        core_.AddSystem(1, TChatScreen::Private, roomtext::kNoRights);
        return;
    }
    // Kinds other than the paid kind go out with gift 0 and count 0.
    if (kind != TMicRequest::kPaidKind) {
        RequestMic(static_cast<uint8_t>(kind), 0, 0);
        return;
    }
    // Without a view, or when the dialog is cancelled, no condition exists and nothing is sent.
    const auto condition = view_ ? view_->AskPaidMicCondition() : std::nullopt;
    // Both travel as 16-bit numbers.
    constexpr int32_t kMax = std::numeric_limits<int16_t>::max();
    // Gift and count must each lie in 1 to 32767; a count of 40000, for example, is dropped
    // without a line.
    if (condition && condition->Gift > 0 && condition->Count > 0 && condition->Gift <= kMax && condition->Count <= kMax)
        RequestMic(TMicRequest::kPaidKind, static_cast<int16_t>(condition->Gift),
                   static_cast<int16_t>(condition->Count));
}

void TRoomMics::RequestMic(uint8_t kind, int16_t gift, int16_t count)
{
    TMicRequest request(core_.Identity());
    request.SetMicKind(kind);
    request.SetGiftNumber(gift);
    request.SetGiftCount(count);
    // Tracked under the local user's number, which compiles only because TMicRequest's code is in
    // the tracked table.
    core_.SendTracked(request, Me());
}

void TRoomMics::LeaveMic()
{
    // The local user counts as on a mic if either the record's state or the panel index says so.
    if (core_.LocalUser().MicState() == 0 && myPanelIndex_ < 0) {
        core_.AddSystem(2, TChatScreen::Private, roomtext::kNotOnMic);
        return;
    }
    // The local state is cleared before the request goes out, without waiting for the server to
    // confirm.
    SetMyMic(0, -1);
    core_.Send(TLeaveMic(core_.Identity()));
}

void TRoomMics::OnMicRequestResult(const TMicRequestResult& m)
{
    if (const TResultLine* line = FindLine(kMicRequestResults, m.Result()))
        core_.AddSystem(line->Kind, TChatScreen::Private, line->Text);
}

void TRoomMics::OnLocalSendAddress(const TLocalSendAddress& m)
{
    // A queue place needs no sender; without a view nothing can be started.
    if (m.MicState() == micstate::kQueue || !view_)
        return;
    view_->SenderStart(m.MediaAddress(), m.MediaPort());
    // The sender's audio starts as the control frame's mic switch stands.
    view_->SenderSetAudio(!view_->MicClosed());
}

// --- The server's notices ---

void TRoomMics::StoreMic(int32_t number, uint8_t state, int32_t used, int32_t allowed)
{
    core_.Users().ChangeUser(number, [&](TRoomUser& user) {
        user.SetMicState(state);
        user.SetMicTimeUsed(used);
        user.SetMicTimeAllowed(allowed);
    });
}

void TRoomMics::OnUserGotMic(const TUserGotMic& m)
{
    const auto number = static_cast<int32_t>(m.UserNumber());
    const auto actor = static_cast<int32_t>(m.ActingUser());
    const TRoomUser* user = Present(number);
    const TRoomUser* acting = Present(actor);
    // Both the user and the actor must be present; otherwise nothing is shown, no panel changes
    // and the user's mic state is not stored.
    if (!user || !acting)
        return;
    const uint8_t state = m.MicState();
    const uint8_t previous = m.PreviousMicState();
    const std::string nickname = user->Nickname();
    chat_.AddMicState({actor, acting->Nickname()}, {number, nickname}, state, previous);
    // Attention goes to the hall when someone else moved the local user, or when a user who was in
    // the queue took a mic himself.
    if ((actor != number && number == Me()) || (previous == micstate::kQueue && actor == number))
        hall_.Attention();

    if (state == micstate::kPublic) {
        const int p = m.PanelIndex();
        // With no view PanelCount is 0, so every public notice ends here with kNoMicNumber, and
        // the user's new state is not stored.
        if (p < 0 || p >= (view_ ? view_->PanelCount() : 0)) {
            core_.AddSystem(2, TChatScreen::Public, roomtext::kNoMicNumber);
            return;
        }
        const TMediaPanel panel = Pub(p);
        // A panel that still shows an earlier broadcaster is cleared before the new stream starts.
        if (view_->BroadcasterId(panel) != 0)
            view_->ClearAV(panel);
        // A user who moves from a private mic to a public one loses his private panel.
        ClosePrivatePanel(number);
        if (number == Me()) {
            // own = true shows the local stream from the sender; the monitor and SetMyMic make
            // this panel the local user's.
            view_->StartAV(panel, number, true, m.MediaAddress(), m.MediaPort());
            view_->SenderSetAudio(!view_->MicClosed());
            view_->AddMonitor(panel);
            SetMyMic(micstate::kPublic, p);
            view_->SetAVOn(panel, true);
            view_->SetAudioOn(panel, !view_->MicClosed());
        } else {
            view_->StartAV(panel, number, false, m.MediaAddress(), m.MediaPort());
            view_->SetAVOn(panel, true);
            // A remote stream's audio follows the control frame's mute switch.
            view_->SetAudioOn(panel, !view_->Muted());
        }
    } else if (state == micstate::kQueue) {
        // Only the local record is set here; every user's entry in the list is updated by StoreMic
        // below.
        if (number == Me())
            core_.EditLocalUser().SetMicState(micstate::kQueue);
    } else if (IsPrivateMic(state)) {
        if (number == Me()) {
            // Only the user's own private mic is shown from the sender: a panel for another user
            // would carry the local stream under his name.
            if (view_ && !HasPrivatePanel(number)) {
                CreatePrivatePanel(number);
                const TMediaPanel panel = Pri(number);
                view_->StartAV(panel, number, true, m.MediaAddress(), m.MediaPort());
                view_->SenderSetAudio(!view_->MicClosed());
                view_->AddMonitor(panel);
                view_->SetAVOn(panel, true);
                view_->SetAudioOn(panel, !view_->MicClosed());
            }
            core_.EditLocalUser().SetMicState(state);
        } else if (state == micstate::kPrivatePaid && HasPrivatePanel(number)) {
            core_.AddSystem(0, TChatScreen::Private,
                            "用户" + NameAndNumber(nickname, number) + " 转为收费私麦15秒之后开始收费！");
        }
    }
    // Reached for every state except a public notice with a bad panel index.
    StoreMic(number, state, m.MicTimeUsed(), m.MicTimeAllowed());
}

void TRoomMics::OnUserLeftMic(const TUserLeftMic& m)
{
    const auto number = static_cast<int32_t>(m.UserNumber());
    const TRoomUser* user = Present(number);
    if (!user)
        return;
    const int32_t actor = m.ActingUser();
    const bool system = actor == kSystemReLogin || actor == kSystem;
    const TRoomUser* acting = system ? nullptr : Present(actor);
    if (!system && !acting)
        return;
    // For example, Ann (1234) with actor -2 gives "Ann(1234) 因重新登陆房间", and that text is also used
    // as the actor's name when the actor is the user.
    const std::string userName = Named(number, user->Nickname()) + (actor == kSystemReLogin ? " 因重新登陆房间" : "");
    std::string actorName;
    if (actor == number)
        actorName = userName;
    else if (system)
        actorName = "系统";
    else
        actorName = Named(actor, acting->Nickname());
    core_.AddSystem(0, TChatScreen::Public, LeftMicLine(m.Reason(), userName, actorName));
    if (LeftMicNeedsAttention(m.Reason()) && number == Me())
        hall_.Attention();

    // The state must be read before StoreMic clears it; a queue place had no panel, so nothing
    // more is done.
    const uint8_t previous = user->MicState();
    StoreMic(number, 0, 0, 0);
    if (previous == micstate::kQueue)
        return;
    const int p = m.PanelIndex();
    // A negative panel index means the user left a private mic.
    if (p < 0) {
        ClosePrivatePanel(number);
        return;
    }
    if (number == Me())
        myPanelIndex_ = -1;
    // The panel is cleared only if it still shows this user, so a newer broadcaster on the same
    // panel is left alone.
    if (view_ && p < view_->PanelCount() && view_->BroadcasterId(Pub(p)) == number) {
        StopOwnStream(Pub(p));
        view_->ClearAV(Pub(p));
    }
}

void TRoomMics::OnPanelMode(const TPanelMode& m)
{
    const int p = m.PanelIndex();
    // An index outside the view's panels is ignored.
    if (view_ && p >= 0 && p < view_->PanelCount())
        view_->SetPanelMode(Pub(p), m.PanelMode());
}

void TRoomMics::OnMicPositions(const TMicPositions& m)
{
    if (!m.Fits())
        return;
    for (const TMicEntry& entry : m.Entries())
        StoreMic(entry.UserNumber(), entry.MicState(), entry.MicTimeUsed(), entry.MicTimeAllowed());
}

void TRoomMics::OnMicAddress(const TMicAddress& m)
{
    const TMicEntry entry = m.Entry();
    const int32_t number = entry.UserNumber();
    // Absent users are ignored; for a present user the state is stored and the panel, if its index
    // is valid, receives the stream.
    if (!Present(number))
        return;
    StoreMic(number, entry.MicState(), entry.MicTimeUsed(), entry.MicTimeAllowed());
    const int p = entry.PanelIndex();
    if (view_ && p >= 0 && p < view_->PanelCount())
        view_->StartAV(Pub(p), number, false, entry.MediaAddress(), entry.MediaPort());
}

// --- The mic queue ---

void TRoomMics::OnMicQueue(const std::vector<uint32_t>& users)
{
    // The queue is rebuilt from scratch: every queue mark is cleared, then each listed number is
    // marked again.
    TUserManage& all = core_.Users();
    all.ClearMicQueue();
    for (const uint32_t number : users)
        all.ChangeUser(static_cast<int32_t>(number), [](TRoomUser& user) { user.SetMicState(micstate::kQueue); });
}

void TRoomMics::MoveInMicQueue(int32_t number, int row, TMoveDirec move)
{
    if (!core_.Rights().CanReorderMicQueue()) {
        core_.AddSystem(1, TChatScreen::Private, roomtext::kQueueMoveRefused);
        return;
    }
    const int count = core_.Users().MicQueueLength();
    const bool up = move == FirstUP || move == MoveUP;
    // Moves that cannot change anything are dropped without a request. With 3 users in the queue,
    // moving row 0 up or row 2 down sends nothing; FirstUP and MoveUP count as up, and every other
    // value counts as down.
    if (count < 2 || row < 0 || row >= count || (up && row == 0) || (!up && row == count - 1))
        return;
    TMoveInMicQueue request(core_.Identity());
    request.SetUser(static_cast<uint32_t>(number));
    request.SetQueueIndex(static_cast<uint32_t>(row));
    request.SetMove(static_cast<uint8_t>(move));
    core_.Send(request);
}

void TRoomMics::OnMicQueueMoved(const TMicQueueMoved& m)
{
    const auto actor = static_cast<int32_t>(m.ActingUser());
    const auto moved = static_cast<int32_t>(m.MovedUser());
    const TRoomUser* acting = Present(actor);
    if (!acting || !Present(moved))
        return;
    // The local list moves by the direction that the notice's position field carries.
    core_.Users().MoveInMicQueue(moved, static_cast<TMoveDirec>(m.NewPosition()));
    if (actor == Me())
        core_.AddSystem(2, TChatScreen::Private, roomtext::kQueueMoved);
    else
        core_.AddSystem(2, TChatScreen::Public,
                        "用户" + NameAndNumber(acting->Nickname(), actor) + roomtext::kQueueMoved);
}

// --- Taking users up and down, mic time ---

void TRoomMics::HoldMic(int32_t number)
{
    // The local user cannot take himself up or down.
    if (number == Me())
        return;
    if (!core_.Rights().MicHoldLevels().Permits()) {
        core_.AddSystem(1, TChatScreen::Private, roomtext::kNoRights);
        return;
    }
    const TRoomUser* user = Present(number);
    // A user on a public or private mic is taken down; an absent user, or one with no mic or a
    // queue place, gets a hold-up request, and the server's result line reports a refusal.
    if (user && user->MicState() != micstate::kNone && user->MicState() != micstate::kQueue) {
        TTakeDown request(core_.Identity());
        request.SetUser(static_cast<uint32_t>(number));
        core_.Send(request);
    } else {
        THoldUp request(core_.Identity());
        request.SetUser(static_cast<uint32_t>(number));
        core_.Send(request);
    }
}

void TRoomMics::OnTakenOffPrivateMic(const TTakenOffPrivateMic& m)
{
    const auto actor = static_cast<int32_t>(m.ActingUser());
    const auto number = static_cast<int32_t>(m.UserNumber());
    const TRoomUser* acting = Present(actor);
    const TRoomUser* user = Present(number);
    if (!acting || !user)
        return;
    // A non-zero result is a refusal, and its line is shown to the actor alone.
    if (m.Result() != 0) {
        const TResultLine* line = FindLine(kPrivateMicTakeDownRefusals, m.Result());
        if (line && actor == Me())
            core_.AddSystem(line->Kind, TChatScreen::Public, line->Text);
        return;
    }
    const std::string actorRef = NameAndNumber(acting->Nickname(), actor);
    const std::string userRef = NameAndNumber(user->Nickname(), number);
    // The wording depends on whether the local user was taken down, did the taking down, or only
    // watched.
    if (number == Me())
        core_.AddSystem(2, TChatScreen::Private, "你被 " + actorRef + " 抱下私麦!");
    else if (actor == Me())
        core_.AddSystem(2, TChatScreen::Private, "用户 " + userRef + " 被你抱下私麦!");
    else
        core_.AddSystem(2, TChatScreen::Public, "用户 " + userRef + " 被用户 " + actorRef + " 抱下私麦!");
    // Closing the panel also stops the sender when the panel was the local user's own.
    ClosePrivatePanel(number);
    core_.Users().ChangeUser(number, [](TRoomUser& u) { u.SetMicState(micstate::kNone); });
    if (number == Me())
        core_.EditLocalUser().SetMicState(micstate::kNone);
}

void TRoomMics::AddMicTime(int32_t number)
{
    // The checks go in order: rights, then presence, then whether the allowance has already
    // reached kFixedMicTime.
    if (number == Me())
        return;
    const TRoomUser* user = Present(number);
    if (!core_.Rights().CanAddMicTime())
        core_.AddSystem(1, TChatScreen::Private, roomtext::kNoRights);
    else if (!user)
        core_.AddSystem(1, TChatScreen::Private, roomtext::kMicTimeUserGone);
    else if (user->MicTimeAllowed() >= kFixedMicTime)
        core_.AddSystem(1, TChatScreen::Private, roomtext::kMicTimeFixed);
    else {
        TAddMicTime request(core_.Identity());
        request.SetUser(static_cast<uint32_t>(number));
        core_.Send(request);
    }
}

void TRoomMics::OnMicTimeAdded(const TMicTimeAdded& m)
{
    // The names come from the notice itself, cleaned by MessageNickname, rather than from the user
    // list.
    const std::string acting = Named(static_cast<int32_t>(m.ActingUser()), MessageNickname(m.ActingNickname()));
    const std::string holder = Named(static_cast<int32_t>(m.Holder()), MessageNickname(m.HolderNickname()));
    core_.AddSystem(0, TChatScreen::Public, acting + " 给 " + holder + " 增加5分钟麦时");
}

// Runs every kTimerInterval but acts only after kMicTimeUpdate ms. It adds the elapsed time to the
// used time of each active public broadcaster and shows the remainder. For example, used 60000,
// allowed 300000 and elapsed 1000 give used 61000 and 239000 ms left. An allowance of 0 or -1 is
// never counted down.
void TRoomMics::Timer1Timer()
{
    const uint32_t now = GetTickCount();
    const uint32_t elapsed = TickDiff(now, lastMicTimeTick_);
    if (elapsed < kMicTimeUpdate)
        return;
    if (view_) {
        for (int p = 0; p < view_->PanelCount(); ++p) {
            const TMediaPanel panel = Pub(p);
            if (!view_->ReceiverActive(panel))
                continue;
            const int32_t number = view_->BroadcasterId(panel);
            const TRoomUser* user = Present(number);
            if (!user || user->MicTimeAllowed() == 0 || user->MicTimeAllowed() == -1)
                continue;
            // The times come from the wire: any values, never an overflow.
            const int32_t used = Saturated(int64_t{user->MicTimeUsed()} + elapsed);
            const int32_t left = Saturated(int64_t{user->MicTimeAllowed()} - used);
            core_.Users().ChangeUser(number, [&](TRoomUser& u) { u.SetMicTimeUsed(used); });
            view_->SetMicTime(panel, left);
        }
    }
    // The mark moves on even without a view, so elapsed time does not pile up for a view attached
    // later.
    lastMicTimeTick_ = now;
}

void TRoomMics::OnVideoClosed(const TVideoClosed& m)
{
    const auto number = static_cast<int32_t>(m.UserNumber());
    // The local user's own video and absent users produce no line.
    if (number == Me() || !Present(number))
        return;
    core_.AddSystem(2, TChatScreen::Public,
                    "用户" + NameAndNumber(MessageNickname(m.Nickname()), number) + "关闭了视频");
}

// --- Switches and panel events ---

void TRoomMics::OnMicSwitch()
{
    // The mic switch drives the sender and the audio of every panel that shows the local user, his
    // private panel included.
    if (!view_)
        return;
    const bool on = !view_->MicClosed();
    view_->SenderSetAudio(on);
    for (int p = 0; p < view_->PanelCount(); ++p)
        if (view_->BroadcasterId(Pub(p)) == Me())
            view_->SetAudioOn(Pub(p), on);
    if (HasPrivatePanel(Me()))
        view_->SetAudioOn(Pri(Me()), on);
}

void TRoomMics::OnMuteSwitch()
{
    if (!view_)
        return;
    // Public receivers switch only their audio, while each open private panel has its whole
    // audio/video switched.
    const bool on = !view_->Muted();
    for (int p = 0; p < view_->PanelCount(); ++p)
        if (view_->ReceiverActive(Pub(p)))
            view_->SetAudioOn(Pub(p), on);
    for (const int32_t number : privatePanels_)
        view_->SetAVOn(Pri(number), on);
}

void TRoomMics::OnTurnOffAudio(const TMediaPanel& panel)
{
    // A panel's audio and AV buttons reach the sender only when the panel shows the local user.
    if (view_ && view_->BroadcasterId(panel) == Me())
        view_->SenderSetAudio(false);
}

void TRoomMics::OnTurnOnAudio(const TMediaPanel& panel)
{
    if (view_ && view_->BroadcasterId(panel) == Me())
        view_->SenderSetAudio(true);
}

void TRoomMics::OnTurnOffAV(const TMediaPanel& panel)
{
    if (!view_ || view_->BroadcasterId(panel) != Me())
        return;
    view_->SenderVideoEnabled(false);
    view_->SenderSetAudio(false);
}

void TRoomMics::OnTurnOnAV(const TMediaPanel& panel)
{
    if (!view_ || view_->BroadcasterId(panel) != Me())
        return;
    view_->SenderVideoEnabled(true);
    // Turning AV back on restores audio only while the mic switch is on.
    view_->SenderSetAudio(!view_->MicClosed());
}

void TRoomMics::OnChatWith(const TMediaPanel& panel)
{
    // Without a view the number is 0.
    const int32_t number = view_ ? view_->BroadcasterId(panel) : 0;
    const TRoomUser* user = Present(number);
    if (user && number != Me())
        chat_.SelectTarget(number, user->Nickname());
}

void TRoomMics::OnGiveMenu(const TMediaPanel& panel)
{
    const int32_t number = view_ ? view_->BroadcasterId(panel) : 0;
    const TRoomUser* user = Present(number);
    if (user && number != Me())
        view_->SetGiftReceiver(number, user->Nickname());
}

void TRoomMics::OnUserInfo(const TMediaPanel& panel)
{
    const int32_t number = view_ ? view_->BroadcasterId(panel) : 0;
    if (!Present(number) || number == Me())
        return;
    TUserInformationRequest request(core_.Identity());
    request.SetUser(static_cast<uint32_t>(number));
    // Tracked under the number of the user asked about.
    core_.SendTracked(request, number);
}

// --- Recording ---

void TRoomMics::OnStartRecordRequest(const TMediaPanel& panel)
{
    if (!view_)
        return;
    const int32_t number = view_->BroadcasterId(panel);
    // The local user's own panel is recorded at once, without asking anyone.
    if (number == Me()) {
        view_->StartRecording(panel);
        return;
    }
    const TRoomUser* user = Present(number);
    if (!user)
        return;
    TRecordRequest request(core_.Identity());
    request.SetUser(static_cast<uint32_t>(number));
    core_.Send(request);
    core_.AddSystem(0, TChatScreen::Private,
                    "你请求录制用户 " + NameAndNumber(user->Nickname(), number) + " 的视频，请等待应答！");
}

void TRoomMics::OnRecordRequested(const TRecordRequested& m)
{
    const auto requester = static_cast<int32_t>(m.Requester());
    // Only requests to record the local user from present requesters are answered; without a view
    // the consent is false.
    if (static_cast<int32_t>(m.UserToRecord()) != Me() || !Present(requester))
        return;
    TRecordAnswer answer(core_.Identity());
    answer.SetLocalMicState(core_.LocalUser().MicState());
    answer.SetRequestingUser(static_cast<uint32_t>(requester));
    answer.SetConsent(view_ && view_->RecordAllowed());
    core_.Send(answer);
}

void TRoomMics::OnRecordAnswered(const TRecordAnswered& m)
{
    const auto number = static_cast<int32_t>(m.AnsweringUser());
    const TRoomUser* user = Present(number);
    if (static_cast<int32_t>(m.Requester()) != Me() || !user)
        return;
    const std::string ref = NameAndNumber(user->Nickname(), number);
    if (!m.Consent()) {
        core_.AddSystem(0, TChatScreen::Private, "用户 " + ref + " 拒绝你的录制视频请求！");
        return;
    }
    // Only a public panel can be recorded here; a consent for anything else ends silently.
    if (!m.PublicPanel())
        return;
    const int p = PublicPanelOf(number);
    // The panel is looked up again, since the user may have moved since the request; no panel or a
    // failed start gives kRecordFailed.
    if (p >= 0 && view_->StartRecording(Pub(p)))
        core_.AddSystem(2, TChatScreen::Private, "用户" + ref + "同意你的录像请求，视频已经开始录制！");
    else
        core_.AddSystem(2, TChatScreen::Private, roomtext::kRecordFailed);
}

// --- Private panels and one-to-one connections ---

bool TRoomMics::HasPrivatePanel(int32_t number) const
{
    return std::find(privatePanels_.begin(), privatePanels_.end(), number) != privatePanels_.end();
}

int TRoomMics::PublicPanelOf(int32_t number) const
{
    // 0 marks an empty panel, so it is never searched for.
    if (!view_ || number == 0)
        return -1;
    for (int p = 0; p < view_->PanelCount(); ++p)
        if (view_->BroadcasterId(Pub(p)) == number)
            return p;
    return -1;
}

// The count before push_back is the new panel's place: with two open, it gets place 2. The new
// panel is set to mode 2.
void TRoomMics::CreatePrivatePanel(int32_t number)
{
    view_->CreatePrivatePanel(number, static_cast<int>(privatePanels_.size()));
    view_->SetPanelMode(Pri(number), 2);
    privatePanels_.push_back(number);
}

void TRoomMics::StopOwnStream(const TMediaPanel& panel)
{
    // Only the local user's own running stream is stopped; remote panels are left to ClearAV.
    if (view_->BroadcasterId(panel) == Me() && view_->SenderRunning()) {
        view_->RemoveMonitor(panel);
        view_->SenderStop();
    }
}

void TRoomMics::ClosePrivatePanel(int32_t number)
{
    // A user without a private panel is a no-op, which makes this safe to call on every notice.
    if (!HasPrivatePanel(number))
        return;
    StopOwnStream(Pri(number));
    view_->ClearAV(Pri(number));
    view_->FreePrivatePanel(number);
    std::erase(privatePanels_, number);
}

void TRoomMics::OnClosePanel(const TMediaPanel& panel)
{
    // Only private panels that privatePanels_ still lists are handled; public panels are ignored.
    if (panel.Kind != TMediaPanel::TKind::Private || !HasPrivatePanel(panel.Key))
        return;
    const int32_t number = panel.Key;
    std::erase(privatePanels_, number);
    // Closing one's own panel also leaves the mic, while closing someone else's tells the server
    // to stop sending it.
    if (number == Me()) {
        StopOwnStream(panel);
        LeaveMic();
    } else {
        TStopWatchingPrivateMic request(core_.Identity());
        request.SetMicOwner(static_cast<uint32_t>(number));
        core_.Send(request);
    }
    view_->FreePrivatePanel(number);
}

void TRoomMics::ConnectPrivateMic(int32_t number)
{
    // Every outcome shows a private line, including the final "asked" line after the request has
    // been sent.
    const auto refuse = [this](const char* text) { core_.AddSystem(2, TChatScreen::Private, text); };
    if (!core_.Rights().CanConnectPrivateMics())
        return refuse(roomtext::kConnectNoRights);
    if (HasPrivatePanel(number))
        return refuse(roomtext::kPrivateMicOpen);
    const TRoomUser* user = Present(number);
    if (!user)
        return;
    const TLocalUserInfo& me = core_.LocalUser();
    // Plain members, meaning member or guest level without a room role, may not connect to a
    // confirm-mode mic.
    const bool plainMember = (me.Level() == kMemberLevel || me.Level() == kGuestLevel) && me.RoomRole() == 0;
    // None, public and queue are refused with their own lines; any other state that is not a
    // private mic stops silently below.
    switch (user->MicState()) {
    case micstate::kPrivateConfirm:
        if (plainMember)
            return refuse(roomtext::kConfirmMicMember);
        break;
    case micstate::kNone: return refuse(roomtext::kConnectNoMic);
    case micstate::kPublic: return refuse(roomtext::kConnectPublic);
    case micstate::kQueue: return refuse(roomtext::kConnectQueued);
    default: break;
    }
    if (!IsPrivateMic(user->MicState()))
        return;
    TOneToOneRequest request(core_.Identity());
    request.SetUser(static_cast<uint32_t>(number));
    // Tracked under the mic owner's number.
    core_.SendTracked(request, number);
    refuse(roomtext::kConnectAsked);
}

void TRoomMics::OnOneToOneRefused(const TOneToOneRefused& m)
{
    if (const TResultLine* line = FindLine(kOneToOneRefusals, m.Reason()))
        core_.AddSystem(line->Kind, TChatScreen::Private, line->Text);
}

void TRoomMics::AddViewer(int32_t number, const std::string& nickname)
{
    // A number is listed only once, however often it is added.
    const bool listed = std::any_of(viewers_.begin(), viewers_.end(),
                                    [&](const TMicViewer& v) { return v.Number == number; });
    if (!listed)
        viewers_.push_back({number, nickname});
}

void TRoomMics::RemoveViewer(int32_t number)
{
    std::erase_if(viewers_, [&](const TMicViewer& v) { return v.Number == number; });
}

void TRoomMics::OnOneToOneRequested(const TOneToOneRequested& m)
{
    const auto requester = static_cast<int32_t>(m.RequestingUser());
    const TRoomUser* user = Present(requester);
    if (!user)
        return;
    // The dialog is shown only while the local user holds a confirm-mode private mic and the
    // notice asks for confirmation; otherwise the requester becomes a viewer at once.
    if (view_ && core_.LocalUser().MicState() == micstate::kPrivateConfirm && m.NeedsConfirmation()) {
        view_->AskConnection(requester, user->Nickname(), [this, requester](bool accept) {
            // The answer goes out whether it is yes or no; only a yes adds a viewer.
            TOneToOneAnswer answer(core_.Identity());
            answer.SetRequestingUser(static_cast<uint32_t>(requester));
            answer.SetAccept(accept);
            core_.Send(answer);
            // The requester may have left while the dialog was open.
            const TRoomUser* still = Present(requester);
            if (accept && still)
                AddViewer(requester, still->Nickname());
        });
        return;
    }
    AddViewer(requester, user->Nickname());
}

void TRoomMics::OnOneToOneAnswered(const TOneToOneAnswered& m)
{
    const auto number = static_cast<int32_t>(m.AnsweringUser());
    const TRoomUser* user = Present(number);
    if (static_cast<int32_t>(m.Requester()) != Me() || !user)
        return;
    core_.AddSystem(2, TChatScreen::Private,
                    "用户" + NameAndNumber(user->Nickname(), number) +
                        (m.Accepted() ? "同意你的单连视频请求" : "拒绝你的单连视频请求"));
}

void TRoomMics::OnOneToOneGranted(const TOneToOneGranted& m)
{
    const auto owner = static_cast<int32_t>(m.MicOwner());
    // Every panel is a receiver of its own: only a present mic owner gets one.
    if (static_cast<int32_t>(m.Requester()) != Me() || !view_ || !Present(owner))
        return;
    // An open panel for this owner keeps its one receiver, and the grant only produces a line.
    if (HasPrivatePanel(owner)) {
        core_.AddSystem(2, TChatScreen::Private, roomtext::kPrivateMicOpen);
        return;
    }
    core_.AddSystem(2, TChatScreen::Private, roomtext::kConnected);
    // The panel is created before its audio and stream are set, since both act on it.
    CreatePrivatePanel(owner);
    view_->SetAudioOn(Pri(owner), !view_->Muted());
    view_->StartAV(Pri(owner), owner, false, m.MediaAddress(), m.MediaPort());
}

void TRoomMics::OnPaidMicPrice(const TPaidMicPrice& m)
{
    const TGift* gifts = core_.Users().GiftCatalogue();
    const TGiftRecord* gift = gifts ? gifts->FindGift(m.GiftNumber()) : nullptr;
    // Without a view, or with a gift missing from the catalogue, nothing is asked and nothing is
    // sent.
    if (!view_ || !gift)
        return;
    const std::string question = "查看该用户私麦,需要向其赠送[" + std::to_string(m.GiftCount()) + "]个[" +
                                 Trim(gift->Name()) + "]";
    // The request is built now and copied into the callback, so it is sent only on yes.
    TWatchPaidMic request(core_.Identity());
    request.SetMicOwner(m.MicOwner());
    request.SetGiftNumber(m.GiftNumber());
    request.SetGiftCount(m.GiftCount());
    view_->Confirm(roomtext::kPaidMicCaption, question, [this, request] { core_.Send(request); });
}

void TRoomMics::OnPaidMicGiftFailed(const TPaidMicGiftFailed& m)
{
    const TResultLine* line = FindLine(kPaidMicGiftFailures, m.Reason());
    if (!line)
        return;
    core_.AddSystem(line->Kind, TChatScreen::Private, line->Text);
    // The gift frame shows the balance the local user's record keeps.
    if (m.Reason() == 19)
        core_.EditLocalUser().SetCoins(m.Coins());
}

void TRoomMics::OnPaidMicEnded(const TPaidMicEnded& m)
{
    if (static_cast<int32_t>(m.Viewer()) != Me())
        return;
    const auto owner = static_cast<int32_t>(m.MicOwner());
    ClosePrivatePanel(owner);
    core_.AddSystem(2, TChatScreen::Private,
                    "用户因虚拟币不够而无法继续观看" + NameAndNumber(MessageNickname(m.OwnerNickname()), owner) +
                        "的收费私麦");
}

void TRoomMics::OnMyPrivateMic()
{
    // Any state not above kPublic gives a line instead of the viewer list.
    if (core_.LocalUser().MicState() <= micstate::kPublic) {
        core_.AddSystem(2, TChatScreen::Private, roomtext::kNoPrivateMic);
        return;
    }
    if (!view_)
        return;
    // The ban only sends the request; the viewer is removed when the answer arrives.
    view_->ShowViewers(viewers_, [this](int32_t number) {
        TBanPrivateMicViewer request(core_.Identity());
        request.SetViewer(static_cast<uint32_t>(number));
        core_.Send(request);
    });
}

void TRoomMics::OnViewerLeft(const TPrivateMicViewerLeft& m)
{
    // A viewer who stops watching leaves the list that the ban dialog shows.
    RemoveViewer(static_cast<int32_t>(m.Viewer()));
}

void TRoomMics::OnBannedFromPrivateMic(const TBannedFromPrivateMic& m)
{
    const auto owner = static_cast<int32_t>(m.MicOwner());
    const TRoomUser* user = Present(owner);
    // Only a ban on the local user by a present owner closes that owner's panel.
    if (static_cast<int32_t>(m.BannedUser()) != Me() || !user)
        return;
    ClosePrivatePanel(owner);
    core_.AddSystem(2, TChatScreen::Private,
                    "用户 " + NameAndNumber(user->Nickname(), owner) + " 禁止你观看他(她)的私麦");
}

void TRoomMics::OnViewerBanAnswer(const TViewerBanAnswer& m)
{
    const auto number = static_cast<int32_t>(m.Viewer());
    // Result 1 is a refusal; any other result removes the viewer from the list.
    if (m.Result() == 1)
        core_.AddSystem(0, TChatScreen::Private,
                        "【系统】：您不能禁止用户 " + NameAndNumber(MessageNickname(m.ViewerNickname()), number) +
                            " 观看您的私麦");
    else
        RemoveViewer(number);
}

// --- Users going, leaving the room ---

void TRoomMics::UserGone(int32_t number)
{
    // A departed user loses his viewer entry, his private panel and any public panel that shows
    // him.
    RemoveViewer(number);
    ClosePrivatePanel(number);
    const int p = PublicPanelOf(number);
    if (p >= 0) {
        StopOwnStream(Pub(p));
        view_->ClearAV(Pub(p));
    }
}

void TRoomMics::LeaveRoom()
{
    // The timer stops first so that no tick touches panels as they are cleared. Private panels are
    // freed newest first, then public panels are cleared, and the local user's stream is stopped
    // along the way.
    Timer1.SetEnabled(false);
    if (view_) {
        for (auto it = privatePanels_.rbegin(); it != privatePanels_.rend(); ++it) {
            if (*it == Me()) {
                StopOwnStream(Pri(*it));
                if (HoldsMic())
                    LeaveMic();
            }
            view_->ClearAV(Pri(*it));
            view_->FreePrivatePanel(*it);
        }
        privatePanels_.clear();
        for (int p = 0; p < view_->PanelCount(); ++p) {
            const int32_t number = view_->BroadcasterId(Pub(p));
            if (number == 0)
                continue;
            if (number == Me()) {
                StopOwnStream(Pub(p));
                if (HoldsMic())
                    LeaveMic();
            }
            view_->ClearAV(Pub(p));
        }
        // Any sender still running after the panels are cleared is stopped outright.
        if (view_->SenderRunning())
            view_->SenderStopAll();
    }
    // This covers a mic with no panel, such as a queue place, and a room left without a view.
    if (HoldsMic())
        LeaveMic();
}

} // namespace vlk
