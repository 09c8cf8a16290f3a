/*
 * Places, hit-tests and paints one cross line in picture coordinates. Extent finds how far the
 * line reaches from its anchor before it leaves the picture. ViewEnds scales that reach to view
 * pixels, and EntryPoint turns it into the world point where the drawn line starts. Draw moves the
 * painter to the anchor and turns it by the line's angle, so the stroke and its ticks lie along
 * one axis of that frame between the two ends. GetRects gives the overlay areas to refresh:
 * straight bands for an unturned line, or a chain of squares from the entry point for a turned
 * one.
 */
#include "CrossLine.h"

#include "MeasureGeometry.h"
#include "MeasureModule.h"

#include <QPainter>

#include <cmath>

using RulerPaint::kDegToRad;
using RulerPaint::truncToInt;

CrossLine::CrossLine(float pos, bool horizontal)
    : m_fPos(pos)
    , m_bIsHorizontal(horizontal)
{
}

QPointF CrossLine::Anchor() const
{
    if (m_bIsHorizontal)
        return QPointF(double(g_fImageWidth) / 2.0, double(m_fPos));
    return QPointF(double(m_fPos), double(g_fImageHeight) / 2.0);
}

bool CrossLine::HitTest(const QPointF& world) const
{
    const double rad = double(m_fAngle) * kDegToRad;
    const QPointF a = Anchor();
    // The second point lies 200 picture pixels along the line, to the left and, for a positive
    // angle, upward in world y. Only its direction matters, because the distance is measured to
    // the unbounded line through both points.
    const QPointF b = m_bIsHorizontal ? a + QPointF(-200.0 * std::cos(rad), 200.0 * std::sin(rad))
                                      : a + QPointF(200.0 * std::sin(rad), 200.0 * std::cos(rad));
    return pointDistanceF(world, perpendicularFootF(a, b, world)) < 5.0f;
}

void CrossLine::Extent(double& back, double& forward) const
{
    const double w = double(g_fImageWidth);
    const double h = double(g_fImageHeight);
    const double pos = double(m_fPos);
    const double angle = double(m_fAngle);
    // For angles under 90 degrees in size, c is positive. s takes the absolute angle, and the sign
    // of the angle instead picks which edge each end meets.
    const double c = std::cos(angle * kDegToRad);
    const double s = std::sin(std::fabs(angle) * kDegToRad);
    if (m_bIsHorizontal) {
        // A nearly level line simply spans the picture's width, which also avoids dividing by an s
        // close to zero.
        if (std::fabs(angle) < 0.5) {
            back = forward = w / 2.0;
            return;
        }
        // Each end stops at the nearer of the side edge and the top or bottom edge. With W 1000, H
        // 800, pos 100 and angle 30, w/2/c is about 577. back meets the top at 700/0.5 = 1400, so
        // back is 577. forward meets the bottom at 100/0.5 = 200, so forward is 200.
        back = std::min((w / 2.0) / c, (angle > 0 ? h - pos : pos) / s);
        forward = std::min((w / 2.0) / c, (angle > 0 ? pos : h - pos) / s);
        return;
    }
    // Vertical lines use a tighter level threshold of 0.1 degrees and span the height.
    if (std::fabs(angle) < 0.1) {
        back = forward = h / 2.0;
        return;
    }
    // The same rule applies with width and height swapped: a negative angle sends the back end
    // toward x = 0, and a positive one toward x = W.
    back = std::min((h / 2.0) / c, (angle < 0 ? pos : w - pos) / s);
    forward = std::min((h / 2.0) / c, (angle < 0 ? w - pos : pos) / s);
}

void CrossLine::ViewEnds(int& a, int& b) const
{
    double back = 0.0;
    double forward = 0.0;
    Extent(back, forward);
    // Vertical lines too use the width ratio: the picture keeps its aspect.
    const double ratio = double(g_fViewWidth) / double(g_fImageWidth);
    // a is zero or negative and b zero or positive; both are offsets along the turned frame's
    // axis, with 0 at the anchor.
    a = truncToInt(-back * ratio + 0.5);
    b = truncToInt(forward * ratio + 0.5);
}

QPointF CrossLine::EntryPoint() const
{
    double back = 0.0;
    double forward = 0.0;
    Extent(back, forward);
    const double rad = double(m_fAngle) * kDegToRad;
    // A horizontal line starts at its back (left) end. A vertical line starts at its forward end,
    // reached by going down in world y and, for a positive angle, to the left.
    if (m_bIsHorizontal)
        return Anchor() + QPointF(-std::cos(rad), std::sin(rad)) * back;
    return Anchor() + QPointF(-std::sin(rad), -std::cos(rad)) * forward;
}

