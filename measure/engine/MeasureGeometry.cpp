/*
 * Supplies the overlay's drawing helpers, plane geometry on pixel points, mouse hit tests with
 * fixed pixel tolerances, and the repaint areas of shapes. Full-image lines take their length from
 * g_fImageWidth and g_fImageHeight, and fitRectInView reads g_fViewWidth and g_fViewHeight. The
 * update functions send rectangles or regions to g_pRepaintWidget and do nothing while it is null;
 * the add functions only append rectangles for the caller to send. Label layouts are kept in one
 * process-wide cache that drawTextBox creates on first use and that is deleted when the
 * application object goes away.
 */
#include "MeasureGeometry.h"

#include "MeasureModule.h"

#include <QFont>
#include <QCoreApplication>
#include <QHash>
#include <QLineF>
#include <QPainter>
#include <QPolygon>
#include <QRegion>
#include <QStaticText>
#include <QTextOption>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr double kPi = 3.1415926535;

// Truncation toward zero, held inside the int range so that a huge
// coordinate (a nearly straight circle) cannot overflow.
int truncInt(double v)
{
    // Non-finite input gives 0 and anything beyond the int range saturates. Examples: -2.7 gives
    // -2, 3e9 gives 2147483647.
    if (!std::isfinite(v))
        return 0;
    const double t = std::trunc(v);
    if (t >= 2147483647.0)
        return 2147483647;
    if (t <= -2147483648.0)
        return -2147483647 - 1;
    return int(t);
}

// acos of a cosine that rounding may have pushed just outside [-1, 1].
float safeAcosDegrees(float cosine)
{
    // Example: a cosine of 1.0000001 from rounding is clamped to 1 and gives 0 degrees instead of
    // NaN.
    const float c = std::max(-1.0f, std::min(1.0f, cosine));
    return float(std::acos(double(c)) * 180.0 / kPi);
}

// Angle at vertex B in degrees from the squared sides by the law of cosines. Example: AB² 9, BC²
// 16, AC² 25 give cosine 0 and 90 degrees. Any side under 0.01 px, i.e. coinciding points, gives
// 0.
float vertexAngleFromSquares(float ab2, float bc2, float ac2)
{
    if (std::fabs(ab2) < 1e-4f || std::fabs(bc2) < 1e-4f || std::fabs(ac2) < 1e-4f)
        return 0.0f;
    const float denominator = 2.0f * std::sqrt(ab2) * std::sqrt(bc2);
    return safeAcosDegrees((ab2 + bc2 - ac2) / denominator);
}

struct LabelTextCache
{
    QFont font;
    QHash<QPair<QString, int>, QStaticText> texts;
};

// The pointer lives in a function-local static, so only drawTextBox creates the cache and only
// dropLabelTextCache removes it.
LabelTextCache*& labelTextCache()
{
    static LabelTextCache* cache = nullptr;
    return cache;
}

void dropLabelTextCache()
{
    delete labelTextCache();
    labelTextCache() = nullptr;
}

// Filled with the painter's current brush and outlined with its pen.
void drawTriangle(QPainter* painter, QPoint p0, QPoint p1, QPoint p2)
{
    QPolygon triangle;
    triangle << p0 << p1 << p2;
    painter->drawPolygon(triangle);
}

} // namespace

// ---- Painter routines -------------------------------------------------------

void savePenBrush(QPainter* painter, QPen& pen, QBrush& brush)
{
    pen = painter->pen();
    brush = painter->brush();
}

void restorePenBrush(QPainter* painter, const QPen& pen, const QBrush& brush)
{
    // Brush first, then pen; drawDimensionArrow uses the pair to undo its thin pen and solid fill.
    painter->setBrush(brush);
    painter->setPen(pen);
}

void drawThickPoint(QPainter* painter, QPoint p)
{
    const QPen old = painter->pen();
    QPen thick = old;
    // Two pixels wider than the current pen; a pen of width 0 becomes 2.
    thick.setWidth(old.width() + 2);
    painter->setPen(thick);
    painter->drawPoint(p);
    painter->setPen(old);
}

void drawSmallCross(QPainter* painter, QPoint p)
{
    // Arms reach 5 px each way, an 11 px cross.
    painter->drawLine(p.x() - 5, p.y(), p.x() + 5, p.y());
    painter->drawLine(p.x(), p.y() - 5, p.x(), p.y() + 5);
}

void drawLine(QPainter* painter, QPoint a, QPoint b)
{
    painter->drawLine(QLine(a, b));
}

void drawDashLine(QPainter* painter, QPoint a, QPoint b)
{
    drawDashLineF(painter, QPointF(a), QPointF(b));
}

void drawLineF(QPainter* painter, QPointF a, QPointF b)
{
    painter->drawLine(QLineF(a, b));
}

