// The room's audio format record: Base64 text to WAVEFORMATEX and back, with the MP3 default for
// an empty text and the PCM fallback for anything that is no whole record.
#include "media/audio/AudioFormat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vlk {
namespace {

// Both texts are whole Base64 records; the second test checks that parsing each one and calling
// Text() gives back the same string.
constexpr const char* kImcText = "AQQBAIA+AACgDwAAQAACAAAA";
// Decodes to the same format the empty text gives, so the MP3 default and its explicit text are
// interchangeable.
constexpr const char* kMp3Text = "VQABACJWAACgDwAAAQAAAAwAAQACAAAAaAABAHEF";

TEST(AudioFormat, TextsGiveTheirFormats)
{
    const std::vector<uint8_t> shortExtra = {0x01, 0x04, 0x01, 0x00, 0x80, 0x3E, 0x00, 0x00, 0xA0, 0x0F,
                                             0x00, 0x00, 0x40, 0x00, 0x02, 0x00, 0x02, 0x00, 0x07};
    // A whole IMC record with one byte appended. The case expects Imc, so bytes past the record
    // are ignored rather than rejected.
    std::vector<uint8_t> trailing = TAudioFormat::Imc().Record();
    trailing.push_back(0x99);
    struct Case {
        const char* what;
        std::string text;
        TAudioFormat expected;
    } cases[] = {
        {"room format", kImcText, TAudioFormat::Imc()},
        {"empty", "", TAudioFormat::Mp3()},
        {"MP3 text", kMp3Text, TAudioFormat::Mp3()},
        {"bytes after the record", Base64Encode(trailing), TAudioFormat::Imc()},
        {"not Base64", "not a format!", TAudioFormat::Pcm()},
        {"cut quad", std::string(kImcText).substr(0, 22), TAudioFormat::Pcm()},
        {"blank inside", "AQQBAIA+ AACgDwAAQAACAAAA", TAudioFormat::Pcm()},
        {"padding inside", "AQ==AIA+AACgDwAAQAACAAAA", TAudioFormat::Pcm()},
        {"too short", std::string(kImcText).substr(0, 20), TAudioFormat::Pcm()},
        {"extra size beyond the bytes", Base64Encode(shortExtra), TAudioFormat::Pcm()},
    };
    // Each failure gives Pcm, not Mp3, because only an empty text takes the MP3 default. The
    // 22-character cut leaves a partial quad. The 20-character cut is valid Base64 of 15 bytes,
    // fewer than the 18 that the 24-character room text holds.
    for (const auto& c : cases)
        EXPECT_EQ(TAudioFormat::FromText(c.text), c.expected) << c.what;
}

TEST(AudioFormat, FieldsAndTextsOfTheKnownFormats)
{
    const TAudioFormat imc = TAudioFormat::FromText(kImcText);
    EXPECT_EQ(imc.Tag(), 0x0401);
    EXPECT_EQ(imc.Channels(), 1);
    EXPECT_EQ(imc.SamplesPerSec(), 16000u);
    EXPECT_EQ(imc.AvgBytesPerSec(), 4000u);
    EXPECT_EQ(imc.BlockAlign(), 64);
    EXPECT_EQ(imc.BitsPerSample(), 2);
    EXPECT_TRUE(imc.Extra().empty());
    EXPECT_TRUE(imc.IsImc());
    EXPECT_EQ(imc.Text(), kImcText);

    const TAudioFormat mp3 = TAudioFormat::FromText("");
    EXPECT_EQ(mp3.Tag(), 0x0055);
    EXPECT_EQ(mp3.SamplesPerSec(), 22050u);
    EXPECT_EQ(mp3.Extra().size(), 12u);
    EXPECT_FALSE(mp3.IsImc());
    EXPECT_EQ(mp3.Text(), kMp3Text);

    // "!" is not Base64, so the PCM fallback applies. Its derived fields follow from the base
    // ones: block align is 2 channels × 16 bits / 8 = 4 bytes, and 44100 × 4 = 176400 bytes per
    // second.
    const TAudioFormat pcm = TAudioFormat::FromText("!");
    EXPECT_EQ(pcm.Tag(), 1);
    EXPECT_EQ(pcm.Channels(), 2);
    EXPECT_EQ(pcm.SamplesPerSec(), 44100u);
    EXPECT_EQ(pcm.BitsPerSample(), 16);
    EXPECT_EQ(pcm.BlockAlign(), 4);
    EXPECT_EQ(pcm.AvgBytesPerSec(), 176400u);
}

TEST(AudioFormat, OnlyTheRoomFormOfImcHasACodec)
{
    // IsImc needs the exact room form: the same tag in stereo, or at 8000 Hz, is not IMC.
    EXPECT_TRUE(TAudioFormat(0x0401, 1, 16000, 4000, 64, 2).IsImc());
    EXPECT_FALSE(TAudioFormat(0x0401, 2, 16000, 8000, 128, 2).IsImc());
    EXPECT_FALSE(TAudioFormat(0x0401, 1, 8000, 2000, 64, 2).IsImc());
    // 0x10000 extra bytes cannot be counted by the record's 16-bit extra-size field, so
    // construction throws.
    EXPECT_THROW(TAudioFormat(1, 1, 8000, 16000, 2, 16, std::vector<uint8_t>(0x10000)), std::invalid_argument);
}

TEST(AudioFormat, Base64RoundTripsAndRefusesWhatIsNotBase64)
{
    // Lengths 0 to 7 cover each remainder mod 3, so encodings with no, one and two padding
    // characters all round-trip.
    for (size_t n = 0; n < 8; ++n) {
        std::vector<uint8_t> bytes(n);
        for (size_t i = 0; i < n; ++i)
            bytes[i] = static_cast<uint8_t>(0xF0 + 7 * i);
        const std::string text = Base64Encode(bytes);
        EXPECT_EQ(text.size() % 4, 0u);
        EXPECT_EQ(Base64Decode(text), bytes) << text;
    }
    // Rejected: lengths that are not a multiple of four, three or four padding characters, padding
    // before data, a newline and a non-ASCII byte.
    for (const char* bad : {"A", "AB=", "A===", "====", "AB=C", "AB\nC", "ABC\xC3"})
        EXPECT_FALSE(Base64Decode(bad).has_value()) << bad;
}

} // namespace
} // namespace vlk
