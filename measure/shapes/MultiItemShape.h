#pragma once

#include "CCLBaseObject.h"

class QPainter;

// What sets one multi-item shape apart from the others; one constant per class.
struct MultiItemTraits
{
    int type = 0;
    int drawKind = 0;
    const char* names[3] = {"", "", ""}; // language 0, 1, any other
    // Clicks before the first item: the two ends of a reference line, or a centre.
    int frameClicks = 2;
    int derivedPerItem = 0;
    QuantityKind valueKind = KindLength;
    // "R<number><letter>=" whatever the label mode, summary headed "R<number>".
    bool radiusLabels = false;
    // The click that completes the shape repaints the drawing at once.
    bool repaintOnComplete = false;
    // The summary anchor is a handle too (the others' is reached by its label).
    bool summaryIsHandle = false;
    // Items from which the summary label answers a label hit test.
    int summaryHitItems = 2;
    // GetKeyPoints lists the label anchors in its second list.
    bool anchorsAreKeyPoints = true;
    // HasEnoughPoints answers true at every count.
    bool anyCountEnough = false;
    // The second click snaps to the axes through the first (SnapPoint).
    bool snapsSecondClick = false;
    // Name in the debug lines of label painting and repaint areas; none: silent.
    const char* debugName = nullptr;
};

// Middle class of the shapes that measure up to ten items against one frame
// (a reference line or a centre): the point list is the frame's clicks, then
// per item its clicked point and a copy of it as the label anchor, then at
// completion the summary anchor, a copy of the frame's last click. Holds the
// rules the five share: completion, the value list [V1..Vn, Min, Max, Avg],
// the lettered item labels and the summary, value kinds, typed values,
// hit tests of handles and labels, and the repaint of the drawing on every
// click and cursor move. Each shape adds its geometry.
//
// Only the store's call of CheckComplete appends anchors; everything else asks
// IsFinished(), which changes nothing.
class MultiItemShape : public CCLBaseObject
{
public:
    static constexpr int kMaxItems = 10;
    static const QString g_strItemLetters[kMaxItems];

    bool CanFinishEarly() override;
    void ClearObject() override;
    // Only while the first of two frame clicks is in, and for the shapes that snap.
    bool SnapPoint(const QPointF& in, QPointF& out) override;
    // The frame's clicks and the item points.
    bool IsMovablePoint(int index) override;
    int HitTestLabel(const QPoint& widget, int& index) override;
    int HitTestPoint(const QPoint& widget, int& index) override;
    void GetCreatingRects(QList<QRect>& rects) override;
    void GetObjectRects(QList<QRect>& rects) override;
    void UpdateObject() override;
    bool CheckComplete() override;
    void CalcValues() override;
    // Empty: the labels are GetItemText and GetSummaryText.
    QString GetValueText(float value, bool force) override;
    void DrawAllObject(QPainter* painter, bool drawLabel) override;
    void DrawCreating(QPainter* painter) override;
    void AddPoint(const QPointF& point) override;
    void MoveCursorPoint(const QPointF& point) override;
    bool ChangeObjValAtIndex(int index, float pixels) override;
    int GetValuesPerItem() override;
    int GetValueKind(int index) override;
    int GetValueIndex(int kind, int item) override;
    int GetDrawKind() override;
    void GetKeyPoints(QList<QPointF>& points, QList<QPointF>& more) override;
    bool HasEnoughPoints() override;
    // Indexes of the smallest and the largest item.
    bool GetMinMaxIndex(QList<int>& out) override;
    void SetLanguage(int language) override;

    // Label of item k (from 0) showing value, already multiplied by the scale rate.
    QString GetItemText(float value, int k) const;
    QString GetSummaryText(float min, float max, float avg) const;

    bool IsFinished() const { return m_bFinished; }
    int FinalCount() const { return m_nFinalCount; }
    // Items whose point and label anchor are in; a finished shape's items.
    int PlacedItems() const;
    // Point index of item k's point; its label anchor follows it.
    int ItemPointIndex(int k) const { return m_pTraits->frameClicks + 2 * k; }

protected:
    explicit MultiItemShape(const MultiItemTraits& traits);

    // The value of an item at world point q against the current frame, in
    // picture pixels.
    virtual float ItemValue(QPointF q) const = 0;
    // The point the value is measured from; a typed value moves q along the
    // line from it, and a point on it stays there.
    virtual QPointF ItemFoot(QPointF q) const = 0;
    virtual void AppendDerived(QPointF q, QVector<QPointF>& derived) const;
    // Where a click or a cursor position is taken; as given, by default.
    virtual QPointF TakenPoint(QPointF p) const;

    // The completed shape's lines and handles, with the store's pen; and the
    // areas they cover. Called only while the values are in place.
    virtual void DrawFinished(QPainter* painter) = 0;
    virtual void AddFinishedRects(QList<QRect>& rects) = 0;
    // The frame while drawing (cursor at overlay point c); false ends the
    // drawing there, before the items.
    virtual bool DrawFrameCreating(QPainter* painter, QPoint c) = 0;
    virtual bool AddFrameCreatingRects(QList<QRect>& rects, QPoint c) = 0;
    // One item while drawing: placed (its point and anchor in) or the live one
    // following the cursor.
    virtual void DrawItemCreating(QPainter* painter, QPointF q, bool live) = 0;
    virtual void AddItemCreatingRects(QList<QRect>& rects, QPointF q, bool live) = 0;

    // Finished, with n >= 1 items, n + 3 values and the derived points of each.
    bool HasValues() const;
    bool HasPendingItem() const;
    // The point of the item being placed: the click waiting for its anchor, else the cursor.
    QPointF LivePoint() const;
    QPoint WidgetPoint(int index) const;
    int FrameClicks() const { return m_pTraits->frameClicks; }

    // Dashed full-picture guides through p and their repaint bands, while snapMode is on.
    static void DrawSnapGuides(QPainter* painter, QPoint p);
    static void AddSnapGuideRects(QList<QRect>& rects, QPoint p);
    static void AddHandleRect(QList<QRect>& rects, QPoint p);

private:
    QRect LabelBoxAt(QPoint at, const QString& text);
    QString SummaryLabel() const;
    void LogDebug(const char* what, const QRect* box, const QString* text) const;

    const MultiItemTraits* m_pTraits;
    bool m_bFinished = false;
    // The point count at completion minus one; 0 while not finished.
    int m_nFinalCount = 0;
};
