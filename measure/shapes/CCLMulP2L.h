#pragma once

#include "MultiItemShape.h"

// Perpendicular distances of up to ten points from one reference line: two
// clicks for the line, then one per point. The derived points are the feet.
class CCLMulP2L : public MultiItemShape
{
public:
    CCLMulP2L();

    // Every foot stays in the picture.
    bool CanMovePoint(const QPointF& to, int index) override;
    // An item's foot on the line must lie in the picture.
    bool CanAddPoint(const QPointF& point) override;
    int HitTestBody(const QPoint& widget) override;

protected:
    float ItemValue(QPointF q) const override;
    QPointF ItemFoot(QPointF q) const override;
    void AppendDerived(QPointF q, QVector<QPointF>& derived) const override;
    void DrawFinished(QPainter* painter) override;
    void AddFinishedRects(QList<QRect>& rects) override;
    bool DrawFrameCreating(QPainter* painter, QPoint c) override;
    bool AddFrameCreatingRects(QList<QRect>& rects, QPoint c) override;
    void DrawItemCreating(QPainter* painter, QPointF q, bool live) override;
    void AddItemCreatingRects(QList<QRect>& rects, QPointF q, bool live) override;
};
