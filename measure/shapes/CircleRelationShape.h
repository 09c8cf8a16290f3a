#pragma once

#include "CLFixedClickShape.h"

// Which circle point a shape measures to: the centre, or the outline point on
// the far side of the centre from the other element, or the one facing it.
enum class CircleSide { Centre, Far, Near };

// Middle class of the shapes that relate a circle, given by three clicks on its
// edge, to a line, a point or a second circle (the distance to the centre and
// the far and near variants). Clicks: circle 1 at 0..2, then the line's two
// points (3, 4), the point (3) or circle 2 (3..5); a copy of the last click is
// appended as the label anchor. Holds what the nine shapes share beyond the
// fixed click count: the wait for a usable circle point, the label text, the
// one length value and the drawing of the circle clicks. The middle class of
// each relation (line, point, circle) computes and draws its three shapes.
// A radius is never stored: it is measured again from a centre to the first
// click of its circle.
class CircleRelationShape : public CLFixedClickShape
{
public:
    // The other element of the relation.
    enum class Relation { Line, Point, Circle };

    // Refuses the click that would complete a circle while it lies on the line
    // through the circle's first two clicks: the circle waits for a usable point.
    bool CanAddPoint(const QPointF& point) override;
    // Refuses a handle drag that would put a circle's clicks on one line.
    bool CanMovePoint(const QPointF& to, int index) override;
    // "%1%2:L=%3" by label mode (the far and near variants always use the full
    // pattern), followed by the unit.
    QString GetValueText(float value, bool force) override;
    int GetValuesPerItem() override;
    int GetValueKind(int index) override;
    int GetValueIndex(int kind, int item) override;
    void SetLanguage(int language) override;

    Relation relation() const { return m_relation; }
    CircleSide Side() const { return m_side; }

    // The circle points on the line through the centre and a reference point:
    // nearPoint on the reference's side, farPoint opposite. When the reference
    // lies on the centre (or the radius is nil) the direction is `fallback`, a
    // unit vector, so that the points always lie on the circle.
    static void EdgePoints(QPointF reference, QPointF centre, float r, QPointF fallback, QPointF& nearPoint,
                           QPointF& farPoint);
    // from + (through - from) * k in single precision, as the typed values move
    // a line, a point or a circle along the centre ray.
    static QPointF AlongRay(QPointF from, QPointF through, float k);

protected:
    CircleRelationShape(int type, Relation relation, CircleSide side);

    // A far or near variant: it measures to outline points, marks them, and
    // waits for an element whose direction from the centre is defined.
    bool ToEdge() const { return m_side != CircleSide::Centre; }

    // A typed value the shape may take: complete, index 0, a value held, a
    // finite value of at least 0.0001 px.
    bool IsTypedValueUsable(int index, float pixels);
    // Moves clicks first..last by delta; false, nothing moved, when a result
    // would not be a finite number.
    bool MoveClicks(int first, int last, QPointF delta);

    QPoint WidgetPoint(int index) const;
    QPoint WidgetCursor() const;
    // Centre of the circle of clicks first..first + 2; while only the first two
    // are in, the cursor stands for the third.
    QPointF CircleCentre(int first) const;
    // Line shapes: the second line point is click 4, or the cursor while that
    // click is pending; the foot of the centre on the infinite line through
    // click 3 and it.
    QPointF SecondLinePoint() const;
    QPointF LineFoot(QPointF centre) const;
    // The side of the line that the foot takes when the line runs through the
    // centre: the line's normal, its direction turned by +90 degrees.
    QPointF LineNormal() const;
    // Outline around the centre through the overlay position of click
    // radiusClick, in whole overlay pixels.
    void DrawCircleOutline(QPainter* painter, QPointF centre, int radiusClick) const;
    void AddRingRects(QList<QRect>& rects, QPointF centre, int radiusClick) const;
    bool IsNearCircleOutline(QPoint widget, QPointF centre, int radiusClick) const;
    void DrawThickClicks(QPainter* painter, int count) const;
    void AddHandleRect(QList<QRect>& rects, QPoint at) const;

    // The circle clicks of a shape being drawn, shared by a centre shape and
    // its variants; true when all circle clicks are in and the shape's own
    // parts follow. Line: up to the thick point at click 3 (centre marked).
    // Point: the circles of up to two clicks whole, else only the outline.
    // Circle: up to circle 2 (through clicks 3, 4 and the cursor or click 5).
    bool DrawCircleInput(QPainter* painter);
    bool AddCircleInputRects(QList<QRect>& rects);

    // The anchor's label box measured without the size cache and grown by 10 px.
    QRect ExpandedAnchorLabelBox();

private:
    Relation m_relation;
    CircleSide m_side;
};
