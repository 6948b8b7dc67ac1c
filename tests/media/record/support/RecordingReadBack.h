#pragma once
// A recording as a player sees it, read with libavformat and libavcodec: its streams, the pattern
// stamp of every picture by its slot, and the sound track; and where the beeps of the clock's
// microphone start in that track.
#include "media/devices/TestPatternCamera.h"

extern "C" {
#include <libavcodec/codec_id.h>
#include <libavutil/rational.h>
}

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vlk::test {

struct TReadBack {
    bool opened = false;
    bool toEnd = false; // every packet read, up to the end of the file
    int streams = 0;
    AVCodecID videoCodec = AV_CODEC_ID_NONE;
    AVCodecID audioCodec = AV_CODEC_ID_NONE;
    int width = 0;
    int height = 0;
    AVRational frameRate{0, 1};
    int64_t declaredFrames = 0;                               // the header's frame count
    int64_t slots = 0;                                        // the last video packet's slot plus one
    std::map<int64_t, std::optional<TPatternStamp>> pictures; // by slot
    std::vector<int16_t> sound;

    double VideoSeconds() const { return double(slots) / 10; }
    double AudioSeconds() const { return double(sound.size()) / 16000; }
};

TReadBack ReadRecording(const std::string& path);

// Where the beeps start in the sound track, in ms: the first loud sample after a quiet while, so
// that a beep cut by the start of the recording does not count.
std::vector<double> BeepOnsets(const std::vector<int16_t>& sound);

// Each beep starts where the picture says the second began, within toleranceMs: the first
// picture of a second was taken captureTick % 1000 ms after the beep started.
void ExpectBeepsWithTheirFlashes(const TReadBack& r, double toleranceMs);

} // namespace vlk::test
