#include "media/transport/MediaChannels.h"

#include <cstring>

namespace vlk {

TMediaChannels::TMediaChannels(size_t slotCount, size_t slotSize, bool echoTest, TRepairPolicy repair)
    : slotCount_(slotCount), slotSize_(std::max(slotSize, media::kDataHeaderSize)), echoTest_(echoTest), repair_(repair)
{
}

TMediaChannels::~TMediaChannels() = default;

uint8_t* TMediaChannels::Slot(TChannel& channel, uint32_t sequence)
{
    return channel.Store.get() + (sequence % slotCount_) * slotSize_;
}

void TMediaChannels::EnsureStore(TChannel& channel)
{
    if (!channel.Store)
        channel.Store = std::make_unique<uint8_t[]>(slotCount_ * slotSize_);
}

bool TMediaChannels::SlotHolds(TChannel& channel, uint32_t sequence)
{
    const uint8_t* slot = Slot(channel, sequence);
    return LoadU32Le(slot) == media::kDataMagic && LoadU32Le(slot + 4) == sequence;
}

bool TMediaChannels::Store(const uint8_t* datagram, size_t length)
{
    const auto packet = ParseDataPacket(datagram, length);
    if (!packet || length > slotSize_)
        return false;
    std::lock_guard lock(mutex_);
    TChannel& c = At(packet->Channel);
    EnsureStore(c);
    std::memcpy(Slot(c, packet->Sequence), datagram, length);
    return true;
}

void TMediaChannels::ClearReceiving(TChannel& channel)
{
    channel.Missing.fill(TMissing{});
    channel.Seen.fill(0);
}

bool TMediaChannels::Seen(const TChannel& channel, uint32_t sequence) const
{
    const size_t bit = sequence % kSeenWindow;
    return (channel.Seen[bit / 64] >> (bit % 64)) & 1u;
}

void TMediaChannels::MarkSeen(TChannel& channel, uint32_t sequence)
{
    const size_t bit = sequence % kSeenWindow;
    channel.Seen[bit / 64] |= uint64_t{1} << (bit % 64);
}

TMediaChannels::TVerdict TMediaChannels::Receive(const TDataPacket& packet, uint32_t address, uint16_t port,
                                                 uint32_t now)
{
    std::lock_guard lock(mutex_);
    TChannel& c = At(packet.Channel);
    const uint32_t s = packet.Sequence;
    c.LastReceive = now;
    c.Heard = true;
    c.Counters.Received.fetch_add(1, std::memory_order_relaxed);
    // A restarted or jumping stream: nothing before it is awaited any more. Differences rather than
    // sums, so that numbers near the top do not wrap into a false jump.
    if ((s > c.Highest && s - c.Highest > kJump) || (c.Highest > kJump && c.Highest - kJump > s)) {
        c.Highest = s;
        ClearReceiving(c);
        if (c.Store)
            std::memset(c.Store.get(), 0, slotCount_ * slotSize_);
    }
    if (echoTest_ && c.Store) {
        if (SlotHolds(c, s)) {
            if (++echoes_ <= kMaxEchoes)
                return TVerdict::Echo;
            // Too many in a row: the other side numbers its own stream the same way.
            echoes_ = 0;
            c.Highest = s;
            ClearReceiving(c);
            std::memset(c.Store.get(), 0, slotCount_ * slotSize_);
        } else {
            echoes_ = 0;
        }
    }
    // The window behind the highest number tells a copy from a first arrival.
    if (s <= c.Highest && c.Highest - s < kSeenWindow && Seen(c, s)) {
        c.Counters.Duplicates.fetch_add(1, std::memory_order_relaxed);
        return TVerdict::Duplicate;
    }
    TMissing& entry = c.Missing[s % kMissingEntries];
    if (entry.Sequence == s && s != 0) {
        entry = TMissing{};
        c.Counters.Repaired.fetch_add(1, std::memory_order_relaxed);
    }
    // After the jump test a gap spans at most kJump numbers; differences again, never Highest + 1,
    // which wraps for a peer's number past the last one.
    if (s > c.Highest && s - c.Highest > 1) {
        for (uint32_t i = c.Highest + 1; i != s; ++i) {
            TMissing& gap = c.Missing[i % kMissingEntries];
            if (gap.Sequence != i) {
                gap = TMissing{i, address, port, 0, 0};
                c.Counters.Gaps.fetch_add(1, std::memory_order_relaxed);
            }
        }
    }
    if (c.Highest < s) {
        // The numbers passed over now enter the window unseen.
        for (uint32_t i = c.Highest + 1; i != s && i - c.Highest <= kSeenWindow; ++i) {
            const size_t bit = i % kSeenWindow;
            c.Seen[bit / 64] &= ~(uint64_t{1} << (bit % 64));
        }
        c.Highest = s;
    }
    MarkSeen(c, s);
    return TVerdict::Deliver;
}

void TMediaChannels::Reset()
{
    std::lock_guard lock(mutex_);
    for (TChannel& c : channels_) {
        c.NextSequence = 0;
        c.Highest = 0;
        c.LastReceive = 0;
        c.Heard = false;
        ClearReceiving(c);
    }
    echoes_ = 0;
}

const TChannelCounters& TMediaChannels::Counters(uint8_t channel) const
{
    static const TChannelCounters kNone;
    return media::ValidChannel(channel) ? At(channel).Counters : kNone;
}

uint32_t TMediaChannels::Highest(uint8_t channel) const
{
    std::lock_guard lock(mutex_);
    return media::ValidChannel(channel) ? At(channel).Highest : 0;
}

size_t TMediaChannels::MissingCount(uint8_t channel) const
{
    if (!media::ValidChannel(channel))
        return 0;
    std::lock_guard lock(mutex_);
    const TChannel& c = At(channel);
    return static_cast<size_t>(
        std::count_if(c.Missing.begin(), c.Missing.end(), [](const TMissing& m) { return m.Sequence != 0; }));
}

} // namespace vlk
