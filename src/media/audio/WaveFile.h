#pragma once
// WAV files of 16-bit PCM for the command-line tools: reading checks every chunk against the
// file's size, writing makes the plain 44-byte header.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vlk {

struct TWaveData {
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint16_t bitsPerSample = 0;
    uint16_t formatTag = 0;
    std::vector<int16_t> samples; // interleaved; only filled for 16-bit PCM
};

// Parses a RIFF/WAVE image. Returns false with a reason for anything that is not a whole WAV
// file; a file of another sample format parses (its fields tell what it is) with no samples.
bool ParseWave(std::span<const uint8_t> bytes, TWaveData& out, std::string& error);
std::vector<uint8_t> MakeWave(std::span<const int16_t> samples, uint32_t sampleRate, uint16_t channels);

} // namespace vlk
