/*
 * Runs the step on its own thread at due times that advance by whole periods from the start,
 * waiting on a condition variable that Stop signals.
 */
#include "media/devices/PacedThread.h"

namespace vlk {

TPacedThread::~TPacedThread()
{
    Stop();
}

void TPacedThread::Start(std::chrono::nanoseconds period, std::function<bool()> step)
{
    Stop();
    stopping_ = false;
    thread_ = std::thread([this, period, step = std::move(step)] {
        auto due = std::chrono::steady_clock::now();
        for (;;) {
            // Adding to the last due time, not to now, means a late step does not shift the ones
            // after it. After a stall, steps run back to back until the schedule catches up.
            due += period;
            {
                std::unique_lock lock(mutex_);
                if (wake_.wait_until(lock, due, [this] { return stopping_; }))
                    return;
            }
            if (!step())
                return;
        }
    });
}

void TPacedThread::Stop()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

} // namespace vlk
