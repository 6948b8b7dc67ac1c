/*
 * Keeps a fixed slot pool behind one mutex, with an order array of slot indices sorted by stamp
 * and a stack of free indices. Add places each packet by shifting the order array and fixes the
 * time reference on the first packet after Start. Release only ever takes the head, once its due
 * tick has passed. Start must come before Add accepts anything, and Stop empties the pool.
 */
#include "media/audio/AudioCache.h"

#include "base/Clock.h"
#include "base/LittleEndian.h"

#include <algorithm>
#include <cstring>

namespace vlk {

namespace {

constexpr size_t kStampOffset = 8;
constexpr size_t kLengthOffset = 12;

// Whether `a` is later than `b` on the sender's clock, across its wrap.
bool Later(uint32_t a, uint32_t b)
{
    // Wrap-aware: 5 is later than 0xFFFFFFF0 because their difference, 21, is positive as an
    // int32.
    return static_cast<int32_t>(a - b) > 0;
}

} // namespace

TAudioCache::TAudioCache() : slots_(std::make_unique<std::array<TSlot, kSlotCount>>())
{
    // Fills the free stack so that every slot index starts out unused.
    Clear();
}

void TAudioCache::Start()
{
    std::lock_guard lock(mutex_);
    hasReference_ = false;
    active_ = true;
}

void TAudioCache::Stop()
{
    {
        std::lock_guard lock(mutex_);
        active_ = false;
    }
    Clear();
}

void TAudioCache::Clear()
{
    std::lock_guard lock(mutex_);
    count_ = 0;
    freeCount_ = kSlotCount;
    for (size_t i = 0; i < kSlotCount; ++i)
        free_[i] = static_cast<uint8_t>(i);
}

int TAudioCache::Add(const uint8_t* packet, size_t size)
{
    // The length field must match the payload exactly; a 20-byte packet needs a length of 4.
    if (size < kHeaderSize || size > kSlotSize || LoadU32Le(packet + kLengthOffset) != size - kHeaderSize)
        return -1;
    const uint32_t stamp = LoadU32Le(packet + kStampOffset);

    std::lock_guard lock(mutex_);
    if (!active_ || freeCount_ == 0)
        return -1;
    size_t at = 0;
    // Skips every cached stamp not later than the new one, so equal stamps meet here and are
    // refused as duplicates.
    while (at < count_ && !Later((*slots_)[order_[at]].Stamp, stamp)) {
        if ((*slots_)[order_[at]].Stamp == stamp)
            return -1;
        ++at;
    }
    if (!hasReference_) {
        hasReference_ = true;
        firstStamp_ = stamp;
        firstTick_ = GetTickCount();
    }
    // Pops the top of the free stack; the full-pool case was refused above.
    const uint8_t index = free_[--freeCount_];
    TSlot& slot = (*slots_)[index];
    slot.Stamp = stamp;
    slot.Size = static_cast<uint16_t>(size);
    std::memcpy(slot.Data.data(), packet, size);
    // Shifts the indices from the insertion point one place right to open the gap.
    std::copy_backward(order_.begin() + at, order_.begin() + count_, order_.begin() + count_ + 1);
    order_[at] = index;
    ++count_;
    return static_cast<int>(at);
}

uint32_t TAudioCache::DueLocked(const TSlot& slot) const
{
    // Unsigned wrap keeps this consistent: firstTick 5000, a stamp 100 past the first, and a delay
    // of 1000 give a due tick of 6100.
    return firstTick_ + (slot.Stamp - firstStamp_) + maxCacheTick_;
}

std::optional<uint32_t> TAudioCache::NextDue() const
{
    std::lock_guard lock(mutex_);
    if (!active_ || count_ == 0)
        return std::nullopt;
    return DueLocked((*slots_)[order_[0]]);
}

size_t TAudioCache::Release(uint32_t now, TPacketBuffer& out)
{
    std::lock_guard lock(mutex_);
    if (!active_ || count_ == 0)
        return 0;
    const uint8_t index = order_[0];
    const TSlot& slot = (*slots_)[index];
    // Only the head is examined, as due ticks follow the stamp order.
    if (Later(DueLocked(slot), now))
        return 0;
    std::memcpy(out.data(), slot.Data.data(), slot.Size);
    std::copy(order_.begin() + 1, order_.begin() + count_, order_.begin());
    --count_;
    // Returns the slot to the free stack while the lock is still held.
    free_[freeCount_++] = index;
    return slot.Size;
}

uint32_t TAudioCache::MaxCacheTick() const
{
    std::lock_guard lock(mutex_);
    return maxCacheTick_;
}

void TAudioCache::SetMaxCacheTick(uint32_t ms)
{
    std::lock_guard lock(mutex_);
    maxCacheTick_ = ms;
}

size_t TAudioCache::Count() const
{
    std::lock_guard lock(mutex_);
    return count_;
}

} // namespace vlk
