#pragma once
// TMediaChannels: the per-channel state of one media endpoint, without a socket: the numbering of
// what it sends, the resend store of the last packets of each channel, and on the receiving side the
// highest number seen, the missing table with its resend scan, and the counters. The client's
// endpoint (TBufferUDP) and the relay of vlkserver both stand on it.
//
// Thread: any. Locks: its own mutex guards the stores and the missing tables; the counters are
// atomics, read without it.
#include "base/Clock.h"
#include "base/LittleEndian.h"
#include "media/transport/MediaPacket.h"

#include <algorithm>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

namespace vlk {

// What happened to the packets of one received channel. Relaxed atomics: a panel reads them while
// the receive thread counts.
struct TChannelCounters {
    std::atomic<uint64_t> Received{0};       // data packets taken (first copies and duplicates)
    std::atomic<uint64_t> Duplicates{0};     // copies of a packet already taken, dropped
    std::atomic<uint64_t> Gaps{0};           // numbers recorded missing
    std::atomic<uint64_t> ResendRequests{0}; // requests sent for missing numbers
    std::atomic<uint64_t> Repaired{0};       // missing numbers that arrived afterwards
    std::atomic<uint64_t> GivenUp{0};        // missing numbers asked for twice that never came
};

// How often and how far apart a missing number is asked for: the clients keep to twice, 500 ms
// apart; a relay, on whose repairs every watcher waits, may ask harder.
struct TRepairPolicy {
    int MaxRequests = 2;
    uint32_t RequestSpacing = 500; // ms
};

class TMediaChannels {
public:
    static constexpr size_t kSlotCount = 200;
    static constexpr size_t kSlotSize = 2048;
    static constexpr size_t kMissingEntries = 1000;
    // A jump of more than this many numbers either way is a restarted stream.
    static constexpr uint32_t kJump = 300;
    static constexpr uint32_t kResendInterval = 100; // ms between resend scans
    static constexpr uint32_t kRequestSpacing = TRepairPolicy{}.RequestSpacing;
    static constexpr int kMaxRequests = TRepairPolicy{}.MaxRequests;
    static constexpr uint32_t kSilentChannel = 180000; // ms after which a channel is not scanned
    static constexpr int kMaxEchoes = 10;

    // What Receive made of a data packet.
    enum class TVerdict {
        Deliver,   // hand it on
        Duplicate, // a copy of a packet already delivered: drop
        Echo,      // one of our own packets coming back: drop
    };

    // echoTest: a datagram whose number sits in our own store is taken for our own packet coming
    // back (the client's endpoints, which may send and receive on one socket); a relay, which
    // stores what it receives, turns it off.
    explicit TMediaChannels(size_t slotCount = kSlotCount, size_t slotSize = kSlotSize, bool echoTest = true,
                            TRepairPolicy repair = {});
    ~TMediaChannels();
    TMediaChannels(const TMediaChannels&) = delete;
    TMediaChannels& operator=(const TMediaChannels&) = delete;

    // Numbers the payload as the channel's next packet, keeps the datagram in its slot and hands it
    // to send(const uint8_t* datagram, size_t length) under the lock. False, and nothing sent, for a
    // channel outside 1..32 or a payload that does not fit a slot.
    template <class F>
    bool Send(uint8_t channel, const uint8_t* payload, size_t length, F&& send);
    // Keeps a received datagram (a valid data packet) in its channel's slot under its own number, as
    // a relay does before passing it on. False for a datagram that is no data packet or too large.
    bool Store(const uint8_t* datagram, size_t length);
    // Hands the stored datagram of (channel, sequence) to send(const uint8_t*, size_t) under the
    // lock, when the slot still holds it; whether it did.
    template <class F>
    bool Resend(const TResendRequest& request, F&& send);

    // The receiving steps for one data packet from (address, port), at tick now: the jump test, the
    // echo test, freeing its missing entry, recording the gap before it, raising the highest number.
    TVerdict Receive(const TDataPacket& packet, uint32_t address, uint16_t port, uint32_t now);
    // The resend scan at tick now: for each channel heard within kSilentChannel ms, each missing
    // number whose last request is more than the policy's spacing old is asked for again through
    // request(uint32_t address, uint16_t port, const uint8_t* request9), at most the policy's number
    // of times. The entry is freed once its last request has had the spacing to be answered, so
    // that a packet answering it still counts as repaired and only one that never came as given up.
    template <class F>
    void ScanMissing(uint32_t now, F&& request);

