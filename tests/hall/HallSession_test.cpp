// The hall session against a scripted server over memory endpoints, on the manual clock: the
// messages go through the real channel, cipher and receive queue.
#include "hall/HallSession.h"

#include "base/DateTime.h"
#include "base/ManualClock.h"
#include "hall/HallLinks.h"
#include "hall/support/FakeHallView.h"
#include "net/Encrypt.h"
#include "net/support/MemoryUDP.h"
#include "shell/LoginInfo.h"
#include "shell/NetHelpers.h"
#include "support/TestDir.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <functional>

using namespace vlk;
using namespace vlk::test;

namespace {

// kServerA and kServerB are the two configured hall servers, probed in that order; kClient and
// kClientPort are the address and port the scripted server sees every client datagram come from.
const uint32_t kServerA = inet_addr("127.0.0.1");
const uint32_t kServerB = inet_addr("127.0.0.2");
const uint32_t kClient = inet_addr("127.0.0.9");
constexpr uint16_t kClientPort = 5000;
// The member's 32-character password digest, expected back in the log-in request and in the hall
// page's query string.
const std::string kDigest = "0123456789abcdef0123456789abcdef";

// Received holds one datagram as the scripted server got it: the address and port the client sent
// it to, and its decrypted bytes. Code() reads the command code from those bytes so that Sent()
// can filter by message type.
struct Received {
    uint32_t to;
    uint16_t port;
    std::vector<uint8_t> plain;
    int32_t Code() const { return CommandCode(plain.data(), plain.size()); }
};

struct HallFixture : ::testing::Test {
    // The clock starts at 100000 ms and only moves when a test advances it, so every session timer
    // fires at a known point of client time.
    ManualClock clock{100000};
    ClockScope scope{clock};
    TestDir dir;
    TvlkChatCFG cfg;
    THallUserInfo user;
    TFakeHallView view;
    // The fixture keeps the raw pointer after the session takes ownership, so it can read the
    // client's sent queue and inject datagrams into it.
    TMemoryUDP* clientEndpoint = new TMemoryUDP;
    std::unique_ptr<THallSession> session;
    TMemoryChannel server;
    std::vector<Received> atServer;
    // The channel's receive callback reports only the sender, so Pump records the destination of
    // the datagram it is delivering here.
    uint32_t lastTo = 0;
    uint16_t lastPort = 0;

    HallFixture()
    {
        // Defaults are loaded first, and then the server list is replaced by A and B with a
        // matching count of 2.
        cfg.LoadGlobal();
        cfg.ServerAddresses = {kServerA, kServerB};
        cfg.ServerCount = 2;
        user.SetUserID(10001);
        user.SetPasswordDigest(kDigest);
        session = std::make_unique<THallSession>(cfg, user, view, std::unique_ptr<TUDP>(clientEndpoint));
        // The session's current date-time is pinned. A King-and-Queen message stamped 46000.5
        // therefore shows no clock difference, and any other stamp shifts the times it carries.
        session->DateTimeNow = [] { return 46000.5; };
        // The server channel hands over each payload still encrypted. It is decrypted in place and
        // recorded with the destination Pump noted, so tests can see what the client asked of
        // which server.
        server.channel.OnReceive = [this](uint32_t, uint16_t, const uint8_t* d, size_t n) {
            std::vector<uint8_t> plain(d, d + n);
            Cipher().Decrypt(plain, n);
            atServer.push_back({lastTo, lastPort, plain});
        };
    }
    // The session is reset in the destructor body, before any member is destroyed, because server
    // and atServer are declared after it and would otherwise be destroyed first.
    ~HallFixture() override { session.reset(); }

