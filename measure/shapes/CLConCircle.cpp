/*
 * Supplies the concentric-circle parts of a MultiItemShape. Traits fix one frame click (the
 * centre) and no derived points per item. Each item's value is its click's distance from the
 * centre, and its foot is the centre. The drawing, rect and hit-test pieces give the centre a
 * handle and each item a radius segment and a circle through its click.
 */
#include "CLConCircle.h"

#include "MeasureGeometry.h"
#include "MeasureModule.h"

#include <QPainter>

namespace {

const MultiItemTraits& conCircleTraits()
{
    // Built once on the first call and shared by every instance; C++11 makes the static's
    // initialisation thread-safe.
    static const MultiItemTraits t = [] {
        MultiItemTraits m;
        m.type = TypeConCircle;
        m.drawKind = 18;
        m.names[0] = "同心圆";
        m.names[1] = "R";
        m.names[2] = "同心圓";
        m.frameClicks = 1;
        m.derivedPerItem = 0;
        m.valueKind = KindRadius;
        m.radiusLabels = true;
        m.anyCountEnough = true;
        return m;
    }();
    return t;
}

} // namespace

CLConCircle::CLConCircle()
    : MultiItemShape(conCircleTraits())
{
}

bool CLConCircle::CanMovePoint(const QPointF& /*to*/, int /*index*/)
{
    return true;
}

bool CLConCircle::CanAddPoint(const QPointF& /*point*/)
{
    return true;
}

float CLConCircle::ItemValue(QPointF q) const
{
    return pointDistanceF(q, m_vecPoints.first());
}

QPointF CLConCircle::ItemFoot(QPointF /*q*/) const
{
    return m_vecPoints.first();
}

int CLConCircle::HitTestBody(const QPoint& widget)
{
    // Needs the centre and at least two more points before anything is hit.
    if (m_vecPoints.size() <= 2)
        return 0;
    const QPoint centre = WidgetPoint(0);
    for (int k = 0; k < PlacedItems(); ++k) {
        const QPoint r = WidgetPoint(ItemPointIndex(k));
        // The radius is the whole-pixel distance in the overlay, so the circle hit is the circle
        // as drawn. A hit on a segment or circle returns 3.
        if (isNearSegment(widget, centre, r) || isNearCircle(widget, centre, pointDistance(centre, r)))
            return 3;
    }
    return 0;
}

void CLConCircle::DrawFinished(QPainter* painter)
{
    const QPoint centre = WidgetPoint(0);
    drawThickPoint(painter, centre);
    for (int k = 0; k < PlacedItems(); ++k) {
        const QPoint r = WidgetPoint(ItemPointIndex(k));
        drawLine(painter, centre, r);
        drawCircle(painter, centre, pointDistance(centre, r));
    }
}

void CLConCircle::AddFinishedRects(QList<QRect>& rects)
{
    const QPoint centre = WidgetPoint(0);
    AddHandleRect(rects, centre);
    for (int k = 0; k < PlacedItems(); ++k) {
        const QPoint r = WidgetPoint(ItemPointIndex(k));
        AddHandleRect(rects, r);
        addSegmentRects(centre, r, rects);
        addCircleRects(centre, pointDistance(centre, r), rects);
    }
}

bool CLConCircle::DrawFrameCreating(QPainter* painter, QPoint /*c*/)
{
    drawThickPoint(painter, WidgetPoint(0));
    return true;
}

bool CLConCircle::AddFrameCreatingRects(QList<QRect>& rects, QPoint c)
{
    const QPoint centre = WidgetPoint(0);
    AddHandleRect(rects, centre);
    // False only while the centre is the sole point and the cursor sits on it; true otherwise.
    return !(m_vecPoints.size() == 1 && isNearPoint(c, centre));
}

void CLConCircle::DrawItemCreating(QPainter* painter, QPointF q, bool live)
{
    const QPoint centre = WidgetPoint(0);
    const QPoint r = worldToWidget(q);
    drawLine(painter, r, centre);
    // The live item, at the cursor, gets no thick point, as it is no handle yet.
    if (!live)
        drawThickPoint(painter, r);
    drawCircle(painter, centre, pointDistance(centre, r));
}

void CLConCircle::AddItemCreatingRects(QList<QRect>& rects, QPointF q, bool live)
{
    const QPoint centre = WidgetPoint(0);
    const QPoint r = worldToWidget(q);
    if (!live)
        AddHandleRect(rects, r);
    addSegmentRects(centre, r, rects);
    addCircleRects(centre, pointDistance(centre, r), rects);
}
