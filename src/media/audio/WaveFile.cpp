/*
 * Reads and writes RIFF/WAVE images. ParseWave walks the chunks after the 12-byte RIFF header,
 * checks each declared size against the bytes left, takes the format from the "fmt " chunk and
 * stops at the first "data" chunk, which must come after a format chunk. It decodes samples only
 * for 16-bit PCM. MakeWave writes one fixed 44-byte header (RIFF, a 16-byte fmt chunk, the data
 * header) followed by the samples in little-endian order.
 */
#include "media/audio/WaveFile.h"

#include "base/LittleEndian.h"

#include <cstring>

namespace vlk {
namespace {

// Appends exactly four bytes and no terminator, so tag must have at least four characters.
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
    // Resetting first means a failed parse never leaves fields from an earlier call in out.
    out = {};
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        error = "not a RIFF/WAVE file";
        return false;
    }
    bool haveFormat = false;
    size_t pos = 12;
    // pos never exceeds bytes.size() here (12 after the check above, then the check below), so the
    // subtraction cannot wrap; 8 bytes are needed for the chunk id and size.
    while (bytes.size() - pos >= 8) {
        const uint8_t* chunk = bytes.data() + pos;
        const size_t size = LoadU32Le(chunk + 4);
        const size_t body = pos + 8;
        // Comparing with the bytes left, not computing body + size, keeps a huge declared size
        // from wrapping. Example: a 100-byte file with a 200-byte chunk at 12 gives body 20, 80 <
        // 200, so it fails.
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
            out.formatTag = LoadU16Le(f);
            out.channels = LoadU16Le(f + 2);
            out.sampleRate = LoadU32Le(f + 4);
            // Offsets 8 and 12 (byte rate, block align) are not read; a second fmt chunk would
            // overwrite these fields.
            out.bitsPerSample = LoadU16Le(f + 14);
            // WAVE_FORMAT_EXTENSIBLE names its real format in the first two bytes of the GUID.
            if (out.formatTag == kExtensible && size >= 26)
                out.formatTag = LoadU16Le(f + 24);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) {
                error = "data before the format chunk";
                return false;
            }
            if (out.formatTag == kPcm && out.bitsPerSample == 16) {
                const uint8_t* d = bytes.data() + body;
                // An odd size drops its last byte: 1001 bytes give 500 samples.
                out.samples.resize(size / 2);
                for (size_t i = 0; i < out.samples.size(); ++i)
                    out.samples[i] = static_cast<int16_t>(LoadU16Le(d + 2 * i));
            }
            // Any chunk after the first data chunk is never examined.
            return true;
        }
        // Example: a 7-byte chunk at 12 has its body at 20 and the next chunk at 28.
        pos = body + size + (size & 1); // chunks are padded to even sizes
        // The padding byte of a last odd chunk can put pos past the end; the loop then ends with a
        // missing-chunk error.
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
    // Counts everything after this field's own 8 bytes: 4 for WAVE, 24 for the fmt chunk, 8 for
    // the data header, then the data. 1000 samples give 2000 data bytes, 2036 here, a 2044-byte
    // file.
    AppendLe(out, 36 + dataBytes, 4);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    AppendLe(out, 16, 4);
    AppendLe(out, kPcm, 2);
    AppendLe(out, channels, 2);
    AppendLe(out, sampleRate, 4);
    // Byte rate: 16000 Hz mono gives 16000 × 1 × 2 = 32000.
    AppendLe(out, sampleRate * channels * 2, 4);
    AppendLe(out, channels * 2, 2);
    AppendLe(out, 16, 2);
    PutTag(out, "data");
    AppendLe(out, dataBytes, 4);
    for (int16_t s : samples)
        AppendLe(out, static_cast<uint16_t>(s), 2);
    return out;
}

} // namespace vlk
