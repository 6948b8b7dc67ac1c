/*
 * Runs one worker thread that repeatedly lets every registered receiver release what is due, then
 * sleeps on a condition variable until the earliest due time any of them reports. Register,
 * Unregister, Wake and Stop set a flag that ends the sleep early. Two mutexes keep apart the
 * receiver list, held for a whole RunDue pass, and the wake flags, so Wake can be called while a
 * pass runs.
 */
#include "media/transport/ReleaseThread.h"

#include "base/Clock.h"

#include <algorithm>
#include <chrono>

namespace vlk {

TReleaseThread::~TReleaseThread()
{
    Stop();
}

void TReleaseThread::Start()
{
    if (thread_.joinable())
        return;
    {
        std::lock_guard wake(wakeMutex_);
        stopping_ = false;
        woken_ = false;
    }
    thread_ = std::thread([this] { Run(); });
}

void TReleaseThread::Stop()
{
    if (!thread_.joinable())
        return;
    {
        std::lock_guard wake(wakeMutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void TReleaseThread::Register(IReleaseReceiver& receiver)
{
    {
        std::lock_guard lock(mutex_);
        if (std::find(receivers_.begin(), receivers_.end(), &receiver) == receivers_.end())
            receivers_.push_back(&receiver);
    }
    Wake();
}

void TReleaseThread::Unregister(IReleaseReceiver& receiver)
{
    {
        std::lock_guard lock(mutex_);
        std::erase(receivers_, &receiver);
    }
    Wake();
}

void TReleaseThread::Wake()
{
    {
        std::lock_guard lock(wakeMutex_);
        woken_ = true;
    }
    wake_.notify_one();
}

std::optional<uint32_t> TReleaseThread::RunDue(uint32_t now)
{
    std::lock_guard lock(mutex_);
    std::optional<uint32_t> next;
    for (IReleaseReceiver* receiver : receivers_) {
        receiver->ReleaseDue(now);
        const std::optional<uint32_t> due = receiver->NextDue();
        // Due times are 32-bit tick counts that wrap, so the signed difference keeps their order
        // across the wrap: due 5 against next 0xFFFFFFF0 gives 21, not negative, so 0xFFFFFFF0
        // stays the earlier.
        if (due && (!next || static_cast<int32_t>(*due - *next) < 0))
            next = due;
    }
    return next;
}

void TReleaseThread::Run()
{
    for (;;) {
        const std::optional<uint32_t> next = RunDue(GetTickCount());
        std::unique_lock lock(wakeMutex_);
        const auto wakeOrStop = [this] { return woken_ || stopping_; };
        if (!next) {
            wake_.wait(lock, wakeOrStop);
        } else {
            // A due time already past gives zero or a negative wait, so the loop skips the sleep
            // and runs another pass at once.
            const int32_t wait = static_cast<int32_t>(*next - GetTickCount());
            if (wait > 0)
                wake_.wait_for(lock, std::chrono::milliseconds(wait), wakeOrStop);
        }
        if (stopping_)
            return;
        // Cleared under the lock after waking, so a Wake that arrives during the next pass sets it
        // again and the following wait returns at once.
        woken_ = false;
    }
}

} // namespace vlk