void drawDashLineF(QPainter* painter, QPointF a, QPointF b)
{
    QPen pen = painter->pen();
    pen.setStyle(Qt::DashLine);
    painter->setPen(pen);
    painter->drawLine(QLineF(a, b));
    // The pen left on the painter is solid.
    pen.setStyle(Qt::SolidLine);
    painter->setPen(pen);
}

void drawRectLines(QPainter* painter, QPoint p1, QPoint p2)
{
    // p1 and p2 are opposite corners in any order; each edge is drawn from one of them.
    painter->drawLine(p1, QPoint(p1.x(), p2.y()));
    painter->drawLine(p1, QPoint(p2.x(), p1.y()));
    painter->drawLine(p2, QPoint(p1.x(), p2.y()));
    painter->drawLine(p2, QPoint(p2.x(), p1.y()));
}

void drawFullLine(QPainter* painter, bool horizontal, QPoint p)
{
    // The image size is rounded to whole pixels; the line spans the full image width or height at
    // p's row or column.
    if (horizontal)
        painter->drawLine(0, p.y(), truncInt(double(g_fImageWidth) + 0.5), p.y());
    else
        painter->drawLine(p.x(), 0, p.x(), truncInt(double(g_fImageHeight) + 0.5));
}

void drawDashFullLine(QPainter* painter, bool horizontal, QPoint p)
{
    const int w = truncInt(double(g_fImageWidth) + 0.5);
    const int h = truncInt(double(g_fImageHeight) + 0.5);
    if (horizontal)
        drawDashLine(painter, QPoint(0, p.y()), QPoint(w, p.y()));
    else
        drawDashLine(painter, QPoint(p.x(), 0), QPoint(p.x(), h));
}

void drawCircle(QPainter* painter, QPoint centre, int r)
{
    // The bounding rectangle runs from centre - r to centre + r - 1, a 2r square.
    painter->drawEllipse(QRect(QPoint(centre.x() - r, centre.y() - r), QPoint(centre.x() + r - 1, centre.y() + r - 1)));
}

void drawTextBox(QPainter* painter, QRect box, const QString& text)
{
    if (text.isEmpty())
        return;
    // Laying out a label costs more than drawing it, and the overlay repaints
    // every label at every paint: keep the laid-out texts of the current font.
    LabelTextCache*& cache = labelTextCache();
    if (!cache) {
        cache = new LabelTextCache;
        qAddPostRoutine(dropLabelTextCache); // before the fonts go away
    }
    // The cache is emptied when the painter's font differs from the one the layouts were made
    // with, or once it holds 8192 entries, so it cannot grow without limit.
    if (painter->font() != cache->font || cache->texts.size() >= 8192) {
        cache->texts.clear();
        cache->font = painter->font();
    }
    // The same text in a box of another width needs its own layout, hence the width in the key.
    const int width = box.right() - box.left() + 1;
    const QPair<QString, int> key(text, width);
    auto it = cache->texts.find(key);
    if (it == cache->texts.end()) {
        // Plain text, right-aligned and wrapped at the box width; the box height does not limit
        // drawing.
        QStaticText laidOut(text);
        laidOut.setTextFormat(Qt::PlainText);
        QTextOption option;
        option.setAlignment(Qt::AlignRight);
        laidOut.setTextOption(option);
        laidOut.setTextWidth(width);
        // Preparing with an identity transform and the cached font lays the text out now rather
        // than at the first draw.
        laidOut.prepare(QTransform(), cache->font);
        it = cache->texts.insert(key, laidOut);
    }
    painter->drawStaticText(QPointF(box.left(), box.top()), it.value());
}

void drawDimensionArrow(QPainter* painter, int length, QPoint from, QPoint to, double angle, bool noEndHead,
                        bool fixedSize)
{
    QPen oldPen;
    QBrush oldBrush;
    savePenBrush(painter, oldPen, oldBrush);
    // Head length d: 18 for the fixed size, else (9w + 18) / 3 rounded for pen width w, so width 1
    // gives 9 and width 2 gives 12. Heads are drawn with a 1 px pen and filled in the pen's
    // colour.
    const int d = fixedSize ? 18 : truncInt((9.0 * oldPen.width() + 18.0) / 3.0 + 0.5);
    const int half = d / 2;
    QPen thin = oldPen;
    thin.setWidth(1);
    painter->setPen(thin);
    painter->setBrush(QBrush(oldPen.color(), Qt::SolidPattern));
    const QTransform oldTransform = painter->transform();

    // Long enough for two heads: they sit inside the span with tips on from and to, joined by a
    // shaft from 9 px to length - 9 px. Shorter spans draw only the heads, placed outside the ends
    // and pointing in.
    if (2 * d < length) {
        // angle is in degrees clockwise on screen, as directionAngle gives it, so after the
        // rotation the x axis runs from from toward to.
        painter->translate(from);
        painter->rotate(angle);
        drawTriangle(painter, QPoint(0, 0), QPoint(d, half), QPoint(d, -half));
        QPen shaft = thin;
        shaft.setStyle(Qt::SolidLine);
        shaft.setWidth(fixedSize ? 4 : 1);
        painter->setPen(shaft);
        painter->drawLine(9, 0, length - 9, 0);
        painter->setPen(thin);
        painter->setTransform(oldTransform);
        painter->translate(to);
        painter->rotate(angle);
        if (!noEndHead)
            drawTriangle(painter, QPoint(0, 0), QPoint(-d, half), QPoint(-d, -half));
    } else {
        painter->translate(from);
        painter->rotate(angle);
        drawTriangle(painter, QPoint(0, 0), QPoint(-d, half), QPoint(-d, -half));
        painter->setTransform(oldTransform);
        painter->translate(to);
        painter->rotate(angle);
        if (!noEndHead)
            drawTriangle(painter, QPoint(0, 0), QPoint(d, half), QPoint(d, -half));
    }
    // Transform, pen and brush are all put back for the caller.
    painter->setTransform(oldTransform);
    restorePenBrush(painter, oldPen, oldBrush);
}

