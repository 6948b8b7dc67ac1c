/*
 * Writes and reads the two media datagrams at fixed offsets: a data packet holds its magic at byte
 * 0, sequence at 4, payload length at 8 and channel at 10, and a resend request holds its magic at
 * 0, sequence at 4 and channel at 8. Writers and readers share these offsets, so they must change
 * together. DatagramKind sorts an incoming datagram before any parse, sending a well-formed one
 * with a bad channel to OutsideChannels.
 */
#include "media/transport/MediaPacket.h"

#include "base/LittleEndian.h"

namespace vlk {

namespace {

bool HasMagic(const uint8_t* data, size_t size, uint32_t magic)
{
    // The size test comes first, so fewer than 4 bytes are never read.
    return size >= 4 && LoadU32Le(data) == magic;
}

} // namespace

TDatagramKind DatagramKind(const uint8_t* data, size_t size)
{
    // A payload length of 100 in bytes 8..9 makes only a 111-byte datagram a data packet; a
    // shorter or padded one fails both tests and is Other.
    if (HasDataMagic(data, size) && size >= media::kDataHeaderSize &&
        size == LoadU16Le(data + 8) + media::kDataHeaderSize)
        return media::ValidChannel(data[10]) ? TDatagramKind::DataPacket : TDatagramKind::OutsideChannels;
    if (HasResendMagic(data, size) && size == media::kResendRequestSize)
        return media::ValidChannel(data[8]) ? TDatagramKind::ResendRequest : TDatagramKind::OutsideChannels;
    return TDatagramKind::Other;
}

void WriteDataHeader(uint8_t* out, uint32_t sequence, uint16_t payloadLength, uint8_t channel)
{
    StoreU32Le(out, media::kDataMagic);
    StoreU32Le(out + 4, sequence);
    StoreU16Le(out + 8, payloadLength);
    out[10] = channel;
}

bool HasDataMagic(const uint8_t* data, size_t size)
{
    return HasMagic(data, size, media::kDataMagic);
}

std::optional<TDataPacket> ParseDataPacket(const uint8_t* data, size_t size)
{
    if (size < media::kDataHeaderSize || !HasDataMagic(data, size))
        return std::nullopt;
    const uint16_t length = LoadU16Le(data + 8);
    const uint8_t channel = data[10];
    // The sum is taken in size_t, so a length of 65535 gives 65546 and does not wrap.
    if (size != length + media::kDataHeaderSize || !media::ValidChannel(channel))
        return std::nullopt;
    return TDataPacket{LoadU32Le(data + 4), channel, data + media::kDataHeaderSize, length};
}

void WriteResendRequest(uint8_t* out, uint32_t sequence, uint8_t channel)
{
    StoreU32Le(out, media::kResendMagic);
    StoreU32Le(out + 4, sequence);
    out[8] = channel;
}

bool HasResendMagic(const uint8_t* data, size_t size)
{
    return HasMagic(data, size, media::kResendMagic);
}

std::optional<TResendRequest> ParseResendRequest(const uint8_t* data, size_t size)
{
    if (size != media::kResendRequestSize || !HasResendMagic(data, size) || !media::ValidChannel(data[8]))
        return std::nullopt;
    return TResendRequest{LoadU32Le(data + 4), data[8]};
}

} // namespace vlk
