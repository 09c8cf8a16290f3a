#pragma once

#include "CLVertexChainShape.h"

// Open chain of straight segments (type id 18) of two vertices or more, ended
// by a repeated click. One value, the total length in picture pixels, which
// fills the perimeter column of the data row.
class CLPolyLine : public CLVertexChainShape
{
public:
    CLPolyLine();
    CLPolyLine(const CLPolyLine& other) = default;
    CLPolyLine& operator=(const CLPolyLine& other) = default;

    void GetObjectRects(QList<QRect>& rects) override;
    void CalcValues() override;
    // Built whatever force says, with or without a measurement system.
    QString GetValueText(float value, bool force) override;
    void DrawAllObject(QPainter* painter, bool drawLabel) override;
    int GetValuesPerItem() override;
    int GetValueKind(int index) override;
    int GetDrawKind() override;
    void SetLanguage(int language) override;
};
