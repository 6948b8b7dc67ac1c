// The hall server and the room-information servers as clients see them: enciphered messages over
// the reliable channel, memory endpoints, the manual clock.
#include "vlkserver/support/ServerHarness.h"

#include "room/LocalUserInfo.h"
#include "room/RoomInfo.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace vlk;
using namespace vlk::test;

namespace {

// Each test gets a fresh harness, with the harness configuration's accounts, rooms and line ports.
struct HallServerTest : ::testing::Test {
    TServerHarness h;
};

TEST_F(HallServerTest, ProbeIsAnsweredToItsSender)
{
    auto& a = h.Client(9, 4321);
    auto& b = h.Client(8, 1234);
    THallProbe probe;
    // The answer reaches only the client that sent the probe; the other receives nothing.
    h.Send(a, kHallPort, probe);
    EXPECT_EQ(a.Codes(), std::vector<int32_t>{THallProbeAnswer::kCode});
    EXPECT_TRUE(b.received.empty());
}

// An empty error means the log-in is accepted.
struct LoginCase {
    const char* name;
    int32_t userId;
    std::string digest;
    std::string error;
};

TEST_F(HallServerTest, LoginIsRefusedOrAcceptedByNumberAndDigest)
{
    const std::string upper = "E10ADC3949BA59ABBE56E057F20F883E";
    // Number 0 with an empty digest is the guest log-in, while 0 with a digest is refused as an
    // unknown user. The upper-case case shows the digest is compared without regard to case.
    const LoginCase cases[] = {
        {"unknown number", 10009, kDigest123456, "用户不存在"},
        {"negative number", -5, kDigest123456, "用户不存在"},
        {"wrong digest", 10001, kDigest888888, "密码错误"},
        {"empty digest", 10002, "", "密码错误"},
        {"number 0 with a digest", 0, kDigest123456, "用户不存在"},
        {"right digest", 10002, kDigest888888, ""},
        {"digest in upper case", 10001, upper, ""},
        {"guest", 0, "", ""},
    };
    // A new host per case keeps each case's received messages apart from the earlier ones.
    uint8_t host = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& client = h.Client(host++);
        THallLogin login;
        login.SetUserID(c.userId);
        login.SetPasswordDigest(c.digest);
        h.Send(client, kHallPort, login);
        const auto answer = client.Last<THallLoginAnswer>();
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->ErrorText(), c.error);
        // A refusal is answered with the answer message alone and hall key 0.
        if (!c.error.empty()) {
            EXPECT_EQ(client.Codes(), std::vector<int32_t>{THallLoginAnswer::kCode});
            EXPECT_EQ(answer->UserInfo().HallKey(), 0u);
        }
    }
    // Three sessions remain: 10002 with the right digest, 10001 with the upper-case digest, and
    // the guest.
    EXPECT_EQ(h.online.Size(), 3u);
}

TEST_F(HallServerTest, AcceptedLoginCarriesTheMemberAndTheHallData)
{
    auto& client = h.Client(9);
    THallLogin login;
    login.SetUserID(10001);
    login.SetPasswordDigest(kDigest123456);
    h.Send(client, kHallPort, login);

    // An accepted log-in is followed by the week stars, the month stars, the king-and-queen record
    // and its rights, in that order.
    ASSERT_EQ(client.Codes(),
              (std::vector<int32_t>{THallLoginAnswer::kCode, THallWeekStars::kCode, THallMonthStars::kCode,
                                    THallKingQueen::kCode, THallKingQueenRights::kCode}));
    const auto answer = client.Last<THallLoginAnswer>().value();
    EXPECT_EQ(answer.ErrorText(), "");
    // The media value is the one the server stored with the online member, inside the TOnlineUsers
    // bounds.
    EXPECT_EQ(answer.MediaValue(), h.online.FindMember(10001)->MediaValue);
    EXPECT_GE(answer.MediaValue(), server::TOnlineUsers::kMinMediaValue);
    EXPECT_LE(answer.MediaValue(), server::TOnlineUsers::kMaxMediaValue);
    EXPECT_EQ(answer.HallPageURL(), "http://127.0.0.1:8080/hall.html");
    EXPECT_EQ(answer.SecondURL(), "http://127.0.0.1:8080/hall.html");
    EXPECT_EQ(answer.ChatFilter(), "坏话|脏话");
    const THallUserInfo user = answer.UserInfo();
    EXPECT_EQ(user.UserID(), 10001);
    EXPECT_EQ(user.PasswordDigest(), kDigest123456);
    EXPECT_EQ(user.Nickname(), "小明");
    EXPECT_EQ(user.Level(), 15);
    EXPECT_EQ(user.RoomLimit(), 3);
    EXPECT_EQ(user.Hidden(), 1);
    EXPECT_NE(user.HallKey(), 0u);

    EXPECT_EQ(client.Last<THallWeekStars>()->Pairs(), (std::vector<TStarPair>{{10001, 3}}));
    EXPECT_EQ(client.Last<THallMonthStars>()->Pairs(), (std::vector<TStarPair>{{10002, 4}, {10001, 5}}));
    const auto kingQueen = client.Last<THallKingQueen>().value();
    EXPECT_DOUBLE_EQ(kingQueen.ServerTime(), 46000.25);
    const TRecord record(kingQueen.Record().data(), THallKingQueen::kRecordSize);
    EXPECT_EQ(record.i32(0), 10001);
    EXPECT_EQ(record.i32(36), 10002);
    EXPECT_GT(record.datetime(80), 40000.0);
    EXPECT_EQ(client.Last<THallKingQueenRights>()->KingRights(), std::string(THallKingQueenRights::kRightsSize, '\0'));
}

