#pragma once
// The sound cards, through PortAudio: its devices of one direction by name, with PortAudio's
// default device as the default. Streams run at 16 kHz mono 16-bit in 20 ms blocks with about
// 40 ms of device buffer. A card that cannot run at 16 kHz mono (ALSA's hw devices often offer only
// 44.1 or 48 kHz, some only stereo) is opened at its default rate with one channel, or two when
// PortAudio refuses mono, and converted on the device thread (see TResampler): capture is averaged
// to mono and brought down to 16 kHz, playback brought up and copied to every channel, which adds
// 1.5 ms each way. (PortAudio's ALSA host takes mono on a stereo-only card itself: it plays the one
// channel on both and records the first.) The device's buffers last 20 ms at its own rate, and a
// small FIFO keeps the blocks whole when a buffer's worth does not come to exactly one. A card that
// runs none of these, or at a rate without a small ratio to 16 kHz, is refused with a reason.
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
