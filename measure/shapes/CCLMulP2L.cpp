/*
 * Measures the perpendicular distance of each item point to one reference line. Clicks 0 and 1 fix
 * the line, and item points follow. The traits built in mulP2LTraits configure the shared
 * MultiItemShape logic. This class supplies each item's value, its derived foot, and the drawing
 * and hit areas. Each item stores its foot as its one derived point, so m_vecCalcPoints.at(k) is
 * item k's foot and is read that way by drawing, rects and hit testing.
 */
#include "CCLMulP2L.h"

#include "CLFixedClickShape.h"
#include "MeasureGeometry.h"
#include "MeasureModule.h"

#include <QPainter>

namespace {

const MultiItemTraits& mulP2LTraits()
{
    // Built once, on the first call, and then shared by every instance.
    static const MultiItemTraits t = [] {
        MultiItemTraits m;
        m.type = TypeMulP2L;
        m.drawKind = 17;
        m.names[0] = "多点线距";
        m.names[1] = "MP2L";
        m.names[2] = "多點線距";
        // frameClicks 2 matches the two line clicks, and derivedPerItem 1 matches the one foot
        // that AppendDerived adds.
        m.frameClicks = 2;
        m.derivedPerItem = 1;
        m.valueKind = KindLength;
        m.repaintOnComplete = true;
        m.summaryIsHandle = true;
        m.summaryHitItems = 1;
        m.anchorsAreKeyPoints = false;
        m.snapsSecondClick = true;
        m.debugName = "CCLMulP2L";
        return m;
    }();
    return t;
}

} // namespace

CCLMulP2L::CCLMulP2L()
    : MultiItemShape(mulP2LTraits())
{
}

float CCLMulP2L::ItemValue(QPointF q) const
{
    // The item point's distance to its foot. For example, with a line along y = 0 and q = (3,4),
    // the foot is (3,0) and the value is 4.
    return pointDistanceF(q, ItemFoot(q));
}

QPointF CCLMulP2L::ItemFoot(QPointF q) const
{
    // The foot lies on the infinite line through clicks 0 and 1, so it can fall outside the
    // clicked segment.
    return perpendicularFootF(m_vecPoints.at(0), m_vecPoints.at(1), q);
}

void CCLMulP2L::AppendDerived(QPointF q, QVector<QPointF>& derived) const
{
    derived.append(ItemFoot(q));
}

bool CCLMulP2L::CanAddPoint(const QPointF& point)
{
    const int count = m_vecPoints.size();
    // Clicks that build the line, and clicks arriving at an odd index, need no foot check. Item
    // points sit at even indices.
    if (count < 2 || count % 2 == 1)
        return true;
    return shapegeo::isFootInPicture(ItemFoot(point));
}

bool CCLMulP2L::CanMovePoint(const QPointF& to, int index)
{
    if (index < 0)
        return false;
    // Moving a line end moves every placed item's foot, so each new foot must stay in the picture.
    // This is checked only when more than three points exist.
    if (index == 0 || index == 1) {
        const QPointF a = index == 0 ? to : m_vecPoints.at(0);
        const QPointF b = index == 1 ? to : m_vecPoints.at(1);
        if (m_vecPoints.size() > 3) {
            for (int k = 0; k < PlacedItems(); ++k) {
                if (!shapegeo::isFootInPicture(perpendicularFootF(a, b, m_vecPoints.at(ItemPointIndex(k)))))
                    return false;
            }
        }
        return true;
    }
    // An even-index point other than the last one must keep its foot in the picture; any other
    // index moves freely.
    if (index % 2 == 0 && index != m_vecPoints.size() - 1)
        return shapegeo::isFootInPicture(ItemFoot(to));
    return true;
}

