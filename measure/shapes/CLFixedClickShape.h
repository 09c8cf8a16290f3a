#pragma once

#include "CCLBaseObject.h"
#include "ShapeHelpers.h" // the geometry steps the fixed-click shapes share

// Middle class of the shapes made by a fixed number of clicks. When the last
// click is in, a copy of it is appended as the label anchor: the top-left
// corner of the label box, dragged through the label, never a handle. Holds
// completion, the repaint of the old and then the new rubber band on every
// click and cursor move, and the label at the anchor; each shape computes and
// draws the rest.
class CLFixedClickShape : public CCLBaseObject
{
public:
    // Clicks in and anchor appended: true. Appends the anchor when the count
    // of clicks has just been reached.
    bool CheckComplete() override;
    // Exactly the clicks, anchor not yet appended.
    bool HasEnoughPoints() override;
    // Repaints the shape in the making (GetCreatingRects).
    void UpdateObject() override;
    void AddPoint(const QPointF& point) override;
    void MoveCursorPoint(const QPointF& point) override;

    int ClickCount() const { return m_nClicks; }

protected:
    CLFixedClickShape(int type, int clicks, const QString& name);

    // Every click in and the anchor appended.
    bool IsFinished() const { return m_vecPoints.size() == m_nClicks + 1; }
    // The label of the first value at the anchor, as painted and hit-tested.
    QRect AnchorLabelBox();
    void DrawAnchorLabel(QPainter* painter);
    // The live label of a value in picture pixels with its box at an overlay point.
    QRect LiveLabelBox(QPoint at, float pixels);
    void DrawLiveLabel(QPainter* painter, QPoint at, float pixels);
    // A label text of the shape's own (not the first value's) with its box
    // at an overlay point; DrawTextLabel paints it in the text colour.
    QRect TextLabelBox(QPoint at, const QString& text);
    void DrawTextLabel(QPainter* painter, QPoint at, const QString& text);

private:
    int m_nClicks;
};
