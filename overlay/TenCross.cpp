/*
 * Lays out, draws and hit-tests the centre cross. HorizontalReach and VerticalReach clip each
 * half-arm at the picture's edges in picture pixels. ArmEnds scales those reaches to view pixels.
 * Each arm is then drawn in a painter frame moved to the centre and turned by m_fAngle, so it runs
 * along a local axis from a (negative) to b. addHalf places the ticks outwards from the centre at
 * one tenth of sp apart. GetArmRects covers each arm with an axis-aligned band, or with a chain
 * that starts at the arm's entry point when the cross is turned.
 */
#include "TenCross.h"

#include "MeasureGeometry.h"
#include "MeasureModule.h"

#include <QPainter>

#include <cmath>

using RulerPaint::kDegToRad;
using RulerPaint::truncToInt;

namespace {

// One half of an arm: ticks k = 0, 1, ... at trunc(k × sp / 10) from the
// centre in direction sign, up to limit (inclusive, same sign).
void addHalf(RulerPaint::TickRun& run, int sign, int limit, double tenth, int value)
{
    // Ten ticks per view pixel at most: the loop ends however small the step.
    const qint64 last = 10 * (qint64(std::abs(limit)) + 1);
    // The position is truncated before the sign is applied, so the two halves mirror each other,
    // and k = 0 puts a labelled tick at the centre in both halves. With sp = 30 (tenth 3) and
    // limit 100, ticks fall at 0, 3, 6, ... 99, and k = 34 at 102 ends the loop.
    for (qint64 k = 0; k <= last; ++k) {
        const int at = sign * truncToInt(double(k) * tenth);
        if (sign > 0 ? at > limit : at < limit)
            break;
        // Every tenth tick is 50 long and labelled value × k / 10, so with value 5 the tick at k =
        // 20 reads 10. The fifth tick in each decade is 20 long and the others 11.
        if (k % 10 == 0)
            run.addLabelled(at, 50, qint64(value) * k / 10);
        else
            run.add(at, k % 10 == 5 ? 20 : 11);
    }
}

} // namespace

TenCross::TenCross(const QPointF& center)
    : m_center(center)
{
}

// The points 200 units out only fix each arm's direction. The distance is taken to the foot on the
// line through the centre, so a point past the picture's edge on that line still hits.
bool TenCross::HitTest(const QPointF& world) const
{
    const double rad = double(m_fAngle) * kDegToRad;
    const QPointF a = m_center;
    const QPointF h = a + QPointF(-200.0 * std::cos(rad), 200.0 * std::sin(rad));
    const QPointF v = a + QPointF(200.0 * std::sin(rad), 200.0 * std::cos(rad));
    return pointDistanceF(world, perpendicularFootF(a, h, world)) < 5.0f
           || pointDistanceF(world, perpendicularFootF(a, v, world)) < 5.0f;
}

// Below half a degree the arm counts as level and reaches exactly to both sides. Otherwise a half
// ends at the picture's side when its rise fits in the room left, and at the other edge when it
// does not. For a 1920 x 1080 picture with centre (960, 540) at 45°, the rise of 960 exceeds 540,
// so both halves end at 540 / sin 45° ≈ 764.
void TenCross::HorizontalReach(double& left, double& right) const
{
    const double w = double(g_fImageWidth);
    const double h = double(g_fImageHeight);
    const double cx = m_center.x();
    const double cy = m_center.y();
    const double angle = double(m_fAngle);
    const double rad = angle * kDegToRad;
    const double t = std::tan(rad);
    const double c = std::cos(rad);
    const double s = std::sin(rad);
    if (std::fabs(angle) < 0.5) {
        left = cx;
        right = w - cx;
    } else if (angle > 0) {
        right = cy >= (w - cx) * t ? (w - cx) / c : cy / s;
        left = h - cy >= t * cx ? cx / c : (h - cy) / s;
    } else {
        // For negative angles tan and sin are negative: fabs keeps the reaches positive while each
        // half tests the opposite edge.
        right = h - cy >= std::fabs((w - cx) * t) ? (w - cx) / c : std::fabs((h - cy) / s);
        left = cy >= std::fabs(t * cx) ? cx / c : std::fabs(cy / s);
    }
}

