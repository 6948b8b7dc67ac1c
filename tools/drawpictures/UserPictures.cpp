/*
 * Draws the room user lists' pictures and writes them under Picture/User and Picture/Rate. Each
 * helper paints one image on its own ground. The mic strip goes on a magenta mask colour, and
 * heads, marks and list badges go on white as BMPs. Crowns and the entered line's badges go on
 * transparency for SaveGif. DrawUserPictures combines results with &=, so it attempts every save
 * even after one fails and returns false if any failed.
 */
#include "UserPictures.h"

#include "PictureKit.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

using namespace pictures;

namespace {

// Magenta mask colour that fills the mic strip's background and its unused slot.
const QColor kMaskKey(0xff, 0x00, 0xff);

QPainterPath StarPath(QPointF c, qreal outer, qreal inner)
{
    QPainterPath star;
    // Ten points alternate between the outer and inner radius every 36 degrees, starting straight
    // above c; point 1 sits at the inner radius, 36 degrees clockwise of the top.
    for (int i = 0; i < 10; ++i) {
        const qreal r = i % 2 ? inner : outer;
        const qreal a = -M_PI / 2 + i * M_PI / 5;
        const QPointF p = c + QPointF(r * std::cos(a), r * std::sin(a));
        i ? star.lineTo(p) : star.moveTo(p);
    }
    star.closeSubpath();
    return star;
}

void DrawMic(QPainter& p, QPointF c, const QColor& body)
{
    p.setPen(QPen(body.darker(140), 0.8));
    p.setBrush(body);
    // The capsule is 5 by 8 and runs from 6 above the centre to 2 below it.
    p.drawRoundedRect(QRectF(c.x() - 2.5, c.y() - 6, 5, 8), 2.5, 2.5);
    p.setPen(QPen(QColor(0x55, 0x5f, 0x70), 1.1, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Qt arc angles are in sixteenths of a degree: this arc runs from 200 to 340 degrees, the
    // lower curve that cups the capsule.
    p.drawArc(QRectF(c.x() - 4.5, c.y() - 3.5, 9, 8), 200 * 16, 140 * 16);
    p.drawLine(QPointF(c.x(), c.y() + 4.5), QPointF(c.x(), c.y() + 6.5));
}

// Mic pictures side by side, 16 x 16 each, on the mask colour: the list draws picture
// (state + 1) for a user on a mic and the user's own no-mic picture (0) otherwise.
QImage DrawMicStrip()
{
    const QColor kinds[] = {
        QColor(0xc8, 0xcd, 0xd6), // 0: no mic
        QColor(0xc8, 0xcd, 0xd6), // 1: unused
        QColor(0xe0, 0x4a, 0x2b), // 2: public mic
        QColor(0x2b, 0x9a, 0x4a), // 3: private, anyone
        QColor(0x2b, 0x7d, 0xe9), // 4: private, friends
        QColor(0xe9, 0xa8, 0x2b), // 5: private, on request
        QColor(0x9b, 0x59, 0xb6), // 6: paid private
        QColor(0x7f, 0x8c, 0x8d), // 7: mic queue
    };
    // Eight 16-pixel slots make a 128 by 16 strip; slot i starts at x = 16 * i, and each mic is
    // centred at its slot's middle.
    QImage strip(16 * int(std::size(kinds)), 16, QImage::Format_RGB32);
    strip.fill(kMaskKey);
    // No antialiasing hint is set, so mic edges are not blended with the mask colour.
    QPainter p(&strip);
    for (int i = 0; i < int(std::size(kinds)); ++i) {
        // Slot 1 is left as bare mask colour.
        if (i == 1)
            continue;
        DrawMic(p, QPointF(i * 16 + 8, 8), kinds[i]);
        // Slot 7 adds two short lines at x 124 to 127 in its top-right corner.
        if (i == 7) { // a small queue mark
            p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1));
            p.drawLine(QPointF(i * 16 + 12, 3), QPointF(i * 16 + 15, 3));
            p.drawLine(QPointF(i * 16 + 12, 6), QPointF(i * 16 + 15, 6));
        }
    }
    return strip;
}

QImage DrawCrownHead(const QColor& a, const QColor& b)
{
    // Opaque 32 by 32 head on white; the tile's rounded corners leave white showing.
    QImage img(32, 32, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient runs from a at the top to b at the bottom over the full height.
    QLinearGradient fill(0, 0, 0, 32);
    fill.setColorAt(0, a);
    fill.setColorAt(1, b);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(0.5, 0.5, 31, 31), 6, 6);
    QPainterPath crown;
    crown.moveTo(6, 22);
    crown.lineTo(5, 10);
    crown.lineTo(11, 15);
    crown.lineTo(16, 7);
    crown.lineTo(21, 15);
    crown.lineTo(27, 10);
    crown.lineTo(26, 22);
    crown.closeSubpath();
    p.setBrush(QColor(0xff, 0xd7, 0x4a));
    p.setPen(QPen(QColor(0xb0, 0x80, 0x10), 1));
    p.drawPath(crown);
    // The band under the crown's base uses the same gold fill and brown outline.
    p.drawRect(QRectF(6, 22, 20, 4));
    return img;
}

// The crown before the King's and Queen's entered lines: gold, with a jewel in the seat's colour.
QImage DrawCrown(const QColor& jewel)
{
    // A transparent ground lets SaveGif map everything outside the crown to its transparent index.
    QImage img(16, 16, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath crown;
    crown.moveTo(2.5, 12.5);
    crown.lineTo(1.5, 4.5);
    crown.lineTo(5.5, 8);
    crown.lineTo(8, 2.5);
    crown.lineTo(10.5, 8);
    crown.lineTo(14.5, 4.5);
    crown.lineTo(13.5, 12.5);
    crown.closeSubpath();
    p.setPen(QPen(QColor(0xb0, 0x80, 0x10), 0.9));
    p.setBrush(QColor(0xff, 0xd7, 0x4a));
    p.drawPath(crown);
    p.drawRect(QRectF(2.5, 12.5, 11, 2));
    p.setPen(Qt::NoPen);
    p.setBrush(jewel);
    // The jewel sits on the crown's lower body, centred at (8, 10).
    p.drawEllipse(QPointF(8, 10), 1.6, 1.6);
    return img;
}

QImage DrawMark(bool muted)
{
    // When muted, draws a red disc with a white cross; otherwise, a grey disc with a white eye
    // outline.
    QImage img(10, 10, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(muted ? QColor(0xd9, 0x3b, 0x30) : QColor(0x6b, 0x76, 0x85));
    p.drawEllipse(QRectF(0.5, 0.5, 9, 9));
    p.setPen(QPen(Qt::white, 1.4, Qt::SolidLine, Qt::RoundCap));
    if (muted) {
        p.drawLine(QPointF(3, 3), QPointF(7, 7));
        p.drawLine(QPointF(7, 3), QPointF(3, 7));
    } else {
        p.drawEllipse(QRectF(3, 3.8, 4, 2.4)); // a closed eye
    }
    return img;
}

// On white for the lists' bitmaps; on nothing for the entered line's GIF.
QImage DrawBadge(const QColor& a, const QColor& b, bool star, const QColor& ground)
{
    QImage img(16, 16, QImage::Format_ARGB32_Premultiplied);
    // The caller chooses the ground: white for the list BMP, and transparent so SaveGif keys the
    // outside as transparent.
    img.fill(ground);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, 16);
    fill.setColorAt(0, a);
    fill.setColorAt(1, b);
    p.setPen(QPen(b.darker(130), 0.8));
    p.setBrush(fill);
    // Star badges use a 7.5 / 3.4 star centred half a pixel low; the other badges use a 13-pixel
    // disc.
    if (star)
        p.drawPath(StarPath(QPointF(8, 8.5), 7.5, 3.4));
    else
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    return img;
}

} // namespace

bool DrawUserPictures(const QString& out)
{
    // Every picture is attempted; ok stays true only if all writes succeed.
    bool ok = SaveAs(DrawMicStrip(), out, "Picture/User/MicType.bmp", "BMP");
    ok &= SaveAs(DrawCrownHead(QColor(0x3a, 0x56, 0x87), QColor(0x24, 0x3a, 0x60)), out, "Picture/User/H_King.bmp",
                 "BMP");
    ok &= SaveAs(DrawCrownHead(QColor(0xd0, 0x5a, 0x8c), QColor(0x9c, 0x2f, 0x5e)), out, "Picture/User/H_Queen.bmp",
                 "BMP");
    ok &= SaveGif(DrawCrown(QColor(0x2b, 0x5c, 0xc8)), out, "Picture/User/King.gif");
    ok &= SaveGif(DrawCrown(QColor(0xd0, 0x3a, 0x7c)), out, "Picture/User/Queen.gif");
    ok &= SaveAs(DrawMark(false), out, "Picture/User/Stealth.bmp", "BMP");
    ok &= SaveAs(DrawMark(true), out, "Picture/User/Banned.bmp", "BMP");
    const struct {
        const char* name;
        QColor a, b;
        bool star;
    } badges[] = {
        {"游客", QColor(0xd5, 0xda, 0xe1), QColor(0xa9, 0xb1, 0xbc), false},
        {"普通会员", QColor(0x6f, 0xb3, 0xff), QColor(0x2b, 0x7d, 0xe9), false},
        {"管理员", QColor(0x7b, 0xd8, 0x8f), QColor(0x2b, 0x9a, 0x4a), true},
        {"室主", QColor(0xff, 0xd5, 0x6b), QColor(0xe9, 0x8f, 0x2b), true},
    };
    for (const auto& b : badges) {
        // The names are UTF-8 literals and become the file names in both folders.
        const QString name = QString::fromUtf8(b.name);
        // On the white ground every pixel is opaque, so the conversion to RGB32 loses nothing.
        ok &= SaveAs(DrawBadge(b.a, b.b, b.star, Qt::white).convertToFormat(QImage::Format_RGB32), out,
                     QString("Picture/User/%1.bmp").arg(name), "BMP");
        // Draws the same badge on transparency: SaveGif turns pixels under alpha 128 into the
        // transparent index and blends the edge pixels over white.
        ok &= SaveGif(DrawBadge(b.a, b.b, b.star, Qt::transparent), out, QString("Picture/Rate/%1.gif").arg(name));
    }
    return ok;
}