TEST_F(HallServerTest, GuestGetsTheGuestRecordAndGuestsDoNotPushEachOtherOut)
{
    auto& first = h.Client(9);
    auto& second = h.Client(10);
    // Both log in as number 0, yet each gets its own hall key, so the second neither tells the
    // first to leave nor ends its session, and both may enter a room.
    const THallUserInfo a = h.LogIn(first, 0, "");
    const THallUserInfo b = h.LogIn(second, 0, "");
    EXPECT_EQ(a.UserID(), 0);
    EXPECT_EQ(a.Level(), kGuestLevel);
    EXPECT_EQ(a.Nickname(), "游客");
    EXPECT_EQ(a.RoomLimit(), server::THallServer::kGuestRoomLimit);
    EXPECT_NE(a.HallKey(), b.HallKey());
    EXPECT_TRUE(first.All<THallLoggedInElsewhere>().empty());
    EXPECT_EQ(h.EnterRoom(first, a, 501).Result(), THallEnterRoomAnswer::Accepted);
    EXPECT_EQ(h.EnterRoom(second, b, 501).Result(), THallEnterRoomAnswer::Accepted);
}

TEST_F(HallServerTest, SecondLoginOfANumberTellsTheFirstSessionAndEndsIt)
{
    auto& first = h.Client(9);
    auto& second = h.Client(10, 6000);
    const THallUserInfo old = h.LogIn(first, 10001, kDigest123456);
    const THallUserInfo now = h.LogIn(second, 10001, kDigest123456);

    // Only the first session is told, once; its old key is refused at room entry and a single
    // session is left for 10001.
    const auto told = first.All<THallLoggedInElsewhere>();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].UserID(), 10001);
    EXPECT_TRUE(second.All<THallLoggedInElsewhere>().empty());
    EXPECT_NE(old.HallKey(), now.HallKey());
    EXPECT_EQ(h.EnterRoom(first, old, 501).Result(), THallEnterRoomAnswer::NotLoggedIn);
    EXPECT_EQ(h.EnterRoom(second, now, 501).Result(), THallEnterRoomAnswer::Accepted);
    EXPECT_EQ(h.online.Size(), 1u);
}

