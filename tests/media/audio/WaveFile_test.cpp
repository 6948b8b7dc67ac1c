// WAV files for the codec tool: the files it writes read back, and a damaged file is refused with
// a reason instead of being read past its end.
#include "media/audio/WaveFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vlk {
namespace {

TEST(WaveFile, WrittenFileReadsBack)
{
    const std::vector<int16_t> samples = {0, 1, -1, 32767, -32768, 1234};
    TWaveData wave;
    std::string error;
    // MakeWave's output must parse back with PCM format tag 1 and every sample equal, including
    // both int16 extremes.
    ASSERT_TRUE(ParseWave(MakeWave(samples, 16000, 1), wave, error)) << error;
    EXPECT_EQ(wave.formatTag, 1);
    EXPECT_EQ(wave.channels, 1);
    EXPECT_EQ(wave.sampleRate, 16000u);
    EXPECT_EQ(wave.bitsPerSample, 16);
    EXPECT_EQ(wave.samples, samples);
}

TEST(WaveFile, OddChunkBeforeTheDataIsSkippedWithItsPadding)
{
    std::vector<uint8_t> bytes = MakeWave(std::vector<int16_t>{5, 6}, 8000, 1);
    const std::vector<uint8_t> list = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    // Byte 36 is where the data chunk begins, after the 12-byte RIFF header and the 24-byte fmt
    // chunk; the LIST chunk declares 3 bytes and carries one pad byte, so the parser must skip 4
    // to reach the data.
    bytes.insert(bytes.begin() + 36, list.begin(), list.end());
    TWaveData wave;
    std::string error;
    ASSERT_TRUE(ParseWave(bytes, wave, error)) << error;
    EXPECT_EQ(wave.samples, (std::vector<int16_t>{5, 6}));
}

TEST(WaveFile, DamagedFilesAreRefused)
{
    const std::vector<uint8_t> good = MakeWave(std::vector<int16_t>(10, 7), 16000, 1);
    std::vector<uint8_t> cut(good.begin(), good.end() - 1);
    std::vector<uint8_t> noRiff = good;
    noRiff[0] = 'X';
    std::vector<uint8_t> shortFormat = good;
    // Offset 16 is the fmt chunk's size field, and 8 bytes are too few to hold the format fields.
    shortFormat[16] = 8;
    std::vector<uint8_t> noData(good.begin(), good.begin() + 36);
    for (const auto& bytes : {cut, noRiff, shortFormat, noData, std::vector<uint8_t>{}}) {
        TWaveData wave;
        std::string error;
        EXPECT_FALSE(ParseWave(bytes, wave, error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(WaveFile, OtherSampleFormatsParseWithoutSamples)
{
    std::vector<uint8_t> bytes = MakeWave(std::vector<int16_t>(4, 1), 44100, 2);
    // Offsets 20 and 34 are the format tag and bits per sample; only 16-bit PCM yields samples,
    // while the header fields still parse.
    bytes[20] = 3;  // IEEE float
    bytes[34] = 32; // bits
    TWaveData wave;
    std::string error;
    ASSERT_TRUE(ParseWave(bytes, wave, error)) << error;
    EXPECT_EQ(wave.formatTag, 3);
    EXPECT_EQ(wave.channels, 2);
    EXPECT_TRUE(wave.samples.empty());
}

} // namespace
} // namespace vlk
