// The IMC encoder through libavcodec's imc decoder: whole blocks per 100 ms chunk, silence stays
// silence, tones keep frequency and level, and nothing an encoder or a peer can send makes the
// decoder fail, warn or stall.
#include "base/WarningLimiter.h"
#include "media/audio/ImcDecoder.h"
#include "media/audio/ImcEncoder.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <random>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

namespace vlk {
namespace {

constexpr size_t kChunk = 1600; // 100 ms

// Counts what libavcodec reports at warning level or worse while a test runs: a block whose
// allocation the decoder derives differently from the encoder shows up as a read past its end.
class TAvLogCounter {
public:
    TAvLogCounter()
    {
        count_ = 0;
        av_log_set_callback(&Callback);
    }
    ~TAvLogCounter() { av_log_set_callback(av_log_default_callback); }
    static int Count() { return count_; }

private:
    static void Callback(void*, int level, const char*, va_list)
    {
        if (level <= AV_LOG_WARNING)
            ++count_;
    }
    static inline int count_ = 0;
};

std::vector<uint8_t> EncodeAll(const std::vector<int16_t>& pcm)
{
    TImcEncoder encoder;
    std::vector<uint8_t> blocks;
    for (size_t off = 0; off < pcm.size(); off += kChunk)
        encoder.Encode(std::span(pcm).subspan(off, std::min(kChunk, pcm.size() - off)), blocks);
    const auto tail = encoder.Flush();
    blocks.insert(blocks.end(), tail.begin(), tail.end());
    return blocks;
}

// Decoded samples lined up with the input (the codec's delay removed).
std::vector<int16_t> DecodeAll(const std::vector<uint8_t>& blocks, size_t* rejected = nullptr)
{
    TImcDecoder decoder;
    std::vector<int16_t> pcm;
    decoder.Decode(blocks, pcm);
    if (rejected)
        *rejected = decoder.Rejected();
    pcm.erase(pcm.begin(), pcm.begin() + TImcEncoder::kDelaySamples);
    return pcm;
}

std::vector<int16_t> Tone(double hz, double amplitude, size_t n)
{
    std::vector<int16_t> pcm(n);
    for (size_t i = 0; i < n; ++i)
        pcm[i] = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * M_PI * hz * i / 16000.0)));
    return pcm;
}

double Rms(const std::vector<int16_t>& pcm, size_t from, size_t to)
{
    double sum = 0;
    for (size_t i = from; i < to; ++i)
        sum += double(pcm[i]) * pcm[i];
    return std::sqrt(sum / (to - from));
}

// The frequency (in 5 Hz steps) with the most energy: a direct DFT over the middle second.
double PeakHz(const std::vector<int16_t>& pcm)
{
    double best = 0, bestPower = -1;
    for (double hz = 50; hz < 8000; hz += 5) {
        double re = 0, im = 0;
        for (size_t i = 8000; i < 24000; ++i) {
            re += pcm[i] * std::cos(2 * M_PI * hz * i / 16000.0);
            im += pcm[i] * std::sin(2 * M_PI * hz * i / 16000.0);
        }
        if (re * re + im * im > bestPower) {
            bestPower = re * re + im * im;
            best = hz;
        }
    }
    return best;
}

TEST(ImcEncoder, ChunksOf100msGiveSixOrSevenWholeBlocks)
{
    TImcEncoder encoder;
    const std::vector<int16_t> chunk = Tone(440, 8000, kChunk);
    std::vector<size_t> blocks;
    for (int i = 0; i < 8; ++i) {
        const auto bytes = encoder.Encode(chunk);
        EXPECT_EQ(bytes.size() % TImcEncoder::kBlockBytes, 0u);
        blocks.push_back(bytes.size() / TImcEncoder::kBlockBytes);
    }
    // 1600 = 6 * 256 + 64: the 64 left over make a seventh block every fourth chunk.
    EXPECT_EQ(blocks, (std::vector<size_t>{6, 6, 6, 7, 6, 6, 6, 7}));
    EXPECT_EQ(encoder.Pending(), 0u);
    encoder.Encode(std::span(chunk).first(100));
    EXPECT_EQ(encoder.Pending(), 100u);
    EXPECT_EQ(encoder.Flush().size(), 2 * TImcEncoder::kBlockBytes);
    EXPECT_EQ(encoder.Pending(), 0u);
}

TEST(ImcEncoder, BlocksDoNotDependOnHowTheInputIsCut)
{
    std::mt19937 random(7);
    std::vector<int16_t> pcm = Tone(700, 6000, 8000);
    for (auto& s : pcm)
        s = static_cast<int16_t>(s + static_cast<int>(random() % 2001) - 1000);
    TImcEncoder whole;
    const auto expected = whole.Encode(pcm);
    TImcEncoder pieces;
    std::vector<uint8_t> got;
    size_t off = 0;
    for (size_t n : {1, 255, 257, 1600, 3, 512, 0, 2000}) {
        pieces.Encode(std::span(pcm).subspan(off, n), got);
        off += n;
    }
    pieces.Encode(std::span(pcm).subspan(off), got);
    EXPECT_EQ(got, expected);
}