    // Carries datagrams both ways; the server answers as `from`.
    void Pump(uint32_t from = kServerA, uint16_t fromPort = kHallPort)
    {
        // The loop runs until both queues are empty, because delivering to one side can make the
        // other side send acknowledgements or answers. std::exchange takes each queue before it is
        // walked, so datagrams sent during delivery are carried on the next pass.
        while (!clientEndpoint->sent.empty() || !server.endpoint->sent.empty()) {
            for (const auto& d : std::exchange(clientEndpoint->sent, {})) {
                lastTo = d.address;
                lastPort = d.port;
                server.Deliver(kClient, kClientPort, d.bytes);
            }
            // Every server datagram reaches the client as if sent from `from`:`fromPort`. This is
            // how a test makes a different server, or a different port, appear to answer.
            for (const auto& d : std::exchange(server.endpoint->sent, {}))
                clientEndpoint->DoReadPack(from, fromPort, d.bytes.size(), d.bytes.data());
        }
    }
    // Lets the client's drain timer take everything queued.
    void Settle(uint32_t from = kServerA, uint16_t fromPort = kHallPort)
    {
        // Each of the 20 rounds advances the client clock by one drain interval, so a Settle also
        // moves every other timer forward by 20 drain intervals. The final Pump carries whatever
        // the last tick produced.
        for (int i = 0; i < 20; ++i) {
            Pump(from, fromPort);
            clock.Advance(THallSession::kDrainInterval);
        }
        Pump(from, fromPort);
    }
    void Reply(const TMessage& m, uint32_t from = kServerA, uint16_t fromPort = kHallPort)
    {
        // The message is encrypted as a real server would do it, and the returned length n is what
        // gets sent. It is then settled so the client drains and handles it.
        std::vector<uint8_t> block(m.data(), m.data() + m.size());
        const size_t n = Cipher().Encrypt(block, block.size());
        server.channel.Send(kClient, kClientPort, true, n, block.data());
        Settle(from, fromPort);
    }
    std::vector<Received> Sent(int32_t code) const
    {
        // The result keeps arrival order, so index 0 is the first datagram with that command code.
        std::vector<Received> out;
        for (const auto& r : atServer)
            if (r.Code() == code)
                out.push_back(r);
        return out;
    }
    THallLoginAnswer LoginAnswer(int32_t userId, const std::string& digest)
    {
        // This builds an accepted answer: a word filter, media value 7, and URLs padded with
        // spaces that the session is expected to trim. The member record carries the given ID and
        // digest, a padded nickname, hidden flag 1, room limit 2 and hall key 77.
        THallLoginAnswer answer("坏话|脏话");
        answer.SetMediaValue(7);
        answer.SetHallPageURL(" http://127.0.0.1:8080/hall.html ");
        answer.SetSecondURL(" http://127.0.0.1:8080/second ");
        THallUserInfo info;
        info.SetUserID(userId);
        info.SetPasswordDigest(digest);
        info.SetNickname(" 小明 ");
        info.SetHidden(1);
        info.SetRoomLimit(2);
        info.SetHallKey(77);
        answer.SetUserInfo(info);
        return answer;
    }
    // Probe answered by server A and log-in accepted.
    void LogIn(int32_t userId = 10001, const std::string& digest = kDigest)
    {
        // Start sends the first probes, and the probe answer from A makes A the current server and
        // triggers the log-in request. atServer is cleared afterwards so that tests count only
        // what follows.
        session->Start();
        Settle();
        Reply(THallProbeAnswer());
        Reply(LoginAnswer(userId, digest));
        atServer.clear();
    }
    TRoomInfoAnswer RoomAnswer(int32_t room, const std::string& error = {})
    {
        TRoomInfoAnswer answer;
        answer.SetRoomID(room);
        answer.SetErrorText(error);
        // The room record has the room ID at offset 0, the name at 4 in 50 bytes, and a padded
        // text at 1134 in 100 bytes. The local-user record starts with 10001, and the answer names
        // server B, port 20022, as the room server.
        TRecord info(TRoomInfoAnswer::kRoomInfoSize);
        info.setI32(0, room);
        info.setText(4, 50, "音乐大厅");
        info.setText(1134, 100, "  color:red  ");
        answer.SetRoomInfoBytes(info.raw(0, info.size()));
        TRecord local(TRoomInfoAnswer::kLocalUserSize);
        local.setI32(0, 10001);
        answer.SetLocalUserBytes(local.raw(0, local.size()));
        answer.SetServerAddress(kServerB);
        answer.SetServerPort(20022);
        return answer;
    }
};

} // namespace

