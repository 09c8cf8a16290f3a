#include "CCLP2CFarNear.h"

#include "MeasureGeometry.h"
#include "MeasureModule.h"

#include <QPainter>

#include <cmath>

CCLP2CEdge::CCLP2CEdge(int type, CircleSide side)
    : CircleRelationShape(type, Relation::Point, true)
    , m_side(side)
{
}

bool CCLP2CEdge::HasGeometry() const
{
    return IsFinished() && m_vecCalcPoints.size() == 2;
}

QPointF CCLP2CEdge::EdgePoint(QPointF centre, QPointF p) const
{
    QPointF nearPoint, farPoint;
    EdgePoints(p, centre, pointDistanceF(centre, m_vecPoints.at(0)), QPointF(1, 0), nearPoint, farPoint);
    return m_side == CircleSide::Far ? farPoint : nearPoint;
}

void CCLP2CEdge::GetCreatingRects(QList<QRect>& rects)
{
    if (!AddCircleInputRects(rects))
        return;
    const QPointF c = CircleCentre(0);
    const QPoint cw = WidgetCursor();
    if (m_vecPoints.size() == 3) {
        if (isNearPoint(cw, worldToWidget(c)) || isNearPoint(cw, WidgetPoint(2)))
            return;
        const QPointF e = EdgePoint(c, m_ptCursor);
        addSegmentRects(cw, worldToWidget(e), rects);
        rects.append(LiveLabelBox(cw, pointDistanceF(e, m_ptCursor)));
        return;
    }
    const QPointF p = m_vecPoints.at(3);
    const QPointF e = EdgePoint(c, p);
    addSegmentRects(WidgetPoint(3), worldToWidget(e), rects);
    rects.append(LiveLabelBox(cw, pointDistanceF(e, p)));
}

void CCLP2CEdge::GetObjectRects(QList<QRect>& rects)
{
    if (!HasGeometry())
        return;
    const QPointF c = m_vecCalcPoints.at(0);
    const QPoint we = worldToWidget(m_vecCalcPoints.at(1));
    AddRingRects(rects, c, 0);
    addSegmentRects(we, WidgetPoint(3), rects);
    for (int i = 0; i < 4; ++i)
        AddHandleRect(rects, WidgetPoint(i));
    AddHandleRect(rects, worldToWidget(c));
    AddHandleRect(rects, we);
    rects.append(AnchorLabelBox());
}

bool CCLP2CEdge::CanAddPoint(const QPointF& point)
{
    if (!CircleRelationShape::CanAddPoint(point))
        return false;
    if (m_vecPoints.size() != 3)
        return true;
    const QPointF c = circleFrom3PointsF(m_vecPoints.at(0), m_vecPoints.at(1), m_vecPoints.at(2));
    return std::fabs(point.x() - c.x()) >= 1e-4 || std::fabs(point.y() - c.y()) >= 1e-4;
}

void CCLP2CEdge::CalcValues()
{
    if (!CheckComplete())
        return;
    m_vecCalcPoints.clear();
    m_listValues.clear();
    const QPointF c = CircleCentre(0);
    const QPointF p = m_vecPoints.at(3);
    const QPointF e = EdgePoint(c, p);
    m_vecCalcPoints << c << e;
    m_listValues.append(pointDistanceF(e, p));
}

int CCLP2CEdge::HitTestBody(const QPoint& widget)
{
    if (!HasGeometry())
        return 0;
    if (IsNearCircleOutline(widget, m_vecCalcPoints.at(0), 0)
        || isNearSegment(widget, worldToWidget(m_vecCalcPoints.at(1)), WidgetPoint(3)))
        return 3;
    return 0;
}

void CCLP2CEdge::DrawAllObject(QPainter* painter, bool drawLabel)
{
    if (!CheckComplete() || m_vecCalcPoints.size() != 2 || m_listValues.size() != GetValuesPerItem())
        return;
    const QPointF c = m_vecCalcPoints.at(0);
    const QPoint we = worldToWidget(m_vecCalcPoints.at(1));
    DrawCircleOutline(painter, c, 0);
    drawLine(painter, we, WidgetPoint(3));
    if (drawLabel)
        DrawAnchorLabel(painter);
    DrawThickClicks(painter, 4);
    drawThickPoint(painter, worldToWidget(c));
    drawThickPoint(painter, we);
}

void CCLP2CEdge::DrawCreating(QPainter* painter)
{
    if (!DrawCircleInput(painter))
        return;
    const QPointF c = CircleCentre(0);
    const QPoint cw = WidgetCursor();
    if (m_vecPoints.size() == 3) {
        if (!isNearPoint(cw, WidgetPoint(2)) && !isNearPoint(cw, worldToWidget(c))) {
            const QPointF e = EdgePoint(c, m_ptCursor);
            const QPoint we = worldToWidget(e);
            drawLine(painter, we, cw);
            drawThickPoint(painter, we);
            DrawLiveLabel(painter, cw, pointDistanceF(e, m_ptCursor));
        }
        DrawThickClicks(painter, 3);
        return;
    }
    const QPointF p = m_vecPoints.at(3);
    const QPointF e = EdgePoint(c, p);
    const QPoint we = worldToWidget(e);
    drawLine(painter, we, WidgetPoint(3));
    DrawLiveLabel(painter, cw, pointDistanceF(e, p));
    DrawThickClicks(painter, 4);
    drawThickPoint(painter, we);
}

bool CCLP2CEdge::ChangeObjValAtIndex(int index, float pixels)
{
    if (!IsTypedValueUsable(index, pixels) || m_vecCalcPoints.size() != 2)
        return false;
    const QPointF c = m_vecCalcPoints.at(0);
    const QPointF p = m_vecPoints.at(3);
    const float e = pointDistanceF(c, p);
    const float r = pointDistanceF(c, m_vecPoints.at(0));
    const bool toFar = m_side == CircleSide::Far;
    // The farthest circle point is never nearer to P than the radius.
    if (toFar && pixels < r)
        return false;
    const float t = toFar ? pixels - r : pixels + r;
    const QPointF moved = e > 0.001f ? AlongRay(c, p, t / e) : QPointF(double(float(c.x()) + t), c.y());
    if (!MoveClicks(3, 3, moved - p))
        return false;
    CalcValues();
    return true;
}

CCLP2CFar::CCLP2CFar()
    : CCLP2CEdge(TypeP2CFar, CircleSide::Far)
{
}

CCLP2CNear::CCLP2CNear()
    : CCLP2CEdge(TypeP2CNear, CircleSide::Near)
{
}
