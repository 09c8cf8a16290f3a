/*
 * Measures distances from a reference line held on one picture axis, feeding values, feet and
 * drawing to MultiItemShape through its overrides. All geometry is written for the horizontal case
 * and routed through Flip, which swaps x and y for the vertical twin on the way in and back out.
 * TakenPoint pins the second reference click to the first one's row or column, so later code can
 * take the reference line as axis-aligned. Overlay lengths come from the two reference points in
 * widget coordinates, and each item's foot lies on point 0's row.
 */
#include "CLParallelLineHV.h"

#include "MeasureGeometry.h"
#include "MeasureModule.h"

#include <QPainter>

#include <cmath>

namespace {

// Both axis variants share one trait set except type id, draw kind and names: two frame clicks
// form the reference line, no derived points are kept per item, and values are lengths.
MultiItemTraits axisTraits(bool vertical)
{
    MultiItemTraits m;
    m.type = vertical ? TypeParallelLineV : TypeParallelLineH;
    m.drawKind = vertical ? 13 : 12;
    m.names[0] = vertical ? "垂直平行线" : "水平平行线";
    m.names[1] = vertical ? "Paralle V" : "Paralle H";
    m.names[2] = vertical ? "垂直平行線" : "水準平行線";
    m.frameClicks = 2;
    m.derivedPerItem = 0;
    m.valueKind = KindLength;
    return m;
}

const MultiItemTraits& horizontalTraits()
{
    // The function-local static is built on the first call and shared by every object of that
    // variant, so the constructors pass a reference that outlives them.
    static const MultiItemTraits t = axisTraits(false);
    return t;
}

const MultiItemTraits& verticalTraits()
{
    static const MultiItemTraits t = axisTraits(true);
    return t;
}

} // namespace

CLAxisParallelLine::CLAxisParallelLine(const MultiItemTraits& traits, bool vertical)
    : MultiItemShape(traits)
    , m_bVertical(vertical)
{
}

CLParallelLine_H::CLParallelLine_H()
    : CLAxisParallelLine(horizontalTraits(), false)
{
}

CLParallelLine_V::CLParallelLine_V()
    : CLAxisParallelLine(verticalTraits(), true)
{
}

bool CLAxisParallelLine::CanMovePoint(const QPointF& /*to*/, int /*index*/)
{
    return true;
}

bool CLAxisParallelLine::CanAddPoint(const QPointF& /*point*/)
{
    return true;
}

// Only while exactly one reference point exists does the candidate take its cross-axis coordinate
// from point 0: horizontal with point 0 at (10, 50) turns a click at (80, 70) into (80, 50); with
// any other point count p passes unchanged.
QPointF CLAxisParallelLine::TakenPoint(QPointF p) const
{
    if (m_vecPoints.size() != 1)
        return p;
    const QPointF p0 = m_vecPoints.first();
    return m_bVertical ? QPointF(p0.x(), p.y()) : QPointF(p.x(), p0.y());
}

// Works in the flipped frame, so the horizontal variant measures the y difference and the vertical
// one the x difference: a reference at y 100 and an item at y 130 give 30, in world coordinates.
float CLAxisParallelLine::ItemValue(QPointF q) const
{
    const QPointF a = Flip(q);
    const QPointF b = Flip(m_vecPoints.first());
    return std::fabs(float(a.y() - b.y()));
}

// Keeps the item's own along-axis coordinate and takes the cross-axis coordinate of reference
// point 0.
QPointF CLAxisParallelLine::ItemFoot(QPointF q) const
{
    const QPointF a = Flip(q);
    return Flip(QPointF(a.x(), Flip(m_vecPoints.first()).y()));
}

int CLAxisParallelLine::HalfLength() const
{
    // Integer division rounds down: widget x 100 and 205 give 105 / 2 = 52.
    return std::abs(Flip(WidgetPoint(0)).x() - Flip(WidgetPoint(1)).x()) / 2;
}

void CLAxisParallelLine::ItemLine(QPoint wq, QPoint& from, QPoint& to) const
{
    const QPoint f = Flip(wq);
    const int half = HalfLength();
    from = Flip(QPoint(f.x() - half, f.y()));
    to = Flip(QPoint(f.x() + half, f.y()));
}

QPoint CLAxisParallelLine::WidgetFoot(QPoint wq) const
{
    return Flip(QPoint(Flip(wq).x(), Flip(WidgetPoint(0)).y()));
}

int CLAxisParallelLine::HitTestBody(const QPoint& widget)
{
    // Needs both reference points; with fewer nothing is hit.
    if (m_vecPoints.size() < 2)
        return 0;
    const QPoint pos = Flip(widget);
    const QPoint w0 = Flip(WidgetPoint(0));
    const QPoint w1 = Flip(WidgetPoint(1));
    const int half = HalfLength();
    const int middle = (w0.x() + w1.x()) / 2;
    // A hit needs at most 4 pixels across the line and strictly less than half the length along it
    // from the reference line's midpoint; item lines are tested the same way around their own
    // clicks.
    if (std::abs(pos.y() - w0.y()) <= 4 && std::abs(pos.x() - middle) < half)
        return 3;
    for (int k = 0; k < PlacedItems(); ++k) {
        const QPoint wq = Flip(WidgetPoint(ItemPointIndex(k)));
        if (std::abs(pos.y() - wq.y()) <= 4 && std::abs(pos.x() - wq.x()) < half)
            return 3;
    }
    return 0;
}

