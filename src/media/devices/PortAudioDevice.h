#pragma once
// The sound cards, through PortAudio: its devices of one direction by name, with PortAudio's
// default device as the default. Streams run at 16 kHz mono 16-bit in 20 ms blocks with about
// 40 ms of device buffer; a device that cannot run at that format is refused with a reason.
#include "media/devices/AudioDevice.h"

namespace vlk {

class TPortAudioLibrary;

class TPortAudioDevice : public AudioDevice {
public:
    // Thread: owner. Locks: none.
    explicit TPortAudioDevice(TAudioDirection direction);

    // Empty when PortAudio cannot start or finds no device: there is no sound card.
    std::vector<TAudioDeviceInfo> Devices() const override;
    std::unique_ptr<AudioStream> Open(const std::string& name, std::string& error) override;

private:
    TAudioDirection direction_;
    std::shared_ptr<TPortAudioLibrary> library_;
};

} // namespace vlk
