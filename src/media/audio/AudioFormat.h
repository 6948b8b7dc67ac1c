#pragma once
// A room's audio format as the room records carry it: the Base64 text of a WAVEFORMATEX record
// (18 little-endian bytes: tag, channels, samples/s, bytes/s, block align, bits per sample,
// extra size; then that many extra bytes).
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vlk {

class TAudioFormat {
public:
    static constexpr uint16_t kTagPcm = 0x0001;
    static constexpr uint16_t kTagMp3 = 0x0055;
    static constexpr uint16_t kTagImc = 0x0401;
    static constexpr size_t kRecordSize = 18;

    // The Intel Music Coder format every mic in a room sends: mono, 16 kHz, 4000 bytes/s.
    static TAudioFormat Imc();
    // What an empty text means: MPEG Layer-3, mono, 22050 samples/s.
    static TAudioFormat Mp3();
    // What a text that is no format record means: 16-bit stereo PCM at 44100 samples/s.
    static TAudioFormat Pcm();

    // The record of a text; nullopt when it is not Base64 or no whole record. Bytes after the
    // record's extra bytes are ignored.
    static std::optional<TAudioFormat> Parse(std::string_view base64);
    static std::optional<TAudioFormat> FromRecord(std::span<const uint8_t> bytes);
    // Parse with the fallbacks above: an empty text is MP3, an unreadable one PCM.
    static TAudioFormat FromText(std::string_view base64);

    TAudioFormat() = default;
    TAudioFormat(uint16_t tag, uint16_t channels, uint32_t samplesPerSec, uint32_t avgBytesPerSec, uint16_t blockAlign,
                 uint16_t bitsPerSample, std::vector<uint8_t> extra = {});
    // (Throws std::invalid_argument for more than 65535 extra bytes.)

    std::vector<uint8_t> Record() const;
    std::string Text() const;

    uint16_t Tag() const { return tag_; }
    uint16_t Channels() const { return channels_; }
    uint32_t SamplesPerSec() const { return samplesPerSec_; }
    uint32_t AvgBytesPerSec() const { return avgBytesPerSec_; }
    uint16_t BlockAlign() const { return blockAlign_; }
    uint16_t BitsPerSample() const { return bitsPerSample_; }
    const std::vector<uint8_t>& Extra() const { return extra_; }

    // Only the Intel Music Coder has a codec here, and only in its room form (mono, 16 kHz,
    // 64-byte blocks); the other formats are recognised, not played.
    bool IsImc() const;

    bool operator==(const TAudioFormat&) const = default;

private:
    uint16_t tag_ = 0;
    uint16_t channels_ = 0;
    uint32_t samplesPerSec_ = 0;
    uint32_t avgBytesPerSec_ = 0;
    uint16_t blockAlign_ = 0;
    uint16_t bitsPerSample_ = 0;
    std::vector<uint8_t> extra_;
};

// Base64 (RFC 4648, with padding) through OpenSSL; nullopt for anything that is not exactly that.
std::string Base64Encode(std::span<const uint8_t> bytes);
std::optional<std::vector<uint8_t>> Base64Decode(std::string_view text);

} // namespace vlk