TEST_F(HallFixture, ProbesThreeRoundsThenTimesOutAndRestarts)
{
    // Each round probes A and then B, and rounds are 3000 ms apart. After three unanswered rounds,
    // 9000 ms in all, one time-out notice appears, and closing it restarts the session.
    session->Start();
    Pump();
    for (uint32_t round = 1; round <= 3; ++round) {
        const auto probes = Sent(THallProbe::kCode);
        // Round r has produced 2r probes so far, for example 4 after round 2, with A's probe
        // always before B's.
        ASSERT_EQ(probes.size(), 2 * round);
        EXPECT_EQ(probes[2 * round - 2].to, kServerA);
        EXPECT_EQ(probes[2 * round - 1].to, kServerB);
        EXPECT_EQ(probes.back().port, kHallPort);
        EXPECT_EQ(ParseAs<THallProbe>(probes.back().plain.data(), probes.back().plain.size())->UserID(), 10001);
        EXPECT_TRUE(view.notices.empty());
        clock.Advance(3000);
        Pump();
    }
    EXPECT_EQ(Sent(THallProbe::kCode).size(), 6u);
    ASSERT_EQ(view.notices.size(), 1u) << "the notice comes at 9 s";
    EXPECT_EQ(view.notices[0].title, "登录");
    EXPECT_EQ(view.notices[0].text, "服务器连接超时！");
    EXPECT_EQ(view.statuses.front(), "获取服务器信息中");
    // The notice carries its own close action, and that action is what asks the view to restart.
    view.notices[0].onClose();
    EXPECT_EQ(view.restarts, 1);
}

TEST_F(HallFixture, OnlyTheFirstProbeAnswerIsUsed)
{
    session->Start();
    Settle();
    // B answers first, from port 23456, so B becomes the current server. The later answer from A
    // sends no second log-in request.
    Reply(THallProbeAnswer(), kServerB, 23456);
    Reply(THallProbeAnswer(), kServerA, 23456);
    const auto logins = Sent(THallLogin::kCode);
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].to, kServerB);
    EXPECT_EQ(session->CurrentServer(), kServerB);
    const auto login = ParseAs<THallLogin>(logins[0].plain.data(), logins[0].plain.size());
    EXPECT_EQ(login->UserID(), 10001);
    EXPECT_EQ(login->PasswordDigest(), kDigest);
    EXPECT_EQ(login->MacAddress(), GetMacAddress());
    // Advancing 9000 ms would reach the probe time-out if it were still armed.
    clock.Advance(9000);
    Settle();
    EXPECT_TRUE(view.notices.empty()) << "no time-out once a server answered";
}

TEST_F(HallFixture, LogInSetsTheSessionUpAndOpensTheHallPage)
{
    // The captions use the trimmed nickname. The page URL is trimmed and has the user ID, the
    // digest and IsHide=1 (from hidden flag 1) appended. The answer's values land in cfg and user,
    // the catalogues load once, and the ID is saved to the log-in list under AppPath.
    LogIn();
    EXPECT_EQ(view.captions, (std::vector<std::string>{"2012 小明(10001)", "2012(小明)", "昵称：小明"}));
    ASSERT_EQ(view.urls.size(), 1u);
    EXPECT_EQ(view.urls[0], "http://127.0.0.1:8080/hall.html?UserID=10001&password=" + kDigest + "&IsHide=1");
    EXPECT_EQ(cfg.MediaValue, 7);
    EXPECT_EQ(cfg.ChatFilter, "坏话|脏话");
    EXPECT_EQ(cfg.SecondHallURL, "http://127.0.0.1:8080/second");
    EXPECT_EQ(user.HallKey(), 77u);
    EXPECT_TRUE(user.CameraPresent());
    EXPECT_EQ(view.catalogueLoads, 1);
    EXPECT_EQ(ReadLoginIDs(cfg.AppPath), (std::vector<std::string>{"10001"}));
}

