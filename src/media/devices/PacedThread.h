#pragma once
// A thread that runs a step at fixed points in time from its start, as a sound card's interrupt
// does: a late step does not shift the ones after it.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace vlk {

class TPacedThread {
public:
    TPacedThread() = default;
    ~TPacedThread();
    TPacedThread(const TPacedThread&) = delete;
    TPacedThread& operator=(const TPacedThread&) = delete;

    // Runs step once per period, the first one period after the start, until step returns false
    // or Stop is called.
    // Thread: owner. Locks: none.
    void Start(std::chrono::nanoseconds period, std::function<bool()> step);
    // Returns after the step in progress, if any; harmless when not running.
    // Thread: owner. Locks: paced thread.
    void Stop();

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace vlk
