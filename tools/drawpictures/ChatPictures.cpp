/*
 * Draws the room window's small pictures as vector paths and saves each under Picture/Room/. Every
 * glyph function paints on an imagined 20-unit square, and Render scales the painter so the same
 * drawing fills a 20- or 16-pixel image, as the table in DrawChatPictures asks. Die draws the dice
 * straight in 32-pixel units and shares DiePips with the Game glyph. Each save's result is folded
 * into one flag, so every picture is attempted and the caller gets false if any save failed.
 */
#include "ChatPictures.h"

#include "PictureKit.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

using namespace pictures;

namespace {

// The glyphs share one ink and a few warm accents, drawn on a 20-unit square.
const QColor kInk(0x3d, 0x5a, 0x80);
const QColor kWarm(0xf0, 0x8c, 0x2e);
const QColor kRose(0xe6, 0x49, 0x80);
const QColor kGold(0xf2, 0xb7, 0x05);
const QColor kLeaf(0x37, 0xa2, 0x4b);

using Glyph = void (*)(QPainter&);

// The scale is size/20: a 16-pixel glyph gets 0.8, so the centre point (10, 10) lands on pixel (8,
// 8) and strokes thin by the same factor.
QImage Render(Glyph draw, int size)
{
    QImage img = NewImage(size, size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 20.0, size / 20.0);
    draw(p);
    return img;
}

// Round caps and joins keep short strokes from looking clipped at these sizes; the width is in
// 20-unit space, so 1.6 becomes 1.28 pixels at 16.
QPen Stroke(const QColor& c, qreal w = 1.6)
{
    return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Gradient coordinates go through the painter's scale just as the shapes do, so top and bottom are
// given in glyph units.
QLinearGradient Down(qreal top, qreal bottom, const QColor& a, const QColor& b)
{
    QLinearGradient g(0, top, 0, bottom);
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    return g;
}

// A bold "A" over a colour bar.
void Font(QPainter& p)
{
    // Outer outline of the letter with its legs and crossbar; the triangle below is cut out of it
    // with subtracted, so the counter above the crossbar shows the background.
    QPainterPath a;
    a.moveTo(3.2, 14.5);
    a.lineTo(8.6, 2.5);
    a.lineTo(11.4, 2.5);
    a.lineTo(16.8, 14.5);
    a.lineTo(14.2, 14.5);
    a.lineTo(12.9, 11.4);
    a.lineTo(7.1, 11.4);
    a.lineTo(5.8, 14.5);
    a.closeSubpath();
    QPainterPath hole;
    hole.moveTo(8.0, 9.2);
    hole.lineTo(12.0, 9.2);
    hole.lineTo(10.0, 4.6);
    hole.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawPath(a.subtracted(hole));
    // Horizontal three-stop gradient across the bar's width, rose at x 2 through warm to gold at x
    // 18.
    QLinearGradient bar(2, 0, 18, 0);
    bar.setColorAt(0, kRose);
    bar.setColorAt(0.5, kWarm);
    bar.setColorAt(1, kGold);
    p.setBrush(bar);
    p.drawRoundedRect(QRectF(2.5, 16, 15, 2.6), 1.3, 1.3);
}

void Emotion(QPainter& p)
{
    p.setPen(QPen(QColor(0xd9, 0x8c, 0x00), 1.1));
    QRadialGradient skin(QPointF(8, 7), 12);
    skin.setColorAt(0, QColor(0xff, 0xe8, 0x6e));
    skin.setColorAt(1, QColor(0xfa, 0xb4, 0x1e));
    p.setBrush(skin);
    p.drawEllipse(QPointF(10, 10), 8.3, 8.3);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x5a, 0x36, 0x10));
    p.drawEllipse(QPointF(7.2, 8), 1.2, 1.6);
    p.drawEllipse(QPointF(12.8, 8), 1.2, 1.6);
    p.setPen(Stroke(QColor(0x5a, 0x36, 0x10), 1.4));
    p.setBrush(Qt::NoBrush);
    // Qt angles are sixteenths of a degree, counter-clockwise from three o'clock: a start of 205
    // and a span of 130 end at 335 and pass 270, the bottom, so the arc is a smile.
    p.drawArc(QRectF(5.6, 7.2, 8.8, 7.2), 205 * 16, 130 * 16);
}

