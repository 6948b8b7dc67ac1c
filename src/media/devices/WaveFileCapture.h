#pragma once
// A microphone for tests and demonstrations: a 16 kHz mono 16-bit WAV file delivered block by
// block at real-time pace. Its one device is the file, which is also the default; the stream ends
// with the file, as an unplugged microphone would, or, looping, starts the file over without a gap
// for as long as it runs.
#include "media/devices/AudioDevice.h"

namespace vlk {

class TWaveFileCapture : public AudioDevice {
public:
    explicit TWaveFileCapture(std::string path, bool loop = false);

    std::vector<TAudioDeviceInfo> Devices() const override;
    std::unique_ptr<AudioStream> Open(const std::string& name, std::string& error) override;

private:
    std::string path_;
    bool loop_;
};

} // namespace vlk
