#pragma once
// Encoder of the room's audio format, the Intel Music Coder (format tag 0x0401): 16 kHz mono
// 16-bit PCM in, one 64-byte block per 256 samples out (32 kbit/s), in the bitstream libavcodec's
// "imc" decoder reads. Every block carries its own band levels, so a listener can start with any
// block and a lost block costs only its own 16 ms.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace vlk {

class TImcEncoder {
public:
    static constexpr int kSampleRate = 16000;
    static constexpr size_t kBlockSamples = 256;
    static constexpr size_t kBlockBytes = 64;
    // The decoder plays a sample one block after the block that first carries it: its output
    // lags the input by this much (the transform's overlap).
    static constexpr size_t kDelaySamples = 256;

    // Throws std::runtime_error when libavutil cannot set up the transform.
    TImcEncoder();
    ~TImcEncoder();
    TImcEncoder(TImcEncoder&&) noexcept;
    TImcEncoder& operator=(TImcEncoder&&) noexcept;

    // Appends one block for every 256 samples gathered so far; samples short of a whole block
    // wait for the next call. A 100 ms chunk (1600 samples) therefore gives 6 blocks, and every
    // fourth chunk 7, never a part of a block.
    void Encode(std::span<const int16_t> pcm, std::vector<uint8_t>& blocks);
    std::vector<uint8_t> Encode(std::span<const int16_t> pcm);

    // Pads the waiting samples with silence and adds the block that carries the overlap, so that
    // the decoder plays out everything given so far; the encoder then starts afresh.
    std::vector<uint8_t> Flush();

    // Samples waiting for a whole block.
    size_t Pending() const;

    // The squared error (in 16-bit sample units) that the decoder's output will have against the
    // input, summed over every block so far: the encoder knows exactly what the decoder makes of
    // each block.
    double CodingError() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace vlk
