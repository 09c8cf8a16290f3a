/*
 * Builds a chain of vertices click by click and ends it when a click lands on the one before.
 * CheckComplete then sets m_bClosed and fixes m_nFinalCount at one less than the clicks, so the
 * repeated click stays as the label anchor. Until then the rubber band from the last vertex to the
 * cursor is drawn and its repaint rectangles gathered. Afterwards the edge drawing, vertex
 * handles, edge rectangles and hit test all read only the first m_nFinalCount points. AddPoint and
 * MoveCursorPoint invalidate the rubber band before and after each change, so no trace of the old
 * band stays on the overlay.
 */
#include "CLVertexChainShape.h"

#include "MeasureGeometry.h"
#include "MeasureModule.h"
#include "ShapeHelpers.h"

#include <QPainter>
#include <QVarLengthArray>

CLVertexChainShape::CLVertexChainShape(int type, int minVertices, bool closed, const QString& name)
    : m_nMinVertices(minVertices)
    , m_bClosedOutline(closed)
{
    objectType = type;
    m_strName = name;
}

void CLVertexChainShape::ClearObject()
{
    // The base clear runs first, then the chain state is reset; a reused shape that kept m_bClosed
    // would count as ended before its first click.
    CCLBaseObject::ClearObject();
    m_bClosed = false;
    m_nFinalCount = 0;
}

void CLVertexChainShape::GetCreatingRects(QList<QRect>& rects)
{
    const int n = m_vecPoints.size();
    if (n == 0)
        return;
    const QPoint c = worldToWidget(m_ptCursor);
    // With one vertex, a cursor resting on it gives a 30 px handle rectangle instead of a
    // zero-length segment.
    if (n == 1) {
        const QPoint a = worldToWidget(m_vecPoints.at(0));
        if (isNearPoint(a, c))
            addPointRect(a, 30, rects);
        else
            addSegmentRects(a, c, rects);
        return;
    }
    // An ended chain has no rubber band, so it adds no creating rectangles from here on.
    if (m_bClosed)
        return;
    QPoint previous = worldToWidget(m_vecPoints.at(0));
    for (int i = 1; i < n; ++i) {
        const QPoint next = worldToWidget(m_vecPoints.at(i));
        addSegmentRects(previous, next, rects);
        previous = next;
    }
    addSegmentRects(previous, c, rects);
    // Closed outlines also invalidate the span from the last vertex back to the first.
    if (m_bClosedOutline)
        addSegmentRects(previous, worldToWidget(m_vecPoints.at(0)), rects);
}

void CLVertexChainShape::UpdateObject()
{
    // Without a repaint widget there is nothing to invalidate.
    if (!g_pRepaintWidget)
        return;
    QList<QRect> rects;
    GetCreatingRects(rects);
    updateRects(rects);
}

bool CLVertexChainShape::CheckComplete()
{
    const int n = m_vecPoints.size();
    // The count includes the repeated click: with minVertices 3, at least four clicks are needed
    // before a repeat can end the chain.
    if (n <= m_nMinVertices)
        return false;
    if (m_bClosed)
        return true;
    // Only the last two clicks are compared, in overlay pixels; ending with five clicks gives
    // m_nFinalCount 4, and click five becomes the anchor.
    if (!isNearPoint(worldToWidget(m_vecPoints.at(n - 2)), worldToWidget(m_vecPoints.at(n - 1))))
        return false;
    m_nFinalCount = n - 1;
    m_bClosed = true;
    UpdateObject();
    return true;
}

bool CLVertexChainShape::CanMovePoint(const QPointF& /*to*/, int /*index*/)
{
    return true;
}

bool CLVertexChainShape::CanAddPoint(const QPointF& /*point*/)
{
    return true;
}

int CLVertexChainShape::HitTestBody(const QPoint& widget)
{
    // Clamping to the point count keeps the loops in range; before the chain ends m_nFinalCount is
    // 0, so nothing hits. A hit on an edge returns 3.
    const int k = qMin(m_nFinalCount, m_vecPoints.size());
    if (k <= 0)
        return 0;
    QPoint previous = worldToWidget(m_vecPoints.at(0));
    for (int i = 1; i < k; ++i) {
        const QPoint next = worldToWidget(m_vecPoints.at(i));
        if (isNearSegment(widget, previous, next))
            return 3;
        previous = next;
    }
    // The closing edge of a closed outline is tested last, from the first vertex to the last
    // counted one.
    if (m_bClosedOutline && isNearSegment(widget, worldToWidget(m_vecPoints.at(0)), previous))
        return 3;
    return 0;
}