TEST_F(HallFixture, LogInErrorIsShownAndRestarts)
{
    session->Start();
    Settle();
    Reply(THallProbeAnswer());
    THallLoginAnswer answer("");
    // The error text is cut at its first line break, then trimmed of spaces and its angle
    // brackets, so only the text inside the brackets is shown. Nothing is saved or opened.
    answer.SetErrorText(" <密码错误> \r\n详情");
    Reply(answer);
    ASSERT_EQ(view.notices.size(), 1u);
    EXPECT_EQ(view.notices[0].title, "登录");
    EXPECT_EQ(view.notices[0].text, "密码错误");
    EXPECT_TRUE(view.urls.empty());
    EXPECT_TRUE(ReadLoginIDs(cfg.AppPath).empty());
    view.notices[0].onClose();
    EXPECT_EQ(view.restarts, 1);
}

// The log-in answer replaces the member's record, the word filter and the catalogues that the
// rooms hold: it is taken once, from the server logged in to, in answer to the log-in request.
TEST_F(HallFixture, TheLogInAnswerIsTakenOnlyInAnswerToTheLogIn)
{
    session->Start();
    Settle();
    // This answer arrives before any probe was answered, so no log-in request is outstanding and
    // it is dropped.
    Reply(LoginAnswer(10001, kDigest));
    EXPECT_TRUE(view.urls.empty()) << "before the log-in request";
    Reply(THallProbeAnswer());
    // The session is logged in to A, so the same answer from B is dropped. Only the third answer,
    // from A, opens the page.
    Reply(LoginAnswer(10001, kDigest), kServerB);
    EXPECT_TRUE(view.urls.empty()) << "from another server";
    Reply(LoginAnswer(10001, kDigest));
    EXPECT_EQ(view.urls.size(), 1u);
}

TEST_F(HallFixture, ASecondLogInAnswerWithARoomOpenChangesNothing)
{
    LogIn();
    session->RequestRoom(501);
    THallEnterRoomAnswer accepted;
    accepted.SetRoomID(501);
    accepted.SetLine(2);
    Reply(accepted);
    Reply(RoomAnswer(501));
    ASSERT_EQ(view.opened.size(), 1u);

    // Two answers are tried: one accepted for another member, with hall key 99 and media value 8,
    // and one refused. After each one, the member record, the config, the catalogue count, the
    // page and the captions must match the first log-in, and no notice appears.
    THallLoginAnswer again = LoginAnswer(10002, kDigest);
    THallUserInfo other = again.UserInfo();
    other.SetHallKey(99);
    again.SetUserInfo(other);
    again.SetMediaValue(8);
    THallLoginAnswer refused("");
    refused.SetErrorText("密码错误");
    for (const THallLoginAnswer& answer : {again, refused}) {
        Reply(answer);
        EXPECT_EQ(view.catalogueLoads, 1);
        EXPECT_EQ(view.urls.size(), 1u);
        EXPECT_EQ(user.UserID(), 10001);
        EXPECT_EQ(user.HallKey(), 77u);
        EXPECT_EQ(cfg.MediaValue, 7);
        EXPECT_TRUE(view.notices.empty());
        EXPECT_EQ(view.captions[0], "2012 小明(10001)");
    }
}

