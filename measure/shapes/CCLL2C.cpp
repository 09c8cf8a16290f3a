/*
 * Measures from a straight line to a circle. Clicks 0 to 2 fix the circle and clicks 3 and 4 fix
 * the line. The value is the distance from the foot of the perpendicular, dropped from the centre
 * onto the line, to the measured point: either the centre, or the near or far outline point on
 * that perpendicular. CalcValues stores the centre, the foot and, for outline variants, the
 * outline point, and the drawing, hit-test and rect methods index m_vecCalcPoints by that layout.
 * During creation, LiveGeometry supplies the foot and measured point, so painting and repaint
 * rects follow the same live state. CCLL2C is the centre variant, whose value is set by sliding
 * the line.
 */
#include "CCLL2C.h"

#include "MeasureGeometry.h"
#include "MeasureModule.h"

#include <QPainter>

LineToCircleShape::LineToCircleShape(int type, CircleSide side)
    : CircleRelationShape(type, Relation::Line, side)
{
}

bool LineToCircleShape::HasGeometry() const
{
    // Requires a finished shape whose calc list fits this variant's layout. A stale or partial
    // list fails here, and the callers then draw or hit nothing.
    return IsFinished() && m_vecCalcPoints.size() == CalcPointCount();
}

QPointF LineToCircleShape::MeasuredPoint(QPointF centre, QPointF foot) const
{
    // The centre variant measures to the centre itself.
    if (!ToEdge())
        return centre;
    QPointF nearPoint, farPoint;
    // The radius is taken from the centre to the first circle click, and the line's normal is
    // passed along with it.
    EdgePoints(foot, centre, pointDistanceF(centre, m_vecPoints.at(0)), LineNormal(), nearPoint, farPoint);
    return Side() == CircleSide::Far ? farPoint : nearPoint;
}

bool LineToCircleShape::LiveGeometry(QPointF& foot, QPointF& measured) const
{
    // While only click 3 is placed, a cursor still on it gives the line no direction, so nothing
    // is shown yet.
    if (m_vecPoints.size() == 4 && isNearPoint(WidgetCursor(), WidgetPoint(3)))
        return false;
    const QPointF c = CircleCentre(0);
    foot = LineFoot(c);
    // An outline variant needs the foot away from the centre to choose a point on the
    // perpendicular. Within 1e-4, nothing is shown.
    if (ToEdge() && pointDistanceF(foot, c) < 1e-4f)
        return false;
    measured = MeasuredPoint(c, foot);
    return true;
}

void LineToCircleShape::GetCreatingRects(QList<QRect>& rects)
{
    QPointF f, m;
    if (!AddCircleInputRects(rects) || !LiveGeometry(f, m))
        return;
    // With four clicks, the cursor stands in for the second line point. With five, that point is
    // placed and the cursor only carries the label.
    const bool pending = m_vecPoints.size() == 4;
    const QPoint w3 = WidgetPoint(3);
    const QPoint cw = WidgetCursor();
    const QPoint wf = worldToWidget(f);
    AddHandleRect(rects, wf);
    if (pending) {
        addSegmentRects(cw, w3, rects);
    } else {
        addSegmentRects(WidgetPoint(4), w3, rects);
        AddHandleRect(rects, WidgetPoint(4));
    }
    // The foot may lie beyond the clicked segment, so the stretch from the foot to click 3 is
    // marked too.
    addSegmentRects(wf, w3, rects);
    addSegmentRects(wf, worldToWidget(m), rects);
    rects.append(LiveLabelBox(cw, pointDistanceF(m, f)));
}

void LineToCircleShape::GetObjectRects(QList<QRect>& rects)
{
    if (!HasGeometry())
        return;
    const QPointF c = m_vecCalcPoints.at(0);
    const QPoint wf = worldToWidget(m_vecCalcPoints.at(1));
    // The measured point is the centre at index 0 for the centre variant, or the outline point at
    // index 2.
    const QPoint wm = worldToWidget(m_vecCalcPoints.at(ToEdge() ? 2 : 0));
    const QPoint w3 = WidgetPoint(3);
    const QPoint w4 = WidgetPoint(4);
    AddRingRects(rects, c, 0);
    addSegmentRects(w3, w4, rects);
    addSegmentRects(wf, wm, rects);
    addSegmentRects(wf, w4, rects);
    for (int i = 0; i < 5; ++i)
        AddHandleRect(rects, WidgetPoint(i));
    AddHandleRect(rects, worldToWidget(c));
    AddHandleRect(rects, wf);
    if (ToEdge()) {
        AddHandleRect(rects, wm);
        rects.append(ExpandedAnchorLabelBox());
    } else {
        rects.append(AnchorLabelBox());
    }
}

bool LineToCircleShape::CanMovePoint(const QPointF& to, int index)
{
    // Besides the base check, a move needs a calc list complete for this variant.
    return CircleRelationShape::CanMovePoint(to, index) && m_vecCalcPoints.size() == CalcPointCount();
}

