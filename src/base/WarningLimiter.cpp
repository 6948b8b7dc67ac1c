/*
 * Take decides under the mutex whether a line is written, held or only counted, and Write formats
 * the text only when it will be used. Keep stores the first held line, which comes out in the
 * summary Summarise writes once the entry's period has passed, whether reached from Take, Sweep or
 * the destructor.
 */
#include "base/WarningLimiter.h"

#include "base/Clock.h"
#include "base/DebugLog.h"

namespace vlk {

TWarningLimiter::TWarningLimiter(spdlog::level::level_enum level, spdlog::logger* log, uint32_t burst, uint32_t period,
                                 size_t maxSources)
    : level_(level), log_(log), burst_(burst), period_(period), maxSources_(maxSources), lastSweep_(GetTickCount())
{
}

TWarningLimiter::~TWarningLimiter()
{
    const uint32_t now = GetTickCount();
    for (auto& [source, entry] : entries_)
        Summarise(entry, now);
}

spdlog::logger& TWarningLimiter::Log() const
{
    return log_ ? *log_ : DebugLog();
}

TWarningLimiter::TTurn TWarningLimiter::Take(uint64_t source)
{
    const uint32_t now = GetTickCount();
    std::lock_guard lock(mutex_);
    // At most one sweep per period, so the scan over all entries is not paid on every line.
    if (TickDiff(now, lastSweep_) >= period_)
        Sweep(now);
    auto it = entries_.find(source);
    if (it == entries_.end()) {
        // Once maxSources entries exist, new sources share the kOverflow entry; try_emplace
        // returns it if it exists already.
        if (entries_.size() >= maxSources_)
            source = kOverflow;
        it = entries_.try_emplace(source, TEntry{now, 0, 0, {}}).first;
    }
    TEntry& entry = it->second;
    if (TickDiff(now, entry.start) >= period_) {
        Summarise(entry, now);
        entry = TEntry{now, 0, 0, {}};
    }
    if (entry.written < burst_) {
        ++entry.written;
        return TTurn::Write;
    }
    return entry.held++ == 0 ? TTurn::Keep : TTurn::Count;
}

void TWarningLimiter::Keep(uint64_t source, std::string text)
{
    std::lock_guard lock(mutex_);
    auto it = entries_.find(source);
    if (it == entries_.end())
        it = entries_.find(kOverflow);
    // Only the first held text is kept; the kOverflow fallback covers a source that Take folded
    // into the shared entry.
    if (it != entries_.end() && it->second.first.empty())
        it->second.first = std::move(text);
}

// Called under the lock.
void TWarningLimiter::Summarise(TEntry& entry, uint32_t now)
{
    if (entry.held == 0)
        return;
    Log().log(level_, "{} more like this in {} s not logged: {}", entry.held, TickDiff(now, entry.start) / 1000,
              entry.first);
    entry.held = 0;
    entry.first.clear();
}

// Called under the lock: sources quiet for a whole period get their summary and are forgotten.
void TWarningLimiter::Sweep(uint32_t now)
{
    lastSweep_ = now;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (TickDiff(now, it->second.start) >= period_) {
            Summarise(it->second, now);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace vlk
