/*
 * Measures how far a fourth point lies from the edge of a circle. The first three clicked points
 * define the circle, with centre C and radius r, and the fourth point lies at distance d from C,
 * so the value is |r - d|. DrawCreating and GetCreatingRects take the same steps by point count:
 * after two clicks they show the circle through the cursor, and after three they show the ring out
 * to the cursor. Both hand the ring part to measuredParts, which either paints or collects repaint
 * rectangles. CalcValues stores C and the points (C.x + r, C.y) and (C.x + d, C.y) in
 * m_vecCalcPoints, which drawing, rects and key points read later.
 */
#include "CLR2R.h"

#include "MeasureGeometry.h"
#include "MeasureModule.h"
#include "ShapeHelpers.h"
#include "ShapeLabel.h"

#include <QPainter>

#include <cmath>

// "L" is the same prefix that GetValueText puts before the number in the label.
CLR2R::CLR2R()
    : CLFixedClickShape(TypeR2R, 4, QStringLiteral("L"))
{
}

QPoint CLR2R::widgetCentre(QPoint w0, QPoint w1, QPoint w2) const
{
    // Taking the centre from widget points keeps the drawn circle on the drawn handles. When
    // rounding puts them on one line, the world centre is mapped instead.
    if (isCircleDefined(w0, w1, w2))
        return circleFrom3Points(w0, w1, w2);
    // A small circle far out of zoom can round onto one line of pixels.
    return worldToWidget(circleFrom3PointsF(m_vecPoints.at(0), m_vecPoints.at(1), m_vecPoints.at(2)));
}

// Needs three circle points. A non-null painter paints; otherwise rects must be non-null and
// receives the repaint areas. Example: C = (0,0), r = 10 and the measured point at (0,4) give d =
// 4. The gap segment runs from (10,0) to (4,0), and the label at the cursor shows 6.
void CLR2R::measuredParts(const QPointF& measured, QPainter* painter, QList<QRect>* rects)
{
    const QPointF centre = circleFrom3PointsF(m_vecPoints.at(0), m_vecPoints.at(1), m_vecPoints.at(2));
    const float r = pointDistanceF(centre, m_vecPoints.at(0));
    const float d = pointDistanceF(centre, measured);
    // The ring circle is drawn in widget space with the widget distance from c to m as its radius.
    // This keeps it on the handle of the measured point at any zoom.
    const QPoint c = widgetCentre(worldToWidget(m_vecPoints.at(0)), worldToWidget(m_vecPoints.at(1)),
                                  worldToWidget(m_vecPoints.at(2)));
    const QPoint m = worldToWidget(measured);
    const QPoint onCircle = worldToWidget(QPointF(centre.x() + double(r), centre.y()));
    const QPoint onRing = worldToWidget(QPointF(centre.x() + double(d), centre.y()));
    const QPoint cursor = worldToWidget(m_ptCursor);
    // Gives the same value as the sqrt(gap * gap) in CalcValues.
    const float width = std::fabs(r - d);
    if (painter) {
        drawCircle(painter, c, pointDistance(c, m));
        drawLine(painter, onCircle, onRing);
        DrawLiveLabel(painter, cursor, width);
    } else {
        addCircleRects(c, pointDistance(c, m), *rects);
        addSegmentRects(onCircle, onRing, *rects);
        rects->append(LiveLabelBox(cursor, width));
    }
}

void CLR2R::GetCreatingRects(QList<QRect>& rects)
{
    const int n = m_vecPoints.size();
    if (n == 0)
        return;
    const QPoint w0 = worldToWidget(m_vecPoints.at(0));
    // Each clicked point gets a handle area of size 30, the same size used for stored shapes.
    addPointRect(w0, 30, rects);
    if (n == 1)
        return;
    const QPoint w1 = worldToWidget(m_vecPoints.at(1));
    const QPoint cur = worldToWidget(m_ptCursor);
    addPointRect(w1, 30, rects);
    if (n == 2) {
        // No circle is shown while the cursor still sits on the second point, or while it lies on
        // the line through the first two points.
        if (!isNearPoint(w1, cur) && isCircleDefined(w0, w1, cur)) {
            const QPoint c = circleFrom3Points(w0, w1, cur);
            addCircleRects(c, pointDistance(c, w0), rects);
        }
        return;
    }
    const QPoint w2 = worldToWidget(m_vecPoints.at(2));
    addPointRect(w2, 30, rects);
    const QPoint c = widgetCentre(w0, w1, w2);
    addCircleRects(c, pointDistance(c, w0), rects);
    // With three points and the cursor still on the third, no ring exists yet.
    if (n == 3 && isNearPoint(w2, cur))
        return;
    if (n >= 4)
        addPointRect(worldToWidget(m_vecPoints.at(3)), 30, rects);
    // With three points the cursor is the measured point; once the fourth is clicked, that point
    // is used.
    measuredParts(n == 3 ? m_ptCursor : m_vecPoints.at(3), nullptr, &rects);
}