// A speech bubble with a small star: a playful word.
void Funword(QPainter& p)
{
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(1.8, 2.5, 16.4, 11.5), 4, 4);
    QPainterPath tail;
    tail.moveTo(5, 13);
    tail.lineTo(4, 18);
    tail.lineTo(9.5, 13);
    tail.closeSubpath();
    p.setPen(QPen(QColor(0x7b, 0x3f, 0xb8), 1.2));
    p.setBrush(Down(2, 14, QColor(0xc9, 0xa7, 0xf2), QColor(0x98, 0x64, 0xe0)));
    // Uniting bubble and tail before drawing gives one outline, so no pen line crosses where the
    // tail joins.
    p.drawPath(bubble.united(tail));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    QPainterPath star;
    // Ten points 36 degrees apart starting straight up, alternating radius 4 and 1.6 around (10,
    // 8.4); the first is (10, 4.4), the top tip of a five-pointed star.
    for (int i = 0; i < 10; ++i) {
        const qreal r = i % 2 ? 1.6 : 4.0;
        const qreal angle = -M_PI / 2 + i * M_PI / 5;
        const QPointF pt(10 + r * std::cos(angle), 8.4 + r * std::sin(angle));
        i ? star.lineTo(pt) : star.moveTo(pt);
    }
    star.closeSubpath();
    p.drawPath(star);
}

void Flower(QPainter& p)
{
    p.setPen(Stroke(kLeaf, 1.5));
    // The stem is drawn first: the two lower petals reach down to y 12.8, past the stem's top at
    // 11, and hide its end.
    p.drawLine(QPointF(10, 11), QPointF(10, 18.5));
    p.setPen(Qt::NoPen);
    p.setBrush(kLeaf);
    QPainterPath leaf;
    leaf.moveTo(10, 16);
    leaf.quadTo(13.5, 12.5, 16, 14.2);
    leaf.quadTo(13.6, 17.4, 10, 16);
    p.drawPath(leaf);
    p.setBrush(Down(1, 13, QColor(0xff, 0x8f, 0xb1), QColor(0xe0, 0x31, 0x6b)));
    // Five petals of radius 2.9 on a circle of 3.6 round (10, 7), 72 degrees apart from the top;
    // the gold centre painted afterwards covers where they overlap.
    for (int i = 0; i < 5; ++i) {
        const qreal angle = -M_PI / 2 + i * 2 * M_PI / 5;
        p.drawEllipse(QPointF(10 + 3.6 * std::cos(angle), 7 + 3.6 * std::sin(angle)), 2.9, 2.9);
    }
    p.setBrush(kGold);
    p.drawEllipse(QPointF(10, 7), 2.2, 2.2);
}