TEST_F(HallFixture, OnlyTheCurrentHallServerIsHeard)
{
    LogIn();
    // Each message is built to leave a visible trace when handled: the session value, stored star
    // pairs, a King-and-Queen time shown, a room-information request sent, a room opened, or a
    // question asked.
    THallKeepAliveAnswer keepAlive;
    keepAlive.SetSessionValue(0xABC);
    THallKingQueen kingQueen;
    kingQueen.SetServerTime(46000.5);
    THallEnterRoomAnswer accepted;
    accepted.SetRoomID(501);
    accepted.SetLine(1);
    THallLoggedInElsewhere elsewhere;
    elsewhere.SetUserID(10001);
    struct Case {
        const char* name;
        TMessage message;
        std::function<bool()> taken;
    };
    // In this order: the room-information request goes to the hall server, and being logged in
    // elsewhere ends the session.
    const Case cases[] = {
        {"keep-alive answer", keepAlive, [&] { return user.SessionValue() == 0xABCu; }},
        {"week stars", THallWeekStars({{1, 2}}), [&] { return !session->WeekStars().empty(); }},
        {"King and Queen", kingQueen, [&] { return !view.kingQueenTimes.empty(); }},
        {"enter-room answer", accepted, [&] { return !Sent(TRoomInfoRequest::kCode).empty(); }},
        {"room information", RoomAnswer(501), [&] { return !view.opened.empty(); }},
        {"logged in elsewhere", elsewhere, [&] { return !view.questions.empty(); }},
    };
    // Each message first comes from B, the server not logged in to, and must leave no trace. Then
    // it comes from A and must be handled.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reply(c.message, kServerB);
        EXPECT_FALSE(c.taken());
        Reply(c.message, kServerA);
        EXPECT_TRUE(c.taken());
    }
}

TEST_F(HallFixture, GuestSendsNoKeepAliveAndNeverTimesOut)
{
    // The member record is reset and the log-in is done as user 0 with an empty digest. The
    // session treats that as a guest, using the guest label in the captions and password=0 in the
    // URL.
    user = THallUserInfo();
    LogIn(0, "");
    EXPECT_EQ(view.captions[0], "2012 游客");
    EXPECT_EQ(view.captions[1], "2012(游客)");
    EXPECT_EQ(view.urls.at(0), "http://127.0.0.1:8080/hall.html?UserID=0&password=0&IsHide=1");
    // Ten 30 s steps, plus the time each Settle adds, cover far more than the keep-alive interval
    // and the 200 s limit.
    for (int i = 0; i < 10; ++i) {
        clock.Advance(30000);
        Settle();
    }
    EXPECT_TRUE(Sent(THallKeepAlive::kCode).empty());
    EXPECT_TRUE(view.questions.empty());
}

TEST_F(HallFixture, KeepAliveEveryThirtySecondsAndTheSessionIsLostAfter200s)
{
    // The first keep-alive goes out 30 s after log-in. Its answer stores the session value and
    // word, and the next keep-alive echoes both.
    LogIn();
    clock.Advance(30000);
    Settle();
    auto keepAlives = Sent(THallKeepAlive::kCode);
    ASSERT_EQ(keepAlives.size(), 1u);
    THallKeepAliveAnswer answer;
    answer.SetSessionValue(0xABCDEF);
    answer.SetSessionWord(0x1234);
    Reply(answer);
    EXPECT_EQ(user.SessionValue(), 0xABCDEFu);
    clock.Advance(30000);
    Settle();
    keepAlives = Sent(THallKeepAlive::kCode);
    ASSERT_EQ(keepAlives.size(), 2u);
    const auto sent = ParseAs<THallKeepAlive>(keepAlives[1].plain.data(), keepAlives[1].plain.size());
    EXPECT_EQ(sent->SessionValue(), 0xABCDEFu);
    EXPECT_EQ(sent->SessionWord(), 0x1234);

    // Two tabs are opened so the test can see that losing the session closes them.
    view.tabs = {501, 502};
    // The last answer came after the first keep-alive. Up to seven more 30 s steps reach the 200 s
    // limit, and the loop stops as soon as the question is asked.
    for (int i = 0; i < 7 && view.questions.empty(); ++i) {
        clock.Advance(30000);
        Settle();
    }
    ASSERT_EQ(view.questions.size(), 1u);
    EXPECT_EQ(view.questions[0].text, "网络连接超时，是否重新登录？");
    EXPECT_TRUE(view.tabs.empty());
    // Answering no closes the window once instead of restarting.
    view.questions[0].answer(false);
    EXPECT_EQ(view.closes, 1);
    const size_t before = Sent(THallKeepAlive::kCode).size();
    // 60 s would hold two keep-alives if they were still being sent.
    clock.Advance(60000);
    Settle();
    EXPECT_EQ(Sent(THallKeepAlive::kCode).size(), before) << "keep-alive stopped";
}