    // Activation changed: numbering, highest numbers, ticks and missing tables start afresh; the
    // stores keep their contents.
    void Reset();

    // A channel outside 1..32 reads all zero.
    const TChannelCounters& Counters(uint8_t channel) const;
    // The highest number received on the channel (0 before any).
    uint32_t Highest(uint8_t channel) const;
    // How many numbers the channel's missing table holds.
    size_t MissingCount(uint8_t channel) const;

private:
    struct TMissing {
        uint32_t Sequence = 0; // 0: free
        uint32_t Address = 0;
        uint16_t Port = 0;
        int32_t Requests = 0;
        uint32_t LastRequest = 0;
    };
    // Which of the last kSeenWindow numbers were delivered, to drop copies.
    static constexpr size_t kSeenWindow = 2048;
    struct TChannel {
        std::unique_ptr<uint8_t[]> Store; // slotCount x slotSize, from the first send or store
        uint32_t NextSequence = 0;
        uint32_t Highest = 0;
        uint32_t LastReceive = 0;
        bool Heard = false;
        std::array<TMissing, kMissingEntries> Missing{};
        std::array<uint64_t, kSeenWindow / 64> Seen{};
        TChannelCounters Counters;
    };

    TChannel& At(uint8_t channel) { return channels_[channel - 1]; }
    const TChannel& At(uint8_t channel) const { return channels_[channel - 1]; }
    uint8_t* Slot(TChannel& channel, uint32_t sequence);
    void EnsureStore(TChannel& channel);
    // The slot holds the datagram of this number.
    bool SlotHolds(TChannel& channel, uint32_t sequence);
    void ClearReceiving(TChannel& channel);
    bool Seen(const TChannel& channel, uint32_t sequence) const;
    void MarkSeen(TChannel& channel, uint32_t sequence);

    const size_t slotCount_;
    const size_t slotSize_;
    const bool echoTest_;
    const TRepairPolicy repair_;
    mutable std::mutex mutex_;
    std::array<TChannel, media::kChannelCount> channels_;
    int echoes_ = 0;
};

template <class F>
bool TMediaChannels::Send(uint8_t channel, const uint8_t* payload, size_t length, F&& send)
{
    if (!media::ValidChannel(channel) || length > slotSize_ - media::kDataHeaderSize)
        return false;
    std::lock_guard lock(mutex_);
    TChannel& c = At(channel);
    EnsureStore(c);
    const uint32_t sequence = c.NextSequence;
    uint8_t* slot = Slot(c, sequence);
    WriteDataHeader(slot, sequence, static_cast<uint16_t>(length), channel);
    c.NextSequence = media::NextSequence(sequence);
    std::copy(payload, payload + length, slot + media::kDataHeaderSize);
    send(static_cast<const uint8_t*>(slot), length + media::kDataHeaderSize);
    return true;
}

template <class F>
bool TMediaChannels::Resend(const TResendRequest& request, F&& send)
{
    if (!media::ValidChannel(request.Channel))
        return false;
    std::lock_guard lock(mutex_);
    TChannel& c = At(request.Channel);
    if (!c.Store || !SlotHolds(c, request.Sequence))
        return false;
    const uint8_t* slot = Slot(c, request.Sequence);
    send(slot, size_t{LoadU16Le(slot + 8)} + media::kDataHeaderSize);
    return true;
}

template <class F>
void TMediaChannels::ScanMissing(uint32_t now, F&& request)
{
    std::lock_guard lock(mutex_);
    for (int number = media::kFirstChannel; number <= media::kLastChannel; ++number) {
        TChannel& c = At(static_cast<uint8_t>(number));
        if (!c.Heard || TickDiff(now, c.LastReceive) >= kSilentChannel)
            continue;
        for (TMissing& entry : c.Missing) {
            if (entry.Sequence == 0 || TickDiff(now, entry.LastRequest) <= repair_.RequestSpacing)
                continue;
            if (entry.Requests >= repair_.MaxRequests) {
                entry = TMissing{};
                c.Counters.GivenUp.fetch_add(1, std::memory_order_relaxed);
                continue;
            }
            ++entry.Requests;
            entry.LastRequest = now;
            uint8_t bytes[media::kResendRequestSize];
            WriteResendRequest(bytes, entry.Sequence, static_cast<uint8_t>(number));
            c.Counters.ResendRequests.fetch_add(1, std::memory_order_relaxed);
            request(entry.Address, entry.Port, static_cast<const uint8_t*>(bytes));
        }
    }
}

} // namespace vlk
