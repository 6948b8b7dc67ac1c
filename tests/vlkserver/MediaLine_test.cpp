// A line's media server and relay on their own sockets and the poll loop: registration answers,
// the stream and the uplink's resend requests each leave from the right port.
#include "MediaLine.h"
#include "vlkserver/support/ServerHarness.h"

#include "base/PollLoop.h"
#include "media/transport/ControlMessages.h"
#include "media/transport/MediaPacket.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

using namespace vlk;

namespace {

constexpr char kAddress[] = "127.0.0.43";

// A plain blocking socket with a short receive time-out, as a client's endpoint.
struct TPeer {
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    TPeer()
    {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = inet_addr("127.0.0.1");
        bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
        timeval wait{0, 20000};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    }
    ~TPeer() { close(fd); }
    template <class Bytes>
    void Send(uint16_t port, const Bytes& bytes) const
    {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = inet_addr(kAddress);
        to.sin_port = htons(port);
        sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
    // The next datagram and the port it came from, running the loop while waiting.
    std::vector<uint8_t> Receive(PollLoop& loop, uint16_t& from) const
    {
        for (int i = 0; i < 100; ++i) {
            loop.RunFor(5);
            uint8_t buffer[2048];
            sockaddr_in peer{};
            socklen_t length = sizeof peer;
            const ssize_t n = recvfrom(fd, buffer, sizeof buffer, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&peer),
                                       &length);
            if (n >= 0) {
                from = ntohs(peer.sin_port);
                return {buffer, buffer + n};
            }
        }
        return {};
    }
};

std::vector<uint8_t> Packet(uint32_t sequence)
{
    std::vector<uint8_t> datagram(media::kDataHeaderSize + 4, 0x11);
    WriteDataHeader(datagram.data(), sequence, 4, media::kAudioChannel);
    return datagram;
}

TEST(MediaLineTest, CarriesAStreamOverLoopbackFromTheRightPorts)
{
    std::string json = test::kHarnessConfig;
    json.replace(json.find("127.0.0.1"), 9, kAddress);
    const server::TServerConfig config = server::ParseServerConfig(json);
    const uint16_t mediaPort = config.MediaPorts[0], relayPort = config.RelayPorts[0];
    PollLoop loop;
    ClockScope scope(loop);
    server::TOnlineUsers online;
    server::TOnlineUser sender, watcher;
    sender.UserID = 10001;
    watcher.UserID = 10002;
    online.Add(sender);
    online.Add(watcher);
    server::TMediaLine line(config, 1, online);
    line.Start(loop);
    line.Server().SetMic(501, 10001, true);

    TPeer broadcaster, control, data;
    uint16_t from = 0;
    broadcaster.Send(mediaPort, BuildRegister({mediacmd::kRegisterSender, RegisterText(sender.MediaValue), 0}));
    auto bytes = broadcaster.Receive(loop, from);
    const auto accepted = ParseSenderReply(bytes.data(), bytes.size());
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->Result, 0);
    EXPECT_EQ(from, mediaPort);

    control.Send(mediaPort, BuildRegister({mediacmd::kRegisterWatcher, RegisterText(watcher.MediaValue), 10001}));
    bytes = control.Receive(loop, from);
    const auto relay = ParseWatcherReply(bytes.data(), bytes.size());
    ASSERT_TRUE(relay);
    EXPECT_EQ(relay->RelayAddress, inet_addr(kAddress));
    EXPECT_EQ(relay->RelayPort, relayPort);
    data.Send(relayPort, BuildSubscribe({10001, media::kAllChannels}));
    loop.RunFor(20); // subscribed before the packets come

    broadcaster.Send(mediaPort, Packet(0));
    broadcaster.Send(mediaPort, Packet(2));
    // Audio comes twice to each watcher.
    for (const uint32_t sequence : {0u, 0u, 2u, 2u}) {
        EXPECT_EQ(data.Receive(loop, from), Packet(sequence));
        EXPECT_EQ(from, relayPort);
    }
    // The relay asks the broadcaster for number 1 from the port the broadcaster sends to.
    bytes = broadcaster.Receive(loop, from);
    const auto request = ParseResendRequest(bytes.data(), bytes.size());
    ASSERT_TRUE(request);
    EXPECT_EQ(request->Sequence, 1u);
    EXPECT_EQ(from, mediaPort);
    line.Stop();
}

} // namespace