void CLR2R::GetObjectRects(QList<QRect>& rects)
{
    // Five points (three on the circle, the measured point and the label anchor) and a prior
    // CalcValues are required.
    if (m_vecPoints.size() != 5 || m_vecCalcPoints.size() != 3)
        return;
    const QPoint c = worldToWidget(m_vecCalcPoints.at(0));
    const QPoint onCircle = worldToWidget(m_vecCalcPoints.at(1));
    const QPoint onRing = worldToWidget(m_vecCalcPoints.at(2));
    addCircleRects(c, pointDistance(c, onCircle), rects);
    addCircleRects(c, pointDistance(c, onRing), rects);
    for (int i = 0; i < 4; ++i)
        addPointRect(worldToWidget(m_vecPoints.at(i)), 30, rects);
    addPointRect(c, 30, rects);
    addPointRect(onCircle, 30, rects);
    addPointRect(onRing, 30, rects);
    addSegmentRects(onCircle, onRing, rects);
    rects.append(AnchorLabelBox());
}

bool CLR2R::CanMovePoint(const QPointF& to, int index)
{
    // Only the three circle points are constrained. The measured point, the anchor and any move
    // before three points exist are always allowed.
    if (index < 0 || index > 2 || m_vecPoints.size() < 3)
        return true;
    // The candidate replaces the moving point in a copy, so a refused move leaves the shape
    // untouched.
    QPointF p[3] = {m_vecPoints.at(0), m_vecPoints.at(1), m_vecPoints.at(2)};
    p[index] = to;
    return isCircleDefined(p[0], p[1], p[2]);
}

bool CLR2R::CanAddPoint(const QPointF& point)
{
    // The first click is free. The second must differ from the first, the third must leave a
    // circle defined, and any later click is free.
    if (m_vecPoints.size() == 1)
        return point != m_vecPoints.at(0);
    if (m_vecPoints.size() == 2)
        return isCircleDefined(m_vecPoints.at(0), m_vecPoints.at(1), point);
    return true;
}

// Example: circle points (10,0), (0,10) and (-10,0) give C = (0,0) and r = 10. A fourth point at
// (0,3) gives d = 3, the calc points (0,0), (10,0) and (3,0), and the value 7.
void CLR2R::CalcValues()
{
    if (!CheckComplete())
        return;
    m_vecCalcPoints.clear();
    m_listValues.clear();
    const QPointF centre = circleFrom3PointsF(m_vecPoints.at(0), m_vecPoints.at(1), m_vecPoints.at(2));
    const float r = pointDistanceF(centre, m_vecPoints.at(0));
    const float d = pointDistanceF(centre, m_vecPoints.at(3));
    m_vecCalcPoints.append(centre);
    m_vecCalcPoints.append(QPointF(centre.x() + double(r), centre.y()));
    m_vecCalcPoints.append(QPointF(centre.x() + double(d), centre.y()));
    const float gap = r - d;
    // sqrt(gap * gap) is |r - d|, so a point inside and a point outside the circle both give a
    // positive width.
    m_listValues.append(std::sqrt(gap * gap));
}

QString CLR2R::GetValueText(float value, bool force)
{
    // A shape with a negative sequence gets no label unless the caller forces one.
    if (GetCurSequence() < 0 && !force)
        return QString();
    return layoutLabel(labelMode, m_strName, sequenceNumber, QStringLiteral("L"), NumberText(value), m_strSysUnit,
                       OtherLabelModes::Empty);
}

// Returns 3 near either the clicked circle or the ring through the measured point, and 0 elsewhere
// or with fewer than four points.
int CLR2R::HitTestBody(const QPoint& widget)
{
    if (m_vecPoints.size() < 4)
        return 0;
    const QPoint w0 = worldToWidget(m_vecPoints.at(0));
    const QPoint c = widgetCentre(w0, worldToWidget(m_vecPoints.at(1)), worldToWidget(m_vecPoints.at(2)));
    if (isNearCircle(widget, c, pointDistance(c, w0))
        || isNearCircle(widget, c, pointDistance(c, worldToWidget(m_vecPoints.at(3)))))
        return 3;
    return 0;
}

