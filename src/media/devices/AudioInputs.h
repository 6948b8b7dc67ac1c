#pragma once
// The recording inputs of one capture device, for the menu that picks what the microphone records:
// the capture switches of the device's card, each on or off.
#include "media/devices/AudioDevice.h"
#include "media/devices/MixerControl.h"

#include <string>
#include <vector>

namespace vlk {

struct TAudioInput {
    std::string name;
    bool enabled = false;
    // Position in the list; what Toggle takes.
    int index = 0;
};

class TAudioInputs {
public:
    // What the menu shows, alone, when there is no capture device or its card has no mixer.
    static constexpr const char* kNoCard = "没有声卡";

    // Both must outlive the object.
    TAudioInputs(const AudioDevice& capture, IMixerControl& mixers) : capture_(capture), mixers_(mixers) {}

    int AudioDriveIndex() const { return driveIndex_; }
    // Chooses the capture device (0, the first, for an index that names none) and reads its inputs.
    // Thread: GUI. Locks: none.
    void SetAudioDriveIndex(int index);

    // False when no capture device could be bound; Inputs is empty then.
    bool HasCard() const { return hasCard_; }
    const std::vector<TAudioInput>& Inputs() const { return inputs_; }

    // Flips the input's capture switch and returns its state as the card reports it afterwards;
    // false and nothing changed for an index that names no input.
    // Thread: GUI. Locks: none.
    bool Toggle(int index);

private:
    const AudioDevice& capture_;
    IMixerControl& mixers_;
    int driveIndex_ = 0;
    bool hasCard_ = false;
    std::string card_;
    std::vector<TMixerElement> elements_;
    std::vector<TAudioInput> inputs_;
};

// The ALSA card of a device as PortAudio names it ("HDA Intel PCH: ALC892 Analog (hw:0,0)" is
// "hw:0"); "default" for a device with no card number in its name.
std::string CardOfDevice(const std::string& deviceName);

} // namespace vlk
