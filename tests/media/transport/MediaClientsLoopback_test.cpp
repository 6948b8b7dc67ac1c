// The two components on real loopback sockets against a small media server that also relays: the
// uplink registers and sends, the downlink registers, subscribes to what it asked for, receives on
// its data endpoint's thread and leaves.
#include "base/ManualClock.h"
#include "media/transport/ControlMessages.h"
#include "media/transport/vlkRecvUDP.h"
#include "media/transport/vlkSendUDP.h"
#include "net/UDP.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vlk {
namespace {

const uint32_t kLoopback = inet_addr("127.0.0.1");

// Accepts every registration, names itself as the relay, and passes the broadcaster's packets on
// to the one watcher for the channels it subscribed to.
class MediaServer {
public:
    MediaServer()
    {
        socket_.BindAddress = kLoopback;
        socket_.OnReceive = [this](uint32_t address, uint16_t port, size_t length, const uint8_t* data) {
            Handle(address, port, length, data);
        };
        socket_.SetActive(true);
    }
    uint16_t Port() { return socket_.Socket().LocalPort(); }
    uint32_t Mask()
    {
        std::lock_guard lock(mutex_);
        return mask_;
    }
    int Leaves()
    {
        std::lock_guard lock(mutex_);
        return leaves_;
    }

private:
    void Handle(uint32_t address, uint16_t port, size_t length, const uint8_t* data)
    {
        std::lock_guard lock(mutex_);
        if (const auto r = ParseRegister(data, length)) {
            if (r->Code == mediacmd::kRegisterSender) {
                const auto reply = BuildSenderReply({0, r->Id});
                socket_.SendBuf(address, port, reply.size(), reply.data());
            } else {
                const auto reply = BuildWatcherReply({kLoopback, Port(), "relay"});
                socket_.SendBuf(address, port, reply.size(), reply.data());
            }
        } else if (const auto s = ParseSubscribe(data, length)) {
            watcherAddress_ = address;
            watcherPort_ = port;
            mask_ = s->ChannelMask;
        } else if (ParseUnsubscribe(data, length)) {
            ++leaves_;
        } else if (const auto p = ParseDataPacket(data, length)) {
            if (watcherPort_ != 0 && (mask_ & media::ChannelBit(p->Channel)))
                socket_.SendBuf(watcherAddress_, watcherPort_, length, data);
        }
    }

    std::mutex mutex_;
    uint32_t watcherAddress_ = 0;
    uint16_t watcherPort_ = 0;
    uint32_t mask_ = 0;
    int leaves_ = 0;
    TUDP socket_;
};

bool WaitUntil(const std::function<bool()>& done)
{
    for (int i = 0; i < 400 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return done();
}

TEST(MediaClientsLoopback, AStreamGoesFromTheUplinkThroughTheServerToTheWatcher)
{
    ManualClock clock(1000000);
    ClockScope scope(clock);
    MediaServer server;
    std::mutex mutex;
    std::vector<std::pair<int, std::string>> received;
    TvlkRecvUDP watcher;
    watcher.OnAVPack = [&](TvlkRecvUDP& sender, uint8_t channel, const uint8_t* pack, size_t size) {
        EXPECT_EQ(&sender, &watcher);
        std::lock_guard lock(mutex);
        received.emplace_back(channel, std::string(reinterpret_cast<const char*>(pack), size));
    };
    const auto receivedCount = [&] {
        std::lock_guard lock(mutex);
        return received.size();
    };
    watcher.Start(10002, false, kLoopback, server.Port(), false, true, 4242);
    EXPECT_TRUE(watcher.Active());
    ASSERT_TRUE(WaitUntil([&] { return server.Mask() == media::ChannelBit(media::kAudioChannel); }))
        << "subscribed to audio only";

    TvlkSendUDP uplink;
    uplink.SendPack(media::kAudioChannel, "early", 5); // no client: dropped
    uplink.Start(0, kLoopback, server.Port(), 4242);
    ASSERT_TRUE(WaitUntil([&] {
        uplink.SendPack(media::kVideoChannel, "video", 5);
        uplink.SendPack(media::kAudioChannel, "audio", 5);
        return receivedCount() >= 3;
    }));
    uplink.Stop();
    EXPECT_FALSE(uplink.Started());
    uplink.SendPack(media::kAudioChannel, "late!", 5);

    watcher.Stop();
    EXPECT_FALSE(watcher.Active());
    EXPECT_EQ(watcher.Counters(media::kAudioChannel), nullptr);
    EXPECT_TRUE(WaitUntil([&] { return server.Leaves() == 2; }));
    std::lock_guard lock(mutex);
    for (const auto& [channel, text] : received) {
        EXPECT_EQ(channel, media::kAudioChannel);
        EXPECT_EQ(text, "audio");
    }
}

} // namespace
} // namespace vlk
