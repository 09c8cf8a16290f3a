/*
 * Measures the distance from a clicked point P to a circle given by three edge clicks, either to
 * the circle's centre or, for the edge variants, to the nearest or farthest circle point on the
 * line through the centre and P. CalcValues stores the centre (plus the edge point for edge
 * variants) in m_vecCalcPoints and the single distance in m_listValues. The drawing, hit-test and
 * rect methods read those back and return early when the count does not match CalcPointCount.
 * While the shape is being created, MeasuredPoint is evaluated against the cursor instead of the
 * fourth click. CCLP2C edits its value by sliding P along the ray from the centre.
 */
#include "CCLP2C.h"

#include "MeasureGeometry.h"
#include "MeasureModule.h"

#include <QPainter>

#include <cmath>

PointToCircleShape::PointToCircleShape(int type, CircleSide side)
    : CircleRelationShape(type, Relation::Point, side)
{
}

bool PointToCircleShape::HasGeometry() const
{
    // Both conditions protect the at(0) and last() reads in the callers: the calc list must hold
    // exactly 1 point for the centre variant or 2 for an edge variant.
    return IsFinished() && m_vecCalcPoints.size() == CalcPointCount();
}

QPointF PointToCircleShape::MeasuredPoint(QPointF centre, QPointF p) const
{
    if (!ToEdge())
        return centre;
    QPointF nearPoint, farPoint;
    // The radius is the distance from the centre to the first edge click; +x is passed as the
    // direction to use when P sits on the centre and the line through them has no direction.
    EdgePoints(p, centre, pointDistanceF(centre, m_vecPoints.at(0)), QPointF(1, 0), nearPoint, farPoint);
    return Side() == CircleSide::Far ? farPoint : nearPoint;
}

void PointToCircleShape::GetCreatingRects(QList<QRect>& rects)
{
    if (!AddCircleInputRects(rects))
        return;
    const QPointF c = CircleCentre(0);
    const QPoint cw = WidgetCursor();
    // With three clicks P is still the cursor, so the preview measures to m_ptCursor; otherwise P
    // is the fourth click and only the label follows the cursor.
    if (m_vecPoints.size() == 3) {
        // No preview while the cursor sits on the third click or, for an edge variant, on the
        // centre, where the edge direction is undefined.
        if ((ToEdge() && isNearPoint(cw, worldToWidget(c))) || isNearPoint(cw, WidgetPoint(2)))
            return;
        const QPointF m = MeasuredPoint(c, m_ptCursor);
        addSegmentRects(cw, worldToWidget(m), rects);
        rects.append(LiveLabelBox(cw, pointDistanceF(m, m_ptCursor)));
        return;
    }
    const QPointF p = m_vecPoints.at(3);
    const QPointF m = MeasuredPoint(c, p);
    addSegmentRects(WidgetPoint(3), worldToWidget(m), rects);
    rects.append(LiveLabelBox(cw, pointDistanceF(m, p)));
}

void PointToCircleShape::GetObjectRects(QList<QRect>& rects)
{
    if (!HasGeometry())
        return;
    const QPointF c = m_vecCalcPoints.at(0);
    // last() is the edge point for edge variants and the centre otherwise, so one expression
    // serves both.
    const QPoint wm = worldToWidget(m_vecCalcPoints.last());
    AddRingRects(rects, c, 0);
    addSegmentRects(wm, WidgetPoint(3), rects);
    // Handles for the three circle clicks and P.
    for (int i = 0; i < 4; ++i)
        AddHandleRect(rects, WidgetPoint(i));
    AddHandleRect(rects, worldToWidget(c));
    if (ToEdge())
        AddHandleRect(rects, wm);
    rects.append(AnchorLabelBox());
}

bool PointToCircleShape::CanAddPoint(const QPointF& point)
{
    if (!CircleRelationShape::CanAddPoint(point))
        return false;
    if (!ToEdge() || m_vecPoints.size() != 3)
        return true;
    // An edge variant needs P off the centre: the fourth click is refused when both of its
    // coordinates lie within 1e-4 of the centre of the circle through the first three clicks.
    const QPointF c = circleFrom3PointsF(m_vecPoints.at(0), m_vecPoints.at(1), m_vecPoints.at(2));
    return std::fabs(point.x() - c.x()) >= 1e-4 || std::fabs(point.y() - c.y()) >= 1e-4;
}

