#include "room/RoomDispatch.h"

#include "base/Clock.h"
#include "base/DebugLog.h"
#include "net/Envelope.h"

#include <exception>
#include <utility>

namespace vlk {

bool TRoomDispatch::Admit(TLogGate& gate)
{
    const uint32_t now = GetTickCount();
    if (gate.Logged && TickDiff(now, gate.LastTick) < kLogInterval) {
        ++gate.Suppressed;
        return false;
    }
    gate.Logged = true;
    gate.LastTick = now;
    return true;
}

void TRoomDispatch::Dispatch(const uint8_t* data, size_t size)
{
    const int32_t code = CommandCode(data, size);
    const auto it = table_.find(code);
    if (it == table_.end()) {
        if (unhandled_.insert(code).second)
            DebugLog().info("room command {} has no handler: ignored", code);
        return;
    }
    for (const THandler& handler : it->second.Handlers) {
        try {
            if (handler(data, size))
                continue;
            TLogGate& gate = dropped_[code];
            if (Admit(gate))
                DebugLog().debug("room command {} of {} bytes does not parse: dropped ({} more since the last line)",
                                 code, size, std::exchange(gate.Suppressed, 0));
        } catch (const std::exception& e) {
            HandlerFailed(code, e.what());
        } catch (...) {
            HandlerFailed(code, "not a standard exception");
        }
    }
}

void TRoomDispatch::HandlerFailed(int32_t code, const char* what)
{
    // A fault of ours, not of the server's bytes: worth a warning, but a flood of them is not.
    TLogGate& gate = failed_[code];
    if (Admit(gate))
        DebugLog().warn("room command {} failed in its handler: {} ({} more since the last line)", code, what,
                        std::exchange(gate.Suppressed, 0));
}

std::vector<int32_t> TRoomDispatch::Codes() const
{
    std::vector<int32_t> codes;
    for (const auto& [code, entry] : table_)
        codes.push_back(code);
    return codes;
}

size_t TRoomDispatch::MinLength(int32_t code) const
{
    const auto it = table_.find(code);
    return it == table_.end() ? 0 : it->second.MinLength;
}

} // namespace vlk
