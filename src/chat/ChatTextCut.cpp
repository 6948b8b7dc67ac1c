#include "chat/ChatTextCut.h"

#include "base/Gbk.h"
#include "chat/CharacterReference.h"
#include "chat/Emotion.h"

namespace vlk {
namespace {

bool IsLead(char c)
{
    return static_cast<unsigned char>(c) >= 0x81 && static_cast<unsigned char>(c) <= 0xFE;
}

// The length of the markup that starts at the character gbk[at], or 0 for a plain character. The
// second byte of a GBK character is never below 0x40 ('<', '>', '&', ';', '#', digits), and one
// that is a letter or a brace comes after a leading byte, which ends any reference or code; so
// markup can be read byte by byte once it starts at a character.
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
    return TEmotion::StartsWithCode(gbk.substr(at)) ? TEmotion::kIdLength + 2 : 0;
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