TEST(ImcEncoder, SilenceGivesSilence)
{
    TAvLogCounter log;
    size_t rejected = 0;
    const auto out = DecodeAll(EncodeAll(std::vector<int16_t>(16000, 0)), &rejected);
    EXPECT_EQ(rejected, 0u);
    ASSERT_GE(out.size(), 16000u);
    EXPECT_EQ(Rms(out, 0, out.size()), 0.0);
    EXPECT_EQ(log.Count(), 0);
}

TEST(ImcEncoder, ToneKeepsItsFrequencyAndLevel)
{
    TAvLogCounter log;
    struct Case {
        double hz;
        double amplitude;
    } cases[] = {{200, 16000}, {1000, 16000}, {1000, 300}, {3150, 8000}, {6000, 8000}, {7400, 30000}};
    for (const auto& c : cases) {
        const auto in = Tone(c.hz, c.amplitude, 32000);
        const auto out = DecodeAll(EncodeAll(in));
        ASSERT_GE(out.size(), in.size());
        EXPECT_NEAR(PeakHz(out), c.hz, 5.0) << c.hz << " Hz";
        // Level within 1 dB, and the error at least 20 dB below the tone.
        const double level = 20 * std::log10(Rms(out, 4000, 28000) / Rms(in, 4000, 28000));
        EXPECT_NEAR(level, 0.0, 1.0) << c.hz << " Hz at " << c.amplitude;
        std::vector<int16_t> error(in.size());
        for (size_t i = 0; i < in.size(); ++i)
            error[i] = static_cast<int16_t>(std::clamp(out[i] - in[i], -32768, 32767));
        EXPECT_GT(20 * std::log10(Rms(in, 4000, 28000) / Rms(error, 4000, 28000)), 20.0)
            << c.hz << " Hz at " << c.amplitude;
    }
    EXPECT_EQ(log.Count(), 0);
}

// The decoder derives each block's bit allocation, skip-flag coding and reconstruction levels
// from what the block says; the encoder follows it step for step. Were it to differ anywhere the
// decoder would read another block than the encoder wrote, and the error it plays would no
// longer be the error the encoder reckoned with.
TEST(ImcEncoder, DecoderPlaysExactlyWhatTheEncoderMeant)
{
    std::mt19937 random(11);
    std::normal_distribution<double> noise;
    const size_t n = 48000;
    std::vector<std::pair<const char*, std::vector<int16_t>>> inputs;
    auto make = [&](const char* name, auto sample) {
        std::vector<int16_t> pcm(n);
        for (size_t i = 0; i < n; ++i) {
            // Faded in and out over 100 ms, so that no block is cut off at the end.
            const double fade = std::min({1.0, i / 1600.0, (n - i) / 1600.0});
            pcm[i] = static_cast<int16_t>(std::clamp(fade * sample(i / 16000.0), -32768.0, 32767.0));
        }
        inputs.emplace_back(name, pcm);
    };
    // Vowels: a gliding pitch whose harmonics two moving formants shape, syllables, breath noise.
    make("vowels", [&](double t) {
        const double f0 = 110 + 30 * std::sin(2 * M_PI * 0.5 * t);
        const double f1 = 500 + 300 * std::sin(2 * M_PI * 0.8 * t);
        const double f2 = 1500 + 700 * std::sin(2 * M_PI * 0.6 * t);
        double s = 0;
        for (int h = 1; f0 * h < 7800; ++h) {
            const double f = f0 * h;
            const double a = 1 / (1 + std::pow((f - f1) / 120, 2)) + 0.5 / (1 + std::pow((f - f2) / 200, 2)) + 0.02;
            s += a * std::sin(2 * M_PI * f * t + h * h);
        }
        return 5000 * s * (0.5 + 0.5 * std::sin(2 * M_PI * 2.5 * t)) + 200 * noise(random);
    });
    // Eight bands of slowly wandering noise, each swelling at its own rate.
    double wander[8] = {};
    make("noise bands", [&](double t) {
        double s = 0;
        for (int k = 0; k < 8; ++k) {
            wander[k] = 0.97 * wander[k] + noise(random);
            s += wander[k] * std::sin(2 * M_PI * (300 + 900 * k) * t) * (1 + std::sin(2 * M_PI * (k + 1) * 0.5 * t));
        }
        return 600 * s;
    });
    make("chord", [&](double t) {
        return 7000 * (std::sin(2 * M_PI * 261.6 * t) + std::sin(2 * M_PI * 329.6 * t) + std::sin(2 * M_PI * 392 * t));
    });
    for (const auto& [name, pcm] : inputs) {
        TImcEncoder encoder;
        auto blocks = encoder.Encode(pcm);
        const auto tail = encoder.Flush();
        blocks.insert(blocks.end(), tail.begin(), tail.end());
        const auto out = DecodeAll(blocks);
        double played = 0;
        for (size_t i = 0; i < out.size(); ++i) {
            const double d = out[i] - (i < pcm.size() ? pcm[i] : 0);
            played += d * d;
        }
        // Only the rounding of the output to 16 bits is not reckoned with: a few parts in a million.
        // One skip flag read otherwise than written (in one block of the vowels) is 3.6e-4.
        EXPECT_NEAR(played / encoder.CodingError(), 1.0, 1e-4) << name;
    }
}

