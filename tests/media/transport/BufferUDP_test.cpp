// The media endpoint: which datagrams it answers, delivers, drops or passes on, the resend pass
// it runs on the clock, and what activation resets.
#include "base/ManualClock.h"
#include "media/transport/BufferUDP.h"
#include "media/transport/support/MemoryBufferUDP.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace vlk {
namespace {

// Two distinct sender addresses, so the tests can check that a resend request goes back to
// whichever peer sent the packet that revealed the gap.
constexpr uint32_t kPeerA = 0x0100007F;
constexpr uint32_t kPeerB = 0x0200007F;

// Builds a data datagram, header then payload. A nonzero skew makes the header's length field
// disagree with the payload by that many bytes, and the first table cases show such a datagram is
// then passed on to OnReceive instead of delivered.
std::vector<uint8_t> Packet(uint32_t sequence, uint8_t channel = 2, const std::string& payload = "pcm", int skew = 0)
{
    std::vector<uint8_t> out(media::kDataHeaderSize + payload.size());
    WriteDataHeader(out.data(), sequence, static_cast<uint16_t>(payload.size() + skew), channel);
    std::copy(payload.begin(), payload.end(), out.begin() + media::kDataHeaderSize);
    return out;
}

// Builds a resend request of exactly kResendRequestSize bytes; with one byte more the endpoint
// passes it on instead of answering, as a table case shows.
std::vector<uint8_t> Request(uint32_t sequence, uint8_t channel)
{
    std::vector<uint8_t> out(media::kResendRequestSize);
    WriteResendRequest(out.data(), sequence, channel);
    return out;
}

// Fixture over the socketless endpoint: each delivered data packet adds its sequence to delivered,
// and everything passed on adds its length to passedOn, so a test can tell the two routes apart.
class BufferUDP : public ::testing::Test {
protected:
    BufferUDP()
    {
        endpoint.OnBufferPack = [this](uint32_t, uint16_t, size_t length, const uint8_t* data) {
            delivered.push_back(TBufferUDP::ParsePack(data, length).Sequence);
        };
        endpoint.OnReceive = [this](uint32_t, uint16_t, size_t length, const uint8_t*) { passedOn.push_back(length); };
        // Activated here; tests that need a clean channel state switch it off and on, which resets
        // the numbering and the missing table.
        endpoint.SetActive(true);
    }

    // The resend requests sent since the last call, as (address, port, sequence).
    std::vector<std::tuple<uint32_t, uint16_t, uint32_t>> TakeRequests()
    {
        std::vector<std::tuple<uint32_t, uint16_t, uint32_t>> out;
        // Only sent datagrams that parse as resend requests yield a tuple; data packets sent as
        // answers are skipped.
        for (const auto& d : endpoint.sent)
            if (const auto r = ParseResendRequest(d.bytes.data(), d.bytes.size()))
                out.emplace_back(d.address, d.port, r->Sequence);
        // Clearing means the next call sees only what was sent after this one.
        endpoint.sent.clear();
        return out;
    }