TEST_F(HallServerTest, EnterRoomNeedsTheSessionAndAKnownRoom)
{
    auto& client = h.Client(9);
    const THallUserInfo user = h.LogIn(client, 10001, kDigest123456);
    // wrongKey and otherNumber each change one part of the session; the number and the key must
    // both match, otherwise entry is NotLoggedIn.
    THallUserInfo wrongKey = user;
    wrongKey.SetHallKey(user.HallKey() + 1);
    THallUserInfo otherNumber = user;
    otherNumber.SetUserID(10002);

    struct Case {
        const char* name;
        const THallUserInfo& user;
        int32_t room;
        int32_t result;
        int32_t line;
    } const cases[] = {
        {"room on line 1", user, 501, THallEnterRoomAnswer::Accepted, 1},
        {"password room on line 2", user, 502, THallEnterRoomAnswer::Accepted, 2},
        {"room on line 3", user, 503, THallEnterRoomAnswer::Accepted, 3},
        {"unknown room", user, 999, THallEnterRoomAnswer::NoSuchRoom, 0},
        {"unknown hall key", wrongKey, 501, THallEnterRoomAnswer::NotLoggedIn, 0},
        {"key of another number", otherNumber, 501, THallEnterRoomAnswer::NotLoggedIn, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto answer = h.EnterRoom(client, c.user, c.room);
        EXPECT_EQ(answer.RoomID(), c.room);
        EXPECT_EQ(answer.Result(), c.result);
        // Line is 0 whenever entry is refused.
        EXPECT_EQ(answer.Line(), c.line);
    }
}

TEST_F(HallServerTest, RoomInformationChecksRoomPasswordAndSession)
{
    auto& client = h.Client(9);
    const THallUserInfo user = h.LogIn(client, 10002, kDigest888888);
    THallUserInfo stranger = user;
    // XOR with a nonzero pattern always gives a key different from the session's.
    stranger.SetHallKey(user.HallKey() ^ 0x5A5A5A5A);

    struct Case {
        const char* name;
        const THallUserInfo& user;
        int32_t room;
        uint16_t port;
        std::string password;
        std::string error;
    } const cases[] = {
        {"unknown room", user, 999, 20011, "", "房间不存在"},
        {"room of another line", user, 501, 20022, "", "房间不存在"},
        {"password room without password", user, 502, 20022, "", "房间密码错误"},
        {"password room with a wrong one", user, 502, 20022, "888", "房间密码错误"},
        {"not logged in", stranger, 501, 20011, "", "用户未登录大厅"},
        {"open room", user, 501, 20011, "", ""},
        {"password room with its password", user, 502, 20022, "8888", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto answer = h.RoomInfo(client, c.user, c.room, c.port, c.password);
        EXPECT_EQ(answer.RoomID(), c.room);
        EXPECT_EQ(answer.ErrorText(), c.error);
        // The client sends its retry with a password to this address, so refusals carry it too.
        EXPECT_EQ(answer.ServerAddress(), h.config.ListenAddress);
        EXPECT_EQ(answer.ServerPort(), c.port);
        const auto room = TRoomInfo::Parse(answer.RoomInfoBytes().data(), TRoomInfo::kSize).value();
        // Refusals still carry a room-information block, but with room number 0.
        EXPECT_EQ(room.RoomNumber(), c.error.empty() ? c.room : 0);
    }
}

TEST_F(HallServerTest, RoomPasswordsAreTriedOnlyWithASessionAndFiveTimesAMinute)
{
    auto& client = h.Client(9);
    const THallUserInfo member = h.LogIn(client, 10002, kDigest888888);
    const THallUserInfo other = h.LogIn(h.Client(10), 10001, kDigest123456);
    THallUserInfo stranger = member;
    stranger.SetHallKey(member.HallKey() ^ 0x5A5A5A5A);
    const uint16_t port = h.LinePort(502);
    // Each try asks room 502's line server from one host; the default host 9 is the member's own
    // client.
    auto tryPassword = [&](const THallUserInfo& user, const std::string& password, uint8_t host = 9) {
        return h.RoomInfo(h.Client(host), user, 502, port, password).ErrorText();
    };
    constexpr int kAllowed = server::TRoomServer::kMaxPasswordFailures;

    // Without a session a guess tells nothing: right or wrong, the answer is the same.
    EXPECT_EQ(tryPassword(stranger, "123"), "用户未登录大厅");
    EXPECT_EQ(tryPassword(stranger, "8888"), "用户未登录大厅");

    // A right password starts the count afresh.
    for (int round = 0; round < 2; ++round) {
        // kAllowed - 1 failures and then the right password, twice over: a success resets the
        // count, otherwise the second round would reach the limit and be locked out.
        for (int i = 0; i < kAllowed - 1; ++i)
            EXPECT_EQ(tryPassword(member, "0000"), "房间密码错误");
        EXPECT_EQ(tryPassword(member, "8888"), "");
    }

    // kAllowed wrong passwords in a row reach the limit; the right password after them is refused
    // without being checked.
    for (int i = 0; i < kAllowed; ++i)
        EXPECT_EQ(tryPassword(member, "000" + std::to_string(i)), "房间密码错误");
    EXPECT_EQ(tryPassword(member, "8888"), "房间密码错误") << "refused unread once the member is locked out";
    EXPECT_EQ(tryPassword(other, "8888", 10), "") << "another member is counted alone";
    // Just under kPasswordLockout the member is still locked out; after 1000 more the lockout has
    // run out and the right password works.
    h.Idle(server::TRoomServer::kPasswordLockout - 1000);
    EXPECT_EQ(tryPassword(member, "8888"), "房间密码错误");
    h.Idle(1000);
    EXPECT_EQ(tryPassword(member, "8888"), "");

    // A guest gets a new number with every log-in, so guests are counted by where they ask from.
    for (int i = 0; i < kAllowed; ++i)
        EXPECT_EQ(tryPassword(h.LogIn(h.Client(11), 0, ""), "0000", 11), "房间密码错误");
    // Each failed guess above came from a fresh guest session at host 11, so a count by number
    // would never lock; the count by host does lock host 11 even for the right password, while
    // host 12 starts clean.
    EXPECT_EQ(tryPassword(h.LogIn(h.Client(11), 0, ""), "8888", 11), "房间密码错误");
    EXPECT_EQ(tryPassword(h.LogIn(h.Client(12), 0, ""), "8888", 12), "");
}

TEST_F(HallServerTest, RoomInformationCarriesTheMemberAndTheRoomSettings)
{
    auto& client = h.Client(9);
    const THallUserInfo user = h.LogIn(client, 10001, kDigest123456);
    const auto answer = h.RoomInfo(client, user, 501, 20011);
    ASSERT_EQ(answer.ErrorText(), "");

    const auto local = TLocalUserInfo::Parse(answer.LocalUserBytes().data(), TLocalUserInfo::kSize).value();
    EXPECT_EQ(local.UserNumber(), 10001);
    EXPECT_EQ(local.HallKey(), user.HallKey());
    EXPECT_EQ(local.Nickname(), "小明");
    EXPECT_EQ(local.Level(), 15);
    EXPECT_EQ(local.Coins(), 500);
    EXPECT_EQ(local.Points(), 20);
    EXPECT_FALSE(local.LevelRights().KickLevels().Permits());

    const auto room = TRoomInfo::Parse(answer.RoomInfoBytes().data(), TRoomInfo::kSize).value();
    EXPECT_EQ(room.RoomNumber(), 501);
    EXPECT_EQ(room.RoomName(), "音乐大厅");
    EXPECT_EQ(room.Line(), 1);
    EXPECT_EQ(room.OwnerNumber(), 10001);
    EXPECT_EQ(room.Notice(), "公告");
    EXPECT_EQ(room.WelcomeText(), "欢迎");
    EXPECT_EQ(room.PublicMicCount(), 3);
    EXPECT_TRUE(room.MicOpen(0) && room.MicOpen(2));
    EXPECT_FALSE(room.MicOpen(3) || room.FreeMic(0));
    EXPECT_EQ(room.MaxUsers(), 150);
    EXPECT_EQ(room.ChatInterval(), 4);
    EXPECT_EQ(room.GiftDisplayInterval(), 100);
    EXPECT_EQ(room.ServerAddress(), h.config.ListenAddress);
}

TEST_F(HallServerTest, RegistrationHandsOutTheLowestFreeNumberAndTheAccountCanLogIn)
{
    auto& client = h.Client(9);
    auto registerAs = [&](const std::string& nickname, const std::string& digest) {
        TRegistrationRecord record;
        record.SetNickname(nickname);
        record.SetPasswordDigest(digest);
        THallRegister request;
        request.SetRecord(record);
        h.Send(client, kHallPort, request);
        return client.Last<THallRegisterAnswer>().value();
    };
    const std::string digest = "0123456789abcdef0123456789abcdef";
    const auto first = registerAs("新人", digest);
    const auto second = registerAs("又一个", digest);
    EXPECT_EQ(first.Result(), 0);
    // The lowest free number is handed out first, which here is 10000.
    EXPECT_EQ(first.NewUserID(), 10000);
    EXPECT_EQ(second.Result(), 0);
    EXPECT_EQ(second.NewUserID(), 10003); // 10001 and 10002 are taken

    // Refused: an empty or all-blank nickname, an empty digest, and a four-character digest; each
    // answer carries number 0.
    for (const auto& [nickname, badDigest] :
         {std::pair<std::string, std::string>{"", digest}, {"  ", digest}, {"无密码", ""}, {"短密码", "0123"}}) {
        const auto refused = registerAs(nickname, badDigest);
        EXPECT_EQ(refused.Result(), server::THallServer::kRegistrationRefused);
        EXPECT_EQ(refused.NewUserID(), 0);
    }

    // The newly registered number logs in with its digest and gets its nickname back.
    const THallUserInfo user = h.LogIn(client, 10003, digest);
    EXPECT_EQ(user.Nickname(), "又一个");
    EXPECT_EQ(user.Level(), 15);
}

TEST_F(HallServerTest, KeepAlivesHoldTheSessionAndItIsDroppedWhenTheyStop)
{
    auto& member = h.Client(9);
    auto& guest = h.Client(10);
    THallUserInfo user = h.LogIn(member, 10001, kDigest123456);
    const THallUserInfo guestUser = h.LogIn(guest, 0, "");
    // Sends a keep-alive with the current session value and word and, when answered, adopts the
    // new pair for the next one; false when no answer came, which is how a dropped session shows.
    auto keepAlive = [&] {
        THallKeepAlive m;
        m.SetUserID(user.UserID());
        m.SetHallKey(user.HallKey());
        m.SetSessionValue(user.SessionValue());
        m.SetSessionWord(user.SessionWord());
        const size_t before = member.All<THallKeepAliveAnswer>().size();
        h.Send(member, kHallPort, m);
        const auto answers = member.All<THallKeepAliveAnswer>();
        if (answers.size() == before)
            return false;
        user.SetSessionValue(answers.back().SessionValue());
        user.SetSessionWord(answers.back().SessionWord());
        return true;
    };

    // Ten minutes of keep-alives every 30 s, each answered with a new session value.
    for (int i = 0; i < 20; ++i) {
        const uint32_t value = user.SessionValue();
        ASSERT_TRUE(keepAlive());
        EXPECT_NE(user.SessionValue(), value);
        h.Idle(30000);
    }
    // Twenty keep-alives 30000 apart, each answered with a new session value, kept the session
    // open.
    EXPECT_EQ(h.EnterRoom(member, user, 501).Result(), THallEnterRoomAnswer::Accepted);

    // Almost 200 s without one are allowed; the first sweep after 200 s drops the member. The
    // guest was not heard from since it logged in and went long before.
    h.Idle(THallKeepAlive::kSessionLost - 30000 - 1000);
    // The loop already idled 30000 after the last keep-alive, so kSessionLost - 30000 - 1000
    // leaves the member 1000 short of the limit, still in.
    EXPECT_EQ(h.EnterRoom(member, user, 501).Result(), THallEnterRoomAnswer::Accepted);
    // kSweepInterval + 2000 more puts the member past the limit with at least one sweep run after
    // it, so the session is gone and a keep-alive gets no answer.
    h.Idle(server::THallServer::kSweepInterval + 2000);
    EXPECT_EQ(h.EnterRoom(member, user, 501).Result(), THallEnterRoomAnswer::NotLoggedIn);
    EXPECT_FALSE(keepAlive());
    // The guest was logged in before the 600000 of keep-alives, far past kSessionLost.
    EXPECT_EQ(h.EnterRoom(guest, guestUser, 502).Result(), THallEnterRoomAnswer::NotLoggedIn);
}

TEST_F(HallServerTest, AGuestSessionLastsWhileItsHallOrItsRoomsAreHeardFrom)
{
    // A guest's hall sends no keep-alives, so its requests and its room windows' keep-alives count.
    auto& hallClient = h.Client(9);
    // The same host as the hall client at another port, in the role of a room window.
    auto& window = h.Client(9, 6000);
    const THallUserInfo guest = h.LogIn(hallClient, 0, "");
    const uint32_t lost = THallKeepAlive::kSessionLost;
    // 10000 short of kSessionLost; the room-entry request after it counts as being heard from.
    h.Idle(lost - 10000);
    EXPECT_EQ(h.EnterRoom(hallClient, guest, 501).Result(), THallEnterRoomAnswer::Accepted);
    const auto id = h.Enter(hallClient, window, guest, 501);
    ASSERT_TRUE(id);
    // Keep-alives to room 501's line every 60000 for twice kSessionLost; if they did not count for
    // the guest, the session would have been lost early on and entry to room 503 refused.
    for (uint32_t t = 0; t < 2 * lost; t += 60000) {
        h.Idle(60000);
        h.Send(window, h.LinePort(501), TKeepAlive(*id));
    }
    EXPECT_EQ(h.EnterRoom(hallClient, guest, 503).Result(), THallEnterRoomAnswer::Accepted);

    // Once the client is gone, so is the session.
    h.Idle(lost + server::THallServer::kSweepInterval);
    // kSessionLost plus a sweep interval with nothing heard ends the session and empties the
    // online table.
    EXPECT_EQ(h.EnterRoom(hallClient, guest, 501).Result(), THallEnterRoomAnswer::NotLoggedIn);
    EXPECT_EQ(h.online.Size(), 0u);
}

TEST_F(HallServerTest, LogoutEndsOnlyTheNamedSession)
{
    auto& client = h.Client(9);
    const THallUserInfo user = h.LogIn(client, 10001, kDigest123456);
    THallLogout logout;
    logout.SetUserID(10001);
    logout.SetHallKey(user.HallKey() + 1);
    // A key one off names no session, so this logout is ignored.
    h.Send(client, kHallPort, logout);
    EXPECT_EQ(h.EnterRoom(client, user, 501).Result(), THallEnterRoomAnswer::Accepted);

    logout.SetHallKey(user.HallKey());
    h.Send(client, kHallPort, logout);
    EXPECT_EQ(h.EnterRoom(client, user, 501).Result(), THallEnterRoomAnswer::NotLoggedIn);
    EXPECT_EQ(h.online.Size(), 0u);
}

TEST(HallServerBoundTest, AFullSessionTableDropsGuestsFirstAndAMemberOnlyForAMember)
{
    // With two log-ins allowed the table is full, and the third log-in, a member's, pushed out the
    // guest rather than the first member.
    TServerHarness h(kHarnessConfig, 2);
    auto& first = h.Client(9);
    auto& second = h.Client(10);
    auto& third = h.Client(11);
    auto& fourth = h.Client(12);
    const THallUserInfo a = h.LogIn(first, 10001, kDigest123456);
    const THallUserInfo b = h.LogIn(second, 0, "");
    const THallUserInfo c = h.LogIn(third, 10002, kDigest888888);
    EXPECT_EQ(h.online.Size(), 2u);
    EXPECT_EQ(h.EnterRoom(first, a, 501).Result(), THallEnterRoomAnswer::Accepted);
    EXPECT_EQ(h.EnterRoom(second, b, 501).Result(), THallEnterRoomAnswer::NotLoggedIn);
    EXPECT_EQ(h.EnterRoom(third, c, 501).Result(), THallEnterRoomAnswer::Accepted);

    // Guests cannot push the members out.
    for (int i = 0; i < 3; ++i) {
        // With two members in the table a guest is refused with the full-hall text and hall key 0,
        // every time.
        EXPECT_EQ(h.LogIn(fourth, 0, "").HallKey(), 0u);
        EXPECT_EQ(fourth.Last<THallLoginAnswer>()->ErrorText(), "大厅人数已满");
    }
    EXPECT_EQ(h.EnterRoom(first, a, 501).Result(), THallEnterRoomAnswer::Accepted);
    EXPECT_EQ(h.EnterRoom(third, c, 501).Result(), THallEnterRoomAnswer::Accepted);

    // A member can: the one logged in longest ago goes, and may log in again without anyone
    // being told to leave.
    TRegistrationRecord record;
    // A newly registered member logging in drops the member logged in longest ago, 10001, while
    // 10002 stays.
    record.SetNickname("新人");
    record.SetPasswordDigest(kDigest123456);
    THallRegister registration;
    registration.SetRecord(record);
    h.Send(fourth, kHallPort, registration);
    const int32_t newcomer = fourth.Last<THallRegisterAnswer>().value().NewUserID();
    const THallUserInfo d = h.LogIn(fourth, newcomer, kDigest123456);
    EXPECT_EQ(h.EnterRoom(fourth, d, 501).Result(), THallEnterRoomAnswer::Accepted);
    EXPECT_EQ(h.EnterRoom(first, a, 501).Result(), THallEnterRoomAnswer::NotLoggedIn);
    EXPECT_EQ(h.EnterRoom(third, c, 501).Result(), THallEnterRoomAnswer::Accepted);
    h.LogIn(first, 10001, kDigest123456);
    // 10001's old session was already gone, so logging in again tells nobody to leave.
    EXPECT_TRUE(first.All<THallLoggedInElsewhere>().empty());
}

TEST_F(HallServerTest, BadInputIsDroppedAndTheServersKeepWorking)
{
    auto& client = h.Client(9);
    // Builds a message of the given length with the envelope magic and the code in its first 8
    // bytes, in host byte order, and 0xA5 filler after; the lengths chosen do not fit the codes.
    auto plain = [](int32_t code, size_t length) {
        std::vector<uint8_t> m(length, 0xA5);
        std::memcpy(m.data(), &kEnvelopeMagic, 4);
        std::memcpy(m.data() + 4, &code, 4);
        return m;
    };
    std::vector<uint8_t> wrongMagic = plain(THallProbe::kCode, 78);
    // One flipped bit in the magic.
    wrongMagic[0] ^= 1;
    for (uint16_t port : {kHallPort, uint16_t{20011}}) {
        SCOPED_TRACE(port);
        for (const auto& m :
             {plain(THallLogin::kCode, 20), plain(THallEnterRoom::kCode, 10), plain(THallRegister::kCode, 300),
              plain(THallKeepAlive::kCode, 25), plain(TRoomInfoRequest::kCode, 91), plain(THallProbe::kCode, 8),
              plain(12345, 64), plain(THallLoginAnswer::kCode, 900), wrongMagic, std::vector<uint8_t>{}})
            h.SendBytes(client, port, m);
        // A short datagram, an overlong one of 0xFF and thirteen zero bytes, sent through SendRaw.
        for (const auto& datagram :
             {std::vector<uint8_t>{1, 2, 3}, std::vector<uint8_t>(818, 0xFF), std::vector<uint8_t>(13, 0)})
            h.SendRaw(client, port, datagram);
    }
    // A web-game result is only logged.
    THallWebGameResult game;
    // Nothing comes back for any of it, web-game result included.
    game.SetUserID(10001);
    game.SetGameName("GuessNumber");
    h.Send(client, kHallPort, game);
    EXPECT_TRUE(client.received.empty());

    // Afterwards an ordinary log-in and a room-information request still work.
    const THallUserInfo user = h.LogIn(client, 10001, kDigest123456);
    EXPECT_EQ(h.RoomInfo(client, user, 501, 20011).ErrorText(), "");
}

TEST_F(HallServerTest, RefusalsRepeatedByOneSenderAreCountedNotEachLogged)
{
    // Keeps info messages and above until the end of the test, then restores the log's level.
    LogCapture log(spdlog::level::info);
    auto& guesser = h.Client(9);
    auto& other = h.Client(10);
    THallLogin login;
    login.SetUserID(10001);
    login.SetPasswordDigest(kDigest888888);
    for (int i = 0; i < 20; ++i)
        h.Send(guesser, kHallPort, login);
    h.Send(other, kHallPort, login);
    EXPECT_EQ(guesser.All<THallLoginAnswer>().size(), 20u) << "every attempt is still answered";
    // Of 20 refusals from host 9 only kBurst are logged, though all 20 are answered.
    EXPECT_EQ(log.Count("log-in refused: 10001 from 127.0.0.9:"), TWarningLimiter::kBurst);
    EXPECT_EQ(log.Count("log-in refused: 10001 from 127.0.0.10:"), 1u) << "another sender has its own count";

    // After kPeriod the next refusal first logs a summary of the ones held back: 20 - kBurst of
    // them, which the expected text gives as 17.
    h.clock.Advance(TWarningLimiter::kPeriod);
    h.Send(guesser, kHallPort, login);
    EXPECT_EQ(log.Count("17 more like this in 10 s not logged: log-in refused: 10001 from 127.0.0.9:"), 1u);
}

} // namespace
