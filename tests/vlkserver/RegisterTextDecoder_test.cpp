// The media server reads the register texts the media clients build back into MediaValues.
#include "RegisterTextDecoder.h"

#include "media/transport/ControlMessages.h"
#include "shell/TextCipher.h"

#include <gtest/gtest.h>

#include <string>

using namespace vlk;
using vlk::server::DecodeRegisterText;

namespace {

// Every seed, including those whose pairs wrap past 255, gives the value back.
TEST(RegisterTextDecoderTest, ReadsBackHexCipherUnderEverySeed)
{
    for (int32_t value : {100000000, 999999999, 123456789, 5, 0}) {
        for (unsigned seed = 0; seed < 256; ++seed) {
            const std::string text = HexCipher(std::to_string(value), seed);
            ASSERT_EQ(DecodeRegisterText(text), value) << text;
        }
    }
}

// What the clients send: the text cut to 20 characters, the seed and nine digits.
TEST(RegisterTextDecoderTest, ReadsTheClientsRegisterTextOfNineDigitValues)
{
    for (int32_t value : {100000000, 987654321, 999999999}) {
        const std::string text = RegisterText(value);
        ASSERT_EQ(text.size(), 20u);
        EXPECT_EQ(DecodeRegisterText(text), value);
    }
}

TEST(RegisterTextDecoderTest, RefusesWhatNoDecimalValueGives)
{
    const std::string tooLarge = HexCipher("2147483648", 7);
    const std::string minus = HexCipher("-5", 7);
    const std::string letter = HexCipher("12a4", 7);
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"seed alone", "3f"},
        {"odd length", "3f3"},
        {"not hexadecimal", "3fzz"},
        {"over 32 bits", tooLarge},
        {"a sign", minus},
        {"a letter among the digits", letter},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeRegisterText(c.text), std::nullopt) << c.name;
}

} // namespace
