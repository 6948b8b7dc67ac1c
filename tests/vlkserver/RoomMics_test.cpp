// The rooms' mics as the room windows see them through the room servers: public mics with the
// media address, the queue and its promotion, refusals, private mics with friends-only and
// confirmed connections, holding up and down by rank, mic time running out and added, what a late
// comer learns, recording requests, and the media server's mic table following all of it.
#include "vlkserver/support/RoomServerFixture.h"

#include "room/MicMessagesIn.h"
#include "room/MicMessagesOut.h"
#include "room/RoomInfo.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace vlk;
using namespace vlk::test;
using vlk::server::TRoomMics;

namespace {

// 501: owner 10001, admin 10002, two public mics, one free minute each. 502: one mic and no
// queue. 503 puts 10005 on its public mic 0 by script when 10005 enters. 10003 lets 10004 watch
// its friends-only private mic.
constexpr char kMicConfig[] = R"({
  "listen": "127.0.0.1",
  "accounts": [
    {"number": 10001, "passwordMd5": "e14fcd72fc01736928c70c08a0328de5", "nickname": "小明"},
    {"number": 10002, "passwordMd5": "e14fcd72fc01736928c70c08a0328de5", "nickname": "小红"},
    {"number": 10003, "passwordMd5": "e14fcd72fc01736928c70c08a0328de5", "nickname": "阿强", "friends": [10004]},
    {"number": 10004, "passwordMd5": "e14fcd72fc01736928c70c08a0328de5", "nickname": "老王"},
    {"number": 10005, "passwordMd5": "e14fcd72fc01736928c70c08a0328de5", "nickname": "歌手"}
  ],
  "rooms": [
    {"number": 501, "name": "音乐大厅", "line": 1, "owner": 10001, "admins": [10002], "publicMics": 2,
     "freeMicMinutes": 1},
    {"number": 502, "name": "K歌之王", "line": 2, "publicMics": 1, "micQueue": false},
    {"number": 503, "name": "夜色温柔", "line": 3, "publicMics": 1,
     "script": {"startWhen": 10005, "lines": [{"afterMs": 100, "from": 10005, "mic": 0}]}}
  ]
})";

// The media port that every line-1 grant, address answer and position entry is expected to carry,
// paired with the configured listen address.
constexpr uint16_t kLine1Media = 21011;

// One call to a line's media hook, as (room, user, on). The defaulted equality lets whole expected
// call sequences be compared in one check.
struct TMediaCall {
    int32_t room, user;
    bool on;
    bool operator==(const TMediaCall&) const = default;
};

// The fixture for every test here. It starts the room servers from the mic configuration and
// records what each line tells its media server.
struct RoomMicsTest : RoomServerFixture {
    RoomMicsTest() : RoomServerFixture(kMicConfig)
    {
        // Each line's Media.SetMic is replaced, so any mic-table change on any line is appended to
        // media in call order rather than going to a real media server.
        for (auto& line : h.lines)
            line->Media.SetMic = [this](int32_t room, int32_t user, bool on) { media.push_back({room, user, on}); };
    }

    // The media server's mic table changes in the order they happened. Tests compare the whole
    // log, a slice after a saved size, or its last entry.
    std::vector<TMediaCall> media;

    // Members 10001.. of the list, each on a host of its own, in the room.
    std::vector<Member> InRoom(int32_t room, std::initializer_list<int32_t> numbers)
    {
        // Logs each number in on its own host and enters it into the room. The members come back
        // in the order given, so m[0] is the first number listed.
        std::vector<Member> members;
        for (int32_t number : numbers) {
            // The host byte comes from the account number, so 10001 lands on host 21 and 10003 on
            // host 23. Other tests pick hosts 60, 70, 80, 90 and 100 upward for guests and extra
            // windows.
            members.push_back(LogIn(static_cast<uint8_t>(number - 10000 + 20), number));
            // EXPECT rather than ASSERT, so a failed entry still lets the remaining members log in
            // and enter.
            EXPECT_TRUE(Enter(members.back(), room));
        }
        // Entering produces user lists and join notices. Clearing them means each test's checks
        // see only the traffic its own requests cause.
        Clear(members);
        return members;
    }
    // Empties every member window's received buffer, so a following Last or All only sees messages
    // from later sends.
    static void Clear(std::vector<Member>& members)
    {
        for (Member& m : members)
            m.window->received.clear();
    }

    // Sends a mic request of the given kind from the member's room window to the line port serving
    // that member's room.
    void Ask(Member& m, uint8_t kind)
    {
        // Built from the member's room identity, which carries the user, room and window tag the
        // server checks.
        TMicRequest request(m.id);
        request.SetMicKind(kind);
        h.Send(*m.window, h.LinePort(m.id.room), request);
    }
    // Sends any request type that names a target user through SetUser: take down, hold up,
    // one-to-one, add time or record.
    template <class M>
    void Act(Member& m, uint32_t user)
    {
        M request(m.id);
        request.SetUser(user);
        h.Send(*m.window, h.LinePort(m.id.room), request);
    }
    // Asks to leave whatever mic or queue place the member holds. Nothing is sent back when the
    // member holds none.
    void LeaveMic(Member& m) { h.Send(*m.window, h.LinePort(m.id.room), TLeaveMic(m.id)); }
    // Lets ms pass while the members keep their presence.
    void Pass(uint32_t ms, std::vector<Member>& members)
    {
        // Idles in slices of at most 100000 ms, with a keep-alive from every member after each
        // slice. Pass(250000) idles 100000, 100000 and then 50000. The departure test shows that
        // 400000 ms with no keep-alive drops a member.
        for (uint32_t step = 0; step < ms; step += std::min<uint32_t>(ms - step, 100000)) {
            // Each slice is the same amount the loop counter then advances by, so the total idled
            // is exactly ms.
            h.Idle(std::min<uint32_t>(ms - step, 100000));
            for (Member& m : members)
                ASSERT_TRUE(KeepAlive(m));
        }
    }
    // What the servers sent on their own (the console, the scripts) reaches the windows.
    void Deliver() { h.Settle(); }
};

// The configuration's listen address, which names the media servers too.
uint32_t Loopback()
{
    // inet_addr gives the address in network byte order, and the messages' MediaAddress values are
    // compared against that form.
    return inet_addr("127.0.0.1");
}

