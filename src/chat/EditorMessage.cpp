#include "chat/EditorMessage.h"

#include "chat/Emotion.h"
#include "shell/TextHelpers.h"

#include <string_view>

namespace vlk {
namespace {

constexpr char kBreak[] = "<BR>";

std::string PicturePath(std::string source)
{
    if (source.rfind("file://", 0) == 0)
        source.erase(0, 7);
    return source;
}

// Text as the views show it: markup characters escaped, and a blank after a blank (or a tab) kept
// as "&nbsp;" so typed spacing survives the collapsing of white space.
std::string TextMarkup(std::string_view text)
{
    std::string out;
    char previous = 0;
    for (char c : text) {
        // A tab always becomes &nbsp;, but a blank does so only after another blank. For example,
        // "a" + three blanks + "b" gives "a &nbsp;&nbsp;b", so the first blank stays plain.
        if (c == '\t' || (c == ' ' && previous == ' '))
            out += "&nbsp;";
        else
            out += EscapeHtml(std::string_view(&c, 1));
        previous = c;
    }
    return out;
}

bool IsBlank(const TEditorPiece& piece)
{
    if (piece.kind == TEditorPiece::Break)
        return true;
    return piece.kind == TEditorPiece::Text && Trim(piece.text).empty();
}

} // namespace

std::string EmotionCodeOfPicture(const std::string& source, const TEmotion* emotion)
{
    if (!emotion)
        return {};
    std::string name = PicturePath(source);
    for (char& c : name)
        if (c == '\\')
            c = '/';
    name.erase(0, name.find_last_of('/') + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return emotion->IsEmotion(name) ? name : std::string();
}

std::string ChatMsgFromPieces(const std::vector<TEditorPiece>& pieces, const TEmotion* emotion)
{
    // Breaks and whitespace-only text are skipped at both ends before anything is written. When
    // every piece is blank, the message is empty.
    size_t first = 0, last = pieces.size();
    while (first < last && IsBlank(pieces[first]))
        ++first;
    while (last > first && IsBlank(pieces[last - 1]))
        --last;
    std::string out;
    for (size_t i = first; i < last; ++i) {
        const TEditorPiece& piece = pieces[i];
        switch (piece.kind) {
        case TEditorPiece::Text: {
            std::string_view text = piece.text;
            // Only the first and last kept pieces lose their outer white space; inner pieces keep
            // theirs for TextMarkup to write.
            while (i == first && !text.empty() && IsSpace(text.front()))
                text.remove_prefix(1);
            while (i + 1 == last && !text.empty() && IsSpace(text.back()))
                text.remove_suffix(1);
            out += TextMarkup(text);
            break;
        }
        case TEditorPiece::Break: out += kBreak; break;
        case TEditorPiece::Picture: {
            const std::string code = EmotionCodeOfPicture(piece.text, emotion);
            out += code.empty() ? "<img src=\"" + EscapeHtml(PicturePath(piece.text)) + "\">" : "{" + code + "}";
            break;
        }
        }
    }
    return out;
}

} // namespace vlk
