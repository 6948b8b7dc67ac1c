#pragma once
// TAudioConfig: the sound devices and the audio format of a sender or receiver. The format comes as
// the Base64 text of a WAVEFORMATEX record, the way rooms carry it; ApplyToDevices turns it into
// the record the codec is chosen by.
#include "media/audio/AudioFormat.h"

#include <string>
#include <utility>

namespace vlk {

class TAudioConfig {
public:
    // The capture device by name; empty: the system's default device.
    std::string WaveIn;
    // The playback device by name; empty: the system's default device.
    std::string WaveOut;
    // What FormatText last became; applied, not parsed on every read.
    // Thread: owner. Locks: none.
    const TAudioFormat& Format() const { return format_; }
    // Thread: owner. Locks: none.
    const std::string& FormatText() const { return formatText_; }
    // Stores the text; ApplyToDevices makes it the format.
    // Thread: owner. Locks: none.
    void SetFormatText(std::string text) { formatText_ = std::move(text); }

    // Turns the text into the format, with TAudioFormat::FromText's fallbacks: an empty text is
    // MPEG Layer-3, a text that is no whole record 16-bit stereo PCM at 44100/s.
    // Thread: owner. Locks: none.
    void ApplyToDevices();

private:
    std::string formatText_ = TAudioFormat::Mp3().Text();
    TAudioFormat format_ = TAudioFormat::Mp3();
};

} // namespace vlk
