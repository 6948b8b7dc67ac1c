#pragma once
// A panel that shows the member's own stream: the captured pictures, and the spectrum of the own
// microphone through its analyser.
#include "media/audio/PcmMonitor.h"

#include <cstddef>
#include <cstdint>

namespace vlk {

class IAVMonitor {
public:
    virtual ~IAVMonitor() = default;
    // A captured frame (video header and bottom-up BGR24 picture), valid for the duration of the
    // call; must return quickly and never wait on the GUI thread.
    // Thread: camera. Locks: the monitor's own.
    virtual void ShowFrame(const uint8_t* frame, size_t size) = 0;
    // The analyser fed with the own microphone's PCM.
    // Thread: owner. Locks: none.
    virtual IPcmMonitor& Analyser() = 0;
};

} // namespace vlk