void CrossLine::Draw(QPainter* painter, float sp, int value, const RulerPaint::LabelMetrics& labels,
                     bool selected) const
{
    if (!m_bVisible)
        return;
    const QPen previous = painter->pen();
    QPen pen = previous;
    // A selected line is drawn yellow whatever its own colour.
    pen.setColor(selected ? QColor(Qt::yellow) : m_color);
    painter->setPen(pen);
    int a = 0;
    int b = 0;
    ViewEnds(a, b);
    const QTransform oldTransform = painter->transform();
    // From here on, coordinates are in the turned frame: the anchor is the origin, and the line
    // lies on its x axis (horizontal) or its y axis (vertical).
    painter->translate(worldToWidgetNoPan(Anchor()));
    painter->rotate(double(m_fAngle));
    const RulerPaint::StraightStrokes strokes(painter, m_fAngle);
    if (m_bIsHorizontal)
        DrawHorizontal(painter, a, b, sp, value, labels);
    else
        DrawVertical(painter, a, b, sp, value, labels);
    // Restoring transform and pen hands the painter back unchanged for the next line.
    painter->setTransform(oldTransform);
    painter->setPen(previous);
}

void CrossLine::DrawHorizontal(QPainter* painter, int a, int b, float sp, int value,
                               const RulerPaint::LabelMetrics& labels) const
{
    RulerPaint::drawStraightStroke(painter, a, 0, b, 0);
    DrawTicksH(painter, a, b, sp, value, labels);
}

void CrossLine::DrawVertical(QPainter* painter, int a, int b, float sp, int value,
                             const RulerPaint::LabelMetrics& labels) const
{
    RulerPaint::drawStraightStroke(painter, 0, a, 0, b);
    DrawTicksV(painter, a, b, sp, value, labels);
}

void CrossLine::DrawTicksH(QPainter* painter, int a, int b, float sp, int value,
                           const RulerPaint::LabelMetrics& labels) const
{
    // A step that is not a positive number would never reach the end.
    if (!m_bScale || !(sp > 0.0f) || !std::isfinite(sp) || a > b)
        return;
    // There are five minor ticks per labelled step. With a = -300, b = 300 and sp = 100, the step
    // is 20. Ticks fall at -300, -280, … 300, and labels fall at k = 0, 5, 10, … every 100 pixels,
    // showing 0, value, 2 × value. At k = 31 the tick would be at 320, which ends the loop.
    const double step = double(sp) / 5.0;
    // Five ticks per view pixel at most: the loop ends however small the step.
    const qint64 last = 5 * (qint64(b) - a + 1);
    RulerPaint::TickRun run(true, labels);
    for (qint64 k = 0; k <= last; ++k) {
        const int x = truncToInt(a + double(k) * step);
        if (x > b)
            break;
        if (k % 5 == 0)
            run.addLabelled(x, 50, qint64(value) * k / 5);
        else
            run.add(x, 20);
    }
    run.paint(painter, m_color);
}

void CrossLine::DrawTicksV(QPainter* painter, int a, int b, float sp, int value,
                           const RulerPaint::LabelMetrics& labels) const
{
    if (!m_bScale || !(sp > 0.0f) || !std::isfinite(sp) || a > b)
        return;
    const double step = double(sp) / 5.0;
    const qint64 last = 5 * (qint64(b) - a + 1);
    RulerPaint::TickRun run(false, labels);
    for (qint64 k = 0; k <= last; ++k) {
        // Vertical ticks count up from b, the lower end in the turned frame since screen y grows
        // downward. The scale thus starts at the bottom, as the horizontal one starts at the left.
        const int y = truncToInt(b - double(k) * step);
        if (y < a)
            break;
        if (k % 5 == 0)
            run.addLabelled(y, 50, qint64(value) * k / 5);
        else
            run.add(y, 20);
    }
    run.paint(painter, m_color);
}

void CrossLine::GetRects(int labelWidth, QList<QRect>& out) const
{
    const QPoint anchor = worldToWidget(Anchor());
    const int viewW = truncToInt(double(g_fViewWidth));
    const int viewH = truncToInt(double(g_fViewHeight));
    // The exact comparison picks the unturned case; any other angle, however small, uses the
    // square chain below.
    if (m_fAngle == 0.0f) {
        // Bands measured in view pixels from the line, so they hold its ticks
        // and labels at every zoom.
        if (m_bIsHorizontal) {
            // The band is 310 view pixels high, centred on the line, starting at the picture's
            // left edge and as wide as the view.
            out.append(QRect(worldToWidget(QPointF(0.0, 0.0)).x(), anchor.y() - 155, viewW, 310));
        } else {
            const double d = double(labelWidth) + 150.0;
            // The band starts at the picture's top (world y = H) and covers the label width plus
            // 150 pixels on each side of the line.
            out.append(QRect(anchor.x() - truncToInt(d + 5.0), worldToWidget(QPointF(0.0, double(g_fImageHeight))).y(),
                             2 * truncToInt(d + 0.5) + 2 * labelWidth + 10, viewH));
        }
        return;
    }
    const double rad = double(m_fAngle) * kDegToRad;
    // The line's direction on the screen, y down, from its entry point on.
    const QPointF direction = m_bIsHorizontal ? QPointF(std::cos(rad), std::sin(rad))
                                              : QPointF(std::sin(rad), -std::cos(rad));
    const double d = m_bIsHorizontal ? 150.0 : double(labelWidth) + 150.0;
    // d is 150 view pixels for horizontal lines and the label width plus 150 for vertical ones, as
    // in the unturned bands above.
    RulerPaint::addSquareChain(QPointF(worldToWidget(EntryPoint())), direction, d, double(m_fAngle), out);
}