void PointToCircleShape::CalcValues()
{
    if (!CheckComplete())
        return;
    // Both lists are rebuilt from scratch, so after each complete run the calc-point count matches
    // CalcPointCount.
    m_vecCalcPoints.clear();
    m_listValues.clear();
    const QPointF c = CircleCentre(0);
    const QPointF p = m_vecPoints.at(3);
    const QPointF m = MeasuredPoint(c, p);
    m_vecCalcPoints << c;
    if (ToEdge())
        m_vecCalcPoints << m;
    // E.g. centre (0,0) and P (5,0) give 5 for the centre variant.
    m_listValues.append(pointDistanceF(m, p));
}

int PointToCircleShape::HitTestBody(const QPoint& widget)
{
    if (!HasGeometry())
        return 0;
    // A click on the circle outline, or on the segment from the measured point to P, selects the
    // body.
    if (IsNearCircleOutline(widget, m_vecCalcPoints.at(0), 0)
        || isNearSegment(widget, worldToWidget(m_vecCalcPoints.last()), WidgetPoint(3)))
        return 3;
    return 0;
}

void PointToCircleShape::DrawAllObject(QPainter* painter, bool drawLabel)
{
    if (!CheckComplete() || m_vecCalcPoints.size() != CalcPointCount() || m_listValues.size() != GetValuesPerItem())
        return;
    const QPointF c = m_vecCalcPoints.at(0);
    const QPoint wm = worldToWidget(m_vecCalcPoints.last());
    DrawCircleOutline(painter, c, 0);
    drawLine(painter, wm, WidgetPoint(3));
    if (drawLabel)
        DrawAnchorLabel(painter);
    DrawThickClicks(painter, 4);
    drawThickPoint(painter, worldToWidget(c));
    if (ToEdge())
        drawThickPoint(painter, wm);
}

void PointToCircleShape::DrawCreating(QPainter* painter)
{
    if (!DrawCircleInput(painter))
        return;
    const QPointF c = CircleCentre(0);
    const QPoint cw = WidgetCursor();
    if (m_vecPoints.size() == 3) {
        if (!isNearPoint(cw, WidgetPoint(2)) && !(ToEdge() && isNearPoint(cw, worldToWidget(c)))) {
            const QPointF m = MeasuredPoint(c, m_ptCursor);
            const QPoint wm = worldToWidget(m);
            drawLine(painter, wm, cw);
            if (ToEdge())
                drawThickPoint(painter, wm);
            DrawLiveLabel(painter, cw, pointDistanceF(m, m_ptCursor));
        }
        // Only the first three clicks are drawn thick while P is still the cursor.
        DrawThickClicks(painter, 3);
        return;
    }
    const QPointF p = m_vecPoints.at(3);
    const QPointF m = MeasuredPoint(c, p);
    const QPoint wm = worldToWidget(m);
    drawLine(painter, wm, WidgetPoint(3));
    DrawLiveLabel(painter, cw, pointDistanceF(m, p));
    DrawThickClicks(painter, 4);
    if (ToEdge())
        drawThickPoint(painter, wm);
}

CCLP2C::CCLP2C()
    : PointToCircleShape(TypeP2C, CircleSide::Centre)
{
}

bool CCLP2C::ChangeObjValAtIndex(int index, float pixels)
{
    if (!IsTypedValueUsable(index, pixels) || m_vecCalcPoints.size() != 1)
        return false;
    const float d = m_listValues.first();
    const QPointF c = m_vecCalcPoints.at(0);
    const QPointF p = m_vecPoints.at(3);
    // A distance of 0.001 or less gives no direction, so that case uses the fallback; otherwise
    // the factor pixels / d (e.g. 10 / 5 = 2) is passed to AlongRay with the centre and P.
    const QPointF moved = d > 0.001f ? AlongRay(c, p, pixels / d) : QPointF(double(float(c.x()) + pixels), c.y());
    // MoveClicks receives the offset moved - p for the range 3 to 3; when it fails, the values are
    // not recalculated.
    if (!MoveClicks(3, 3, moved - p))
        return false;
    CalcValues();
    return true;
}

int CCLP2C::GetDrawKind()
{
    return 7;
}

void CCLP2C::GetKeyPoints(QList<QPointF>& points, QList<QPointF>& /*more*/)
{
    if (!CheckComplete())
        return;
    const QPointF p0 = worldToImage(m_vecPoints.at(0));
    const QPointF c = worldToImage(CircleCentre(0));
    // 2c - p0 reflects the first edge click through the centre, giving the point diametrically
    // opposite it; all three points are converted to image coordinates.
    points << p0 << 2.0 * c - p0 << worldToImage(m_vecPoints.at(3));
}
