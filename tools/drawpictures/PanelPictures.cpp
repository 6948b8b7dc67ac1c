/*
 * Draws 16-pixel panel glyphs and saves each one to the file named in a table. Each glyph function
 * draws in a 16-unit space, and Render creates the image and scales it to the requested size. The
 * table reuses the same glyphs with different colours: light for the video panel, the accent
 * colour for the room, and kDim for its off states. The off versions draw the base glyph first,
 * then a slash over it.
 */
#include "PanelPictures.h"

#include "PictureKit.h"

#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <cmath>

using namespace pictures;

namespace {

// Drawn on a 16-unit square.
using Glyph = void (*)(QPainter&, const QColor&);

const QColor kLight(0xf2, 0xf5, 0xf9);
const QColor kRecord(0xf0, 0x3e, 0x3e);
// kOff is the red used for the slash and the speaker's cross; kRecord is the record dot.
const QColor kOff(0xff, 0x5a, 0x4f);
const QColor kDim(0x7d, 0x8b, 0x9e);

QPen Stroke(const QColor& c, qreal w = 1.5)
{
    return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Scaling by size/16 keeps glyph coordinates in 16 units at any size; the default of 16 gives a
// factor of 1.
QImage Render(Glyph draw, const QColor& colour, int size = 16)
{
    QImage img = NewImage(size, size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 16.0, size / 16.0);
    draw(p, colour);
    return img;
}

// A slash across a glyph: the thing is off.
void Slash(QPainter& p)
{
    // A wide, dark, translucent line goes under the red one, so the slash stays visible on a glyph
    // of the same colour.
    p.setPen(Stroke(QColor(0, 0, 0, 110), 3.2));
    p.drawLine(QPointF(2.5, 2.5), QPointF(13.5, 13.5));
    p.setPen(Stroke(kOff, 1.8));
    p.drawLine(QPointF(2.5, 2.5), QPointF(13.5, 13.5));
}

void Camera(QPainter& p, const QColor& c)
{
    QPainterPath body;
    body.addRoundedRect(QRectF(1.5, 4.5, 13, 9), 2, 2);
    QPainterPath bump;
    bump.addRoundedRect(QRectF(5, 2.5, 6, 3), 1, 1);
    QPainterPath lens;
    lens.addEllipse(QPointF(8, 9), 2.8, 2.8);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // The body and top bump are merged, and a 2.8-radius lens hole is cut out. The 1.5-radius dot
    // drawn next leaves a ring-shaped gap around the lens.
    p.drawPath(body.united(bump).subtracted(lens));
    p.drawEllipse(QPointF(8, 9), 1.5, 1.5);
}

void RecordIdle(QPainter& p, const QColor& c)
{
    p.setPen(Stroke(c, 1.4));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(8, 8), 6, 6);
    p.setPen(Qt::NoPen);
    p.setBrush(kRecord);
    p.drawEllipse(QPointF(8, 8), 3.6, 3.6);
}

void Recording(QPainter& p, const QColor& c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kRecord);
    p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
    p.setBrush(c);
    p.drawRoundedRect(QRectF(5.5, 5.5, 5, 5), 1, 1);
}

void VideoCamera(QPainter& p, const QColor& c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRoundedRect(QRectF(1, 4, 10, 8), 1.8, 1.8);
    QPainterPath lens;
    lens.moveTo(11.5, 7);
    lens.lineTo(15, 4.8);
    lens.lineTo(15, 11.2);
    lens.lineTo(11.5, 9);
    lens.closeSubpath();
    p.drawPath(lens);
}

void VideoOff(QPainter& p, const QColor& c)
{
    VideoCamera(p, c);
    Slash(p);
}

void Speaker(QPainter& p, const QColor& c)
{
    QPainterPath horn;
    horn.moveTo(1.5, 6);
    horn.lineTo(4.5, 6);
    horn.lineTo(8.5, 2.5);
    horn.lineTo(8.5, 13.5);
    horn.lineTo(4.5, 10);
    horn.lineTo(1.5, 10);
    horn.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(horn);
}

void SpeakerOn(QPainter& p, const QColor& c)
{
    Speaker(p, c);
    p.setPen(Stroke(c, 1.3));
    p.setBrush(Qt::NoBrush);
    // The two nested arcs span -55 to +55 degrees on the right, giving sound waves beside the
    // horn.
    p.drawArc(QRectF(7, 5, 5, 6), -55 * 16, 110 * 16);
    p.drawArc(QRectF(7, 2.5, 8, 11), -55 * 16, 110 * 16);
}

