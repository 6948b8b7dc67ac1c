// vlk-imc: encodes a 16 kHz mono 16-bit WAV file to a raw stream of 64-byte IMC blocks, the way a
// mic sends it (100 ms chunks), and decodes such a stream back to a WAV file through libavcodec.
// The decoded file is trimmed of the codec's 256-sample delay so that it lines up with the input.
#include "media/audio/ImcDecoder.h"
#include "media/audio/ImcEncoder.h"
#include "media/audio/WaveFile.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// 1600 samples is 100 ms at 16000 Hz; each Encode call gets at most this many.
constexpr size_t kChunkSamples = 1600;

std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open " + path);
    // Reads the whole file; an empty file gives an empty vector.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    // The stream state checked below covers a failed open as well as a failed write.
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

void Encode(const std::string& input, const std::string& output)
{
    vlk::TWaveData wave;
    std::string error;
    if (!vlk::ParseWave(ReadFile(input), wave, error))
        throw std::runtime_error(input + ": " + error);
    // Format tag 1 is plain PCM in WAV; any other input is refused with a hint rather than
    // converted.
    if (wave.formatTag != 1 || wave.bitsPerSample != 16 || wave.channels != 1 ||
        wave.sampleRate != vlk::TImcEncoder::kSampleRate)
        throw std::runtime_error(input + ": " + std::to_string(wave.sampleRate) + " Hz, " +
                                 std::to_string(wave.channels) + " channel(s), " + std::to_string(wave.bitsPerSample) +
                                 "-bit (format " + std::to_string(wave.formatTag) +
                                 "); the encoder takes 16000 Hz mono 16-bit PCM, e.g. "
                                 "sox in.wav -r 16000 -c 1 -b 16 out.wav");
    vlk::TImcEncoder encoder;
    std::vector<uint8_t> blocks;
    const std::span<const int16_t> samples(wave.samples);
    // The last chunk takes what is left: 4000 samples go in as 1600, 1600 and 800. With no
    // samples, Encode is never called and only Flush adds output.
    for (size_t off = 0; off < samples.size(); off += kChunkSamples)
        encoder.Encode(samples.subspan(off, std::min(kChunkSamples, samples.size() - off)), blocks);
    // Whatever the encoder still holds after the last chunk is appended after the other blocks.
    const auto tail = encoder.Flush();
    blocks.insert(blocks.end(), tail.begin(), tail.end());
    WriteFile(output, blocks);
    std::printf("%zu samples -> %zu blocks, %zu bytes\n", samples.size(), blocks.size() / 64, blocks.size());
}

void Decode(const std::string& input, const std::string& output)
{
    const auto blocks = ReadFile(input);
    // An empty stream or a partial block is refused before decoding: 130 bytes is two blocks and 2
    // spare bytes.
    if (blocks.empty() || blocks.size() % vlk::TImcDecoder::kBlockBytes != 0)
        throw std::runtime_error(input + ": " + std::to_string(blocks.size()) +
                                 " bytes is not a whole number of 64-byte blocks");
    vlk::TImcDecoder decoder;
    std::vector<int16_t> pcm;
    decoder.Decode(blocks, pcm);
    // std::min keeps the erase inside the vector, so an output shorter than the delay becomes an
    // empty WAV file.
    pcm.erase(pcm.begin(), pcm.begin() + std::min(pcm.size(), vlk::TImcEncoder::kDelaySamples));
    WriteFile(output, vlk::MakeWave(pcm, vlk::TImcEncoder::kSampleRate, 1));
    std::printf("%zu blocks -> %zu samples, %zu blocks refused\n", blocks.size() / 64, pcm.size(), decoder.Rejected());
}

} // namespace

int main(int argc, char** argv)
{
    CLI::App app{"IMC (Intel Music Coder, 16 kHz mono, 32 kbit/s) encoder and decoder"};
    // Exactly one of encode or decode must be given; CLI11_PARSE returns from main on a parse
    // error or a help request.
    app.require_subcommand(1);
    std::string input, output;
    auto* encode = app.add_subcommand("encode", "16 kHz mono 16-bit WAV -> raw 64-byte blocks");
    encode->add_option("input", input, "WAV file")->required();
    encode->add_option("output", output, "block stream")->required();
    auto* decode = app.add_subcommand("decode", "raw 64-byte blocks -> 16 kHz mono 16-bit WAV");
    decode->add_option("input", input, "block stream")->required();
    decode->add_option("output", output, "WAV file")->required();
    CLI11_PARSE(app, argc, argv);
    try {
        // Only one subcommand can have been parsed, so when encode was not given, decode was, and
        // the shared input and output belong to it.
        if (*encode)
            Encode(input, output);
        else
            Decode(input, output);
    } catch (const std::exception& e) {
        // Any failure to read, parse or write ends the program with status 1 and one line on
        // stderr.
        std::fprintf(stderr, "vlk-imc: %s\n", e.what());
        return 1;
    }
    return 0;
}