TEST_F(HallFixture, LoggedInElsewhereOnlyForOurNumber)
{
    LogIn();
    THallLoggedInElsewhere other;
    other.SetUserID(999);
    // A logged-in-elsewhere message for another number is ignored. Only our own number asks the
    // question, clears the tabs, and restarts when the answer is yes.
    Reply(other);
    EXPECT_TRUE(view.questions.empty());
    view.tabs = {7};
    THallLoggedInElsewhere ours;
    ours.SetUserID(10001);
    Reply(ours);
    ASSERT_EQ(view.questions.size(), 1u);
    EXPECT_EQ(view.questions[0].text, "用户在别处登录，被迫下线。是否重新登录？");
    EXPECT_TRUE(view.tabs.empty());
    view.questions[0].answer(true);
    EXPECT_EQ(view.restarts, 1);
}

TEST_F(HallFixture, EnteringARoomWithItsPassword)
{
    LogIn();
    // The link choice set here travels in the room-information request.
    session->SetLinkChoice(3);
    session->RequestRoom(501);
    // The second request comes at the same client time as the first. It is refused with a notice
    // as too fast, so only room 501 is sent, carrying hall key 77 from the log-in.
    session->RequestRoom(502);
    ASSERT_EQ(view.notices.size(), 1u);
    EXPECT_EQ(view.notices[0].text, "进入房间过快，请稍后再试！");
    Settle();
    const auto enter = Sent(THallEnterRoom::kCode);
    ASSERT_EQ(enter.size(), 1u);
    EXPECT_EQ(ParseAs<THallEnterRoom>(enter[0].plain.data(), enter[0].plain.size())->RoomID(), 501);
    EXPECT_EQ(ParseAs<THallEnterRoom>(enter[0].plain.data(), enter[0].plain.size())->HallKey(), 77u);

    THallEnterRoomAnswer accepted;
    accepted.SetRoomID(501);
    accepted.SetLine(2);
    Reply(accepted);
    auto requests = Sent(TRoomInfoRequest::kCode);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].to, kServerA);
    EXPECT_EQ(requests[0].port, 20022);
    auto request = ParseAs<TRoomInfoRequest>(requests[0].plain.data(), requests[0].plain.size());
    EXPECT_EQ(request->RoomPassword(), "");
    EXPECT_EQ(request->LinkChoice(), 3);
    EXPECT_EQ(request->TargetPort(), 20022);
    EXPECT_EQ(request->CameraPresent(), 1);

    // A padded error text in the room answer opens the password dialog instead of a room. The
    // password given there is sent in a second request, this time to the room server named in the
    // answer.
    Reply(RoomAnswer(501, " 房间密码错误 "));
    ASSERT_EQ(view.passwordDialogs.size(), 1u);
    EXPECT_TRUE(view.opened.empty());
    view.passwordDialogs[0]("秘密");
    Settle();
    requests = Sent(TRoomInfoRequest::kCode);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].to, kServerB) << "the retry goes to the room server named in the answer";
    request = ParseAs<TRoomInfoRequest>(requests[1].plain.data(), requests[1].plain.size());
    EXPECT_EQ(request->RoomPassword(), "秘密");

    Reply(RoomAnswer(501));
    ASSERT_EQ(view.opened.size(), 1u);
    // The opened room's record has its padded text trimmed, and the answer's server address and
    // port are written into it at offsets 1240 and 1244.
    TRecord room(view.opened[0].roomInfo.data(), view.opened[0].roomInfo.size());
    EXPECT_EQ(room.text(1134, 100), "color:red");
    EXPECT_EQ(room.u32(1240), kServerB);
    EXPECT_EQ(room.u16(1244), 20022);
    EXPECT_FALSE(view.statusVisible);

    // A repeated answer for a room already open is ignored. Asking for 501 again 2000 ms later
    // only switches to its tab and sends no enter request.
    Reply(RoomAnswer(501));
    EXPECT_EQ(view.opened.size(), 1u) << "a room already in a tab is not opened twice";
    clock.Advance(2000);
    session->RequestRoom(501);
    EXPECT_EQ(view.activeTab, 501);
    EXPECT_EQ(Sent(THallEnterRoom::kCode).size(), 1u);
}

