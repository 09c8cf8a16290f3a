#pragma once

#include "CLThreeClickCircle.h"

// Circle by three clicks on its edge (type id 11). Points: the three clicks,
// then the label anchor (a copy of the third). Derived point: the centre.
// Values in picture pixels: radius, perimeter, area.
class CCLCircle : public CLThreeClickCircle
{
public:
    CCLCircle();
    ~CCLCircle() override;
    CCLCircle(const CCLCircle& other) = default;
    CCLCircle& operator=(const CCLCircle& other) = default;

    void GetCreatingRects(QList<QRect>& rects) override;
    void GetObjectRects(QList<QRect>& rects) override;
    void CalcValues() override;
    // The label of a displayed radius: radius and diameter lines as the label
    // settings ("Circle/R", "Circle/D") choose. The force flag is not used.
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
    bool HasCentre() const;
};
