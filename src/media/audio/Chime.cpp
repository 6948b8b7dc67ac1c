/*
 * Synthesises the chime at the device rate. The two notes are summed into a double buffer, each
 * starting at its onset and ringing on to the end. The mix is then scaled so that its peak is half
 * of full scale, and faded to zero over the last 50 ms.
 */
#include "media/audio/Chime.h"

#include "media/devices/AudioDevice.h"

#include <algorithm>
#include <cmath>

namespace vlk {

std::vector<int16_t> MakeChime()
{
    constexpr double kRate = kDeviceSampleRate;
    // 1200 ms worth of samples at the device rate.
    constexpr size_t kCount = kDeviceSampleRate * kChimeMs / 1000;
    constexpr double kSecondNoteAt = 0.35; // seconds
    constexpr double kAttack = 0.004;      // long enough not to click
    constexpr double kRelease = 0.05;      // the end fades to silence
    struct Note {
        double start;
        double frequency;
    };
    std::vector<double> sound(kCount, 0.0);
    for (const Note note : {Note{0.0, 1318.5}, Note{kSecondNoteAt, 1046.5}}) {
        for (size_t i = static_cast<size_t>(note.start * kRate); i < kCount; ++i) {
            const double t = i / kRate - note.start;
            // A linear rise over 4 ms avoids a click, then the note decays at e^(-4t). The second
            // partial decays faster, at e^(-6t) on top.
            const double envelope = std::min(1.0, t / kAttack) * std::exp(-t * 4.0);
            const double w = 2 * M_PI * note.frequency * t;
            sound[i] += envelope * (std::sin(w) + 0.3 * std::sin(2 * w) * std::exp(-t * 6.0) + 0.1 * std::sin(3 * w));
        }
    }
    double peak = 0;
    for (const double s : sound)
        peak = std::max(peak, std::abs(s));
    // Normalises the loudest sample to 16383.5, about -6 dBFS, whatever the notes sum to.
    const double gain = 0.5 * 32767 / peak;
    std::vector<int16_t> out(kCount);
    for (size_t i = 0; i < kCount; ++i) {
        // The time left before the last sample sets the fade. The final sample has 0 left and is
        // scaled to zero.
        const double left = (kCount - 1 - i) / kRate;
        out[i] = static_cast<int16_t>(std::lround(sound[i] * gain * std::min(1.0, left / kRelease)));
    }
    return out;
}

} // namespace vlk
