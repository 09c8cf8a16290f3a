/*
 * Measures the distance from each of several points to a base line given by the first two clicks,
 * and shows a parallel through each point. The traits give MultiItemShape the type, names, two
 * frame clicks and three derived points per item. AppendDerived supplies those points and
 * ItemValue the value, and the drawing, rect and hit-test methods read them back from
 * m_vecCalcPoints at 3k, 3k+1 and 3k+2. After the base, points at even indices are items and odd
 * ones their label anchors. CanAddPoint and CanMovePoint keep each foot and each parallel's ends
 * inside the picture.
 */
#include "CLParallelLine.h"

#include "CLFixedClickShape.h"
#include "MeasureGeometry.h"
#include "MeasureModule.h"

#include <QPainter>

namespace {

const MultiItemTraits& parallelLineTraits()
{
    // Built once, on first use, by the static lambda; every instance gets the same traits.
    static const MultiItemTraits t = [] {
        MultiItemTraits m;
        m.type = TypeParallelLine;
        m.drawKind = 11;
        m.names[0] = "平行线";
        m.names[1] = "Paralle";
        m.names[2] = "平行線";
        m.frameClicks = 2;
        // Three derived points per item, matching the three that AppendDerived pushes and the 3k
        // indexing below.
        m.derivedPerItem = 3;
        m.valueKind = KindLength;
        m.snapsSecondClick = true;
        return m;
    }();
    return t;
}

} // namespace

CLParallelLine::CLParallelLine()
    : MultiItemShape(parallelLineTraits())
{
}

QPointF CLParallelLine::HalfVector(QPointF a, QPointF b)
{
    // Half of a minus b, rounded through float; a (10,0) and b (0,0) give (5,0).
    return QPointF(double(float((a.x() - b.x()) * 0.5)), double(float((a.y() - b.y()) * 0.5)));
}

bool CLParallelLine::ParallelFits(QPointF q, QPointF a, QPointF b)
{
    const QPointF h = HalfVector(a, b);
    // An item fits when its foot on the base line and both ends, q minus and plus half the base
    // vector, lie in the picture.
    return shapegeo::isFootInPicture(perpendicularFootF(a, b, q)) && shapegeo::isFootInPicture(q - h)
           && shapegeo::isFootInPicture(q + h);
}

float CLParallelLine::ItemValue(QPointF q) const
{
    return pointDistanceF(ItemFoot(q), q);
}

QPointF CLParallelLine::ItemFoot(QPointF q) const
{
    return perpendicularFootF(m_vecPoints.at(0), m_vecPoints.at(1), q);
}

void CLParallelLine::AppendDerived(QPointF q, QVector<QPointF>& derived) const
{
    const QPointF h = Half();
    // Order matters: the two ends of the parallel come first and the foot third, as the 3k, 3k+1
    // and 3k+2 reads expect.
    derived << q - h << q + h << ItemFoot(q);
}

bool CLParallelLine::CanAddPoint(const QPointF& point)
{
    const int count = m_vecPoints.size();
    // Only clicks landing at an even index of 2 or more, the item points, are checked; base clicks
    // and anchors are accepted.
    if (count < 2 || count % 2 == 1)
        return true;
    return ParallelFits(point, m_vecPoints.at(0), m_vecPoints.at(1));
}

bool CLParallelLine::CanMovePoint(const QPointF& to, int index)
{
    if (index < 0)
        return false;
    // Moving a base end changes every item's foot and parallel. Once there are four points, each
    // placed item is rechecked against the new base, and any misfit refuses the drag.
    if (index == 0 || index == 1) {
        if (m_vecPoints.size() < 4)
            return true;
        const QPointF a = index == 0 ? to : m_vecPoints.at(0);
        const QPointF b = index == 1 ? to : m_vecPoints.at(1);
        for (int k = 0; k < PlacedItems(); ++k) {
            if (!ParallelFits(m_vecPoints.at(ItemPointIndex(k)), a, b))
                return false;
        }
        return true;
    }
    // A label anchor picked as a point moves freely.
    if (index % 2 == 1)
        return true;
    // An item point is checked against the current base.
    return ParallelFits(to, m_vecPoints.at(0), m_vecPoints.at(1));
}

int CLParallelLine::HitTestBody(const QPoint& widget)
{
    if (m_vecPoints.size() < 2)
        return 0;
    const QPoint w0 = WidgetPoint(0);
    if (isNearSegment(widget, w0, WidgetPoint(1)))
        return 3;
    // The count is capped by the stored derived points, so an item whose three points are not yet
    // stored is skipped.
    const int items = std::min(PlacedItems(), int(m_vecCalcPoints.size()) / 3);
    for (int k = 0; k < items; ++k) {
        const QPoint a = worldToWidget(m_vecCalcPoints.at(3 * k));
        const QPoint b = worldToWidget(m_vecCalcPoints.at(3 * k + 1));
        const QPoint foot = worldToWidget(m_vecCalcPoints.at(3 * k + 2));
        if (isNearSegment(widget, a, b) || isNearSegment(widget, foot, w0))
            return 3;
        // The link from foot to item point is only hit when the item point is not the last point.
        if (ItemPointIndex(k) < m_vecPoints.size() - 1 && isNearSegment(widget, foot, WidgetPoint(ItemPointIndex(k))))
            return 3;
    }
    return 0;
}

