/*
 * Sums the panels' sources into the device's pulls under one mutex. AddSource claims a free slot
 * of the fixed array, Write appends to that slot's ring on the media thread, and Mix drains every
 * ring into a float sum per 256-sample block and limits it. Playing, HoldSet and HoldLeft carry a
 * source's start hold from one Mix call to the next.
 */
#include "media/audio/AudioMixer.h"

#include "base/Clock.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vlk {

TAudioMixer::TAudioMixer() : sources_(std::make_unique<std::array<TSource, kMaxSources>>()) {}

int TAudioMixer::AddSource(float gain, size_t startHold)
{
    std::lock_guard lock(mutex_);
    for (TSource& s : *sources_) {
        if (s.Id >= 0)
            continue;
        s.Id = nextId_;
        // Ids wrap to 0 instead of overflowing, so they stay non-negative and never equal the free
        // marker -1.
        nextId_ = nextId_ == std::numeric_limits<int>::max() ? 0 : nextId_ + 1;
        s.Gain = std::clamp(gain, 0.0f, 1.0f);
        s.Read = 0;
        s.Count = 0;
        s.StartHold = startHold;
        s.HoldSet = false;
        s.Playing = false;
        return s.Id;
    }
    return -1;
}

// Only the slot is freed; AddSource resets its read position and count when it takes the slot
// again.
void TAudioMixer::RemoveSource(int id)
{
    std::lock_guard lock(mutex_);
    if (TSource* s = FindLocked(id))
        s->Id = -1;
}

void TAudioMixer::SetGain(int id, float gain)
{
    std::lock_guard lock(mutex_);
    if (TSource* s = FindLocked(id))
        s->Gain = std::clamp(gain, 0.0f, 1.0f);
}

TAudioMixer::TSource* TAudioMixer::FindLocked(int id)
{
    if (id < 0)
        return nullptr;
    for (TSource& s : *sources_)
        if (s.Id == id)
            return &s;
    return nullptr;
}

void TAudioMixer::Write(int id, const int16_t* samples, size_t count)
{
    std::lock_guard lock(mutex_);
    TSource* s = FindLocked(id);
    if (!s)
        return;
    // Only the first samples after a silence stamp Arrived and make Mix measure a fresh hold.
    if (!s->Playing && s->Count == 0 && count > 0) {
        s->Arrived = GetTickCount();
        s->HoldSet = false;
    }
    // A write longer than the ring keeps only its newest kSourceCapacity samples.
    if (count > kSourceCapacity) {
        samples += count - kSourceCapacity;
        count = kSourceCapacity;
    }
    // The oldest queued samples make room: 15900 queued plus 320 new overflow by 220, so Read
    // moves 220 ahead and Count drops to 15680.
    const size_t overflow = s->Count + count > kSourceCapacity ? s->Count + count - kSourceCapacity : 0;
    s->Read = (s->Read + overflow) % kSourceCapacity;
    s->Count -= overflow;
    size_t at = (s->Read + s->Count) % kSourceCapacity;
    for (size_t i = 0; i < count; ++i) {
        s->Ring[at] = samples[i];
        at = at + 1 == kSourceCapacity ? 0 : at + 1;
    }
    s->Count += count;
}

void TAudioMixer::Clear()
{
    std::lock_guard lock(mutex_);
    for (TSource& s : *sources_) {
        s.Count = 0;
        s.HoldSet = false;
        s.Playing = false;
    }
}

void TAudioMixer::Mix(int16_t* out, size_t count)
{
    std::lock_guard lock(mutex_);
    const uint32_t now = GetTickCount();
    for (size_t done = 0; done < count;) {
        const size_t n = std::min(kBlock, count - done);
        std::fill_n(sum_.begin(), n, 0.0f);
        for (TSource& s : *sources_) {
            if (s.Id < 0)
                continue;
            size_t from = 0;
            if (!s.Playing) {
                if (s.Count == 0)
                    continue;
                if (!s.HoldSet) {
                    s.HoldLeft = s.StartHold;
                    // The margin adds the rest of this pull to the hold. With a hold of 192 and a
                    // 320-sample pull within 6 ms of arrival, HoldLeft is 512: this pull stays
                    // silent, and the next one starts with 192 more samples of silence.
                    if (s.StartHold > 0 && TickDiff(now, s.Arrived) < kPullMarginMs)
                        s.HoldLeft += count - done;
                    s.HoldSet = true;
                }
                // The held samples stay zero in the sum; the source's samples start at index from
                // of this block.
                from = std::min(n, s.HoldLeft);
                s.HoldLeft -= from;
                s.Playing = s.HoldLeft == 0;
                if (!s.Playing)
                    continue;
            }
            const size_t take = std::min(n - from, s.Count);
            for (size_t i = from; i < from + take; ++i) {
                sum_[i] += s.Gain * s.Ring[s.Read];
                s.Read = s.Read + 1 == kSourceCapacity ? 0 : s.Read + 1;
            }
            s.Count -= take;
            // Running dry inside a block ends playing and clears HoldSet, so the next samples get
            // a new hold.
            if (s.Count == 0 && from + take < n) {
                s.Playing = false;
                s.HoldSet = false;
            }
        }
        for (size_t i = 0; i < n; ++i)
            out[done + i] = SoftLimit(sum_[i]);
        done += n;
    }
}

int16_t TAudioMixer::SoftLimit(float sum)
{
    const float magnitude = std::fabs(sum);
    if (magnitude <= kThreshold)
        return static_cast<int16_t>(std::lround(sum));
    const float knee = kCeiling - kThreshold;
    // A sum of 20000 exceeds 16384 by 3616, and 3616/15616 gives a tanh of about 0.2276, so the
    // output is about 19937.
    const float limited = kThreshold + knee * std::tanh((magnitude - kThreshold) / knee);
    return static_cast<int16_t>(std::lround(std::copysign(limited, sum)));
}

} // namespace vlk