void CLR2R::DrawAllObject(QPainter* painter, bool drawLabel)
{
    // Drawing waits for CalcValues to have produced three calc points and one value.
    if (!CheckComplete() || m_vecCalcPoints.size() != 3 || m_listValues.size() != GetValuesPerItem())
        return;
    QPoint w[4];
    for (int i = 0; i < 4; ++i)
        w[i] = worldToWidget(m_vecPoints.at(i));
    const QPoint c = worldToWidget(m_vecCalcPoints.at(0));
    const QPoint onCircle = worldToWidget(m_vecCalcPoints.at(1));
    const QPoint onRing = worldToWidget(m_vecCalcPoints.at(2));
    drawCircle(painter, c, pointDistance(c, w[0]));
    drawCircle(painter, c, pointDistance(c, w[3]));
    drawLine(painter, onCircle, onRing);
    if (drawLabel)
        DrawAnchorLabel(painter);
    // The handles are the four clicked points, the centre and the two derived points on the ring
    // and the circle.
    const QPoint handles[7] = {w[0], w[1], w[2], w[3], c, onRing, onCircle};
    shapegeo::drawThickPoints(painter, handles, 7);
}

void CLR2R::DrawCreating(QPainter* painter)
{
    const int n = m_vecPoints.size();
    if (n == 0)
        return;
    const QPoint w0 = worldToWidget(m_vecPoints.at(0));
    drawThickPoint(painter, w0);
    if (n == 1)
        return;
    const QPoint w1 = worldToWidget(m_vecPoints.at(1));
    const QPoint cur = worldToWidget(m_ptCursor);
    drawThickPoint(painter, w1);
    if (n == 2) {
        if (!isNearPoint(w1, cur) && isCircleDefined(w0, w1, cur)) {
            const QPoint c = circleFrom3Points(w0, w1, cur);
            drawCircle(painter, c, pointDistance(c, w0));
        }
        return;
    }
    const QPoint w2 = worldToWidget(m_vecPoints.at(2));
    drawThickPoint(painter, w2);
    const QPoint c = widgetCentre(w0, w1, w2);
    drawCircle(painter, c, pointDistance(c, w0));
    if (n == 3 && isNearPoint(w2, cur))
        return;
    if (n >= 4)
        drawThickPoint(painter, worldToWidget(m_vecPoints.at(3)));
    measuredParts(n == 3 ? m_ptCursor : m_vecPoints.at(3), painter, nullptr);
}

// Sets the width to pixels by moving only the measured point; index 0 (the one value) is the only
// index accepted. Example: with r = 10 and d = 3 (value 7), pixels = 4 gives wanted = 6 and now =
// 3, so p3 is scaled by 2 along its ray from C. pixels = 12 cannot fit inside the circle, so p3
// moves to (C.x + 22, C.y).
bool CLR2R::ChangeObjValAtIndex(int index, float pixels)
{
    if (!CheckComplete() || m_listValues.isEmpty() || m_vecCalcPoints.isEmpty() || index != 0
        || !std::isfinite(pixels) || pixels < 0.0001f)
        return false;
    const QPointF centre = m_vecCalcPoints.at(0);
    const float r = pointDistanceF(centre, m_vecPoints.at(0));
    const float d = pointDistanceF(centre, m_vecPoints.at(3));
    // Recovers d from the stored value: it is r - value for a point inside the circle and r +
    // value otherwise. This assumes CalcValues ran after the last move.
    const float now = r > d ? r - m_listValues.first() : m_listValues.first() + r;
    const QPointF outside(centre.x() + double(r + pixels), centre.y());
    QPointF& p3 = m_vecPoints[3];
    if (r > d && pixels > r) {
        // Wider than the inside allows: the point goes outside, right of the centre.
        p3 = outside;
    } else {
        // A point inside stays inside and any other point goes outside. With r == d, the point
        // therefore ends up at r + pixels.
        const float wanted = r > d ? r - pixels : r + pixels;
        if (now > 0.001f)
            p3 = centre + (p3 - centre) * double(wanted / now);
        else // the point sits on the centre: no direction to keep
            p3 = outside;
    }
    CalcValues();
    return true;
}

int CLR2R::GetValuesPerItem()
{
    return 1;
}

int CLR2R::GetValueKind(int index)
{
    return index == 0 ? KindLength : KindNone;
}

int CLR2R::GetValueIndex(int kind, int /*item*/)
{
    return kind == KindLength ? 0 : -1;
}

int CLR2R::GetDrawKind()
{
    return 15;
}

void CLR2R::GetKeyPoints(QList<QPointF>& points, QList<QPointF>& /*more*/)
{
    // Returns the centre, the first circle point and the measured point, in picture coordinates,
    // only after CalcValues.
    if (!CheckComplete() || m_vecCalcPoints.isEmpty())
        return;
    points.append(worldToImage(m_vecCalcPoints.at(0)));
    points.append(worldToImage(m_vecPoints.at(0)));
    points.append(worldToImage(m_vecPoints.at(3)));
}

void CLR2R::SetLanguage(int language)
{
    m_nLanguage = language;
    static const char* const names[3] = {"圆边距", "R2R", "圓邊距"};
    // Language 0 picks the first name and 1 the second. Every other value picks the third, so no
    // value can index past the table.
    m_strName = QString::fromUtf8(names[language == 0 ? 0 : (language == 1 ? 1 : 2)]);
}
