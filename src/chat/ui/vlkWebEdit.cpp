/*
 * Turns the rich-text editor's contents into a chat message and decides what Return and Enter do.
 * ChatMsg walks the document block by block and builds Text, Break and Picture pieces, then hands
 * them with emotion_ to ChatMsgFromPieces. Each Picture piece takes its source from an image's
 * name, which is the FileOrg that InsertEmotion stored there. keyPressEvent sends either to
 * SendMessage or to InsertLineBreak, and SendMessage clears the editor only when OnSendMsg returns
 * true.
 */
#include "chat/ui/vlkWebEdit.h"

#include "chat/EditorMessage.h"
#include "chat/Emotion.h"
#include "chat/FrameChatRules.h"

#include <QKeyEvent>
#include <QMenu>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>

#include <vector>

namespace vlk {

// The context menu is parented to the editor, so Qt deletes it with the editor. Each action only
// calls the matching editor method, and the finished menu is stored in PopupMenu.
TvlkWebEdit::TvlkWebEdit(const TEmotion* emotion, QWidget* parent) : TqmrWebEdit(parent), emotion_(emotion)
{
    menu_ = new QMenu(this);
    menu_->addAction("剪切(&T)", this, [this] { CutSelection(); });
    menu_->addAction("复制(&C)", this, [this] { CopySelection(); });
    menu_->addAction("粘贴(&P)", this, [this] { PasteClipboard(); });
    menu_->addAction("删除(&D)", this, [this] { DeleteSelection(); });
    menu_->addSeparator();
    menu_->addAction("全选(&A)", this, [this] { SelectAll(); });
    PopupMenu = menu_;
}

std::string TvlkWebEdit::ChatMsg() const
{
    std::vector<TEditorPiece> pieces;
    // Splits a text run at line separators, putting a Break between the parts and turning
    // non-breaking spaces into plain spaces. Empty parts add no Text piece. For example "a",
    // separator, separator, "b" gives Text a, Break, Break, Text b.
    auto addText = [&pieces](const QString& text) {
        // The copy is needed because replace changes the string in place and text is a const
        // reference.
        const QStringList lines = QString(text).replace(QChar::Nbsp, ' ').split(QChar::LineSeparator);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                pieces.push_back({TEditorPiece::Break, {}});
            if (!lines[i].isEmpty())
                pieces.push_back({TEditorPiece::Text, lines[i].toStdString()});
        }
    };
    // Every block after the first is preceded by a Break, so a paragraph end and an inserted line
    // separator come out the same way.
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (block != document()->begin())
            pieces.push_back({TEditorPiece::Break, {}});
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (!format.isImageFormat()) {
                addText(fragment.text());
                continue;
            }
            const std::string source = format.toImageFormat().name().toStdString();
            // Qt may merge adjacent images that share one format into a single fragment, so each
            // object replacement character adds its own Picture with the same source.
            for (QChar c : fragment.text())
                if (c == QChar::ObjectReplacementCharacter)
                    pieces.push_back({TEditorPiece::Picture, source});
        }
    }
    return ChatMsgFromPieces(pieces, emotion_);
}

void TvlkWebEdit::SendMessage()
{
    // An empty message or an unset OnSendMsg sends nothing and leaves the text in place.
    const std::string message = ChatMsg();
    if (!message.empty() && OnSendMsg && OnSendMsg(message, Font()))
        ClearAll();
}

void TvlkWebEdit::InsertLineBreak()
{
    // A line separator keeps the break inside the current block, and ChatMsg's addText turns it
    // back into a Break.
    textCursor().insertText(QString(QChar::LineSeparator));
}

void TvlkWebEdit::InsertEmotion(const TEmotionInfo& face)
{
    QTextImageFormat picture;
    // The image name carries FileOrg, and ChatMsg reads it back as the Picture piece's source.
    picture.setName(QString::fromStdString(face.FileOrg));
    picture.setToolTip(QString::fromStdString(face.tip));
    textCursor().insertImage(picture);
    setFocus();
}

void TvlkWebEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        TqmrWebEdit::keyPressEvent(event);
        return;
    }
    event->accept();
    // When OnSendMsg is unset, Return always inserts a line break, whatever EnterSend and Ctrl
    // say.
    if (EnterSends(EnterSend, event->modifiers().testFlag(Qt::ControlModifier)) && OnSendMsg)
        SendMessage();
    else
        InsertLineBreak();
}

} // namespace vlk
