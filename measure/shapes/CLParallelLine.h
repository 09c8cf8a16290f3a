#pragma once

#include "MultiItemShape.h"

// Up to ten lines parallel to a base line: two clicks for the base line, then
// one per parallel, which runs through the click as long as the base line and
// centred on it. Each item measures its distance from the base line; the
// derived points are, per item, the parallel's two ends and the foot.
class CLParallelLine : public MultiItemShape
{
public:
    CLParallelLine();

    // The feet and both ends of every parallel stay in the picture.
    bool CanMovePoint(const QPointF& to, int index) override;
    // A parallel whose foot or an end would leave the picture is refused.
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

private:
    // Half the base line a-b, from b to a's side, in single precision.
    static QPointF HalfVector(QPointF a, QPointF b);
    // The parallel through q to the line a-b and its foot lie in the picture.
    static bool ParallelFits(QPointF q, QPointF a, QPointF b);
    QPointF Half() const { return HalfVector(m_vecPoints.at(0), m_vecPoints.at(1)); }
};
