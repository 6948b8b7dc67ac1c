/*
 * Shows a stream's figures as selectable plain text in a non-modal tool window that deletes itself
 * when closed. SetNick sets the caption, and SetFigures replaces the text and resizes the window
 * to fit it.
 */
#include "media/ui/frmStreamFigures.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vlk {

TfrmStreamFigures::TfrmStreamFigures(QWidget* parent) : QDialog(parent, Qt::Tool)
{
    setObjectName("frmStreamFigures");
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    lblFigures = new QLabel(this);
    lblFigures->setObjectName("lblFigures");
    lblFigures->setTextFormat(Qt::PlainText);
    lblFigures->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(lblFigures);
    // An empty nick gives the plain caption, so the window has a title before any nick is set.
    SetNick(QString());
}

void TfrmStreamFigures::SetNick(const QString& nick)
{
    setWindowTitle(nick.isEmpty() ? QStringLiteral("连接状况") : QStringLiteral("连接状况 - ") + nick);
}

void TfrmStreamFigures::SetFigures(const QString& figures)
{
    lblFigures->setText(figures.isEmpty() ? QStringLiteral("音视频已关闭，没有接收中的数据。") : figures);
    // The window shrinks or grows with the text, since line counts differ.
    adjustSize();
}

} // namespace vlk
