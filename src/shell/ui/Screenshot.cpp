/*
 * Saves a picture of one window to a file and then ends the program's event loop. OfFirstWindow
 * installs an application-wide event filter that waits for the first top-level window to be shown;
 * Of takes a given window directly. Either way only one capture is scheduled, and it runs after a
 * settling delay.
 */
#include "shell/ui/Screenshot.h"

#include <QApplication>
#include <QEvent>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace vlk {
namespace {

constexpr int kSettleMs = 400; // lets the style sheet, pictures and fonts settle before the grab

} // namespace

Screenshot::Screenshot(QString file, QObject* parent) : QObject(parent), file_(std::move(file)) {}

void Screenshot::OfFirstWindow()
{
    watching_ = true;
    qApp->installEventFilter(this);
}

void Screenshot::Of(QWidget* window)
{
    // taken_ turns every later call into a no-op, so the filter and a direct call cannot both
    // capture.
    if (std::exchange(taken_, true))
        return;
    // QPointer becomes null if the window is destroyed before the timer fires; then nothing is
    // captured and exit is not called.
    QTimer::singleShot(kSettleMs, this, [this, target = QPointer<QWidget>(window)] {
        if (target)
            Capture(target);
    });
}

bool Screenshot::eventFilter(QObject* watched, QEvent* event)
{
    if (watching_ && event->type() == QEvent::Show) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // Menus and tool tips are windows too, but they are passed over.
        if (widget && widget->isWindow() && !widget->inherits("QMenu") && !widget->inherits("QToolTip")) {
            watching_ = false;
            Of(widget);
        }
    }
    // The filter never consumes the event.
    return QObject::eventFilter(watched, event);
}

void Screenshot::Capture(QWidget* window)
{
    if (window->grab().save(file_))
        std::printf("screenshot of \"%s\" written to %s\n", window->windowTitle().toUtf8().constData(),
                    file_.toUtf8().constData());
    else
        std::fprintf(stderr, "screenshot could not be written to %s\n", file_.toUtf8().constData());
    std::fflush(stdout);
    // Ends every event loop, a dialog's included.
    QCoreApplication::exit(0);
}

} // namespace vlk