// Checks one got-mic notice. A panel of -1 is what the tests expect for the queue and for private
// mics, and 0 upward for the public panels.
void ExpectGot(const TUserGotMic& got, uint32_t user, uint32_t actor, uint8_t previous, uint8_t state, int16_t panel)
{
    EXPECT_EQ(got.UserNumber(), user);
    EXPECT_EQ(got.ActingUser(), actor);
    EXPECT_EQ(got.PreviousMicState(), previous);
    EXPECT_EQ(got.MicState(), state);
    EXPECT_EQ(got.PanelIndex(), panel);
}

// The argument order differs from ExpectGot: here the acting user comes before the user who left.
void ExpectLeft(const TUserLeftMic& left, int32_t actor, uint32_t user, int16_t panel, int16_t reason)
{
    EXPECT_EQ(left.ActingUser(), actor);
    EXPECT_EQ(left.UserNumber(), user);
    EXPECT_EQ(left.PanelIndex(), panel);
    EXPECT_EQ(left.Reason(), reason);
}

} // namespace

TEST_F(RoomMicsTest, AGrantedPublicMicIsToldToEverybodyWithTheMediaAddressAndEndsOnLeaving)
{
    // Room 501 has two public mics and a one-minute allowance. 10001 only watches here, while
    // 10003 asks.
    auto m = InRoom(501, {10001, 10003});
    Ask(m[1], micstate::kPublic);
    // Both the watcher and the asker get exactly one got-mic notice. It names 10003 as both user
    // and actor, because the user asked for the mic themselves.
    for (Member& member : m) {
        SCOPED_TRACE(member.id.user);
        const auto got = member.window->All<TUserGotMic>();
        ASSERT_EQ(got.size(), 1u);
        ExpectGot(got[0], 10003, 10003, micstate::kNone, micstate::kPublic, 0);
        EXPECT_EQ(got[0].MediaAddress(), Loopback());
        EXPECT_EQ(got[0].MediaPort(), kLine1Media);
        EXPECT_EQ(got[0].MicTimeUsed(), 0);
        // One free minute from the configuration becomes an allowance of 60000 ms.
        EXPECT_EQ(got[0].MicTimeAllowed(), 60000);
    }
    // Only the mic holder's own window gets the local send address. The watcher gets none.
    EXPECT_TRUE(m[0].window->All<TLocalSendAddress>().empty());
    const auto address = m[1].window->Last<TLocalSendAddress>().value();
    // The request tag echoes the asking user's number.
    EXPECT_EQ(address.RequestTag(), 10003u);
    EXPECT_EQ(address.MicState(), micstate::kPublic);
    EXPECT_EQ(address.MediaAddress(), Loopback());
    EXPECT_EQ(address.MediaPort(), kLine1Media);
    // Exactly one media call: 10003 is switched on in room 501.
    EXPECT_EQ(media, (std::vector<TMediaCall>{{501, 10003, true}}));

    LeaveMic(m[1]);
    for (Member& member : m)
        ExpectLeft(member.window->Last<TUserLeftMic>().value(), 10003, 10003, 0, TRoomMics::kLeft);
    EXPECT_EQ(media.back(), (TMediaCall{501, 10003, false}));
    // Leaving again changes nothing.
    Clear(m);
    LeaveMic(m[1]);
    // A second leave from someone on no mic produces no notice for the others.
    EXPECT_TRUE(m[0].window->received.empty());
}

TEST_F(RoomMicsTest, WhenTheMicsAreTakenUsersQueueAndTheHeadMovesUpToAFreedMic)
{
    // 10001 and 10002 fill panels 0 and 1 in that order, so a third public request can only queue.
    auto m = InRoom(501, {10001, 10002, 10003, 10004});
    Ask(m[0], micstate::kPublic);
    Ask(m[1], micstate::kPublic);
    Clear(m);
    Ask(m[2], micstate::kPublic);
    Ask(m[3], micstate::kQueue);
    // Asking for a public mic when all are taken is turned into a queue place, announced with
    // panel -1 and a previous state of none.
    ExpectGot(m[0].window->All<TUserGotMic>().at(0), 10003, 10003, micstate::kNone, micstate::kQueue, -1);
    EXPECT_EQ(m[2].window->Last<TLocalSendAddress>().value().MicState(), micstate::kQueue);
    // The queue list keeps arrival order: 10003 asked first, then 10004.
    EXPECT_EQ(m[0].window->Last<TMicQueue>().value().Users(), (std::vector<uint32_t>{10003, 10004}));
    // The media log length is saved here, so only the calls caused by the leave are compared
    // below.
    const size_t mediaBefore = media.size();

    Clear(m);
    LeaveMic(m[1]);
    const auto& seen = *m[0].window;
    // 10002 left panel 1, and that is the panel the queue head moves up to.
    ExpectLeft(seen.Last<TUserLeftMic>().value(), 10002, 10002, 1, TRoomMics::kLeft);
    ExpectGot(seen.Last<TUserGotMic>().value(), 10003, 10003, micstate::kQueue, micstate::kPublic, 1);
    EXPECT_EQ(seen.Last<TMicQueue>().value().Users(), std::vector<uint32_t>{10004});
    EXPECT_EQ(m[2].window->Last<TLocalSendAddress>().value().MicState(), micstate::kPublic);
    // The media server sees the old holder switched off before the promoted user is switched on.
    EXPECT_EQ(std::vector<TMediaCall>(media.begin() + static_cast<std::ptrdiff_t>(mediaBefore), media.end()),
              (std::vector<TMediaCall>{{501, 10002, false}, {501, 10003, true}}));

    // Leaving the queue tells everybody and updates it.
    Clear(m);
    LeaveMic(m[3]);
    // Leaving the queue is announced like leaving a mic, with panel -1, followed by a shrunk queue
    // list.
    ExpectLeft(seen.Last<TUserLeftMic>().value(), 10004, 10004, -1, TRoomMics::kLeft);
    EXPECT_TRUE(seen.Last<TMicQueue>().value().Users().empty());
}

