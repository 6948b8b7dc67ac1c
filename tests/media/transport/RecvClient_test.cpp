// The downlink on the manual clock: registration, the relay's reply, subscription and keep-alive,
// the channel mask, leaving, and the payloads it hands on.
#include "base/ManualClock.h"
#include "media/transport/ControlMessages.h"
#include "media/transport/RecvClient.h"
#include "media/transport/support/MemoryBufferUDP.h"
#include "net/support/MemoryUDP.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vlk {
namespace {

// The server and relay use distinct addresses and ports, so the helpers can tell which peer a
// datagram went to.
constexpr uint32_t kServer = 0x0A00007F;
constexpr uint16_t kServerPort = 8907;
constexpr uint32_t kRelay = 0x0B00007F;
constexpr uint16_t kRelayPort = 9001;
constexpr uint32_t kBroadcaster = 10002;

// Builds a watcher reply naming relay. The size argument trims or zero-pads it, so a test can send
// one a byte short (217) or long (219) against the exact kWatcherReplySize. A relay of 0 serves as
// the refusal.
std::vector<uint8_t> Reply(uint32_t relay, size_t size = mediacmd::kWatcherReplySize)
{
    const auto reply = BuildWatcherReply({relay, kRelayPort, "relay one"});
    std::vector<uint8_t> out(reply.begin(), reply.end());
    out.resize(size);
    return out;
}

// The client owns both endpoints through unique_ptr, and the fixture keeps raw pointers to inspect
// them. Members are built in declaration order, so the manual clock and its scope exist before the
// client. The client's timers therefore run on that clock, and the client is destroyed before the
// scope ends.
class RecvClient : public ::testing::Test {
protected:
    RecvClient()
        : control(new test::TMemoryUDP), data(new test::TMemoryBufferUDP),
          client(kBroadcaster, 4242, std::unique_ptr<TUDP>(control), std::unique_ptr<TBufferUDP>(data))
    {
    }

    // Counts every watcher registration for kBroadcaster sent to the server since construction.
    // control->sent is never cleared here, so counts accumulate across the test.
    size_t Registrations() const
    {
        size_t n = 0;
        for (const auto& d : control->sent) {
            const auto r = ParseRegister(d.bytes.data(), d.bytes.size());
            n += r && r->Code == mediacmd::kRegisterWatcher && r->Id == kBroadcaster && d.address == kServer;
        }
        return n;
    }
    // The masks of the subscriptions sent to the relay since the last call.
    std::vector<uint32_t> TakeSubscriptions()
    {
        std::vector<uint32_t> masks;
        for (const auto& d : data->sent)
            if (const auto s = ParseSubscribe(d.bytes.data(), d.bytes.size()))
                if (s->Broadcaster == kBroadcaster && d.address == kRelay && d.port == kRelayPort)
                    masks.push_back(s->ChannelMask);
        // Clearing the record makes each call report only what was sent since the previous call.
        // The filter keeps only subscriptions for this broadcaster sent to the relay's exact
        // address and port.
        data->sent.clear();
        return masks;
    }
    // An exact-size reply naming kRelay moves the client to StateRegistered and opens the data
    // endpoint towards the relay.
    void Register()
    {
        client.Start(kServer, kServerPort);
        const auto reply = Reply(kRelay);
        control->DoReadPack(kServer, kServerPort, reply.size(), reply.data());
    }

