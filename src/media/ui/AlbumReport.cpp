#include "media/ui/AlbumReport.h"

#include <QDialog>
#include <QFileInfo>
#include <QFont>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <QUrl>

namespace vlk {

namespace {

// Runs clicked when the left button is released over the label's text.
class TLinkClick : public QObject {
public:
    TLinkClick(QLabel* label, std::function<void()> clicked) : QObject(label), clicked_(std::move(clicked))
    {
        label->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::MouseButtonRelease)
            return false;
        auto* label = static_cast<QLabel*>(watched);
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QRect text(0, 0, label->fontMetrics().horizontalAdvance(label->text()), label->height());
        if (mouse->button() == Qt::LeftButton && text.contains(mouse->position().toPoint()))
            clicked_();
        return false;
    }

private:
    std::function<void()> clicked_;
};

} // namespace

void SetUpReportWindow(QDialog* window, const char* name, const QString& title, int width, int height)
{
    window->setObjectName(name);
    window->setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setModal(false);
    window->setWindowTitle(title);
    window->setFixedSize(width, height);
}

void ShowReportWindow(QDialog* window, QWidget* parent)
{
    if (parent)
        CentreOverOnShow(parent, window);
    window->show();
    window->raise();
}

QLabel* AddFolderLink(QDialog* window, const QString& text, const QString& fileName, TOpenUrl open)
{
    // Plain text that the skins colour like the other links; a click anywhere on it opens.
    auto* link = new QLabel(text, window);
    link->setObjectName("lblBrowse");
    link->setTextFormat(Qt::PlainText);
    QFont font = link->font();
    font.setUnderline(true);
    link->setFont(font);
    QPalette palette = link->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::Link));
    link->setPalette(palette);
    link->setCursor(Qt::PointingHandCursor);
    link->setToolTip(QFileInfo(fileName).absolutePath());
    // Selecting the file in the folder has no portable way; the folder opens.
    new TLinkClick(link, [fileName, open = std::move(open)] {
        open(QUrl::fromLocalFile(QFileInfo(fileName).absolutePath()));
    });
    return link;
}

} // namespace vlk
