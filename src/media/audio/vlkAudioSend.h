#pragma once
// TvlkAudioSend: the member's microphone as the room sends it. It owns a TAudioSender set to the
// room format at 10 chunks a second and passes its packets on while Active, each stamped by the
// component's own TGetTick, so that the stamps of one member never repeat or go back, across
// stop and start too. Capture and Active are separate: the microphone may record (and feed the
// own panel's monitors) while nothing is sent.
#include "media/audio/AudioSender.h"
#include "media/transport/GetTick.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace vlk {

class TvlkAudioSend {
public:
    // The Intel Music Coder, mono, 16000 samples/s, 4000 bytes/s, 64-byte blocks.
    static constexpr const char* kFormatText = "AQQBAIA+AACgDwAAQAACAAAA";

    // Thread: owner. Locks: none.
    explicit TvlkAudioSend(AudioDevice& device);

    // Starts capture, then sending; the result is StartCapture's (-1: no device or it refused).
    // Thread: owner. Locks: ring, codec.
    int Start();
    // Stops sending, then capture.
    // Thread: owner. Locks: ring, codec.
    void Stop();
    // Thread: owner. Locks: none.
    bool Active() const { return active_.load(std::memory_order_relaxed); }

    // The microphone switch: starts or stops capture and leaves Active as it is.
    // Thread: owner. Locks: ring, codec.
    void SetAudioCapture(bool on);
    // Thread: owner. Locks: none.
    bool AudioCapture() const { return audioCapture_; }
    // Thread: any. Locks: none.
    bool HasAudio() const { return sender_.HasInputDevice(); }

    // A consumer of the microphone's PCM, fed whether or not packets are sent.
    // Thread: owner. Locks: monitors.
    void AddMonitor(IPcmMonitor* monitor) { sender_.AddMonitor(monitor); }
    // Returns once the monitor is no longer called.
    // Thread: owner. Locks: monitors.
    void RemoveMonitor(IPcmMonitor* monitor) { sender_.RemoveMonitor(monitor); }

    // The sender underneath: device choice, errors, chunk rate.
    // Thread: owner. Locks: none.
    TAudioSender& Sender() { return sender_; }

    // One complete audio packet, valid for the duration of the call. Set before Start.
    // Thread: audio. Locks: none.
    std::function<void(const uint8_t* packet, size_t size)> OnAudioPack;

private:
    // Thread: audio. Locks: none.
    void OnAudioOut(const uint8_t* packet, size_t size);

    std::atomic<bool> active_{false};
    bool audioCapture_ = false;
    TGetTick tick_;
    std::array<uint8_t, TAudioSender::kMaxPacketSize> packet_{};
    // Last, so that it is destroyed first: its audio thread uses the members above.
    TAudioSender sender_;
};

} // namespace vlk
