/*
 * Measures the distance between two circles, each given by three edge clicks, either centre to
 * centre or, for the edge variants, between circle points on the line joining the centres.
 * CalcValues stores both centres, then (for edge variants) the two measured edge points, and one
 * distance. Drawing and hit-testing choose the measured pair by starting at calc index 0 or 2.
 * LiveGeometry runs the same computation during creation and refuses edge previews when the
 * centres coincide. CLC2C edits its value by moving points 3 to 5 along the line of centres.
 */
#include "CLC2C.h"

#include "MeasureGeometry.h"
#include "MeasureModule.h"

#include <QPainter>

CircleToCircleShape::CircleToCircleShape(int type, CircleSide side)
    : CircleRelationShape(type, Relation::Circle, side)
{
}

bool CircleToCircleShape::HasGeometry() const
{
    // Requires the finished shape and the calc-point count of its variant: 2 centres, or 4 with
    // the edge points.
    return IsFinished() && m_vecCalcPoints.size() == CalcPointCount();
}

void CircleToCircleShape::MeasuredPoints(QPointF c1, QPointF c2, QPointF& p1, QPointF& p2) const
{
    if (!ToEdge()) {
        p1 = c1;
        p2 = c2;
        return;
    }
    QPointF near1, far1, near2, far2;
    // Each circle takes the other centre as its reference; coincident centres
    // look at each other along +x.
    EdgePoints(c2, c1, pointDistanceF(c1, m_vecPoints.at(0)), QPointF(1, 0), near1, far1);
    // Circle 2 takes its radius from point 3 and circle 1 from point 0; the opposite fallback
    // directions make coincident circles face each other.
    EdgePoints(c1, c2, pointDistanceF(c2, m_vecPoints.at(3)), QPointF(-1, 0), near2, far2);
    const bool toFar = Side() == CircleSide::Far;
    p1 = toFar ? far1 : near1;
    p2 = toFar ? far2 : near2;
}

bool CircleToCircleShape::LiveGeometry(QPointF& p1, QPointF& p2) const
{
    const QPointF c1 = CircleCentre(0);
    const QPointF c2 = CircleCentre(3);
    // Edge variants need distinct centres: within 1e-4 there is no line between them, so nothing
    // is previewed.
    if (ToEdge() && pointDistanceF(c1, c2) < 1e-4f)
        return false;
    MeasuredPoints(c1, c2, p1, p2);
    return true;
}

void CircleToCircleShape::GetCreatingRects(QList<QRect>& rects)
{
    QPointF p1, p2;
    if (!AddCircleInputRects(rects) || !LiveGeometry(p1, p2))
        return;
    addSegmentRects(worldToWidget(p1), worldToWidget(p2), rects);
    rects.append(LiveLabelBox(WidgetCursor(), pointDistanceF(p1, p2)));
    if (m_vecPoints.size() != 5)
        AddHandleRect(rects, WidgetPoint(5));
}

void CircleToCircleShape::GetObjectRects(QList<QRect>& rects)
{
    if (!HasGeometry())
        return;
    // Calc index of the first measured point: the centres at 0 for the centre variant, the edge
    // points at 2 for edge variants.
    const int measured = ToEdge() ? 2 : 0;
    AddRingRects(rects, m_vecCalcPoints.at(0), 0);
    AddRingRects(rects, m_vecCalcPoints.at(1), 3);
    if (ToEdge()) {
        for (const QPointF& p : qAsConst(m_vecCalcPoints))
            AddHandleRect(rects, worldToWidget(p));
    }
    addSegmentRects(worldToWidget(m_vecCalcPoints.at(measured)), worldToWidget(m_vecCalcPoints.at(measured + 1)),
                    rects);
    // Handles for points 0 to 5.
    for (int i = 0; i < 6; ++i)
        AddHandleRect(rects, WidgetPoint(i));
    rects.append(ToEdge() ? ExpandedAnchorLabelBox() : AnchorLabelBox());
}