void drawArrowLine(QPainter* painter, QPoint a, QPoint b, bool noEndHead, bool fixedSize)
{
    // Under 10 px there is no room for heads, so a plain line is drawn.
    const int distance = pointDistance(a, b);
    if (distance >= 10)
        drawDimensionArrow(painter, distance, a, b, directionAngle(a, b), noEndHead, fixedSize);
    else
        painter->drawLine(a, b);
}

void drawLineWithEndTicks(QPainter* painter, QPoint a, QPoint b, bool shortTicks)
{
    painter->drawLine(a, b);
    const QTransform oldTransform = painter->transform();
    painter->translate(a);
    painter->rotate(directionAngle(a, b));
    // Ticks reach 9 or 14 px to each side, perpendicular to the segment. The far tick sits at the
    // truncated length, so it can be up to 1 px short of b.
    const int h = shortTicks ? 9 : 14;
    const int length = pointDistance(a, b);
    painter->drawLine(0, -h, 0, h);
    painter->drawLine(length, -h, length, h);
    painter->setTransform(oldTransform);
}

// Arc from start through middle to end on the circle about centre; the radius is taken from start
// only.
void drawArc3Points(QPainter* painter, QPoint start, QPoint middle, QPoint end, QPoint centre)
{
    const int r = pointDistance(start, centre);
    const QRect square(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
    const float d = vertexAngle(start, centre, end);
    float startAngle = 0.0f;
    float span = 0.0f;
    // Start and end lie opposite or together as seen from the centre, within 1e-4 degree.
    if (std::fabs(d) < 1e-4f || std::fabs(d - 180.0f) < 1e-4f) {
        // All three points within 5 px of start give no usable circle, so the two chords are drawn
        // instead.
        if (std::abs(middle.x() - start.x()) <= 5 && std::abs(middle.y() - start.y()) <= 5
            && std::abs(end.x() - start.x()) <= 5 && std::abs(end.y() - start.y()) <= 5) {
            painter->drawLine(start, middle);
            painter->drawLine(middle, end);
            return;
        }
        const float h = directionAngleCcw(centre, start);
        const float l = directionAngleCcw(centre, end);
        const float m = directionAngleCcw(centre, middle);
        const float lo = std::min(h, l);
        const float hi = std::max(h, l);
        // A half circle, drawn counterclockwise from lo when middle's angle lies within [lo, hi],
        // else from hi.
        startAngle = (m > hi || m < lo) ? hi : lo;
        span = 180.0f;
    } else {
        float h = directionAngleCcw(centre, start);
        float l = directionAngleCcw(centre, end);
        // Inscribed angle at middle: 90 degrees or more means middle lies on the minor arc, whose
        // span is the central angle d; less means the major arc of 360 - d.
        const float t = vertexAngle(start, middle, end);
        span = t >= 90.0f ? d : 360.0f - d;
        // Both end angles on the same side of the 0.001 threshold: the arc starts at the smaller
        // for the minor arc and at the larger for the major.
        if ((h > 0.001f && l > 0.001f) || (h < 0.001f && l < 0.001f)) {
            startAngle = t >= 90.0f ? std::min(h, l) : std::max(h, l);
        } else {
            // The ends straddle zero: the negative-side angle moves up by 360 so the two compare,
            // and g is the gap between them going round.
            if (h < 0.001f)
                h += 360.0f;
            else
                l += 360.0f;
            const float g = l > h ? 360.0f - l + h : 360.0f - h + l;
            if (t >= 90.0f)
                startAngle = g > 180.0f ? std::min(h, l) : std::max(h, l);
            else
                startAngle = g > 180.0f ? std::max(h, l) : std::min(h, l);
        }
    }
    // QPainter arc angles are in sixteenths of a degree, counterclockwise, the sense
    // directionAngleCcw supplies.
    painter->drawArc(square, truncInt(double(startAngle) * 16.0), truncInt(double(span) * 16.0));
}

// ---- Geometry ---------------------------------------------------------------

int pointDistance(QPoint a, QPoint b)
{
    // Differences are taken in 64 bits so far-apart points cannot overflow; axis-aligned pairs
    // skip the square root. Examples: (0,0)-(3,4) is 5, (0,0)-(1,1) truncates to 1.
    const qint64 dx = qint64(b.x()) - a.x();
    const qint64 dy = qint64(b.y()) - a.y();
    if (dx == 0)
        return truncInt(double(std::abs(dy)));
    if (dy == 0)
        return truncInt(double(std::abs(dx)));
    return truncInt(std::sqrt(double(dx * dx + dy * dy)));
}

float pointDistanceF(QPointF a, QPointF b)
{
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    return float(std::sqrt(dx * dx + dy * dy));
}

QPoint perpendicularFoot(QPoint a, QPoint b, QPoint p)
{
    // A vertical line, a == b included, keeps p's row; a horizontal one keeps p's column.
    if (a.x() == b.x())
        return QPoint(a.x(), p.y());
    if (a.y() == b.y())
        return QPoint(p.x(), a.y());
    const qint64 dx = a.x() - b.x();
    const qint64 dy = a.y() - b.y();
    const qint64 len = dx * dx + dy * dy;
    const qint64 bx = b.x(), by = b.y(), px = p.x(), py = p.y();
    // Projection onto the infinite line through a and b in 64-bit integers; the division truncates
    // toward zero, so the foot can be a pixel off.
    const qint64 x = (dy * (bx * dy - dx * (by - py)) + dx * px * dx) / len;
    const qint64 y = (py * dy * dy + (by * dx + (px - bx) * dy) * dx) / len;
    return QPoint(int(x), int(y));
}

QPointF perpendicularFootF(QPointF a, QPointF b, QPointF p)
{
    if (std::fabs(a.x() - b.x()) < 1e-4)
        return QPointF(a.x(), p.y());
    if (std::fabs(a.y() - b.y()) < 1e-4)
        return QPointF(p.x(), a.y());
    const float dx = float(a.x() - b.x());
    const float dy = float(a.y() - b.y());
    const float len = dx * dx + dy * dy;
    // t is the projection parameter measured from b along a - b; the foot lies on the infinite
    // line and is not clamped to the segment.
    const float t = ((float(p.x()) - float(b.x())) * dx + (float(p.y()) - float(b.y())) * dy) / len;
    return QPointF(double(float(b.x()) + t * dx), double(float(b.y()) + t * dy));
}

// The two circle points on the line through p and centre, the one nearer to p and the one farther
// from it.
void circleNearFarPoints(QPointF p, QPointF centre, float r, QPointF& nearPoint, QPointF& farPoint)
{
    const double cx = centre.x();
    const double cy = centre.y();
    // p on the centre or a zero radius gives no direction: both outputs become (-1, -1).
    if (pointDistanceF(p, centre) < 1e-4f || r < 1e-4f) {
        nearPoint = QPointF(-1, -1);
        farPoint = QPointF(-1, -1);
        return;
    }
    if (std::fabs(p.x() - cx) < 1e-4) {
        nearPoint = QPointF(cx, cy - r);
        farPoint = QPointF(cx, cy + r);
        if (p.y() > cy)
            std::swap(nearPoint, farPoint);
        return;
    }
    if (std::fabs(p.y() - cy) < 1e-4) {
        nearPoint = QPointF(cx - r, cy);
        farPoint = QPointF(cx + r, cy);
        // Example: centre (0, 0), r 5 and p (10, 0) take this branch, and since p lies right of
        // the centre the result is near (5, 0), far (-5, 0).
        if (p.x() > cx)
            std::swap(nearPoint, farPoint);
        return;
    }
    // General case: k is the line's slope and s the x offset of a point r along it; the left point
    // comes first and is swapped when p lies right of the centre.
    const float k = float(p.y() - cy) / float(p.x() - cx);
    const float s = r / std::sqrt(k * k + 1.0f);
    const float x1 = float(cx) - s;
    const float x2 = float(cx) + s;
    nearPoint = QPointF(double(x1), double((x1 - float(cx)) * k + float(cy)));
    farPoint = QPointF(double(x2), double(float(cy) + k * (x2 - float(cx))));
    if (p.x() > cx)
        std::swap(nearPoint, farPoint);
}

bool lineIntersectionF(QPointF a1, QPointF a2, QPointF b1, QPointF b2, QPointF& out)
{
    out = QPointF(0, 0);
    const float adx = float(a2.x() - a1.x());
    const float bdx = float(b2.x() - b1.x());
    const bool aVertical = std::fabs(adx) < 0.001f;
    const bool bVertical = std::fabs(bdx) < 0.001f;
    // Both vertical, or slopes within 0.001 of each other, count as parallel: false with out left
    // at (0, 0).
    if (aVertical && bVertical)
        return false;
    const float ka = aVertical ? 0.0f : float(a2.y() - a1.y()) / adx;
    const float kb = bVertical ? 0.0f : float(b2.y() - b1.y()) / bdx;
    if (!aVertical && !bVertical) {
        if (std::fabs(ka - kb) < 0.001f)
            return false;
        const float a = float(a2.y()) - float(a2.x()) * ka;
        const float b = float(b2.y()) - float(b2.x()) * kb;
        // With y = ka·x + a and y = kb·x + b, x = (a - b) / (kb - ka). Example: (0,0)-(2,2) and
        // (0,2)-(2,0) meet at (1, 1).
        out = QPointF(double((a - b) / (kb - ka)), double((a * kb - b * ka) / (kb - ka)));
        return true;
    }
    // One line vertical: the crossing takes its x and the other line's height there, e.g.
    // (0,0)-(2,2) against a vertical at x 1 gives (1, 1).
    if (bVertical) {
        out = QPointF(b2.x(), double(ka * float(b2.x() - a1.x()) + float(a1.y())));
        return true;
    }
    out = QPointF(a2.x(), double(kb * float(a2.x() - b1.x()) + float(b1.y())));
    return true;
}

namespace {

// Circumcentre terms relative to the third point c: cross is twice the signed triangle area, and
// the centre is c + (numX, numY) / den.
struct CircleTerms
{
    float cross;
    float den;
    float numX;
    float numY;
};

CircleTerms circleTerms(float ax, float ay, float bx, float by, float cx, float cy)
{
    const float ux = ax - cx, uy = ay - cy;
    const float vx = bx - cx, vy = by - cy;
    const float u2 = ux * ux + uy * uy;
    const float v2 = vx * vx + vy * vy;
    CircleTerms t;
    t.cross = vx * uy - vy * ux;
    t.den = 2.0f * (vx * uy - ux * vy);
    t.numX = uy * v2 - vy * u2;
    t.numY = vx * u2 - ux * v2;
    return t;
}

QPointF circleCentre(float ax, float ay, float bx, float by, float cx, float cy)
{
    const CircleTerms t = circleTerms(ax, ay, bx, by, cx, cy);
    // Collinear points (|cross| < 0.001) return c shifted by the undivided numerators;
    // isCircleDefined reports false for the same test.
    if (std::fabs(t.cross) < 0.001f)
        return QPointF(double(cx + t.numX), double(cy + t.numY));
    // Example: (2, 0), (0, 2) and (0, 0) give den -8, numX -8 and numY -8, so the centre is (1,
    // 1).
    return QPointF(double(cx + t.numX / t.den), double(cy + t.numY / t.den));
}

} // namespace

QPoint circleFrom3Points(QPoint a, QPoint b, QPoint c)
{
    const QPointF centre = circleCentre(float(a.x()), float(a.y()), float(b.x()), float(b.y()), float(c.x()),
                                        float(c.y()));
    // Centre coordinates are truncated toward zero.
    return QPoint(truncInt(centre.x()), truncInt(centre.y()));
}

QPointF circleFrom3PointsF(QPointF a, QPointF b, QPointF c)
{
    return circleCentre(float(a.x()), float(a.y()), float(b.x()), float(b.y()), float(c.x()), float(c.y()));
}

bool isCircleDefined(QPointF a, QPointF b, QPointF c)
{
    const CircleTerms t = circleTerms(float(a.x()), float(a.y()), float(b.x()), float(b.y()), float(c.x()),
                                      float(c.y()));
    // Rejects collinear points first, then a centre that came out infinite or NaN.
    if (std::fabs(t.cross) < 0.001f)
        return false;
    const QPointF centre = circleFrom3PointsF(a, b, c);
    return std::isfinite(centre.x()) && std::isfinite(centre.y());
}

bool isCircleDefined(QPoint a, QPoint b, QPoint c)
{
    return isCircleDefined(QPointF(a), QPointF(b), QPointF(c));
}

float directionAngle(QPoint a, QPoint b)
{
    // Degrees 0 .. 360 measured clockwise on screen, since y grows downward: 0 along +x, 90
    // straight down. Example: (0,0) to (1,-1) gives 315. Equal points give 270.
    const int dx = b.x() - a.x();
    const int dy = b.y() - a.y();
    if (dx == 0)
        return dy > 0 ? 90.0f : 270.0f;
    if (dy == 0)
        return dx > 0 ? 0.0f : 180.0f;
    const double r = std::atan(double(std::abs(dy)) / double(std::abs(dx))) * 180.0 / kPi;
    if (dx > 0 && dy > 0)
        return float(r);
    if (dx < 0 && dy > 0)
        return float(180.0 - r);
    if (dx < 0 && dy < 0)
        return float(180.0 + r);
    return float(360.0 - r);
}

float directionAngleCcw(QPoint from, QPoint to)
{
    // Signed direction between -180 and 180, positive when to lies above from on screen, the
    // counterclockwise sense of QPainter arcs. Its size is the angle at from between to and a
    // point 100 px to the right. Equal points give 0.
    if (from.y() == to.y())
        return to.x() < from.x() ? 180.0f : 0.0f;
    const float x = vertexAngle(to, from, QPoint(from.x() + 100, from.y()));
    return from.y() < to.y() ? -x : x;
}

float vertexAngle(QPoint a, QPoint b, QPoint c)
{
    // Angle at b in 0 .. 180 degrees, with the squared sides formed in 64-bit integers before the
    // float conversion.
    const qint64 abx = a.x() - b.x(), aby = a.y() - b.y();
    const qint64 bcx = b.x() - c.x(), bcy = b.y() - c.y();
    const qint64 acx = a.x() - c.x(), acy = a.y() - c.y();
    return vertexAngleFromSquares(float(abx * abx + aby * aby), float(bcx * bcx + bcy * bcy),
                                  float(acx * acx + acy * acy));
}

float vertexAngleF(QPointF a, QPointF b, QPointF c)
{
    const double abx = a.x() - b.x(), aby = a.y() - b.y();
    const double bcx = b.x() - c.x(), bcy = b.y() - c.y();
    const double acx = a.x() - c.x(), acy = a.y() - c.y();
    return vertexAngleFromSquares(float(abx * abx + aby * aby), float(bcx * bcx + bcy * bcy),
                                  float(acx * acx + acy * acy));
}

float arcAngle3Points(QPoint start, QPoint middle, QPoint end)
{
    // Radians of the arc through middle: an inscribed angle t at middle spans 360 - 2t degrees.
    // Example: t 135 gives 90 degrees, about 1.571.
    return float((360.0 - 2.0 * double(vertexAngle(start, middle, end))) * kPi / 180.0);
}

float arcAngle3PointsF(QPointF start, QPointF middle, QPointF end)
{
    return float((360.0 - 2.0 * double(vertexAngleF(start, middle, end))) * kPi / 180.0);
}

bool rayEndsFromVertex(QPointF a1, QPointF a2, QPointF b1, QPointF b2, QPointF v, QPointF& outA, QPointF& outB)
{
    // From each segment takes the endpoint farther from v, a tie going to the first point; the
    // result is true in every case.
    outA = pointDistanceF(a2, v) > pointDistanceF(a1, v) ? a2 : a1;
    outB = pointDistanceF(b2, v) > pointDistanceF(b1, v) ? b2 : b1;
    return true;
}

// ---- Hit tests ----------------------------------------------------------------

bool isNearPoint(QPoint a, QPoint b)
{
    // A 5 px tolerance in each axis, a square rather than a circle.
    return std::abs(a.x() - b.x()) <= 5 && std::abs(a.y() - b.y()) <= 5;
}

bool isWithinDistance(QPointF a, QPointF b, float r)
{
    const float dx = float(a.x() - b.x());
    const float dy = float(a.y() - b.y());
    // Inclusive: a point exactly r away counts.
    return dx * dx + dy * dy <= r * r;
}

bool isNearSegment(QPoint p, QPoint a, QPoint b)
{
    // A cheap box test first, on the segment's bounding box grown by 10 px with its low sides
    // clamped to 0; inside the box the distance to the foot on the infinite line must be under 10
    // px.
    const int x0 = std::max(std::min(a.x(), b.x()) - 10, 0);
    const int x1 = std::max(a.x(), b.x()) + 10;
    const int y0 = std::max(std::min(a.y(), b.y()) - 10, 0);
    const int y1 = std::max(a.y(), b.y()) + 10;
    if (p.x() < x0 || p.x() > x1 || p.y() < y0 || p.y() > y1)
        return false;
    return pointDistance(p, perpendicularFoot(a, b, p)) < 10;
}

bool isNearCircle(QPoint p, QPoint centre, int r)
{
    const int d = pointDistance(p, centre);
    // A ring 9 px either side of the radius, using the truncated distance.
    return d >= r - 9 && d <= r + 9;
}

// ---- Rectangles and repaints --------------------------------------------------

QRect fitRectInView(QPoint pos, QSize size)
{
    const int viewW = truncInt(double(g_fViewWidth));
    const int viewH = truncInt(double(g_fViewHeight));
    int x = pos.x();
    int y = pos.y();
    // An overhang past the right or bottom edge shifts the rectangle back inside, and a negative
    // start clamps to 0. Example: view width 800, x 750 and width 100 give x 700. A rectangle
    // larger than the view ends at a negative position.
    x = x + size.width() > viewW ? viewW - size.width() : std::max(x, 0);
    y = y + size.height() > viewH ? viewH - size.height() : std::max(y, 0);
    return QRect(QPoint(x, y), size);
}

QRect expandRect(const QRect& rect)
{
    // A 10 px margin on every side, the same tolerance isNearSegment uses.
    return rect.adjusted(-10, -10, 10, 10);
}

QRect segmentRect(QPoint a, QPoint b)
{
    return QRect(std::min(a.x(), b.x()) - 10, std::min(a.y(), b.y()) - 10, std::abs(a.x() - b.x()) + 20,
                 std::abs(a.y() - b.y()) + 20);
}

QRect bigPointRect(QPoint p)
{
    // A 300 x 300 square centred on p.
    return QRect(QPoint(p.x() - 150, p.y() - 150), QPoint(p.x() + 149, p.y() + 149));
}

void updateRect(const QRect& rect)
{
    // Repaint requests are dropped while no repaint widget is set.
    if (g_pRepaintWidget)
        g_pRepaintWidget->update(rect);
}

void updateRects(const QList<QRect>& rects)
{
    if (!g_pRepaintWidget)
        return;
    for (const QRect& r : rects)
        g_pRepaintWidget->update(r);
}

void updateOverlay()
{
    if (g_pRepaintWidget)
        g_pRepaintWidget->update();
}

void addPointRect(QPoint p, int n, QList<QRect>& rects)
{
    // n of 0 or less asks for the 300 px square; otherwise a 2n square centred on p.
    if (n <= 0)
        rects.append(bigPointRect(p));
    else
        rects.append(QRect(QPoint(p.x() - n, p.y() - n), QPoint(p.x() + n - 1, p.y() + n - 1)));
}

void updatePointArea(QPoint p, int n)
{
    QList<QRect> rects;
    addPointRect(p, n, rects);
    updateRects(rects);
}

void addSegmentRects(QPoint a, QPoint b, QList<QRect>& rects)
{
    const int dx = b.x() - a.x();
    const int dy = b.y() - a.y();
    // Segments of 5 px or less repaint the big square around a.
    if (std::abs(dx) <= 5 && std::abs(dy) <= 5) {
        rects.append(bigPointRect(a));
        return;
    }
    // Long diagonals are repainted as a chain of boxes, each 300 px wide in x, so the empty
    // corners of one huge bounding box are not repainted. Example: dx 700 and dy 400 give three
    // pieces ending at x offsets 300, 600 and 900, the last reaching past b.
    if (std::abs(dx) >= 300 && std::abs(dy) >= 300) {
        const int sx = b.x() < a.x() ? -300 : 300;
        const int g = b.x() < a.x() ? -1 : 1;
        const float k = float(double(dy) / double(dx));
        QPoint previous = a;
        for (int i = 1; (i - 1) * 300 < std::abs(dx); ++i) {
            // Each piece's height follows the slope k, rounded to the nearest pixel.
            const QPoint next(a.x() + i * sx, a.y() + truncInt(double(float(i * g) * k * 300.0f) + 0.5));
            rects.append(segmentRect(previous, next));
            previous = next;
        }
        return;
    }
    rects.append(segmentRect(a, b));
}

void updateSegmentArea(QPoint a, QPoint b)
{
    QList<QRect> rects;
    addSegmentRects(a, b, rects);
    updateRects(rects);
}

void addCircleRects(QPoint centre, int r, QList<QRect>& rects)
{
    const int cx = centre.x();
    const int cy = centre.y();
    // Small circles repaint one 80 x 80 square.
    if (r <= 30) {
        rects.append(QRect(QPoint(cx - 40, cy - 40), QPoint(cx + 39, cy + 39)));
        return;
    }
    const int d = r + 10;
    // Four bands cover the outer square of half-side r + 10 while leaving out an inner square of
    // half-side r / 1.414 - 10, which lies within the circle, 10 px off it. Example: r 100 gives
    // bands from 110 px out to 60 px in.
    const int b = truncInt(double(r) / 1.414) - 10;
    rects.append(QRect(QPoint(cx - d, cy - d), QPoint(cx + d - 1, cy - b - 1)));
    rects.append(QRect(QPoint(cx - d, cy + b), QPoint(cx + d - 1, cy + d - 1)));
    rects.append(QRect(QPoint(cx - d, cy - d), QPoint(cx - b - 1, cy + d - 1)));
    rects.append(QRect(QPoint(cx + b, cy - d), QPoint(cx + d - 1, cy + d - 1)));
}

void updateCircleArea(QPoint centre, int r)
{
    if (!g_pRepaintWidget)
        return;
    const int cx = centre.x();
    const int cy = centre.y();
    if (r <= 30) {
        g_pRepaintWidget->update(QRect(QPoint(cx - 40, cy - 40), QPoint(cx + 39, cy + 39)));
        return;
    }
    const QRect outer(QPoint(cx - r - 10, cy - r - 10), QPoint(cx + r + 9, cy + r + 9));
    const int b = truncInt(double(r) / 1.414) - 10;
    const QRect inner(cx - b, cy - b, 2 * b, 2 * b);
    // The inner square lies inside the outer one, so their XOR is the frame between them.
    g_pRepaintWidget->update(QRegion(outer).xored(QRegion(inner)));
}

namespace {

// Outer and inner boxes of a rectangle's outline, 10 px outside and inside it, centred on the
// corners' midpoint.
struct BorderBoxes
{
    QRect outer;
    QRect inner;
    bool thin;
    int mx, my, w, h;
};

BorderBoxes borderBoxes(QPoint p1, QPoint p2)
{
    BorderBoxes b;
    b.w = std::abs(p1.x() - p2.x());
    b.h = std::abs(p1.y() - p2.y());
    b.mx = (p1.x() + p2.x()) / 2;
    b.my = (p1.y() + p2.y()) / 2;
    b.outer = QRect(b.mx - (b.w + 20) / 2, b.my - (b.h + 20) / 2, b.w + 20, b.h + 20);
    // A side of 30 px or less leaves no useful inner box, so only the outer one is repainted.
    b.thin = b.w <= 30 || b.h <= 30;
    b.inner = QRect(b.mx - (b.w - 20) / 2, b.my - (b.h - 20) / 2, b.w - 20, b.h - 20);
    return b;
}

} // namespace

void updateRectBorderArea(QPoint p1, QPoint p2)
{
    if (!g_pRepaintWidget)
        return;
    const BorderBoxes b = borderBoxes(p1, p2);
    if (b.thin)
        g_pRepaintWidget->update(b.outer);
    else
        g_pRepaintWidget->update(QRegion(b.outer).xored(QRegion(b.inner)));
}

void addRectBorderRects(QPoint p1, QPoint p2, QList<QRect>& rects)
{
    const BorderBoxes b = borderBoxes(p1, p2);
    if (b.thin) {
        rects.append(b.outer);
        return;
    }
    const QRect& o = b.outer;
    // Four 20 px strips along the top, bottom, left and right of the outer box.
    rects.append(QRect(o.left(), o.top(), o.width(), 20));
    rects.append(QRect(o.left(), b.my + (b.h - 20) / 2, o.width(), 20));
    rects.append(QRect(o.left(), o.top(), 20, o.height()));
    rects.append(QRect(b.mx + (b.w - 20) / 2, o.top(), 20, o.height()));
}

void addFullLineRect(QPoint p, bool horizontal, QList<QRect>& rects)
{
    if (horizontal) {
        // A 10 px band across the whole image at p's row or column, never starting above or left
        // of 0.
        const int y = std::max(p.y() - 5, 0);
        rects.append(QRect(QPoint(0, y), QPoint(truncInt(double(g_fImageWidth) + 0.5) - 1, y + 9)));
    } else {
        const int x = std::max(p.x() - 5, 0);
        rects.append(QRect(QPoint(x, 0), QPoint(x + 9, truncInt(double(g_fImageHeight) + 0.5) - 1)));
    }
}

// ---- 2-D vectors --------------------------------------------------------------

double vecDistance(QPointF a, QPointF b)
{
    const double dx = a.x() - b.x();
    const double dy = a.y() - b.y();
    return std::sqrt(dx * dx + dy * dy);
}

double vecLength(QPointF v)
{
    return std::sqrt(v.x() * v.x() + v.y() * v.y());
}

QPointF vecNormalize(QPointF v)
{
    const double length = vecLength(v);
    // Vectors shorter than about 2e-37 normalize to (0, 0).
    if (length < 1.999999982195158e-37)
        return QPointF(0, 0);
    return v * (1.0 / length);
}

double vecSignedAngle(QPointF a, QPointF b)
{
    const QPointF na = vecNormalize(a);
    const QPointF nb = vecNormalize(b);
    // atan2 of the cross and dot products of the unit vectors: radians in (-π, π], positive when a
    // × b is positive. Values below float epsilon become 0.
    const float angle = std::atan2(float(na.x() * nb.y() - nb.x() * na.y()), float(nb.x() * na.x() + na.y() * nb.y()));
    if (std::fabs(angle) < 1.1920929e-7f)
        return 0.0;
    return double(angle);
}

QPointF vecPerpLeft(QPointF v)
{
    // (x, y) becomes (-y, x); vecPerpRight gives the opposite direction.
    return QPointF(-v.y(), v.x());
}

QPointF vecPerpRight(QPointF v)
{
    return QPointF(v.y(), -v.x());
}

QPointF vecIntersectLines(QPointF p1, QPointF p2, QPointF p3, QPointF p4)
{
    // Intersection of the infinite lines p1p2 and p3p4 by the determinant formula.
    const double l = p1.x() * p2.y() - p2.x() * p1.y();
    const double m = p3.x() * p4.y() - p4.x() * p3.y();
    const double d = (p1.x() - p2.x()) * (p3.y() - p4.y()) - (p3.x() - p4.x()) * (p1.y() - p2.y());
    // Parallel lines, with a determinant under 1e-12, return p2.
    if (std::fabs(d) < 1e-12)
        return p2;
    return QPointF(((p3.x() - p4.x()) * l - (p1.x() - p2.x()) * m) / d, (l * (p3.y() - p4.y()) - m * (p1.y() - p2.y())) / d);
}
