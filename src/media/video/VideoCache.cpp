/*
 * Holds received video chunks in a fixed slot pool, indexed in time-stamp order. The receive
 * thread adds chunks under the cache lock. The media thread asks NextDue for the head's due time
 * and calls ReleaseDue, which copies each due chunk out under the lock and then combines and
 * decodes it outside the lock. Start and Stop unregister from the media thread while they reset
 * the media thread's state.
 */
#include "media/video/VideoCache.h"

#include "base/Clock.h"
#include "base/LittleEndian.h"

#include <algorithm>
#include <cstring>

namespace vlk {

TVideoCache::TVideoCache(TReleaseThread& thread)
    : thread_(thread), slots_(std::make_unique<TSlot[]>(kSlotCount)), released_(std::make_unique<TChunkBuffer>())
{
    // No other thread knows the cache yet, so the free stack is filled without the lock.
    ClearLocked();
}

TVideoCache::~TVideoCache()
{
    // After this, the media thread no longer calls NextDue or ReleaseDue on a cache that is being
    // destroyed.
    thread_.Unregister(*this);
}

void TVideoCache::Start()
{
    // Unregistering first keeps ReleaseDue from running while the decoder, the combiner and the
    // counters are reset. Register comes last, once all of that is done.
    thread_.Unregister(*this);
    decoder_.StartDecoder();
    combine_.Reset();
    lastFrame_ = -1;
    waitingForKey_ = true;
    received_ = 0;
    refused_ = 0;
    full_ = 0;
    shown_ = 0;
    waiting_ = 0;
    decodeFailures_ = 0;
    late_ = 0;
    lastDelayMs_ = 0;
    maxDelayMs_ = 0;
    {
        std::lock_guard lock(mutex_);
        ClearLocked();
        hasReference_ = false;
        active_ = true;
    }
    thread_.Register(*this);
}

void TVideoCache::Stop()
{
    {
        // Clearing active first makes Add refuse at once. Only then is the media thread
        // unregistered and the decoder stopped.
        std::lock_guard lock(mutex_);
        active_ = false;
    }
    thread_.Unregister(*this);
    decoder_.StopDecoder();
    std::lock_guard lock(mutex_);
    ClearLocked();
}

bool TVideoCache::Active() const
{
    std::lock_guard lock(mutex_);
    return active_;
}

void TVideoCache::ClearLocked()
{
    count_ = 0;
    freeCount_ = kSlotCount;
    for (size_t i = 0; i < kSlotCount; ++i)
        free_[i] = static_cast<uint16_t>(i);
}

bool TVideoCache::Add(const uint8_t* chunk, size_t size) noexcept
{
    // The short-circuit means the length field is read only when the chunk holds at least the
    // header.
    const bool wellFormed = size >= video::kHeaderSize && size <= kSlotSize &&
                            LoadU32Le(chunk + video::kChunkLengthOffset) == size - video::kHeaderSize;
    const uint32_t stamp = wellFormed ? LoadU32Le(chunk + video::kStampOffset) : 0;
    bool newHead = false;
    {
        std::lock_guard lock(mutex_);
        if (!active_) {
            return false; // a stopped panel counts nothing: its counters start again at Start
        }
        if (!wellFormed) {
            refused_.fetch_add(1, std::memory_order_relaxed);
            return false;
        }
        // Chunks mostly come in order: look for the place from the tail.
        size_t at = count_;
        // Scans back from the tail. With stamps 10, 20, 30 cached, a 25 stops with at = 2 and is
        // inserted before 30. A 20 stops beside the cached 20 and is refused as a duplicate.
        while (at > 0 && slots_[order_[at - 1]].Stamp > stamp)
            --at;
        if (at > 0 && slots_[order_[at - 1]].Stamp == stamp) {
            refused_.fetch_add(1, std::memory_order_relaxed);
            return false;
        }
        if (freeCount_ == 0) {
            refused_.fetch_add(1, std::memory_order_relaxed);
            full_.fetch_add(1, std::memory_order_relaxed);
            return false;
        }
        if (!hasReference_) {
            hasReference_ = true;
            firstStamp_ = stamp;
            firstTick_ = GetTickCount();
        }
        // The slot comes off the free stack. copy_backward shifts the indices from at onward up
        // one place before the new index goes in.
        const uint16_t index = free_[--freeCount_];
        TSlot& slot = slots_[index];
        slot.Stamp = stamp;
        slot.Size = static_cast<uint16_t>(size);
        std::memcpy(slot.Data.data(), chunk, size);
        std::copy_backward(order_.begin() + at, order_.begin() + count_, order_.begin() + count_ + 1);
        order_[at] = index;
        ++count_;
        newHead = at == 0;
    }
    received_.fetch_add(1, std::memory_order_relaxed);
    // Only a new head can make the next due time earlier, so other insertions do not wake the
    // media thread.
    if (newHead)
        thread_.Wake();
    return true;
}

uint32_t TVideoCache::DueLocked(const TSlot& slot) const
{
    // Unsigned arithmetic, so wrapping stamps and ticks still work. Example: the first chunk has
    // stamp 5000 and arrives at tick 100000. A chunk stamped 5100, with a MaxCacheTick of 1000 and
    // no hold-back, is due at 100000 + 100 + 1000 = 101100.
    return firstTick_ + (slot.Stamp - firstStamp_) + maxCacheTick_ + holdBackMs_.load(std::memory_order_relaxed);
}

void TVideoCache::SetHoldBack(uint32_t ms)
{
    // A change moves every cached chunk's due time, so the media thread is woken to recompute.
    if (holdBackMs_.exchange(ms, std::memory_order_relaxed) != ms)
        thread_.Wake();
}

std::optional<uint32_t> TVideoCache::NextDue()
{
    std::lock_guard lock(mutex_);
    if (!active_ || count_ == 0 || !OnFrame)
        return std::nullopt;
    return DueLocked(slots_[order_[0]]);
}

void TVideoCache::ReleaseDue(uint32_t now)
{
    if (!OnFrame)
        return;
    for (;;) {
        size_t size = 0;
        uint32_t due = 0;
        {
            std::lock_guard lock(mutex_);
            if (!active_ || count_ == 0)
                return;
            const uint16_t index = order_[0];
            const TSlot& slot = slots_[index];
            due = DueLocked(slot);
            // The signed difference copes with GetTickCount wrapping. It returns once the head is
            // still in the future.
            if (static_cast<int32_t>(now - due) < 0)
                return;
            size = slot.Size;
            // Copying into released_ frees the slot under the lock. Decoding then runs without
            // blocking Add on the receive thread.
            std::memcpy(released_->data(), slot.Data.data(), size);
            std::copy(order_.begin() + 1, order_.begin() + count_, order_.begin());
            --count_;
            free_[freeCount_++] = index;
        }
        const uint32_t delay = now - due;
        lastDelayMs_.store(delay, std::memory_order_relaxed);
        if (delay > maxDelayMs_.load(std::memory_order_relaxed))
            maxDelayMs_.store(delay, std::memory_order_relaxed);
        if (delay > kLateMs)
            late_.fetch_add(1, std::memory_order_relaxed);
        try {
            Play(released_->data(), size);
        } catch (...) {
            // A peer's frame, or what a panel does with it, must not take the media thread down.
        }
    }
}

void TVideoCache::Play(const uint8_t* chunk, size_t size)
{
    const std::optional<TVideoCombinPackage::TFrame> frame = combine_.Combine(chunk, size);
    if (!frame)
        return;
    const TVideoHeader header = ReadVideoHeader(frame->data);
    if (lastFrame_ < 0) {
        lastFrame_ = header.frameNumber;
    } else if (++lastFrame_ < int64_t{header.frameNumber}) {
        waitingForKey_ = true;
        lastFrame_ = header.frameNumber;
    }
    if (waitingForKey_ && !header.KeyFrame()) {
        waiting_.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    waitingForKey_ = false;
    std::span<const uint8_t> decoded;
    if (!decoder_.Decode(frame->data, frame->size, decoded)) {
        // A failed decode leaves the decoder's reference unknown, so the following frames wait for
        // a key frame.
        waitingForKey_ = true;
        decodeFailures_.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    shown_.fetch_add(1, std::memory_order_relaxed);
    OnFrame(decoded.data(), decoded.size());
}

uint32_t TVideoCache::MaxCacheTick() const
{
    std::lock_guard lock(mutex_);
    return maxCacheTick_;
}

void TVideoCache::SetMaxCacheTick(uint32_t ms)
{
    {
        std::lock_guard lock(mutex_);
        maxCacheTick_ = ms;
    }
    thread_.Wake();
}

size_t TVideoCache::Count() const
{
    std::lock_guard lock(mutex_);
    return count_;
}

TVideoCacheCounters TVideoCache::Counters() const
{
    return {received_.load(std::memory_order_relaxed),   refused_.load(std::memory_order_relaxed),
            full_.load(std::memory_order_relaxed),       shown_.load(std::memory_order_relaxed),
            waiting_.load(std::memory_order_relaxed),    decodeFailures_.load(std::memory_order_relaxed),
            late_.load(std::memory_order_relaxed),       lastDelayMs_.load(std::memory_order_relaxed),
            maxDelayMs_.load(std::memory_order_relaxed), holdBackMs_.load(std::memory_order_relaxed)};
}

} // namespace vlk
