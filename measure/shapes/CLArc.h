#pragma once

#include "CLThreeClickCircle.h"

// Arc by three clicks (type id 9): its start, any point on it and its end.
// Points: the three clicks, then the label anchor (a copy of the end).
// Derived point: the centre. Values: the arc angle in radians, the radius in
// picture pixels.
class CLArc : public CLThreeClickCircle
{
public:
    CLArc();
    ~CLArc() override;
    CLArc(const CLArc& other) = default;
    CLArc& operator=(const CLArc& other) = default;

    int HitTestLabel(const QPoint& widget, int& index) override;
    void GetCreatingRects(QList<QRect>& rects) override;
    void GetObjectRects(QList<QRect>& rects) override;
    void CalcValues() override;
    // The label of an arc angle in radians, without a unit.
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
    // The rubber band's end while drawing: the cursor with two clicks, the
    // third click with three.
    QPointF PreviewEnd() const;
};
