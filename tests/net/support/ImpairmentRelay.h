#pragma once
// A UDP relay between endpoints on loopback that loses, duplicates, delays and so reorders
// datagrams, from a seed. Datagrams reaching the side facing A go out to B from the side facing B,
// and the other way round, so each endpoint sees the relay as its peer. Given no port for A, it
// works like a NAT in front of B: each sender on A's side gets a socket of its own facing B, and
// what B answers there goes back to that sender.
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <queue>
#include <random>
#include <thread>
#include <vector>

namespace vlk::test {

class TImpairmentRelay {
public:
    struct Options {
        double loss = 0.05;
        double duplicate = 0.01;
        uint32_t maxDelayMs = 15;
        uint32_t seed = 1;
        // The channel gives up after four sends by design; a relay that could drop the same
        // datagram four times would test that design, not the channel's repair.
        int maxDropsOfOneDatagram = 2;
    };
    struct Stats {
        uint64_t forwarded = 0, dropped = 0, duplicated = 0;
    };

    // The senders a NAT keeps apart; more share the last one's socket.
    static constexpr size_t kMaxPeers = 64;

    // portA 0: any sender on A's side, each with its own socket facing B.
    TImpairmentRelay(uint32_t address, uint32_t addrA, uint16_t portA, uint32_t addrB, uint16_t portB, Options options);
    ~TImpairmentRelay();

    uint16_t PortFacingA() const { return portFacingA_; }
    // The socket facing B of a relay between two fixed endpoints.
    uint16_t PortFacingB() const { return links_.front().portFacingB; }
    Stats GetStats() const;

private:
    struct Pending {
        int64_t due;
        uint64_t order;
        int fd;
        uint32_t address;
        uint16_t port;
        std::vector<uint8_t> bytes;
        bool operator>(const Pending& o) const { return due != o.due ? due > o.due : order > o.order; }
    };

    // One sender on A's side and its socket facing B.
    struct Link {
        int fd;
        uint16_t portFacingB;
        uint32_t peerAddress;
        uint16_t peerPort;
    };

    void Run();
    void Forward(int from);
    Link& LinkFor(uint32_t address, uint16_t port);
    void Flush(int64_t now);
    static int64_t NowMs();

    Options options_;
    const uint32_t address_;
    int fdA_ = -1;
    uint16_t portFacingA_ = 0;
    const bool learning_;
    const uint32_t addrB_;
    const uint16_t portB_;
    // Written by the relay's thread only (the first link at construction).
    std::vector<Link> links_;
    std::mt19937 random_;
    std::map<uint64_t, int> drops_;
    std::priority_queue<Pending, std::vector<Pending>, std::greater<>> queue_;
    uint64_t order_ = 0;
    mutable std::mutex statsLock_;
    Stats stats_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace vlk::test
