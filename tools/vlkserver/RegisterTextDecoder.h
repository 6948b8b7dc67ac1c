#pragma once
// Reads a media client's register text back into the MediaValue it was made from: the inverse of
// HexCipher over the value's decimal digits. The texts are cut to 20 characters, so only values of
// at most nine digits come back whole; the hall hands out nine-digit values for that reason.
#include <cstdint>
#include <optional>
#include <string_view>

namespace vlk::server {

// The value, or nothing for a text that is not hexadecimal pairs (the seed and at least one digit)
// of a decimal number that fits 32 bits.
std::optional<int32_t> DecodeRegisterText(std::string_view text);

} // namespace vlk::server
