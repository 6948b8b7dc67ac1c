/*
 * Connects the camera preview's callbacks, which run on the camera's thread, to the GUI thread by
 * posting only. A new picture posts a queued update, guarded so that at most one is waiting. An
 * end posts the ended signal with its reason. paintEvent clears the guard, takes the newest
 * picture and draws it only when its size equals the widget's; otherwise it paints the idle field.
 */
#include "media/ui/PreviewPicture.h"

#include <QImage>
#include <QMetaObject>
#include <QPainter>

namespace vlk {

TPreviewPicture::TPreviewPicture(CameraDevice& camera, QWidget* parent) : QWidget(parent), preview_(camera)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(TCameraPreview::kWidth, TCameraPreview::kHeight);
    // Tells the preview what size to scale pictures to; resizeEvent keeps this in step.
    preview_.SetViewSize(width(), height());
    preview_.OnPicture = [this] {
        // One repaint waits at a time: pictures that come meanwhile replace each other in the slot.
        if (!repaintPending_.exchange(true, std::memory_order_acq_rel))
            QMetaObject::invokeMethod(this, qOverload<>(&QWidget::update), Qt::QueuedConnection);
    };
    preview_.OnEnded = [this](const std::string& reason) {
        // The reason is converted here, so the queued call carries its own copy of the text.
        QMetaObject::invokeMethod(
            this, [this, text = QString::fromStdString(reason)] { emit ended(text); }, Qt::QueuedConnection);
    };
}

TPreviewPicture::~TPreviewPicture()
{
    // The camera thread must no longer post to a widget that is going.
    preview_.Stop();
}

bool TPreviewPicture::Start(int index, std::string& error)
{
    const bool started = preview_.Start(index, error);
    // Repaints whether or not the start succeeded, so the idle text or the first picture appears.
    update();
    return started;
}

void TPreviewPicture::Stop()
{
    preview_.Stop();
    update();
}

void TPreviewPicture::SetIdleText(const QString& text)
{
    idleText_ = text;
    update();
}

void TPreviewPicture::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    preview_.SetViewSize(width(), height());
}

void TPreviewPicture::paintEvent(QPaintEvent*)
{
    // The guard is cleared before the picture is taken. A picture that arrives during this paint
    // therefore queues another repaint instead of being dropped.
    repaintPending_.store(false, std::memory_order_release);
    QPainter painter(this);
    const TPicture* picture = preview_.TakeNewest();
    // A picture scaled for an older size does not match and is not drawn; the idle field is
    // painted instead.
    if (picture && picture->width == width() && picture->height == height()) {
        // The QImage wraps the preview's pixels without copying them, with a stride of four bytes
        // per pixel.
        painter.drawImage(0, 0,
                          QImage(picture->pixels.data(), picture->width, picture->height, picture->width * 4,
                                 QImage::Format_RGB32));
        return;
    }
    painter.fillRect(rect(), QColor(0x1e, 0x26, 0x30));
    painter.setPen(QColor(0xc8, 0xd2, 0xdc));
    painter.drawText(rect().adjusted(16, 16, -16, -16), Qt::AlignCenter | Qt::TextWordWrap, idleText_);
}

} // namespace vlk
