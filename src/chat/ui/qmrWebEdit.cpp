/*
 * Implements the chat input editor. It keeps a TChatFont and applies it again to the whole
 * document and to the typing format whenever the font is set or the text is cleared. Of pasted or
 * dropped data, only the text part is accepted.
 */
#include "chat/ui/qmrWebEdit.h"

#include "shell/TextHelpers.h"

#include <QColor>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>

namespace vlk {

TqmrWebEdit::TqmrWebEdit(QWidget* parent) : QTextEdit(parent)
{
    setAcceptRichText(false);
    document()->setDocumentMargin(3);
    ApplyFont();
}

void TqmrWebEdit::SetFont(const TChatFont& font)
{
    font_ = font;
    ApplyFont();
}

// The whole text and whatever is typed next take the font.
void TqmrWebEdit::ApplyFont()
{
    QFont font(QString::fromStdString(font_.name));
    // A size of zero or less falls back to 9 points.
    font.setPointSize(font_.size > 0 ? font_.size : 9);
    // Style bits 0 to 3 give bold, italic, underline and strike-out; for example styleBits 5 (bits
    // 0 and 2) gives bold underlined text.
    font.setBold(BitIsSet(font_.styleBits, 0));
    font.setItalic(BitIsSet(font_.styleBits, 1));
    font.setUnderline(BitIsSet(font_.styleBits, 2));
    font.setStrikeOut(BitIsSet(font_.styleBits, 3));
    document()->setDefaultFont(font);

    QTextCharFormat format;
    format.setFont(font, QTextCharFormat::FontPropertiesAll);
    format.setForeground(QColor(QString::fromStdString(ColorToWeb(font_.colour))));
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    all.mergeCharFormat(format);
    // The current format is merged as well, so text typed at an empty or new position also takes
    // the font.
    mergeCurrentCharFormat(format);
}

void TqmrWebEdit::ClearAll()
{
    clear();
    // The font is applied again after clear(), so the emptied editor keeps the member's font and
    // colour.
    ApplyFont();
}

bool TqmrWebEdit::canInsertFromMimeData(const QMimeData* source) const
{
    return source->hasText();
}

void TqmrWebEdit::insertFromMimeData(const QMimeData* source)
{
    if (source->hasText())
        textCursor().insertText(source->text());
}

void TqmrWebEdit::contextMenuEvent(QContextMenuEvent* event)
{
    if (!ShowSurfaceMenu(event))
        QTextEdit::contextMenuEvent(event);
}

} // namespace vlk
