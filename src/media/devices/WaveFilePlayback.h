#pragma once
// A loudspeaker for tests and demonstrations: asks for a block every 20 ms at real-time pace and
// appends it to a 16 kHz mono 16-bit WAV file. The header is brought up to date after every block,
// so the file is a whole WAV file at any moment, also when the stream stops early or the program
// dies. Its one device is the file, which is also the default.
#include "media/devices/AudioDevice.h"

namespace vlk {

class TWaveFilePlayback : public AudioDevice {
public:
    explicit TWaveFilePlayback(std::string path);

    std::vector<TAudioDeviceInfo> Devices() const override;
    // Creates (or empties) the file.
    std::unique_ptr<AudioStream> Open(const std::string& name, std::string& error) override;

private:
    std::string path_;
};

} // namespace vlk
