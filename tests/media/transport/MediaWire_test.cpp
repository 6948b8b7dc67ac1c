// The media datagrams and control messages: what each reader takes, and what it refuses.
#include "media/transport/ControlMessages.h"
#include "media/transport/MediaPacket.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vlk {
namespace {

// Builds a data datagram of header plus payload. lengthSkew makes the header's length field
// disagree with the bytes actually carried. For example, "abc" with +1 declares 4 bytes over 3, so
// a test can make a packet whose length is off by one in either direction.
std::vector<uint8_t> DataPacket(uint32_t sequence, uint8_t channel, const std::string& payload, int lengthSkew = 0)
{
    std::vector<uint8_t> out(media::kDataHeaderSize + payload.size());
    WriteDataHeader(out.data(), sequence, static_cast<uint16_t>(payload.size() + lengthSkew), channel);
    std::copy(payload.begin(), payload.end(), out.begin() + media::kDataHeaderSize);
    return out;
}

// One packet is read back field by field. Then each malformed datagram is checked twice:
// ParseDataPacket must refuse it, and DatagramKind must still sort it into the kind a receiver
// would count it under.
TEST(MediaPacket, DataPacketsReadBackAndLengthsOrChannelsOffByOneAreRefused)
{
    // Both values sit at the top of their ranges. NextSequence wraps to 0 after 0xFFFFFFFA, and
    // channel 33 is already classed OutsideChannels below.
    const auto good = DataPacket(0xFFFFFFFA, 32, "abc");
    const auto packet = ParseDataPacket(good.data(), good.size());
    ASSERT_TRUE(packet);
    EXPECT_EQ(packet->Sequence, 0xFFFFFFFAu);
    EXPECT_EQ(packet->Channel, 32);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(packet->Payload), packet->PayloadLength), "abc");
    EXPECT_EQ(DatagramKind(good.data(), good.size()), TDatagramKind::DataPacket);

    // A length off by one, a short header and a three-byte datagram are all just Other. A packet
    // that is well formed except for channel 0 or 33 gets its own kind, OutsideChannels, so it can
    // be told apart from noise.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        TDatagramKind kind;
    } cases[] = {
        {"length one more than sent", DataPacket(1, 1, "abc", +1), TDatagramKind::Other},
        {"length one less than sent", DataPacket(1, 1, "abc", -1), TDatagramKind::Other},
        {"header cut short", std::vector<uint8_t>(good.begin(), good.begin() + 10), TDatagramKind::Other},
        {"channel 0", DataPacket(1, 0, "abc"), TDatagramKind::OutsideChannels},
        {"channel 33", DataPacket(1, 33, "abc"), TDatagramKind::OutsideChannels},
        {"three bytes", {0x67, 0x45, 0x23}, TDatagramKind::Other},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(ParseDataPacket(c.bytes.data(), c.bytes.size())) << c.name;
        EXPECT_EQ(DatagramKind(c.bytes.data(), c.bytes.size()), c.kind) << c.name;
    }
    // A declared length of zero is accepted, so the smallest data packet is exactly
    // kDataHeaderSize bytes.
    const auto empty = DataPacket(7, 2, "");
    EXPECT_TRUE(ParseDataPacket(empty.data(), empty.size())) << "an empty payload is a packet";
}

TEST(MediaPacket, ResendRequestsAreExactlyNineBytesForAChannel)
{
    // The buffer is one byte longer than a request, so the same bytes can be offered as 9 and as
    // 10. The extra byte stays zero because WriteResendRequest fills only the request's own size.
    std::vector<uint8_t> request(media::kResendRequestSize + 1);
    WriteResendRequest(request.data(), 1234, 2);
    const auto parsed = ParseResendRequest(request.data(), 9);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->Sequence, 1234u);
    EXPECT_EQ(parsed->Channel, 2);
    EXPECT_EQ(DatagramKind(request.data(), 9), TDatagramKind::ResendRequest);
    // The size must be exact. One trailing byte is enough to refuse the request and classify it as
    // Other rather than as a resend request.
    EXPECT_FALSE(ParseResendRequest(request.data(), 10));
    EXPECT_EQ(DatagramKind(request.data(), 10), TDatagramKind::Other);
    EXPECT_FALSE(ParseResendRequest(request.data(), 8));
    // Setting the last of the nine bytes to 33 puts the channel out of range. The request is then
    // refused, but it is still recognised as OutsideChannels rather than Other.
    request[8] = 33;
    EXPECT_FALSE(ParseResendRequest(request.data(), 9));
    EXPECT_EQ(DatagramKind(request.data(), 9), TDatagramKind::OutsideChannels);
}

