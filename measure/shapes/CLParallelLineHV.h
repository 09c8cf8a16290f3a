#pragma once

#include "MultiItemShape.h"

// Up to ten lines parallel to a reference line held along one axis of the
// picture: horizontal lines measuring vertical distances, or the transposed
// twin. The second click only fixes how long the reference line is; every
// item line is as long on the screen as the reference line and centred on
// its click. Every click and drag is taken, also outside the picture.
class CLAxisParallelLine : public MultiItemShape
{
public:
    bool CanMovePoint(const QPointF& to, int index) override;
    bool CanAddPoint(const QPointF& point) override;
    int HitTestBody(const QPoint& widget) override;

    bool IsVertical() const { return m_bVertical; }

protected:
    CLAxisParallelLine(const MultiItemTraits& traits, bool vertical);

    float ItemValue(QPointF q) const override;
    QPointF ItemFoot(QPointF q) const override;
    // The second click and the rubber band keep the reference line on its axis.
    QPointF TakenPoint(QPointF p) const override;
    void DrawFinished(QPainter* painter) override;
    void AddFinishedRects(QList<QRect>& rects) override;
    bool DrawFrameCreating(QPainter* painter, QPoint c) override;
    bool AddFrameCreatingRects(QList<QRect>& rects, QPoint c) override;
    void DrawItemCreating(QPainter* painter, QPointF q, bool live) override;
    void AddItemCreatingRects(QList<QRect>& rects, QPointF q, bool live) override;

private:
    // The geometry is worked out for horizontal lines; Flip exchanges x and y
    // for the vertical twin, both ways.
    QPoint Flip(QPoint p) const { return m_bVertical ? QPoint(p.y(), p.x()) : p; }
    QPointF Flip(QPointF p) const { return m_bVertical ? QPointF(p.y(), p.x()) : p; }
    // Half the reference line's overlay length, rounded down.
    int HalfLength() const;
    void ItemLine(QPoint wq, QPoint& from, QPoint& to) const;
    // Where an item point's overlay position meets the reference line's height.
    QPoint WidgetFoot(QPoint wq) const;
    void DrawItem(QPainter* painter, QPoint wq, bool footDot) const;
    void AddBand(QList<QRect>& rects, QPoint p) const;

    bool m_bVertical;
};

class CLParallelLine_H : public CLAxisParallelLine
{
public:
    CLParallelLine_H();
};

class CLParallelLine_V : public CLAxisParallelLine
{
public:
    CLParallelLine_V();
};
