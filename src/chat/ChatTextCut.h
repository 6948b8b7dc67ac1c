#pragma once
// A chat line too long for the room is cut where the cut breaks no markup: not inside a tag, a
// character reference or an emoticon code, which would otherwise reach every screen as broken text.
#include <cstddef>
#include <string>
#include <string_view>

namespace vlk {

// The GBK form of the line cut to at most maxBytes bytes, never splitting a character, a tag
// ("<" to the next ">"), a character reference or an emoticon code ("{" + 32 letters or digits + "}").
std::string CutChatText(std::string_view utf8, size_t maxBytes);

} // namespace vlk
