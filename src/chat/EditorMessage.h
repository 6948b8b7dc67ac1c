#pragma once
// The chat editor's content as the message that is sent: text escaped, line and paragraph breaks
// as "<BR>", emoticon pictures back to their codes "{id}", blanks and breaks at both ends dropped.
// The widget walks its document into pieces; the markup rules live here.
#include <string>
#include <vector>

namespace vlk {

class TEmotion;

struct TEditorPiece {
    enum Kind { Text, Break, Picture };
    Kind kind = Text;
    std::string text; // Text: the characters; Picture: the picture's source as the document holds it
};

// emotion may be null: every picture is then kept as a picture tag of its file.
std::string ChatMsgFromPieces(const std::vector<TEditorPiece>& pieces, const TEmotion* emotion);

// The code of an emoticon picture source ("file://" and folders allowed): its file name without the
// extension when the catalogue knows it, else empty.
std::string EmotionCodeOfPicture(const std::string& source, const TEmotion* emotion);

} // namespace vlk
