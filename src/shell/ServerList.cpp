/*
 * Gets the server list from the KeyClient export of a shared module, which fills a fixed buffer:
 * an int32 count, then entries of one length byte followed by up to 100 enciphered bytes. Each
 * entry is deciphered to a host name, and all names are resolved in parallel within a time budget.
 * Only the addresses that came back nonzero are kept, in entry order, and ServerCount equals their
 * number.
 */
#include "shell/ServerList.h"

#include "base/DebugLog.h"
#include "shell/NetHelpers.h"
#include "shell/TextCipher.h"
#include "shell/TextHelpers.h"

#include <dlfcn.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace vlk {
namespace {

constexpr size_t kEntrySize = 101;
constexpr size_t kEntryTextMax = 100;
constexpr char kModuleName[] = "velka_C.key";

using KeyClientFn = void (*)(uint8_t*);

// Resolves every name on a thread of its own and waits for them all, but no longer than budget: a
// name still being looked up then has no answer, and its thread finishes alone. Empty names are
// not looked up and answer 0, like names that do not resolve.
std::vector<std::optional<uint32_t>> ResolveAll(const std::vector<std::string>& hosts, const THostResolver& resolve,
                                                std::chrono::milliseconds budget)
{
    struct Shared {
        std::mutex mutex;
        std::condition_variable done;
        std::vector<std::optional<uint32_t>> addresses;
        size_t pending = 0;
    };
    // Every thread also holds Shared, so a thread that finishes after the budget still writes into
    // live memory.
    auto shared = std::make_shared<Shared>();
    shared->addresses.resize(hosts.size());
    // The lock is held from here until wait_for, so no thread can decrement pending before this
    // loop has counted it.
    std::unique_lock lock(shared->mutex);
    for (size_t i = 0; i < hosts.size(); ++i) {
        if (hosts[i].empty()) {
            shared->addresses[i] = 0;
            continue;
        }
        try {
            std::thread([shared, resolve, host = hosts[i], i] {
                const uint32_t address = resolve(host);
                std::lock_guard guard(shared->mutex);
                shared->addresses[i] = address;
                if (--shared->pending == 0)
                    shared->done.notify_all();
            }).detach();
            ++shared->pending;
        } catch (const std::system_error& e) {
            DebugLog().warn("server list entry {} ({}) not looked up: {}", i, hosts[i], e.what());
            shared->addresses[i] = 0;
        }
    }
    // The predicate guards against spurious wakeups. Once the budget runs out, the slots of
    // unfinished lookups stay empty.
    shared->done.wait_for(lock, budget, [&] { return shared->pending == 0; });
    // The copy is made while the lock is still held, so late threads cannot change the vector
    // while it is read.
    return shared->addresses;
}

} // namespace

TServerList ParseServerBuffer(const uint8_t (&buffer)[kServerListBufferSize], const THostResolver& resolve,
                              std::chrono::milliseconds budget)
{
    int32_t count = 0;
    // memcpy reads the count without assuming alignment, in host byte order.
    std::memcpy(&count, buffer, sizeof count);
    // Only six entries fit the buffer, so a larger or negative count must not make anyone read past them.
    count = std::clamp(count, 0, kMaxServers);
    std::vector<std::string> hosts;
    for (int i = 0; i < count; ++i) {
        // Entry i starts after the 4-byte count, at 4 + i × 101.
        const uint8_t* entry = buffer + 4 + i * kEntrySize;
        // A length byte above 100 is cut to 100 so the text stays inside its entry.
        const size_t length = std::min<size_t>(entry[0], kEntryTextMax);
        const std::string text(reinterpret_cast<const char*>(entry + 1), length);
        try {
            hosts.push_back(Trim(DecipherParam(text, kServerListKey)));
        } catch (const TDecipherError&) {
            DebugLog().warn("server list entry {} is damaged; left out", i);
            // The empty host keeps each index equal to its entry number, and ResolveAll answers 0
            // for it.
            hosts.emplace_back();
        }
    }
    const auto addresses = ResolveAll(hosts, resolve ? resolve : THostResolver(ResolveHost), budget);
    TServerList list;
    for (size_t i = 0; i < hosts.size(); ++i) {
        // There are three outcomes: a nonzero address is kept, no answer means the lookup ran out
        // of time, and 0 for a non-empty name means it did not resolve. Damaged entries were
        // already logged.
        if (addresses[i].value_or(0) != 0)
            list.ServerAddresses.push_back(*addresses[i]);
        else if (!addresses[i])
            DebugLog().warn("server list entry {} ({}) not resolved within {} ms; left out", i, hosts[i],
                            budget.count());
        else if (!hosts[i].empty())
            DebugLog().warn("server list entry {} ({}) does not resolve; left out", i, hosts[i]);
    }
    list.ServerCount = static_cast<int32_t>(list.ServerAddresses.size());
    return list;
}

TServerList LoadServerList(const std::string& appPath)
{
    // The buffer is zeroed, so a missing module or export parses as count 0, which gives an empty
    // list.
    uint8_t buffer[kServerListBufferSize] = {};
    const std::string path = appPath + kModuleName;
    if (void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
        if (auto keyClient = reinterpret_cast<KeyClientFn>(dlsym(module, "KeyClient")))
            keyClient(buffer);
        else
            DebugLog().warn("{} has no KeyClient export", path);
        // The module is closed right after the call, since only the filled buffer is used later.
        dlclose(module);
    } else {
        DebugLog().warn("server list module not loaded: {}", dlerror());
    }
    return ParseServerBuffer(buffer);
}

} // namespace vlk
