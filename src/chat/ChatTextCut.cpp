#include "chat/ChatTextCut.h"

#include "base/Gbk.h"
#include "chat/CharacterReference.h"
#include "chat/Emotion.h"

namespace vlk {
namespace {

bool IsLead(char c) { return static_cast<unsigned char>(c) >= 0x81 && static_cast<unsigned char>(c) <= 0xFE; }

bool IsCodeCharacter(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The length of the markup that starts at gbk[at], or 0 for a plain character. Markup characters
// are ASCII, and ASCII never stands in the second byte of a GBK character, except for letters and
// braces; so tags and references can be found byte by byte, codes only from a character's start.
size_t MarkupLength(std::string_view gbk, size_t at)
{
    if (gbk[at] == '<') {
        size_t gt = at + 1;
        while (gt < gbk.size() && gbk[gt] != '>' && gbk[gt] != '<')
            ++gt;
        return gt < gbk.size() && gbk[gt] == '>' ? gt + 1 - at : 0;
    }
    if (gbk[at] == '&') {
        const auto reference = ReadCharacterReference(gbk, at);
        return reference ? reference->length : 0;
    }
    constexpr size_t kCode = TEmotion::kIdLength + 2;
    if (gbk[at] == '{' && at + kCode <= gbk.size() && gbk[at + kCode - 1] == '}') {
        for (size_t i = at + 1; i < at + kCode - 1; ++i)
            if (!IsCodeCharacter(gbk[i]))
                return 0;
        return kCode;
    }
    return 0;
}

} // namespace

std::string CutChatText(std::string_view utf8, size_t maxBytes)
{
    std::string gbk = Utf8ToGbk(utf8);
    const size_t end = GbkPrefix(gbk, maxBytes).size();
    size_t at = 0;
    while (at < end) {
        if (IsLead(gbk[at])) {
            at += 2;
            continue;
        }
        const size_t markup = MarkupLength(gbk, at);
        if (at + markup > end)
            break;
        at += markup ? markup : 1;
    }
    gbk.resize(at);
    return gbk;
}

} // namespace vlk
