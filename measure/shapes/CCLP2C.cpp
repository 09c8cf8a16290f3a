#include "CCLP2C.h"

#include "MeasureGeometry.h"
#include "MeasureModule.h"

#include <QPainter>

CCLP2C::CCLP2C()
    : CircleRelationShape(TypeP2C, Relation::Point, false)
{
}

bool CCLP2C::HasGeometry() const
{
    return IsFinished() && m_vecCalcPoints.size() == 1;
}

void CCLP2C::GetCreatingRects(QList<QRect>& rects)
{
    if (!AddCircleInputRects(rects))
        return;
    const QPointF c = CircleCentre(0);
    const QPoint wc = worldToWidget(c);
    const QPoint cw = WidgetCursor();
    if (m_vecPoints.size() == 3) {
        if (isNearPoint(cw, WidgetPoint(2)))
            return;
        addSegmentRects(cw, wc, rects);
        rects.append(LiveLabelBox(cw, pointDistanceF(c, m_ptCursor)));
        return;
    }
    addSegmentRects(WidgetPoint(3), wc, rects);
    rects.append(LiveLabelBox(cw, pointDistanceF(c, m_vecPoints.at(3))));
}

void CCLP2C::GetObjectRects(QList<QRect>& rects)
{
    if (!HasGeometry())
        return;
    const QPointF c = m_vecCalcPoints.at(0);
    const QPoint wc = worldToWidget(c);
    AddRingRects(rects, c, 0);
    addSegmentRects(wc, WidgetPoint(3), rects);
    for (int i = 0; i < 4; ++i)
        AddHandleRect(rects, WidgetPoint(i));
    AddHandleRect(rects, wc);
    rects.append(AnchorLabelBox());
}

void CCLP2C::CalcValues()
{
    if (!CheckComplete())
        return;
    m_vecCalcPoints.clear();
    m_listValues.clear();
    const QPointF c = CircleCentre(0);
    m_vecCalcPoints.append(c);
    m_listValues.append(pointDistanceF(c, m_vecPoints.at(3)));
}

int CCLP2C::HitTestBody(const QPoint& widget)
{
    if (!HasGeometry())
        return 0;
    const QPointF c = m_vecCalcPoints.at(0);
    if (IsNearCircleOutline(widget, c, 0) || isNearSegment(widget, worldToWidget(c), WidgetPoint(3)))
        return 3;
    return 0;
}

void CCLP2C::DrawAllObject(QPainter* painter, bool drawLabel)
{
    if (!CheckComplete() || m_vecCalcPoints.size() != 1 || m_listValues.size() != GetValuesPerItem())
        return;
    const QPointF c = m_vecCalcPoints.at(0);
    const QPoint wc = worldToWidget(c);
    DrawCircleOutline(painter, c, 0);
    drawLine(painter, wc, WidgetPoint(3));
    if (drawLabel)
        DrawAnchorLabel(painter);
    DrawThickClicks(painter, 4);
    drawThickPoint(painter, wc);
}

void CCLP2C::DrawCreating(QPainter* painter)
{
    if (!DrawCircleInput(painter))
        return;
    const QPointF c = CircleCentre(0);
    const QPoint wc = worldToWidget(c);
    const QPoint cw = WidgetCursor();
    if (m_vecPoints.size() == 3) {
        if (!isNearPoint(cw, WidgetPoint(2))) {
            drawLine(painter, wc, cw);
            DrawLiveLabel(painter, cw, pointDistanceF(c, m_ptCursor));
        }
        DrawThickClicks(painter, 3);
        return;
    }
    drawLine(painter, wc, WidgetPoint(3));
    DrawLiveLabel(painter, cw, pointDistanceF(c, m_vecPoints.at(3)));
    DrawThickClicks(painter, 4);
}

bool CCLP2C::ChangeObjValAtIndex(int index, float pixels)
{
    if (!IsTypedValueUsable(index, pixels) || m_vecCalcPoints.size() != 1)
        return false;
    const float d = m_listValues.first();
    const QPointF c = m_vecCalcPoints.at(0);
    const QPointF p = m_vecPoints.at(3);
    const QPointF moved = d > 0.001f ? AlongRay(c, p, pixels / d) : QPointF(double(float(c.x()) + pixels), c.y());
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
    points << p0 << 2.0 * c - p0 << worldToImage(m_vecPoints.at(3));
}
