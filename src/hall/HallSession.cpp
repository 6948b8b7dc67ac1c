/*
 * Runs the client's session with the hall server over one UDP channel wrapped by a signalling
 * session. Probe rounds find a server, and the first probe answer triggers a log-in. Keep-alives
 * then hold the session, and queued messages reach Dispatch, which routes them to the On handlers.
 * Those handlers update the shared user record, the configuration or the cached King and Queen,
 * star and rights data, and report to IHallView. Opening a room takes two requests: enter-room to
 * the hall server, whose answer names a line port, then a room-information request to that port,
 * whose answer opens the room. Start must run before anything is sent; Close, also run by the
 * destructor, ends the session once.
 */
#include "hall/HallSession.h"

#include "base/DateTime.h"
#include "base/DebugLog.h"
#include "shell/NetHelpers.h"
#include "shell/TextHelpers.h"

#include <cmath>
#include <random>

namespace vlk {

using namespace halltext;

// Both callbacks are installed here, before Start activates the channel; the drain interval sets
// how often queued messages reach OnDispatch, which passes only the sender address on to Dispatch.
THallSession::THallSession(TvlkChatCFG& cfg, THallUserInfo& user, IHallView& view, std::unique_ptr<TUDP> endpoint)
    : DateTimeNow(NowDateTime), cfg_(cfg), user_(user), view_(view), channel_(std::move(endpoint)),
      signalling_(channel_, Cipher(), kDrainInterval), lastEnterTick_(GetTickCount())
{
    // Only the datagram knows who answered a probe: the receive path writes it into the message.
    signalling_.BeforeQueue = [](std::vector<uint8_t>& message, uint32_t address, uint16_t port) {
        if (CommandCode(message.data(), message.size()) != THallProbeAnswer::kCode)
            return;
        // A short answer is padded to the full layout length so that the sender setters below
        // write inside the buffer.
        if (message.size() < THallProbeAnswer::kLength)
            message.resize(THallProbeAnswer::kLength);
        // The rebuilt answer replaces the queued bytes, so OnProbeAnswer reads the responder's
        // address from the message itself.
        THallProbeAnswer answer(message.data(), message.size());
        answer.SetSenderAddress(address);
        answer.SetSenderPort(port);
        message.assign(answer.data(), answer.data() + answer.size());
    };
    signalling_.OnDispatch = [this](const std::vector<uint8_t>& message, uint32_t address, uint16_t) {
        Dispatch(message, address);
    };
    // Probe rounds run every 3 s and keep-alives every 30 s; neither timer runs until Start
    // enables it.
    probeTimer_.SetInterval(kProbeInterval);
    probeTimer_.OnTimer = [this](TTimer&) { ProbeRound(); };
    keepAliveTimer_.SetInterval(kKeepAliveInterval);
    keepAliveTimer_.OnTimer = [this](TTimer&) { KeepAlive(); };
    lastAnswerTick_ = lastEnterTick_ = GetTickCount();
}

THallSession::~THallSession()
{
    // Close is guarded by closed_, so destroying a session after an explicit Close sends no second
    // logout.
    Close();
}

void THallSession::Start()
{
    channel_.BindAddress = BindAddress;
    channel_.SetActive(true);
    signalling_.Start();
    // Keep-alives and the logout go to currentServer_; until a probe answer names the real server,
    // it is the first listed address, or 0 with an empty list.
    currentServer_ = cfg_.ServerAddresses.empty() ? 0 : cfg_.ServerAddresses.front();
    lastAnswerTick_ = GetTickCount();
    serverFound_ = false;
    // Tag counts probe rounds; resetting it gives a restarted session its full number of rounds.
    probeTimer_.Tag = 0;
    probeTimer_.SetEnabled(true);
    keepAliveTimer_.SetEnabled(true);
    // The first round runs now rather than after one interval. With 3 rounds 3 s apart, rounds run
    // at 0, 3 and 6 s, and at 9 s Tag is 3 and the timeout notice appears.
    ProbeRound();
}

void THallSession::Close()
{
    if (closed_)
        return;
    closed_ = true;
    // A logout goes out only when a server was found and the channel is still up. It is sent
    // before the signalling stops, because Send passes through the signalling session.
    if (serverFound_ && channel_.Active()) {
        THallLogout logout;
        logout.SetHallKey(user_.HallKey());
        logout.SetUserID(user_.UserID());
        logout.SetSessionValue(user_.SessionValue());
        logout.SetSessionWord(user_.SessionWord());
        Send(currentServer_, kHallPort, logout);
    }
    probeTimer_.SetEnabled(false);
    keepAliveTimer_.SetEnabled(false);
    signalling_.Stop();
    channel_.SetActive(false);
}

void THallSession::Send(uint32_t address, uint16_t port, const TMessage& message)
{
    signalling_.SendCommand(address, port, message.size(), message.data());
}

void THallSession::ProbeRound()
{
    // Once kProbeRounds rounds pass without an answer, probing stops and the user is told; closing
    // the notice restarts the program.
    if (probeTimer_.Tag >= kProbeRounds) {
        probeTimer_.SetEnabled(false);
        probeTimer_.Tag = 0;
        view_.ShowNotice(kLoginTitle, kServerTimeout, [this] { view_.Restart(); });
        return;
    }
    // After a server has answered, a round still counts but sends nothing.
    if (!serverFound_) {
        view_.ShowStatus(kProbing);
        THallProbe probe;
        probe.SetHallKey(user_.HallKey());
        probe.SetUserID(user_.UserID());
        // Probes go to at most ServerCount addresses, bounded by the list's real length, so a
        // count larger than the list reaches each listed server once.
        for (int i = 0; i < cfg_.ServerCount && i < static_cast<int>(cfg_.ServerAddresses.size()); ++i)
            Send(cfg_.ServerAddresses[i], kHallPort, probe);
    }
    ++probeTimer_.Tag;
}

void THallSession::KeepAlive()
{
    // Nothing is sent before a server is found or while the user number is 0.
    if (!serverFound_ || user_.UserID() == 0)
        return;
    THallKeepAlive keepAlive;
    keepAlive.SetUserID(user_.UserID());
    keepAlive.SetHallKey(user_.HallKey());
    keepAlive.SetSessionValue(user_.SessionValue());
    keepAlive.SetSessionWord(user_.SessionWord());
    Send(currentServer_, kHallPort, keepAlive);
    // Each tick also measures the time since the last keep-alive answer; past kSessionLost the
    // session is given up.
    if (TickDiff(GetTickCount(), lastAnswerTick_) > THallKeepAlive::kSessionLost)
        LoseSession(kNetworkTimeout);
}

void THallSession::LoseSession(const char* question)
{
    // Keep-alive and signalling stop first, so no more messages are dispatched while the question
    // is open. Yes restarts the program; No closes the hall.
    keepAliveTimer_.SetEnabled(false);
    signalling_.Stop();
    view_.CloseAllRoomTabs();
    view_.Ask(kLoginTitle, question, [this](bool yes) {
        if (yes)
            view_.Restart();
        else
            view_.CloseHall();
    });
}

void THallSession::Dispatch(const std::vector<uint8_t>& message, uint32_t from)
{
    const void* d = message.data();
    const size_t n = message.size();
    const int32_t code = CommandCode(message.data(), n);
    // A message counts as from the server when it comes from the current hall server or, for
    // room-information answers only, from the address the last room-information request went to.
    // Probe answers are taken from any sender.
    const bool fromServer = from == currentServer_ || (code == TRoomInfoAnswer::kCode && from == roomInfoServer_);
    if (code != THallProbeAnswer::kCode && !fromServer) {
        DebugLog().warn("hall message {} from {:08x} ignored: not the hall server", code, from);
        return;
    }
    switch (code) {
    case THallProbeAnswer::kCode:
        // Each case acts only when ParseAs accepts the bytes; a message that fails to parse is
        // dropped without notice.
        if (auto m = ParseAs<THallProbeAnswer>(d, n))
            OnProbeAnswer(*m);
        break;
    case THallKeepAliveAnswer::kCode:
        if (auto m = ParseAs<THallKeepAliveAnswer>(d, n)) {
            // Each keep-alive answer refreshes the session value and word sent with later
            // requests, and resets the loss clock that KeepAlive checks.
            user_.SetSessionValue(m->SessionValue());
            user_.SetSessionWord(m->SessionWord());
            lastAnswerTick_ = GetTickCount();
        }
        break;
    case THallLoginAnswer::kCode:
        // Log-in answers that arrive while loggingIn_ is false are ignored, so a repeated answer
        // does not run the log-in setup a second time.
        if (auto m = ParseAs<THallLoginAnswer>(d, n); m && loggingIn_)
            OnLoginAnswer(*m);
        break;
    case THallLoggedInElsewhere::kCode:
        if (auto m = ParseAs<THallLoggedInElsewhere>(d, n))
            OnLoggedInElsewhere(*m);
        break;
    case THallWeekStars::kCode:
        if (auto m = ParseAs<THallWeekStars>(d, n))
            weekStars_ = m->Pairs();
        break;
    case THallMonthStars::kCode:
        if (auto m = ParseAs<THallMonthStars>(d, n))
            monthStars_ = m->Pairs();
        break;
    case THallKingQueen::kCode:
        if (auto m = ParseAs<THallKingQueen>(d, n))
            OnKingQueen(*m);
        break;
    case THallKingQueenRights::kCode:
        if (auto m = ParseAs<THallKingQueenRights>(d, n)) {
            kingRights_ = m->KingRights();
            queenRights_ = m->QueenRights();
        }
        break;
    case THallEnterRoomAnswer::kCode:
        if (auto m = ParseAs<THallEnterRoomAnswer>(d, n))
            OnEnterRoomAnswer(*m);
        break;
    case TRoomInfoAnswer::kCode:
        if (auto m = ParseAs<TRoomInfoAnswer>(d, n))
            OnRoomInfoAnswer(*m);
        break;
    default:
        // 19022 belongs to an own-information dialog the hall does not open; others are not ours.
        break;
    }
}

void THallSession::OnProbeAnswer(const THallProbeAnswer& m)
{
    // Only the first answer of a search counts: it fixes currentServer_ and starts the log-in, and
    // answers from other servers are dropped.
    if (serverFound_)
        return;
    view_.ShowStatus(kAnswered);
    probeTimer_.SetEnabled(false);
    serverFound_ = true;
    currentServer_ = m.SenderAddress();
    // Each thread has its own generator, seeded once from random_device.
    static thread_local std::mt19937 random{std::random_device{}()};
    THallLogin login;
    // The nonce is a random value from 0 to 9999999 plus the tick count, added in unsigned
    // arithmetic, which wraps rather than overflowing.
    login.SetNonce(std::uniform_int_distribution<uint32_t>(0, 9999999)(random) + GetTickCount());
    login.SetUserID(user_.UserID());
    login.SetPasswordDigest(user_.PasswordDigest());
    login.SetMacAddress(GetMacAddress());
    loggingIn_ = true;
    Send(currentServer_, kHallPort, login);
}

void THallSession::OnLoginAnswer(const THallLoginAnswer& m)
{
    loggingIn_ = false;
    view_.ShowStatus(kInitialisingHall);
    // A non-empty error text ends the log-in. It is shown trimmed and without angle brackets, and
    // closing the notice restarts the program.
    if (!m.ErrorText().empty()) {
        view_.ShowNotice(kLoginTitle, Trim(StripAngleBrackets(m.ErrorText())), [this] { view_.Restart(); });
        return;
    }
    // The number that was sent is read and saved before user_ is replaced by the server's record.
    const int32_t sentUser = user_.UserID();
    cfg_.SaveLogin(sentUser);
    cfg_.MediaValue = m.MediaValue();
    cfg_.ChatFilter = m.ChatFilter();
    user_ = m.UserInfo();
    // Camera presence comes from this machine, not from the server's copy of the record.
    user_.SetCameraPresent(view_.CameraPresent());

    const std::string nickname = Trim(user_.Nickname());
    // A user number of 0 marks a guest, whose captions carry no number.
    if (user_.UserID() != 0) {
        view_.SetCaptions(cfg_.SiteName + " " + nickname + "(" + std::to_string(user_.UserID()) + ")",
                          cfg_.SiteName + "(" + nickname + ")", "昵称：" + nickname);
    } else {
        view_.SetCaptions(cfg_.SiteName + " 游客", cfg_.SiteName + "(游客)", "昵称：" + nickname);
    }
    cfg_.SecondHallURL = Trim(m.SecondURL());

    // Without a password digest, both query values are "0". Hidden goes out as a number because
    // to_string promotes the byte, so a value of 1 gives IsHide=1.
    const bool noDigest = user_.PasswordDigest().empty();
    const std::string userText = noDigest ? "0" : std::to_string(user_.UserID());
    const std::string password = noDigest ? "0" : user_.PasswordDigest();
    view_.NavigateHall(Trim(m.HallPageURL()) + "?UserID=" + userText + "&password=" + password +
                       "&IsHide=" + std::to_string(user_.Hidden()));
    view_.LoadCatalogues();
}

void THallSession::OnLoggedInElsewhere(const THallLoggedInElsewhere& m)
{
    // A notice about any other number is ignored.
    if (m.UserID() == user_.UserID())
        LoseSession(kLoggedInElsewhere);
}

void THallSession::RequestRoom(int32_t roomId)
{
    const uint32_t now = GetTickCount();
    // Example: a click at tick 10000 sets lastEnterTick_. One at 11500 is refused (1500 < 2000)
    // and leaves the tick unchanged, so one at 12100 passes.
    if (TickDiff(now, lastEnterTick_) < kEnterThrottle) {
        view_.ShowNotice(kEnterRoomTitle, kTooFast, {});
        return;
    }
    lastEnterTick_ = now;
    // Passing the throttle counts as a click even when it only switches to an open tab or is
    // stopped by the room limit.
    if (view_.HasRoomTab(roomId)) {
        view_.ActivateRoomTab(roomId);
        return;
    }
    // RoomLimit comes from the server's user record; with 3 tabs open and a limit of 3, the
    // request is refused.
    if (view_.RoomTabCount() >= user_.RoomLimit()) {
        view_.ShowNotice(kEnterRoomTitle, kRoomLimit, {});
        return;
    }
    SendEnterRoom(roomId);
}

void THallSession::GoToRoom(int32_t roomId)
{
    // Unlike RequestRoom there is no throttle here. At the limit the user may close the active tab
    // to make room, and the enter request follows only on Yes.
    if (view_.HasRoomTab(roomId)) {
        view_.ActivateRoomTab(roomId);
        return;
    }
    if (view_.RoomTabCount() >= user_.RoomLimit()) {
        view_.Ask(kEnterRoomTitle, kRoomLimitLeave, [this, roomId](bool yes) {
            if (!yes)
                return;
            view_.CloseActiveRoomTab();
            SendEnterRoom(roomId);
        });
        return;
    }
    SendEnterRoom(roomId);
}

void THallSession::SendEnterRoom(int32_t roomId)
{
    view_.ShowStatus(kGettingServer);
    THallEnterRoom enter;
    enter.SetHallKey(user_.HallKey());
    enter.SetUserID(user_.UserID());
    enter.SetRoomID(roomId);
    enter.SetSessionValue(user_.SessionValue());
    enter.SetSessionWord(user_.SessionWord());
    Send(currentServer_, kHallPort, enter);
}

void THallSession::OnEnterRoomAnswer(const THallEnterRoomAnswer& m)
{
    view_.ShowStatus(kServerAnswered);
    // Results 1 through PopularOnly index kEnterResults for their text; any other rejected result
    // only hides the status.
    if (m.Result() != THallEnterRoomAnswer::Accepted) {
        if (m.Result() > 0 && m.Result() <= THallEnterRoomAnswer::PopularOnly)
            view_.ShowNotice(kEnterRoomTitle, kEnterResults[m.Result()], {});
        view_.HideStatus();
        return;
    }
    // The answer's line gives a room port on the hall server's address; a port of 0 sends no
    // request.
    if (const uint16_t port = RoomLinePort(m.Line()))
        RequestRoomInfo(m.RoomID(), currentServer_, port, {});
}

void THallSession::RequestRoomInfo(int32_t roomId, uint32_t address, uint16_t port, const std::string& roomPassword)
{
    view_.ShowStatus(kRequestingRoom);
    TRoomInfoRequest request;
    request.SetUserID(user_.UserID());
    request.SetRoomID(roomId);
    request.SetHallKey(user_.HallKey());
    request.SetPasswordDigest(user_.PasswordDigest());
    request.SetRoomPassword(roomPassword);
    request.SetCameraPresent(user_.CameraPresent() ? 1 : 0);
    request.SetLinkChoice(linkChoice_);
    request.SetTargetAddress(address);
    request.SetTargetPort(port);
    // Remembering the address lets Dispatch accept the answer from a room server that is not the
    // hall server.
    roomInfoServer_ = address;
    Send(address, port, request);
    view_.HideStatus();
}

void THallSession::OnRoomInfoAnswer(const TRoomInfoAnswer& m)
{
    view_.ShowStatus(kGotRoom);
    if (!m.ErrorText().empty()) {
        // A wrong-password answer asks for the password and repeats the request to the room,
        // address and port that the answer named. Other errors are shown as they came.
        if (Trim(m.ErrorText()) == TRoomInfoAnswer::kWrongPassword) {
            const int32_t room = m.RoomID();
            const uint32_t address = m.ServerAddress();
            const uint16_t port = m.ServerPort();
            view_.AskRoomPassword([this, room, address, port](const std::string& password) {
                RequestRoomInfo(room, address, port, password);
            });
        } else {
            view_.ShowNotice(kEnterRoomTitle, m.ErrorText(), {});
        }
        view_.HideStatus();
        return;
    }
    // The room record is patched before it is handed on: its text field is trimmed, and the
    // answering server's address and port are written in.
    TRecord room(m.RoomInfoBytes().data(), TRoomInfoAnswer::kRoomInfoSize);
    room.setText(1134, 100, Trim(room.text(1134, 100)));
    room.setU32(1240, m.ServerAddress());
    room.setU16(1244, m.ServerPort());
    // If the room's tab already exists, for instance after a repeated answer, no second room is
    // opened.
    if (view_.HasRoomTab(room.i32(0))) {
        view_.HideStatus();
        return;
    }
    view_.OpenRoom(m.LocalUserBytes(), room.raw(0, room.size()));
    view_.ShowStatus(kInitialisingRoom);
    view_.HideStatus();
}

void THallSession::OnKingQueen(const THallKingQueen& m)
{
    TRecord record(m.Record().data(), THallKingQueen::kRecordSize);
    // Whole seconds by which the local clock is ahead of the server's.
    const double shift = std::trunc((DateTimeNow() - m.ServerTime()) * kSecondsPerDay) / kSecondsPerDay;
    // Each time field in the record is moved by the shift, so the stored record reads in local
    // time. A 90.7 s lead gives a 90 s shift, and a lag of 2.5 s truncates to -2 s.
    for (size_t offset : kKingQueenTimes)
        record.setDatetime(offset, record.datetime(offset) + shift);
    kingQueen_ = record.raw(0, record.size());
    // The rooms are given the server time unshifted.
    view_.TellRoomsKingQueen(m.EventKind(), m.UserID(), m.ServerTime());
}

void THallSession::SendWebGameResult(const std::string& gameName, int32_t first, int32_t second)
{
    THallWebGameResult result;
    result.SetUserID(user_.UserID());
    result.SetNickname(user_.Nickname());
    result.SetGameName(gameName);
    result.SetFirstValue(first);
    result.SetSecondValue(second);
    Send(currentServer_, kHallPort, result);
}

TCrown THallSession::Crown() const
{
    TCrown crown;
    // King and Queen are read only from a full stored record; before one arrives, they keep
    // TCrown's defaults.
    if (kingQueen_.size() >= THallKingQueen::kRecordSize) {
        const TRecord record(kingQueen_.data(), kingQueen_.size());
        crown.King = record.i32(0);
        crown.Queen = record.i32(36);
    }
    // Rights stay at their defaults unless Parse accepts the stored bytes, which are empty until a
    // rights message arrives.
    if (auto rights = TRoomRights::Parse(kingRights_.data(), kingRights_.size()))
        crown.KingRights = *rights;
    if (auto rights = TRoomRights::Parse(queenRights_.data(), queenRights_.size()))
        crown.QueenRights = *rights;
    return crown;
}

} // namespace vlk