void CircleToCircleShape::CalcValues()
{
    if (!CheckComplete())
        return;
    m_vecCalcPoints.clear();
    m_listValues.clear();
    const QPointF c1 = CircleCentre(0);
    const QPointF c2 = CircleCentre(3);
    QPointF p1, p2;
    MeasuredPoints(c1, c2, p1, p2);
    // Order matters: the centres at 0 and 1 feed the rings and outlines, and the edge points at 2
    // and 3 feed the measured segment.
    m_vecCalcPoints << c1 << c2;
    if (ToEdge())
        m_vecCalcPoints << p1 << p2;
    // E.g. centres (0,0) and (10,0) with radii 2 and 3 give 10 centre to centre, 5 near (from
    // (2,0) to (7,0)) and 15 far.
    m_listValues.append(pointDistanceF(p1, p2));
}

int CircleToCircleShape::HitTestBody(const QPoint& widget)
{
    if (!HasGeometry())
        return 0;
    const int measured = ToEdge() ? 2 : 0;
    if (IsNearCircleOutline(widget, m_vecCalcPoints.at(0), 0) || IsNearCircleOutline(widget, m_vecCalcPoints.at(1), 3)
        || isNearSegment(widget, worldToWidget(m_vecCalcPoints.at(measured)),
                         worldToWidget(m_vecCalcPoints.at(measured + 1))))
        return 3;
    return 0;
}

void CircleToCircleShape::DrawAllObject(QPainter* painter, bool drawLabel)
{
    if (!CheckComplete() || m_vecCalcPoints.size() != CalcPointCount() || m_listValues.size() != GetValuesPerItem())
        return;
    const int measured = ToEdge() ? 2 : 0;
    const QPoint w1 = worldToWidget(m_vecCalcPoints.at(measured));
    const QPoint w2 = worldToWidget(m_vecCalcPoints.at(measured + 1));
    DrawCircleOutline(painter, m_vecCalcPoints.at(0), 0);
    DrawCircleOutline(painter, m_vecCalcPoints.at(1), 3);
    drawLine(painter, w1, w2);
    if (ToEdge()) {
        drawThickPoint(painter, w1);
        drawThickPoint(painter, w2);
    }
    if (drawLabel)
        DrawAnchorLabel(painter);
    DrawThickClicks(painter, 6);
}

void CircleToCircleShape::DrawCreating(QPainter* painter)
{
    QPointF p1, p2;
    if (!DrawCircleInput(painter) || !LiveGeometry(p1, p2))
        return;
    const QPoint w1 = worldToWidget(p1);
    const QPoint w2 = worldToWidget(p2);
    drawLine(painter, w1, w2);
    if (ToEdge()) {
        drawThickPoint(painter, w1);
        drawThickPoint(painter, w2);
    }
    DrawLiveLabel(painter, WidgetCursor(), pointDistanceF(p1, p2));
    if (m_vecPoints.size() != 5)
        drawThickPoint(painter, WidgetPoint(5));
}

CLC2C::CLC2C()
    : CircleToCircleShape(TypeC2C, CircleSide::Centre)
{
}

bool CLC2C::ChangeObjValAtIndex(int index, float pixels)
{
    if (!IsTypedValueUsable(index, pixels) || m_vecCalcPoints.size() != 2)
        return false;
    const float e = m_listValues.first();
    const QPointF c1 = m_vecCalcPoints.at(0);
    const QPointF c2 = m_vecCalcPoints.at(1);
    // The second centre is moved along the ray from the first so the distance becomes pixels; with
    // a distance of 0.001 or less it is placed pixels to the right of the first centre.
    const QPointF moved =
        e > 0.001f ? AlongRay(c1, c2, pixels / e) : QPointF(double(float(c1.x()) + pixels), c1.y());
    // The centre's offset is applied to the range 3 to 5; when MoveClicks fails, the values are
    // not recalculated.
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
    // Each circle contributes its first click and the point opposite it through the centre, 2c -
    // p, in image coordinates.
    points << p0 << 2.0 * c1 - p0 << p3 << 2.0 * c2 - p3;
}
