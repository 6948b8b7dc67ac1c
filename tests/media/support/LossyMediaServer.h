#pragma once
// vlkserver as a process with its media server and relay of line 1 behind lossy hops (10% lost each
// way, 2% doubled, a little reordering), and members logged in to its hall. Clients send to
// UplinkPort() and watch through the media server's port; the relay they are sent to is the
// lossy downlink in front of the real one. Each test passes an address of its own, so that tests
// run side by side do not contend for the ports. A test that measures something other than the
// repair of losses asks for clean hops, which pass every datagram at once and in order.
#include "base/PollLoop.h"
#include "media/support/MediaServerMembers.h"
#include "net/support/ImpairmentRelay.h"
#include "support/ServerProcess.h"
#include "support/TestDir.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace vlk::test {

class TLossyMediaServer {
public:
    static constexpr int32_t kFirstMember = 10001;

    // maxDropsOfOneDatagram: how often a hop may drop the same datagram (a packet, its resent copy,
    // a request for it); see TImpairmentRelay::Options.
    enum class THops { lossy, clean };
    TLossyMediaServer(const std::string& address, uint16_t mediaPort, int members, int maxDropsOfOneDatagram = 2,
                      THops hops = THops::lossy)
        : address_(address), server(inet_addr(address.c_str())), mediaPort(mediaPort)
    {
        const bool lossyHops = hops == THops::lossy;
        TImpairmentRelay::Options lossy;
        lossy.maxDropsOfOneDatagram = maxDropsOfOneDatagram;
        lossy.loss = lossyHops ? 0.10 : 0;
        lossy.duplicate = lossyHops ? 0.02 : 0;
        // A little reordering, but not the relay's default 15 ms of delay a hop: the first packet's
        // delay shifts the whole stream, and what the tests measure is the client's own.
        lossy.maxDelayMs = lossyHops ? 3 : 0;
        lossy.seed = 35;
        uplink_ = std::make_unique<TImpairmentRelay>(server, 0, 0, server, mediaPort, lossy);
        lossy.seed = 36;
        downlink_ = std::make_unique<TImpairmentRelay>(server, 0, 0, server, mediaPort + 1, lossy);
        const uint16_t httpPort = FreeTcpPort(address_);
        process_ = std::make_unique<TServerProcess>(dir_.appPath() + "vlkserver.json",
                                                    MediaServerConfig(address_, httpPort, mediaPort,
                                                                      downlink_->PortFacingA(), kFirstMember, members),
                                                    address_, httpPort, std::vector<std::string>{}, true);
        if (!process_->Ready())
            return;
        for (int32_t number = kFirstMember; number < kFirstMember + members; ++number)
            this->members.push_back(std::make_unique<TMediaMember>(server, number));
        loggedIn_ = RunUntil(
            loop,
            [&] {
                return std::all_of(this->members.begin(), this->members.end(),
                                   [](const auto& m) { return m->LoggedIn(); });
            },
            10000);
    }

    // The server runs and every member logged in.
    bool Ready() const { return loggedIn_; }
    // Gives member `index` (from 0) a mic of the room, so the media server takes its stream.
    void MicOn(int index) { process_->Console("mic 501 " + std::to_string(Number(index)) + " on"); }
    static int32_t Number(int index) { return kFirstMember + index; }
    uint16_t UplinkPort() const { return uplink_->PortFacingA(); }
    int32_t MediaValue(int index) const { return members[index]->cfg.MediaValue; }
    const TestDir& Dir() const { return dir_; }

private:
    const std::string address_;
    TestDir dir_;

public:
    const uint32_t server;
    const uint16_t mediaPort;
    PollLoop loop;

private:
    ClockScope scope_{loop};
    std::unique_ptr<TImpairmentRelay> uplink_, downlink_;
    std::unique_ptr<TServerProcess> process_;
    bool loggedIn_ = false;

public:
    // Last, so that the members log out before the server goes.
    std::vector<std::unique_ptr<TMediaMember>> members;
};

} // namespace vlk::test
