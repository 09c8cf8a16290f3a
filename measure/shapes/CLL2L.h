#pragma once

#include "CLFixedClickShape.h"

// Distance between two lines (type id 3), taken from the midpoint of line 2
// to its foot on the (infinite) line 1. Points: two of line 1, two of line 2,
// then the label anchor. Derived: the midpoint M of line 2 and its foot F.
// One value, |M - F| in picture pixels.
class CLL2L : public CLFixedClickShape
{
public:
    CLL2L();
    ~CLL2L() override;
    CLL2L(const CLL2L& other) = default;
    CLL2L& operator=(const CLL2L& other) = default;

    void GetCreatingRects(QList<QRect>& rects) override;
    void GetObjectRects(QList<QRect>& rects) override;
    // A drag is refused when the foot of the moved line's midpoint on the
    // other line would fall outside the picture.
    bool CanMovePoint(const QPointF& to, int index) override;
    // The end of line 2 is refused when its midpoint's foot falls outside the picture.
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
};