int CCLMulP2L::HitTestBody(const QPoint& widget)
{
    if (m_vecPoints.size() < 2)
        return 0;
    const QPoint w0 = WidgetPoint(0);
    if (isNearSegment(widget, w0, WidgetPoint(1)))
        return 3;
    // Limits the loop to items that already have a computed foot.
    const int items = std::min(PlacedItems(), int(m_vecCalcPoints.size()));
    for (int k = 0; k < items; ++k) {
        if (ItemPointIndex(k) >= m_vecPoints.size() - 1)
            break;
        const QPoint foot = worldToWidget(m_vecCalcPoints.at(k));
        // An item is hit on its perpendicular, or on the stretch from its foot back to click 0.
        if (isNearSegment(widget, foot, WidgetPoint(ItemPointIndex(k))) || isNearSegment(widget, foot, w0))
            return 3;
    }
    return 0;
}

void CCLMulP2L::DrawFinished(QPainter* painter)
{
    const QPoint w0 = WidgetPoint(0);
    const QPoint w1 = WidgetPoint(1);
    drawLine(painter, w0, w1);
    drawThickPoint(painter, w0);
    drawThickPoint(painter, w1);
    for (int k = 0; k < PlacedItems(); ++k) {
        const QPoint foot = worldToWidget(m_vecCalcPoints.at(k));
        const QPoint q = WidgetPoint(ItemPointIndex(k));
        drawLine(painter, foot, q);
        drawThickPoint(painter, foot);
        drawThickPoint(painter, q);
        // Carries the line on to a foot beyond its ends.
        drawLine(painter, foot, w0);
    }
}

void CCLMulP2L::AddFinishedRects(QList<QRect>& rects)
{
    const QPoint w0 = WidgetPoint(0);
    const QPoint w1 = WidgetPoint(1);
    addSegmentRects(w0, w1, rects);
    AddHandleRect(rects, w0);
    AddHandleRect(rects, w1);
    for (int k = 0; k < PlacedItems(); ++k) {
        const QPoint foot = worldToWidget(m_vecCalcPoints.at(k));
        const QPoint q = WidgetPoint(ItemPointIndex(k));
        addSegmentRects(foot, q, rects);
        addSegmentRects(foot, w0, rects);
        AddHandleRect(rects, foot);
        AddHandleRect(rects, q);
    }
}

bool CCLMulP2L::DrawFrameCreating(QPainter* painter, QPoint c)
{
    const QPoint w0 = WidgetPoint(0);
    drawThickPoint(painter, w0);
    // With only click 0 placed, a line to the cursor and snap guides are drawn, and false means
    // the frame is not done. A cursor on click 0 draws only its marker.
    if (m_vecPoints.size() == 1) {
        if (isNearPoint(c, w0))
            return false;
        DrawSnapGuides(painter, w0);
        drawLine(painter, w0, c);
        return false;
    }
    const QPoint w1 = WidgetPoint(1);
    drawThickPoint(painter, w1);
    drawLine(painter, w0, w1);
    return true;
}

bool CCLMulP2L::AddFrameCreatingRects(QList<QRect>& rects, QPoint c)
{
    const QPoint w0 = WidgetPoint(0);
    AddHandleRect(rects, w0);
    if (m_vecPoints.size() == 1) {
        if (isNearPoint(c, w0))
            return false;
        AddSnapGuideRects(rects, w0);
        addSegmentRects(w0, c, rects);
        return false;
    }
    const QPoint w1 = WidgetPoint(1);
    AddHandleRect(rects, w1);
    addSegmentRects(w0, w1, rects);
    // Returns false while the cursor still sits on click 1 right after that click was placed.
    return !(m_vecPoints.size() == 2 && isNearPoint(c, w1));
}

void CCLMulP2L::DrawItemCreating(QPainter* painter, QPointF q, bool live)
{
    const QPoint wq = worldToWidget(q);
    const QPoint foot = worldToWidget(ItemFoot(q));
    drawLine(painter, wq, foot);
    // An item that is still following the cursor gets no marker on its point.
    if (!live)
        drawThickPoint(painter, wq);
    drawLine(painter, foot, WidgetPoint(0));
}

void CCLMulP2L::AddItemCreatingRects(QList<QRect>& rects, QPointF q, bool /*live*/)
{
    const QPoint foot = worldToWidget(ItemFoot(q));
    addSegmentRects(worldToWidget(q), foot, rects);
    addSegmentRects(foot, WidgetPoint(0), rects);
}
