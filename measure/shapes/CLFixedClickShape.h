#pragma once

#include "CCLBaseObject.h"

class QPainter;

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

private:
    int m_nClicks;
};

// Painter-free helpers the fixed-click shapes share.
namespace shapegeo {

// The foot lies in the picture: 0 <= x <= int(width), 0 <= y <= int(height).
bool isFootInPicture(const QPointF& foot);
// Rounded to the nearest overlay pixel.
QPoint rounded(const QPointF& p);
// The unit normal on the left of a -> b; +x when the two coincide.
QPointF leftNormal(const QPointF& a, const QPointF& b);
// The dashed 1000 px extension of the overlay segment a-b: from b + 1000 d to
// a - 1000 d, d the unit direction a -> b.
void extensionEnds(QPoint a, QPoint b, QPointF& from, QPointF& to);

// Handles as drawThickPoint draws them, all with one pen change.
void drawThickPoints(QPainter* painter, const QPoint* points, int count);

} // namespace shapegeo
