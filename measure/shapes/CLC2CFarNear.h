#pragma once

#include "CircleRelationShape.h"

// Distance between the outlines of two circles along the line through their
// centres: clicked like CLC2C (three on each circle, then the label anchor).
// Derived points: the two centres, then P1 on circle 1 and P2 on circle 2,
// the outline points facing away from each other (far) or facing each other
// (near). One value, P1 to P2: d + r1 + r2 (far) or |d - r1 - r2| (near), d the
// centre distance. Concentric circles measure along +x from centre 1.
class CLC2CEdge : public CircleRelationShape
{
public:
    void GetCreatingRects(QList<QRect>& rects) override;
    void GetObjectRects(QList<QRect>& rects) override;
    void CalcValues() override;
    int HitTestBody(const QPoint& widget) override;
    void DrawAllObject(QPainter* painter, bool drawLabel) override;
    void DrawCreating(QPainter* painter) override;
    // Slides circle 2 along the line through both centres; the far variant
    // refuses a value below the sum of the radii.
    bool ChangeObjValAtIndex(int index, float pixels) override;

    CircleSide Side() const { return m_side; }

protected:
    CLC2CEdge(int type, CircleSide side);

private:
    bool HasGeometry() const;
    void OutlinePoints(QPointF c1, QPointF c2, QPointF& p1, QPointF& p2) const;

    CircleSide m_side;
};

// Farthest distance between two circles (type id 24).
class CLC2CFar : public CLC2CEdge
{
public:
    CLC2CFar();
};

// Nearest distance between two circles (type id 23).
class CLC2CNear : public CLC2CEdge
{
public:
    CLC2CNear();
};