void CLParallelLine::DrawFinished(QPainter* painter)
{
    const QPoint w0 = WidgetPoint(0);
    const QPoint w1 = WidgetPoint(1);
    drawLine(painter, w0, w1);
    drawThickPoint(painter, w0);
    drawThickPoint(painter, w1);
    // Each item gets its parallel, handles on the point and the foot, and a dashed link between
    // them.
    for (int k = 0; k < PlacedItems(); ++k) {
        const QPoint q = WidgetPoint(ItemPointIndex(k));
        const QPoint foot = worldToWidget(m_vecCalcPoints.at(3 * k + 2));
        drawLine(painter, worldToWidget(m_vecCalcPoints.at(3 * k)), worldToWidget(m_vecCalcPoints.at(3 * k + 1)));
        drawThickPoint(painter, q);
        drawThickPoint(painter, foot);
        drawDashLine(painter, foot, q);
        // Carries the base line on to a foot beyond its ends.
        drawLine(painter, foot, w0);
    }
}

void CLParallelLine::AddFinishedRects(QList<QRect>& rects)
{
    const QPoint w0 = WidgetPoint(0);
    const QPoint w1 = WidgetPoint(1);
    addSegmentRects(w0, w1, rects);
    AddHandleRect(rects, w0);
    AddHandleRect(rects, w1);
    // Mirrors DrawFinished, also adding handle rects at both ends of each parallel.
    for (int k = 0; k < PlacedItems(); ++k) {
        const QPoint q = WidgetPoint(ItemPointIndex(k));
        const QPoint a = worldToWidget(m_vecCalcPoints.at(3 * k));
        const QPoint b = worldToWidget(m_vecCalcPoints.at(3 * k + 1));
        const QPoint foot = worldToWidget(m_vecCalcPoints.at(3 * k + 2));
        addSegmentRects(a, b, rects);
        addSegmentRects(foot, q, rects);
        addSegmentRects(foot, w0, rects);
        AddHandleRect(rects, foot);
        AddHandleRect(rects, q);
        AddHandleRect(rects, a);
        AddHandleRect(rects, b);
    }
}

bool CLParallelLine::DrawFrameCreating(QPainter* painter, QPoint c)
{
    const QPoint w0 = WidgetPoint(0);
    drawThickPoint(painter, w0);
    QPointF from;
    QPointF to;
    // With only the first base point, the line to the cursor previews the base and false is
    // returned. With the cursor on that point nothing more is drawn.
    if (m_vecPoints.size() == 1) {
        if (isNearPoint(c, w0))
            return false;
        DrawSnapGuides(painter, w0);
        drawLine(painter, w0, c);
        shapegeo::extensionEnds(w0, c, from, to);
        drawDashLineF(painter, from, to);
        return false;
    }
    const QPoint w1 = WidgetPoint(1);
    drawThickPoint(painter, w1);
    drawLine(painter, w0, w1);
    shapegeo::extensionEnds(w0, w1, from, to);
    drawDashLineF(painter, from, to);
    // Returns true only once both base points exist.
    return true;
}

bool CLParallelLine::AddFrameCreatingRects(QList<QRect>& rects, QPoint c)
{
    const QPoint w0 = WidgetPoint(0);
    AddHandleRect(rects, w0);
    QPointF from;
    QPointF to;
    if (m_vecPoints.size() == 1) {
        if (isNearPoint(c, w0))
            return false;
        AddSnapGuideRects(rects, w0);
        shapegeo::extensionEnds(w0, c, from, to);
        addSegmentRects(shapegeo::rounded(from), shapegeo::rounded(to), rects);
        return false;
    }
    const QPoint w1 = WidgetPoint(1);
    AddHandleRect(rects, w1);
    addSegmentRects(w0, w1, rects);
    shapegeo::extensionEnds(w0, w1, from, to);
    addSegmentRects(shapegeo::rounded(from), shapegeo::rounded(to), rects);
    // Also false when exactly two points exist and the cursor rests on the second base point.
    return !(m_vecPoints.size() == 2 && isNearPoint(c, w1));
}

void CLParallelLine::DrawItemCreating(QPainter* painter, QPointF q, bool live)
{
    const QPointF h = Half();
    const QPoint a = worldToWidget(q - h);
    const QPoint b = worldToWidget(q + h);
    const QPoint wq = worldToWidget(q);
    const QPoint foot = worldToWidget(ItemFoot(q));
    const QPoint w0 = WidgetPoint(0);
    // A placed item: the parallel, its point handle, the dashed link to the foot and the connector
    // to the base.
    if (!live) {
        drawLine(painter, a, b);
        drawThickPoint(painter, wq);
        drawDashLine(painter, wq, foot);
        drawLine(painter, foot, w0);
        return;
    }
    // The live parallel, with its dashed extensions as a guide.
    drawLineF(painter, a, b);
    QPointF from;
    QPointF to;
    // The extension is taken from b to a, so the dashed guide runs along the whole parallel.
    shapegeo::extensionEnds(b, a, from, to);
    drawDashLineF(painter, from, to);
    drawDashLineF(painter, foot, wq);
    drawLineF(painter, foot, w0);
}

void CLParallelLine::AddItemCreatingRects(QList<QRect>& rects, QPointF q, bool live)
{
    const QPointF h = Half();
    const QPoint a = worldToWidget(q - h);
    const QPoint b = worldToWidget(q + h);
    const QPoint wq = worldToWidget(q);
    const QPoint foot = worldToWidget(ItemFoot(q));
    addSegmentRects(a, b, rects);
    // The extended guide is covered only for the live item, as DrawItemCreating draws it only
    // then.
    if (live) {
        QPointF from;
        QPointF to;
        shapegeo::extensionEnds(b, a, from, to);
        addSegmentRects(shapegeo::rounded(from), shapegeo::rounded(to), rects);
    }
    addSegmentRects(foot, wq, rects);
    addSegmentRects(foot, WidgetPoint(0), rects);
}
