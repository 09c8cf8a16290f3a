#pragma once

#include "CircleRelationShape.h"

// Middle class of the circle-to-circle shapes. Clicks: three on the edge of
// circle 1, three on the edge of circle 2, then the label anchor. Derived
// points: the two centres, and for the far and near variants P1 on circle 1
// and P2 on circle 2 on the line through the centres. One value, between the
// measured points (the centres, or P1 and P2).
class CircleToCircleShape : public CircleRelationShape
{
public:
    void GetCreatingRects(QList<QRect>& rects) override;
    void GetObjectRects(QList<QRect>& rects) override;
    void CalcValues() override;
    int HitTestBody(const QPoint& widget) override;
    void DrawAllObject(QPainter* painter, bool drawLabel) override;
    void DrawCreating(QPainter* painter) override;

protected:
    CircleToCircleShape(int type, CircleSide side);

private:
    bool HasGeometry() const;
    int CalcPointCount() const { return ToEdge() ? 4 : 2; }
    // The points the value is measured between.
    void MeasuredPoints(QPointF c1, QPointF c2, QPointF& p1, QPointF& p2) const;
    // The measured points of the shape being drawn once both circles are in;
    // false for an outline variant while the circles are concentric.
    bool LiveGeometry(QPointF& p1, QPointF& p2) const;
};

// Distance between the centres of two circles (type id 6).
class CLC2C : public CircleToCircleShape
{
public:
    CLC2C();

    // Slides circle 2 along the line through both centres; concentric circles
    // part to the right.
    bool ChangeObjValAtIndex(int index, float pixels) override;
    int GetDrawKind() override;
    // Each circle as one of its diameters (its first click and the point
    // opposite); top-down.
    void GetKeyPoints(QList<QPointF>& points, QList<QPointF>& more) override;
};
