#pragma once

#include "CLFixedClickShape.h"

// Distance from a point to a reference line (type id 2). Points: two on the
// reference line, the measured point, then the label anchor. Derived: the foot
// of the measured point on the (infinite) reference line. One value, the
// distance in picture pixels.
class CLP2L : public CLFixedClickShape
{
public:
    CLP2L();
    ~CLP2L() override;
    CLP2L(const CLP2L& other) = default;
    CLP2L& operator=(const CLP2L& other) = default;

    void GetCreatingRects(QList<QRect>& rects) override;
    void GetObjectRects(QList<QRect>& rects) override;
    // A drag that would put the foot outside the picture is refused.
    bool CanMovePoint(const QPointF& to, int index) override;
    // The measured point is refused when its foot falls outside the picture.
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
