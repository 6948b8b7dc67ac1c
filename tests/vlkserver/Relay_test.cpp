// The relay of a line: forwarding by channel mask, resends from its own store, the uplink's gaps
// asked of the broadcaster, and subscriptions with their grant, life and limits.
#include "vlkserver/support/MediaFixture.h"

#include <gtest/gtest.h>

#include <set>

using namespace vlk;
using namespace vlk::test;
using server::TRelay;

namespace {

constexpr uint16_t kSendPort = 6000;

class RelayTest : public ::testing::Test {
protected:
    TMediaFixture f;
    const uint32_t sender = TMediaFixture::Host(5);
    int32_t broadcaster = f.Broadcaster(10001, sender, kSendPort);
    server::TOnlineUser watcher = f.LogIn(10002);

    void Up(uint32_t sequence, uint8_t channel)
    {
        f.Uplink(TMediaFixture::Packet(sequence, channel), sender, kSendPort);
    }

    // (host, port) of each datagram the relay sent, in order.
    std::vector<std::pair<uint32_t, uint16_t>> Destinations() const
    {
        std::vector<std::pair<uint32_t, uint16_t>> out;
        for (const auto& d : f.fromRelay)
            out.push_back({d.address, d.port});
        return out;
    }
    // The resend requests sent to the broadcaster, as (sequence, channel).
    std::vector<std::pair<uint32_t, uint8_t>> RequestsUp() const
    {
        std::vector<std::pair<uint32_t, uint8_t>> out;
        for (const auto& d : f.fromMedia)
            if (const auto r = ParseResendRequest(d.bytes.data(), d.bytes.size())) {
                EXPECT_EQ(d.address, sender);
                EXPECT_EQ(d.port, kSendPort);
                out.push_back({r->Sequence, r->Channel});
            }
        return out;
    }
};

// Audio goes to each watcher twice: the watcher drops the copy, and a chunk lost on the last hop
// needs both lost.
TEST_F(RelayTest, ForwardsFirstCopiesToTheSubscribersOfTheChannel)
{
    const uint32_t a = TMediaFixture::Host(6), b = TMediaFixture::Host(7), c = TMediaFixture::Host(8);
    f.Watch(watcher, broadcaster, a, 8000, media::ChannelBit(1));
    f.Watch(watcher, broadcaster, b, 8000, media::ChannelBit(2));
    f.Watch(watcher, broadcaster, c, 8000, media::kAllChannels);

    Up(0, 1);
    Up(0, 2);
    Up(0, 1); // a copy
    Up(3, 24);
    Up(1, 25); // outside the 24-bit mask for all channels
    f.Uplink(TMediaFixture::Packet(1, 1), TMediaFixture::Host(9), kSendPort); // not the broadcaster's socket
    f.Uplink(TMediaFixture::Packet(1, 1), sender, kSendPort + 1);

    const std::vector<std::pair<uint32_t, uint16_t>> expected{{a, 8000}, {c, 8000}, {b, 8000}, {b, 8000},
                                                              {c, 8000}, {c, 8000}, {c, 8000}};
    EXPECT_EQ(Destinations(), expected);
    EXPECT_EQ(f.fromRelay[0].bytes, TMediaFixture::Packet(0, 1));
}

// A number past the last one a sender uses would make the gap marking run from 0 to it (the test
// hangs without the check); it is dropped and the stream goes on.
TEST_F(RelayTest, PacketNumberedPastTheLastSequenceIsDropped)
{
    const uint32_t a = TMediaFixture::Host(6);
    f.Watch(watcher, broadcaster, a, 8000, media::kAllChannels);
    Up(0xFFFFFFFF, 1);
    Up(0xFFFFFFFB, 2);
    EXPECT_TRUE(f.fromRelay.empty());
    Up(0, 1);
    Up(1, 1);
    EXPECT_EQ(f.fromRelay.size(), 2u);
    f.clock.Advance(1000);
    EXPECT_TRUE(RequestsUp().empty());
}

TEST_F(RelayTest, ChannelMaskChangesWithARenewedSubscription)
{
    const uint32_t a = TMediaFixture::Host(6);
    f.Watch(watcher, broadcaster, a, 8000, media::ChannelBit(1));
    f.ToRelay(BuildSubscribe({static_cast<uint32_t>(broadcaster), media::ChannelBit(2)}), a, 8000);
    Up(0, 1);
    Up(0, 2);
    ASSERT_EQ(f.fromRelay.size(), 2u) << "audio, twice";
    EXPECT_EQ(f.fromRelay[0].bytes, TMediaFixture::Packet(0, 2));
    EXPECT_EQ(f.fromRelay[1].bytes, TMediaFixture::Packet(0, 2));
    EXPECT_EQ(f.relay.SubscriberCount(), 1u);
}

TEST_F(RelayTest, AnswersResendRequestsFromItsOwnStore)
{
    const uint32_t a = TMediaFixture::Host(6), other = TMediaFixture::Host(9);
    f.Watch(watcher, broadcaster, a, 8000, media::ChannelBit(1));
    for (uint32_t s = 0; s < 5; ++s)
        f.Uplink(TMediaFixture::Packet(s, 1, static_cast<uint8_t>(s)), sender, kSendPort);
    f.fromRelay.clear();

    std::array<uint8_t, media::kResendRequestSize> request{};
    WriteResendRequest(request.data(), 2, 1);
    f.ToRelay(request, a, 8000);
    ASSERT_EQ(f.fromRelay.size(), 2u) << "each answer goes out twice";
    for (const auto& answer : f.fromRelay) {
        EXPECT_EQ(answer.address, a);
        EXPECT_EQ(answer.bytes, TMediaFixture::Packet(2, 1, 2));
    }
    EXPECT_TRUE(RequestsUp().empty()); // answered here, not passed up

    f.fromRelay.clear();
    f.ToRelay(request, other, 8000); // no subscriber
    f.ToRelay(request, a, 8001);     // another port of the subscriber's host
    WriteResendRequest(request.data(), 2, 2);
    f.ToRelay(request, a, 8000); // a channel it does not watch
    WriteResendRequest(request.data(), 7, 1);
    f.ToRelay(request, a, 8000); // a number that never came
    EXPECT_TRUE(f.fromRelay.empty());

    // Overwritten in the store by a number 200 later.
    f.Uplink(TMediaFixture::Packet(202, 1), sender, kSendPort);
    f.fromRelay.clear();
    WriteResendRequest(request.data(), 2, 1);
    f.ToRelay(request, a, 8000);
    EXPECT_TRUE(f.fromRelay.empty());
}

TEST_F(RelayTest, AsksTheBroadcasterForTheUplinksGapsAndPassesTheRepairOn)
{
    const uint32_t a = TMediaFixture::Host(6);
    f.Watch(watcher, broadcaster, a, 8000, media::kAllChannels);
    Up(0, 2);
    Up(1, 2);
    Up(4, 2);
    f.fromMedia.clear();
    f.clock.Advance(TMediaChannels::kResendInterval);
    EXPECT_EQ(RequestsUp(), (std::vector<std::pair<uint32_t, uint8_t>>{{2, 2}, {3, 2}}));

    f.fromRelay.clear();
    Up(3, 2); // the repair
    ASSERT_EQ(f.fromRelay.size(), 2u) << "audio, twice";
    EXPECT_EQ(f.fromRelay[0].bytes, TMediaFixture::Packet(3, 2));

    // Number 2 is asked for again after each spacing, kUplinkRequests times in all, and then given up.
    f.fromMedia.clear();
    for (int scan = 0; scan < 50; ++scan)
        f.clock.Advance(TMediaChannels::kResendInterval);
    EXPECT_EQ(RequestsUp(), (std::vector<std::pair<uint32_t, uint8_t>>(TRelay::kUplinkRequests - 1, {2, 2})));
    f.fromMedia.clear();
    f.clock.Advance(5000);
    EXPECT_TRUE(RequestsUp().empty());
}

TEST_F(RelayTest, SubscriptionNeedsARecentGrantForThatHostAndBroadcaster)
{
    const uint32_t a = TMediaFixture::Host(6), b = TMediaFixture::Host(7);
    const auto subscribe = BuildSubscribe({static_cast<uint32_t>(broadcaster), media::kAllChannels});
    f.ToRelay(subscribe, a, 8000); // no 1501 at all
    f.RegisterWatcher(watcher, broadcaster, b, 7000);
    f.ToRelay(subscribe, a, 8000);              // 1501 from another host
    f.RegisterWatcher(watcher, 10002, a, 7000); // refused: 10002 holds no mic
    f.ToRelay(BuildSubscribe({10002, media::kAllChannels}), a, 8000);
    f.RegisterWatcher(watcher, broadcaster, a, 7000);
    f.clock.Advance(TRelay::kGrantLife + 1);
    f.ToRelay(subscribe, a, 8000); // the grant is too old
    Up(0, 1);
    EXPECT_TRUE(f.fromRelay.empty());
    EXPECT_EQ(f.relay.SubscriberCount(), 0u);

    f.RegisterWatcher(watcher, broadcaster, a, 7000);
    f.ToRelay(subscribe, a, 8000);
    Up(1, 1);
    EXPECT_EQ(Destinations(), (std::vector<std::pair<uint32_t, uint16_t>>{{a, 8000}}));
}

TEST_F(RelayTest, SubscriptionLapsesAfter90sWithoutRenewalAnd1002EndsOne)
{
    const uint32_t renewing = TMediaFixture::Host(6), silent = TMediaFixture::Host(7), leaving = TMediaFixture::Host(8);
    const auto subscribe = BuildSubscribe({static_cast<uint32_t>(broadcaster), media::kAllChannels});
    f.Watch(watcher, broadcaster, renewing, 8000, media::kAllChannels);
    f.Watch(watcher, broadcaster, silent, 8000, media::kAllChannels);
    f.Watch(watcher, broadcaster, leaving, 8000, media::kAllChannels);
    f.ToRelay(BuildUnsubscribe(static_cast<uint32_t>(broadcaster)), leaving, 8000);
    for (int i = 0; i < 3; ++i) {
        f.clock.Advance(30000);
        f.ToRelay(subscribe, renewing, 8000);
    }
    Up(0, 1); // 90 s on: both still there
    EXPECT_EQ(Destinations(), (std::vector<std::pair<uint32_t, uint16_t>>{{renewing, 8000}, {silent, 8000}}));

    f.fromRelay.clear();
    f.clock.Advance(TRelay::kSweepInterval + 1);
    Up(1, 1);
    EXPECT_EQ(Destinations(), (std::vector<std::pair<uint32_t, uint16_t>>{{renewing, 8000}}));
    // A renewal after the lapse needs a new grant, which is long gone.
    f.ToRelay(subscribe, silent, 8000);
    EXPECT_EQ(f.relay.SubscriberCount(), 1u);
}

// Spoofed and flooding senders: the relay sends only to endpoints that subscribed with a grant, and
// its tables stay within their bounds.
TEST_F(RelayTest, FloodsOfSpoofedSubscribersAndStreamsStayBounded)
{
    std::set<std::pair<uint32_t, uint16_t>> legitimate;
    const auto subscribe = BuildSubscribe({static_cast<uint32_t>(broadcaster), media::kAllChannels});
    // Subscriptions from everywhere without a grant, and registrations with made-up texts.
    for (uint32_t i = 0; i < 20000; ++i) {
        const uint32_t host = htonl(0x0a000000 + i);
        f.ToRelay(subscribe, host, static_cast<uint16_t>(1000 + i % 5000));
        f.ToMedia(BuildRegister({mediacmd::kRegisterSender, RegisterText(100000000 + static_cast<int32_t>(i)), 0}),
                  host, 6000);
        f.Uplink(TMediaFixture::Packet(i, 1), host, 6000);
    }
    EXPECT_EQ(f.relay.SubscriberCount(), 0u);
    EXPECT_EQ(f.relay.StreamCount(), 1u);

    // One granted host from many ports: the per-host limit.
    const uint32_t greedy = TMediaFixture::Host(6);
    f.RegisterWatcher(watcher, broadcaster, greedy, 7000);
    for (uint16_t port = 1; port <= 1000; ++port)
        f.ToRelay(subscribe, greedy, port);
    EXPECT_EQ(f.relay.SubscriberCount(), TRelay::kMaxSubscriptionsPerHost);
    for (uint16_t port = 1; port <= TRelay::kMaxSubscriptionsPerHost; ++port)
        legitimate.insert({greedy, port});

    // Many granted hosts: the per-stream limit, and grants beyond their own bound.
    for (uint32_t i = 0; i < TRelay::kMaxGrants + 100; ++i) {
        const uint32_t host = htonl(0x0b000000 + i);
        f.RegisterWatcher(watcher, broadcaster, host, 7000);
        f.ToRelay(subscribe, host, 8000);
        if (legitimate.size() < TRelay::kMaxSubscribersPerStream)
            legitimate.insert({host, 8000});
    }
    EXPECT_EQ(f.relay.SubscriberCount(), TRelay::kMaxSubscribersPerStream);
    EXPECT_EQ(f.relay.GrantCount(), TRelay::kMaxGrants);

    // More mic holders than the relay carries streams (10001's is the first): the rest are refused.
    for (int32_t user = 1; user <= static_cast<int32_t>(TRelay::kMaxStreams) + 4; ++user) {
        const auto session = f.LogIn(user);
        f.media.SetMic(TMediaFixture::kRoom, user, true);
        const auto reply = f.RegisterSender(session, TMediaFixture::Host(20), static_cast<uint16_t>(9000 + user));
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->Result == 0, user < static_cast<int32_t>(TRelay::kMaxStreams)) << user;
    }
    EXPECT_EQ(f.relay.StreamCount(), TRelay::kMaxStreams);

    f.fromRelay.clear();
    Up(0, 1);
    std::array<uint8_t, media::kResendRequestSize> request{};
    WriteResendRequest(request.data(), 0, 1);
    for (uint32_t i = 0; i < 1000; ++i)
        f.ToRelay(request, htonl(0x0a000000 + i), 8000);
    EXPECT_EQ(f.fromRelay.size(), legitimate.size());
    for (const auto& d : f.fromRelay)
        EXPECT_TRUE(legitimate.contains({d.address, d.port}));

    // The per-host count goes down as subscriptions lapse, so the host may subscribe again.
    f.clock.Advance(TRelay::kSubscriptionLife + TRelay::kSweepInterval + 1);
    EXPECT_EQ(f.relay.SubscriberCount(), 0u);
    f.RegisterWatcher(watcher, broadcaster, greedy, 7000);
    for (uint16_t port = 1; port <= 1000; ++port)
        f.ToRelay(subscribe, greedy, port);
    EXPECT_EQ(f.relay.SubscriberCount(), TRelay::kMaxSubscriptionsPerHost);
}

} // namespace
