#pragma once

#include "CircleRelationShape.h"

// Distance from a line to a circle's centre (type id 5). Clicks: three on the
// circle's edge, two on the line, then the label anchor. Derived points: the
// centre and the foot of the perpendicular from it on the (infinite) line. One
// value, the distance centre to line in picture pixels.
class CCLL2C : public CircleRelationShape
{
public:
    CCLL2C();

    void GetCreatingRects(QList<QRect>& rects) override;
    void GetObjectRects(QList<QRect>& rects) override;
    bool CanMovePoint(const QPointF& to, int index) override;
    // Refuses a fifth click whose foot would leave the picture.
    bool CanAddPoint(const QPointF& point) override;
    void CalcValues() override;
    int HitTestBody(const QPoint& widget) override;
    void DrawAllObject(QPainter* painter, bool drawLabel) override;
    void DrawCreating(QPainter* painter) override;
    // Slides the line along the perpendicular through the centre.
    bool ChangeObjValAtIndex(int index, float pixels) override;
    int GetDrawKind() override;
    // Circle point 0, the point opposite it, the two line points; top-down.
    void GetKeyPoints(QList<QPointF>& points, QList<QPointF>& more) override;

private:
    bool HasGeometry() const;
};
