#pragma once

#include "CircleRelationShape.h"

// Middle class of the point-to-circle shapes. Clicks: three on the circle's
// edge, the point P, then the label anchor. Derived points: the centre, and
// for the far and near variants the circle point on the line through the
// centre and P. One value, P to the measured point (the centre or that circle
// point).
class PointToCircleShape : public CircleRelationShape
{
public:
    void GetCreatingRects(QList<QRect>& rects) override;
    void GetObjectRects(QList<QRect>& rects) override;
    // A circle-point variant refuses P on the centre.
    bool CanAddPoint(const QPointF& point) override;
    void CalcValues() override;
    int HitTestBody(const QPoint& widget) override;
    void DrawAllObject(QPainter* painter, bool drawLabel) override;
    void DrawCreating(QPainter* painter) override;

protected:
    PointToCircleShape(int type, CircleSide side);

private:
    bool HasGeometry() const;
    int CalcPointCount() const { return ToEdge() ? 2 : 1; }
    // The point the value is measured to from P.
    QPointF MeasuredPoint(QPointF centre, QPointF p) const;
};

// Distance from a point to a circle's centre (type id 4).
class CCLP2C : public PointToCircleShape
{
public:
    CCLP2C();

    // Moves P along the ray from the centre through it; P on the centre goes
    // to the right of it.
    bool ChangeObjValAtIndex(int index, float pixels) override;
    int GetDrawKind() override;
    // Circle point 0, the point opposite it and P; top-down.
    void GetKeyPoints(QList<QPointF>& points, QList<QPointF>& more) override;
};
