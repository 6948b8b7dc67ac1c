/*
 * Runs an incoming room message through every handler registered for its command code, so that one
 * handler that fails to parse or throws never keeps the later handlers from running. Codes and
 * MinLength report what the registered table holds.
 */
#include "room/RoomDispatch.h"

#include "base/DebugLog.h"
#include "net/Envelope.h"

#include <exception>

namespace vlk {

void TRoomDispatch::Dispatch(const uint8_t* data, size_t size)
{
    const int32_t code = CommandCode(data, size);
    const auto it = table_.find(code);
    if (it == table_.end()) {
        // insert().second is true only the first time a code is seen, so each unknown code is
        // logged once for the life of the dispatcher.
        if (unhandled_.insert(code).second)
            DebugLog().info("room command {} has no handler: ignored", code);
        return;
    }
    // A false return or an exception counts against this handler alone; the loop carries on with
    // the next one.
    for (const THandler& handler : it->second.Handlers) {
        try {
            if (!handler(data, size))
                dropped_.Write(static_cast<uint64_t>(code), "room command {} of {} bytes does not parse: dropped", code,
                               size);
        } catch (const std::exception& e) {
            HandlerFailed(code, e.what());
        } catch (...) {
            HandlerFailed(code, "not a standard exception");
        }
    }
}

void TRoomDispatch::HandlerFailed(int32_t code, const char* what)
{
    failed_.Write(static_cast<uint64_t>(code), "room command {} failed in its handler: {}", code, what);
}

std::vector<int32_t> TRoomDispatch::Codes() const
{
    std::vector<int32_t> codes;
    // std::map iterates its keys in ascending order, which is what makes the result ascending.
    for (const auto& [code, entry] : table_)
        codes.push_back(code);
    return codes;
}

size_t TRoomDispatch::MinLength(int32_t code) const
{
    const auto it = table_.find(code);
    // An unknown code gives 0.
    return it == table_.end() ? 0 : it->second.MinLength;
}

} // namespace vlk
