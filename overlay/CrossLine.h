#pragma once

#include "RulerPaint.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRect>

class QPainter;

// One cross line: a horizontal line through (W / 2, m_fPos) or a vertical one
// through (m_fPos, H / 2), in world coordinates (picture pixels, y up), turned
// clockwise on the screen by m_fAngle degrees about that anchor, with an
// optional tick scale counted from its left (or bottom) end. Kept by value.
class CrossLine
{
public:
    CrossLine(float pos, bool horizontal);

    QPointF Anchor() const;
    // Within 5 picture pixels of the unbounded line.
    bool HitTest(const QPointF& world) const;
    // sp is the tick step in view pixels, value what one step stands for.
    void Draw(QPainter* painter, float sp, int value, const RulerPaint::LabelMetrics& labels, bool selected) const;
    // Appends the overlay rectangles that hold the line, its ticks and labels.
    void GetRects(int labelWidth, QList<QRect>& out) const;
    // Where the drawn line starts: its left end (horizontal) or bottom end (vertical).
    QPointF EntryPoint() const;

    float m_fPos = 0.0f;
    float m_fAngle = 0.0f;
    bool m_bVisible = true;
    bool m_bScale = false;
    QColor m_color = Qt::red;
    bool m_bIsHorizontal = true;

private:
    // Reach from the anchor in picture pixels: back to the left (upper) end
    // and forward to the right (lower) end; each ends where the line leaves the picture.
    void Extent(double& back, double& forward) const;
    // The ends in view pixels along the turned frame's axis.
    void ViewEnds(int& a, int& b) const;
    void DrawHorizontal(QPainter* painter, int a, int b, float sp, int value,
                        const RulerPaint::LabelMetrics& labels) const;
    void DrawVertical(QPainter* painter, int a, int b, float sp, int value,
                      const RulerPaint::LabelMetrics& labels) const;
    void DrawTicksH(QPainter* painter, int a, int b, float sp, int value,
                    const RulerPaint::LabelMetrics& labels) const;
    void DrawTicksV(QPainter* painter, int a, int b, float sp, int value,
                    const RulerPaint::LabelMetrics& labels) const;
};
