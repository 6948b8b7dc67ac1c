#pragma once
// Keeps every line the debug log writes while it lives (only the message, without the prefix).
// Create it before the threads that log start, and let it go after they have stopped.
#include "base/DebugLog.h"

#include <spdlog/sinks/base_sink.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace vlk::test {

class LogCapture {
public:
    // level: the least level kept while the capture lives; warnings by default, the debug log's
    // own default, whatever VLKCHAT_LOG asks of the run.
    explicit LogCapture(spdlog::level::level_enum level = spdlog::level::warn)
        : sink_(std::make_shared<Sink>()), previousLevel_(DebugLog().level())
    {
        DebugLog().sinks().push_back(sink_);
        DebugLog().set_level(level);
    }
    ~LogCapture()
    {
        DebugLog().set_level(previousLevel_);
        auto& sinks = DebugLog().sinks();
        sinks.erase(std::remove(sinks.begin(), sinks.end(), sink_), sinks.end());
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> Lines() const
    {
        std::lock_guard lock(sink_->linesMutex);
        return sink_->lines;
    }
    size_t Count(std::string_view part) const
    {
        const auto lines = Lines();
        return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(part) != std::string::npos;
        }));
    }

private:
    struct Sink : spdlog::sinks::base_sink<std::mutex> {
        void sink_it_(const spdlog::details::log_msg& msg) override
        {
            std::lock_guard lock(linesMutex);
            lines.emplace_back(msg.payload.data(), msg.payload.size());
        }
        void flush_() override {}
        mutable std::mutex linesMutex;
        std::vector<std::string> lines;
    };
    std::shared_ptr<Sink> sink_;
    spdlog::level::level_enum previousLevel_;
};

} // namespace vlk::test
