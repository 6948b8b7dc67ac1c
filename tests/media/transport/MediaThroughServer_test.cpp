// A broadcaster and three watchers through a real vlkserver over loopback, every hop losing 10% of
// its datagrams each way (and duplicating and reordering a few): the relay repairs the uplink from
// the broadcaster's store, each watcher its downlink from the relay's, and every watcher gets the
// stream whole, each packet once.
#include "media/support/MediaServerMembers.h"
#include "media/transport/RecvClient.h"
#include "media/transport/SendClient.h"
#include "net/support/ImpairmentRelay.h"
#include "support/ServerProcess.h"
#include "support/TestDir.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using namespace vlk;
using namespace vlk::test;

namespace {

const std::string kAddress = "127.0.0.47";
const uint32_t kServer = inet_addr(kAddress.c_str());
constexpr uint16_t kMediaPort = 24011, kRelayPort = 24012;
constexpr int32_t kSinger = 10001;
constexpr uint32_t kCounted = 1500; // packets whose arrival counts
constexpr uint32_t kTail = 60;      // sent after them, so that their last gaps show

// What one watcher received: how often each packet number arrived, and on which channels.
struct Watcher {
    std::unique_ptr<TRecvClient> client;
    std::mutex mutex;
    std::map<uint32_t, int> arrivals;
    uint32_t channels = 0;

    bool HearsBothChannels()
    {
        std::lock_guard lock(mutex);
        return channels == (media::ChannelBit(1) | media::ChannelBit(2));
    }
};

} // namespace

TEST(MediaThroughServer, EveryWatcherGetsTheStreamWholeAndEachPacketOnceThroughLossyHops)
{
    PollLoop loop;
    ClockScope scope(loop);
    TestDir dir;
    TImpairmentRelay::Options lossy;
    lossy.loss = 0.10;
    lossy.duplicate = 0.02;
    // NATs in front of the media server (the uplink) and of the relay (the downlinks).
    lossy.seed = 15;
    TImpairmentRelay uplink(kServer, 0, 0, kServer, kMediaPort, lossy);
    lossy.seed = 16;
    TImpairmentRelay downlink(kServer, 0, 0, kServer, kRelayPort, lossy);
    const uint16_t httpPort = FreeTcpPort(kAddress);
    TServerProcess server(dir.appPath() + "vlkserver.json",
                          MediaServerConfig(kAddress, httpPort, kMediaPort, downlink.PortFacingA(), kSinger, 4),
                          kAddress, httpPort, {}, true);
    ASSERT_TRUE(server.Ready());

    std::vector<std::unique_ptr<TMediaMember>> members;
    for (int32_t number = kSinger; number < kSinger + 4; ++number)
        members.push_back(std::make_unique<TMediaMember>(kServer, number));
    ASSERT_TRUE(RunUntil(
        loop, [&] { return std::all_of(members.begin(), members.end(), [](const auto& m) { return m->LoggedIn(); }); },
        10000));
    server.Console("mic 501 10001 on");

    TSendClient singer(0, members[0]->cfg.MediaValue);
    singer.Start(kServer, uplink.PortFacingA());
    ASSERT_TRUE(RunUntil(
        loop, [&] { return singer.Registered(); }, 10000));

    std::vector<std::unique_ptr<Watcher>> watchers;
    for (size_t i = 1; i < members.size(); ++i) {
        auto watcher = std::make_unique<Watcher>();
        watcher->client = std::make_unique<TRecvClient>(kSinger, members[i]->cfg.MediaValue);
        watcher->client->SetChannel(0, true);
        watcher->client->OnPack = [w = watcher.get()](TRecvClient&, uint8_t channel, const uint8_t* payload,
                                                      size_t size) {
            uint32_t number = 0;
            std::memcpy(&number, payload, std::min<size_t>(4, size));
            std::lock_guard lock(w->mutex);
            ++w->arrivals[number];
            w->channels |= media::ChannelBit(channel);
        };
        watcher->client->Start(kServer, kMediaPort);
        watchers.push_back(std::move(watcher));
    }
    ASSERT_TRUE(RunUntil(
        loop,
        [&] {
            return std::all_of(watchers.begin(), watchers.end(),
                               [](const auto& w) { return w->client->State() == TRecvClient::StateRegistered; });
        },
        10000));

    // Warm-up packets (numbers from 1000000) until every watcher hears both channels: a subscription
    // the lossy hop ate is sent again by the downlink's keep-alive step, brought forward.
    std::vector<uint8_t> payload(400, 0x5A);
    uint32_t warmUp = 1000000;
    ASSERT_TRUE(RunUntil(
        loop,
        [&] {
            std::memcpy(payload.data(), &warmUp, 4);
            singer.SendPack(static_cast<uint8_t>(1 + warmUp % 2), payload.data(), payload.size());
            if (++warmUp % 20 == 0)
                for (const auto& w : watchers)
                    if (!w->HearsBothChannels())
                        w->client->DoTimer();
            return std::all_of(watchers.begin(), watchers.end(), [](const auto& w) { return w->HearsBothChannels(); });
        },
        10000));

    // The stream: video and audio packets in turn, 400 a second.
    for (uint32_t number = 0; number < kCounted + kTail; ++number) {
        std::memcpy(payload.data(), &number, 4);
        singer.SendPack(static_cast<uint8_t>(1 + number % 2), payload.data(), payload.size());
        loop.RunFor(2);
    }
    const auto countedArrived = [&](Watcher& w) {
        std::lock_guard lock(w.mutex);
        return static_cast<size_t>(
            std::count_if(w.arrivals.begin(), w.arrivals.end(), [](const auto& a) { return a.first < kCounted; }));
    };
    RunUntil(
        loop,
        [&] {
            return std::all_of(watchers.begin(), watchers.end(),
                               [&](const auto& w) { return countedArrived(*w) == kCounted; });
        },
        5000);

    for (size_t i = 0; i < watchers.size(); ++i) {
        Watcher& w = *watchers[i];
        const size_t arrived = countedArrived(w);
        EXPECT_GE(arrived * 100, kCounted * 99) << "watcher " << i << " got " << arrived << " of " << kCounted;
        std::lock_guard lock(w.mutex);
        for (const auto& [number, times] : w.arrivals)
            EXPECT_EQ(times, 1) << "watcher " << i << ", packet " << number;
        uint64_t repaired = 0;
        for (uint8_t channel : {uint8_t{1}, uint8_t{2}})
            repaired += w.client->Counters(channel).Repaired.load();
        EXPECT_GT(repaired, 0u) << "watcher " << i << ": the downlink lost packets and had them resent";
    }
    EXPECT_GT(uplink.GetStats().dropped, 50u);
    EXPECT_GT(downlink.GetStats().dropped, 150u);
    for (const auto& w : watchers)
        w->client->Stop();
    singer.Stop();
}