TEST_F(RoomMicsTest, RequestsThatCannotBeGrantedAreRefusedWithTheirResult)
{
    auto m = InRoom(501, {10001, 10002, 10003, 10004});
    // Number 0 logs in as a guest. Its room identity carries a user number assigned by the server.
    Member guest = LogIn(60, 0);
    ASSERT_TRUE(Enter(guest, 501));
    Ask(m[0], micstate::kPublic);
    Ask(m[1], micstate::kPublic);
    // 10001 and 10002 take both public mics of 501, and 10004 takes a private mic open to anyone.
    Ask(m[3], micstate::kPrivateAnyone);
    // Second windows of 10001 and 10002 in 502, whose one mic 10001 takes.
    Member holder{m[0].hall, &h.Client(21, 6002), m[0].user, {}};
    Member asker{m[1].hall, &h.Client(22, 6002), m[1].user, {}};
    // Room 502 has one public mic and no queue. The holder window takes it, so the asker window
    // meets a full room.
    ASSERT_TRUE(Enter(holder, 502));
    ASSERT_TRUE(Enter(asker, 502));
    Ask(holder, micstate::kPublic);
    const struct {
        const char* name;
        Member* asker;
        uint8_t kind;
        int32_t result;
    } cases[] = {
        {"a guest asks for a public mic", &guest, micstate::kPublic, TRoomMics::kNoRight},
        {"a paid private mic", &m[2], micstate::kPrivatePaid, TRoomMics::kNoRight},
        {"kind 0", &m[2], 0, TRoomMics::kNoRight},
        {"kind 7", &m[2], 7, TRoomMics::kNoRight},
        {"the public mic again", &m[0], micstate::kPublic, TRoomMics::kSameState},
        {"the same private mic again", &m[3], micstate::kPrivateAnyone, TRoomMics::kSamePrivate},
        {"a full room without a queue", &asker, micstate::kPublic, TRoomMics::kMicsFull},
        {"the queue of a room without one", &asker, micstate::kQueue, TRoomMics::kMicsFull},
    };
    // Each case expects exactly one reply and nothing else: a request result tagged with the
    // asker's number, carrying the expected refusal code.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the asker's buffer is cleared, so the single-code check counts just this request's
        // replies.
        c.asker->window->received.clear();
        Ask(*c.asker, c.kind);
        ASSERT_EQ(c.asker->window->Codes(), std::vector<int32_t>{TMicRequestResult::kCode});
        const auto result = c.asker->window->Last<TMicRequestResult>().value();
        EXPECT_EQ(result.RequestTag(), static_cast<uint32_t>(c.asker->id.user));
        EXPECT_EQ(result.Result(), c.result);
    }
    // Queued once, a second request for the queue or the taken mics is refused.
    Ask(m[2], micstate::kPublic);
    for (uint8_t kind : {micstate::kQueue, micstate::kPublic}) {
        SCOPED_TRACE(int(kind));
        m[2].window->received.clear();
        // Once queued, asking for the queue again or for a public mic gets the same already-queued
        // refusal.
        Ask(m[2], kind);
        EXPECT_EQ(m[2].window->Last<TMicRequestResult>().value().Result(), TRoomMics::kAlreadyQueued);
    }
}

TEST_F(RoomMicsTest, TheQueueIsBounded)
{
    // Both public mics of 501 are filled first, so every guest request below can only queue.
    auto m = InRoom(501, {10001, 10002});
    Ask(m[0], micstate::kPublic);
    Ask(m[1], micstate::kPublic);
    std::vector<Member> guests;
    // The loop runs kMaxQueue + 1 times, so the last guest finds the queue already full.
    for (size_t i = 0; i <= TRoomMics::kMaxQueue; ++i) {
        guests.push_back(LogIn(static_cast<uint8_t>(100 + i), 0));
        ASSERT_TRUE(Enter(guests.back(), 501));
        Ask(guests.back(), micstate::kQueue);
    }
    // The queue list stops at kMaxQueue users. The refused guest is not added.
    EXPECT_EQ(m[0].window->Last<TMicQueue>().value().Users().size(), TRoomMics::kMaxQueue);
    EXPECT_EQ(guests.back().window->Last<TMicRequestResult>().value().Result(), TRoomMics::kQueueFull);
}

// One way of changing mic kind: the state before and after, the reason the old place is left with,
// and the panel that place had, with -1 for the queue and private mics.
struct TMicChange {
    const char* name;
    uint8_t from, to;
    int16_t reason;
    int16_t oldPanel;
};

// A parameterised form of the mic fixture, run once per mic change in the list below.
struct RoomMicChangeTest : RoomMicsTest, ::testing::WithParamInterface<TMicChange> {};

TEST_P(RoomMicChangeTest, ChangingMicsLeavesTheOldOneWithItsReason)
{
    const TMicChange& c = GetParam();
    // 10001, 10003 and 10004. 10003 is the one who changes, and 10001's window is the one checked.
    auto m = InRoom(501, {10001, 10003, 10004});
    // The queue needs both mics taken: 10001 holds one, 10004 waits for or holds the other.
    if (c.to == micstate::kQueue)
        Ask(m[0], micstate::kPublic);
    // When the target is the queue, 10001 already holds panel 0. So a public 'from' gives 10003
    // panel 1, which is why that case expects old panel 1.
    Ask(m[1], c.from);
    // With 10003 on panel 1, 10004's queue request waits in the queue. With 10003 on a private
    // mic, 10004 takes the free panel 1 instead. Either way both panels are taken before 10003
    // asks for the queue.
    if (c.to == micstate::kQueue)
        Ask(m[2], micstate::kQueue);
    Clear(m);
    Ask(m[1], c.to);
    const auto& seen = *m[0].window;
    // The first left notice is checked, so the leave from the old place comes before the got
    // notice for the new one.
    ExpectLeft(seen.All<TUserLeftMic>().at(0), 10003, 10003, c.oldPanel, c.reason);
    const auto got = seen.Last<TUserGotMic>().value();
    EXPECT_EQ(got.UserNumber(), 10003u);
    EXPECT_EQ(got.PreviousMicState(), c.from);
    EXPECT_EQ(got.MicState(), c.to);
}

