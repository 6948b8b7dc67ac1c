#pragma once
// Picks the sound back end of each direction. VLKCHAT_AUDIO_IN names a WAV file played as the
// microphone (started over at its end with VLKCHAT_AUDIO_IN_LOOP=1, a singer's song) and VLKCHAT_AUDIO_OUT a WAV file
// that receives the playback, so the client and its tests run on machines without a sound card; otherwise the sound
// cards serve through PortAudio.
#include "media/devices/AudioDevice.h"

namespace vlk {

// Thread: owner. Locks: none.
std::unique_ptr<AudioDevice> MakeAudioDevice(TAudioDirection direction);

} // namespace vlk