TEST(ImcEncoder, ExtremeInputDecodesWithoutError)
{
    TAvLogCounter log;
    std::mt19937 random(1);
    const size_t n = 16000;
    std::vector<std::pair<const char*, std::vector<int16_t>>> inputs;
    auto make = [&](const char* name, auto sample) {
        std::vector<int16_t> pcm(n);
        for (size_t i = 0; i < n; ++i)
            pcm[i] = static_cast<int16_t>(sample(i));
        inputs.emplace_back(name, pcm);
    };
    make("full-scale square", [](size_t i) { return (i / 20) % 2 ? 32767 : -32768; });
    make("Nyquist", [](size_t i) { return i % 2 ? 32767 : -32768; });
    make("clicks", [](size_t i) { return i % 701 == 0 ? 32767 : 0; });
    make("positive DC", [](size_t) { return 32767; });
    make("negative DC", [](size_t) { return -32768; });
    make("DC step", [](size_t i) { return i < n / 2 ? 0 : -32768; });
    make("random", [&](size_t) { return static_cast<int>(random() % 65536) - 32768; });
    make("random bursts", [&](size_t i) { return (i / 300) % 3 ? 0 : static_cast<int>(random() % 65536) - 32768; });
    make("one LSB", [](size_t i) { return i % 3 == 0 ? 1 : 0; });
    for (const auto& [name, pcm] : inputs) {
        const auto blocks = EncodeAll(pcm);
        TImcDecoder decoder;
        std::vector<int16_t> out;
        EXPECT_EQ(decoder.Decode(blocks, out), TImcDecodeStatus::Ok) << name;
        EXPECT_EQ(out.size(), blocks.size() / 64 * 256) << name;
    }
    EXPECT_EQ(log.Count(), 0);
}

TEST(ImcDecoder, RefusesPartsOfBlocksAndSurvivesGarbage)
{
    TImcDecoder decoder;
    std::vector<int16_t> out;
    EXPECT_EQ(decoder.Decode({}, out), TImcDecodeStatus::NotWholeBlocks);
    EXPECT_EQ(decoder.Decode(std::vector<uint8_t>(65, 0), out), TImcDecodeStatus::NotWholeBlocks);
    EXPECT_TRUE(out.empty());

    // Garbage from a peer: every block still gives its 256 samples (silence where refused).
    av_log_set_level(AV_LOG_QUIET);
    std::mt19937 random(3);
    std::vector<uint8_t> garbage(64 * 200);
    for (auto& b : garbage)
        b = static_cast<uint8_t>(random());
    const auto status = decoder.Decode(garbage, out);
    av_log_set_level(AV_LOG_INFO);
    EXPECT_NE(status, TImcDecodeStatus::NotWholeBlocks);
    EXPECT_EQ(out.size(), 200u * 256);
    EXPECT_GT(decoder.Rejected(), 0u);

    // And the decoder goes on with good blocks afterwards.
    std::vector<int16_t> good;
    EXPECT_EQ(decoder.Decode(EncodeAll(Tone(500, 8000, 4096)), good), TImcDecodeStatus::Ok);
}

TEST(ImcDecoder, APeerSendingBadChunksCannotFillTheLog)
{
    test::LogCapture log;
    TImcDecoder decoder;
    std::vector<int16_t> out;
    av_log_set_level(AV_LOG_QUIET);
    std::mt19937 random(5);
    std::vector<uint8_t> garbage(64 * 4);
    for (int i = 0; i < 1000; ++i) {
        decoder.Decode(std::vector<uint8_t>(63, 0), out);
        for (auto& b : garbage)
            b = static_cast<uint8_t>(random());
        decoder.Decode(garbage, out);
    }
    av_log_set_level(AV_LOG_INFO);
    EXPECT_GT(decoder.Rejected(), 0u);
    EXPECT_LE(log.Lines().size(), 2 * TWarningLimiter::kBurst);
}

} // namespace
} // namespace vlk
