#include "CCLL2C.h"

#include "MeasureGeometry.h"
#include "MeasureModule.h"

#include <QPainter>

CCLL2C::CCLL2C()
    : CircleRelationShape(TypeL2C, Relation::Line, false)
{
}

bool CCLL2C::HasGeometry() const
{
    return IsFinished() && m_vecCalcPoints.size() == 2;
}

void CCLL2C::GetCreatingRects(QList<QRect>& rects)
{
    if (!AddCircleInputRects(rects))
        return;
    const int n = m_vecPoints.size();
    const QPoint w3 = WidgetPoint(3);
    const QPoint cw = WidgetCursor();
    if (n == 4 && isNearPoint(cw, w3))
        return;
    const QPointF c = CircleCentre(0);
    const QPointF f = LineFoot(c);
    const QPoint wf = worldToWidget(f);
    AddHandleRect(rects, wf);
    if (n == 4) {
        addSegmentRects(cw, w3, rects);
    } else {
        addSegmentRects(WidgetPoint(4), w3, rects);
        AddHandleRect(rects, WidgetPoint(4));
    }
    addSegmentRects(wf, w3, rects);
    addSegmentRects(wf, worldToWidget(c), rects);
    rects.append(LiveLabelBox(cw, pointDistanceF(c, f)));
}

void CCLL2C::GetObjectRects(QList<QRect>& rects)
{
    if (!HasGeometry())
        return;
    const QPointF c = m_vecCalcPoints.at(0);
    const QPoint wc = worldToWidget(c);
    const QPoint wf = worldToWidget(m_vecCalcPoints.at(1));
    const QPoint w3 = WidgetPoint(3);
    const QPoint w4 = WidgetPoint(4);
    AddRingRects(rects, c, 0);
    addSegmentRects(w3, w4, rects);
    addSegmentRects(wf, wc, rects);
    addSegmentRects(wf, w4, rects);
    for (int i = 0; i < 5; ++i)
        AddHandleRect(rects, WidgetPoint(i));
    AddHandleRect(rects, wc);
    AddHandleRect(rects, wf);
    rects.append(AnchorLabelBox());
}

bool CCLL2C::CanMovePoint(const QPointF& to, int index)
{
    return CircleRelationShape::CanMovePoint(to, index) && m_vecCalcPoints.size() == 2;
}

bool CCLL2C::CanAddPoint(const QPointF& point)
{
    if (!CircleRelationShape::CanAddPoint(point))
        return false;
    if (m_vecPoints.size() != 4)
        return true;
    const QPointF c = circleFrom3PointsF(m_vecPoints.at(0), m_vecPoints.at(1), m_vecPoints.at(2));
    return shapegeo::isFootInPicture(perpendicularFootF(m_vecPoints.at(3), point, c));
}

void CCLL2C::CalcValues()
{
    if (!CheckComplete())
        return;
    m_vecCalcPoints.clear();
    m_listValues.clear();
    const QPointF c = CircleCentre(0);
    const QPointF f = LineFoot(c);
    m_vecCalcPoints << c << f;
    m_listValues.append(pointDistanceF(f, c));
}

int CCLL2C::HitTestBody(const QPoint& widget)
{
    if (!HasGeometry())
        return 0;
    const QPointF c = m_vecCalcPoints.at(0);
    const QPoint wc = worldToWidget(c);
    const QPoint wf = worldToWidget(m_vecCalcPoints.at(1));
    const QPoint w3 = WidgetPoint(3);
    const QPoint w4 = WidgetPoint(4);
    if (IsNearCircleOutline(widget, c, 0) || isNearSegment(widget, w3, w4) || isNearSegment(widget, wf, w4)
        || isNearSegment(widget, wf, wc))
        return 3;
    return 0;
}

void CCLL2C::DrawAllObject(QPainter* painter, bool drawLabel)
{
    if (!CheckComplete() || m_vecCalcPoints.size() != 2 || m_listValues.size() != GetValuesPerItem())
        return;
    const QPointF c = m_vecCalcPoints.at(0);
    const QPoint wc = worldToWidget(c);
    const QPoint wf = worldToWidget(m_vecCalcPoints.at(1));
    const QPoint w3 = WidgetPoint(3);
    const QPoint w4 = WidgetPoint(4);
    drawLine(painter, w3, w4);
    drawLine(painter, wc, wf);
    drawLine(painter, wf, w4);
    DrawCircleOutline(painter, c, 0);
    if (drawLabel)
        DrawAnchorLabel(painter);
    DrawThickClicks(painter, 5);
    drawThickPoint(painter, wc);
    drawThickPoint(painter, wf);
}

void CCLL2C::DrawCreating(QPainter* painter)
{
    if (!DrawCircleInput(painter))
        return;
    const QPoint w3 = WidgetPoint(3);
    const QPoint cw = WidgetCursor();
    const bool pending = m_vecPoints.size() == 4;
    if (pending && isNearPoint(w3, cw))
        return;
    const QPointF c = CircleCentre(0);
    const QPointF f = LineFoot(c);
    const QPoint wf = worldToWidget(f);
    drawLine(painter, wf, worldToWidget(c));
    if (pending) {
        drawLine(painter, w3, cw);
        drawLine(painter, wf, cw);
    } else {
        const QPoint w4 = WidgetPoint(4);
        drawThickPoint(painter, w4);
        drawLine(painter, w3, w4);
        drawLine(painter, wf, w4);
    }
    DrawLiveLabel(painter, cw, pointDistanceF(c, f));
}

bool CCLL2C::ChangeObjValAtIndex(int index, float pixels)
{
    if (!IsTypedValueUsable(index, pixels) || m_vecCalcPoints.size() != 2)
        return false;
    const float e = m_listValues.first();
    const QPointF c = m_vecCalcPoints.at(0);
    const QPointF f = m_vecCalcPoints.at(1);
    QPointF foot;
    if (e > 0.001f)
        foot = AlongRay(c, f, pixels / e);
    else // through the centre: the perpendicular has no side, take the line's normal
        foot = c + LineNormal() * double(pixels);
    if (!MoveClicks(3, 4, foot - f))
        return false;
    CalcValues();
    return true;
}

int CCLL2C::GetDrawKind()
{
    return 6;
}

void CCLL2C::GetKeyPoints(QList<QPointF>& points, QList<QPointF>& /*more*/)
{
    if (!CheckComplete())
        return;
    const QPointF p0 = worldToImage(m_vecPoints.at(0));
    const QPointF c = worldToImage(CircleCentre(0));
    points << p0 << 2.0 * c - p0 << worldToImage(m_vecPoints.at(3)) << worldToImage(m_vecPoints.at(4));
}
