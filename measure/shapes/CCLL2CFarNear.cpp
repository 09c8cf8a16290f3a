#include "CCLL2CFarNear.h"

#include "MeasureGeometry.h"
#include "MeasureModule.h"

#include <QPainter>

CCLL2CEdge::CCLL2CEdge(int type, CircleSide side)
    : CircleRelationShape(type, Relation::Line, true)
    , m_side(side)
{
}

bool CCLL2CEdge::HasGeometry() const
{
    return IsFinished() && m_vecCalcPoints.size() == 3;
}

QPointF CCLL2CEdge::EdgePoint(QPointF centre, QPointF foot) const
{
    QPointF nearPoint, farPoint;
    EdgePoints(foot, centre, pointDistanceF(centre, m_vecPoints.at(0)),
               LineNormal(), nearPoint, farPoint);
    return m_side == CircleSide::Far ? farPoint : nearPoint;
}

void CCLL2CEdge::GetCreatingRects(QList<QRect>& rects)
{
    if (!AddCircleInputRects(rects))
        return;
    const bool pending = m_vecPoints.size() == 4;
    const QPoint w3 = WidgetPoint(3);
    const QPoint cw = WidgetCursor();
    if (pending && isNearPoint(cw, w3))
        return;
    const QPointF c = CircleCentre(0);
    const QPointF f = LineFoot(c);
    if (pointDistanceF(f, c) < 1e-4f)
        return;
    const QPointF e = EdgePoint(c, f);
    const QPoint wf = worldToWidget(f);
    AddHandleRect(rects, wf);
    if (pending) {
        addSegmentRects(cw, w3, rects);
    } else {
        addSegmentRects(WidgetPoint(4), w3, rects);
        AddHandleRect(rects, WidgetPoint(4));
    }
    addSegmentRects(wf, w3, rects);
    addSegmentRects(wf, worldToWidget(e), rects);
    rects.append(LiveLabelBox(cw, pointDistanceF(e, f)));
}

void CCLL2CEdge::GetObjectRects(QList<QRect>& rects)
{
    if (!HasGeometry())
        return;
    const QPointF c = m_vecCalcPoints.at(0);
    const QPoint wf = worldToWidget(m_vecCalcPoints.at(1));
    const QPoint we = worldToWidget(m_vecCalcPoints.at(2));
    const QPoint w3 = WidgetPoint(3);
    const QPoint w4 = WidgetPoint(4);
    AddRingRects(rects, c, 0);
    addSegmentRects(w3, w4, rects);
    addSegmentRects(wf, we, rects);
    addSegmentRects(wf, w4, rects);
    for (int i = 0; i < 5; ++i)
        AddHandleRect(rects, WidgetPoint(i));
    AddHandleRect(rects, worldToWidget(c));
    AddHandleRect(rects, wf);
    AddHandleRect(rects, we);
    rects.append(ExpandedAnchorLabelBox());
}

bool CCLL2CEdge::CanMovePoint(const QPointF& to, int index)
{
    return CircleRelationShape::CanMovePoint(to, index) && m_vecCalcPoints.size() == 3;
}

bool CCLL2CEdge::CanAddPoint(const QPointF& point)
{
    if (!CircleRelationShape::CanAddPoint(point))
        return false;
    if (m_vecPoints.size() != 4)
        return true;
    const QPointF c = circleFrom3PointsF(m_vecPoints.at(0), m_vecPoints.at(1), m_vecPoints.at(2));
    const QPointF f = perpendicularFootF(m_vecPoints.at(3), point, c);
    return pointDistanceF(c, f) >= 1e-4f && shapegeo::isFootInPicture(f);
}

void CCLL2CEdge::CalcValues()
{
    if (!CheckComplete())
        return;
    m_vecCalcPoints.clear();
    m_listValues.clear();
    const QPointF c = CircleCentre(0);
    const QPointF f = LineFoot(c);
    const QPointF e = EdgePoint(c, f);
    m_vecCalcPoints << c << f << e;
    m_listValues.append(pointDistanceF(f, e));
}