void SpeakerOff(QPainter& p, const QColor& c)
{
    Speaker(p, c);
    p.setPen(Stroke(kOff, 1.6));
    p.drawLine(QPointF(10.5, 6), QPointF(14.5, 10));
    p.drawLine(QPointF(14.5, 6), QPointF(10.5, 10));
}

void Cross(QPainter& p, const QColor& c)
{
    p.setPen(Stroke(c, 2));
    p.drawLine(QPointF(4, 4), QPointF(12, 12));
    p.drawLine(QPointF(12, 4), QPointF(4, 12));
}

// An arrow curling back: the panel returns to its place.
void Back(QPainter& p, const QColor& c)
{
    p.setPen(Stroke(c, 1.7));
    p.setBrush(Qt::NoBrush);
    QPainterPath curl;
    curl.moveTo(4, 6);
    curl.lineTo(10, 6);
    curl.cubicTo(14.5, 6, 14.5, 13, 10, 13);
    curl.lineTo(6, 13);
    p.drawPath(curl);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    QPainterPath head;
    head.moveTo(1.5, 6);
    head.lineTo(5.5, 2.5);
    head.lineTo(5.5, 9.5);
    head.closeSubpath();
    p.drawPath(head);
}

void Microphone(QPainter& p, const QColor& c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRoundedRect(QRectF(5.5, 1.5, 5, 8.5), 2.5, 2.5);
    p.setPen(Stroke(c, 1.3));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(3.2, 4, 9.6, 8.5), 200 * 16, 140 * 16);
    p.drawLine(QPointF(8, 12.5), QPointF(8, 14.5));
    p.drawLine(QPointF(5.5, 14.5), QPointF(10.5, 14.5));
}

void MicrophoneOff(QPainter& p, const QColor& c)
{
    Microphone(p, c);
    Slash(p);
}

void Wrench(QPainter& p, const QColor& c)
{
    p.setPen(Stroke(c, 2.4));
    p.drawLine(QPointF(3.5, 12.5), QPointF(9, 7));
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    QPainterPath head;
    head.addEllipse(QPointF(10.8, 5.2), 3.8, 3.8);
    QPainterPath jaw;
    jaw.addRect(QRectF(10.2, 0.5, 5.5, 3.6));
    // The jaw rectangle is rotated 45 degrees about the head's centre (10.8, 5.2) and cut out of
    // the circle, leaving the wrench's open jaw.
    jaw = QTransform().translate(10.8, 5.2).rotate(45).translate(-10.8, -5.2).map(jaw);
    p.drawPath(head.subtracted(jaw));
}

} // namespace

bool DrawPanelPictures(const QString& out)
{
    // Record_1 uses the idle glyph and Record_0 the recording one. SpeakerOn is listed both for
    // Audio and Vol_Open.
    const struct {
        const char* file;
        Glyph draw;
        QColor colour;
    } glyphs[] = {
        {"Picture/AV/Capture.png", Camera, kLight},
        {"Picture/AV/Record_1.png", RecordIdle, kLight},
        {"Picture/AV/Record_0.png", Recording, kLight},
        {"Picture/AV/Video_1.png", VideoCamera, kLight},
        {"Picture/AV/Video_0.png", VideoOff, kLight},
        {"Picture/AV/Audio_1.png", SpeakerOn, kLight},
        {"Picture/AV/Audio_0.png", SpeakerOff, kLight},
        {"Picture/AV/Close.png", Cross, kLight},
        {"Picture/AV/Return.png", Back, kLight},
        {"Picture/Room/Video.png", VideoCamera, kAccent},
        {"Picture/Room/Audio.png", SpeakerOn, kAccent},
        {"Picture/Room/Manage.png", Wrench, kAccent},
        {"Picture/Room/Vol_Open.png", SpeakerOn, kAccent},
        {"Picture/Room/Vol_Close.png", SpeakerOff, kDim},
        {"Picture/Room/Mic_Open.png", Microphone, kAccent},
        {"Picture/Room/Mic_Close.png", MicrophoneOff, kDim},
    };
    bool ok = true;
    // &= keeps going after a failed save, so every file is still attempted.
    for (const auto& g : glyphs)
        ok &= Save(Render(g.draw, g.colour), out, g.file);
    return ok;
}
