#pragma once
// A consumer of 16 kHz mono 16-bit PCM beside the main path: a panel's spectrum analyser listens to
// the sound the panel plays, or, on the member's own panel, to the own microphone.
#include <cstdint>
#include <span>

namespace vlk {

class IPcmMonitor {
public:
    virtual ~IPcmMonitor() = default;
    // Called on the producer's thread (the audio thread of a sender, the media thread of a
    // receiver); must return quickly and never wait on the GUI thread.
    // Thread: producer. Locks: the monitor's own.
    virtual void Feed(std::span<const int16_t> pcm) = 0;
};

} // namespace vlk
