#include "chat/ui/qmrWebView.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

namespace vlk {
namespace {

// The class of a line: the first class attribute of its leading div; empty for other fragments.
QString LineClass(const QString& html)
{
    static const QRegularExpression div(R"re(^\s*<div\s+class\s*=\s*"([^"]*)")re",
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = div.match(html);
    return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace

TqmrWebView::TqmrWebView(QWidget* parent) : TqmrWebBrowser(parent)
{
    setReadOnly(true);
    setUndoRedoEnabled(false);
}

void TqmrWebView::SetCssFile(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return;
    cssFile_ = file;
    document()->setDefaultStyleSheet(QString::fromUtf8(f.readAll()));
    formats_.clear();
}

// Inserting HTML into a block keeps the block's format, so the format a line's class gives its
// div is worked out once in a scratch document and set on the line's block.
const TqmrWebView::TLineFormat& TqmrWebView::LineFormat(const QString& className)
{
    if (auto it = formats_.constFind(className); it != formats_.constEnd())
        return it.value();
    QTextDocument scratch;
    scratch.setDefaultStyleSheet(document()->defaultStyleSheet());
    scratch.setHtml(QString("<div class=\"%1\">x</div>").arg(className.toHtmlEscaped()));
    const QTextBlock block = scratch.begin();
    return formats_.insert(className, {block.blockFormat(), block.charFormat()}).value();
}

void TqmrWebView::AppendHTML(const std::string& html, bool scroll)
{
    if (limit_.Append()) {
        TqmrWebBrowser::ClearAll();
        Emptied();
    }
    const QString line = QString::fromStdString(html);
    const TLineFormat& format = LineFormat(LineClass(line));

    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::End);
    if (document()->isEmpty()) {
        cursor.setBlockFormat(format.block);
        cursor.setBlockCharFormat(format.chars);
    } else {
        cursor.insertBlock(format.block, format.chars);
    }
    const int start = cursor.position();
    cursor.insertHtml(line);
    // A break that ends a line adds nothing in a browser; here it would add an empty row.
    if (document()->characterAt(cursor.position() - 1) == QChar::LineSeparator && cursor.position() > start)
        cursor.deletePreviousChar();
    cursor.setBlockFormat(format.block);
    cursor.endEditBlock();

    QStringList pictures;
    for (QTextBlock block = document()->findBlock(start); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat chars = it.fragment().charFormat();
            if (chars.isImageFormat())
                pictures << chars.toImageFormat().name();
        }
    if (!pictures.isEmpty())
        LinePictures(pictures);
    if (scroll)
        ScrollToEnd();
}

void TqmrWebView::ClearAll()
{
    TqmrWebBrowser::ClearAll();
    limit_.Clear();
    Emptied();
}

} // namespace vlk
