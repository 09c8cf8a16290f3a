// Pictures of the measurement side panels: the 28 tool-panel buttons, the
// three calibration buttons and the grey title line. Each glyph is drawn on a
// 100 × 100 grid and scaled to the button's 5 × size-index side.
#include "ResGen.h"

#include <QPainterPath>
#include <QtMath>

#include <functional>

namespace {

using Glyph = std::function<void(QPainter&)>;

const QColor kInk(0x33, 0x3a, 0x44);
const QColor kMark(0x2f, 0x7d, 0xd1);
const QColor kWarn(0xd1, 0x3b, 0x2f);

// Gives each glyph a fresh 5 × n square scaled so its 100-unit grid fills it: n = 10 gives 50 px
// at 0.5, n = 20 gives 100 px at 1. The 5-unit ink pen set here stays in use until a glyph changes
// it.
QImage buttonPicture(int n, const Glyph& glyph)
{
    const int side = 5 * n;
    QImage img = ResGen::canvas(side, side);
    QPainter p;
    ResGen::begin(p, img);
    p.scale(side / 100.0, side / 100.0);
    p.setPen(QPen(kInk, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    glyph(p);
    return img;
}

// Swaps in the same round pen in another colour and never restores it, so every later stroke of
// the same glyph uses it; glyphs therefore call it after their ink parts.
void accentPen(QPainter& p, const QColor& c = kMark)
{
    p.setPen(QPen(c, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

void dot(QPainter& p, QPointF c, const QColor& colour = kMark)
{
    // Saving and restoring keeps the caller's pen and brush, so a dot can sit between ink and
    // accent strokes without changing them.
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(c, 6, 6);
    p.restore();
}

// A line with a short tick across each end.
void tickedLine(QPainter& p, QPointF a, QPointF b)
{
    p.drawLine(a, b);
    const QLineF l(a, b);
    // normalVector gives a perpendicular line from a; cut to 10 units, its offset d puts a 20-unit
    // tick centred on each end. For a = (15, 50), b = (85, 50), d is (0, -10) and the first tick
    // runs from (15, 60) to (15, 40).
    QLineF normal = l.normalVector();
    normal.setLength(10);
    const QPointF d = normal.p2() - normal.p1();
    p.drawLine(a - d, a + d);
    p.drawLine(b - d, b + d);
}

void p2p(QPainter& p) { tickedLine(p, {18, 75}, {82, 25}); }

void p2l(QPainter& p)
{
    p.drawLine(15, 80, 85, 80);
    dot(p, {50, 22});
    accentPen(p);
    p.drawLine(QPointF(50, 30), QPointF(50, 74));
}

void l2l(QPainter& p)
{
    p.drawLine(15, 22, 85, 22);
    p.drawLine(15, 78, 85, 78);
    accentPen(p);
    p.drawLine(50, 30, 50, 70);
}

void angle(QPainter& p)
{
    p.drawLine(18, 80, 85, 80);
    p.drawLine(18, 80, 70, 20);
    accentPen(p);
    // Angles are in sixteenths of a degree; the box is centred on the vertex (18, 80) with radius
    // 30, and 49° is about the slanted leg's rise (60 up over 52 across), so the arc joins the two
    // legs.
    p.drawArc(QRectF(-12, 50, 60, 60), 0, 49 * 16);
}

void arc(QPainter& p)
{
    // The box centres the arc at (50, 60) with radius 35, from 20° to 160°; the dots sit near its
    // ends and at its top, e.g. 20° gives about (82.9, 48).
    p.drawArc(QRectF(15, 25, 70, 70), 20 * 16, 140 * 16);
    dot(p, {18, 48});
    dot(p, {50, 25});
    dot(p, {82, 48});
}

void parallel(QPainter& p, qreal degrees)
{
    p.save();
    p.translate(50, 50);
    p.rotate(degrees);
    p.drawLine(-38, -18, 38, -18);
    p.drawLine(-38, 18, 38, 18);
    accentPen(p);
    p.drawLine(0, -12, 0, 12);
    p.restore();
}

void polyline(QPainter& p)
{
    p.drawPolyline(QPolygonF({{12, 78}, {35, 30}, {60, 65}, {88, 20}}));
    for (QPointF c : {QPointF(12, 78), QPointF(35, 30), QPointF(60, 65), QPointF(88, 20)})
        dot(p, c);
}

void rect(QPainter& p) { p.drawRect(QRectF(16, 26, 68, 48)); }

void polygon(QPainter& p)
{
    p.drawPolygon(QPolygonF({{50, 14}, {86, 40}, {72, 84}, {28, 84}, {14, 40}}));
}

void circle3(QPainter& p)
{
    p.drawEllipse(QPointF(50, 50), 34, 34);
    dot(p, {50, 16});
    dot(p, {20.5, 67});
    dot(p, {79.5, 67});
}

void r2r(QPainter& p)
{
    p.drawEllipse(QPointF(30, 50), 20, 20);
    p.drawEllipse(QPointF(76, 50), 16, 16);
    accentPen(p);
    p.drawLine(50, 50, 60, 50);
}

void c2c(QPainter& p)
{
    p.drawEllipse(QPointF(28, 50), 18, 18);
    p.drawEllipse(QPointF(74, 50), 18, 18);
    accentPen(p);
    p.drawLine(28, 50, 74, 50);
    dot(p, {28, 50});
    dot(p, {74, 50});
}

void p2c(QPainter& p)
{
    p.drawEllipse(QPointF(62, 55), 28, 28);
    dot(p, {62, 55});
    dot(p, {14, 18});
    accentPen(p);
    p.drawLine(18, 22, 58, 51);
}

void l2c(QPainter& p)
{
    p.drawEllipse(QPointF(50, 64), 24, 24);
    p.drawLine(12, 16, 88, 16);
    dot(p, {50, 64});
    accentPen(p);
    p.drawLine(50, 22, 50, 60);
}

void text(QPainter& p)
{
    p.drawLine(22, 22, 78, 22);
    p.drawLine(50, 22, 50, 80);
    p.drawLine(38, 80, 62, 80);
}

void multiP2L(QPainter& p)
{
    p.drawLine(10, 82, 90, 82);
    accentPen(p);
    for (qreal x : {22.0, 50.0, 78.0}) {
        // The middle dot sits higher than the outer two; each drop starts 8 units below its dot,
        // past the dot's radius of 6, and stops 6 above the base line.
        const qreal y = x == 50.0 ? 22 : 40;
        dot(p, {x, y});
        p.drawLine(QPointF(x, y + 8), QPointF(x, 76));
    }
}

void deleteAll(QPainter& p)
{
    p.drawRect(QRectF(28, 32, 44, 54));
    p.drawLine(20, 24, 80, 24);
    p.drawLine(42, 16, 58, 16);
    accentPen(p, kWarn);
    p.drawLine(40, 44, 60, 74);
    p.drawLine(60, 44, 40, 74);
}

void padlock(QPainter& p, bool closed)
{
    p.drawRoundedRect(QRectF(24, 46, 52, 40), 5, 5);
    // Closed, the shackle is the upper half of an ellipse centred at y = 44, just above the body's
    // top at 46; open, it moves right and loses its first 20°, so its right leg lifts away.
    if (closed)
        p.drawArc(QRectF(32, 16, 36, 56), 0, 180 * 16);
    else
        p.drawArc(QRectF(52, 12, 36, 56), 20 * 16, 160 * 16);
    dot(p, {50, 64}, closed ? kWarn : kMark);
}

void autoEdge(QPainter& p)
{
    // A dark area meeting a light one, with the snap target on their border.
    p.save();
    // The left half is filled first without an outline; restore brings back the ink pen and empty
    // brush, so the whole square is then only outlined over it, with the ring on their border at x
    // = 50.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x8a, 0x93, 0x9e));
    p.drawRect(QRectF(14, 14, 36, 72));
    p.restore();
    p.drawRect(QRectF(14, 14, 72, 72));
    accentPen(p);
    p.drawEllipse(QPointF(50, 50), 14, 14);
    p.drawLine(50, 28, 50, 38);
    p.drawLine(50, 62, 50, 72);
}

void sign(QPainter& p, int kind)
{
    p.save();
    p.setBrush(kMark);
    p.setPen(QPen(kInk, 4));
    if (kind == 0)
        p.drawEllipse(QPointF(50, 50), 30, 30);
    else if (kind == 1)
        p.drawPolygon(QPolygonF({{50, 16}, {84, 50}, {50, 84}, {16, 50}}));
    else
        p.drawRect(QRectF(22, 22, 56, 56));
    p.setPen(QPen(Qt::white, 6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(50, 36, 50, 64);
    p.drawLine(44, 40, 50, 36);
    p.restore();
}

void lasso(QPainter& p)
{
    QPainterPath path;
    path.moveTo(30, 70);
    path.cubicTo(0, 40, 30, 10, 60, 18);
    path.cubicTo(95, 28, 90, 70, 55, 70);
    path.cubicTo(45, 70, 40, 76, 44, 88);
    p.drawPath(path);
}

void cameraBody(QPainter& p)
{
    p.drawRoundedRect(QRectF(14, 34, 72, 48), 6, 6);
    p.drawRect(QRectF(36, 24, 28, 10));
    p.drawEllipse(QPointF(50, 58), 14, 14);
}

// A camera over a small ruler: the picture with its measurements.
void screenshot(QPainter& p)
{
    p.save();
    // Together these shrink the camera to 0.8 about the grid centre and move that centre to (50,
    // 40): the lens at (50, 58) lands at (50, 46.4) and the body's bottom at 65.6, clear of the
    // ruler at y = 86.
    p.translate(50, 40);
    p.scale(0.8, 0.8);
    p.translate(-50, -50);
    cameraBody(p);
    p.restore();
    accentPen(p);
    tickedLine(p, {22, 86}, {78, 86});
}

// A floppy disk with a measured line on its label: the picture saved at full size.
void saveGraphic(QPainter& p)
{
    p.drawPolygon(QPolygonF({{16, 14}, {74, 14}, {86, 26}, {86, 86}, {16, 86}}));
    p.drawRect(QRectF(30, 14, 36, 22));
    accentPen(p);
    tickedLine(p, {30, 66}, {72, 66});
}

void lineScale(QPainter& p)
{
    tickedLine(p, {15, 50}, {85, 50});
    p.save();
    p.setPen(QPen(kMark, 3));
    // Minor ticks every 12 units from x = 27 while below 80, that is 27, 39, 51, 63 and 75, each
    // rising 10 units from the line.
    for (qreal x = 27; x < 80; x += 12)
        p.drawLine(QPointF(x, 50), QPointF(x, 40));
    p.restore();
}

void circleScale(QPainter& p)
{
    p.drawEllipse(QPointF(50, 50), 34, 34);
    accentPen(p);
    tickedLine(p, {18, 50}, {82, 50});
}

void deleteScale(QPainter& p)
{
    accentPen(p, kWarn);
    p.drawLine(26, 26, 74, 74);
    p.drawLine(74, 26, 26, 74);
}

// Maps a button number to its glyph; the case order fixes the file number each glyph is saved
// under, and every index outside 0 to 26 falls to the last glyph.
Glyph toolGlyph(int index)
{
    switch (index) {
    case 0: return p2p;
    case 1: return p2l;
    case 2: return l2l;
    case 3: return angle;
    case 4: return arc;
    case 5: return [](QPainter& p) { parallel(p, -30); };
    case 6: return [](QPainter& p) { parallel(p, 0); };
    case 7: return [](QPainter& p) { parallel(p, 90); };
    case 8: return polyline;
    case 9: return rect;
    case 10: return polygon;
    case 11: return circle3;
    case 12: return r2r;
    case 13: return c2c;
    case 14: return p2c;
    case 15: return l2c;
    case 16: return text;
    case 17: return multiP2L;
    case 18: return deleteAll;
    case 19: return [](QPainter& p) { padlock(p, true); };
    case 20: return [](QPainter& p) { padlock(p, false); };
    case 21: return autoEdge;
    case 22: return [](QPainter& p) { sign(p, 0); };
    case 23: return [](QPainter& p) { sign(p, 1); };
    case 24: return [](QPainter& p) { sign(p, 2); };
    case 25: return lasso;
    case 26: return screenshot;
    default: return saveGraphic;
    }
}

} // namespace

void addPanelPictures(QList<ResPicture>& out)
{
    for (int i = 0; i < 28; ++i) {
        const Glyph glyph = toolGlyph(i);
        // The index is filled in first and the size placeholder appended afterwards, because arg
        // would otherwise replace both %1 markers at once; i = 3 gives "MeasureForm/btn_3_%1.png",
        // which size index 12 later turns into "MeasureForm/btn_3_12.png".
        out << ResPicture{QStringLiteral("MeasureForm/btn_%1_").arg(i) + QStringLiteral("%1.png"), true,
                          [glyph](int n) { return buttonPicture(n, glyph); }};
    }
    out << ResPicture{QStringLiteral("ScaleSet/btn_line_%1.png"), true,
                      [](int n) { return buttonPicture(n, lineScale); }}
        << ResPicture{QStringLiteral("ScaleSet/btn_circle_%1.png"), true,
                      [](int n) { return buttonPicture(n, circleScale); }}
        << ResPicture{QStringLiteral("ScaleSet/btn_del_%1.png"), true,
                      [](int n) { return buttonPicture(n, deleteScale); }}
        << ResPicture{QStringLiteral("MeasureForm/line.png"), false,
                      [](int) { return ResGen::canvas(10, 1, QColor(0x9b, 0x9b, 0x9b)); }};
}