void CLVertexChainShape::DrawCreating(QPainter* painter)
{
    const int n = m_vecPoints.size();
    if (n == 0)
        return;
    const QPoint c = worldToWidget(m_ptCursor);
    if (n == 1) {
        const QPoint a = worldToWidget(m_vecPoints.at(0));
        // The rubber band shows only once the cursor has left the first vertex; the vertex itself
        // is always marked.
        if (!isNearPoint(a, c))
            drawLine(painter, a, c);
        drawThickPoint(painter, a);
        return;
    }
    // Once ended, only the thick points are drawn, the anchor among them.
    if (!m_bClosed) {
        QPoint previous = worldToWidget(m_vecPoints.at(0));
        for (int i = 1; i < n; ++i) {
            const QPoint next = worldToWidget(m_vecPoints.at(i));
            drawLine(painter, previous, next);
            previous = next;
        }
        drawLine(painter, previous, c);
    }
    for (const QPointF& p : m_vecPoints)
        drawThickPoint(painter, worldToWidget(p));
}

void CLVertexChainShape::AddPoint(const QPointF& point)
{
    // The first repaint clears the old rubber band and the second paints the band from the new
    // vertex.
    UpdateObject();
    m_vecPoints.append(point);
    m_ptCursor = point;
    UpdateObject();
}

void CLVertexChainShape::MoveCursorPoint(const QPointF& point)
{
    UpdateObject();
    m_ptCursor = point;
    UpdateObject();
}

bool CLVertexChainShape::ChangeObjValAtIndex(int /*index*/, float /*pixels*/)
{
    return false;
}

int CLVertexChainShape::GetValueIndex(int /*kind*/, int /*item*/)
{
    return -1;
}

void CLVertexChainShape::GetKeyPoints(QList<QPointF>& points, QList<QPointF>& /*more*/)
{
    // CheckComplete may end the chain as a side effect here. The last point is left out because,
    // once the chain has ended, it is the label anchor.
    if (!CheckComplete() || m_vecPoints.size() < 2)
        return;
    for (int i = 0; i < m_vecPoints.size() - 1; ++i)
        points.append(worldToImage(m_vecPoints.at(i)));
}

bool CLVertexChainShape::HasEnoughPoints()
{
    return m_vecPoints.size() >= 4 && m_nFinalCount > 0 && !m_bClosed;
}

void CLVertexChainShape::DrawEdges(QPainter* painter) const
{
    const int k = qMin(m_nFinalCount, m_vecPoints.size());
    if (k <= 0)
        return;
    // Separate lines as drawLine draws them, handed over in one call: a
    // chain may have hundreds of edges and the overlay repaints them all.
    QVarLengthArray<QLine, 64> lines;
    const QPoint first = worldToWidget(m_vecPoints.at(0));
    QPoint previous = first;
    for (int i = 1; i < k; ++i) {
        const QPoint next = worldToWidget(m_vecPoints.at(i));
        lines.append(QLine(previous, next));
        previous = next;
    }
    if (m_bClosedOutline)
        lines.append(QLine(previous, first));
    // All edges go to the painter in one call instead of one call per edge.
    painter->drawLines(lines.constData(), lines.size());
}

void CLVertexChainShape::AddEdgeRects(QList<QRect>& rects) const
{
    const int k = qMin(m_nFinalCount, m_vecPoints.size());
    if (k <= 0)
        return;
    const QPoint first = worldToWidget(m_vecPoints.at(0));
    QPoint previous = first;
    for (int i = 1; i < k; ++i) {
        const QPoint next = worldToWidget(m_vecPoints.at(i));
        addSegmentRects(previous, next, rects);
        previous = next;
    }
    // The closing edge is invalidated from the first vertex to the last counted one.
    if (m_bClosedOutline)
        addSegmentRects(first, previous, rects);
}

void CLVertexChainShape::DrawVertices(QPainter* painter) const
{
    const int k = qMin(m_nFinalCount, m_vecPoints.size());
    // Only the counted vertices get handles; the anchor gets none.
    QVarLengthArray<QPoint, 64> handles;
    for (int i = 0; i < k; ++i)
        handles.append(worldToWidget(m_vecPoints.at(i)));
    shapegeo::drawThickPoints(painter, handles.constData(), handles.size());
}

void CLVertexChainShape::DrawLabel(QPainter* painter, const QString& text)
{
    const QPen old = painter->pen();
    QPen labelPen = old;
    labelPen.setColor(m_colorText);
    painter->setPen(labelPen);
    // The label box sits at the last point, the anchor, fitted into the view. The pen is restored
    // afterwards so later drawing keeps its colour.
    drawTextBox(painter, fitRectInView(worldToWidget(m_vecPoints.last()), UpdateLabelSize(text)), text);
    painter->setPen(old);
}
