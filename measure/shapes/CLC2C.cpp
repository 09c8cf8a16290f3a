#include "CLC2C.h"

#include "MeasureGeometry.h"
#include "MeasureModule.h"

#include <QPainter>

CLC2C::CLC2C()
    : CircleRelationShape(TypeC2C, Relation::Circle, false)
{
}

bool CLC2C::HasGeometry() const
{
    return IsFinished() && m_vecCalcPoints.size() == 2;
}

void CLC2C::GetCreatingRects(QList<QRect>& rects)
{
    if (!AddCircleInputRects(rects))
        return;
    const QPointF c1 = CircleCentre(0);
    const QPointF c2 = CircleCentre(3);
    addSegmentRects(worldToWidget(c1), worldToWidget(c2), rects);
    rects.append(LiveLabelBox(WidgetCursor(), pointDistanceF(c1, c2)));
    if (m_vecPoints.size() != 5)
        AddHandleRect(rects, WidgetPoint(5));
}

void CLC2C::GetObjectRects(QList<QRect>& rects)
{
    if (!HasGeometry())
        return;
    const QPointF c1 = m_vecCalcPoints.at(0);
    const QPointF c2 = m_vecCalcPoints.at(1);
    AddRingRects(rects, c1, 0);
    AddRingRects(rects, c2, 3);
    addSegmentRects(worldToWidget(c1), worldToWidget(c2), rects);
    for (int i = 0; i < 6; ++i)
        AddHandleRect(rects, WidgetPoint(i));
    rects.append(AnchorLabelBox());
}

void CLC2C::CalcValues()
{
    if (!CheckComplete())
        return;
    m_vecCalcPoints.clear();
    m_listValues.clear();
    const QPointF c1 = CircleCentre(0);
    const QPointF c2 = CircleCentre(3);
    m_vecCalcPoints << c1 << c2;
    m_listValues.append(pointDistanceF(c1, c2));
}

int CLC2C::HitTestBody(const QPoint& widget)
{
    if (!HasGeometry())
        return 0;
    const QPointF c1 = m_vecCalcPoints.at(0);
    const QPointF c2 = m_vecCalcPoints.at(1);
    if (IsNearCircleOutline(widget, c1, 0) || IsNearCircleOutline(widget, c2, 3)
        || isNearSegment(widget, worldToWidget(c1), worldToWidget(c2)))
        return 3;
    return 0;
}

void CLC2C::DrawAllObject(QPainter* painter, bool drawLabel)
{
    if (!CheckComplete() || m_vecCalcPoints.size() != 2 || m_listValues.size() != GetValuesPerItem())
        return;
    const QPointF c1 = m_vecCalcPoints.at(0);
    const QPointF c2 = m_vecCalcPoints.at(1);
    DrawCircleOutline(painter, c1, 0);
    DrawCircleOutline(painter, c2, 3);
    drawLine(painter, worldToWidget(c1), worldToWidget(c2));
    if (drawLabel)
        DrawAnchorLabel(painter);
    DrawThickClicks(painter, 6);
}

void CLC2C::DrawCreating(QPainter* painter)
{
    if (!DrawCircleInput(painter))
        return;
    const QPointF c1 = CircleCentre(0);
    const QPointF c2 = CircleCentre(3);
    drawLine(painter, worldToWidget(c1), worldToWidget(c2));
    DrawLiveLabel(painter, WidgetCursor(), pointDistanceF(c1, c2));
    if (m_vecPoints.size() != 5)
        drawThickPoint(painter, WidgetPoint(5));
}

bool CLC2C::ChangeObjValAtIndex(int index, float pixels)
{
    if (!IsTypedValueUsable(index, pixels) || m_vecCalcPoints.size() != 2)
        return false;
    const float e = m_listValues.first();
    const QPointF c1 = m_vecCalcPoints.at(0);
    const QPointF c2 = m_vecCalcPoints.at(1);
    const QPointF moved =
        e > 0.001f ? AlongRay(c1, c2, pixels / e) : QPointF(double(float(c1.x()) + pixels), c1.y());
    if (!MoveClicks(3, 5, moved - c2))
        return false;
    CalcValues();
    return true;
}

int CLC2C::GetDrawKind()
{
    return 8;
}

void CLC2C::GetKeyPoints(QList<QPointF>& points, QList<QPointF>& /*more*/)
{
    if (!CheckComplete())
        return;
    const QPointF p0 = worldToImage(m_vecPoints.at(0));
    const QPointF c1 = worldToImage(CircleCentre(0));
    const QPointF p3 = worldToImage(m_vecPoints.at(3));
    const QPointF c2 = worldToImage(CircleCentre(3));
    points << p0 << 2.0 * c1 - p0 << p3 << 2.0 * c2 - p3;
}
