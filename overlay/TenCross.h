#pragma once

#include "RulerPaint.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRect>

class QPainter;

// The centre cross: two perpendicular arms through m_center (world
// coordinates), turned clockwise on the screen by m_fAngle degrees, each
// with a fine tick scale counted outwards from the centre. Kept by value.
class TenCross
{
public:
    explicit TenCross(const QPointF& center);

    // Within 5 picture pixels of either unbounded arm.
    bool HitTest(const QPointF& world) const;
    void Draw(QPainter* painter, float sp, int value, const RulerPaint::LabelMetrics& labels, bool selected) const;
    // Appends the overlay rectangles of both arms.
    void GetRects(int labelWidth, QList<QRect>& out) const;

    QPointF m_center;
    float m_fAngle = 0.0f;
    bool m_bVisible = true;
    bool m_bScale = false;
    QColor m_color = Qt::red;

private:
    // Reach of the arms from the centre in picture pixels, each part ending
    // where it leaves the picture.
    void HorizontalReach(double& left, double& right) const;
    void VerticalReach(double& up, double& down) const;
    void ArmEnds(bool horizontal, int& a, int& b) const;
    // Where an arm's line enters the picture: left end or bottom end.
    QPointF EntryPoint(bool horizontal) const;
    void GetArmRects(bool horizontal, int labelWidth, QList<QRect>& out) const;
    void DrawHorizontalArm(QPainter* painter, float sp, int value, const RulerPaint::LabelMetrics& labels,
                           bool selected) const;
    void DrawVerticalArm(QPainter* painter, float sp, int value, const RulerPaint::LabelMetrics& labels,
                         bool selected) const;
    void DrawTicksH(QPainter* painter, int a, int b, float sp, int value,
                    const RulerPaint::LabelMetrics& labels) const;
    void DrawTicksV(QPainter* painter, int a, int b, float sp, int value,
                    const RulerPaint::LabelMetrics& labels) const;
};
