#pragma once
// The volume sliders' way to the sound card: line 0 the speakers, 1 the microphone, 2 the wave
// output, 3 the synthesizer, each on the sliders' 0..65535 scale whatever scale the card's mixer
// element has. Dragging a slider changes the volume many times a second; at most one change in
// 30 ms reaches the mixer, which is opened and closed for each change.
#include "media/devices/MixerControl.h"

#include <cstdint>

namespace vlk {

class TAudioSet {
public:
    static constexpr int kMaxValue = 65535;
    // Changes that come sooner after the last one are dropped.
    static constexpr uint32_t kMinInterval = 30;

    explicit TAudioSet(IMixerControl& mixers) : mixers_(mixers) {}
    TAudioSet(const TAudioSet&) = delete;
    TAudioSet& operator=(const TAudioSet&) = delete;

    // The program's instance on the sound cards' mixers. A function rather than an object the
    // program hands down: the sliders live deep in the room's control frame, and the instance
    // holds no more than the time of the last change and opens nothing before one.
    // Thread: GUI. Locks: none.
    static TAudioSet& Instance();

    // Values outside 0..65535 are taken as the nearest end. Silent when the line has no mixer
    // element; the time of the change counts once a mixer opened.
    // Thread: GUI. Locks: none.
    void SetVolume(int line, int value);
    // 0 when there is no mixer or the line has no volume.
    // Thread: GUI. Locks: none.
    int GetVolume(int line);

private:
    IMixerControl& mixers_;
    uint32_t lastChange_ = 0;
};

} // namespace vlk
