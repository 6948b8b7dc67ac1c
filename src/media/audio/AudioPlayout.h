#pragma once
// TAudioPlayout: the audio's media thread (a TReleaseThread) and the one playback stream of the
// client. Every panel's audio receiver registers here while it is started; the media thread lets
// each receiver release, decode and write what is due into its source of the mixer. The device's
// own thread pulls the mix, so neither the release timing nor the sound waits on the GUI thread.
//
// Start opens the playback stream and starts the media thread; there is one stream however many
// receivers play. A device that refuses to open, or that ends by itself, leaves the playout
// running without sound: receivers still release, decode and feed their analysers, one warning is
// logged, and Reopen tries a device again. Tests that run on the manual clock leave Start alone and
// call RunDue, the media thread's own step, at the times they choose.
#include "media/audio/AudioMixer.h"
#include "media/devices/AudioDevice.h"
#include "media/transport/ReleaseThread.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace vlk {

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
    // How long sound written into the mixer takes to be heard: the start hold, a device block
    // and the device's own buffer.
    // Thread: any. Locks: none.
    uint32_t OutputDelayMs() const { return outputDelayMs_.load(std::memory_order_relaxed); }

    // The media thread's own calls (TReleaseThread).
    // Thread: GUI. Locks: release.
    void Register(IReleaseReceiver& receiver) { releases_.Register(receiver); }
    void Unregister(IReleaseReceiver& receiver) { releases_.Unregister(receiver); }
    // Thread: any. Locks: release wake.
    void Wake() { releases_.Wake(); }
    // Thread: media (tests: the test's). Locks: release.
    std::optional<uint32_t> RunDue(uint32_t now) { return releases_.RunDue(now); }

    // Thread: any. Locks: none (the mixer has its own).
    TAudioMixer& Mixer() { return mixer_; }

private:
    bool OpenLocked(const std::string& deviceName);
    void CloseLocked();

    AudioDevice& device_;
    std::string deviceName_;
    TAudioMixer mixer_;

    std::mutex streamMutex_; // the stream and the thread: GUI-side calls
    std::unique_ptr<AudioStream> stream_;
    std::atomic<bool> streamLive_{false};
    std::atomic<uint32_t> outputDelayMs_{0};
    TReleaseThread releases_;
};

} // namespace vlk
