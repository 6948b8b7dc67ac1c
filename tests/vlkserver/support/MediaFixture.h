#pragma once
// A line's media server and relay on a manual clock, without sockets: what they send is kept, per
// socket, for the test to look at. Room 501 of the harness configuration is on line 1.
#include "MediaServer.h"
#include "Relay.h"
#include "vlkserver/support/ServerHarness.h"

#include "base/ManualClock.h"
#include "media/transport/ControlMessages.h"
#include "media/transport/MediaPacket.h"

#include <arpa/inet.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vlk::test {

struct TSentDatagram {
    uint32_t address = 0;
    uint16_t port = 0;
    std::vector<uint8_t> bytes;
};

class TMediaFixture {
public:
    static constexpr int32_t kRoom = 501; // line 1
    static constexpr int32_t kLine = 1;

    ManualClock clock{100000};
    ClockScope scope{clock};
    server::TServerConfig config = server::ParseServerConfig(kHarnessConfig);
    server::TOnlineUsers online;
    std::vector<TSentDatagram> fromMedia; // the media server's socket: replies and the relay's resend requests
    std::vector<TSentDatagram> fromRelay; // the relay's socket: the streams
    server::TRelay relay{Keep(fromMedia), Keep(fromRelay)};
    server::TMediaServer media{config, kLine, online, relay, Keep(fromMedia)};

    TMediaFixture()
    {
        relay.Start();
        media.Start();
    }

    static uint32_t Host(int n) { return inet_addr(("127.0.0." + std::to_string(n)).c_str()); }

    // A hall session of the member (0: a guest).
    server::TOnlineUser LogIn(int32_t userId)
    {
        server::TOnlineUser user;
        user.UserID = userId;
        online.Add(user);
        return user;
    }

    template <size_t N>
    void ToMedia(const std::array<uint8_t, N>& bytes, uint32_t address, uint16_t port)
    {
        media.Handle(bytes.data(), bytes.size(), address, port);
    }
    template <class Bytes>
    void ToRelay(const Bytes& bytes, uint32_t address, uint16_t port)
    {
        relay.Downlink(bytes.data(), bytes.size(), address, port);
    }

    // The answer to a 3000 of the session's register text from (address, port).
    std::optional<TSenderReply> RegisterSender(const server::TOnlineUser& user, uint32_t address, uint16_t port,
                                               uint32_t streamId = 0)
    {
        fromMedia.clear();
        ToMedia(BuildRegister({mediacmd::kRegisterSender, RegisterText(user.MediaValue), streamId}), address, port);
        return fromMedia.size() == 1 ? ParseSenderReply(fromMedia[0].bytes.data(), fromMedia[0].bytes.size())
                                     : std::nullopt;
    }
    std::optional<TWatcherReply> RegisterWatcher(const server::TOnlineUser& user, int32_t broadcaster, uint32_t address,
                                                 uint16_t port)
    {
        fromMedia.clear();
        ToMedia(BuildRegister(
                    {mediacmd::kRegisterWatcher, RegisterText(user.MediaValue), static_cast<uint32_t>(broadcaster)}),
                address, port);
        return fromMedia.size() == 1 ? ParseWatcherReply(fromMedia[0].bytes.data(), fromMedia[0].bytes.size())
                                     : std::nullopt;
    }

    // The user, on a mic of kRoom, sends from (address, port); returns the broadcaster's number.
    int32_t Broadcaster(int32_t userId, uint32_t address, uint16_t port)
    {
        const auto user = LogIn(userId);
        media.SetMic(kRoom, user.RoomUserNumber(), true);
        RegisterSender(user, address, port);
        return user.RoomUserNumber();
    }

    // A watcher at host asks the media server (from controlPort) and subscribes from dataPort.
    void Watch(const server::TOnlineUser& watcher, int32_t broadcaster, uint32_t host, uint16_t dataPort, uint32_t mask,
               uint16_t controlPort = 7000)
    {
        RegisterWatcher(watcher, broadcaster, host, controlPort);
        ToRelay(BuildSubscribe({static_cast<uint32_t>(broadcaster), mask}), host, dataPort);
    }

    static std::vector<uint8_t> Packet(uint32_t sequence, uint8_t channel, uint8_t fill = 0x5a, size_t payload = 40)
    {
        std::vector<uint8_t> datagram(media::kDataHeaderSize + payload, fill);
        WriteDataHeader(datagram.data(), sequence, static_cast<uint16_t>(payload), channel);
        return datagram;
    }
    void Uplink(const std::vector<uint8_t>& datagram, uint32_t address, uint16_t port)
    {
        media.Handle(datagram.data(), datagram.size(), address, port);
    }

private:
    static server::TSendDatagram Keep(std::vector<TSentDatagram>& into)
    {
        return [&into](uint32_t address, uint16_t port, const uint8_t* data, size_t size) {
            into.push_back({address, port, std::vector<uint8_t>(data, data + size)});
        };
    }
};

} // namespace vlk::test
