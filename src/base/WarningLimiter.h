#pragma once
// Keeps a peer from filling the log with one flushed line per datagram: per source, the first few
// lines of a period are written and the rest only counted. The count goes out as one summary line,
// with the first line it stands for, once the period is over (at the next line of any source) or
// when the limiter goes away. Safe to use from several threads.
#include <spdlog/spdlog.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

namespace vlk {

class TWarningLimiter {
public:
    static constexpr uint32_t kBurst = 3;      // lines written per source and period
    static constexpr uint32_t kPeriod = 10000; // ms
    // Sources are kept apart up to this many; beyond it they share one count, so that a sender
    // varying its address cannot make the limiter grow.
    static constexpr size_t kMaxSources = 256;

    // log: where the lines go; nullptr is the debug log as it is when a line is written.
    explicit TWarningLimiter(spdlog::level::level_enum level = spdlog::level::warn, spdlog::logger* log = nullptr,
                             uint32_t burst = kBurst, uint32_t period = kPeriod, size_t maxSources = kMaxSources);
    ~TWarningLimiter();
    TWarningLimiter(const TWarningLimiter&) = delete;
    TWarningLimiter& operator=(const TWarningLimiter&) = delete;

    // source: who caused the line, for example a peer's address.
    template <class... Args>
    void Write(uint64_t source, spdlog::format_string_t<Args...> format, Args&&... args)
    {
        const TTurn turn = Take(source);
        if (turn == TTurn::Count)
            return;
        std::string text = fmt::format(format, std::forward<Args>(args)...);
        if (turn == TTurn::Write)
            Log().log(level_, "{}", text);
        else
            Keep(source, std::move(text));
    }

private:
    enum class TTurn { Write, Keep, Count };
    struct TEntry {
        uint32_t start = 0; // tick the period began
        uint32_t written = 0;
        uint32_t held = 0; // lines counted and not written
        std::string first; // the first of them
    };
    static constexpr uint64_t kOverflow = std::numeric_limits<uint64_t>::max();

    TTurn Take(uint64_t source);
    void Keep(uint64_t source, std::string text);
    void Summarise(TEntry& entry, uint32_t now);
    void Sweep(uint32_t now);
    spdlog::logger& Log() const;

    const spdlog::level::level_enum level_;
    spdlog::logger* const log_;
    const uint32_t burst_;
    const uint32_t period_;
    const size_t maxSources_;
    std::mutex mutex_;
    std::unordered_map<uint64_t, TEntry> entries_;
    uint32_t lastSweep_;
};

} // namespace vlk
