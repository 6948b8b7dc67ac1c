#pragma once
// TAudioPlayout: the media thread and the one playback stream of the client. Every panel's audio
// receiver registers here while it is started; the media thread sleeps until the earliest due time
// of their jitter caches (or until a receiver reports a new head, or the set of receivers changes),
// then lets each receiver release, decode and write what is due into its source of the mixer. The
// device's own thread pulls the mix, so neither the release timing nor the sound waits on the GUI
// thread.
//
// Start opens the playback stream and starts the media thread; there is one stream however many
// receivers play. A device that refuses to open, or that ends by itself, leaves the playout
// running without sound: receivers still release, decode and feed their analysers, one warning is
// logged, and Reopen tries a device again. Tests that run on the manual clock leave Start alone and
// call RunDue, the media thread's own step, at the times they choose.
#include "media/audio/AudioMixer.h"
#include "media/devices/AudioDevice.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vlk {

// What the media thread drives: one received stream with a jitter cache.
class IPlayoutReceiver {
public:
    virtual ~IPlayoutReceiver() = default;
    // When the receiver's next packet is due, or nothing while it has none.
    // Thread: media. Locks: playout, then the receiver's own.
    virtual std::optional<uint32_t> NextDue() = 0;
    // Releases and plays every packet due at `now`.
    // Thread: media. Locks: playout, then the receiver's own.
    virtual void ReleaseDue(uint32_t now) = 0;
};

class TAudioPlayout {
public:
    // Samples a source holds before its sound starts (12 ms, see TAudioMixer): three chunks of 1536
    // samples fall that far behind their 100 ms each before one of 1792 catches up.
    static constexpr size_t kStartHold = 192;

    // device: the playback back end, outliving the playout; deviceName: "" for its default. The
    // receivers registered must be gone (or unregistered) before the playout.
    // Thread: GUI. Locks: none.
    TAudioPlayout(AudioDevice& device, std::string deviceName);
    // Thread: GUI. Locks: playout.
    ~TAudioPlayout();
    TAudioPlayout(const TAudioPlayout&) = delete;
    TAudioPlayout& operator=(const TAudioPlayout&) = delete;

    // Opens the playback stream and starts the media thread; false when the device refused (the
    // media thread runs all the same). Harmless when started.
    // Thread: GUI. Locks: playout.
    bool Start();
    // Stops the media thread and closes the stream.
    // Thread: GUI. Locks: playout.
    void Stop();
    // Closes the stream and opens the named device instead; false when it refused. The sound
    // queued meanwhile is dropped, so the new device starts without a backlog.
    // Thread: GUI. Locks: playout.
    bool Reopen(const std::string& deviceName);
    // Whether a stream is open and has not ended by itself.
    // Thread: any. Locks: none.
    bool StreamLive() const { return streamLive_.load(std::memory_order_relaxed); }

    // Adds or removes a receiver for the media thread; Unregister returns once the media thread no
    // longer calls it.
    // Thread: GUI. Locks: playout.
    void Register(IPlayoutReceiver& receiver);
    void Unregister(IPlayoutReceiver& receiver);
    // Makes the media thread look at the due times again: a packet became a new head, or a delay
    // changed.
    // Thread: any. Locks: playout wake.
    void Wake();

    // Lets every registered receiver release what is due at `now`; returns the earliest due time
    // still ahead, or nothing when no receiver has a packet.
    // Thread: media (tests: the test's). Locks: playout.
    std::optional<uint32_t> RunDue(uint32_t now);

    // Thread: any. Locks: none (the mixer has its own).
    TAudioMixer& Mixer() { return mixer_; }

private:
    bool OpenLocked(const std::string& deviceName);
    void CloseLocked();
    void Run();

    AudioDevice& device_;
    std::string deviceName_;
    TAudioMixer mixer_;

    std::mutex mutex_; // the receivers; held through a RunDue
    std::vector<IPlayoutReceiver*> receivers_;

    std::mutex streamMutex_; // the stream and the thread: GUI-side calls
    std::unique_ptr<AudioStream> stream_;
    std::atomic<bool> streamLive_{false};
    std::thread thread_;

    std::mutex wakeMutex_;
    std::condition_variable wake_;
    bool woken_ = false;
    bool stopping_ = false;
};

} // namespace vlk
