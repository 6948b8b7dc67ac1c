#include "chat/ui/qmrWebBrowser.h"

#include <QScrollBar>
#include <QTextDocument>

namespace vlk {

TqmrWebBrowser::TqmrWebBrowser(QWidget* parent) : QTextBrowser(parent)
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
    document()->setDocumentMargin(2);
    // Long words and links without blanks break anywhere rather than widen the view.
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    ApplyBodyStyle();
}

void TqmrWebBrowser::setBackground(const QString& file)
{
    background_ = file;
    ApplyBodyStyle();
}

void TqmrWebBrowser::setBgcolor(const QString& colour)
{
    bgcolor_ = colour;
    ApplyBodyStyle();
}

// The view's own sheet on top of the skin: the document's style sheet is written for the body
// colour, whatever colours the skin gives text boxes.
void TqmrWebBrowser::ApplyBodyStyle()
{
    QString sheet = QString("QTextBrowser { color: #2b2b2b; background-color: %1;").arg(bgcolor_);
    if (!background_.isEmpty())
        sheet += QString(" background-image: url(\"%1\");").arg(background_);
    setStyleSheet(sheet + " }");
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void TqmrWebBrowser::ClearAll()
{
    clear();
}

void TqmrWebBrowser::ScrollToEnd()
{
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void TqmrWebBrowser::contextMenuEvent(QContextMenuEvent* event)
{
    if (!ShowSurfaceMenu(event))
        QTextBrowser::contextMenuEvent(event);
}

} // namespace vlk
