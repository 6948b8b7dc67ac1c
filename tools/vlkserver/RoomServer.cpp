/*
 * Serves one line's rooms over one UDP endpoint. Handle decodes each datagram by its command code,
 * and most handlers first find the sender as a present member of the named room, by connection tag
 * through Sender or without it through UntaggedSender, then act through that THostedRoom or its
 * mics. Entering takes two requests: the room information request checks the hall session, room
 * password and capacity and records an admission keyed by hall key and room, which the enter
 * request must consume within kAdmissionLife. Wrong passwords are counted per room and user, with
 * a lockout, and a sweep timer drops idle presences and expires admissions and counts.
 */
#include "RoomServer.h"

#include "base/DateTime.h"
#include "base/DebugLog.h"
#include "net/Envelope.h"
#include "room/MicMessagesIn.h"
#include "room/RoomInfo.h"
#include "room/SessionMessagesIn.h"

namespace vlk::server {

namespace {

// The room's record as the hall hands it to the room window.
TRoomInfo MakeRoomInfo(THostedRoom& hosted, uint32_t serverAddress)
{
    const TRoomConfig& room = hosted.Config();
    TRoomInfo info;
    info.SetRoomNumber(room.Number);
    info.SetRoomName(room.Name);
    info.SetRoomType(room.Type);
    info.SetOwnerNumber(room.Owner);
    info.SetPassword(room.Password);
    info.SetLine(static_cast<int16_t>(room.Line));
    info.SetNotice(room.Notice);
    info.SetWelcomeText(room.Welcome);
    info.SetPublicMicCount(room.PublicMics);
    info.SetMaxUsers(room.MaxUsers);
    info.SetMinEnterCoins(room.MinCoins);
    info.SetGiftDisplayInterval(room.GiftInterval);
    info.SetGiftsPerStep(room.GiftsPerStep);
    info.SetChatPermissions(room.ChatPermissions);
    // The public mics the console has not closed are open; none of them free.
    int32_t micFlags = 0;
    for (int mic = 0; mic < room.PublicMics; ++mic)
        if (hosted.Mics().IsOpen(static_cast<int16_t>(mic)))
            micFlags |= 1 << (2 * mic);
    info.SetMicFlags(micFlags);
    info.SetFreeMicMinutes(room.FreeMicMinutes);
    // Only as many links as both the room's list and the record's kLinks slots allow; extra links
    // are dropped.
    for (size_t i = 0; i < room.Links.size() && i < TRoomInfo::kLinks; ++i) {
        info.SetLinkCaption(i, room.Links[i].Caption);
        info.SetLinkAddress(i, room.Links[i].Url);
    }
    info.SetChatInterval(room.ChatInterval);
    info.SetTextStyle(room.TextStyle);
    info.SetServerAddress(serverAddress);
    info.SetHallValue(RoomLinePort(room.Line));
    return info;
}

// The chat refusal reasons.
constexpr int32_t kPublicRefused = 1, kWhisperRefused = 2;

// Whether the room's chat permissions let the member say the line; a room role may say anything.
bool MaySay(const TRoomMember& member, const TRoomConfig& room, bool whisper)
{
    // Any room role skips the permission bits entirely, whatever the member's level.
    if (member.Role != roomrole::kNone)
        return true;
    const bool guest = member.Level == kGuestLevel;
    // A guest is judged by the guest bits, anyone else by the member bits; e.g. a guest's whisper
    // needs kGuestsChatPrivate set in ChatPermissions.
    const int32_t needed = guest ? (whisper ? TRoomInfo::kGuestsChatPrivate : TRoomInfo::kGuestsChatPublic)
                                 : (whisper ? TRoomInfo::kMembersChatPrivate : TRoomInfo::kMembersChatPublic);
    return (room.ChatPermissions & needed) != 0;
}

// Erases the entry of a bounded table whose tick, as `tickOf` reads it, lies furthest back.
template <class Table, class TickOf>
void EraseStalest(Table& table, uint32_t now, TickOf tickOf)
{
    // The table must not be empty, since begin() is read before any check; both callers call it
    // only when the table is at its bound. Only a strictly larger age replaces the pick, so on a
    // tie the entry first in table order goes.
    auto stalest = table.begin();
    for (auto it = table.begin(); it != table.end(); ++it)
        if (TickDiff(now, tickOf(it->second)) > TickDiff(now, tickOf(stalest->second)))
            stalest = it;
    table.erase(stalest);
}

} // namespace

TRoomServer::TRoomServer(const TServerConfig& config, int32_t line, TOnlineUsers& online,
                         std::unique_ptr<TUDP> endpoint)
    : DateTimeNow(NowDateTime), config_(config), line_(line), online_(online), server_(std::move(endpoint)),
      random_(std::random_device{}())
{
    server_.OnMessage = [this](const std::vector<uint8_t>& message, uint32_t address, uint16_t port) {
        Handle(message, address, port);
    };
    sweepTimer_.SetInterval(kSweepInterval);
    sweepTimer_.OnTimer = [this](TTimer&) { Sweep(); };
    // The media address and port come from the configuration, the port indexed by line_ - 1, so
    // lines count from 1 and MediaPorts needs an entry for this line.
    Media.Address = config_.ListenAddress;
    Media.Port = config_.MediaPorts[static_cast<size_t>(line_ - 1)];
    // Only rooms configured for this line are hosted; each gets references to this server's
    // endpoint, random generator and Media, so the rooms depend on this object staying alive.
    for (const TRoomConfig& room : config_.Rooms)
        if (room.Line == line_)
            rooms_.try_emplace(room.Number, room, server_, random_, Media);
}

void TRoomServer::Start()
{
    // The sweep timer starts only here, so idle presences and stale admissions are kept until
    // Start has run.
    server_.Open(config_.ListenAddress, Port());
    sweepTimer_.SetEnabled(true);
    std::string hosted;
    for (const auto& [number, room] : rooms_)
        hosted += (hosted.empty() ? " " : ", ") + std::to_string(number);
    DebugLog().info("room server of line {} on {}, rooms:{}", line_, Peer(config_.ListenAddress, Port()),
                    hosted.empty() ? " none" : hosted);
}

void TRoomServer::Stop()
{
    // The timer is stopped before the endpoint closes, so no sweep runs against a closed server.
    sweepTimer_.SetEnabled(false);
    server_.Close();
}

void TRoomServer::Handle(const std::vector<uint8_t>& message, uint32_t address, uint16_t port)
{
    // parsed stays false when ParseAndRun could not decode the message, which is logged as
    // malformed after the switch; unknown codes return from the default branch and are logged only
    // as ignored.
    const int32_t code = CommandCode(message.data(), message.size());
    bool parsed = false;
    try {
        switch (code) {
        case TRoomInfoRequest::kCode:
            parsed = ParseAndRun<TRoomInfoRequest>(message,
                                                   [&](const TRoomInfoRequest& m) { OnRoomInfo(m, address, port); });
            break;
        case TEnterRoom::kCode:
            parsed = ParseAndRun<TEnterRoom>(message, [&](const TEnterRoom& m) { OnEnter(m, address, port); });
            break;
        case TKeepAlive::kCode:
            parsed = ParseAndRun<TKeepAlive>(message, [&](const TKeepAlive& m) { OnKeepAlive(m, address, port); });
            break;
        case TLeaveRoom::kCode:
            parsed = ParseAndRun<TLeaveRoom>(message, [&](const TLeaveRoom& m) { OnLeave(m, address, port); });
            break;
        case TChat::kCode:
            parsed = ParseAndRun<TChat>(message, [&](const TChat& m) { OnChat(m, address, port); });
            break;
        case TFunWord::kCode:
            parsed = ParseAndRun<TFunWord>(message, [&](const TFunWord& m) { OnFunWord(m, address, port); });
            break;
        case TDice::kCode:
            parsed = ParseAndRun<TDice>(message, [&](const TDice& m) { OnDice(m, address, port); });
            break;
        case TMicRequest::kCode:
            parsed = ParseAndRun<TMicRequest>(message, [&](const TMicRequest& m) {
                WithSender(m, address, port, [&](THostedRoom& room, const TRoomMember& sender) {
                    room.Mics().Request(sender, m.MicKind());
                });
            });
            break;
        case TLeaveMic::kCode:
            parsed = ParseAndRun<TLeaveMic>(message, [&](const TLeaveMic& m) {
                WithSender(m, address, port, [](THostedRoom& room, const TRoomMember& sender) {
                    // The sender is both the user leaving and the acting user.
                    room.Mics().Leave(sender.Number, sender.Number, TRoomMics::kLeft);
                });
            });
            break;
        case TTakeDown::kCode:
            parsed = ParseAndRun<TTakeDown>(message, [&](const TTakeDown& m) {
                WithSender(m, address, port, [&](THostedRoom& room, const TRoomMember& sender) {
                    room.Mics().TakeDown(sender, static_cast<int32_t>(m.User()));
                });
            });
            break;
        case THoldUp::kCode:
            parsed = ParseAndRun<THoldUp>(message, [&](const THoldUp& m) {
                WithSender(m, address, port, [&](THostedRoom& room, const TRoomMember& sender) {
                    room.Mics().HoldUp(sender, static_cast<int32_t>(m.User()));
                });
            });
            break;
        case TAddMicTime::kCode:
            parsed = ParseAndRun<TAddMicTime>(message, [&](const TAddMicTime& m) {
                WithSender(m, address, port, [&](THostedRoom& room, const TRoomMember& sender) {
                    room.Mics().AddTime(sender, static_cast<int32_t>(m.User()));
                });
            });
            break;
        case TMoveInMicQueue::kCode:
            parsed = ParseAndRun<TMoveInMicQueue>(message, [&](const TMoveInMicQueue& m) {
                WithSender(m, address, port, [&](THostedRoom& room, const TRoomMember& sender) {
                    room.Mics().MoveInQueue(sender, static_cast<int32_t>(m.User()), m.Move());
                });
            });
            break;
        case TOneToOneRequest::kCode:
            parsed = ParseAndRun<TOneToOneRequest>(message, [&](const TOneToOneRequest& m) {
                WithSender(m, address, port, [&](THostedRoom& room, const TRoomMember& sender) {
                    room.Mics().Connect(sender, static_cast<int32_t>(m.User()));
                });
            });
            break;
        case TOneToOneAnswer::kCode:
            parsed = ParseAndRun<TOneToOneAnswer>(message, [&](const TOneToOneAnswer& m) {
                // The answer, stop-watching and ban requests find their sender through
                // UntaggedSender, without the connection tag check.
                WithUntaggedSender(m, address, port, [&](THostedRoom& room, const TRoomMember& sender) {
                    room.Mics().Answer(sender.Number, static_cast<int32_t>(m.RequestingUser()), m.Accept());
                });
            });
            break;
        case TStopWatchingPrivateMic::kCode:
            parsed = ParseAndRun<TStopWatchingPrivateMic>(message, [&](const TStopWatchingPrivateMic& m) {
                WithUntaggedSender(m, address, port, [&](THostedRoom& room, const TRoomMember& sender) {
                    room.Mics().StopWatching(sender.Number, static_cast<int32_t>(m.MicOwner()));
                });
            });
            break;
        case TBanPrivateMicViewer::kCode:
            parsed = ParseAndRun<TBanPrivateMicViewer>(message, [&](const TBanPrivateMicViewer& m) {
                WithUntaggedSender(m, address, port, [&](THostedRoom& room, const TRoomMember& sender) {
                    room.Mics().BanViewer(sender.Number, static_cast<int32_t>(m.Viewer()));
                });
            });
            break;
        case TMicAddressRequest::kCode:
            parsed = ParseAndRun<TMicAddressRequest>(message, [&](const TMicAddressRequest& m) {
                OnMicAddress(m, address, port);
            });
            break;
        case TRecordRequest::kCode:
            parsed = ParseAndRun<TRecordRequest>(message, [&](const TRecordRequest& m) {
                WithSender(m, address, port, [&](THostedRoom& room, const TRoomMember& sender) {
                    // Asked of the user to be recorded, whose answer comes back as 81015.
                    TRecordRequested asked;
                    // The request reaches the user to be recorded only when that user is present
                    // in the room; SendTo is given the raw number.
                    asked.SetRequester(static_cast<uint32_t>(sender.Number));
                    asked.SetUserToRecord(m.User());
                    room.SendTo(static_cast<int32_t>(m.User()), asked);
                });
            });
            break;
        case TRecordAnswer::kCode:
            parsed = ParseAndRun<TRecordAnswer>(message,
                                                [&](const TRecordAnswer& m) { OnRecordAnswer(m, address, port); });
            break;
        default: DebugLog().debug("line {}: ignored command {} from {}", line_, code, Peer(address, port)); return;
        }
    } catch (const std::exception& e) {
        DebugLog().debug("line {}: command {} from {} dropped: {}", line_, code, Peer(address, port), e.what());
        return;
    }
    if (!parsed)
        DebugLog().debug("line {}: malformed command {} ({} bytes) from {}", line_, code, message.size(),
                         Peer(address, port));
}

void TRoomServer::OnRoomInfo(const TRoomInfoRequest& m, uint32_t address, uint16_t port)
{
    TRoomInfoAnswer answer;
    answer.SetRoomID(m.RoomID());
    // Even a refusal names this server: the client sends its retry with a room password there.
    answer.SetServerAddress(config_.ListenAddress);
    answer.SetServerPort(Port());
    // Checked in order room, session, password, capacity, and only the first failure is reported.
    THostedRoom* room = Room(m.RoomID());
    const TOnlineUser* user = online_.Find(m.HallKey(), m.UserID());
    // The session first: whoever has none learns nothing about the room password.
    if (!room)
        answer.SetErrorText(roomtext::kNoSuchRoom);
    else if (!user)
        answer.SetErrorText(roomtext::kNotLoggedIn);
    else if (!PasswordAccepted(room->Config(), *user, m.RoomPassword(), address))
        answer.SetErrorText(TRoomInfoAnswer::kWrongPassword);
    else if (!room->HasRoomFor(user->RoomUserNumber()))
        answer.SetErrorText(roomtext::kRoomFull);
    else {
        // Built from the hall session and the room's configuration; this member is what the later
        // enter request is admitted as.
        const TRoomMember member = TRoomMember::Of(*user, room->Config());
        answer.SetLocalUserBytes(RecordView(member.LocalUserInfo()));
        answer.SetRoomInfoBytes(RecordView(MakeRoomInfo(*room, config_.ListenAddress)));
        // The admission is recorded before the answer is sent, so an enter arriving right after
        // the granted answer finds it.
        Admit(member, m.RoomID());
    }
    server_.Send(address, port, answer);
    // An empty error text means every check passed.
    const std::string error = answer.ErrorText();
    DebugLog().info("room information: {} for room {} from {}: {}", m.UserID(), m.RoomID(), Peer(address, port),
                    error.empty() ? "granted" : error);
}

void TRoomServer::OnEnter(const TEnterRoom& m, uint32_t address, uint16_t port)
{
    THostedRoom* room = Room(m.RoomNumber());
    if (!room) {
        DebugLog().debug("line {}: enter from {} names no room of this line ({})", line_, Peer(address, port),
                         m.RoomNumber());
        return;
    }
    // Only the room information step checks the room password, so entering needs its admission.
    auto it = admissions_.find({m.HallKey(), m.RoomNumber()});
    // Refused when the admission is missing, older than kAdmissionLife, or granted to another user
    // number under the same hall key.
    if (it == admissions_.end() || TickDiff(GetTickCount(), it->second.Granted) > kAdmissionLife ||
        it->second.Member.Number != m.UserNumber()) {
        server_.PeerLog().Write(address, "room {}: {} from {} refused, no room information was granted", m.RoomNumber(),
                                m.UserNumber(), Peer(address, port));
        return;
    }
    const TRoomMember member = it->second.Member;
    // Erased before the session check, so an admission serves one enter attempt whether or not it
    // succeeds.
    admissions_.erase(it);
    // The hall session may have ended between the information request and this enter.
    if (!online_.Find(member.HallKey, member.SessionUser)) {
        server_.PeerLog().Write(address, "room {}: {} from {} refused, the hall session has ended", m.RoomNumber(),
                                member.Number, Peer(address, port));
        return;
    }
    // Each entry gets a fresh tag, which later tagged requests from this presence must carry.
    room->Enter(member, NewTag(), address, port, DateTimeNow());
}

void TRoomServer::OnKeepAlive(const TKeepAlive& m, uint32_t address, uint16_t port)
{
    TPresence* presence = Sender(m, address, port);
    if (!presence)
        return;
    // LastSeen is what Sweep compares against kPresenceLost through DropIdle.
    presence->LastSeen = GetTickCount();
    // A guest's hall sends no keep-alives of its own; its rooms' keep-alives hold its session.
    if (presence->Member.Guest())
        if (TOnlineUser* user = online_.Find(presence->Member.HallKey, 0))
            user->LastSeen = presence->LastSeen;
    TKeepAliveAck ack;
    // The ack echoes the presence's tag back to the client.
    ack.SetTag(presence->Tag);
    server_.Send(address, port, ack);
}

void TRoomServer::OnLeave(const TLeaveRoom& m, uint32_t address, uint16_t port)
{
    // A found sender means its room exists, so the Room lookup cannot be null here.
    if (Sender(m, address, port))
        Room(m.RoomNumber())->Leave(m.UserNumber());
}

void TRoomServer::OnChat(const TChat& m, uint32_t address, uint16_t port)
{
    TPresence* presence = Sender(m, address, port);
    if (!presence)
        return;
    const TRoomMember& sender = presence->Member;
    THostedRoom& room = *Room(m.RoomNumber());
    // Lines longer than kMaxText are dropped without a reply to the sender.
    if (m.TextLength() > TChat::kMaxText) {
        DebugLog().debug("room {}: line from {} dropped, {} bytes of text", room.Config().Number, sender.Number,
                         m.TextLength());
        return;
    }
    // The client refuses a muted member's line itself; this holds against a client that does not.
    if (sender.Muted) {
        server_.PeerLog().Write(address, "room {}: line from {} dropped, muted", room.Config().Number, sender.Number);
        return;
    }
    // A private line addressed to user 0 counts as public, both for the permission check and for
    // Relay.
    const bool whisper = m.Private() && m.Receiver() != 0;
    if (!MaySay(sender, room.Config(), whisper)) {
        TChatRefused refused;
        // The refusal says which kind of line was refused, 1 for public and 2 for whispered.
        refused.SetReason(whisper ? kWhisperRefused : kPublicRefused);
        server_.Send(address, port, refused);
        server_.PeerLog().Write(address, "room {}: {} line from {} refused by the room's chat permissions",
                                room.Config().Number, whisper ? "whispered" : "public", sender.Number);
        return;
    }
    // The client's own send time and auto-reply flag pass through unchanged, and the text is
    // relayed as the message's GBK bytes.
    room.Relay({sender.Number, static_cast<int32_t>(m.Receiver()), m.SendTime(), whisper, m.AutoReply(), m.FontName(),
                m.FontSize(), m.FontColor(), m.FontStyle(), m.GbkBytes()});
}

void TRoomServer::OnFunWord(const TFunWord& m, uint32_t address, uint16_t port)
{
    TPresence* presence = Sender(m, address, port);
    if (!presence)
        return;
    TFunWordResult result;
    // The room's result code is returned to the sender as is, whether or not the fun word was
    // sent.
    result.SetResult(Room(m.RoomNumber())
                         ->FunWord(presence->Member.Number, static_cast<int32_t>(m.Receiver()),
                                   static_cast<int32_t>(m.FunWordNumber())));
    // The client's time-out tracker knows its pending request by the receiver.
    result.SetRequestTag(m.Receiver());
    server_.Send(address, port, result);
}

void TRoomServer::OnDice(const TDice& m, uint32_t address, uint16_t port)
{
    // Dice throws use the untagged form and get no reply to the sender.
    if (TPresence* presence = UntaggedSender(m, address, port))
        Room(m.RoomNumber())->ThrowDice(presence->Member.Number);
}

template <class M, class Act>
void TRoomServer::WithSender(const M& m, uint32_t address, uint16_t port, Act act)
{
    // The room is dereferenced without a check because a presence was found in it.
    if (TPresence* presence = Sender(m, address, port))
        act(*Room(m.RoomNumber()), presence->Member);
}

template <class M, class Act>
void TRoomServer::WithUntaggedSender(const M& m, uint32_t address, uint16_t port, Act act)
{
    if (TPresence* presence = UntaggedSender(m, address, port))
        act(*Room(m.RoomNumber()), presence->Member);
}

void TRoomServer::OnMicAddress(const TMicAddressRequest& m, uint32_t address, uint16_t port)
{
    // The tag follows the user here.
    TPresence* presence = UntaggedSender(m, address, port);
    // The tag is compared only after the untagged lookup, so a request with a stale tag gets no
    // answer at all.
    if (!presence || presence->Tag != m.Tag())
        return;
    TMicAddress answer;
    // Any user's mic entry may be asked for, not only the sender's; a user on no mic yields the
    // empty entry.
    answer.SetEntry(Room(m.RoomNumber())->Mics().Entry(static_cast<int32_t>(m.User())));
    server_.Send(address, port, answer);
}

void TRoomServer::OnRecordAnswer(const TRecordAnswer& m, uint32_t address, uint16_t port)
{
    THostedRoom* room = Room(m.RoomNumber());
    // Neither hall key nor tag: the answer counts from where its sender entered.
    const TPresence* presence = room ? room->AuthenticateAt(m.LocalUser(), address, port) : nullptr;
    if (!presence) {
        DebugLog().debug("line {}: 81015 from {} names no presence ({} in room {})", line_, Peer(address, port),
                         m.LocalUser(), m.RoomNumber());
        return;
    }
    TRecordAnswered answered;
    answered.SetRequester(m.RequestingUser());
    // True only when the answering user holds a public mic at the moment of the answer.
    answered.SetPublicPanel(room->Mics().State(m.LocalUser()) == micstate::kPublic);
    answered.SetAnsweringUser(static_cast<uint32_t>(m.LocalUser()));
    answered.SetConsent(m.Consent());
    // The answer goes only to the requesting user, and only if present in the room.
    room->SendTo(static_cast<int32_t>(m.RequestingUser()), answered);
}

// Used by the console: false for a room not on this line; otherwise the result of GrantPublic when
// turning on, and true when turning off, whether or not the user held a mic.
bool TRoomServer::SetMic(int32_t room, int32_t user, bool on)
{
    THostedRoom* hosted = Room(room);
    if (!hosted)
        return false;
    if (!hosted->Find(user)) {
        // A hall session without a room window (media tests and tools) streams on the media
        // server alone; nobody in the room is told.
        if (Media.SetMic)
            Media.SetMic(room, user, on);
        DebugLog().info("room {}: {} is not present; the media server alone takes the mic {}", room, user,
                        on ? "on" : "off");
        return true;
    }
    if (on)
        return hosted->Mics().GrantPublic(user);
    // Taken off as a system action with reason kLeft, so the room's 9014 shows no acting user.
    hosted->Mics().Leave(user, TRoomMics::kSystem, TRoomMics::kLeft);
    return true;
}

bool TRoomServer::SetMicOpen(int32_t room, int16_t panel, bool open)
{
    THostedRoom* hosted = Room(room);
    // False both for an unknown room and for a panel SetOpen does not know.
    return hosted && hosted->Mics().SetOpen(panel, open);
}

void TRoomServer::Announce(const std::string& text)
{
    // Every hosted room of this line gets the same text.
    for (auto& [number, room] : rooms_)
        room.Announce(text);
}

void TRoomServer::Sweep()
{
    // One tick reading serves the whole sweep, so every room and table is judged against the same
    // now.
    const uint32_t now = GetTickCount();
    for (auto& [number, room] : rooms_)
        room.DropIdle(now, kPresenceLost);
    // Admissions expire strictly past kAdmissionLife, matching the check in OnEnter; password
    // counts go once kPasswordLockout has passed since their last wrong guess.
    std::erase_if(admissions_, [&](const auto& a) { return TickDiff(now, a.second.Granted) > kAdmissionLife; });
    std::erase_if(passwordFailures_, [&](const auto& f) { return TickDiff(now, f.second.Last) >= kPasswordLockout; });
}

THostedRoom* TRoomServer::Room(int32_t number)
{
    auto it = rooms_.find(number);
    return it == rooms_.end() ? nullptr : &it->second;
}

TPresence* TRoomServer::Sender(const TRoomRequest& m, uint32_t address, uint16_t port)
{
    THostedRoom* room = Room(m.RoomNumber());
    // Found only logs a failed lookup and hands the presence through.
    return Found(room ? room->Authenticate(m, address, port) : nullptr, m, address, port);
}

TPresence* TRoomServer::UntaggedSender(const TRoomShortRequest& m, uint32_t address, uint16_t port)
{
    THostedRoom* room = Room(m.RoomNumber());
    return Found(room ? room->AuthenticateUntagged(m, address, port) : nullptr, m, address, port);
}

TPresence* TRoomServer::Found(TPresence* presence, const TRoomShortRequest& m, uint32_t address, uint16_t port) const
{
    if (!presence)
        DebugLog().debug("line {}: command {} from {} names no presence ({} in room {})", line_, m.Code(),
                         Peer(address, port), m.UserNumber(), m.RoomNumber());
    return presence;
}

bool TRoomServer::PasswordAccepted(const TRoomConfig& room, const TOnlineUser& user, const std::string& password,
                                   uint32_t address)
{
    // A room without a password accepts anyone and keeps no counts.
    if (room.Password.empty())
        return true;
    const uint32_t now = GetTickCount();
    // Sessions with user ID 0 share that ID, so they are told apart by address; any other user is
    // counted by ID alone, whichever address the guesses come from.
    const TGuesserKey key{room.Number, user.UserID, user.UserID == 0 ? address : 0};
    auto it = passwordFailures_.find(key);
    // An expired count is dropped first, so a user whose lockout has passed starts again from
    // zero.
    if (it != passwordFailures_.end() && TickDiff(now, it->second.Last) >= kPasswordLockout) {
        passwordFailures_.erase(it);
        it = passwordFailures_.end();
    }
    // Once the count reaches kMaxPasswordFailures even the right password is refused, and Last is
    // not refreshed here, so the lockout runs from the last counted wrong guess.
    if (it != passwordFailures_.end() && it->second.Count >= kMaxPasswordFailures) {
        DebugLog().debug("room {}: password of {} refused unread after too many wrong ones", room.Number,
                         user.RoomUserNumber());
        return false;
    }
    // The right password clears any earlier wrong guesses.
    if (password == room.Password) {
        if (it != passwordFailures_.end())
            passwordFailures_.erase(it);
        return true;
    }
    if (it == passwordFailures_.end()) {
        // The table is bounded at kMaxPasswordCounts; a new guesser displaces the one whose last
        // wrong guess is oldest.
        if (passwordFailures_.size() >= kMaxPasswordCounts)
            EraseStalest(passwordFailures_, now, [](const TPasswordFailures& f) { return f.Last; });
        it = passwordFailures_.try_emplace(key).first;
    }
    it->second.Last = now;
    // Logged once, when the count first reaches the limit; later attempts are refused unread and
    // not counted.
    if (++it->second.Count == kMaxPasswordFailures)
        DebugLog().info("room {}: {} gave {} wrong passwords; the next are refused for {} s", room.Number,
                        user.RoomUserNumber(), kMaxPasswordFailures, kPasswordLockout / 1000);
    return false;
}

void TRoomServer::Admit(const TRoomMember& member, int32_t room)
{
    const TAdmissionKey key{member.HallKey, room};
    // The bound is enforced only when a new key is added; replacing an existing admission evicts
    // nothing.
    if (!admissions_.contains(key) && admissions_.size() >= kMaxAdmissions)
        EraseStalest(admissions_, GetTickCount(), [](const TAdmission& a) { return a.Granted; });
    // A repeated information request replaces the member and restarts the admission's lifetime.
    admissions_[key] = {member, GetTickCount()};
}

TConnectionTag TRoomServer::NewTag()
{
    TConnectionTag tag;
    // A zero tag is what the client sends before it has entered.
    do
        tag = {static_cast<uint32_t>(random_()), static_cast<uint16_t>(random_())};
    while (tag.value == 0);
    return tag;
}

} // namespace vlk::server