    // Far from tick 0, which marks a gap never asked for.
    ManualClock clock{1000000};
    // Installs the manual clock for whatever reads the tick while in scope. Declared before
    // endpoint, it is built first and destroyed last, so it stays installed for the endpoint's
    // whole life.
    ClockScope scope{clock};
    // Keeps what it would send in sent, with address, port and bytes, and takes arrivals through
    // Deliver instead of a socket.
    test::TMemoryBufferUDP endpoint;
    std::vector<uint32_t> delivered;
    std::vector<size_t> passedOn;
};

TEST_F(BufferUDP, EachDatagramIsDeliveredDroppedOrPassedOnByWhatItIs)
{
    // One arriving datagram; from picks the sender, so gaps can be tied to a peer.
    struct Arrival {
        std::vector<uint8_t> bytes;
        uint32_t from = kPeerA;
    };
    // delivered lists sequences in the order OnBufferPack got them; highest and missing are read
    // on channel 2 after all of the case's arrivals.
    struct Case {
        const char* name;
        std::vector<Arrival> arrivals;
        std::vector<uint32_t> delivered;
        size_t passedOn;
        uint32_t highest;
        size_t missing;
    } cases[] = {
        {"length field one more than sent", {{Packet(1, 2, "abc", +1)}}, {}, 1, 0, 0},
        {"length field one less than sent", {{Packet(1, 2, "abc", -1)}}, {}, 1, 0, 0},
        {"three bytes", {{{0x67, 0x45, 0x23}}}, {}, 1, 0, 0},
        {"a control message", {{{0xB9, 0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}}, {}, 1, 0, 0},
        {"a data packet outside the channels", {{Packet(3, 33)}, {Packet(3, 0)}}, {}, 0, 0, 0},
        {"a resend request outside the channels", {{Request(3, 33)}}, {}, 0, 0, 0},
        {"a resend request one byte long",
         {{[] {
             // A valid request plus one trailing byte: its size no longer matches, so it is passed
             // on, not answered.
             auto r = Request(3, 2);
             r.push_back(0);
             return r;
         }()}},
         {},
         1,
         0,
         0},
        {"5, 9, then 7 repaired: 9 stays highest", {{Packet(5)}, {Packet(9), kPeerB}, {Packet(7)}}, {5, 9, 7}, 0, 9, 6},
        {"a copy is delivered once", {{Packet(5)}, {Packet(5)}}, {5}, 0, 5, 4},
        {"a first packet 1000 is a jump", {{Packet(1000)}}, {1000}, 0, 1000, 0},
        {"a first packet 250 leaves 1..249 missing", {{Packet(250)}}, {250}, 0, 250, 249},
        {"100 after 500 jumps back", {{Packet(500)}, {Packet(503)}, {Packet(100)}}, {500, 503, 100}, 0, 100, 0},
        {"0 after 0xFFFFFFFA",
         {{Packet(0xFFFFFFF9)}, {Packet(0xFFFFFFFA)}, {Packet(0)}, {Packet(1)}},
         {0xFFFFFFF9, 0xFFFFFFFA, 0, 1},
         0,
         1,
         0},
    };
    // Off then on resets highest and missing, so each case starts fresh; setting true twice would
    // not. Worked: 5 and 9 record 1..4 and 6..8, and 7 repairs one, leaving six entries.
    for (const Case& c : cases) {
        endpoint.SetActive(false);
        endpoint.SetActive(true);
        delivered.clear();
        passedOn.clear();
        for (const Arrival& a : c.arrivals)
            endpoint.Deliver(a.from, 5000, a.bytes);
        EXPECT_EQ(delivered, c.delivered) << c.name;
        EXPECT_EQ(passedOn.size(), c.passedOn) << c.name;
        EXPECT_EQ(endpoint.Channels().Highest(2), c.highest) << c.name;
        EXPECT_EQ(endpoint.Channels().MissingCount(2), c.missing) << c.name;
        // No case draws a reply: out-of-range requests are dropped, the oversized one is passed
        // on, and no resend pass runs.
        EXPECT_TRUE(endpoint.sent.empty()) << c.name << ": nothing is answered";
    }
}

TEST_F(BufferUDP, MissingPacketsAreAskedOfTheirSenderTwiceAtMostWhileTheChannelIsHeard)
{
    endpoint.Deliver(kPeerA, 5000, Packet(5));
    endpoint.Deliver(kPeerB, 6000, Packet(9));
    endpoint.sent.clear();
    // 1..4 before 5 from A, 6..8 before 9 from B.
    clock.Advance(100);
    endpoint.DoResendTimer();
    auto requests = TakeRequests();
    // Seven requests: indices 0..3 ask A for 1..4, then index 4 asks B at port 6000 for 6, so each
    // gap goes to the port its later packet came from.
    ASSERT_EQ(requests.size(), 7u);
    EXPECT_EQ(requests[4], std::make_tuple(kPeerB, uint16_t{6000}, 6u));
    EXPECT_EQ(requests[0], std::make_tuple(kPeerA, uint16_t{5000}, 1u));

    // 7 from B repairs one gap; it is delivered after 9 because delivery follows arrival, not
    // numbering.
    endpoint.Deliver(kPeerB, 6000, Packet(7));
    EXPECT_EQ(delivered, (std::vector<uint32_t>{5, 9, 7}));
    // Only 100 ms after the first round, too early for any second request.
    clock.Advance(100);
    endpoint.DoResendTimer();
    EXPECT_TRUE(TakeRequests().empty()) << "500 ms between two requests for one number";
    // 600 ms after the first round, the six still missing (1..4, 6 and 8) are asked a second time.
    clock.Advance(500);
    endpoint.DoResendTimer();
    EXPECT_EQ(TakeRequests().size(), 6u) << "7 came";
    // Two more seconds of passes: entries asked twice are dropped as given up rather than asked a
    // third time, which empties the table.
    for (int i = 0; i < 20; ++i) {
        clock.Advance(100);
        endpoint.DoResendTimer();
    }
    EXPECT_TRUE(TakeRequests().empty()) << "never a third request";
    EXPECT_EQ(endpoint.Channels().MissingCount(2), 0u);
    EXPECT_EQ(endpoint.Counters(2).GivenUp, 6u);
    EXPECT_EQ(endpoint.Counters(2).Repaired, 1u);

    // 20 after highest 9 records 10..19, ten new entries; after kSilentChannel of silence the pass
    // skips the channel and keeps them.
    endpoint.Deliver(kPeerA, 5000, Packet(20));
    clock.Advance(TMediaChannels::kSilentChannel);
    endpoint.DoResendTimer();
    EXPECT_TRUE(TakeRequests().empty()) << "a channel silent for 180 s is not scanned";
    EXPECT_EQ(endpoint.Channels().MissingCount(2), 10u);
}

TEST_F(BufferUDP, ResendRequestsAreAnsweredFromTheStoreAndGoNoFurther)
{
    // Three sends number the packets 0, 1 and 2 on channel 2; the one numbered 1 is byte for byte
    // what Packet builds.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(endpoint.SendPack(2, kPeerA, 7000, "abcd", 4));
    ASSERT_EQ(endpoint.sent.size(), 3u);
    const std::vector<uint8_t> second = endpoint.sent[1].bytes;
    EXPECT_EQ(second, Packet(1, 2, "abcd"));
    endpoint.sent.clear();

    struct Case {
        const char* name;
        std::vector<uint8_t> request;
        bool answered;
    } cases[] = {
        {"a stored packet", Request(1, 2), true},
        {"a channel that never sent", Request(1, 3), false},
        {"a number not sent yet", Request(201, 2), false},
    };
    // Each request comes from B at port 6000, and an answer goes there, not to A at 7000 where the
    // packet first went. A request for 201 is refused because 201 was never sent.
    for (const Case& c : cases) {
        endpoint.Deliver(kPeerB, 6000, c.request);
        ASSERT_EQ(endpoint.sent.size(), c.answered ? 1u : 0u) << c.name;
        if (c.answered) {
            EXPECT_EQ(endpoint.sent[0].bytes, second) << c.name;
            EXPECT_EQ(endpoint.sent[0].address, kPeerB) << c.name;
            EXPECT_EQ(endpoint.sent[0].port, 6000) << c.name;
        }
        endpoint.sent.clear();
    }
    // Sending 3..201 goes on until 201 overwrites the slot that held 1, so a request for 1 now
    // gets no answer.
    for (int i = 3; i <= 201; ++i)
        endpoint.SendPack(2, kPeerA, 7000, "abcd", 4);
    endpoint.sent.clear();
    endpoint.Deliver(kPeerB, 6000, Request(1, 2));
    EXPECT_TRUE(endpoint.sent.empty()) << "201 took the slot of 1";
    // Requests are consumed, answered or not, and never reach OnReceive.
    EXPECT_TRUE(passedOn.empty());
    EXPECT_FALSE(endpoint.SendPack(33, kPeerA, 7000, "abcd", 4));
    const std::vector<uint8_t> tooBig(TMediaChannels::kSlotSize - media::kDataHeaderSize + 1);
    EXPECT_FALSE(endpoint.SendPack(1, kPeerA, 7000, tooBig.data(), tooBig.size()));
}

TEST_F(BufferUDP, SwitchingActivationRestartsNumberingAndKeepsTheStore)
{
    // a (numbered 0) and b (numbered 1) go into the store; 9 arrives on channel 3.
    endpoint.SendPack(2, kPeerA, 7000, "a", 1);
    endpoint.SendPack(2, kPeerA, 7000, "b", 1);
    endpoint.Deliver(kPeerB, 6000, Packet(9, 3));
    endpoint.SetActive(true);
    EXPECT_EQ(endpoint.Channels().Highest(3), 9u) << "switching to the same value resets nothing";
    endpoint.SetActive(false);
    endpoint.SetActive(true);
    EXPECT_EQ(endpoint.Channels().Highest(3), 0u);
    EXPECT_EQ(endpoint.Channels().MissingCount(3), 0u);
    // After the reset the store still answers request 1 with b, and a new send is numbered 0. It
    // is sent[1] because sent[0] holds that answer.
    endpoint.sent.clear();
    endpoint.Deliver(kPeerB, 6000, Request(1, 2));
    ASSERT_EQ(endpoint.sent.size(), 1u) << "the store survives";
    EXPECT_EQ(endpoint.sent[0].bytes, Packet(1, 2, "b"));
    endpoint.SendPack(2, kPeerA, 7000, "c", 1);
    EXPECT_EQ(endpoint.sent[1].bytes, Packet(0, 2, "c")) << "numbering starts again at 0";
}

TEST_F(BufferUDP, WhatAHandlerThrowsIsCaughtAndTheDatagramDropped)
{
    // Both handlers throw. Deliver catches each throw, and the channel-2 packet is still counted,
    // as Highest returning 1 shows.
    endpoint.OnBufferPack = [](uint32_t, uint16_t, size_t, const uint8_t*) { throw std::runtime_error("panel gone"); };
    endpoint.OnReceive = [](uint32_t, uint16_t, size_t, const uint8_t*) { throw std::runtime_error("bad reply"); };
    EXPECT_NO_THROW(endpoint.Deliver(kPeerA, 5000, Packet(1)));
    // Five bytes are no data packet, so they go to OnReceive, whose throw is caught as well.
    EXPECT_NO_THROW(endpoint.Deliver(kPeerA, 5000, {1, 2, 3, 4, 5}));
    EXPECT_EQ(endpoint.Channels().Highest(2), 1u);
}

TEST(BufferUDPParse, APackThatIsNoDataPacketHasNoPayload)
{
    const auto good = Packet(4, 1, "xyz");
    // ParsePack points Payload into the datagram itself, checked by address, rather than at a
    // copy.
    const TDataPacket p = TBufferUDP::ParsePack(good.data(), good.size());
    EXPECT_EQ(p.Channel, 1);
    EXPECT_EQ(p.PayloadLength, 3);
    EXPECT_EQ(p.Payload, good.data() + media::kDataHeaderSize);
    // A length field one past the payload parses as no data packet: a null Payload and a
    // PayloadLength of 0.
    const auto bad = Packet(4, 1, "xyz", 1);
    const TDataPacket none = TBufferUDP::ParsePack(bad.data(), bad.size());
    EXPECT_EQ(none.Payload, nullptr);
    EXPECT_EQ(none.PayloadLength, 0);
}

} // namespace
} // namespace vlk
