/*
 * Runs one entered room's session. The constructor connects the signalling session's tick and
 * dispatch hooks, then registers handlers for the room's own commands before the chat, mic and
 * administration controllers add theirs. EnterRoom picks the server port from the room's line,
 * opens the channel and starts the queue. Each tick first runs OnTick, which sends keep-alives and
 * closes the room after a long silence. Incoming messages pass through DispatchCommand. Rights are
 * rebuilt from the local user's records and the crown, and pushed to the users and mics whenever
 * either changes.
 */
#include "room/RoomSession.h"

#include "base/DebugLog.h"
#include "chat/ChatSanitizer.h"
#include "net/Encrypt.h"
#include "room/SessionMessagesIn.h"
#include "room/SessionMessagesOut.h"
#include "shell/NetHelpers.h"
#include "shell/TextHelpers.h"

namespace vlk {

TRoomSession::TRoomSession(std::string appPath, uint32_t clientId, IChatFrameView& chatView, IRoomHallLink& hall,
                           TUserManageSources sources, std::unique_ptr<TUDP> endpoint)
    : appPath_(std::move(appPath)), clientId_(clientId), chatView_(chatView), hall_(hall),
      channel_(std::move(endpoint)), signalling_(channel_, Cipher(), kQueueInterval),
      users_(chatView, *this, std::move(sources)), chat_(*this, chatView, hall, appPath_), mics_(*this, chatView, hall),
      admin_(*this), gifts_(*this), lastAckTick_(GetTickCount())
{
    // A tracked request that never gets its answer is reported as a kind-2 system line on the
    // private screen.
    overTime_.SetExpiryHandler([this](const std::string& text) { AddSystem(2, TChatScreen::Private, text); });
    // OnTick runs before each message is taken from the queue, and it returns false once the room
    // is closing.
    signalling_.BeforeDrain = [this] { return OnTick(); };
    // Sender address and port are dropped, so every delivered message reaches DispatchCommand the
    // same way.
    signalling_.OnDispatch = [this](const std::vector<uint8_t>& message, uint32_t, uint16_t) {
        DispatchCommand(message);
    };
    // The room's own commands first: on entering, the tag and the welcome lines come before what
    // the features add.
    dispatch_.On<TKeepAliveAck>([this](const TKeepAliveAck& ack) { OnKeepAliveAck(ack); });
    dispatch_.On<TEnterAck>([this](const TEnterAck& ack) { OnEnterAck(ack); });
    dispatch_.On<TUserListPage>([this](const TUserListPage& page) { users_.UserListPage(page); });
    dispatch_.On<TUserEntered>([this](const TUserEntered& entered) { users_.UserEntered(entered); });
    dispatch_.On<TUserLeft>(
        [this](const TUserLeft& left) { users_.UserLeft(static_cast<int32_t>(left.UserNumber())); });
    chat_.Register(dispatch_);
    mics_.Register(dispatch_);
    admin_.Register(dispatch_);
}

TRoomSession::~TRoomSession()
{
    // Leave does nothing for a room that was never entered or already left, so destroying an
    // unused session sends nothing.
    Leave();
}

void TRoomSession::EnterRoom(const TLocalUserInfo& localUser, const TRoomInfo& room)
{
    localUser_ = localUser;
    room_ = room;
    const int16_t line = room_.Line();
    serverPort_ = line >= 1 && line <= 3 ? kLinePorts[line - 1] : 0;
    // The user manager gets the local user and rights before the queue starts, so they are set
    // before any message can be handled.
    RightsChanged();
    channel_.BindAddress = BindAddress;
    channel_.SetActive(true);
    entered_ = true;
    signalling_.Start();
    SendEnterRoom();
}

void TRoomSession::Leave()
{
    // The short-circuit sets left_ only after entering, so a Leave before entering still lets a
    // later one run.
    if (!entered_ || std::exchange(left_, true))
        return;
    // The queue stops first so no handler runs during leaving; the channel closes last because
    // Send drops everything once it is inactive.
    signalling_.Stop();
    mics_.LeaveRoom();
    SendLeaveRoom();
    channel_.SetActive(false);
}

void TRoomSession::DoPackRecv(uint32_t address, uint16_t port, const uint8_t* data, size_t length)
{
    signalling_.DoPackRecv(address, port, data, length);
}

void TRoomSession::DoQueueTimer()
{
    signalling_.DoQueueTimer();
}

bool TRoomSession::OnTick()
{
    overTime_.CheckExpired();
    if (++keepAliveTag_ > kKeepAliveTicks) {
        SendKeepAlive();
        keepAliveTag_ = 0;
        // Silence is checked only on keep-alive ticks, so the room closes at the first keep-alive
        // after 300000 ms without an ack.
        if (TickDiff(GetTickCount(), lastAckTick_) > kSilenceLimit) {
            // Stopping the queue and returning false keeps further messages from being handled
            // while the hall closes the room.
            signalling_.Stop();
            ExitRoom(roomtext::kNetworkTimeout);
            return false;
        }
    }
    return true;
}

void TRoomSession::Send(const TMessage& message)
{
    // Nothing goes out before entering or after leaving: the channel is closed then.
    if (!channel_.Active())
        return;
    signalling_.SendCommand(ServerAddress(), serverPort_, message.size(), message.data());
}

void TRoomSession::SendAndTrack(const TMessage& request, int32_t tag)
{
    Send(request);
    // The wait is registered after sending, under the request's code and the caller's tag.
    overTime_.Register(request.Code(), tag);
}

void TRoomSession::SendKeepAlive()
{
    Send(TKeepAlive(Identity()));
}

void TRoomSession::SendEnterRoom()
{
    // The enter request carries an empty connection tag; the TEnterAck's tag is what Identity uses
    // afterwards.
    TEnterRoom enter(MakeRoomIdentity(localUser_, room_, {}));
    enter.SetClientID(clientId_);
    enter.SetMacAddress(GetMacAddress());
    Send(enter);
}

void TRoomSession::SendLeaveRoom()
{
    Send(TLeaveRoom(Identity()));
}

void TRoomSession::ExitRoom(const std::string& reason)
{
    DebugLog().info("leaving room {}: {}", room_.RoomNumber(), reason);
    hall_.ExitRoom(reason);
}

void TRoomSession::AddSystem(int kind, TChatScreen screen, const std::string& text)
{
    chatView_.AddSystem(kind, screen, text);
}

TRoomRights TRoomSession::GetRights() const
{
    TRoomRights rights = TRoomRights::Combine(localUser_.LevelRights(), localUser_.RoleRights());
    const int32_t me = localUser_.UserNumber();
    // A local user numbered 0 never gets crown rights; someone who is both King and Queen gets
    // both crown records merged in.
    if (me != 0 && me == crown_.King)
        rights = TRoomRights::Combine(rights, crown_.KingRights);
    if (me != 0 && me == crown_.Queen)
        rights = TRoomRights::Combine(rights, crown_.QueenRights);
    return rights;
}

void TRoomSession::RightsChanged()
{
    users_.SetLocalUser(localUser_.UserNumber(), GetRights());
    mics_.RightsChanged();
}

void TRoomSession::SetCrown(const TCrown& crown)
{
    crown_ = crown;
    users_.SetKingID(crown.King);
    users_.SetQueenID(crown.Queen);
    // Before entering, the crown is only stored, and EnterRoom's RightsChanged applies it.
    if (entered_)
        RightsChanged();
}

void TRoomSession::OnKeepAliveAck(const TKeepAliveAck& ack)
{
    // Each ack resets the clock that OnTick's silence check measures from.
    lastAckTick_ = GetTickCount();
    tag_ = ack.Tag();
}

std::string TRoomSession::WelcomeLine(const char* picture, const std::string& text) const
{
    // The room's owner writes the texts and the style: they reach every visitor as text in a
    // harmless style.
    return "<img src=\"" + appPath_ + picture + "\" /><font style=\"" + EscapeHtml(SafeStyle(room_.TextStyle())) +
           "\">" + ServerTextToHtml(text) + "</font><br />";
}

void TRoomSession::OnEnterAck(const TEnterAck& ack)
{
    tag_ = ack.Tag();
    // The welcome text and the notice each appear only when not blank after trimming, welcome
    // first.
    if (!Trim(room_.WelcomeText()).empty())
        chatView_.AddPrivateHTML(WelcomeLine("Picture/Room/Welcome.gif", room_.WelcomeText()));
    if (!Trim(room_.Notice()).empty())
        chatView_.AddPrivateHTML(WelcomeLine("Picture/Room/Node.gif", room_.Notice()));
}

void TRoomSession::DispatchCommand(const std::vector<uint8_t>& message)
{
    overTime_.RemoveAnswer(message.data(), message.size());
    dispatch_.Dispatch(message.data(), message.size());
}

} // namespace vlk