// The cases are named by their own name field, so each run is reported as Changes/PublicToPrivate
// and so on.
INSTANTIATE_TEST_SUITE_P(
    Changes, RoomMicChangeTest,
    ::testing::Values(
        TMicChange{"PublicToPrivate", micstate::kPublic, micstate::kPrivateAnyone, TRoomMics::kPublicForPrivate, 0},
        TMicChange{"PublicToTheQueue", micstate::kPublic, micstate::kQueue, TRoomMics::kPublicForQueue, 1},
        TMicChange{"PrivateToPublic", micstate::kPrivateFriends, micstate::kPublic, TRoomMics::kPrivateForPublic, -1},
        TMicChange{"PrivateToTheQueue", micstate::kPrivateConfirm, micstate::kQueue, TRoomMics::kPrivateForQueue, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoomMicsTest, AQueuedUserWhoTakesAPrivateMicLeavesTheQueue)
{
    // 10001 and 10002 fill both panels, so 10003 sits in the queue when it asks for a private mic.
    auto m = InRoom(501, {10001, 10002, 10003});
    Ask(m[0], micstate::kPublic);
    Ask(m[1], micstate::kPublic);
    Ask(m[2], micstate::kQueue);
    Clear(m);
    Ask(m[2], micstate::kPrivateAnyone);
    // The queue place ends with the queue-for-private reason and panel -1, and the queue list
    // becomes empty.
    ExpectLeft(m[0].window->Last<TUserLeftMic>().value(), 10003, 10003, -1, TRoomMics::kQueueForPrivate);
    ExpectGot(m[0].window->Last<TUserGotMic>().value(), 10003, 10003, micstate::kQueue, micstate::kPrivateAnyone, -1);
    EXPECT_TRUE(m[0].window->Last<TMicQueue>().value().Users().empty());
}

TEST_F(RoomMicsTest, FriendsOnlyAndConfirmedPrivateMicsConnectTheirViewers)
{
    // By the configuration, 10003 lists 10004 as a friend, and only 10003's private mic is used
    // here.
    auto m = InRoom(501, {10001, 10002, 10003, 10004});
    Member& owner = m[2];
    Ask(owner, micstate::kPrivateFriends);
    ExpectGot(owner.window->Last<TUserGotMic>().value(), 10003, 10003, micstate::kNone, micstate::kPrivateFriends, -1);
    Clear(m);

    // Not a friend: refused, the owner hears nothing.
    Act<TOneToOneRequest>(m[1], 10003);
    const auto refused = m[1].window->Last<TOneToOneRefused>().value();
    EXPECT_EQ(refused.RequestTag(), 10003u);
    // The owner's window stays empty because a refused request is never passed on.
    EXPECT_EQ(refused.Reason(), 2);
    EXPECT_TRUE(owner.window->received.empty());

    // A friend is connected at once and the owner lists the viewer.
    Act<TOneToOneRequest>(m[3], 10003);
    const auto granted = m[3].window->Last<TOneToOneGranted>().value();
    EXPECT_EQ(granted.Requester(), 10004u);
    EXPECT_EQ(granted.MicOwner(), 10003u);
    EXPECT_EQ(granted.MicState(), micstate::kPrivateFriends);
    EXPECT_EQ(granted.MediaAddress(), Loopback());
    EXPECT_EQ(granted.MediaPort(), kLine1Media);
    const auto told = owner.window->Last<TOneToOneRequested>().value();
    EXPECT_EQ(told.RequestingUser(), 10004u);
    EXPECT_FALSE(told.NeedsConfirmation());

    // Confirm mode: the owner is asked, and the answer goes back to the requester.
    Ask(owner, micstate::kPrivateConfirm);
    // Refusing first and then accepting. The accepted round leaves 10001 watching, which the ban
    // cases below rely on.
    for (const bool accept : {false, true}) {
        SCOPED_TRACE(accept);
        Clear(m);
        Act<TOneToOneRequest>(m[0], 10003);
        // While the owner has not answered, the requester receives nothing.
        EXPECT_TRUE(m[0].window->received.empty());
        EXPECT_TRUE(owner.window->Last<TOneToOneRequested>().value().NeedsConfirmation());
        TOneToOneAnswer answer(owner.id);
        answer.SetRequestingUser(10001);
        answer.SetAccept(accept);
        h.Send(*owner.window, h.LinePort(501), answer);
        const auto answered = m[0].window->Last<TOneToOneAnswered>().value();
        EXPECT_EQ(answered.Requester(), 10001u);
        EXPECT_EQ(answered.AnsweringUser(), 10003u);
        EXPECT_EQ(answered.Accepted(), accept);
        // A grant arrives only when the owner accepted.
        EXPECT_EQ(m[0].window->All<TOneToOneGranted>().size(), accept ? 1u : 0u);
    }
    // An answer nobody asked for goes nowhere.
    Clear(m);
    // 10002 never asked, so the server has no pending request to answer and passes nothing on.
    TOneToOneAnswer unasked(owner.id);
    unasked.SetRequestingUser(10002);
    unasked.SetAccept(true);
    h.Send(*owner.window, h.LinePort(501), unasked);
    EXPECT_TRUE(m[1].window->received.empty());

    // A viewer stops watching; the owner bans another, but not one who does not watch.
    TStopWatchingPrivateMic stop(m[3].id);
    stop.SetMicOwner(10003);
    h.Send(*m[3].window, h.LinePort(501), stop);
    EXPECT_EQ(owner.window->Last<TPrivateMicViewerLeft>().value().Viewer(), 10004u);
    // 10001 watches since the accepted round and is banned with result 0. 10004 has just stopped
    // watching and gets result 1.
    for (const auto& [viewer, result] : {std::pair{10001u, 0}, std::pair{10004u, 1}}) {
        SCOPED_TRACE(viewer);
        Clear(m);
        TBanPrivateMicViewer ban(owner.id);
        ban.SetViewer(viewer);
        h.Send(*owner.window, h.LinePort(501), ban);
        const auto answer = owner.window->Last<TViewerBanAnswer>().value();
        EXPECT_EQ(answer.Result(), result);
        EXPECT_EQ(answer.Viewer(), viewer);
        // The viewer number minus 10001 gives that user's index in m, so 10004 maps to m[3].
        const auto banned = m[viewer - 10001].window->All<TBannedFromPrivateMic>();
        // Only a successful ban sends the banned user a notice.
        ASSERT_EQ(banned.size(), result == 0 ? 1u : 0u);
        for (const auto& b : banned) {
            EXPECT_EQ(b.BannedUser(), viewer);
            EXPECT_EQ(b.MicOwner(), 10003u);
        }
    }

    // Off the mic: nobody can connect.
    LeaveMic(owner);
    Clear(m);
    Act<TOneToOneRequest>(m[3], 10003);
    EXPECT_EQ(m[3].window->Last<TOneToOneRefused>().value().Reason(), 1);
}

TEST_F(RoomMicsTest, AViewerWhoLeavesTheRoomLeavesTheOwnersListButAnOwnerOnAMicStillWatches)
{
    // 10003's private mic is open to anyone, so both requests below connect without confirmation.
    auto m = InRoom(501, {10001, 10003, 10004});
    Ask(m[1], micstate::kPrivateAnyone);
    Act<TOneToOneRequest>(m[0], 10003);
    Act<TOneToOneRequest>(m[2], 10003);
    // Taking a mic of one's own does not end watching another's.
    Ask(m[0], micstate::kPublic);
    Clear(m);
    // 10004 leaves the room rather than stopping, and the owner's list still drops them.
    h.Send(*m[2].window, h.LinePort(501), TLeaveRoom(m[2].id));
    EXPECT_EQ(m[1].window->Last<TPrivateMicViewerLeft>().value().Viewer(), 10004u);
    TStopWatchingPrivateMic stop(m[0].id);
    stop.SetMicOwner(10003);
    // The stop from 10001 still produces a viewer-left notice, so the public mic did not end their
    // watching.
    h.Send(*m[0].window, h.LinePort(501), stop);
    EXPECT_EQ(m[1].window->Last<TPrivateMicViewerLeft>().value().Viewer(), 10001u);
}

TEST_F(RoomMicsTest, OnlyAHigherRankTakesUsersDownOrHoldsThemUp)
{
    // 10001 is the owner and 10002 the admin, while 10003 and 10004 are plain members.
    auto m = InRoom(501, {10001, 10002, 10003, 10004});
    Member guest = LogIn(60, 0);
    ASSERT_TRUE(Enter(guest, 501));
    const uint32_t guestNumber = static_cast<uint32_t>(guest.id.user);
    // 10001 takes panel 0, 10003 panel 1, and 10004 a private mic.
    Ask(m[0], micstate::kPublic);
    Ask(m[2], micstate::kPublic);
    Ask(m[3], micstate::kPrivateAnyone);

    const struct {
        const char* name;
        int actor;
        uint32_t user;
        int32_t result;
    } takeDowns[] = {
        {"an admin takes the owner down", 1, 10001, 1},
        {"a member takes a member down", 3, 10003, 1},
        {"nobody's mic", 0, 10002, 1},
    };
    // Every case below gets result 1 and no left notice reaches the owner's window: an admin
    // facing the owner, a member facing a member, or the owner facing someone on no mic.
    for (const auto& c : takeDowns) {
        SCOPED_TRACE(c.name);
        Clear(m);
        Act<TTakeDown>(m[static_cast<size_t>(c.actor)], c.user);
        EXPECT_EQ(m[static_cast<size_t>(c.actor)].window->Last<TTakeDownResult>().value().Result(), c.result);
        EXPECT_TRUE(m[0].window->All<TUserLeftMic>().empty());
    }

    Clear(m);
    // An admin outranks a member. 10003 leaves panel 1 taken down by 10002, which frees that panel
    // for the hold-up below.
    Act<TTakeDown>(m[1], 10003);
    EXPECT_EQ(m[1].window->Last<TTakeDownResult>().value().Result(), 0);
    ExpectLeft(m[0].window->Last<TUserLeftMic>().value(), 10002, 10003, 1, TRoomMics::kTakenDown);

    Clear(m);
    // Taking someone off a private mic is told to every window with its own message, and the media
    // server switches 10004 off.
    Act<TTakeDown>(m[0], 10004);
    EXPECT_EQ(m[0].window->Last<TTakeDownResult>().value().Result(), 0);
    for (Member& member : m) {
        const auto off = member.window->Last<TTakenOffPrivateMic>().value();
        EXPECT_EQ(off.ActingUser(), 10001u);
        EXPECT_EQ(off.UserNumber(), 10004u);
        EXPECT_EQ(off.Result(), 0);
    }
    EXPECT_EQ(media.back(), (TMediaCall{501, 10004, false}));

    const struct {
        const char* name;
        int actor;
        uint32_t user;
        int32_t result;
    } holdUps[] = {
        {"a member holds up", 3, 10003, 1},
        {"an admin holds the owner up", 1, 10001, 1},
        {"an absent user", 0, 10005, 4},
        {"a guest", 0, guestNumber, -2},
    };
    // Each refused hold-up gets its own code, and no window sees a got-mic notice: 1 for
    // insufficient rank, 4 for a user not in the room, -2 for a guest.
    for (const auto& c : holdUps) {
        SCOPED_TRACE(c.name);
        Clear(m);
        Act<THoldUp>(m[static_cast<size_t>(c.actor)], c.user);
        EXPECT_EQ(m[static_cast<size_t>(c.actor)].window->Last<THoldUpResult>().value().Result(), c.result);
        EXPECT_TRUE(m[0].window->All<TUserGotMic>().empty());
    }

    // The owner holds 10003 up to the free mic: 8033 names the owner as the actor.
    Clear(m);
    // Panel 1 is free since the take-down, so the owner puts 10003 there. The notice names the
    // owner as actor, and 10003's window gets its send address.
    Act<THoldUp>(m[0], 10003);
    ExpectGot(m[1].window->Last<TUserGotMic>().value(), 10003, 10001, micstate::kNone, micstate::kPublic, 1);
    EXPECT_EQ(m[2].window->Last<TLocalSendAddress>().value().MicState(), micstate::kPublic);
    Clear(m);
    // 10003 already holds panel 1, so a second hold-up gets result 5.
    Act<THoldUp>(m[0], 10003);
    EXPECT_EQ(m[0].window->Last<THoldUpResult>().value().Result(), 5);
    // Both public panels are now held, by 10001 and 10003, and holding up 10002 gets result 3.
    Act<THoldUp>(m[0], 10002);
    EXPECT_EQ(m[0].window->Last<THoldUpResult>().value().Result(), 3);
}

TEST_F(RoomMicsTest, HeldUpFromAPrivateMicTheUserLeavesItFirst)
{
    // Only 10003 takes a mic, a private one, so both public panels stay free.
    auto m = InRoom(501, {10001, 10002, 10003});
    Ask(m[2], micstate::kPrivateAnyone);
    Clear(m);
    Act<THoldUp>(m[0], 10003);
    // The private mic is left first, with the held-up reason and the owner as actor, and then
    // panel 0 is granted.
    ExpectLeft(m[1].window->Last<TUserLeftMic>().value(), 10001, 10003, -1, TRoomMics::kPrivateForHeldUp);
    ExpectGot(m[1].window->Last<TUserGotMic>().value(), 10003, 10001, micstate::kPrivateAnyone, micstate::kPublic, 0);
}

TEST_F(RoomMicsTest, MicTimeRunsOutUnlessAnAdminAddsSome)
{
    auto m = InRoom(501, {10001, 10002, 10003});
    // 10003 holds panel 0 with an allowance of 60000 ms.
    Ask(m[2], micstate::kPublic);
    // Plain idling without keep-alives, short enough here that nobody is dropped. It leaves 30000
    // ms used.
    h.Idle(30000);
    // By a member: refused; by the owner: five minutes more, told to everybody with the new times.
    Act<TAddMicTime>(m[2], 10003);
    // A member may not add time and gets result 2.
    EXPECT_EQ(m[2].window->Last<TAddMicTimeResult>().value().Result(), 2);
    Clear(m);
    Act<TAddMicTime>(m[0], 10003);
    // The nicknames are the configuration's nicknames for 10003 and 10001.
    const auto added = m[1].window->Last<TMicTimeAdded>().value();
    EXPECT_EQ(added.Holder(), 10003u);
    EXPECT_EQ(added.HolderNickname(), "阿强");
    EXPECT_EQ(added.ActingUser(), 10001u);
    EXPECT_EQ(added.ActingNickname(), "小明");
    const auto entries = m[1].window->Last<TMicPositions>().value().Entries();
    ASSERT_EQ(entries.size(), 1u);
    // The allowance grows by kAddedTime from the configured 60000 ms, and the time already used is
    // kept rather than reset.
    EXPECT_EQ(entries[0].MicTimeAllowed(), 60000 + TRoomMics::kAddedTime);
    EXPECT_GE(entries[0].MicTimeUsed(), 30000);
    // A successful addition sends the actor no result message, only the broadcast.
    EXPECT_TRUE(m[0].window->All<TAddMicTimeResult>().empty());

    // The total used is now at least 30000 + kAddedTime + 29000 ms. That is still under the 60000
    // + kAddedTime allowance, so the mic stays.
    Pass(TRoomMics::kAddedTime + 29000, m);
    EXPECT_TRUE(m[0].window->All<TUserLeftMic>().empty());
    // Two more seconds bring the total past the allowance. The system actor ends the mic with the
    // time-up reason, and the media server switches 10003 off.
    Pass(2000, m);
    ExpectLeft(m[0].window->Last<TUserLeftMic>().value(), TRoomMics::kSystem, 10003, 0, TRoomMics::kTimeUp);
    EXPECT_EQ(media.back(), (TMediaCall{501, 10003, false}));

    const struct {
        const char* name;
        uint32_t user;
        uint8_t result;
    } refusals[] = {{"absent", 10005, 1}, {"not on a public mic", 10002, 3}};
    for (const auto& c : refusals) {
        SCOPED_TRACE(c.name);
        // 10005 is not in the room and gets result 1. 10002 holds no public mic and gets result 3.
        Act<TAddMicTime>(m[0], c.user);
        EXPECT_EQ(m[0].window->Last<TAddMicTimeResult>().value().Result(), c.result);
    }
}

TEST_F(RoomMicsTest, OnlyAnAdminMovesUsersInTheQueue)
{
    auto m = InRoom(501, {10001, 10002, 10003, 10004, 10005});
    // 10001 and 10002 fill both panels, so 10003, 10004 and 10005 queue in that order.
    Ask(m[0], micstate::kPublic);
    Ask(m[1], micstate::kPublic);
    for (size_t i = 2; i < 5; ++i)
        Ask(m[i], micstate::kQueue);
    Clear(m);
    TMoveInMicQueue move(m[2].id);
    move.SetUser(10005);
    move.SetMove(TMoveInMicQueue::kToTop);
    h.Send(*m[2].window, h.LinePort(501), move);
    // A plain member's move is refused with result 1, and nothing reaches the others.
    EXPECT_EQ(m[2].window->Last<TMicQueueResult>().value().Result(), 1);
    EXPECT_TRUE(m[0].window->received.empty());

    // Traced from [10003, 10004, 10005]: to top gives [10005, 10003, 10004], down gives [10003,
    // 10005, 10004], to bottom gives [10005, 10004, 10003], and up gives [10004, 10005, 10003].
    // Each expected position is the moved user's new index.
    const struct {
        uint32_t user;
        uint8_t move;
        uint8_t position;
    } moves[] = {
        {10005, TMoveInMicQueue::kToTop, 0},
        {10005, TMoveInMicQueue::kDown, 1},
        {10003, TMoveInMicQueue::kToBottom, 2},
        {10004, TMoveInMicQueue::kUp, 0},
    };
    for (const auto& c : moves) {
        SCOPED_TRACE(c.user);
        TMoveInMicQueue by(m[1].id);
        by.SetUser(c.user);
        by.SetMove(c.move);
        h.Send(*m[1].window, h.LinePort(501), by);
        // 10005's window is read, showing that every member, not just the actor, learns the move.
        const auto moved = m[4].window->Last<TMicQueueMoved>().value();
        EXPECT_EQ(moved.ActingUser(), 10002u);
        EXPECT_EQ(moved.MovedUser(), c.user);
        EXPECT_EQ(moved.NewPosition(), c.position);
    }
    // The order the moves left decides who moves up.
    LeaveMic(m[0]);
    EXPECT_EQ(m[3].window->Last<TLocalSendAddress>().value().MicState(), micstate::kPublic);
}

TEST_F(RoomMicsTest, ALateComerLearnsTheMicsFromTheUserListAnd8000And20122)
{
    auto m = InRoom(501, {10001, 10002, 10003});
    // 10001 takes panel 0, 10002 a private mic, and 10003 queues because panel 1 is closed by the
    // console.
    Ask(m[0], micstate::kPublic);
    Ask(m[1], micstate::kPrivateAnyone);
    // The idle makes 10001's used time at least 1000 ms when the late comer reads it.
    h.Idle(1000);
    ASSERT_TRUE(h.lines[0]->SetMicOpen(501, 1, false));
    Ask(m[2], micstate::kPublic);

    Member late = LogIn(70, 10004);
    ASSERT_TRUE(Enter(late, 501));
    // The user list can span several pages, so all of them are gathered into one map keyed by user
    // number.
    std::map<int32_t, TRoomUser> listed;
    for (const auto& page : late.window->All<TUserListPage>())
        for (const auto& user : page.Users())
            listed[user.UserNumber()] = user;
    EXPECT_EQ(listed.at(10001).MicState(), micstate::kPublic);
    EXPECT_GE(listed.at(10001).MicTimeUsed(), 1000);
    EXPECT_EQ(listed.at(10001).MicTimeAllowed(), 60000);
    EXPECT_EQ(listed.at(10002).MicState(), micstate::kPrivateAnyone);
    EXPECT_EQ(listed.at(10003).MicState(), micstate::kQueue);
    EXPECT_EQ(listed.at(10004).MicState(), micstate::kNone);

    const auto entries = late.window->Last<TMicPositions>().value().Entries();
    // Only users on a mic get a position entry. The queued 10003 and mic-less users do not, and a
    // private mic has panel -1.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].UserNumber(), 10001);
    EXPECT_EQ(entries[0].PanelIndex(), 0);
    EXPECT_EQ(entries[0].MediaAddress(), Loopback());
    EXPECT_EQ(entries[0].MediaPort(), kLine1Media);
    EXPECT_EQ(entries[1].UserNumber(), 10002);
    EXPECT_EQ(entries[1].PanelIndex(), -1);
    EXPECT_EQ(late.window->Last<TMicQueue>().value().Users(), std::vector<uint32_t>{10003});
    // The late comer is told which panel is closed, here panel 1.
    const auto closed = late.window->Last<TPanelMode>().value();
    EXPECT_EQ(closed.PanelIndex(), 1);
    EXPECT_EQ(closed.PanelMode(), 1);
    // The room's record tells the closed mic too.
    const std::string infoBytes = late.hall->Last<TRoomInfoAnswer>().value().RoomInfoBytes();
    const auto info = TRoomInfo::Parse(infoBytes.data(), infoBytes.size()).value();
    EXPECT_TRUE(info.MicOpen(0));
    EXPECT_FALSE(info.MicOpen(1));

    const struct {
        uint32_t user;
        int16_t panel;
        uint8_t state;
    } asked[] = {{10001, 0, micstate::kPublic}, {10003, -1, micstate::kQueue}, {10004, -1, micstate::kNone}};
    // For each user the window asks the room server for the mic address and expects one answer.
    // Only a public holder has a media port, and the others show 0.
    for (const auto& c : asked) {
        SCOPED_TRACE(c.user);
        TMicAddressRequest request(late.id);
        request.SetUser(c.user);
        const auto answers = Exchange(*late.window, 501, request);
        ASSERT_EQ(answers.size(), 1u);
        const auto entry = ParseAs<TMicAddress>(answers[0].data(), answers[0].size()).value().Entry();
        EXPECT_EQ(entry.UserNumber(), static_cast<int32_t>(c.user));
        EXPECT_EQ(entry.PanelIndex(), c.panel);
        EXPECT_EQ(entry.MicState(), c.state);
        EXPECT_EQ(entry.MediaPort(), c.state == micstate::kPublic ? kLine1Media : 0);
    }
    // Without the window's tag the request is dropped.
    TMicAddressRequest untagged(TRoomIdentity{late.id.user, 501, late.id.hallKey, {}});
    untagged.SetUser(10001);
    EXPECT_TRUE(Exchange(*late.window, 501, untagged).empty());
}

TEST_F(RoomMicsTest, ClosingAPublicMicTakesItsHolderDownAndOpeningItMovesTheQueueUp)
{
    // 10001 holds panel 0, 10002 panel 1, and 10003 waits in the queue.
    auto m = InRoom(501, {10001, 10002, 10003});
    Ask(m[0], micstate::kPublic);
    Ask(m[1], micstate::kPublic);
    Ask(m[2], micstate::kQueue);
    Clear(m);
    // The console closes the occupied panel 0. The holder is taken down by the system with the
    // mic-closed reason, and every window gets the panel mode.
    ASSERT_TRUE(h.lines[0]->SetMicOpen(501, 0, false));
    Deliver();
    const auto mode = m[2].window->Last<TPanelMode>().value();
    EXPECT_EQ(mode.PanelIndex(), 0);
    EXPECT_FALSE(mode.ModeFlag());
    ExpectLeft(m[2].window->Last<TUserLeftMic>().value(), TRoomMics::kSystem, 10001, 0, TRoomMics::kMicClosed);
    // The closed mic is nobody's: 10003 still waits.
    EXPECT_TRUE(m[2].window->All<TUserGotMic>().empty());

    // Reopening panel 0 lets the queue head move up to it straight away.
    ASSERT_TRUE(h.lines[0]->SetMicOpen(501, 0, true));
    Deliver();
    EXPECT_TRUE(m[2].window->Last<TPanelMode>().value().ModeFlag());
    ExpectGot(m[2].window->Last<TUserGotMic>().value(), 10003, 10003, micstate::kQueue, micstate::kPublic, 0);
    EXPECT_FALSE(h.lines[0]->SetMicOpen(501, 2, false));
    EXPECT_FALSE(h.lines[0]->SetMicOpen(502, 0, false));
}

// One way a mic holder disappears. 'silent' chooses between losing the connection and leaving the
// room, with the actor and reason the left notice should carry.
struct TDeparture {
    const char* name;
    bool silent;
    int32_t actor;
    int16_t reason;
};

struct RoomMicDepartureTest : RoomMicsTest, ::testing::WithParamInterface<TDeparture> {};

TEST_P(RoomMicDepartureTest, LeavingTheRoomOrFallingSilentEndsTheMicBeforeTheUserGoes)
{
    const TDeparture& c = GetParam();
    // Room 502's single mic is held by 10001. 10002 stays and watches.
    auto m = InRoom(502, {10001, 10002});
    Ask(m[0], micstate::kPublic);
    Clear(m);
    if (c.silent)
        for (int step = 0; step < 4; ++step) {
            h.Idle(100000);
            ASSERT_TRUE(KeepAlive(m[1]));
        }
    else
        h.Send(*m[0].window, h.LinePort(502), TLeaveRoom(m[0].id));
    const auto codes = m[1].window->Codes();
    // The mic-left code must come before the user-left code in 10002's window, so the mic ends
    // while the user is still listed in the room.
    const auto left = std::find(codes.begin(), codes.end(), TUserLeftMic::kCode);
    ASSERT_NE(left, codes.end());
    EXPECT_NE(std::find(left, codes.end(), TUserLeft::kCode), codes.end());
    ExpectLeft(m[1].window->Last<TUserLeftMic>().value(), c.actor, 10001, 0, c.reason);
    EXPECT_EQ(media.back(), (TMediaCall{502, 10001, false}));
    // The freed mic is there for the next.
    Ask(m[1], micstate::kPublic);
    EXPECT_EQ(m[1].window->Last<TUserGotMic>().value().UserNumber(), 10002u);
}

INSTANTIATE_TEST_SUITE_P(Departures, RoomMicDepartureTest,
                         ::testing::Values(TDeparture{"Leaving", false, 10001, TRoomMics::kLeft},
                                           TDeparture{"FallingSilent", true, TRoomMics::kSystem,
                                                      TRoomMics::kConnectionLost}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoomMicsTest, ComingBackFromElsewhereEndsTheEarlierPresencesMic)
{
    auto m = InRoom(501, {10001, 10002});
    Ask(m[0], micstate::kPublic);
    Clear(m);
    // The same account enters 501 again from a new host. The earlier presence's mic then ends with
    // the re-entered actor and the left reason.
    Member again{m[0].hall, &h.Client(80, 6000), m[0].user, {}};
    ASSERT_TRUE(Enter(again, 501));
    ExpectLeft(m[1].window->Last<TUserLeftMic>().value(), TRoomMics::kReentered, 10001, 0, TRoomMics::kLeft);
}

TEST_F(RoomMicsTest, TheConsoleAndTheScriptsGoThroughTheRoomsRules)
{
    auto m = InRoom(501, {10001, 10002, 10003});
    // The console puts 10002 on the first free panel. The notice names 10002 as its own actor, and
    // 10002's window gets the send address like an ordinary grant.
    ASSERT_TRUE(h.lines[0]->SetMic(501, 10002, true));
    Deliver();
    ExpectGot(m[0].window->Last<TUserGotMic>().value(), 10002, 10002, micstate::kNone, micstate::kPublic, 0);
    EXPECT_EQ(m[1].window->Last<TLocalSendAddress>().value().MicState(), micstate::kPublic);
    // 10003 takes panel 1, leaving no public mic for 10001.
    ASSERT_TRUE(h.lines[0]->SetMic(501, 10003, true));
    EXPECT_FALSE(h.lines[0]->SetMic(501, 10001, true)) << "no public mic is free";
    // Taking 10002 off through the console is told with the system actor and the left reason.
    ASSERT_TRUE(h.lines[0]->SetMic(501, 10002, false));
    Deliver();
    ExpectLeft(m[0].window->Last<TUserLeftMic>().value(), TRoomMics::kSystem, 10002, 0, TRoomMics::kLeft);
    EXPECT_FALSE(h.lines[0]->SetMic(502, 10002, true)) << "not a room of line 1";

    // A hall session without a room window: the media server alone.
    Clear(m);
    media.clear();
    // 10005 has no room window in 501, so the only effect is the media call, and no window hears
    // of it.
    ASSERT_TRUE(h.lines[0]->SetMic(501, 10005, true));
    Deliver();
    EXPECT_EQ(media, (std::vector<TMediaCall>{{501, 10005, true}}));
    EXPECT_TRUE(m[0].window->received.empty());

    Member singer = LogIn(90, 10005);
    ASSERT_TRUE(Enter(singer, 503));
    // Room 503's script starts when 10005 enters and puts them on panel 0 after 100 ms. The idle
    // lets that line fire.
    h.Idle(100);
    ExpectGot(singer.window->Last<TUserGotMic>().value(), 10005, 10005, micstate::kNone, micstate::kPublic, 0);
    EXPECT_EQ(media.back(), (TMediaCall{503, 10005, true}));
}

TEST_F(RoomMicsTest, ARecordingRequestGoesToItsUserAndTheAnswerBack)
{
    auto m = InRoom(501, {10001, 10002, 10003});
    // 10002 holds a public mic, and 10001 and 10003 watch.
    Ask(m[1], micstate::kPublic);
    Clear(m);
    Act<TRecordRequest>(m[0], 10002);
    const auto asked = m[1].window->Last<TRecordRequested>().value();
    EXPECT_EQ(asked.Requester(), 10001u);
    EXPECT_EQ(asked.UserToRecord(), 10002u);
    // The recording request goes only to the user named in it. The uninvolved window gets nothing.
    EXPECT_TRUE(m[2].window->received.empty());

    TRecordAnswer answer(m[1].id);
    // The answer states its local mic state as public, and that comes back to the requester as the
    // public-panel flag.
    answer.SetLocalMicState(micstate::kPublic);
    answer.SetRequestingUser(10001);
    answer.SetConsent(true);
    h.Send(*m[1].window, h.LinePort(501), answer);
    const auto answered = m[0].window->Last<TRecordAnswered>().value();
    EXPECT_EQ(answered.Requester(), 10001u);
    EXPECT_TRUE(answered.PublicPanel());
    EXPECT_EQ(answered.AnsweringUser(), 10002u);
    EXPECT_TRUE(answered.Consent());

    // From another socket than the one that entered, the answer is dropped.
    Clear(m);
    // The same answer sent from a socket on host 91, which never entered the room, reaches nobody.
    h.Send(h.Client(91, 6000), h.LinePort(501), answer);
    EXPECT_TRUE(m[0].window->received.empty());
}
