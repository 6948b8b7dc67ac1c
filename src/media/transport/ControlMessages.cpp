/*
 * Builds and parses the control messages as fixed-size little-endian records. Each Build fills a
 * zeroed array of the message's size, with the code at offset 0 and unused bytes left zero. Each
 * Parse accepts only the exact size and the message's code, and gives nullopt for anything else.
 * ControlCode reads the code of any datagram of at least 4 bytes, for telling messages apart
 * before parsing.
 */
#include "media/transport/ControlMessages.h"

#include "base/LittleEndian.h"
#include "shell/TextCipher.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace vlk {

namespace {

bool Is(const uint8_t* data, size_t size, int32_t code, size_t length)
{
    // The size is compared first, so the code is read only from a buffer of the expected length.
    return size == length && static_cast<int32_t>(LoadU32Le(data)) == code;
}

} // namespace

std::optional<int32_t> ControlCode(const uint8_t* data, size_t size)
{
    // Fewer than 4 bytes hold no code.
    if (size < 4)
        return std::nullopt;
    return static_cast<int32_t>(LoadU32Le(data));
}

std::string RegisterText(int32_t mediaValue)
{
    // The ciphered text is cut to the room a register message has for it.
    return HexCipher(std::to_string(mediaValue)).substr(0, mediacmd::kRegisterTextRoom);
}

std::array<uint8_t, mediacmd::kRegisterSize> BuildRegister(const TRegister& message)
{
    std::array<uint8_t, mediacmd::kRegisterSize> out{};
    StoreU32Le(out.data(), static_cast<uint32_t>(message.Code));
    // Longer text is cut to the room, and the count byte holds the length actually copied.
    const size_t length = std::min(message.Text.size(), mediacmd::kRegisterTextRoom);
    out[4] = static_cast<uint8_t>(length);
    std::memcpy(out.data() + 5, message.Text.data(), length);
    // The id follows the text room, at offset 25.
    StoreU32Le(out.data() + 25, message.Id);
    return out;
}

std::optional<TRegister> ParseRegister(const uint8_t* data, size_t size)
{
    // Sender and watcher registrations share one layout and differ only in the code.
    if (!Is(data, size, mediacmd::kRegisterSender, mediacmd::kRegisterSize) &&
        !Is(data, size, mediacmd::kRegisterWatcher, mediacmd::kRegisterSize))
        return std::nullopt;
    // Only the counted characters carry meaning; a count past the room reads the room.
    const size_t length = std::min<size_t>(data[4], mediacmd::kRegisterTextRoom);
    // The code is kept, so the caller can tell a sender from a watcher.
    return TRegister{static_cast<int32_t>(LoadU32Le(data)),
                     std::string(reinterpret_cast<const char*>(data + 5), length), LoadU32Le(data + 25)};
}

std::array<uint8_t, mediacmd::kSenderReplySize> BuildSenderReply(const TSenderReply& message)
{
    std::array<uint8_t, mediacmd::kSenderReplySize> out{};
    StoreU32Le(out.data(), mediacmd::kSenderReply);
    // The result is one byte at offset 4, and the stream id follows at 5.
    out[4] = message.Result;
    StoreU32Le(out.data() + 5, message.StreamId);
    return out;
}

std::optional<TSenderReply> ParseSenderReply(const uint8_t* data, size_t size)
{
    if (!Is(data, size, mediacmd::kSenderReply, mediacmd::kSenderReplySize))
        return std::nullopt;
    return TSenderReply{data[4], LoadU32Le(data + 5)};
}

std::array<uint8_t, mediacmd::kWatcherReplySize> BuildWatcherReply(const TWatcherReply& message)
{
    std::array<uint8_t, mediacmd::kWatcherReplySize> out{};
    StoreU32Le(out.data(), mediacmd::kWatcherReply);
    // Bytes 4 to 11 are never written and stay zero.
    StoreU32Le(out.data() + 12, message.RelayAddress);
    StoreU16Le(out.data() + 16, message.RelayPort);
    // NUL-terminated within its 200 bytes.
    std::memcpy(out.data() + 18, message.Text.data(), std::min(message.Text.size(), mediacmd::kRelayTextRoom - 1));
    return out;
}

std::optional<TWatcherReply> ParseWatcherReply(const uint8_t* data, size_t size)
{
    if (!Is(data, size, mediacmd::kWatcherReply, mediacmd::kWatcherReplySize))
        return std::nullopt;
    const auto* text = reinterpret_cast<const char*>(data + 18);
    // strnlen stops at a zero byte or at the room, so text that fills the room without one is
    // still bounded.
    return TWatcherReply{LoadU32Le(data + 12), LoadU16Le(data + 16),
                         std::string(text, strnlen(text, mediacmd::kRelayTextRoom))};
}

std::array<uint8_t, mediacmd::kSubscribeSize> BuildSubscribe(const TSubscription& message)
{
    std::array<uint8_t, mediacmd::kSubscribeSize> out{};
    StoreU32Le(out.data(), mediacmd::kSubscribe);
    // Broadcaster at offset 4, channel mask at 8.
    StoreU32Le(out.data() + 4, message.Broadcaster);
    StoreU32Le(out.data() + 8, message.ChannelMask);
    return out;
}

std::optional<TSubscription> ParseSubscribe(const uint8_t* data, size_t size)
{
    if (!Is(data, size, mediacmd::kSubscribe, mediacmd::kSubscribeSize))
        return std::nullopt;
    return TSubscription{LoadU32Le(data + 4), LoadU32Le(data + 8)};
}

std::array<uint8_t, mediacmd::kUnsubscribeSize> BuildUnsubscribe(uint32_t broadcaster)
{
    std::array<uint8_t, mediacmd::kUnsubscribeSize> out{};
    StoreU32Le(out.data(), mediacmd::kUnsubscribe);
    // Only the broadcaster follows the code.
    StoreU32Le(out.data() + 4, broadcaster);
    return out;
}

std::optional<uint32_t> ParseUnsubscribe(const uint8_t* data, size_t size)
{
    if (!Is(data, size, mediacmd::kUnsubscribe, mediacmd::kUnsubscribeSize))
        return std::nullopt;
    return LoadU32Le(data + 4);
}

} // namespace vlk
