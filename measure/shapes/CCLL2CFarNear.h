#pragma once

#include "CircleRelationShape.h"

// Distance from a line to the far or the near edge of a circle, along the
// perpendicular from the centre: clicked like CCLL2C (three on the circle, two
// on the line, then the label anchor). Derived points: the centre, the foot of
// the perpendicular and the edge point. One value, foot to edge point: the
// centre distance plus the radius (far), or their difference (near). A line
// through the centre takes the line's normal as the side of the foot.
class CCLL2CEdge : public CircleRelationShape
{
public:
    void GetCreatingRects(QList<QRect>& rects) override;
    void GetObjectRects(QList<QRect>& rects) override;
    bool CanMovePoint(const QPointF& to, int index) override;
    // Refuses a fifth click whose line passes through the centre or whose
    // foot would leave the picture.
    bool CanAddPoint(const QPointF& point) override;
    void CalcValues() override;
    int HitTestBody(const QPoint& widget) override;
    void DrawAllObject(QPainter* painter, bool drawLabel) override;
    void DrawCreating(QPainter* painter) override;
    // Slides the line along the perpendicular through the centre; the far
    // variant refuses a value below the radius, which no line gives.
    bool ChangeObjValAtIndex(int index, float pixels) override;

    CircleSide Side() const { return m_side; }

protected:
    CCLL2CEdge(int type, CircleSide side);

private:
    bool HasGeometry() const;
    QPointF EdgePoint(QPointF centre, QPointF foot) const;

    CircleSide m_side;
};

// Line to the far edge of a circle (type id 22).
class CCLL2CFar : public CCLL2CEdge
{
public:
    CCLL2CFar();
};

// Line to the near edge of a circle (type id 21).
class CCLL2CNear : public CCLL2CEdge
{
public:
    CCLL2CNear();
};
