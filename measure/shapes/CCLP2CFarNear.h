#pragma once

#include "CircleRelationShape.h"

// Distance from a point P to the farthest or the nearest point of a circle:
// clicked like CCLP2C (three on the circle, P, then the label anchor). Derived
// points: the centre and that circle point. One value, circle point to P: the
// centre distance plus the radius (far), or their difference (near). P on the
// centre measures along +x.
class CCLP2CEdge : public CircleRelationShape
{
public:
    void GetCreatingRects(QList<QRect>& rects) override;
    void GetObjectRects(QList<QRect>& rects) override;
    // Refuses P on the centre.
    bool CanAddPoint(const QPointF& point) override;
    void CalcValues() override;
    int HitTestBody(const QPoint& widget) override;
    void DrawAllObject(QPainter* painter, bool drawLabel) override;
    void DrawCreating(QPainter* painter) override;
    // Moves P along the ray from the centre through it; the far variant
    // refuses a value below the radius, which no point gives.
    bool ChangeObjValAtIndex(int index, float pixels) override;

    CircleSide Side() const { return m_side; }

protected:
    CCLP2CEdge(int type, CircleSide side);

private:
    bool HasGeometry() const;
    QPointF EdgePoint(QPointF centre, QPointF p) const;

    CircleSide m_side;
};

// Point to the farthest point of a circle (type id 20).
class CCLP2CFar : public CCLP2CEdge
{
public:
    CCLP2CFar();
};

// Point to the nearest point of a circle (type id 19).
class CCLP2CNear : public CCLP2CEdge
{
public:
    CCLP2CNear();
};