TEST_F(HallFixture, EnterResultsAndLimits)
{
    LogIn();
    const char* texts[] = {"房间不存在！", "房间服务器关闭！", "用户未登陆大厅！", "您的号码只能进人气房间！"};
    // Results 1 to 4 each map to their own notice text, in order, all under the enter-room title.
    for (int result = 1; result <= 4; ++result) {
        THallEnterRoomAnswer refused;
        refused.SetResult(result);
        Reply(refused);
        EXPECT_EQ(view.notices.back().title, "进入房间");
        EXPECT_EQ(view.notices.back().text, texts[result - 1]);
    }
    THallEnterRoomAnswer lineFour;
    lineFour.SetLine(4);
    Reply(lineFour);
    EXPECT_TRUE(Sent(TRoomInfoRequest::kCode).empty());

    view.tabs = {1, 2}; // the limit is two rooms
    clock.Advance(2000);
    // With two tabs open and a room limit of 2, RequestRoom only shows a notice.
    session->RequestRoom(3);
    ASSERT_FALSE(view.notices.empty());
    EXPECT_EQ(view.notices.back().text, "您不能进入更多房间, 请先退出一个房间!");
    view.activeTab = 2;
    // GoToRoom, with tab 2 active, asks instead. A yes closes tab 2 and sends the single enter
    // request, for room 3.
    session->GoToRoom(3);
    ASSERT_EQ(view.questions.size(), 1u);
    EXPECT_EQ(view.questions[0].text, "您不能进入更多房间，是否退出当前房间？");
    view.questions[0].answer(true);
    Settle();
    EXPECT_EQ(view.tabs, (std::set<int32_t>{1}));
    EXPECT_EQ(Sent(THallEnterRoom::kCode).size(), 1u);
}

TEST_F(HallFixture, SharedDataStarsKingAndQueen)
{
    LogIn();
    // The week and month star lists are stored as given, pair for pair.
    Reply(THallWeekStars({{10001, 5}, {10002, 6}}));
    Reply(THallMonthStars({{10003, 7}}));
    EXPECT_EQ(session->WeekStars(), (std::vector<TStarPair>{{10001, 5}, {10002, 6}}));
    EXPECT_EQ(session->MonthStars().size(), 1u);

    THallKingQueen kq;
    // The server's time is 90/86400 of a day (90 s) behind the session's 46000.5. The date-times
    // at offsets 80 and 88 are therefore moved forward by 90 s, and the other fields are kept as
    // they were.
    kq.SetServerTime(46000.5 - 90.0 / kSecondsPerDay); // the server's clock is 90 s behind
    TRecord record(96);
    record.setI32(0, 10001);
    record.setI32(36, 10002);
    record.setDatetime(80, 46001.0);
    record.setDatetime(88, 46002.0);
    kq.SetRecord(record.raw(0, 96));
    Reply(kq);
    TRecord shifted(session->KingQueen().data(), 96);
    EXPECT_NEAR(shifted.datetime(80), 46001.0 + 90.0 / kSecondsPerDay, 1e-9);
    EXPECT_NEAR(shifted.datetime(88), 46002.0 + 90.0 / kSecondsPerDay, 1e-9);
    EXPECT_EQ(shifted.i32(36), 10002);
    EXPECT_EQ(view.kingQueenTimes.size(), 1u);

    THallKingQueenRights rights;
    // Both rights strings are 368 bytes long and are stored unchanged.
    rights.SetKingRights(std::string(368, 'K'));
    rights.SetQueenRights(std::string(368, 'Q'));
    Reply(rights);
    EXPECT_EQ(session->KingRights(), std::string(368, 'K'));
    EXPECT_EQ(session->QueenRights(), std::string(368, 'Q'));

    // The web-game result carries the name, the second value given, and the nickname as stored in
    // the member record, padding included.
    session->SendWebGameResult("连连看", 3, 4);
    Settle();
    const auto games = Sent(THallWebGameResult::kCode);
    ASSERT_EQ(games.size(), 1u);
    const auto game = ParseAs<THallWebGameResult>(games[0].plain.data(), games[0].plain.size());
    EXPECT_EQ(game->GameName(), "连连看");
    EXPECT_EQ(game->Nickname(), " 小明 ");
    EXPECT_EQ(game->SecondValue(), 4);
}

