#pragma once

#include "MultiItemShape.h"

// Radii of up to ten circles about one centre: the first click is the centre,
// then one click on each circle. No tool starts one, but the store holds,
// paints, drags and lists such shapes like any other. Labels read "R" in every
// label mode; a completed shape shows them at its label anchors.
class CLConCircle : public MultiItemShape
{
public:
    CLConCircle();

    bool CanMovePoint(const QPointF& to, int index) override;
    bool CanAddPoint(const QPointF& point) override;
    int HitTestBody(const QPoint& widget) override;

protected:
    float ItemValue(QPointF q) const override;
    QPointF ItemFoot(QPointF q) const override;
    void DrawFinished(QPainter* painter) override;
    void AddFinishedRects(QList<QRect>& rects) override;
    bool DrawFrameCreating(QPainter* painter, QPoint c) override;
    bool AddFrameCreatingRects(QList<QRect>& rects, QPoint c) override;
    void DrawItemCreating(QPainter* painter, QPointF q, bool live) override;
    void AddItemCreatingRects(QList<QRect>& rects, QPointF q, bool live) override;
};
