#pragma once
// Pictures of one colour, and what a widget shows pixel by pixel: for tests that a picture did or
// did not reach the screen.
#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

namespace vlk::test {

inline bool SaveColourPicture(const QString& file, const QColor& colour)
{
    QImage picture(24, 24, QImage::Format_RGB32);
    picture.fill(colour);
    return picture.save(file);
}

inline bool ShowsColour(QWidget& widget, const QColor& colour)
{
    const QImage shot = widget.grab().toImage();
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixelColor(x, y) == colour)
                return true;
    return false;
}

} // namespace vlk::test
