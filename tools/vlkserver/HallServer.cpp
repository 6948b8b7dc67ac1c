/*
 * Runs the hall's UDP command handling: each datagram goes to Handle, which parses it by command
 * code and passes it to one handler, and anything unknown, malformed or throwing is logged and
 * dropped. Log-in builds a session in the shared online table, replacing a member's earlier
 * session, then answers with the user info and the hall data. Keep-alives, log-out and room-entry
 * requests find that session again by hall key and user ID, and registration adds accounts to the
 * account book. The sweep timer, enabled by Start and disabled by Stop, regularly removes sessions
 * not heard from within the keep-alive's session-lost span.
 */
#include "HallServer.h"

#include "base/DateTime.h"
#include "base/DebugLog.h"
#include "net/Envelope.h"
#include "shell/NetHelpers.h"
#include "shell/TextHelpers.h"

namespace vlk::server {

namespace {

// What the room windows need of the King and Queen: their numbers and when their reign began.
std::string KingQueenRecord(int32_t king, int32_t queen, double since)
{
    // Fields sit at fixed byte offsets in a record of THallKingQueen::kRecordSize bytes, and raw
    // returns the whole record. Both date fields carry the same time, crowned_.
    TRecord record(THallKingQueen::kRecordSize);
    record.setI32(0, king);
    record.setI32(36, queen);
    record.setDatetime(80, since);
    record.setDatetime(88, since);
    return record.raw(0, record.size());
}

} // namespace

THallServer::THallServer(const TServerConfig& config, TAccountBook& accounts, TOnlineUsers& online,
                         std::unique_ptr<TUDP> endpoint)
    : DateTimeNow(NowDateTime), config_(config), accounts_(accounts), online_(online), server_(std::move(endpoint)),
      crowned_(NowDateTime())
{
    // Every datagram the endpoint receives goes through Handle.
    server_.OnMessage = [this](const std::vector<uint8_t>& message, uint32_t address, uint16_t port) {
        Handle(message, address, port);
    };
    sweepTimer_.SetInterval(kSweepInterval);
    sweepTimer_.OnTimer = [this](TTimer&) { Sweep(); };
}

void THallServer::Start()
{
    // Open comes first, so if it throws the sweep timer is never enabled.
    server_.Open(config_.ListenAddress, kHallPort);
    sweepTimer_.SetEnabled(true);
    DebugLog().info("hall server on {}", Peer(config_.ListenAddress, kHallPort));
}

void THallServer::Stop()
{
    // Undoes Start in reverse order.
    sweepTimer_.SetEnabled(false);
    server_.Close();
}

void THallServer::Handle(const std::vector<uint8_t>& message, uint32_t address, uint16_t port)
{
    // ParseAndRun returns false when the datagram does not parse as the message its code names,
    // and the handler then never runs. Exceptions from parsing or from a handler are caught here
    // and only logged.
    const int32_t code = CommandCode(message.data(), message.size());
    bool parsed = false;
    try {
        switch (code) {
        case THallProbe::kCode:
            parsed = ParseAndRun<THallProbe>(message, [&](const THallProbe&) { OnProbe(address, port); });
            break;
        case THallLogin::kCode:
            parsed = ParseAndRun<THallLogin>(message, [&](const THallLogin& m) { OnLogin(m, address, port); });
            break;
        case THallKeepAlive::kCode:
            parsed = ParseAndRun<THallKeepAlive>(message,
                                                 [&](const THallKeepAlive& m) { OnKeepAlive(m, address, port); });
            break;
        case THallLogout::kCode:
            parsed = ParseAndRun<THallLogout>(message, [&](const THallLogout& m) { OnLogout(m, address, port); });
            break;
        case THallEnterRoom::kCode:
            parsed = ParseAndRun<THallEnterRoom>(message,
                                                 [&](const THallEnterRoom& m) { OnEnterRoom(m, address, port); });
            break;
        case THallRegister::kCode:
            parsed = ParseAndRun<THallRegister>(message, [&](const THallRegister& m) { OnRegister(m, address, port); });
            break;
        case THallWebGameResult::kCode:
            parsed = ParseAndRun<THallWebGameResult>(message, [&](const THallWebGameResult& m) {
                OnWebGameResult(m, address, port);
            });
            break;
        // Unknown codes return at once, so they are not also reported as malformed.
        default: DebugLog().debug("hall: ignored command {} from {}", code, Peer(address, port)); return;
        }
    } catch (const std::exception& e) {
        DebugLog().debug("hall: command {} from {} dropped: {}", code, Peer(address, port), e.what());
        return;
    }
    if (!parsed)
        DebugLog().debug("hall: malformed command {} ({} bytes) from {}", code, message.size(), Peer(address, port));
}

void THallServer::OnProbe(uint32_t address, uint16_t port)
{
    server_.Send(address, port, THallProbeAnswer());
}

void THallServer::OnLogin(const THallLogin& m, uint32_t address, uint16_t port)
{
    const int32_t userId = m.UserID();
    // The digest is lowercased once and used alike for the comparison, the session and the answer.
    const std::string digest = LowerCase(m.PasswordDigest());
    TOnlineUser user;
    THallUserInfo info;
    // Only user ID 0 with an empty digest counts as a guest; a guest gets the fixed nickname,
    // level and room limit and no account values.
    if (userId == 0 && digest.empty()) {
        user.Nickname = halltext::kGuestNickname;
        user.Level = kGuestLevel;
        info.SetRoomLimit(kGuestRoomLimit);
    } else {
        const auto account = accounts_.Find(userId);
        if (!account) {
            RefuseLogin(m, halltext::kUnknownUser, address, port);
            return;
        }
        if (account->PasswordDigest != digest) {
            RefuseLogin(m, halltext::kWrongPassword, address, port);
            return;
        }
        user.Nickname = account->Nickname;
        user.Level = account->Level;
        user.Coins = account->Coins;
        user.Points = account->Points;
        user.Hidden = account->Hidden;
        user.Friends = account->Friends;
        info.SetRoomLimit(account->RoomLimit);
        info.SetHidden(account->Hidden ? 1 : 0);
    }
    // A member logging in again displaces the earlier session, which is first told so at its own
    // address; guests all share ID 0, so they never displace each other.
    if (userId != 0) {
        if (const TOnlineUser* earlier = online_.FindMember(userId)) {
            THallLoggedInElsewhere elsewhere;
            elsewhere.SetUserID(userId);
            server_.Send(earlier->Address, earlier->Port, elsewhere);
            DebugLog().info("log-in: {} logs in again from {}; the session at {} is told and closed", userId,
                            Peer(address, port), Peer(earlier->Address, earlier->Port));
            online_.Remove(earlier->HallKey);
        }
    }
    user.UserID = userId;
    user.PasswordDigest = digest;
    user.Address = address;
    user.Port = port;
    user.LastSeen = GetTickCount();
    // Add can refuse outright, which is answered as a full hall, or accept by dropping the oldest
    // session, which is only logged.
    const auto added = online_.Add(user);
    if (!added.Added) {
        RefuseLogin(m, halltext::kHallFull, address, port);
        return;
    }
    if (const auto& dropped = added.Dropped)
        DebugLog().info("log-in: the session table is full; the oldest {} session ({} from {}) is closed",
                        dropped->UserID == 0 ? "guest" : "member", dropped->UserID,
                        Peer(dropped->Address, dropped->Port));

    // The hall key and session values are read only after Add has taken the session into the
    // table.
    info.SetUserID(userId);
    info.SetPasswordDigest(digest);
    info.SetNickname(user.Nickname);
    info.SetLevel(user.Level);
    info.SetHallKey(user.HallKey);
    info.SetSessionValue(user.SessionValue);
    info.SetSessionWord(user.SessionWord);
    THallLoginAnswer answer(config_.ChatFilter);
    answer.SetMediaValue(user.MediaValue);
    answer.SetHallPageURL(config_.HallPageUrl());
    answer.SetSecondURL(config_.SecondUrl);
    answer.SetUserInfo(info);
    // The log-in answer goes out before the hall data, so the client has its session before the
    // stars and the King and Queen arrive.
    server_.Send(address, port, answer);
    SendHallData(address, port);
    DebugLog().info("log-in: {} ({}) from {}, {} online", userId, user.Nickname, Peer(address, port), online_.Size());
}

void THallServer::RefuseLogin(const THallLogin& m, const char* error, uint32_t address, uint16_t port)
{
    // A refusal carries an empty chat filter and only the error text; the peer log records it
    // under the sender's address.
    THallLoginAnswer answer("");
    answer.SetErrorText(error);
    server_.Send(address, port, answer);
    server_.PeerLog().Write(address, "log-in refused: {} from {}: {}", m.UserID(), Peer(address, port), error);
}

void THallServer::SendHallData(uint32_t address, uint16_t port)
{
    // Four messages go out in fixed order: week stars, month stars, King and Queen with the
    // current server time, then the rights.
    server_.Send(address, port, THallWeekStars(config_.WeekStars));
    server_.Send(address, port, THallMonthStars(config_.MonthStars));
    THallKingQueen kingQueen;
    kingQueen.SetServerTime(DateTimeNow());
    kingQueen.SetRecord(KingQueenRecord(config_.King, config_.Queen, crowned_));
    server_.Send(address, port, kingQueen);
    // Rights that add nothing: the King and Queen rule in name only on this server.
    server_.Send(address, port, THallKingQueenRights());
}

void THallServer::OnKeepAlive(const THallKeepAlive& m, uint32_t address, uint16_t port)
{
    // The session is found by hall key and user ID together. A found session takes the datagram's
    // address and port, so a client whose port changed is still reached, and Renew is handed the
    // updated entry.
    TOnlineUser* user = online_.Find(m.HallKey(), m.UserID());
    if (!user) {
        DebugLog().debug("hall: keep-alive of {} from {} names no session", m.UserID(), Peer(address, port));
        return;
    }
    user->LastSeen = GetTickCount();
    user->Address = address;
    user->Port = port;
    online_.Renew(*user);
    THallKeepAliveAnswer answer;
    answer.SetSessionValue(user->SessionValue);
    answer.SetSessionWord(user->SessionWord);
    server_.Send(address, port, answer);
}

void THallServer::OnLogout(const THallLogout& m, uint32_t address, uint16_t port)
{
    // Find checks that the hall key belongs to this user ID before Remove deletes by hall key
    // alone; if either step fails, the request is only logged.
    if (online_.Find(m.HallKey(), m.UserID()) && online_.Remove(m.HallKey()))
        DebugLog().info("log-out: {} from {}, {} online", m.UserID(), Peer(address, port), online_.Size());
    else
        DebugLog().debug("hall: log-out of {} from {} names no session", m.UserID(), Peer(address, port));
}

void THallServer::OnEnterRoom(const THallEnterRoom& m, uint32_t address, uint16_t port)
{
    THallEnterRoomAnswer answer;
    answer.SetRoomID(m.RoomID());
    const TRoomConfig* room = config_.FindRoom(m.RoomID());
    TOnlineUser* user = online_.Find(m.HallKey(), m.UserID());
    // Not being logged in is checked first, so an unknown session gets NotLoggedIn even for a room
    // that does not exist; the line is filled in only on acceptance.
    if (!user)
        answer.SetResult(THallEnterRoomAnswer::NotLoggedIn);
    else if (!room)
        answer.SetResult(THallEnterRoomAnswer::NoSuchRoom);
    else {
        answer.SetResult(THallEnterRoomAnswer::Accepted);
        answer.SetLine(room->Line);
    }
    // A guest's hall sends no keep-alives: requests like this one show that it is still there.
    if (user && user->UserID == 0)
        user->LastSeen = GetTickCount();
    server_.Send(address, port, answer);
    DebugLog().info("enter room: {} asks for room {} from {}: result {}, line {}", m.UserID(), m.RoomID(),
                    Peer(address, port), answer.Result(), answer.Line());
}

void THallServer::OnRegister(const THallRegister& m, uint32_t address, uint16_t port)
{
    const TRegistrationRecord record = m.Record();
    // Trimming makes a nickname of spaces count as empty. Register runs only when both checks
    // pass, and an empty result means the registration limit has been reached. A success carries
    // the new number, and every refusal carries kRegistrationRefused.
    const std::string nickname = Trim(record.Nickname());
    const std::string digest = LowerCase(record.PasswordDigest());
    THallRegisterAnswer answer;
    std::optional<int32_t> number;
    if (nickname.empty() || !IsPasswordDigest(digest))
        server_.PeerLog().Write(address, "registration from {} refused: no nickname or no password digest",
                                Peer(address, port));
    else if (!(number = accounts_.Register(nickname, digest)))
        server_.PeerLog().Write(address, "registration from {} refused: {} members registered already",
                                Peer(address, port), TAccountBook::kMaxRegistrations);
    if (number) {
        answer.SetNewUserID(*number);
        DebugLog().info("registration: {} ({}) from {}", *number, nickname, Peer(address, port));
    } else {
        answer.SetResult(kRegistrationRefused);
    }
    server_.Send(address, port, answer);
}

void THallServer::OnWebGameResult(const THallWebGameResult& m, uint32_t address, uint16_t port)
{
    // Results are only logged; nothing is stored or answered.
    DebugLog().info("web game result from {} ({}) at {}: {} {} {}", m.UserID(), m.Nickname(), Peer(address, port),
                    m.GameName(), m.FirstValue(), m.SecondValue());
}

void THallServer::Sweep()
{
    // RemoveIdle returns the sessions it removed, and each one is logged with the span in seconds.
    for (const TOnlineUser& user : online_.RemoveIdle(GetTickCount(), THallKeepAlive::kSessionLost))
        DebugLog().info("session lost: {} ({}) at {} not heard from for {} s", user.UserID, user.Nickname,
                        Peer(user.Address, user.Port), THallKeepAlive::kSessionLost / 1000);
}

} // namespace vlk::server