// Sequences run from 0 to 0xFFFFFFFA and then return to 0, not at 0xFFFFFFFF. ChannelBit maps
// channel n to bit n-1: channel 1 is 1 and channel 32 is the top bit.
TEST(MediaPacket, SequenceNumbersWrapAfterTheLastOne)
{
    EXPECT_EQ(media::NextSequence(0), 1u);
    EXPECT_EQ(media::NextSequence(0xFFFFFFF9), 0xFFFFFFFAu);
    EXPECT_EQ(media::NextSequence(0xFFFFFFFA), 0u);
    EXPECT_EQ(media::ChannelBit(1), 1u);
    EXPECT_EQ(media::ChannelBit(32), 0x80000000u);
}

// Each control message parses at its built size and is refused one byte short, so every reader
// checks an exact length.
TEST(ControlMessages, EachMessageReadsBackAtItsOneLength)
{
    const auto reg = BuildRegister({mediacmd::kRegisterWatcher, RegisterText(123456789), 20001});
    const auto parsed = ParseRegister(reg.data(), reg.size());
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->Code, mediacmd::kRegisterWatcher);
    // RegisterText(123456789) produces 20 characters; the nine digits are preceded by a seed.
    EXPECT_EQ(parsed->Text.size(), 20u) << "a seed and nine digits";
    EXPECT_EQ(parsed->Id, 20001u);
    EXPECT_FALSE(ParseRegister(reg.data(), reg.size() - 1));

    const auto sender = BuildSenderReply({0, 77});
    ASSERT_TRUE(ParseSenderReply(sender.data(), sender.size()));
    EXPECT_EQ(ParseSenderReply(sender.data(), sender.size())->StreamId, 77u);
    EXPECT_FALSE(ParseSenderReply(sender.data(), sender.size() - 1));

    // The 250-character text does not fit. Only 199 characters come back, because the field keeps
    // room for its terminating NUL.
    const auto watcher = BuildWatcherReply({0x0100007F, 30000, std::string(250, 'x')});
    const auto relay = ParseWatcherReply(watcher.data(), watcher.size());
    ASSERT_TRUE(relay);
    EXPECT_EQ(relay->RelayAddress, 0x0100007Fu);
    EXPECT_EQ(relay->RelayPort, 30000);
    EXPECT_EQ(relay->Text.size(), 199u) << "NUL-terminated within its 200 bytes";
    EXPECT_FALSE(ParseWatcherReply(watcher.data(), watcher.size() - 1));

    const auto subscribe = BuildSubscribe({20001, media::kAllChannels});
    ASSERT_TRUE(ParseSubscribe(subscribe.data(), subscribe.size()));
    // kAllChannels reads back as 0xFFFFFF. By ChannelBit, that is the bits of channels 1 through
    // 24.
    EXPECT_EQ(ParseSubscribe(subscribe.data(), subscribe.size())->ChannelMask, 0xFFFFFFu);
    const auto leave = BuildUnsubscribe(20001);
    EXPECT_EQ(ParseUnsubscribe(leave.data(), leave.size()), 20001u);
    // ParseUnsubscribe checks the message code, so a valid subscribe message is refused even
    // though it is well formed.
    EXPECT_FALSE(ParseUnsubscribe(subscribe.data(), subscribe.size())) << "another code";
    // Three bytes are too few to hold a code, so ControlCode yields nothing.
    EXPECT_FALSE(ControlCode(leave.data(), 3));
}

TEST(ControlMessages, ARegisterTextCountingPastItsRoomReadsTheRoomOnly)
{
    auto reg = BuildRegister({mediacmd::kRegisterSender, "abc", 0});
    // Byte 4 is set as the text's count, and 255 is far past the text's room. The parse still
    // succeeds and clips the text to kRegisterTextRoom instead of reading beyond the message.
    reg[4] = 255;
    const auto parsed = ParseRegister(reg.data(), reg.size());
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->Text.size(), mediacmd::kRegisterTextRoom);
}

} // namespace
} // namespace vlk
