#pragma once
// The two datagrams of the media streams: a data packet (11-byte header, then the payload) and the
// 9-byte resend request. All integers little-endian. Readers check the length before they read and
// refuse a channel outside 1..32, so nothing built on them indexes a channel table with it.
#include <cstddef>
#include <cstdint>
#include <optional>

namespace vlk {

namespace media {
inline constexpr uint32_t kDataMagic = 0xF1234567;
inline constexpr uint32_t kResendMagic = 0xF7654321;
inline constexpr size_t kDataHeaderSize = 11;
inline constexpr size_t kResendRequestSize = 9;
inline constexpr uint8_t kFirstChannel = 1;
inline constexpr uint8_t kLastChannel = 32;
inline constexpr int kChannelCount = kLastChannel;
inline constexpr uint8_t kVideoChannel = 1;
inline constexpr uint8_t kAudioChannel = 2;
// Every channel as the watchers ask for it: 24 bits, not 32.
inline constexpr uint32_t kAllChannels = 0xFFFFFF;
// The last sequence number used; the one after it is 0.
inline constexpr uint32_t kLastSequence = 0xFFFFFFFA;
// The largest datagram a media socket reads.
inline constexpr size_t kMaxDatagram = 2048;

constexpr bool ValidChannel(int channel)
{
    return channel >= kFirstChannel && channel <= kLastChannel;
}

// The channel mask bit of a channel 1..32.
constexpr uint32_t ChannelBit(int channel)
{
    return uint32_t{1} << (channel - 1);
}

constexpr uint32_t NextSequence(uint32_t sequence)
{
    return sequence >= kLastSequence ? 0 : sequence + 1;
}
} // namespace media

struct TDataPacket {
    uint32_t Sequence = 0;
    uint8_t Channel = 0;
    const uint8_t* Payload = nullptr; // inside the datagram it was read from
    uint16_t PayloadLength = 0;
};

struct TResendRequest {
    uint32_t Sequence = 0;
    uint8_t Channel = 0;
};

enum class TDatagramKind {
    DataPacket,
    ResendRequest,
    // Shaped as a data packet or resend request but for a channel outside 1..32: dropped, it never
    // touches a channel table.
    OutsideChannels,
    // Anything else: the endpoint's owner may make something of it (control messages).
    Other,
};

TDatagramKind DatagramKind(const uint8_t* data, size_t size);

// Writes the header into out[0..10].
void WriteDataHeader(uint8_t* out, uint32_t sequence, uint16_t payloadLength, uint8_t channel);
// A datagram is a data packet when it holds the magic, at least the header, exactly the payload
// length it announces, and a channel 1..32.
std::optional<TDataPacket> ParseDataPacket(const uint8_t* data, size_t size);
// Whether the datagram starts with the data packet's magic (whatever else it holds).
bool HasDataMagic(const uint8_t* data, size_t size);

void WriteResendRequest(uint8_t* out, uint32_t sequence, uint8_t channel);
// Exactly 9 bytes with the magic and a channel 1..32.
std::optional<TResendRequest> ParseResendRequest(const uint8_t* data, size_t size);
bool HasResendMagic(const uint8_t* data, size_t size);

} // namespace vlk