// The same clipping is applied to the perpendicular arm, with a level threshold of a tenth of a
// degree; up runs toward y = h and down toward y = 0.
void TenCross::VerticalReach(double& up, double& down) const
{
    const double w = double(g_fImageWidth);
    const double h = double(g_fImageHeight);
    const double cx = m_center.x();
    const double cy = m_center.y();
    const double angle = double(m_fAngle);
    const double rad = angle * kDegToRad;
    const double t = std::tan(rad);
    const double c = std::cos(rad);
    const double s = std::sin(rad);
    if (std::fabs(angle) < 0.1) {
        up = h - cy;
        down = cy;
    } else if (angle > 0) {
        up = w - cx >= t * (h - cy) ? (h - cy) / c : (w - cx) / s;
        down = cx >= cy * t ? cy / c : cx / s;
    } else {
        down = w - cx >= std::fabs(cy * t) ? cy / c : std::fabs((w - cx) / s);
        up = cx >= std::fabs(t * (h - cy)) ? (h - cy) / c : std::fabs(cx / s);
    }
}

// With ratio 0.5 and both reaches 960, a = trunc(-479.5) = -479 and b = trunc(480.5) = 480.
void TenCross::ArmEnds(bool horizontal, int& a, int& b) const
{
    double back = 0.0;
    double forward = 0.0;
    if (horizontal)
        HorizontalReach(back, forward);
    else
        VerticalReach(back, forward);
    const double ratio = double(g_fViewWidth) / double(g_fImageWidth);
    a = truncToInt(-back * ratio + 0.5);
    b = truncToInt(forward * ratio + 0.5);
}

QPointF TenCross::EntryPoint(bool horizontal) const
{
    const double rad = double(m_fAngle) * kDegToRad;
    double back = 0.0;
    double forward = 0.0;
    if (horizontal) {
        HorizontalReach(back, forward);
        return m_center + QPointF(-std::cos(rad), std::sin(rad)) * back;
    }
    VerticalReach(back, forward);
    return m_center + QPointF(-std::sin(rad), -std::cos(rad)) * forward;
}

void TenCross::Draw(QPainter* painter, float sp, int value, const RulerPaint::LabelMetrics& labels,
                    bool selected) const
{
    if (!m_bVisible)
        return;
    DrawHorizontalArm(painter, sp, value, labels, selected);
    DrawVerticalArm(painter, sp, value, labels, selected);
}

void TenCross::DrawHorizontalArm(QPainter* painter, float sp, int value, const RulerPaint::LabelMetrics& labels,
                                 bool selected) const
{
    // Pen and transform are restored at the end, so the caller's painter is left unchanged.
    // Selection recolours only the line, because the ticks are painted in m_color.
    const QPen previous = painter->pen();
    QPen pen = previous;
    pen.setColor(selected ? QColor(Qt::yellow) : m_color);
    painter->setPen(pen);
    const QTransform oldTransform = painter->transform();
    painter->translate(worldToWidget(m_center));
    painter->rotate(double(m_fAngle));
    const RulerPaint::StraightStrokes strokes(painter, m_fAngle);
    int a = 0;
    int b = 0;
    ArmEnds(true, a, b);
    RulerPaint::drawStraightStroke(painter, a, 0, b, 0);
    DrawTicksH(painter, a, b, sp, value, labels);
    painter->setTransform(oldTransform);
    painter->setPen(previous);
}