int CCLL2CEdge::HitTestBody(const QPoint& widget)
{
    if (!HasGeometry())
        return 0;
    const QPoint wf = worldToWidget(m_vecCalcPoints.at(1));
    const QPoint we = worldToWidget(m_vecCalcPoints.at(2));
    const QPoint w3 = WidgetPoint(3);
    const QPoint w4 = WidgetPoint(4);
    if (IsNearCircleOutline(widget, m_vecCalcPoints.at(0), 0) || isNearSegment(widget, w3, w4)
        || isNearSegment(widget, wf, w4) || isNearSegment(widget, wf, we))
        return 3;
    return 0;
}

void CCLL2CEdge::DrawAllObject(QPainter* painter, bool drawLabel)
{
    if (!CheckComplete() || m_vecCalcPoints.size() != 3 || m_listValues.size() != GetValuesPerItem())
        return;
    const QPointF c = m_vecCalcPoints.at(0);
    const QPoint wf = worldToWidget(m_vecCalcPoints.at(1));
    const QPoint we = worldToWidget(m_vecCalcPoints.at(2));
    const QPoint w3 = WidgetPoint(3);
    const QPoint w4 = WidgetPoint(4);
    drawLine(painter, w3, w4);
    drawLine(painter, we, wf);
    drawLine(painter, wf, w4);
    DrawCircleOutline(painter, c, 0);
    if (drawLabel)
        DrawAnchorLabel(painter);
    DrawThickClicks(painter, 5);
    drawThickPoint(painter, worldToWidget(c));
    drawThickPoint(painter, wf);
    drawThickPoint(painter, we);
}

void CCLL2CEdge::DrawCreating(QPainter* painter)
{
    if (!DrawCircleInput(painter))
        return;
    const bool pending = m_vecPoints.size() == 4;
    const QPoint w3 = WidgetPoint(3);
    const QPoint cw = WidgetCursor();
    if (pending && isNearPoint(w3, cw))
        return;
    const QPointF c = CircleCentre(0);
    const QPointF f = LineFoot(c);
    if (pointDistanceF(f, c) < 1e-4f)
        return;
    const QPointF e = EdgePoint(c, f);
    const QPoint wf = worldToWidget(f);
    const QPoint we = worldToWidget(e);
    drawThickPoint(painter, we);
    drawLine(painter, wf, we);
    if (pending) {
        drawLine(painter, w3, cw);
        drawLine(painter, wf, cw);
    } else {
        const QPoint w4 = WidgetPoint(4);
        drawThickPoint(painter, w4);
        drawLine(painter, w3, w4);
        drawLine(painter, wf, w4);
    }
    DrawLiveLabel(painter, cw, pointDistanceF(e, f));
}

bool CCLL2CEdge::ChangeObjValAtIndex(int index, float pixels)
{
    if (!IsTypedValueUsable(index, pixels) || m_vecCalcPoints.size() != 3)
        return false;
    const QPointF c = m_vecCalcPoints.at(0);
    const QPointF f = m_vecCalcPoints.at(1);
    const float r = pointDistanceF(c, m_vecPoints.at(0));
    const float d = pointDistanceF(c, f);
    const bool toFar = m_side == CircleSide::Far;
    // The far edge is never nearer to the line than the radius.
    if (toFar && pixels < r)
        return false;
    const float t = toFar ? pixels - r : pixels + r;
    QPointF foot;
    if (d > (toFar ? 1e-4f : 1e-3f))
        foot = AlongRay(c, f, t / d);
    else
        foot = c + LineNormal() * double(t);
    if (!MoveClicks(3, 4, foot - f))
        return false;
    CalcValues();
    return true;
}

CCLL2CFar::CCLL2CFar()
    : CCLL2CEdge(TypeL2CFar, CircleSide::Far)
{
}

CCLL2CNear::CCLL2CNear()
    : CCLL2CEdge(TypeL2CNear, CircleSide::Near)
{
}
