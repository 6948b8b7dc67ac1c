#include "media/audio/WaveFile.h"

#include <cstring>

namespace vlk {
namespace {

uint16_t U16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint32_t U32(const uint8_t* p)
{
    return static_cast<uint32_t>(U16(p)) | static_cast<uint32_t>(U16(p + 2)) << 16;
}

void Put(std::vector<uint8_t>& out, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PutTag(std::vector<uint8_t>& out, const char* tag)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(tag[i]));
}

constexpr uint16_t kPcm = 1;
constexpr uint16_t kExtensible = 0xFFFE;

} // namespace

bool ParseWave(std::span<const uint8_t> bytes, TWaveData& out, std::string& error)
{
    out = {};
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        error = "not a RIFF/WAVE file";
        return false;
    }
    bool haveFormat = false;
    size_t pos = 12;
    while (bytes.size() - pos >= 8) {
        const uint8_t* chunk = bytes.data() + pos;
        const size_t size = U32(chunk + 4);
        const size_t body = pos + 8;
        if (bytes.size() - body < size) {
            error = "a chunk runs past the end of the file";
            return false;
        }
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16) {
                error = "format chunk too short";
                return false;
            }
            const uint8_t* f = bytes.data() + body;
            out.formatTag = U16(f);
            out.channels = U16(f + 2);
            out.sampleRate = U32(f + 4);
            out.bitsPerSample = U16(f + 14);
            // WAVE_FORMAT_EXTENSIBLE names its real format in the first two bytes of the GUID.
            if (out.formatTag == kExtensible && size >= 26)
                out.formatTag = U16(f + 24);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) {
                error = "data before the format chunk";
                return false;
            }
            if (out.formatTag == kPcm && out.bitsPerSample == 16) {
                const uint8_t* d = bytes.data() + body;
                out.samples.resize(size / 2);
                for (size_t i = 0; i < out.samples.size(); ++i)
                    out.samples[i] = static_cast<int16_t>(U16(d + 2 * i));
            }
            return true;
        }
        pos = body + size + (size & 1);  // chunks are padded to even sizes
        if (pos > bytes.size())
            break;
    }
    error = haveFormat ? "no data chunk" : "no format chunk";
    return false;
}

std::vector<uint8_t> MakeWave(std::span<const int16_t> samples, uint32_t sampleRate, uint16_t channels)
{
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    Put(out, 36 + dataBytes, 4);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put(out, 16, 4);
    Put(out, kPcm, 2);
    Put(out, channels, 2);
    Put(out, sampleRate, 4);
    Put(out, sampleRate * channels * 2, 4);
    Put(out, channels * 2, 2);
    Put(out, 16, 2);
    PutTag(out, "data");
    Put(out, dataBytes, 4);
    for (int16_t s : samples)
        Put(out, static_cast<uint16_t>(s), 2);
    return out;
}

} // namespace vlk
