/*
 * Paints one 220 by 180 picture in code and hands it to SaveAs with the relative name
 * Picture/AV/VideoBack.bmp and format BMP, and DrawAVPictures returns SaveAs's result unchanged.
 * DrawVideoBack lays down a dark vertical gradient, then a translucent radial spotlight centred at
 * 42% of the height, then a camera and an eighth note in semi-transparent colours.
 */
#include "AVPictures.h"

#include "PictureKit.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

using namespace pictures;

namespace {

// A dim stage: a soft spotlight on a dark floor with a camera and a note in it, quiet enough that a
// row of empty panels does not shout.
QImage DrawVideoBack()
{
    constexpr int w = 220, h = 180;
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient floor(0, 0, 0, h);
    floor.setColorAt(0, QColor(0x1c, 0x23, 0x30));
    floor.setColorAt(1, QColor(0x0f, 0x13, 0x1b));
    // The floor gradient covers every pixel of the alpha-less RGB32 image, whose memory starts
    // uninitialised, so it must be painted before anything else.
    p.fillRect(img.rect(), floor);
    QRadialGradient spot(QPointF(w / 2.0, h * 0.42), w * 0.55);
    spot.setColorAt(0, QColor(0x3a, 0x4a, 0x63, 150));
    spot.setColorAt(1, QColor(0x3a, 0x4a, 0x63, 0));
    p.fillRect(img.rect(), spot);

    const QColor glyph(0x8d, 0xa2, 0xc0, 170);
    p.setPen(Qt::NoPen);
    p.setBrush(glyph);
    // The body spans x 76 to 124 and the lens reaches 144, so camera and lens together sit centred
    // on 110, half the width.
    const QRectF body(w / 2.0 - 34, h * 0.42 - 18, 48, 36);
    p.drawRoundedRect(body, 7, 7);
    QPainterPath lens;
    lens.moveTo(body.right() + 3, body.center().y() - 6);
    lens.lineTo(body.right() + 20, body.top() + 2);
    lens.lineTo(body.right() + 20, body.bottom() - 2);
    lens.lineTo(body.right() + 3, body.center().y() + 6);
    lens.closeSubpath();
    p.drawPath(lens);
    p.setBrush(QColor(0x1c, 0x23, 0x30));
    p.drawEllipse(body.center(), 10, 10);
    p.setBrush(WithAlpha(kAccentLight, 200));
    p.drawEllipse(body.center(), 5, 5);

    // An eighth note above the camera.
    p.setBrush(WithAlpha(kAccentLight, 190));
    const QPointF head(body.left() + 4, body.top() - 14);
    p.drawEllipse(head, 6, 4.5);
    p.setPen(QPen(WithAlpha(kAccentLight, 190), 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(head + QPointF(5.5, 0), head + QPointF(5.5, -24));
    p.drawLine(head + QPointF(5.5, -24), head + QPointF(14, -17));
    return img;
}

} // namespace

bool DrawAVPictures(const QString& out)
{
    return SaveAs(DrawVideoBack(), out, "Picture/AV/VideoBack.bmp", "BMP");
}
