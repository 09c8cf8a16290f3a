#pragma once

#include "CCLBaseObject.h"

// Middle class of the shapes made of an open number of vertices. Every click
// adds a vertex; a click within 5 overlay pixels (in x and in y) of the one
// before ends the chain once it has enough vertices, and that click stays as
// the label anchor. A chain that is never ended is discarded. Holds the chain,
// its completion, its copy and clearing, the rubber band, hit test and
// repaint rectangles; each shape computes, labels and paints its values.
class CLVertexChainShape : public CCLBaseObject
{
public:
    CLVertexChainShape(const CLVertexChainShape& other) = default;
    CLVertexChainShape& operator=(const CLVertexChainShape& other) = default;

    void ClearObject() override;
    void GetCreatingRects(QList<QRect>& rects) override;
    void UpdateObject() override;
    // Ends the chain when the last two clicks coincide on the overlay.
    bool CheckComplete() override;
    bool CanMovePoint(const QPointF& to, int index) override;
    bool CanAddPoint(const QPointF& point) override;
    int HitTestBody(const QPoint& widget) override;
    void DrawCreating(QPainter* painter) override;
    void AddPoint(const QPointF& point) override;
    void MoveCursorPoint(const QPointF& point) override;
    // Nothing can be typed.
    bool ChangeObjValAtIndex(int index, float pixels) override;
    int GetValueIndex(int kind, int item) override;
    // The vertices, top-down, in click order.
    void GetKeyPoints(QList<QPointF>& points, QList<QPointF>& more) override;
    // Answers false in every state the shape reaches; the overlay's edge snap
    // asks it.
    bool HasEnoughPoints() override;

    bool m_bClosed = false;
    int m_nFinalCount = 0;

protected:
    // minVertices: the fewest vertices before a repeated click ends the chain;
    // closed: an edge runs from the last vertex back to the first.
    CLVertexChainShape(int type, int minVertices, bool closed, const QString& name);

    // The chain was ended and has vertices.
    bool IsEnded() const { return m_bClosed && m_nFinalCount > 0 && !m_vecPoints.isEmpty(); }
    // The edges of the ended chain on the overlay.
    void DrawEdges(QPainter* painter) const;
    void AddEdgeRects(QList<QRect>& rects) const;
    void DrawVertices(QPainter* painter) const;
    // The label of a value already scaled, at the anchor.
    void DrawLabel(QPainter* painter, const QString& text);

private:
    int m_nMinVertices;
    bool m_bClosedOutline;
};