TEST_F(HallFixture, FollowingHallLinks)
{
    LogIn();
    struct Case {
        const char* address;
        int32_t enteredRoom; // 0: none
        bool gameSent;
        bool gameCenter;
    };
    // A room link with a line enters that room, and one without a line enters nothing. The scheme
    // is matched without regard to case. A web-game link sends a result only when its number is
    // 10001, the member's own, and the game-centre link calls the callback.
    const Case cases[] = {
        {"vlkroomid:1234,2", 1234, false, false},
        {"vlkroomid:1234", 0, false, false},
        {"VLKROOMID:5,0", 5, false, false},
        {"webgame:猜数字|10001|3|4", 0, true, false},
        {"webgame:猜数字|10002|3|4", 0, false, false}, // another member's result
        {"gamecenter:", 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        atServer.clear();
        bool gameCenter = false;
        FollowHallLink(*ParseHallLink(c.address), *session, 10001, [&] { gameCenter = true; });
        Settle();
        const auto entered = Sent(THallEnterRoom::kCode);
        ASSERT_EQ(entered.size(), c.enteredRoom ? 1u : 0u);
        if (c.enteredRoom) {
            EXPECT_EQ(ParseAs<THallEnterRoom>(entered[0].plain.data(), entered[0].plain.size())->RoomID(),
                      c.enteredRoom);
        }
        EXPECT_EQ(Sent(THallWebGameResult::kCode).size(), c.gameSent ? 1u : 0u);
        EXPECT_EQ(gameCenter, c.gameCenter);
        // Advancing by the throttle keeps the next case's enter request from being refused as too
        // fast.
        clock.Advance(THallSession::kEnterThrottle);
    }
}

TEST_F(HallFixture, ClosingLogsOutOnce)
{
    LogIn();
    // The second Close, after the first has been carried, sends no second log-out.
    session->Close();
    Pump();
    session->Close();
    Pump();
    EXPECT_EQ(Sent(THallLogout::kCode).size(), 1u);
}

TEST_F(HallFixture, TruncatedAndForeignMessagesAreIgnored)
{
    LogIn();
    const THallLoginAnswer login("");
    const THallWeekStars stars({{1, 2}});
    // These are an empty datagram, three bytes, a log-in answer cut to 100 bytes and a week-stars
    // message cut to 20 bytes, all handed straight to Dispatch from the current server.
    const std::vector<std::vector<uint8_t>> junk = {
        {},
        {1, 2, 3},
        std::vector<uint8_t>(login.data(), login.data() + 100),
        std::vector<uint8_t>(stars.data(), stars.data() + 20),
    };
    for (const auto& m : junk)
        session->Dispatch(m, kServerA);
    THallWeekStars lying({{1, 2}});
    // A full-length week-stars message with its 32-bit field at offset 8 set to 1000000 must also
    // store nothing.
    lying.setI32(8, 1000000);
    session->Dispatch(std::vector<uint8_t>(lying.data(), lying.data() + lying.size()), kServerA);
    EXPECT_TRUE(session->WeekStars().empty());
    // The page count stays 1, so the cut log-in answer opened no second page.
    EXPECT_EQ(view.urls.size(), 1u);
}