void TenCross::DrawVerticalArm(QPainter* painter, float sp, int value, const RulerPaint::LabelMetrics& labels,
                               bool selected) const
{
    const QPen previous = painter->pen();
    QPen pen = previous;
    pen.setColor(selected ? QColor(Qt::yellow) : m_color);
    painter->setPen(pen);
    const QTransform oldTransform = painter->transform();
    painter->translate(worldToWidget(m_center));
    painter->rotate(double(m_fAngle));
    const RulerPaint::StraightStrokes strokes(painter, m_fAngle);
    int a = 0;
    int b = 0;
    ArmEnds(false, a, b);
    RulerPaint::drawStraightStroke(painter, 0, a, 0, b);
    DrawTicksV(painter, a, b, sp, value, labels);
    painter->setTransform(oldTransform);
    painter->setPen(previous);
}

void TenCross::DrawTicksH(QPainter* painter, int a, int b, float sp, int value,
                          const RulerPaint::LabelMetrics& labels) const
{
    // NaN fails the sp > 0 test, so a NaN, infinite, zero or negative sp draws no ticks.
    if (!m_bScale || !(sp > 0.0f) || !std::isfinite(sp))
        return;
    // tenth is the tick step in view pixels. Each half is its own TickRun, painted before the next
    // one is built.
    const double tenth = double(sp) / 10.0;
    if (b >= 0) {
        RulerPaint::TickRun run(true, labels);
        addHalf(run, 1, b, tenth, value);
        run.paint(painter, m_color);
    }
    if (a <= 0) {
        RulerPaint::TickRun run(true, labels);
        addHalf(run, -1, a, tenth, value);
        run.paint(painter, m_color);
    }
}

void TenCross::DrawTicksV(QPainter* painter, int a, int b, float sp, int value,
                          const RulerPaint::LabelMetrics& labels) const
{
    if (!m_bScale || !(sp > 0.0f) || !std::isfinite(sp))
        return;
    const double tenth = double(sp) / 10.0;
    if (a <= 0) {
        RulerPaint::TickRun run(false, labels);
        addHalf(run, -1, a, tenth, value);
        run.paint(painter, m_color);
    }
    if (b >= 0) {
        RulerPaint::TickRun run(false, labels);
        addHalf(run, 1, b, tenth, value);
        run.paint(painter, m_color);
    }
}

void TenCross::GetRects(int labelWidth, QList<QRect>& out) const
{
    GetArmRects(true, labelWidth, out);
    GetArmRects(false, labelWidth, out);
}

void TenCross::GetArmRects(bool horizontal, int labelWidth, QList<QRect>& out) const
{
    const QPoint centre = worldToWidget(m_center);
    // Only an exact zero takes this path. Any other angle, even one the reach code treats as
    // level, uses the turned chain below.
    if (m_fAngle == 0.0f) {
        // Bands measured in view pixels from the arm, so they hold its ticks
        // and labels at every zoom.
        if (horizontal) {
            // This band spans the view width from the picture's left edge, 180 pixels above the
            // arm and 130 below it.
            out.append(QRect(worldToWidget(QPointF(0.0, 0.0)).x(), centre.y() - 180,
                             truncToInt(double(g_fViewWidth)), 310));
        } else {
            // With labelWidth 40, d = 205: the band starts 210 left of the centre and is 410 + 80
            // + 10 = 500 wide.
            const double d = double(labelWidth) + 165.0;
            out.append(QRect(centre.x() - truncToInt(d + 5.0),
                             worldToWidget(QPointF(0.0, double(g_fImageHeight))).y(),
                             2 * truncToInt(d + 0.5) + 2 * labelWidth + 10, truncToInt(double(g_fViewHeight))));
        }
        return;
    }
    const double rad = double(m_fAngle) * kDegToRad;
    // direction points from the entry point along the arm in widget coordinates. The vertical one
    // is negated because that arm enters at its down end.
    const QPointF direction = horizontal ? QPointF(std::cos(rad), std::sin(rad)) : QPointF(std::sin(rad), -std::cos(rad));
    const double d = horizontal ? 150.0 : double(labelWidth) + 165.0;
    RulerPaint::addSquareChain(QPointF(worldToWidget(EntryPoint(horizontal))), direction, d, double(m_fAngle), out);
}
