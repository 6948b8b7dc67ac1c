/*
 * Chooses a sound back end for each direction from the environment: a WAV file when that
 * direction's variable names one, otherwise PortAudio.
 */
#include "media/devices/AudioDeviceFactory.h"

#include "media/devices/PortAudioDevice.h"
#include "media/devices/WaveFileCapture.h"
#include "media/devices/WaveFilePlayback.h"

#include <cstdlib>
#include <string_view>

namespace vlk {

std::unique_ptr<AudioDevice> MakeAudioDevice(TAudioDirection direction)
{
    const bool capture = direction == TAudioDirection::Capture;
    const char* file = std::getenv(capture ? "VLKCHAT_AUDIO_IN" : "VLKCHAT_AUDIO_OUT");
    // An unset or empty variable falls back to the sound cards.
    if (!file || !*file)
        return std::make_unique<TPortAudioDevice>(direction);
    if (capture) {
        const char* loop = std::getenv("VLKCHAT_AUDIO_IN_LOOP");
        // Only the exact value "1" turns looping on.
        return std::make_unique<TWaveFileCapture>(file, loop && std::string_view(loop) == "1");
    }
    return std::make_unique<TWaveFilePlayback>(file);
}

} // namespace vlk
