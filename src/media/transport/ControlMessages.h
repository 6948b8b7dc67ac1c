#pragma once
// The control messages between the media clients, the media server and the relay. Each starts
// with a 32-bit command code and has one fixed length; a reader refuses any other length. Addresses
// are the four bytes in network order (as the sockets take them), integers little-endian.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace vlk {

namespace mediacmd {
inline constexpr int32_t kRegisterSender = 3000; // broadcaster to media server
inline constexpr int32_t kSenderReply = 3001;
inline constexpr int32_t kRegisterWatcher = 1501; // watcher to media server
inline constexpr int32_t kWatcherReply = 1502;
inline constexpr int32_t kSubscribe = 1001; // watcher to relay
inline constexpr int32_t kUnsubscribe = 1002;

inline constexpr size_t kRegisterSize = 33;
inline constexpr size_t kSenderReplySize = 13;
inline constexpr size_t kWatcherReplySize = 218;
inline constexpr size_t kSubscribeSize = 12;
inline constexpr size_t kUnsubscribeSize = 8;
// The register text: one length byte and room for 20 characters.
inline constexpr size_t kRegisterTextRoom = 20;
inline constexpr size_t kRelayTextRoom = 200;
} // namespace mediacmd

// The code of a control message, when it is at least 4 bytes long.
std::optional<int32_t> ControlCode(const uint8_t* data, size_t size);

// The local member's MediaValue as a register text: its decimal digits through HexCipher, cut to
// 20 characters.
std::string RegisterText(int32_t mediaValue);

// 3000 (Id: the stream id, always 0 from the client) and 1501 (Id: the broadcaster to watch).
struct TRegister {
    int32_t Code = 0;
    std::string Text; // at most 20 characters
    uint32_t Id = 0;
};
std::array<uint8_t, mediacmd::kRegisterSize> BuildRegister(const TRegister& message);
std::optional<TRegister> ParseRegister(const uint8_t* data, size_t size);

// 3001: result 0 accepts.
struct TSenderReply {
    uint8_t Result = 0;
    uint32_t StreamId = 0;
};
std::array<uint8_t, mediacmd::kSenderReplySize> BuildSenderReply(const TSenderReply& message);
std::optional<TSenderReply> ParseSenderReply(const uint8_t* data, size_t size);

// 1502: relay address 0 refuses.
struct TWatcherReply {
    uint32_t RelayAddress = 0;
    uint16_t RelayPort = 0;
    std::string Text; // at most 199 bytes
};
std::array<uint8_t, mediacmd::kWatcherReplySize> BuildWatcherReply(const TWatcherReply& message);
std::optional<TWatcherReply> ParseWatcherReply(const uint8_t* data, size_t size);

// 1001 (with the channel mask) and 1002 (without).
struct TSubscription {
    uint32_t Broadcaster = 0;
    uint32_t ChannelMask = 0;
};
std::array<uint8_t, mediacmd::kSubscribeSize> BuildSubscribe(const TSubscription& message);
std::optional<TSubscription> ParseSubscribe(const uint8_t* data, size_t size);
std::array<uint8_t, mediacmd::kUnsubscribeSize> BuildUnsubscribe(uint32_t broadcaster);
std::optional<uint32_t> ParseUnsubscribe(const uint8_t* data, size_t size);

} // namespace vlk
