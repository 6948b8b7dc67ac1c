/*
 * Keeps the requests that wait for a server answer, each keyed by command and tag and stamped with
 * its registration tick. Register and Remove match on both keys. RemoveAnswer maps an incoming
 * message's code back to its request through the kTrackedRequests table, then reads the tag from
 * the message. CheckExpired sweeps out entries older than kTimeout and passes each one's
 * ExpiryText to the expiry handler.
 */
#include "room/EventOverTime.h"

#include "base/Clock.h"
#include "base/Record.h"
#include "net/Envelope.h"
#include "room/TrackedRequests.h"

#include <algorithm>

namespace vlk {
namespace {

// Searches every answer of every tracked request, and the first match wins. A zero code is
// skipped, so an answer entry with code 0 never matches, even a message whose code is 0.
const TTrackedAnswer* FindAnswer(int32_t answerCode, int32_t* request)
{
    for (const TTrackedRequest& tracked : kTrackedRequests)
        for (const TTrackedAnswer& answer : tracked.Answers)
            if (answer.Code != 0 && answer.Code == answerCode) {
                *request = tracked.Request;
                return &answer;
            }
    return nullptr;
}

} // namespace

int TEventOverTime::Register(int32_t command, int32_t tag)
{
    const auto it = std::find_if(entries_.begin(), entries_.end(),
                                 [&](const TEntry& e) { return e.Command == command && e.Tag == tag; });
    if (it != entries_.end())
        return static_cast<int>(it - entries_.begin());
    entries_.push_back({command, tag, GetTickCount()});
    return Count() - 1;
}

bool TEventOverTime::Remove(int32_t command, int32_t tag)
{
    const auto it = std::find_if(entries_.begin(), entries_.end(),
                                 [&](const TEntry& e) { return e.Command == command && e.Tag == tag; });
    if (it == entries_.end())
        return false;
    entries_.erase(it);
    return true;
}

bool TEventOverTime::RemoveAnswer(const uint8_t* message, size_t size)
{
    int32_t request = 0;
    const TTrackedAnswer* answer = FindAnswer(CommandCode(message, size), &request);
    // The tag is a 4-byte field at TagOffset, so a message shorter than TagOffset + 4 counts as no
    // answer and is not read past its end.
    if (!answer || size < answer->TagOffset + 4)
        return false;
    return Remove(request, TRecord(message, size).i32(answer->TagOffset));
}

void TEventOverTime::CheckExpired()
{
    const uint32_t now = GetTickCount();
    // Taken out before anything is reported, so that a handler which registers or removes
    // requests does not change the list under the walk.
    std::vector<TEntry> expired;
    // Walking backwards means erasing at i leaves the indices still to visit unchanged. It also
    // puts the last registered entry first in expired.
    for (size_t i = entries_.size(); i-- > 0;) {
        // An entry exactly kTimeout (10000) ms old already expires.
        if (TickDiff(now, entries_[i].Tick) >= kTimeout) {
            expired.push_back(entries_[i]);
            entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    for (const TEntry& e : expired)
        if (onExpired_)
            onExpired_(ExpiryText(e.Command, e.Tag));
}

std::string TEventOverTime::ExpiryText(int32_t command, int32_t tag)
{
    // Commands outside the table say only that the network timed out.
    const TTrackedRequest* tracked = FindTrackedRequest(command);
    // Only the first "{}" in the failure text is replaced by the tag; for example, tag 7 turns
    // "x{}y" into "x7y".
    std::string failure = tracked ? tracked->Failure : "";
    if (const size_t at = failure.find("{}"); at != std::string::npos)
        failure.replace(at, 2, std::to_string(tag));
    return "网络超时!" + failure + "请稍候再试!";
}

} // namespace vlk
