#pragma once
// Character references in chat HTML ("&amp;", "&#97;", "&#x4F60;"): what a view would show for
// them, so that text is checked and filtered as it is seen rather than as it is spelt.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vlk {

struct TCharacterReference {
    size_t length = 0; // bytes of html taken, from '&' to ';'
    std::string text;  // the character, UTF-8
};

// The reference at html[amp] == '&': a decimal or hexadecimal number, or one of the names our
// editor and the views write (amp, lt, gt, quot, apos, nbsp), ended by ';'. Numbers that name no
// character stand for U+FFFD. Nothing when the '&' starts no reference.
std::optional<TCharacterReference> ReadCharacterReference(std::string_view html, size_t amp);

} // namespace vlk
