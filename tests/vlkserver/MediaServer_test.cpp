// The media server of a line: who may register a stream (3000) and who is told where the relay is
// (1501), and the mic table the console sets.
#include "vlkserver/support/MediaFixture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vlk;
using namespace vlk::test;

namespace {

// The fake broadcaster's source port. Every reply is checked to go back to this port and to the
// address the message came from.
constexpr uint16_t kSendPort = 6000;

struct TSenderCase {
    // Label printed with each failed expectation, so the failing case can be told apart in the
    // loop.
    const char* name;
    // Prepares the fixture and returns the 3000 to send.
    std::function<TRegister(TMediaFixture&)> prepare;
    // Whether the reply should carry Result 0 and leave exactly one stream registered with the
    // relay.
    bool accepted;
};

// The stream id 77 must be echoed in the reply whether the registration is accepted or refused.
TRegister SenderOf(const server::TOnlineUser& user)
{
    return {mediacmd::kRegisterSender, RegisterText(user.MediaValue), 77};
}

TEST(MediaServerTest, RegistrationOfABroadcaster)
{
    const TSenderCase cases[] = {
        {"member on a mic",
         [](TMediaFixture& f) {
             const auto user = f.LogIn(10001);
             f.media.SetMic(TMediaFixture::kRoom, 10001, true);
             return SenderOf(user);
         },
         true},
        {"guest on a mic, by its number in the rooms",
         [](TMediaFixture& f) {
             // LogIn(0) logs in a guest. Its UserID is 0, so the mic is set under RoomUserNumber()
             // instead.
             const auto guest = f.LogIn(0);
             f.media.SetMic(TMediaFixture::kRoom, guest.RoomUserNumber(), true);
             return SenderOf(guest);
         },
         true},
        {"member on no mic", [](TMediaFixture& f) { return SenderOf(f.LogIn(10001)); }, false},
        {"member whose mic was taken",
         [](TMediaFixture& f) {
             const auto user = f.LogIn(10001);
             f.media.SetMic(TMediaFixture::kRoom, 10001, true);
             f.media.SetMic(TMediaFixture::kRoom, 10001, false);
             return SenderOf(user);
         },
         false},
        {"session logged out",
         [](TMediaFixture& f) {
             const auto user = f.LogIn(10001);
             f.media.SetMic(TMediaFixture::kRoom, 10001, true);
             // The mic is still set, but the session behind the MediaValue is gone, so
             // registration is refused.
             f.online.Remove(user.HallKey);
             return SenderOf(user);
         },
         false},
        {"MediaValue of no session",
         [](TMediaFixture& f) {
             f.media.SetMic(TMediaFixture::kRoom, 10001, true);
             // The text is well formed, but no logged-in session holds this MediaValue.
             return TRegister{mediacmd::kRegisterSender, RegisterText(123456789), 77};
         },
         false},
        {"text that is no register text",
         [](TMediaFixture& f) {
             f.LogIn(10001);
             f.media.SetMic(TMediaFixture::kRoom, 10001, true);
             return TRegister{mediacmd::kRegisterSender, "hello, media server!", 77};
         },
         false},
        {"another member's mic",
         [](TMediaFixture& f) {
             // 10001 holds the mic, but 10002 asks to register. A mic only admits the user it was
             // set for.
             const auto user = f.LogIn(10002);
             f.LogIn(10001);
             f.media.SetMic(TMediaFixture::kRoom, 10001, true);
             return SenderOf(user);
         },
         false},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh fixture, so sessions, mics and streams never carry over between
        // cases.
        TMediaFixture f;
        // A refusal is still answered. Exactly one reply is expected either way.
        f.ToMedia(BuildRegister(c.prepare(f)), TMediaFixture::Host(5), kSendPort);
        ASSERT_EQ(f.fromMedia.size(), 1u) << c.name;
        EXPECT_EQ(f.fromMedia[0].address, TMediaFixture::Host(5)) << c.name;
        EXPECT_EQ(f.fromMedia[0].port, kSendPort) << c.name;
        const auto reply = ParseSenderReply(f.fromMedia[0].bytes.data(), f.fromMedia[0].bytes.size());
        ASSERT_TRUE(reply) << c.name;
        EXPECT_EQ(reply->Result == 0, c.accepted) << c.name;
        EXPECT_EQ(reply->StreamId, 77u) << c.name;
        // Only an accepted registration leaves a stream with the relay.
        EXPECT_EQ(f.relay.StreamCount(), c.accepted ? 1u : 0u) << c.name;
    }
}

TEST(MediaServerTest, WatcherIsToldTheRelayOfABroadcasterOnAMic)
{
    struct {
        const char* name;
        bool watcherLoggedIn;
        bool broadcasterOnMic;
        bool accepted;
    } const cases[] = {
        {"broadcaster on a mic, before its first packet", true, true, true},
        {"broadcaster on no mic", true, false, false},
        {"watcher without a session", false, true, false},
    };
    for (const auto& c : cases) {
        TMediaFixture f;
        // The broadcaster never registers or sends. Holding the mic is enough for a watcher to be
        // pointed at the relay.
        const auto broadcaster = f.LogIn(10001);
        if (c.broadcasterOnMic)
            f.media.SetMic(TMediaFixture::kRoom, 10001, true);
        server::TOnlineUser watcher = f.LogIn(10002);
        if (!c.watcherLoggedIn)
            f.online.Remove(watcher.HallKey);
        // A refusal is a reply, not silence. It carries address 0 and port 0 in place of the
        // relay's.
        const auto reply = f.RegisterWatcher(watcher, broadcaster.UserID, TMediaFixture::Host(6), 7000);
        ASSERT_TRUE(reply) << c.name;
        EXPECT_EQ(f.fromMedia[0].address, TMediaFixture::Host(6)) << c.name;
        EXPECT_EQ(reply->RelayAddress, c.accepted ? f.config.ListenAddress : 0u) << c.name;
        EXPECT_EQ(reply->RelayPort, c.accepted ? f.config.RelayPorts[0] : 0) << c.name;
    }
}

TEST(MediaServerTest, MalformedControlMessagesAreNotAnswered)
{
    TMediaFixture f;
    const auto user = f.LogIn(10001);
    f.media.SetMic(TMediaFixture::kRoom, 10001, true);
    const auto good = BuildRegister({mediacmd::kRegisterSender, RegisterText(user.MediaValue), 0});
    // One byte short of a valid register message: such a message must get no answer and create no
    // stream.
    f.media.Handle(good.data(), good.size() - 1, TMediaFixture::Host(5), kSendPort);
    // A relay-side subscribe sent to the media server is ignored as well.
    const auto subscribe = BuildSubscribe({10001, 3});
    f.ToMedia(subscribe, TMediaFixture::Host(5), kSendPort);
    EXPECT_TRUE(f.fromMedia.empty());
    EXPECT_EQ(f.relay.StreamCount(), 0u);
}

TEST(MediaServerTest, MicsAreSetOnlyForRoomsOfTheLine)
{
    TMediaFixture f;
    // SetMic reports whether the room belongs to this line. A false return records no mic, so
    // HoldsMic(10002) stays false below.
    EXPECT_TRUE(f.media.SetMic(501, 10001, true));
    EXPECT_FALSE(f.media.SetMic(503, 10002, true)); // line 3
    EXPECT_FALSE(f.media.SetMic(999, 10002, true));
    EXPECT_TRUE(f.media.HoldsMic(10001));
    EXPECT_FALSE(f.media.HoldsMic(10002));
}

// Leaving the mic or the hall ends the stream: the watchers get nothing more.
TEST(MediaServerTest, StreamEndsWithTheMicAndWithTheSession)
{
    // Each run ends the stream one way: by taking the mic (false) or by logging out (true).
    for (const bool byLogout : {false, true}) {
        TMediaFixture f;
        const auto broadcaster = f.LogIn(10001);
        f.media.SetMic(TMediaFixture::kRoom, 10001, true);
        ASSERT_EQ(f.RegisterSender(broadcaster, TMediaFixture::Host(5), kSendPort)->Result, 0);
        f.Watch(f.LogIn(10002), 10001, TMediaFixture::Host(6), 8000, media::kAllChannels);
        f.Uplink(TMediaFixture::Packet(0, 1), TMediaFixture::Host(5), kSendPort);
        // The first uplink packet reaches the single watcher, so the relay has sent exactly one
        // datagram.
        ASSERT_EQ(f.fromRelay.size(), 1u);
        if (byLogout) {
            f.online.Remove(broadcaster.HallKey);
            // Removing the session is not enough on its own. The fake clock is moved one sweep
            // interval on before the next packet; the mic case needs no wait.
            f.clock.Advance(server::TMediaServer::kSweepInterval);
        } else {
            f.media.SetMic(TMediaFixture::kRoom, 10001, false);
        }
        f.Uplink(TMediaFixture::Packet(1, 1), TMediaFixture::Host(5), kSendPort);
        EXPECT_EQ(f.fromRelay.size(), 1u) << byLogout;
        // The next packet is not forwarded, and the relay holds no stream for the broadcaster.
        EXPECT_EQ(f.relay.StreamCount(), 0u) << byLogout;
    }
}

} // namespace
