// WAV files of any content, as vlk-imc reads them: parsed within the file's bytes, and a parsed
// 16-bit PCM file writes back to the same samples.
#include "media/audio/WaveFile.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vlk::TWaveData wave;
    std::string error;
    if (!vlk::ParseWave({data, size}, wave, error)) {
        if (error.empty())
            __builtin_trap();
        return 0;
    }
    if (wave.samples.size() * 2 > size)
        __builtin_trap();
    if (!wave.samples.empty() && wave.channels > 0) {
        vlk::TWaveData again;
        if (!vlk::ParseWave(vlk::MakeWave(wave.samples, wave.sampleRate, wave.channels), again, error) ||
            again.samples != wave.samples)
            __builtin_trap();
    }
    return 0;
}
