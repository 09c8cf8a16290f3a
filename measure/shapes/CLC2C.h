#pragma once

#include "CircleRelationShape.h"

// Distance between the centres of two circles (type id 6). Clicks: three on
// the edge of circle 1, three on the edge of circle 2, then the label anchor.
// Derived points: the two centres. One value, their distance in picture pixels.
class CLC2C : public CircleRelationShape
{
public:
    CLC2C();

    void GetCreatingRects(QList<QRect>& rects) override;
    void GetObjectRects(QList<QRect>& rects) override;
    void CalcValues() override;
    int HitTestBody(const QPoint& widget) override;
    void DrawAllObject(QPainter* painter, bool drawLabel) override;
    void DrawCreating(QPainter* painter) override;
    // Slides circle 2 along the line through both centres; concentric circles
    // part to the right.
    bool ChangeObjValAtIndex(int index, float pixels) override;
    int GetDrawKind() override;
    // Each circle as one of its diameters (its first click and the point
    // opposite); top-down.
    void GetKeyPoints(QList<QPointF>& points, QList<QPointF>& more) override;

private:
    bool HasGeometry() const;
};
