/*
 * Turns a register text back into an integer. The text is read as hexadecimal byte pairs, and the
 * first pair serves only as the starting previous byte. Each later pair is XORed with the next
 * character of kHexCipherKey, cycling through the key, and the previous pair's raw byte is then
 * subtracted mod 255. The result must be an ASCII digit, and the digits build a decimal value,
 * which is rejected once it exceeds INT32_MAX.
 */
#include "RegisterTextDecoder.h"

#include "shell/TextCipher.h"

#include <limits>

namespace vlk::server {

namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::optional<int32_t> DecodeRegisterText(std::string_view text)
{
    // Four characters are the seed pair plus one digit pair; an odd length would leave half a
    // pair.
    if (text.size() < 4 || text.size() % 2 != 0)
        return std::nullopt;
    int64_t value = 0;
    unsigned previous = 0;
    size_t k = 0;
    for (size_t i = 0; i < text.size(); i += 2) {
        const int high = HexDigit(text[i]);
        const int low = HexDigit(text[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        const unsigned pair = static_cast<unsigned>(high * 16 + low);
        if (i > 0) {
            // Each pair is (previous + c) mod 255, XORed with the key's next character.
            const unsigned sum = pair ^ static_cast<uint8_t>(kHexCipherKey[k]);
            k = (k + 1) % kHexCipherKey.size();
            // Adding 255 keeps the unsigned subtraction from wrapping: for sum 3 and previous 10,
            // (3 + 255 - 10) % 255 = 248.
            const unsigned c = (sum + 255 - previous % 255) % 255;
            if (c < '0' || c > '9')
                return std::nullopt;
            value = value * 10 + (c - '0');
            if (value > std::numeric_limits<int32_t>::max())
                return std::nullopt;
        }
        previous = pair;
    }
    return static_cast<int32_t>(value);
}

} // namespace vlk::server
