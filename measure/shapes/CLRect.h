#pragma once

#include "CLFixedClickShape.h"

// Axis-aligned rectangle between two clicked corners (type id 10). Points: the
// two corners, then the label anchor. Derived: the two other corners. Values:
// perimeter, area, width, height in picture pixels; only width and height
// take typed values, by moving the second corner. The label shows the perimeter.
class CLRect : public CLFixedClickShape
{
public:
    CLRect();
    CLRect(const CLRect& other) = default;
    CLRect& operator=(const CLRect& other) = default;

    void GetCreatingRects(QList<QRect>& rects) override;
    void GetObjectRects(QList<QRect>& rects) override;
    // Repaints the border band and the live label directly, never the inside.
    void UpdateObject() override;
    bool CanMovePoint(const QPointF& to, int index) override;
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
    // The perimeter of the rectangle between two corners, in picture pixels.
    static float perimeterOf(const QPointF& a, const QPointF& b);
    // The corner that the rubber band runs to: the cursor with one click, the
    // second corner with two.
    QPointF liveCorner() const;
};
