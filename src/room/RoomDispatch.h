#pragma once
// TRoomDispatch: the one table from a room command code to the handlers of the features that
// handle it. A feature registers a code together with the message class that parses it, so a handler
// only ever sees a message that parsed. Nothing a server sends can end the room: a message that does
// not parse is dropped (logged at debug level, rate-limited), an exception out of a handler is
// caught (logged as a warning, rate-limited), and a code nobody handles is logged once.
#include "base/WarningLimiter.h"
#include "net/Message.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <vector>

namespace vlk {

class TRoomDispatch {
public:
    // handler(const M&) runs for every message of M's code that parses as M. A code may have several
    // handlers (several features act on it); they run in the order they were registered.
    template <class M, class F>
    void On(F handler)
    {
        TCode& entry = table_[M::kCode];
        entry.MinLength = entry.Handlers.empty() ? M::kMinLength : std::min(entry.MinLength, M::kMinLength);
        entry.Handlers.push_back([handler = std::move(handler)](const uint8_t* data, size_t size) {
            const auto message = ParseAs<M>(data, size);
            if (!message)
                return false;
            handler(*message);
            return true;
        });
    }

    void Dispatch(const uint8_t* data, size_t size);
    bool Handles(int32_t code) const { return table_.count(code) != 0; }
    // Every code with a handler, ascending.
    std::vector<int32_t> Codes() const;
    // The least length a message of the code must have to reach any of its handlers.
    size_t MinLength(int32_t code) const;

private:
    // Whether the message parsed.
    using THandler = std::function<bool(const uint8_t* data, size_t size)>;

    void HandlerFailed(int32_t code, const char* what);

    struct TCode {
        size_t MinLength = 0;
        std::vector<THandler> Handlers;
    };

    std::map<int32_t, TCode> table_;
    // One line per code and period; the rest are counted into the period's summary.
    TWarningLimiter dropped_{spdlog::level::debug, nullptr, 1};
    // A fault of ours, not of the server's bytes: worth a warning, but a flood of them is not.
    TWarningLimiter failed_{spdlog::level::warn, nullptr, 1};
    std::set<int32_t> unhandled_;
};

} // namespace vlk