bool LineToCircleShape::CanAddPoint(const QPointF& point)
{
    if (!CircleRelationShape::CanAddPoint(point))
        return false;
    // Only the fifth click, arriving with four points present, gets the foot check; earlier clicks
    // need just the base check.
    if (m_vecPoints.size() != 4)
        return true;
    // The centre is recomputed from clicks 0 to 2 because CalcValues has not run yet. Click 3 and
    // the candidate point define the line.
    const QPointF c = circleFrom3PointsF(m_vecPoints.at(0), m_vecPoints.at(1), m_vecPoints.at(2));
    const QPointF f = perpendicularFootF(m_vecPoints.at(3), point, c);
    if (ToEdge() && pointDistanceF(c, f) < 1e-4f)
        return false;
    return shapegeo::isFootInPicture(f);
}

void LineToCircleShape::CalcValues()
{
    if (!CheckComplete())
        return;
    m_vecCalcPoints.clear();
    m_listValues.clear();
    const QPointF c = CircleCentre(0);
    const QPointF f = LineFoot(c);
    const QPointF m = MeasuredPoint(c, f);
    // The order centre, foot, then the optional outline point, is the layout every other method
    // indexes.
    m_vecCalcPoints << c << f;
    if (ToEdge())
        m_vecCalcPoints << m;
    // For example, with the centre at (0,0), radius 2 and the line y = 5, the foot is (0,5). The
    // centre variant gives 5, the near variant 3 (to (0,2)) and the far variant 7 (to (0,-2)).
    m_listValues.append(pointDistanceF(f, m));
}

int LineToCircleShape::HitTestBody(const QPoint& widget)
{
    if (!HasGeometry())
        return 0;
    const QPoint wf = worldToWidget(m_vecCalcPoints.at(1));
    const QPoint wm = worldToWidget(m_vecCalcPoints.at(ToEdge() ? 2 : 0));
    const QPoint w3 = WidgetPoint(3);
    const QPoint w4 = WidgetPoint(4);
    // A hit on the circle outline, the clicked line, the foot-to-click-4 stretch or the
    // perpendicular returns 3.
    if (IsNearCircleOutline(widget, m_vecCalcPoints.at(0), 0) || isNearSegment(widget, w3, w4)
        || isNearSegment(widget, wf, w4) || isNearSegment(widget, wf, wm))
        return 3;
    return 0;
}

void LineToCircleShape::DrawAllObject(QPainter* painter, bool drawLabel)
{
    if (!CheckComplete() || m_vecCalcPoints.size() != CalcPointCount() || m_listValues.size() != GetValuesPerItem())
        return;
    const QPointF c = m_vecCalcPoints.at(0);
    const QPoint wf = worldToWidget(m_vecCalcPoints.at(1));
    const QPoint wm = worldToWidget(m_vecCalcPoints.at(ToEdge() ? 2 : 0));
    const QPoint w3 = WidgetPoint(3);
    const QPoint w4 = WidgetPoint(4);
    drawLine(painter, w3, w4);
    drawLine(painter, wm, wf);
    drawLine(painter, wf, w4);
    DrawCircleOutline(painter, c, 0);
    if (drawLabel)
        DrawAnchorLabel(painter);
    // Draws markers on the five clicks; the label anchor is not marked.
    DrawThickClicks(painter, 5);
    drawThickPoint(painter, worldToWidget(c));
    drawThickPoint(painter, wf);
    if (ToEdge())
        drawThickPoint(painter, wm);
}

void LineToCircleShape::DrawCreating(QPainter* painter)
{
    QPointF f, m;
    if (!DrawCircleInput(painter) || !LiveGeometry(f, m))
        return;
    const bool pending = m_vecPoints.size() == 4;
    const QPoint w3 = WidgetPoint(3);
    const QPoint cw = WidgetCursor();
    const QPoint wf = worldToWidget(f);
    const QPoint wm = worldToWidget(m);
    if (ToEdge())
        drawThickPoint(painter, wm);
    drawLine(painter, wf, wm);
    if (pending) {
        drawLine(painter, w3, cw);
        drawLine(painter, wf, cw);
    } else {
        const QPoint w4 = WidgetPoint(4);
        drawThickPoint(painter, w4);
        drawLine(painter, w3, w4);
        drawLine(painter, wf, w4);
    }
    DrawLiveLabel(painter, cw, pointDistanceF(m, f));
}

CCLL2C::CCLL2C()
    : LineToCircleShape(TypeL2C, CircleSide::Centre)
{
}

bool CCLL2C::ChangeObjValAtIndex(int index, float pixels)
{
    // Besides the base check, exactly a centre and a foot must be stored, which is the centre
    // variant's layout.
    if (!IsTypedValueUsable(index, pixels) || m_vecCalcPoints.size() != 2)
        return false;
    // e is the current distance from the centre to the foot.
    const float e = m_listValues.first();
    const QPointF c = m_vecCalcPoints.at(0);
    const QPointF f = m_vecCalcPoints.at(1);
    QPointF foot;
    if (e > 0.001f)
        foot = AlongRay(c, f, pixels / e);
    else // through the centre: the perpendicular has no side, take the line's normal
        foot = c + LineNormal() * double(pixels);
    // Both line clicks shift by the same offset, so the line keeps its direction and its foot
    // lands on the new point. A refused move returns false without recalculating.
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
    // 2c - p0 reflects the first circle click through the centre, giving the point opposite it.
    points << p0 << 2.0 * c - p0 << worldToImage(m_vecPoints.at(3)) << worldToImage(m_vecPoints.at(4));
}
