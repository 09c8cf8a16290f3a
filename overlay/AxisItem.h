#pragma once

#include <QPointF>

class QPainter;

// The axis marker: two 100-pixel arrows labelled "X" and "Y" from the world
// origin (the bottom-left corner of the view), pointing right and up.
class AxisItem
{
public:
    AxisItem();

    void Draw(QPainter* painter) const;
    void SetVisible(bool visible) { m_bVisible = visible; }
    bool IsVisible() const { return m_bVisible; }
    int CharWidth() const { return m_nCharWidth; }
    int CharHeight() const { return m_nCharHeight; }

private:
    QPointF m_origin;
    int m_nLength = 100;
    int m_nCharWidth = 0;
    int m_nCharHeight = 0;
    bool m_bVisible = true;
};
