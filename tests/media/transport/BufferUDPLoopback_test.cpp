// Two media endpoints on real loopback sockets through a relay that loses, duplicates and
// reorders: the receiver's resend pass, running on its own receive thread, repairs every loss from
// the sender's store, and each packet is delivered exactly once.
#include "media/transport/BufferUDP.h"
#include "net/support/ImpairmentRelay.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>

namespace vlk {
namespace {

const uint32_t kLoopback = inet_addr("127.0.0.1");
constexpr uint32_t kPackets = 2000;
// The sender keeps this far ahead of the oldest packet not yet delivered, so that a missing packet
// is still in its 200-slot store when asked for.
constexpr uint32_t kWindow = 150;

struct Receipts {
    std::mutex mutex;
    std::condition_variable changed;
    std::map<uint32_t, int> count;
    uint32_t contiguous = 1; // the lowest number 1.. not yet delivered
    int damaged = 0;

    void Add(uint32_t sequence, uint32_t index)
    {
        std::lock_guard lock(mutex);
        damaged += sequence != index;
        ++count[sequence];
        while (count.count(contiguous))
            ++contiguous;
        changed.notify_all();
    }
    // Waits up to ms for the prefix to pass `target`; whether it did.
    bool WaitPast(uint32_t target, int ms)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return contiguous > target; });
    }
};

TEST(BufferUDPLoopback, TwoThousandPacketsThroughALossyRelayArriveExactlyOnce)
{
    // Declared first, so it outlives the endpoints whose receive threads write it.
    Receipts receipts;
    TBufferUDP sender(TMediaChannels::kSlotCount, TMediaChannels::kSlotSize);
    TBufferUDP receiver(TMediaChannels::kSlotCount, TMediaChannels::kSlotSize);
    receiver.OnBufferPack = [&](uint32_t, uint16_t, size_t length, const uint8_t* data) {
        const TDataPacket packet = TBufferUDP::ParsePack(data, length);
        uint32_t index = 0;
        if (packet.PayloadLength == 100)
            std::memcpy(&index, packet.Payload, 4);
        receipts.Add(packet.Sequence, index);
    };
    for (TBufferUDP* e : {&sender, &receiver}) {
        e->BindAddress = kLoopback;
        e->Socket().SetRecvBufferSize(1 << 20);
        e->Socket().SetSendBufferSize(1 << 20);
        e->SetActive(true);
    }
    test::TImpairmentRelay::Options options;
    options.loss = 0.1;
    options.duplicate = 0.02;
    options.maxDelayMs = 5;
    options.seed = 5150;
    // A packet is asked for twice at most; a relay that drops one datagram (a packet, or the request
    // for it) once still leaves every loss repairable.
    options.maxDropsOfOneDatagram = 1;
    test::TImpairmentRelay relay(kLoopback, kLoopback, sender.Socket().LocalPort(), kLoopback,
                                 receiver.Socket().LocalPort(), options);

    uint8_t payload[100] = {};
    // Numbers start at 0, which can never be asked for again (0 marks a free entry): packet 0 only
    // opens the stream, and 1..2000 are counted.
    for (uint32_t index = 0; index <= kPackets; ++index) {
        ASSERT_TRUE(receipts.WaitPast(index < kWindow ? 0 : index - kWindow, 5000)) << "stuck before " << index;
        std::memcpy(payload, &index, 4);
        sender.SendPack(2, kLoopback, relay.PortFacingA(), payload, sizeof payload);
    }
    // A loss shows only when a later packet comes: more follow until everything counted is in.
    for (uint32_t index = kPackets + 1; !receipts.WaitPast(kPackets, 10); ++index) {
        ASSERT_LT(index, kPackets + 1000) << "the last losses were never repaired";
        std::memcpy(payload, &index, 4);
        sender.SendPack(2, kLoopback, relay.PortFacingA(), payload, sizeof payload);
    }
    receiver.SetActive(false);

    std::lock_guard lock(receipts.mutex);
    for (uint32_t i = 1; i <= kPackets; ++i)
        ASSERT_EQ(receipts.count[i], 1) << "packet " << i;
    EXPECT_EQ(receipts.damaged, 0);
    const TChannelCounters& counters = receiver.Counters(2);
    EXPECT_GT(relay.GetStats().dropped, kPackets / 20);
    EXPECT_GT(counters.Repaired, kPackets / 20);
    EXPECT_GT(counters.ResendRequests, 0u);
    EXPECT_GT(counters.Duplicates, 0u);
    EXPECT_EQ(counters.GivenUp, 0u);
}

} // namespace
} // namespace vlk
