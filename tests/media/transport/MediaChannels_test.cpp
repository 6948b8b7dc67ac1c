// The per-channel state of a media endpoint without a socket: numbering and the resend store, the
// receiving steps with the missing table, the resend scan, and the counters.
#include "media/transport/MediaChannels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vlk {
namespace {

// The default sender of received packets; Scan checks that every request goes to this port.
constexpr uint32_t kPeer = 0x0100007F;
constexpr uint16_t kPeerPort = 4000;

// A send target that copies each datagram the channels emit, so tests can compare bytes later.
struct Sent {
    std::vector<std::vector<uint8_t>> datagrams;
    void operator()(const uint8_t* d, size_t n) { datagrams.emplace_back(d, d + n); }
};

std::vector<uint8_t> Packet(uint32_t sequence, uint8_t channel = 2, const std::string& payload = "pcm")
{
    std::vector<uint8_t> out(media::kDataHeaderSize + payload.size());
    WriteDataHeader(out.data(), sequence, static_cast<uint16_t>(payload.size()), channel);
    std::copy(payload.begin(), payload.end(), out.begin() + media::kDataHeaderSize);
    return out;
}

// Feeds one well-formed channel-2 packet into Receive, with now defaulting to tick 1000 and from
// to kPeer. The parse result is dereferenced, which relies on Packet building a valid header.
TMediaChannels::TVerdict Receive(TMediaChannels& channels, uint32_t sequence, uint32_t now = 1000,
                                 uint32_t from = kPeer)
{
    const auto bytes = Packet(sequence);
    return channels.Receive(*ParseDataPacket(bytes.data(), bytes.size()), from, kPeerPort, now);
}

// The numbers a resend scan asks for, in order.
std::vector<uint32_t> Scan(TMediaChannels& channels, uint32_t now, uint32_t* to = nullptr)
{
    std::vector<uint32_t> asked;
    // ScanMissing calls back once per request with the peer and a kResendRequestSize-byte request;
    // *to ends up holding the address of the last one.
    channels.ScanMissing(now, [&](uint32_t address, uint16_t port, const uint8_t* request) {
        asked.push_back(ParseResendRequest(request, media::kResendRequestSize)->Sequence);
        if (to)
            *to = address;
        EXPECT_EQ(port, kPeerPort);
    });
    return asked;
}

TEST(MediaChannels, SendingNumbersFromZeroKeepsEachPacketAndRefusesWhatDoesNotFit)
{
    // A store of four slots of 64 bytes each; the six sends go out numbered 0..5.
    TMediaChannels channels(4, 64);
    Sent sent;
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(channels.Send(2, reinterpret_cast<const uint8_t*>("abc"), 3, sent));
    ASSERT_EQ(sent.datagrams.size(), 6u);
    EXPECT_EQ(ParseDataPacket(sent.datagrams[5].data(), sent.datagrams[5].size())->Sequence, 5u);

    Sent again;
    // Resend takes a pair of sequence and channel and emits the stored bytes unchanged.
    EXPECT_TRUE(channels.Resend({5, 2}, again));
    EXPECT_EQ(again.datagrams, std::vector<std::vector<uint8_t>>{sent.datagrams[5]});
    EXPECT_FALSE(channels.Resend({1, 2}, again)) << "overwritten by 5 in a four-slot store";
    EXPECT_FALSE(channels.Resend({5, 1}, again)) << "a channel that never sent";
    EXPECT_FALSE(channels.Resend({5, 33}, again));

    // Payload room is the slot size minus the header: one byte more is refused, and exactly that
    // much fits. Channels 0 and 33 are refused, so there are 7 datagrams, the six plus the one
    // that fit.
    const std::vector<uint8_t> big(64 - media::kDataHeaderSize + 1, 'x');
    EXPECT_FALSE(channels.Send(2, big.data(), big.size(), sent)) << "one byte past the slot";
    EXPECT_TRUE(channels.Send(2, big.data(), big.size() - 1, sent));
    EXPECT_FALSE(channels.Send(0, big.data(), 1, sent));
    EXPECT_FALSE(channels.Send(33, big.data(), 1, sent));
    EXPECT_EQ(sent.datagrams.size(), 7u);
}

TEST(MediaChannels, ARelayStoresWhatItReceivesAndAnswersFromIt)
{
    // With false as the third argument these channels act as a relay: they store packets they
    // received and skip the echo check on Receive.
    TMediaChannels relay(200, 2048, false);
    const auto packet = Packet(4711, 1, "frame");
    ASSERT_TRUE(relay.Store(packet.data(), packet.size()));
    Sent sent;
    EXPECT_TRUE(relay.Resend({4711, 1}, sent));
    EXPECT_EQ(sent.datagrams[0], packet);
    EXPECT_EQ(Receive(relay, 4711), TMediaChannels::TVerdict::Deliver) << "no echo test on a relay";
    // A datagram one byte short of what its length field says is not stored.
    EXPECT_FALSE(relay.Store(packet.data(), packet.size() - 1));
}

TEST(MediaChannels, GapsAreRecordedAtTheSenderAndARepairIsDeliveredOnce)
{
    TMediaChannels channels;
    // 5 from kPeer records 1..4 and 9 from another peer records 6..8, seven entries in all.
    EXPECT_EQ(Receive(channels, 5), TMediaChannels::TVerdict::Deliver);
    EXPECT_EQ(Receive(channels, 9, 1000, 0x0200007F), TMediaChannels::TVerdict::Deliver);
    uint32_t askedOf = 0;
    // 1..4 before the first packet and 6..8 before 9.
    EXPECT_EQ(channels.MissingCount(2), 7u);
    EXPECT_EQ(Receive(channels, 7), TMediaChannels::TVerdict::Deliver);
    EXPECT_EQ(Receive(channels, 7), TMediaChannels::TVerdict::Duplicate);
    EXPECT_EQ(Receive(channels, 9), TMediaChannels::TVerdict::Duplicate);
    EXPECT_EQ(channels.Highest(2), 9u);
    // The scan at 1101 asks for 1..4, 6 and 8 in number order, since 7 left the table when
    // repaired. askedOf holds the last request's address, the one for 8.
    const std::vector<uint32_t> asked = Scan(channels, 1101, &askedOf);
    EXPECT_EQ(asked, (std::vector<uint32_t>{1, 2, 3, 4, 6, 8}));
    EXPECT_EQ(askedOf, 0x0200007Fu) << "the gaps before 9 are asked of 9's sender";
    const TChannelCounters& counters = channels.Counters(2);
    // Received counts every arrival, duplicates included: 5, 9, 7, 7 and 9 make five. A channel
    // out of range reads as zero counters.
    EXPECT_EQ(counters.Received, 5u);
    EXPECT_EQ(counters.Duplicates, 2u);
    EXPECT_EQ(counters.Gaps, 7u);
    EXPECT_EQ(counters.Repaired, 1u);
    EXPECT_EQ(counters.ResendRequests, 6u);
    EXPECT_EQ(channels.Counters(33).Received, 0u);
}

TEST(MediaChannels, EachNumberIsAskedForTwiceFiveHundredMsApartThenGivenUp)
{
    constexpr uint32_t t = 100000; // a recorded gap's last request is tick 0: long ago
    TMediaChannels channels;
    // 10 then 12 record 1..9 and 11, ten entries whose last request is tick 0.
    Receive(channels, 10, t);
    Receive(channels, 12, t); // 1..9 and 11 missing
    EXPECT_EQ(Scan(channels, t + 1).size(), 10u) << "the first request goes at the next scan";
    // A second request needs more than 500 ms since the first, and t+501 is exactly 500 after t+1,
    // so nothing goes.
    EXPECT_TRUE(Scan(channels, t + 501).empty()) << "500 ms are not more than 500";
    EXPECT_EQ(Receive(channels, 11, t + 501), TMediaChannels::TVerdict::Deliver);
    // 11 came, so nine second requests go at t+502; those entries stay in the table until more
    // than 500 ms after that.
    EXPECT_EQ(Scan(channels, t + 502).size(), 9u);
    EXPECT_EQ(channels.MissingCount(2), 9u) << "the second request still awaits its answer";
    EXPECT_TRUE(Scan(channels, t + 1002).empty());
    // 3 repairs one more entry. At t+1003 the remaining eight are dropped as given up, and
    // Repaired counts 11 and 3.
    EXPECT_EQ(Receive(channels, 3, t + 1002), TMediaChannels::TVerdict::Deliver);
    EXPECT_TRUE(Scan(channels, t + 1003).empty()) << "never a third request";
    EXPECT_EQ(channels.MissingCount(2), 0u);
    EXPECT_EQ(channels.Counters(2).Repaired, 2u);
    EXPECT_EQ(channels.Counters(2).GivenUp, 8u);
}

TEST(MediaChannels, JumpsSilenceAndTheTopOfTheNumbers)
{
    struct Case {
        const char* name;
        std::vector<uint32_t> received;
        uint32_t highest;
        size_t missing;
    } cases[] = {
        {"a first packet past 300 is a jump", {1000}, 1000, 0},
        {"a first packet at 250 leaves 1..249 missing", {250}, 250, 249},
        {"100 after 500 jumps back", {499, 500, 100}, 100, 0},
        {"near the top, 300 ahead is no jump", {0xFFFFFF00, 0xFFFFFF01}, 0xFFFFFF01, 0},
        {"0 after the last number starts again", {0xFFFFFFF9, 0xFFFFFFFA, 0}, 0, 0},
        {"a number past the last one from a peer", {0xFFFFFFFF, 0xFFFFFFFE}, 0xFFFFFFFF, 0},
    };
    // Fresh channels for each case, so none carries history. Worked: a first packet 499 is a jump
    // with nothing missing, and 100 after 500 moves highest back to 100.
    for (const Case& c : cases) {
        TMediaChannels channels;
        for (uint32_t sequence : c.received)
            EXPECT_EQ(Receive(channels, sequence), TMediaChannels::TVerdict::Deliver) << c.name;
        EXPECT_EQ(channels.Highest(2), c.highest) << c.name;
        EXPECT_EQ(channels.MissingCount(2), c.missing) << c.name;
    }

    TMediaChannels channels;
    // Both packets arrive at tick 0, so at kSilentChannel the channel has been silent that long
    // and the scan skips it.
    Receive(channels, 5, 0);
    Receive(channels, 9, 0);
    EXPECT_TRUE(Scan(channels, TMediaChannels::kSilentChannel).empty()) << "a channel silent for 180 s";
    EXPECT_EQ(channels.MissingCount(2), 7u) << "its entries wait for the next packet";
}

TEST(MediaChannels, OurOwnPacketsComingBackAreEchoesUntilTooManyInARow)
{
    TMediaChannels channels;
    Sent sent;
    // Twelve of our own packets, numbered 0..11 on channel 2.
    for (int i = 0; i < 12; ++i)
        channels.Send(2, reinterpret_cast<const uint8_t*>("x"), 1, sent);
    // Each of the first kMaxEchoes fed back from kPeer is taken as our own and reported as an
    // echo, not delivered.
    for (int i = 0; i < TMediaChannels::kMaxEchoes; ++i) {
        const auto& d = sent.datagrams[static_cast<size_t>(i)];
        EXPECT_EQ(channels.Receive(*ParseDataPacket(d.data(), d.size()), kPeer, kPeerPort, 0),
                  TMediaChannels::TVerdict::Echo);
    }
    // One more in a row makes the channels take the peer as numbering like us: it is delivered,
    // and the store is emptied, so 11 can no longer be resent.
    const auto& eleventh = sent.datagrams[10];
    EXPECT_EQ(channels.Receive(*ParseDataPacket(eleventh.data(), eleventh.size()), kPeer, kPeerPort, 0),
              TMediaChannels::TVerdict::Deliver)
        << "the other side numbers like us: taken as its stream from now on";
    Sent none;
    EXPECT_FALSE(channels.Resend({11, 2}, none)) << "the store was emptied";
}

TEST(MediaChannels, ResetStartsNumberingAndReceivingAfreshButKeepsTheStore)
{
    TMediaChannels channels;
    Sent sent;
    // Before the reset, one packet numbered 0 goes out on channel 1 and 250 is received on channel
    // 2. After it, the receive state is cleared, packet 0 can still be resent, and the next send
    // is numbered 0 again.
    channels.Send(1, reinterpret_cast<const uint8_t*>("x"), 1, sent);
    Receive(channels, 250);
    channels.Reset();
    EXPECT_EQ(channels.Highest(2), 0u);
    EXPECT_EQ(channels.MissingCount(2), 0u);
    Sent again;
    EXPECT_TRUE(channels.Resend({0, 1}, again));
    channels.Send(1, reinterpret_cast<const uint8_t*>("y"), 1, sent);
    EXPECT_EQ(ParseDataPacket(sent.datagrams[1].data(), sent.datagrams[1].size())->Sequence, 0u);
}

} // namespace
} // namespace vlk