    // The clock starts at 1000000 ms, and Advance moves it in milliseconds, firing any timers that
    // fall due.
    ManualClock clock{1000000};
    ClockScope scope{clock};
    test::TMemoryUDP* control;
    test::TMemoryBufferUDP* data;
    TRecvClient client;
};

// The first registration goes out at Start, then one more each 2000 ms. Two seconds after the
// tenth, the client gives up: StateNoAnswer, control endpoint closed, no timer left armed.
TEST_F(RecvClient, TenRegistrationsTwoSecondsApartThenItGivesUp)
{
    client.Start(kServer, kServerPort);
    EXPECT_TRUE(control->GetActive());
    for (size_t i = 1; i <= 10; ++i) {
        EXPECT_EQ(Registrations(), i);
        clock.Advance(2000);
    }
    EXPECT_EQ(Registrations(), 10u);
    EXPECT_EQ(client.State(), TRecvClient::StateNoAnswer);
    EXPECT_FALSE(control->GetActive());
    EXPECT_EQ(clock.ArmedCount(), 0u);
}

// Until the first data packet arrives, the subscription repeats every 2000 ms. After that it
// becomes a keep-alive every 30000 ms exactly: 29999 ms sends nothing, and one more millisecond
// sends it.
TEST_F(RecvClient, TheRelaysReplySubscribesAtOnceAgainUntilTheStreamComesThenEveryThirtySeconds)
{
    client.SetChannel(2, true);
    Register();
    EXPECT_EQ(client.State(), TRecvClient::StateRegistered);
    EXPECT_TRUE(data->GetActive());
    EXPECT_EQ(client.RelayText(), "relay one");
    EXPECT_EQ(TakeSubscriptions(), std::vector<uint32_t>{2});
    // The first subscription was lost on its way: nothing comes, so it goes again.
    clock.Advance(2000);
    EXPECT_EQ(TakeSubscriptions(), std::vector<uint32_t>{2});
    clock.Advance(2000);
    EXPECT_EQ(TakeSubscriptions(), std::vector<uint32_t>{2});
    std::vector<uint8_t> packet(media::kDataHeaderSize + 1);
    // The header declares a payload length of 1, which matches the one byte after the header, so
    // the packet parses and counts as the stream having come.
    WriteDataHeader(packet.data(), 0, 1, 2);
    data->Deliver(kRelay, kRelayPort, packet);
    clock.Advance(2000);
    EXPECT_TRUE(TakeSubscriptions().empty());
    EXPECT_EQ(Registrations(), 1u) << "no registration after the reply";
    clock.Advance(29999);
    EXPECT_TRUE(TakeSubscriptions().empty());
    clock.Advance(1);
    EXPECT_EQ(TakeSubscriptions(), std::vector<uint32_t>{2});
    clock.Advance(30000);
    EXPECT_EQ(TakeSubscriptions(), std::vector<uint32_t>{2});
}

// All cases run on one client in turn, so Start must begin afresh from whatever state the previous
// case left. A refusal counts only while registering. Once registered, a later refusal changes
// nothing. A reply of the wrong size is ignored, so registration goes on with control open.
TEST_F(RecvClient, ARefusalCountsOnlyBeforeRegistration)
{
    struct Case {
        const char* name;
        std::vector<std::vector<uint8_t>> replies;
        TRecvClient::TState state;
        bool controlOpen; // after the next timer step
    } cases[] = {
        {"refused", {Reply(0)}, TRecvClient::StateRefused, false},
        {"refused after registration", {Reply(kRelay), Reply(0)}, TRecvClient::StateRegistered, true},
        {"a byte short", {Reply(kRelay, 217)}, TRecvClient::StateRegistering, true},
        {"a byte long", {Reply(kRelay, 219)}, TRecvClient::StateRegistering, true},
    };
    for (const Case& c : cases) {
        client.Start(kServer, kServerPort);
        for (const auto& reply : c.replies)
            control->DoReadPack(kServer, kServerPort, reply.size(), reply.data());
        EXPECT_EQ(client.State(), c.state) << c.name;
        clock.Advance(2000);
        EXPECT_EQ(control->GetActive(), c.controlOpen) << c.name;
        EXPECT_EQ(data->GetActive(), c.state == TRecvClient::StateRegistered) << c.name;
    }
}

// Channel 0 switches every channel (mask 0xFFFFFF) on or off. Channels outside 1..32, such as 33
// and -1, leave the mask alone. A subscription is sent only when the mask actually changes. Trace:
// 1 on gives 1, 2 on gives 3, 32 on gives 0x80000003, and 1 off gives 0x80000002.
TEST_F(RecvClient, SetChannelChangesTheMaskAndSubscribesOnlyWhenItChanged)
{
    Register();
    TakeSubscriptions();
    struct Step {
        int channel;
        bool on;
        uint32_t mask;
        bool sent;
    } steps[] = {
        {0, true, 0xFFFFFF, true},    {0, true, 0xFFFFFF, false},
        {33, true, 0xFFFFFF, false},  {-1, false, 0xFFFFFF, false},
        {0, false, 0, true},          {1, true, 1, true},
        {2, true, 3, true},           {32, true, 0x80000003, true},
        {1, false, 0x80000002, true}, {33, false, 0x80000002, false},
    };
    for (const Step& s : steps) {
        client.SetChannel(s.channel, s.on);
        EXPECT_EQ(client.ChannelMask(), s.mask) << s.channel << (s.on ? " on" : " off");
        EXPECT_EQ(TakeSubscriptions(), s.sent ? std::vector<uint32_t>{s.mask} : std::vector<uint32_t>{})
            << s.channel << (s.on ? " on" : " off");
    }
}

// Stopping sends the unsubscribe to the relay two times, closes both endpoints and returns to
// Idle. Stopped before any reply, the client has no relay and sends nothing at all.
TEST_F(RecvClient, StoppingARegisteredDownlinkLeavesTheRelayTwice)
{
    Register();
    data->sent.clear();
    client.Stop();
    ASSERT_EQ(data->sent.size(), 2u);
    for (const auto& d : data->sent) {
        EXPECT_EQ(ParseUnsubscribe(d.bytes.data(), d.bytes.size()), std::optional<uint32_t>{kBroadcaster});
        EXPECT_EQ(d.address, kRelay);
        EXPECT_EQ(d.port, kRelayPort);
    }
    EXPECT_FALSE(data->GetActive());
    EXPECT_FALSE(control->GetActive());
    EXPECT_EQ(client.State(), TRecvClient::StateIdle);

    client.Start(kServer, kServerPort);
    control->sent.clear();
    data->sent.clear();
    client.Stop();
    EXPECT_TRUE(control->sent.empty() && data->sent.empty()) << "nothing to leave before registration";
}

// Payloads go to OnPack in the order they arrive, not by sequence: sequence 3 is passed on before
// 2. Counters keep a separate received count per channel.
TEST_F(RecvClient, PayloadsAreHandedOnInArrivalOrderWithTheirChannel)
{
    std::vector<std::pair<int, std::string>> packs;
    client.OnPack = [&](TRecvClient& sender, uint8_t channel, const uint8_t* payload, size_t size) {
        EXPECT_EQ(&sender, &client);
        packs.emplace_back(channel, std::string(reinterpret_cast<const char*>(payload), size));
    };
    Register();
    std::vector<uint8_t> packet(media::kDataHeaderSize + 5);
    // Each text is exactly 5 bytes, matching the length written into the header, so every packet
    // parses.
    for (const auto& [sequence, channel, text] : {std::tuple{1u, 2, "audio"}, {3u, 1, "video"}, {2u, 2, "late!"}}) {
        WriteDataHeader(packet.data(), sequence, 5, static_cast<uint8_t>(channel));
        std::copy(text, text + 5, packet.begin() + media::kDataHeaderSize);
        data->Deliver(kRelay, kRelayPort, packet);
    }
    EXPECT_EQ(packs, (std::vector<std::pair<int, std::string>>{{2, "audio"}, {1, "video"}, {2, "late!"}}));
    EXPECT_EQ(client.Counters(2).Received, 2u);
    EXPECT_EQ(client.Counters(1).Received, 1u);
}

} // namespace
} // namespace vlk
