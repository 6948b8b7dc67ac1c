/*
 * Reads one HTML character reference starting at an '&': a numeric form is parsed in decimal or
 * hex, a named form is matched against a six-entry table, and either becomes the UTF-8 bytes of
 * its character through Utf8.
 */
#include "chat/CharacterReference.h"

#include "shell/TextHelpers.h"

#include <array>
#include <utility>

namespace vlk {
namespace {

bool IsHexDigit(char c)
{
    return IsAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool IsAlnum(char c)
{
    return IsAsciiDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

int HexValue(char c)
{
    // c | 0x20 lowercases 'A' to 'F', so both cases give 10 to 15; only hex digits reach this
    // branch.
    return IsAsciiDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10;
}

std::string Utf8(char32_t c)
{
    // NUL, UTF-16 surrogates and values beyond U+10FFFF become U+FFFD, so every result is
    // well-formed UTF-8.
    if (c == 0 || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
        c = 0xFFFD;
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // For U+4F60 this gives the bytes E4 BD A0.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

constexpr std::array<std::pair<std::string_view, char32_t>, 6> kNames = {
    {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}, {"nbsp", 0xA0}}};

} // namespace

std::optional<TCharacterReference> ReadCharacterReference(std::string_view html, size_t amp)
{
    // Longer digit runs or names are no reference a view would read either.
    constexpr size_t kMaxDigits = 8, kMaxName = 10;
    size_t i = amp + 1;
    if (i < html.size() && html[i] == '#') {
        ++i;
        const bool hex = i < html.size() && (html[i] == 'x' || html[i] == 'X');
        if (hex)
            ++i;
        const size_t digits = i;
        char32_t value = 0;
        // At most eight digits are read, which keeps value within char32_t; a ninth digit leaves i
        // on a digit rather than ';' and the reference is refused.
        while (i < html.size() && i - digits < kMaxDigits && (hex ? IsHexDigit(html[i]) : IsAsciiDigit(html[i]))) {
            value = value * (hex ? 16 : 10) + static_cast<char32_t>(hex ? HexValue(html[i]) : html[i] - '0');
            ++i;
        }
        if (i == digits || i >= html.size() || html[i] != ';')
            return std::nullopt;
        // Example: "&#x4F60;" at amp 0 ends with i at the ';' in position 7, so 8 bytes are taken.
        return TCharacterReference{i + 1 - amp, Utf8(value)};
    }
    const size_t name = i;
    // A name longer than ten characters stops on a letter, not ';', and is refused; matching
    // against the table is case-sensitive.
    while (i < html.size() && i - name < kMaxName && IsAlnum(html[i]))
        ++i;
    if (i >= html.size() || html[i] != ';')
        return std::nullopt;
    for (const auto& [known, value] : kNames)
        if (html.substr(name, i - name) == known)
            return TCharacterReference{i + 1 - amp, Utf8(value)};
    return std::nullopt;
}

} // namespace vlk
