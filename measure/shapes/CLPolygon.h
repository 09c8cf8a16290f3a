#pragma once

#include "CLVertexChainShape.h"

// Closed polygon (type id 16) of three vertices or more, closed by a repeated
// click. Values: perimeter (closing edge included) and area in picture pixels.
// The label shows the area in the unit squared.
class CLPolygon : public CLVertexChainShape
{
public:
    CLPolygon();
    CLPolygon(const CLPolygon& other) = default;
    CLPolygon& operator=(const CLPolygon& other) = default;

    void GetObjectRects(QList<QRect>& rects) override;
    void CalcValues() override;
    QString GetValueText(float value, bool force) override;
    void DrawAllObject(QPainter* painter, bool drawLabel) override;
    int GetValuesPerItem() override;
    int GetValueKind(int index) override;
    int GetDrawKind() override;
    void SetLanguage(int language) override;

private:
    QString areaLabel();
};
