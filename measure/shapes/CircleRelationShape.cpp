/*
 * Shared code for shapes that relate a circle, given by three edge clicks, to a line, a point or a
 * second circle. The click count follows from the relation at construction. CanAddPoint and
 * CanMovePoint keep each circle's clicks off a single line. Centres are derived anew from the
 * clicks, and the cursor stands in for a pending third click. DrawCircleInput and
 * AddCircleInputRects paint and invalidate the circle part of a shape in matching steps; the
 * derived shapes add their own parts only when these return true. A typed value must pass
 * IsTypedValueUsable and is applied through MoveClicks, which moves nothing unless every moved
 * click stays finite.
 */
#include "CircleRelationShape.h"

#include "MeasureGeometry.h"
#include "MeasureModule.h"
#include "ShapeLabel.h"

#include <QPainter>

#include <cmath>

namespace {

bool isFinitePoint(QPointF p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// Circle clicks plus those of the other element: 3 + 2 for a line, 3 + 1 for a point and 3 + 3 for
// a second circle. Circle breaks out of the switch to reach 6.
int clickCount(CircleRelationShape::Relation relation)
{
    switch (relation) {
    case CircleRelationShape::Relation::Line:
        return 5;
    case CircleRelationShape::Relation::Point:
        return 4;
    case CircleRelationShape::Relation::Circle:
        break;
    }
    return 6;
}

} // namespace

// The name starts as "L" and takes its language form once SetLanguage runs.
CircleRelationShape::CircleRelationShape(int type, Relation relation, CircleSide side)
    : CLFixedClickShape(type, clickCount(relation), QStringLiteral("L"))
    , m_relation(relation)
    , m_side(side)
{
}

bool CircleRelationShape::CanAddPoint(const QPointF& point)
{
    // Three clicks on one line give no circle, only a centre far out of sight
    // and a meaningless value; the click that completes a circle waits.
    const int n = m_vecPoints.size();
    // With two clicks in, the next click completes circle 1. For the circle relation, the sixth
    // click completes circle 2 and is checked against clicks 3 and 4.
    if (n == 2)
        return isCircleDefined(m_vecPoints.at(0), m_vecPoints.at(1), point);
    if (n == 5 && m_relation == Relation::Circle)
        return isCircleDefined(m_vecPoints.at(3), m_vecPoints.at(4), point);
    return true;
}

bool CircleRelationShape::CanMovePoint(const QPointF& to, int index)
{
    // No handle can be dragged before the shape is complete.
    if (!CheckComplete())
        return false;
    // Each circle owns three consecutive indices. For example, index 4 of a circle relation falls
    // in k = 1 with first 3, and only p[1] is replaced. The line or point clicks and the label
    // anchor match no circle and are allowed.
    const int circles = m_relation == Relation::Circle ? 2 : 1;
    for (int k = 0; k < circles; ++k) {
        const int first = 3 * k;
        if (index < first || index > first + 2)
            continue;
        QPointF p[3] = {m_vecPoints.at(first), m_vecPoints.at(first + 1), m_vecPoints.at(first + 2)};
        p[index - first] = to;
        return isCircleDefined(p[0], p[1], p[2]);
    }
    return true;
}

QString CircleRelationShape::GetValueText(float value, bool /*force*/)
{
    // The far and near variants always pass label mode 0, which is the full pattern.
    return layoutLabel(ToEdge() ? 0 : labelMode, m_strName, sequenceNumber, QStringLiteral("L"),
                       NumberText(value), m_strSysUnit, OtherLabelModes::SuffixOnly);
}

int CircleRelationShape::GetValuesPerItem()
{
    return 1;
}

int CircleRelationShape::GetValueKind(int index)
{
    // The shape holds a single length value, at index 0.
    return index == 0 ? KindLength : KindNone;
}

int CircleRelationShape::GetValueIndex(int kind, int /*item*/)
{
    return kind == KindLength ? 0 : -1;
}

void CircleRelationShape::SetLanguage(int language)
{
    m_nLanguage = language;
    // The rows follow the relation order (line, point, circle); the column follows the language,
    // and any language other than 0 or 1 takes column 2.
    static const char* const names[3][3] = {
        {"线心距", "L2C", "線心距"},
        {"点心距", "P2C", "點心距"},
        {"圆心距", "C2C", "圓心距"},
    };
    const int row = m_relation == Relation::Line ? 0 : (m_relation == Relation::Point ? 1 : 2);
    const int column = language == 0 ? 0 : (language == 1 ? 1 : 2);
    m_strName = QString::fromUtf8(names[row][column]);
}

void CircleRelationShape::EdgePoints(QPointF reference, QPointF centre, float r, QPointF fallback,
                                     QPointF& nearPoint, QPointF& farPoint)
{
    // Below 1e-4 the reference gives no direction and the radius counts as nil. In that case the
    // points lie along `fallback` or the normalized direction. For example, with the reference on
    // the centre, fallback (1,0) and r 5, the near point is the centre + (5,0) and the far point
    // the centre - (5,0). A nil radius puts both points on the centre.
    const bool hasDirection = pointDistanceF(reference, centre) >= 1e-4f;
    if (hasDirection && r >= 1e-4f) {
        circleNearFarPoints(reference, centre, r, nearPoint, farPoint);
        return;
    }
    const QPointF u = hasDirection ? vecNormalize(reference - centre) : fallback;
    nearPoint = centre + u * double(r);
    farPoint = centre - u * double(r);
}

QPointF CircleRelationShape::AlongRay(QPointF from, QPointF through, float k)
{
    // For example, from (0,0) through (10,0) with k 1.5 gives (15,0); k 0 gives `from` and k 1
    // gives `through`.
    return QPointF(double(float(from.x()) + float(through.x() - from.x()) * k),
                   double(float(from.y()) + float(through.y() - from.y()) * k));
}

bool CircleRelationShape::IsTypedValueUsable(int index, float pixels)
{
    // Rejects zero, negative, infinite and NaN lengths; such a length would collapse the element
    // onto the centre or make it no number.
    return CheckComplete() && index == 0 && !m_listValues.isEmpty() && std::isfinite(pixels) && pixels >= 1e-4f;
}

bool CircleRelationShape::MoveClicks(int first, int last, QPointF delta)
{
    // Every click is checked before any is moved, so a failing delta leaves all clicks where they
    // were.
    for (int i = first; i <= last; ++i) {
        if (!isFinitePoint(m_vecPoints.at(i) + delta))
            return false;
    }
    for (int i = first; i <= last; ++i)
        m_vecPoints[i] += delta;
    return true;
}

QPoint CircleRelationShape::WidgetPoint(int index) const
{
    return worldToWidget(m_vecPoints.at(index));
}

QPoint CircleRelationShape::WidgetCursor() const
{
    return worldToWidget(m_ptCursor);
}

QPointF CircleRelationShape::CircleCentre(int first) const
{
    // While the third click is pending the cursor stands in for it, so the outline follows the
    // mouse.
    const QPointF third = m_vecPoints.size() > first + 2 ? m_vecPoints.at(first + 2) : m_ptCursor;
    return circleFrom3PointsF(m_vecPoints.at(first), m_vecPoints.at(first + 1), third);
}

QPointF CircleRelationShape::SecondLinePoint() const
{
    // The line likewise runs to the cursor until click 4 is in.
    return m_vecPoints.size() > 4 ? m_vecPoints.at(4) : m_ptCursor;
}

QPointF CircleRelationShape::LineFoot(QPointF centre) const
{
    return perpendicularFootF(m_vecPoints.at(3), SecondLinePoint(), centre);
}

QPointF CircleRelationShape::LineNormal() const
{
    return shapegeo::leftNormal(m_vecPoints.at(3), SecondLinePoint());
}

void CircleRelationShape::DrawCircleOutline(QPainter* painter, QPointF centre, int radiusClick) const
{
    const QPoint c = worldToWidget(centre);
    // The radius is the overlay distance from the centre to click radiusClick, in whole pixels.
    drawCircle(painter, c, pointDistance(WidgetPoint(radiusClick), c));
}

void CircleRelationShape::AddRingRects(QList<QRect>& rects, QPointF centre, int radiusClick) const
{
    const QPoint c = worldToWidget(centre);
    addCircleRects(c, pointDistance(WidgetPoint(radiusClick), c), rects);
}

bool CircleRelationShape::IsNearCircleOutline(QPoint widget, QPointF centre, int radiusClick) const
{
    const QPoint c = worldToWidget(centre);
    return isNearCircle(widget, c, pointDistance(WidgetPoint(radiusClick), c));
}

void CircleRelationShape::DrawThickClicks(QPainter* painter, int count) const
{
    // The count is clamped to the clicks present, so asking for more than exist draws only those.
    for (int i = 0; i < count && i < m_vecPoints.size(); ++i)
        drawThickPoint(painter, WidgetPoint(i));
}

void CircleRelationShape::AddHandleRect(QList<QRect>& rects, QPoint at) const
{
    // Each handle invalidates a 30 px square around its point.
    addPointRect(at, 30, rects);
}

bool CircleRelationShape::DrawCircleInput(QPainter* painter)
{
    const int n = m_vecPoints.size();
    const QPoint cw = WidgetCursor();
    // Point relation: one click shows a thick point. Two clicks show the circle through them and
    // the cursor, unless the cursor rests on either click. Three or four clicks show only the
    // outline and hand over to the shape.
    if (m_relation == Relation::Point) {
        if (n == 1) {
            drawThickPoint(painter, WidgetPoint(0));
        } else if (n == 2) {
            if (!isNearPoint(cw, WidgetPoint(0)) && !isNearPoint(cw, WidgetPoint(1)))
                DrawCircleOutline(painter, CircleCentre(0), 0);
            DrawThickClicks(painter, 2);
        } else if (n == 3 || n == 4) {
            DrawCircleOutline(painter, CircleCentre(0), 0);
            return true;
        }
        return false;
    }

    // Line and circle relations go stage by stage: each stage draws the clicks in so far and
    // returns false until all circle clicks are in.
    if (n == 0)
        return false;
    drawThickPoint(painter, WidgetPoint(0));
    if (n == 1)
        return false;
    drawThickPoint(painter, WidgetPoint(1));
    if (n == 2) {
        // Here only click 1 is compared with the cursor before the circle through the cursor is
        // drawn.
        if (!isNearPoint(WidgetPoint(1), cw))
            DrawCircleOutline(painter, CircleCentre(0), 0);
        return false;
    }
    const QPointF c1 = CircleCentre(0);
    DrawCircleOutline(painter, c1, 0);
    drawThickPoint(painter, WidgetPoint(2));
    // Line shapes also mark circle 1's centre.
    if (m_relation == Relation::Line)
        drawThickPoint(painter, worldToWidget(c1));
    if (n == 3)
        return false;
    drawThickPoint(painter, WidgetPoint(3));
    // A line shape hands over as soon as click 3 is in; its second point is then the cursor until
    // click 4 arrives.
    if (m_relation == Relation::Line)
        return true;
    if (n == 4)
        return false;
    drawThickPoint(painter, WidgetPoint(4));
    // Circle 2 waits until the cursor leaves click 4; a cursor on it would give no third point.
    if (n == 5 && isNearPoint(WidgetPoint(4), cw))
        return false;
    // Circle 2 is drawn with its radius measured to click 3.
    DrawCircleOutline(painter, CircleCentre(3), 3);
    return true;
}

bool CircleRelationShape::AddCircleInputRects(QList<QRect>& rects)
{
    const int n = m_vecPoints.size();
    const QPoint cw = WidgetCursor();
    if (m_relation == Relation::Point) {
        if (n == 1) {
            // These stages mirror DrawCircleInput, so what is drawn is also invalidated; the
            // cursor and the centre get handle rectangles as well.
            AddHandleRect(rects, WidgetPoint(0));
        } else if (n == 2) {
            AddHandleRect(rects, WidgetPoint(0));
            AddHandleRect(rects, WidgetPoint(1));
            // The cursor gets a rectangle because it stands in for the third click.
            AddHandleRect(rects, cw);
            if (!isNearPoint(cw, WidgetPoint(0)) && !isNearPoint(cw, WidgetPoint(1))) {
                const QPointF c = CircleCentre(0);
                AddRingRects(rects, c, 0);
                AddHandleRect(rects, worldToWidget(c));
            }
        } else if (n == 3 || n == 4) {
            const QPointF c = CircleCentre(0);
            AddRingRects(rects, c, 0);
            for (int i = 0; i < 3; ++i)
                AddHandleRect(rects, WidgetPoint(i));
            AddHandleRect(rects, worldToWidget(c));
            // True for three or four clicks, as in DrawCircleInput.
            return true;
        }
        return false;
    }

    if (n == 0)
        return false;
    AddHandleRect(rects, WidgetPoint(0));
    if (n == 1)
        return false;
    AddHandleRect(rects, WidgetPoint(1));
    if (n == 2) {
        if (!isNearPoint(cw, WidgetPoint(1))) {
            const QPointF c = CircleCentre(0);
            AddRingRects(rects, c, 0);
            AddHandleRect(rects, worldToWidget(c));
        }
        return false;
    }
    const QPointF c1 = CircleCentre(0);
    AddRingRects(rects, c1, 0);
    AddHandleRect(rects, worldToWidget(c1));
    AddHandleRect(rects, WidgetPoint(2));
    if (n == 3)
        return false;
    AddHandleRect(rects, WidgetPoint(3));
    if (m_relation == Relation::Line)
        return true;
    if (n == 4)
        return false;
    AddHandleRect(rects, WidgetPoint(4));
    if (n == 5 && isNearPoint(cw, WidgetPoint(4)))
        return false;
    // While drawing, circle 2's ring is measured to its second click.
    AddRingRects(rects, CircleCentre(3), 4);
    return true;
}

QRect CircleRelationShape::ExpandedAnchorLabelBox()
{
    // The last click is the label anchor; the box is fitted into the view and then grown by
    // expandRect.
    return expandRect(fitRectInView(worldToWidget(m_vecPoints.last()), GetTextSize(FirstValueLabel())));
}
