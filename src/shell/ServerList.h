#pragma once
// The hall server list, supplied by the loadable module velka_C.key in the program directory.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vlk {

inline constexpr size_t kServerListBufferSize = 610;
inline constexpr int kMaxServers = 6;
// Start-up waits this long at most for the names of the list, all resolved at once.
inline constexpr std::chrono::milliseconds kResolveBudget{2000};

struct TServerList {
    int32_t ServerCount = 0;               // the number of addresses
    std::vector<uint32_t> ServerAddresses; // network byte order, in entry order
};

// 0 when the name does not resolve.
using THostResolver = std::function<uint32_t(std::string_view host)>;

// Reads the buffer the module fills: a 32-bit count, then six 101-byte length-prefixed entries,
// each deciphered and then resolved (ResolveHost unless another resolver is given). An entry that
// is damaged or does not resolve within the budget is left out: address 0 would be this machine.
TServerList ParseServerBuffer(const uint8_t (&buffer)[kServerListBufferSize], const THostResolver& resolve = {},
                              std::chrono::milliseconds budget = kResolveBudget);
// Loads the module, calls its KeyClient export and parses the result; no module, no export: no servers.
TServerList LoadServerList(const std::string& appPath);

} // namespace vlk
