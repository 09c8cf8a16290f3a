#pragma once

#include "CLFixedClickShape.h"

// Ring width (type id 7): a circle through three clicked points and a fourth
// point; the value is how far that point lies from the circle's edge,
// |R - d|. Points: three on the circle, the measured point, the label anchor.
// Derived: the centre C, (C.x + R, C.y) and (C.x + d, C.y).
class CLR2R : public CLFixedClickShape
{
public:
    CLR2R();
    CLR2R(const CLR2R& other) = default;
    CLR2R& operator=(const CLR2R& other) = default;

    void GetCreatingRects(QList<QRect>& rects) override;
    void GetObjectRects(QList<QRect>& rects) override;
    // A circle point may not be dragged where the three circle points would
    // lie on one line.
    bool CanMovePoint(const QPointF& to, int index) override;
    // The second click may not repeat the first and the third waits for a
    // point off their line: collinear points have no circle.
    bool CanAddPoint(const QPointF& point) override;
    void CalcValues() override;
    QString GetValueText(float value, bool force) override;
    int HitTestBody(const QPoint& widget) override;
    void DrawAllObject(QPainter* painter, bool drawLabel) override;
    void DrawCreating(QPainter* painter) override;
    bool ChangeObjValAtIndex(int index, float pixels) override;
    int GetValuesPerItem() override;
    int GetValueKind(int index) override;
    int GetValueIndex(int kind, int item) override;
    int GetDrawKind() override;
    void GetKeyPoints(QList<QPointF>& points, QList<QPointF>& more) override;
    void SetLanguage(int language) override;

private:
    // The centre of the clicked circle in overlay pixels: from the overlay
    // points where they define a circle, else the world centre mapped.
    QPoint widgetCentre(QPoint w0, QPoint w1, QPoint w2) const;
    // The concentric circle through the measured point (the cursor while
    // drawing), its radial gap and the live label: painting or rectangles.
    void measuredParts(const QPointF& measured, QPainter* painter, QList<QRect>* rects);
};
