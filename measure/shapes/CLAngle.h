#pragma once

#include "CLFixedClickShape.h"

// Angle between two lines (type id 8), each given by two clicks; the vertex is
// where the infinite lines meet. Points: line 1, line 2, then the label anchor
// (a copy of the fourth click). Derived points: the vertex, the first click of
// each line. Value: the angle A in degrees, 0 to 180.
class CLAngle : public CLFixedClickShape
{
public:
    CLAngle();
    ~CLAngle() override;
    CLAngle(const CLAngle& other) = default;
    CLAngle& operator=(const CLAngle& other) = default;

    int HitTestLabel(const QPoint& widget, int& index) override;
    void GetCreatingRects(QList<QRect>& rects) override;
    void GetObjectRects(QList<QRect>& rects) override;
    // The lines must keep meeting.
    bool CanMovePoint(const QPointF& to, int index) override;
    // The fourth click must give a line that meets the first.
    bool CanAddPoint(const QPointF& point) override;
    void CalcValues() override;
    // "name:A=v°" whatever the label mode.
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

    // The two-line label of angle a: A, then B = 180 - a, by label mode.
    QString GetAngleLabel(float a) const;
    // The angle from line 2's direction (b0 to b1) to line 1's (a0 to a1),
    // 0 to 360 degrees, for the vertex v; the measured A is its fold to 0..180.
    static double UnfoldedAngle(QPointF a0, QPointF a1, QPointF b0, QPointF b1, QPointF v);
    static double FoldedAngle(double unfolded);

private:
    bool HasVertex() const;
};
