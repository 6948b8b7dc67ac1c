// The uplink's registration on the manual clock: its attempts, the replies it takes, and what it
// sends once registered.
#include "base/ManualClock.h"
#include "media/transport/ControlMessages.h"
#include "media/transport/SendClient.h"
#include "media/transport/support/MemoryBufferUDP.h"

#include <gtest/gtest.h>

#include <vector>

namespace vlk {
namespace {

// The sender registers stream 0, and an accepting reply must name the same stream.
constexpr uint32_t kServer = 0x0A00007F;
constexpr uint16_t kServerPort = 8906;
constexpr uint32_t kStream = 0;

// Builds a sender reply with the given result and stream. The size argument makes replies a byte
// short (12) or long (14) against the exact kSenderReplySize.
std::vector<uint8_t> Reply(uint8_t result, uint32_t stream, size_t size = mediacmd::kSenderReplySize)
{
    const auto reply = BuildSenderReply({result, stream});
    std::vector<uint8_t> out(reply.begin(), reply.end());
    out.resize(size);
    return out;
}

// The client owns the endpoint, and the fixture keeps a raw pointer to inspect it. The clock and
// scope are declared before the client, so the client's timers run on the manual clock.
class SendClient : public ::testing::Test {
protected:
    SendClient() : endpoint(new test::TMemoryBufferUDP), client(kStream, 4242, std::unique_ptr<TBufferUDP>(endpoint)) {}

    // Counts sender registrations to the server's exact address and port for stream 0. Their text
    // must be as long as RegisterText(4242), the 4242 also given to the client.
    size_t Registrations() const
    {
        size_t n = 0;
        for (const auto& d : endpoint->sent) {
            const auto r = ParseRegister(d.bytes.data(), d.bytes.size());
            n += r && r->Code == mediacmd::kRegisterSender && r->Text.size() == RegisterText(4242).size() &&
                 r->Id == kStream && d.address == kServer && d.port == kServerPort;
        }
        return n;
    }

    ManualClock clock{1000000};
    ClockScope scope{clock};
    test::TMemoryBufferUDP* endpoint;
    TSendClient client;
};

// The first registration goes out at Start. Each later one comes after exactly 2000 ms: 1999 ms is
// not yet enough. Two seconds after the tenth, the client gives up with the endpoint closed and no
// timer armed. Nothing more is sent, not even SendPack's data.
TEST_F(SendClient, TenRegistrationsTwoSecondsApartThenItGivesUp)
{
    client.Start(kServer, kServerPort);
    EXPECT_EQ(Registrations(), 1u) << "the first at once";
    EXPECT_EQ(client.State(), TSendClient::StateRegistering);
    for (size_t i = 2; i <= 10; ++i) {
        clock.Advance(1999);
        EXPECT_EQ(Registrations(), i - 1);
        clock.Advance(1);
        EXPECT_EQ(Registrations(), i);
    }
    clock.Advance(2000);
    EXPECT_EQ(client.State(), TSendClient::StateNoAnswer);
    EXPECT_FALSE(endpoint->GetActive());
    EXPECT_EQ(clock.ArmedCount(), 0u);
    clock.Advance(20000);
    EXPECT_EQ(Registrations(), 10u);
    client.SendPack(2, "pcm", 3);
    EXPECT_EQ(endpoint->sent.size(), 10u);
}

// A reply registers only if it accepts (result 0) and names kStream. An accepting reply for
// another stream counts as a refusal and closes the endpoint. A reply of the wrong size is
// ignored: the timer stays armed and registration continues.
TEST_F(SendClient, OnlyAnExactAcceptingReplyRegisters)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> reply;
        TSendClient::TState state;
        bool open; // after the next timer step
    } cases[] = {
        {"accepted", Reply(0, kStream), TSendClient::StateRegistered, true},
        {"refused", Reply(1, kStream), TSendClient::StateRefused, false},
        {"another stream", Reply(0, 7), TSendClient::StateRefused, false},
        {"a byte short", Reply(0, kStream, 12), TSendClient::StateRegistering, true},
        {"a byte long", Reply(0, kStream, 14), TSendClient::StateRegistering, true},
    };
    for (const Case& c : cases) {
        client.Start(kServer, kServerPort);
        endpoint->Deliver(kServer, kServerPort, c.reply);
        EXPECT_EQ(client.State(), c.state) << c.name;
        EXPECT_EQ(client.Registered(), c.state == TSendClient::StateRegistered) << c.name;
        clock.Advance(2000);
        EXPECT_EQ(endpoint->GetActive(), c.open) << c.name;
        EXPECT_EQ(clock.ArmedCount(), c.state == TSendClient::StateRegistering ? 1u : 0u)
            << c.name << ": a reply stops the timer";
    }
}

// SendPack sends nothing before registration. A refusal after the acceptance leaves the client
// registered. Once registered, the client sends no keep-alive of its own. Each data packet goes to
// the server it registered with, and after Stop nothing is sent.
TEST_F(SendClient, PacketsGoToTheServerOnlyWhileRegisteredAndALateRefusalChangesNothing)
{
    client.Start(kServer, kServerPort);
    endpoint->sent.clear();
    client.SendPack(2, "pcm", 3);
    EXPECT_TRUE(endpoint->sent.empty()) << "not registered yet";
    endpoint->Deliver(kServer, kServerPort, Reply(0, kStream));
    endpoint->Deliver(kServer, kServerPort, Reply(1, kStream));
    EXPECT_EQ(client.State(), TSendClient::StateRegistered);
    clock.Advance(60000);
    EXPECT_TRUE(endpoint->sent.empty()) << "no keep-alive after registration";
    client.SendPack(2, "pcm", 3);
    ASSERT_EQ(endpoint->sent.size(), 1u);
    const auto packet = ParseDataPacket(endpoint->sent[0].bytes.data(), endpoint->sent[0].bytes.size());
    ASSERT_TRUE(packet);
    EXPECT_EQ(packet->Channel, 2);
    EXPECT_EQ(endpoint->sent[0].address, kServer);
    EXPECT_EQ(endpoint->sent[0].port, kServerPort);

    client.Stop();
    EXPECT_EQ(client.State(), TSendClient::StateIdle);
    EXPECT_FALSE(endpoint->GetActive());
    client.SendPack(2, "pcm", 3);
    EXPECT_EQ(endpoint->sent.size(), 1u);
}

} // namespace
} // namespace vlk
