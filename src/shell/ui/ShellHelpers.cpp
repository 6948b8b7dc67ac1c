/*
 * GUI helpers shared by the shell windows: cutting and loading pictures, message boxes that do not
 * block and free themselves, and centring a box over its owner. The centring is done by a small
 * event-filter object parented to the box, so it lives and dies with the box and acts on every
 * show.
 */
#include "shell/ui/ShellHelpers.h"

#include "shell/vlkChatCFG.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFile>
#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QWidget>

namespace vlk {

namespace {

class TCentreOnShow : public QObject {
public:
    // The box is the filter's parent, so the filter is destroyed with it. The owner is held
    // through a QPointer, so centring stops once the owner is gone.
    TCentreOnShow(QWidget* owner, QWidget* box) : QObject(box), owner_(owner) { box->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // By Show the frame size is final. With the owner at (100, 100) sized 400x300 and a box of
        // 201x100, the box moves to (200, 200).
        if (event->type() == QEvent::Show && owner_) {
            auto* box = static_cast<QWidget*>(watched);
            const QRect o = owner_->frameGeometry();
            const QSize b = box->frameGeometry().size();
            // Halves rounded toward zero.
            box->move(o.x() + o.width() / 2 - b.width() / 2, o.y() + o.height() / 2 - b.height() / 2);
        }
        // Always returns false, so the show goes on as usual.
        return false;
    }

private:
    QPointer<QWidget> owner_;
};

} // namespace

QList<QPixmap> CutStrip(const QString& file, int size, bool masked)
{
    QList<QPixmap> pictures;
    if (!QFile::exists(file))
        return pictures;
    QImage strip(file);
    if (strip.isNull())
        return pictures;
    strip = strip.convertToFormat(QImage::Format_ARGB32);
    if (masked) {
        // The key is the top-left pixel's full ARGB value; only pixels exactly equal to it become
        // fully transparent.
        const QRgb key = strip.pixel(0, 0);
        for (int y = 0; y < strip.height(); ++y)
            for (int x = 0; x < strip.width(); ++x)
                if (strip.pixel(x, y) == key)
                    strip.setPixel(x, y, qRgba(0, 0, 0, 0));
    }
    // For example, a strip 70 wide with size 16 gives four pictures, and the last 6 columns are
    // dropped. Each picture is at most size pixels high.
    for (int x = 0; x + size <= strip.width(); x += size)
        pictures << QPixmap::fromImage(strip.copy(x, 0, size, std::min(size, strip.height())));
    return pictures;
}

void AddPngToList(QList<QPixmap>& list, const QString& file)
{
    QPixmap picture;
    // A file that fails to load leaves a null picture, which is still appended.
    if (QFile::exists(file))
        picture.load(file);
    list.append(picture);
}

void SetButtonPicture(QToolButton* button, const QString& file)
{
    QPixmap picture;
    if (QFile::exists(file) && picture.load(file))
        button->setIcon(QIcon(picture));
}

void CentreOverOnShow(QWidget* owner, QWidget* box)
{
    new TCentreOnShow(owner, box);
}

void AskYesNo(QWidget* owner, QMessageBox::Icon icon, const QString& title, const QString& text,
              std::function<void(bool yes)> answer)
{
    auto* box = new QMessageBox(icon, title, text, QMessageBox::Yes | QMessageBox::No, owner);
    box->setObjectName("bsSkinMessage2");
    // The box deletes itself when closed, which also removes its centring filter.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->button(QMessageBox::Yes)->setText("是");
    box->button(QMessageBox::No)->setText("否");
    CentreOverOnShow(owner, box);
    QObject::connect(box, &QMessageBox::finished, box,
                     [answer = std::move(answer)](int result) { answer(result == QMessageBox::Yes); });
    // open() shows the box window-modal and returns at once, unlike exec().
    box->open();
}

void ShowNotice(QWidget* owner, QMessageBox::Icon icon, const QString& text)
{
    auto* box = new QMessageBox(icon, "提示", text, QMessageBox::Ok, owner);
    box->setObjectName("bsSkinMessage1");
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->button(QMessageBox::Ok)->setText("确定");
    CentreOverOnShow(owner, box);
    box->open();
}

bool OpenRecharge(const TvlkChatCFG& cfg, int32_t userId, int32_t roomId)
{
    // Returns whether the desktop handler accepted the address.
    return QDesktopServices::openUrl(QUrl(QString::fromStdString(cfg.RechargeAddress(userId, roomId))));
}

} // namespace vlk
