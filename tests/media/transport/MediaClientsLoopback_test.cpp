// The two components on real loopback sockets against a small media server that also relays: the
// uplink registers and sends, the downlink registers, subscribes to what it asked for, receives on
// its data endpoint's thread and leaves.
#include "base/ManualClock.h"
#include "media/transport/ControlMessages.h"
#include "media/transport/support/LoopbackMediaServer.h"
#include "media/transport/vlkRecvUDP.h"
#include "media/transport/vlkSendUDP.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace vlk {
namespace {

using test::kLoopback;
using test::MediaServer;
using test::WaitUntil;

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
