// The server list buffer: which entries become addresses, and how long their names may take.
#include "shell/ServerList.h"

#include "shell/TextCipher.h"
#include "support/LogCapture.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using namespace vlk;

namespace {

// The buffer the module fills: the count, then each entry enciphered ("raw:" entries as they are).
struct Buffer {
    uint8_t bytes[kServerListBufferSize] = {};

    explicit Buffer(const std::vector<std::string>& entries)
    {
        const auto count = static_cast<int32_t>(entries.size());
        std::memcpy(bytes, &count, sizeof count);
        for (size_t i = 0; i < entries.size(); ++i) {
            const std::string text = entries[i].starts_with("raw:") ? entries[i].substr(4)
                                                                    : EncipherParam(entries[i], kServerListKey);
            uint8_t* entry = bytes + 4 + i * 101;
            entry[0] = static_cast<uint8_t>(text.size());
            std::memcpy(entry + 1, text.data(), text.size());
        }
    }
};

// A name server that answers one name only once the test lets it (or after 3 s).
struct SlowName {
    struct Gate {
        std::mutex mutex;
        std::condition_variable opened;
        bool open = false;
    };
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();

    ~SlowName()
    {
        std::lock_guard lock(gate->mutex);
        gate->open = true;
        gate->opened.notify_all();
    }
    THostResolver Resolver(const std::string& slowHost) const
    {
        return [gate = gate, slowHost](std::string_view host) -> uint32_t {
            if (host == slowHost) {
                // Bounded, so that a caller waiting for every answer fails the test instead of hanging it.
                std::unique_lock lock(gate->mutex);
                gate->opened.wait_for(lock, std::chrono::seconds(3), [&] { return gate->open; });
                return inet_addr("10.0.0.1");
            }
            return host.starts_with("bad") ? 0 : inet_addr(std::string(host).c_str());
        };
    }
};

} // namespace

TEST(ServerList, EntriesWithoutAnAddressAreLeftOut)
{
    test::LogCapture log;
    // Names that fail at once: invalid ones, which no resolver looks up on the network.
    const Buffer buffer({"127.0.0.7", "no..such..host", "raw:0011ZZ", "", "localhost", "-invalid-"});
    const TServerList list = ParseServerBuffer(buffer.bytes);
    EXPECT_EQ(list.ServerAddresses, (std::vector<uint32_t>{inet_addr("127.0.0.7"), inet_addr("127.0.0.1")}));
    EXPECT_EQ(list.ServerCount, 2);
    EXPECT_EQ(log.Count("entry 1 (no..such..host) does not resolve"), 1u);
    EXPECT_EQ(log.Count("entry 2 is damaged"), 1u);
    EXPECT_EQ(log.Count("entry 5 (-invalid-) does not resolve"), 1u);
}

TEST(ServerList, ASlowNameCostsNoMoreThanTheBudget)
{
    test::LogCapture log;
    SlowName slow;
    const Buffer buffer({"slow.example", "127.0.0.8", "bad.example", "slow.example"});
    const auto start = std::chrono::steady_clock::now();
    const TServerList list = ParseServerBuffer(buffer.bytes, slow.Resolver("slow.example"),
                                               std::chrono::milliseconds(300));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(list.ServerAddresses, (std::vector<uint32_t>{inet_addr("127.0.0.8")}));
    EXPECT_GE(took, std::chrono::milliseconds(300));
    EXPECT_LT(took, std::chrono::milliseconds(1500)) << "both slow names were waited for together, once";
    EXPECT_EQ(log.Count("(slow.example) not resolved within 300 ms"), 2u);
    EXPECT_EQ(log.Count("entry 2 (bad.example) does not resolve"), 1u);
}
