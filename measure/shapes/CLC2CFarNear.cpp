#include "CLC2CFarNear.h"

#include "MeasureGeometry.h"
#include "MeasureModule.h"

#include <QPainter>

CLC2CEdge::CLC2CEdge(int type, CircleSide side)
    : CircleRelationShape(type, Relation::Circle, true)
    , m_side(side)
{
}

bool CLC2CEdge::HasGeometry() const
{
    return IsFinished() && m_vecCalcPoints.size() == 4;
}

void CLC2CEdge::OutlinePoints(QPointF c1, QPointF c2, QPointF& p1, QPointF& p2) const
{
    QPointF near1, far1, near2, far2;
    // Each circle takes the other centre as its reference; coincident centres
    // look at each other along +x.
    EdgePoints(c2, c1, pointDistanceF(c1, m_vecPoints.at(0)), QPointF(1, 0), near1, far1);
    EdgePoints(c1, c2, pointDistanceF(c2, m_vecPoints.at(3)), QPointF(-1, 0), near2, far2);
    const bool toFar = m_side == CircleSide::Far;
    p1 = toFar ? far1 : near1;
    p2 = toFar ? far2 : near2;
}

void CLC2CEdge::GetCreatingRects(QList<QRect>& rects)
{
    if (!AddCircleInputRects(rects))
        return;
    const QPointF c1 = CircleCentre(0);
    const QPointF c2 = CircleCentre(3);
    if (pointDistanceF(c1, c2) < 1e-4f)
        return;
    QPointF p1, p2;
    OutlinePoints(c1, c2, p1, p2);
    addSegmentRects(worldToWidget(p1), worldToWidget(p2), rects);
    rects.append(LiveLabelBox(WidgetCursor(), pointDistanceF(p1, p2)));
    if (m_vecPoints.size() != 5)
        AddHandleRect(rects, WidgetPoint(5));
}

void CLC2CEdge::GetObjectRects(QList<QRect>& rects)
{
    if (!HasGeometry())
        return;
    AddRingRects(rects, m_vecCalcPoints.at(0), 0);
    AddRingRects(rects, m_vecCalcPoints.at(1), 3);
    for (const QPointF& p : qAsConst(m_vecCalcPoints))
        AddHandleRect(rects, worldToWidget(p));
    addSegmentRects(worldToWidget(m_vecCalcPoints.at(2)), worldToWidget(m_vecCalcPoints.at(3)), rects);
    for (int i = 0; i < 6; ++i)
        AddHandleRect(rects, WidgetPoint(i));
    rects.append(ExpandedAnchorLabelBox());
}

void CLC2CEdge::CalcValues()
{
    if (!CheckComplete())
        return;
    m_vecCalcPoints.clear();
    m_listValues.clear();
    const QPointF c1 = CircleCentre(0);
    const QPointF c2 = CircleCentre(3);
    QPointF p1, p2;
    OutlinePoints(c1, c2, p1, p2);
    m_vecCalcPoints << c1 << c2 << p1 << p2;
    m_listValues.append(pointDistanceF(p1, p2));
}

int CLC2CEdge::HitTestBody(const QPoint& widget)
{
    if (!HasGeometry())
        return 0;
    if (IsNearCircleOutline(widget, m_vecCalcPoints.at(0), 0) || IsNearCircleOutline(widget, m_vecCalcPoints.at(1), 3)
        || isNearSegment(widget, worldToWidget(m_vecCalcPoints.at(2)), worldToWidget(m_vecCalcPoints.at(3))))
        return 3;
    return 0;
}

void CLC2CEdge::DrawAllObject(QPainter* painter, bool drawLabel)
{
    if (!CheckComplete() || m_vecCalcPoints.size() != 4 || m_listValues.size() != GetValuesPerItem())
        return;
    const QPoint w1 = worldToWidget(m_vecCalcPoints.at(2));
    const QPoint w2 = worldToWidget(m_vecCalcPoints.at(3));
    DrawCircleOutline(painter, m_vecCalcPoints.at(0), 0);
    DrawCircleOutline(painter, m_vecCalcPoints.at(1), 3);
    drawLine(painter, w1, w2);
    drawThickPoint(painter, w1);
    drawThickPoint(painter, w2);
    if (drawLabel)
        DrawAnchorLabel(painter);
    DrawThickClicks(painter, 6);
}

void CLC2CEdge::DrawCreating(QPainter* painter)
{
    if (!DrawCircleInput(painter))
        return;
    const QPointF c1 = CircleCentre(0);
    const QPointF c2 = CircleCentre(3);
    if (pointDistanceF(c1, c2) < 1e-4f)
        return;
    QPointF p1, p2;
    OutlinePoints(c1, c2, p1, p2);
    const QPoint w1 = worldToWidget(p1);
    const QPoint w2 = worldToWidget(p2);
    drawLine(painter, w1, w2);
    drawThickPoint(painter, w1);
    drawThickPoint(painter, w2);
    DrawLiveLabel(painter, WidgetCursor(), pointDistanceF(p1, p2));
    if (m_vecPoints.size() != 5)
        drawThickPoint(painter, WidgetPoint(5));
}

bool CLC2CEdge::ChangeObjValAtIndex(int index, float pixels)
{
    if (!IsTypedValueUsable(index, pixels) || m_vecCalcPoints.size() != 4)
        return false;
    const QPointF c1 = m_vecCalcPoints.at(0);
    const QPointF c2 = m_vecCalcPoints.at(1);
    const float r1 = pointDistanceF(c1, m_vecPoints.at(0));
    const float r2 = pointDistanceF(c2, m_vecPoints.at(3));
    const float l = pointDistanceF(c1, c2);
    const bool toFar = m_side == CircleSide::Far;
    // The far outline points never lie closer than the sum of the radii.
    if (toFar && pixels < r1 + r2)
        return false;
    const float target = toFar ? pixels - r1 - r2 : pixels + r1 + r2;
    const QPointF moved = l > (toFar ? 1e-4f : 1e-3f) ? AlongRay(c1, c2, target / l)
                                                       : QPointF(double(float(c1.x()) + target), c1.y());
    if (!MoveClicks(3, 5, moved - c2))
        return false;
    CalcValues();
    return true;
}

CLC2CFar::CLC2CFar()
    : CLC2CEdge(TypeC2CFar, CircleSide::Far)
{
}

CLC2CNear::CLC2CNear()
    : CLC2CEdge(TypeC2CNear, CircleSide::Near)
{
}
