#pragma once

#include "CircleRelationShape.h"

// Distance from a point to a circle's centre (type id 4). Clicks: three on the
// circle's edge, the point P, then the label anchor. Derived point: the
// centre. One value, centre to P in picture pixels.
class CCLP2C : public CircleRelationShape
{
public:
    CCLP2C();

    void GetCreatingRects(QList<QRect>& rects) override;
    void GetObjectRects(QList<QRect>& rects) override;
    void CalcValues() override;
    int HitTestBody(const QPoint& widget) override;
    void DrawAllObject(QPainter* painter, bool drawLabel) override;
    void DrawCreating(QPainter* painter) override;
    // Moves P along the ray from the centre through it; P on the centre goes
    // to the right of it.
    bool ChangeObjValAtIndex(int index, float pixels) override;
    int GetDrawKind() override;
    // Circle point 0, the point opposite it and P; top-down.
    void GetKeyPoints(QList<QPointF>& points, QList<QPointF>& more) override;

private:
    bool HasGeometry() const;
};
