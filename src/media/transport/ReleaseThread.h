#pragma once
// TReleaseThread: a media thread that releases received streams from their caches at their due
// times. Each stream registers while it is started; the thread sleeps until the earliest due time
// of them all (or until a stream reports a new head, or the set of streams changes), then lets
// each release what is due. Sleeping until the next due time, rather than polling on a short
// timer, lets one wake-up release everything due at once.
//
// The audio and the video each have one: a burst of video decoding must not hold back the sound.
// Tests that run on the manual clock leave Start alone and call RunDue, the thread's own step, at
// the times they choose.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace vlk {

// What the media thread drives: one received stream with a cache.
class IReleaseReceiver {
public:
    virtual ~IReleaseReceiver() = default;
    // When the receiver's next packet is due, or nothing while it has none.
    // Thread: media. Locks: release, then the receiver's own.
    virtual std::optional<uint32_t> NextDue() = 0;
    // Releases and plays every packet due at `now`.
    // Thread: media. Locks: release, then the receiver's own.
    virtual void ReleaseDue(uint32_t now) = 0;
};

class TReleaseThread {
public:
    // Thread: GUI. Locks: none.
    TReleaseThread() = default;
    // Thread: GUI. Locks: release.
    ~TReleaseThread();
    TReleaseThread(const TReleaseThread&) = delete;
    TReleaseThread& operator=(const TReleaseThread&) = delete;

    // Starts the thread; harmless when it runs.
    // Thread: GUI. Locks: release wake.
    void Start();
    // Stops the thread and waits for it.
    // Thread: GUI. Locks: release wake.
    void Stop();
    // Thread: GUI. Locks: none.
    bool Running() const { return thread_.joinable(); }

    // Adds or removes a receiver; Unregister returns once the thread no longer calls it. The
    // receivers registered must be gone (or unregistered) before the thread.
    // Thread: GUI. Locks: release.
    void Register(IReleaseReceiver& receiver);
    void Unregister(IReleaseReceiver& receiver);
    // Makes the thread look at the due times again: a packet became a new head, or a delay changed.
    // Thread: any. Locks: release wake.
    void Wake();

    // Lets every registered receiver release what is due at `now`; returns the earliest due time
    // still ahead, or nothing when no receiver has a packet.
    // Thread: media (tests: the test's). Locks: release.
    std::optional<uint32_t> RunDue(uint32_t now);

private:
    void Run();

    std::mutex mutex_; // the receivers; held through a RunDue
    std::vector<IReleaseReceiver*> receivers_;

    std::thread thread_;
    std::mutex wakeMutex_;
    std::condition_variable wake_;
    bool woken_ = false;
    bool stopping_ = false;
};

} // namespace vlk