void CLAxisParallelLine::DrawItem(QPainter* painter, QPoint wq, bool footDot) const
{
    QPoint from;
    QPoint to;
    ItemLine(wq, from, to);
    const QPoint foot = WidgetFoot(wq);
    drawLine(painter, from, to);
    drawThickPoint(painter, wq);
    drawDashLine(painter, foot, wq);
    if (footDot)
        drawThickPoint(painter, foot);
    // Carries the reference line's height on to the foot.
    drawLine(painter, foot, WidgetPoint(0));
}

void CLAxisParallelLine::AddBand(QList<QRect>& rects, QPoint p) const
{
    addFullLineRect(p, !m_bVertical, rects);
}

void CLAxisParallelLine::DrawFinished(QPainter* painter)
{
    const QPoint w0 = WidgetPoint(0);
    const QPoint w1 = WidgetPoint(1);
    drawLine(painter, w0, w1);
    drawThickPoint(painter, w0);
    drawThickPoint(painter, w1);
    for (int k = 0; k < PlacedItems(); ++k)
        DrawItem(painter, WidgetPoint(ItemPointIndex(k)), true);
}

void CLAxisParallelLine::AddFinishedRects(QList<QRect>& rects)
{
    const QPoint w0 = WidgetPoint(0);
    AddHandleRect(rects, w0);
    AddHandleRect(rects, WidgetPoint(1));
    AddBand(rects, w0);
    for (int k = 0; k < PlacedItems(); ++k) {
        const QPoint wq = WidgetPoint(ItemPointIndex(k));
        const QPoint foot = WidgetFoot(wq);
        AddHandleRect(rects, wq);
        AddBand(rects, wq);
        addSegmentRects(wq, foot, rects);
        AddHandleRect(rects, foot);
    }
}

bool CLAxisParallelLine::DrawFrameCreating(QPainter* painter, QPoint c)
{
    const QPoint w0 = WidgetPoint(0);
    drawThickPoint(painter, w0);
    // With one reference point the cursor drives the rubber band and false is returned; only the
    // two-point branch returns true.
    if (m_vecPoints.size() == 1) {
        if (isNearPoint(c, w0))
            return false;
        // The rubber band along the axis, with a dashed guide beyond both ends.
        const QPoint f0 = Flip(w0);
        const QPoint end = Flip(QPoint(Flip(c).x(), f0.y()));
        drawLine(painter, w0, end);
        // e is the unit step along the axis toward the cursor, so the dashed guide runs 1000
        // pixels past the band's end and 1000 pixels back behind point 0.
        const QPointF e = Flip(vecNormalize(QPointF(Flip(c).x() - f0.x(), 0.0)));
        drawDashLineF(painter, QPointF(end) + 1000.0 * e, QPointF(w0) - 1000.0 * e);
        return false;
    }
    const QPoint w1 = WidgetPoint(1);
    const QPointF d = vecNormalize(QPointF(w1 - w0));
    drawLine(painter, w0, w1);
    drawDashLineF(painter, QPointF(w1) + 1000.0 * d, QPointF(w0) - 1000.0 * d);
    drawThickPoint(painter, w1);
    return true;
}

bool CLAxisParallelLine::AddFrameCreatingRects(QList<QRect>& rects, QPoint c)
{
    const QPoint w0 = WidgetPoint(0);
    AddHandleRect(rects, w0);
    AddBand(rects, w0);
    if (m_vecPoints.size() == 1)
        return false;
    const QPoint w1 = WidgetPoint(1);
    AddHandleRect(rects, w1);
    // False while only one point exists or while, with exactly two, the cursor is still near point
    // 1.
    return !(m_vecPoints.size() == 2 && isNearPoint(c, w1));
}

void CLAxisParallelLine::DrawItemCreating(QPainter* painter, QPointF q, bool live)
{
    const QPoint wq = worldToWidget(q);
    if (live) {
        const QPointF d = vecNormalize(QPointF(WidgetPoint(1) - WidgetPoint(0)));
        // The live item gets a dashed guide through the cursor, parallel to the reference line and
        // 1000 pixels each way.
        drawDashLineF(painter, QPointF(wq) + 1000.0 * d, QPointF(wq) - 1000.0 * d);
    }
    // The foot dot is drawn only for placed items, not for the one under the cursor.
    DrawItem(painter, wq, !live);
}

void CLAxisParallelLine::AddItemCreatingRects(QList<QRect>& rects, QPointF q, bool live)
{
    const QPoint wq = worldToWidget(q);
    const QPoint foot = WidgetFoot(wq);
    if (!live) {
        AddHandleRect(rects, wq);
        AddBand(rects, wq);
        AddHandleRect(rects, foot);
        addSegmentRects(wq, foot, rects);
        return;
    }
    // The live case also covers the segment from the foot back to reference point 0, since
    // DrawItem draws it and it moves with the cursor.
    AddBand(rects, wq);
    addSegmentRects(wq, foot, rects);
    addSegmentRects(WidgetPoint(0), foot, rects);
}
