#pragma once
// Decoder of the room's audio format (Intel Music Coder, 0x0401) through libavcodec's "imc"
// decoder: chunks of whole 64-byte blocks in, 16 kHz mono 16-bit PCM out, 256 samples a block.
// The chunks come from other members, so nothing in them may crash or stall the listener.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace vlk {

enum class TImcDecodeStatus {
    Ok,
    NotWholeBlocks, // the chunk is empty or not a multiple of 64 bytes: nothing decoded
    RejectedBlocks, // some blocks were refused by the decoder and play as silence
};

class TImcDecoder {
public:
    static constexpr size_t kBlockBytes = 64;
    static constexpr size_t kBlockSamples = 256;

    // Throws std::runtime_error when libavcodec has no IMC decoder.
    TImcDecoder();
    ~TImcDecoder();
    TImcDecoder(TImcDecoder&&) noexcept;
    TImcDecoder& operator=(TImcDecoder&&) noexcept;

    // Appends 256 samples for every block of the chunk, silence for a block the decoder refuses,
    // so that the timing of what follows stays right.
    TImcDecodeStatus Decode(std::span<const uint8_t> chunk, std::vector<int16_t>& pcm);

    // Blocks refused since construction.
    size_t Rejected() const { return rejected_; }

private:
    struct Codec;
    std::unique_ptr<Codec> codec_;
    size_t rejected_ = 0;
};

} // namespace vlk
