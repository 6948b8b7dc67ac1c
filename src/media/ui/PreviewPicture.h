#pragma once
// TPreviewPicture: the set-up tool's live camera picture. It owns the camera preview, which scales
// each picture on the camera's thread; the GUI thread only paints the newest one, asking for one
// repaint at a time. With no picture it shows a dark field with a line of text.
#include "media/video/CameraPreview.h"

#include <QString>
#include <QWidget>

#include <atomic>

namespace vlk {

class TPreviewPicture : public QWidget {
    Q_OBJECT
public:
    // Thread: GUI. Locks: none.
    explicit TPreviewPicture(CameraDevice& camera, QWidget* parent = nullptr);
    ~TPreviewPicture() override;

    // Thread: GUI. Locks: none.
    bool Start(int index, std::string& error);
    void Stop();
    // The text shown while there is no picture.
    void SetIdleText(const QString& text);
    // Thread: any. Locks: none.
    uint64_t Pictures() const { return preview_.Pictures(); }

signals:
    // The camera stopped by itself.
    void ended(const QString& reason);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    TCameraPreview preview_;
    QString idleText_;
    std::atomic<bool> repaintPending_{false};
};

} // namespace vlk
