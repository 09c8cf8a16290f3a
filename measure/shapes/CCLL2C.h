#pragma once

#include "CircleRelationShape.h"

// Middle class of the line-to-circle shapes. Clicks: three on the circle's
// edge, two on the line, then the label anchor. Derived points: the centre,
// the foot of the perpendicular from it on the (infinite) line, and for the
// far and near variants the outline point on that perpendicular. One value,
// foot to the measured point (the centre or that outline point).
class LineToCircleShape : public CircleRelationShape
{
public:
    void GetCreatingRects(QList<QRect>& rects) override;
    void GetObjectRects(QList<QRect>& rects) override;
    bool CanMovePoint(const QPointF& to, int index) override;
    // Refuses a fifth click whose foot would leave the picture; an outline
    // variant also one whose line passes through the centre.
    bool CanAddPoint(const QPointF& point) override;
    void CalcValues() override;
    int HitTestBody(const QPoint& widget) override;
    void DrawAllObject(QPainter* painter, bool drawLabel) override;
    void DrawCreating(QPainter* painter) override;

protected:
    LineToCircleShape(int type, CircleSide side);

private:
    bool HasGeometry() const;
    int CalcPointCount() const { return ToEdge() ? 3 : 2; }
    // The point the value is measured to from the foot.
    QPointF MeasuredPoint(QPointF centre, QPointF foot) const;
    // The foot and the measured point of the shape being drawn once its circle
    // is in; false while there is nothing to show (the cursor on click 3, or an
    // outline variant's line through the centre).
    bool LiveGeometry(QPointF& foot, QPointF& measured) const;
};

// Distance from a line to a circle's centre (type id 5).
class CCLL2C : public LineToCircleShape
{
public:
    CCLL2C();

    // Slides the line along the perpendicular through the centre.
    bool ChangeObjValAtIndex(int index, float pixels) override;
    int GetDrawKind() override;
    // Circle point 0, the point opposite it, the two line points; top-down.
    void GetKeyPoints(QList<QPointF>& points, QList<QPointF>& more) override;
};
