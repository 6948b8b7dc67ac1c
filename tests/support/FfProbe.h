#pragma once
// What the system's own player tools make of a media file: ffprobe's account of its streams, and
// whether ffmpeg decodes it to the end without a complaint (as a player would play it).
#include <cstdint>
#include <string>
#include <vector>

namespace vlk::test {

struct TProbeStream {
    std::string codecType; // "video", "audio"
    std::string codecName;
    int width = 0;
    int height = 0;
    double frameRate = 0; // r_frame_rate as a number
    int sampleRate = 0;
    int channels = 0;
    double duration = 0;   // seconds; where the file gives none, to the end of the last packet
    long long frames = -1; // frames counted by decoding (nb_read_frames)
};

struct TProbe {
    bool ok = false;
    std::string error; // why not ok: ffprobe's complaint, or an unreadable answer
    std::string formatName;
    double duration = 0;
    std::vector<TProbeStream> streams;

    // The first stream of the type, nullptr for none.
    const TProbeStream* Stream(const std::string& codecType) const;
};

TProbe FfProbe(const std::string& file);
// True when ffmpeg decodes every stream to the end with nothing to say; otherwise what it said.
bool PlaysThrough(const std::string& file, std::string& complaints);
// The file's first sound stream as ffmpeg decodes it, in 16-bit mono samples at `rate`; empty when
// the file has no sound or ffmpeg fails.
std::vector<int16_t> DecodedSound(const std::string& file, int rate);

} // namespace vlk::test
