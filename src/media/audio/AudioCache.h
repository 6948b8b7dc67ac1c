#pragma once
// TAudioCache: the jitter cache of one received audio stream. Packets (16-byte header: kind, packet
// number, sender time stamp, data length N, then N bytes) arrive in any order on the socket's
// receive thread and are kept sorted by the sender's time stamp. Each is released at a fixed delay
// (MaxCacheTick) after its sender time, measured from the local arrival of the first packet since
// Start: a packet stamped 100 ms after the first is due MaxCacheTick + 100 ms after the first one
// arrived, however early it came. A first packet that came late shifts every release by as much;
// a packet that comes after its due time is released as soon as it reaches the head.
//
// A media thread releases the due packets: it waits until NextDue(), calls Release until it hands
// out nothing, and is woken early when Add reports a new head (index 0), which may be due sooner.
//
// The packets live in a fixed pool of kSlotCount slots of a whole datagram each, so nothing is
// allocated per packet; a packet that finds the pool full is refused. Time stamps are compared by
// their signed difference, so the order holds across the sender's tick wrap.
#include "media/transport/MediaPacket.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

namespace vlk {

class TAudioCache {
public:
    static constexpr size_t kHeaderSize = 16;
    static constexpr size_t kSlotSize = media::kMaxDatagram;
    // 6.4 s of sound at 10 packets a second: room for the 1000 ms delay and long bursts after a stall.
    static constexpr size_t kSlotCount = 64;
    static constexpr uint32_t kDefaultMaxCacheTick = 1000;
    using TPacketBuffer = std::array<uint8_t, kSlotSize>;

    TAudioCache();
    TAudioCache(const TAudioCache&) = delete;
    TAudioCache& operator=(const TAudioCache&) = delete;

    // Clears the reference, so that the next packet added sets a new one, and takes packets.
    // Thread: GUI. Locks: cache.
    void Start();
    // Refuses packets from now on and drops every cached one.
    // Thread: GUI. Locks: cache.
    void Stop();
    // Drops every cached packet; the reference stays.
    // Thread: any. Locks: cache.
    void Clear();

    // Copies the packet in at its place by time stamp and returns that place (0 = the new head), or
    // -1 when it is refused: the cache is stopped, the packet is shorter than the header or its
    // length field disagrees with its size, its time stamp is already cached, or the pool is full.
    // The first packet after Start sets the reference to its time stamp and GetTickCount().
    // Thread: receive. Locks: cache.
    int Add(const uint8_t* packet, size_t size);

    // When the head is due (a tick to compare with TickDiff), or nothing while the cache is
    // stopped or empty.
    // Thread: media. Locks: cache.
    std::optional<uint32_t> NextDue() const;
    // Takes the head out when it is due at `now`, copies it into `out` and returns its size;
    // returns 0 and leaves `out` alone when nothing is due.
    // Thread: media. Locks: cache.
    size_t Release(uint32_t now, TPacketBuffer& out);

    // Thread: any. Locks: cache.
    uint32_t MaxCacheTick() const;
    // Takes effect for the packets still cached, too.
    // Thread: GUI. Locks: cache.
    void SetMaxCacheTick(uint32_t ms);
    // Thread: any. Locks: cache.
    size_t Count() const;

private:
    struct TSlot {
        uint32_t Stamp = 0;
        uint16_t Size = 0;
        TPacketBuffer Data;
    };

    uint32_t DueLocked(const TSlot& slot) const;

    mutable std::mutex mutex_;
    std::unique_ptr<std::array<TSlot, kSlotCount>> slots_;
    std::array<uint8_t, kSlotCount> order_{}; // slot indices by ascending time stamp
    std::array<uint8_t, kSlotCount> free_{};  // a stack of the unused slot indices
    size_t count_ = 0;
    size_t freeCount_ = 0;
    bool active_ = false;
    bool hasReference_ = false;
    uint32_t firstStamp_ = 0;
    uint32_t firstTick_ = 0;
    uint32_t maxCacheTick_ = kDefaultMaxCacheTick;
};

} // namespace vlk
