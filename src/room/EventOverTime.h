#pragma once
// TEventOverTime: the room's requests that wait for an answer from the room server (the table of
// TrackedRequests.h). A request that stays unanswered for kTimeout ms is dropped and reported once
// through the expiry handler. It has no timer of its own: the room's queue timer calls CheckExpired
// on every tick.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vlk {

class TEventOverTime {
public:
    static constexpr uint32_t kTimeout = 10000;
    using TExpiryHandler = std::function<void(const std::string& text)>;

    // The position of the pending entry for (command, tag). An entry already pending keeps its
    // position and its registration tick, so repeating a request does not put its time-out off.
    int Register(int32_t command, int32_t tag);
    // Drops the first pending entry for (command, tag); whether there was one.
    bool Remove(int32_t command, int32_t tag);
    // A received message that answers a request removes it, whatever else it holds: the tag is read
    // where that answer carries it. Whether one was pending.
    bool RemoveAnswer(const uint8_t* message, size_t size);
    // Drops every entry registered kTimeout ms ago or earlier and reports each, the last
    // registered first.
    void CheckExpired();
    void Clear() { entries_.clear(); }
    void SetExpiryHandler(TExpiryHandler handler) { onExpired_ = std::move(handler); }
    int Count() const { return static_cast<int>(entries_.size()); }

    // The line reported when the request (command, tag) expires.
    static std::string ExpiryText(int32_t command, int32_t tag);

private:
    struct TEntry {
        int32_t Command;
        int32_t Tag;
        uint32_t Tick;
    };

    std::vector<TEntry> entries_;
    TExpiryHandler onExpired_;
};

} // namespace vlk