void RoomNotify(QPainter& p)
{
    QPainterPath horn;
    horn.moveTo(2.5, 7.5);
    horn.lineTo(6, 7.5);
    horn.lineTo(13, 3);
    horn.lineTo(13, 16);
    horn.lineTo(6, 11.5);
    horn.lineTo(2.5, 11.5);
    horn.closeSubpath();
    p.setPen(QPen(kInk.darker(115), 1.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Down(3, 16, QColor(0x6e, 0xa8, 0xf5), kAccentDeep));
    p.drawPath(horn);
    p.setPen(Stroke(kWarm, 1.5));
    p.setBrush(Qt::NoBrush);
    // Both arcs are centred on three o'clock, spanning -55 to 55 and -50 to 50 degrees, so two
    // sound waves open rightwards beside the horn's mouth at x 13.
    p.drawArc(QRectF(12.5, 6, 4.5, 7), -55 * 16, 110 * 16);
    p.drawArc(QRectF(13, 3.5, 6, 12), -50 * 16, 100 * 16);
    p.setPen(Stroke(kInk, 1.5));
    p.drawLine(QPointF(5.5, 12), QPointF(7, 17));
}

// Two arrows chasing each other around a coin.
void Exchange(QPainter& p)
{
    p.setPen(QPen(QColor(0xc9, 0x8a, 0x00), 1));
    p.setBrush(Down(5, 15, QColor(0xff, 0xe0, 0x66), kGold));
    p.drawEllipse(QPointF(10, 10), 4.2, 4.2);
    p.setPen(Stroke(QColor(0x9a, 0x62, 0x00), 1.2));
    p.drawLine(QPointF(10, 7.6), QPointF(10, 12.4));
    p.setPen(Stroke(kLeaf, 1.7));
    p.setBrush(Qt::NoBrush);
    // Two 130-degree arcs on one circle of radius 8, starting at 30 and 210 degrees, leave
    // 50-degree gaps where the arrowheads sit.
    p.drawArc(QRectF(2, 2, 16, 16), 30 * 16, 130 * 16);
    p.drawArc(QRectF(2, 2, 16, 16), 210 * 16, 130 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(kLeaf);
    QPainterPath head1;
    head1.moveTo(17.8, 5.0);
    head1.lineTo(17.9, 9.6);
    head1.lineTo(13.8, 7.4);
    head1.closeSubpath();
    p.drawPath(head1);
    // Each point of head2 is a point of head1 reflected through (10, 10), for example (17.8, 5)
    // becomes (2.2, 15), so the second arrow mirrors the first.
    QPainterPath head2;
    head2.moveTo(2.2, 15.0);
    head2.lineTo(2.1, 10.4);
    head2.lineTo(6.2, 12.6);
    head2.closeSubpath();
    p.drawPath(head2);
}

// A broom sweeping.
void Clear(QPainter& p)
{
    p.setPen(Stroke(QColor(0x9c, 0x6b, 0x3a), 1.7));
    p.drawLine(QPointF(16.5, 2), QPointF(10.5, 10));
    QPainterPath bristles;
    bristles.moveTo(8.2, 8.4);
    bristles.lineTo(12.6, 11.6);
    bristles.lineTo(9.6, 18);
    bristles.lineTo(2.2, 12.6);
    bristles.closeSubpath();
    p.setPen(QPen(QColor(0xc7, 0x7d, 0x00), 1));
    p.setBrush(Down(8, 18, QColor(0xff, 0xd5, 0x4f), QColor(0xf5, 0x9f, 0x00)));
    p.drawPath(bristles);
    p.setPen(Stroke(QColor(0xc7, 0x7d, 0x00), 0.9));
    p.drawLine(QPointF(6.2, 12.3), QPointF(4.6, 14.4));
    p.drawLine(QPointF(8.6, 13.7), QPointF(7.0, 16.2));
    p.setPen(Qt::NoPen);
    p.setBrush(kRose);
    p.drawRoundedRect(QRectF(7.6, 7.6, 5.6, 2.4), 1, 1);
}

void Set(QPainter& p)
{
    QPainterPath gear;
    const int teeth = 8;
    // Sixteen steps of 22.5 degrees alternate tip radius 8.4 and root radius 6.2, each adding two
    // points 0.17 radians to either side, so the eight teeth and the gaps between them have flat
    // ends.
    for (int i = 0; i < teeth * 2; ++i) {
        const qreal a0 = (i * M_PI) / teeth;
        const qreal r = i % 2 ? 6.2 : 8.4;
        const QPointF pt(10 + r * std::cos(a0 - 0.17), 10 + r * std::sin(a0 - 0.17));
        const QPointF pt2(10 + r * std::cos(a0 + 0.17), 10 + r * std::sin(a0 + 0.17));
        i ? gear.lineTo(pt) : gear.moveTo(pt);
        gear.lineTo(pt2);
    }
    gear.closeSubpath();
    QPainterPath hole;
    hole.addEllipse(QPointF(10, 10), 2.6, 2.6);
    p.setPen(QPen(kInk.darker(120), 0.9));
    p.setBrush(Down(2, 18, QColor(0x8f, 0xa6, 0xc2), QColor(0x51, 0x6b, 0x8c)));
    p.drawPath(gear.subtracted(hole));
}

// An open book with a ribbon: the level explanation.
void Readme(QPainter& p)
{
    p.setPen(QPen(kInk, 1.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath left;
    left.moveTo(10, 5);
    left.cubicTo(7.5, 3.4, 4.5, 3.4, 1.8, 4.4);
    left.lineTo(1.8, 16);
    left.cubicTo(4.5, 15, 7.5, 15, 10, 16.8);
    left.closeSubpath();
    QPainterPath right;
    right.moveTo(10, 5);
    right.cubicTo(12.5, 3.4, 15.5, 3.4, 18.2, 4.4);
    right.lineTo(18.2, 16);
    right.cubicTo(15.5, 15, 12.5, 15, 10, 16.8);
    right.closeSubpath();
    p.setBrush(QColor(0xe8, 0xf1, 0xfd));
    p.drawPath(left);
    p.setBrush(QColor(0xd6, 0xe6, 0xfb));
    p.drawPath(right);
    p.setPen(Stroke(QColor(0x8a, 0xa4, 0xc6), 0.9));
    for (qreal y : {7.5, 10.0, 12.5}) {
        p.drawLine(QPointF(3.8, y), QPointF(8, y + 0.3));
        p.drawLine(QPointF(12, y + 0.3), QPointF(16.2, y));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(kRose);
    QPainterPath ribbon;
    ribbon.moveTo(13.5, 3.6);
    ribbon.lineTo(16, 3.6);
    ribbon.lineTo(16, 9);
    ribbon.lineTo(14.75, 7.8);
    ribbon.lineTo(13.5, 9);
    ribbon.closeSubpath();
    p.drawPath(ribbon);
}

// Pips sit on a three-by-three grid 27% in from each edge of face; on the Game face, 15 wide from
// 2.5, the columns fall at 6.55, 10 and 13.45. Any value outside 1 to 5 takes the default branch
// and draws six, and a lone pip is drawn 1.5 times larger.
void DiePips(QPainter& p, const QRectF& face, int value, qreal pip, const QColor& colour)
{
    const qreal l = face.left() + face.width() * 0.27, m = face.center().x(), r = face.right() - face.width() * 0.27;
    const qreal t = face.top() + face.height() * 0.27, c = face.center().y(), b = face.bottom() - face.height() * 0.27;
    std::vector<QPointF> at;
    switch (value) {
    case 1: at = {{m, c}}; break;
    case 2: at = {{l, t}, {r, b}}; break;
    case 3: at = {{l, t}, {m, c}, {r, b}}; break;
    case 4: at = {{l, t}, {r, t}, {l, b}, {r, b}}; break;
    case 5: at = {{l, t}, {r, t}, {m, c}, {l, b}, {r, b}}; break;
    default: at = {{l, t}, {r, t}, {l, c}, {r, c}, {l, b}, {r, b}}; break;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    for (const QPointF& point : at)
        p.drawEllipse(point, value == 1 ? pip * 1.5 : pip, value == 1 ? pip * 1.5 : pip);
}

void Game(QPainter& p)
{
    p.setPen(QPen(QColor(0xa8, 0x1c, 0x3c), 1));
    p.setBrush(Down(2, 18, QColor(0xff, 0x6b, 0x8a), QColor(0xd6, 0x1f, 0x4b)));
    p.drawRoundedRect(QRectF(2.5, 2.5, 15, 15), 3.6, 3.6);
    DiePips(p, QRectF(2.5, 2.5, 15, 15), 5, 1.3, Qt::white);
}

void Recharge(QPainter& p)
{
    p.setPen(QPen(QColor(0xc9, 0x8a, 0x00), 1));
    p.setBrush(Down(2, 18, QColor(0xff, 0xe5, 0x7a), kGold));
    // Coin, then a Y with a crossbar in brown lines, then a green badge with a white plus at the
    // top right, drawn last so it overlaps the coin.
    p.drawEllipse(QPointF(9, 10.5), 7, 7);
    p.setPen(Stroke(QColor(0x9a, 0x62, 0x00), 1.4));
    p.drawLine(QPointF(6.6, 7.4), QPointF(9, 10.2));
    p.drawLine(QPointF(11.4, 7.4), QPointF(9, 10.2));
    p.drawLine(QPointF(9, 10.2), QPointF(9, 14.2));
    p.drawLine(QPointF(6.8, 11.2), QPointF(11.2, 11.2));
    p.setPen(Qt::NoPen);
    p.setBrush(kLeaf);
    p.drawEllipse(QPointF(15.5, 4.5), 4, 4);
    p.setPen(Stroke(Qt::white, 1.5));
    p.drawLine(QPointF(15.5, 2.6), QPointF(15.5, 6.4));
    p.drawLine(QPointF(13.6, 4.5), QPointF(17.4, 4.5));
}

// The floating buttons' 16-pixel pictures, drawn on the same 20-unit square.
void FloatClear(QPainter& p)
{
    p.setPen(QPen(QColor(0xb0, 0x3a, 0x2e), 1.1));
    p.setBrush(Down(3, 17, QColor(0xff, 0x9a, 0x8b), QColor(0xe8, 0x59, 0x4a)));
    // Translate and rotate apply only to the tilted block; restore returns to the plain 20-unit
    // space so the base line stays level.
    p.save();
    p.translate(10, 10);
    p.rotate(-40);
    p.drawRoundedRect(QRectF(-7.5, -3.8, 15, 7.6), 2, 2);
    p.setBrush(QColor(0xf1, 0xf3, 0xf5));
    // The light strip over the left 5.5 units of the same rect, drawn in the rotated space, marks
    // one end of the block.
    p.drawRoundedRect(QRectF(-7.5, -3.8, 5.5, 7.6), 2, 2);
    p.restore();
    p.setPen(Stroke(kInk, 1.3));
    p.drawLine(QPointF(3, 18), QPointF(17, 18));
}

void FloatScroll(QPainter& p)
{
    p.setPen(Stroke(kAccentDeep, 2));
    p.drawLine(QPointF(10, 2.5), QPointF(10, 13));
    p.drawLine(QPointF(5.5, 9), QPointF(10, 13.5));
    p.drawLine(QPointF(14.5, 9), QPointF(10, 13.5));
    p.drawLine(QPointF(4, 17.2), QPointF(16, 17.2));
}

void FloatLock(QPainter& p)
{
    p.setPen(Stroke(QColor(0x6b, 0x7c, 0x93), 2));
    p.setBrush(Qt::NoBrush);
    // The upper half-ellipse from 0 to 180 degrees forms the shackle; the two short lines carry
    // its ends down into the body drawn next.
    p.drawArc(QRectF(6, 2.5, 8, 9), 0, 180 * 16);
    p.drawLine(QPointF(6, 7), QPointF(6, 9));
    p.drawLine(QPointF(14, 7), QPointF(14, 9));
    p.setPen(QPen(QColor(0xb0, 0x7a, 0x00), 1));
    p.setBrush(Down(8, 18, QColor(0xff, 0xd9, 0x5c), QColor(0xf2, 0xa9, 0x00)));
    p.drawRoundedRect(QRectF(3.5, 8.5, 13, 9.5), 2, 2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x7a, 0x4e, 0x00));
    p.drawEllipse(QPointF(10, 12.4), 1.5, 1.5);
    p.drawRect(QRectF(9.4, 12.4, 1.2, 3));
}

QImage Die(int value)
{
    // Dice skip Render and draw straight in 32-pixel units.
    QImage img = NewImage(32, 32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(WithAlpha(QColor(0x30, 0x20, 0x10), 45));
    // The shadow comes first, offset one unit right and two down from the face at 1.5 and drawn
    // with low alpha, so the face covers all but its lower-right edge.
    p.drawRoundedRect(QRectF(2.5, 3.5, 28, 28), 6, 6);
    p.setPen(QPen(QColor(0xc9, 0xbd, 0xae), 1));
    QLinearGradient face(0, 1, 0, 30);
    face.setColorAt(0, Qt::white);
    face.setColorAt(1, QColor(0xf1, 0xea, 0xe0));
    p.setBrush(face);
    const QRectF square(1.5, 1.5, 28, 28);
    p.drawRoundedRect(square, 6, 6);
    DiePips(p, square, value, 2.6, value == 1 ? QColor(0xd6, 0x1f, 0x4b) : QColor(0x2b, 0x2b, 0x33));
    return img;
}

} // namespace

bool DrawChatPictures(const QString& out)
{
    // Toolbar glyphs render at 20 pixels; the last three, for the floating buttons, render at 16.
    const struct {
        const char* file;
        Glyph draw;
        int size;
    } glyphs[] = {
        {"Font.png", Font, 20},
        {"Emotion.png", Emotion, 20},
        {"Funword.png", Funword, 20},
        {"Flower.png", Flower, 20},
        {"RoomNotify.png", RoomNotify, 20},
        {"Exchange.png", Exchange, 20},
        {"Clear.png", Clear, 20},
        {"Set.png", Set, 20},
        {"Readme.png", Readme, 20},
        {"Game.png", Game, 20},
        {"Recharge.png", Recharge, 20},
        {"Clear_1.png", FloatClear, 16},
        {"Scroll.png", FloatScroll, 16},
        {"Lock.png", FloatLock, 16},
    };
    bool ok = true;
    // The bitwise &= keeps the loop going after a failed save and leaves ok false from then on.
    for (const auto& g : glyphs)
        ok &= Save(Render(g.draw, g.size), out, QString("Picture/Room/") + g.file);
    for (int value = 1; value <= 6; ++value)
        ok &= Save(Die(value), out, QString("Picture/Room/Dice%1.png").arg(value));
    return ok;
}
