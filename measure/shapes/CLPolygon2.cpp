/*
 * Builds a lasso outline from a stream of points, closes it through ClosePolygon and then reports
 * perimeter and area over the first m_nFinalCount points. m_bClosed and m_nFinalCount steer every
 * stage: before closing, drawing and repaint areas follow the open chain and the cursor; after
 * closing, outline, label and hit tests use the closed ring. While g_pRepaintWidget is set,
 * creation repaints only small rectangles around the moving rubber band, and values exist only
 * after CheckComplete passes.
 */
#include "CLPolygon2.h"

#include "MeasureGeometry.h"
#include "MeasureModule.h"
#include "ShapeHelpers.h"
#include "ShapeLabel.h"

#include <QPainter>
#include <QPolygon>

#include <cmath>

namespace {

// Converts the first count world points to widget positions; count must not exceed the vector's
// size.
QPolygon widgetPoints(const QVector<QPointF>& points, int count)
{
    QPolygon out(count);
    for (int i = 0; i < count; ++i)
        out[i] = worldToWidget(points.at(i));
    return out;
}

} // namespace

CLPolygon2::CLPolygon2()
{
    objectType = TypeLasso;
    m_strName = QStringLiteral("AR");
}

CLPolygon2::~CLPolygon2() = default;

void CLPolygon2::ClearObject()
{
    // Resets the closing state along with the base data, so a cleared lasso starts open.
    CCLBaseObject::ClearObject();
    m_bClosed = false;
    m_nFinalCount = 0;
}

void CLPolygon2::ClosePolygon()
{
    m_bClosed = true;
    // The last stored point is left out of the outline: five stored points close a four-vertex
    // ring.
    m_nFinalCount = m_vecPoints.size() - 1;
    UpdateObject();
}

bool CLPolygon2::IsClosable() const
{
    return m_vecPoints.size() >= 4;
}

QString CLPolygon2::AreaLabel()
{
    const float rate = GetScaleRate();
    return GetValueText(m_listValues.value(1) * rate * rate, false);
}

int CLPolygon2::HitTestLabel(const QPoint& widget, int& index)
{
    if (m_vecPoints.isEmpty())
        return 0;
    // index is set to the last point before the values check, so callers get it even on a miss; a
    // hit inside the area label box returns 2.
    index = m_vecPoints.size() - 1;
    if (m_listValues.size() < 2)
        return 0;
    const QRect box = fitRectInView(worldToWidget(m_vecPoints.last()), UpdateLabelSize(AreaLabel()));
    return box.contains(widget) ? 2 : 0;
}

void CLPolygon2::GetCreatingRects(QList<QRect>& rects)
{
    const int n = m_vecPoints.size();
    if (n == 0)
        return;
    const QPoint w0 = worldToWidget(m_vecPoints.at(0));
    const QPoint c = worldToWidget(m_ptCursor);
    // With one point, a cursor still on it only dirties a square around the point; otherwise the
    // segment to the cursor is dirtied.
    if (n == 1) {
        if (isNearPoint(c, w0))
            addPointRect(w0, 30, rects);
        else
            addSegmentRects(w0, c, rects);
        return;
    }
    if (m_bClosed)
        return;
    QPoint previous = w0;
    for (int i = 1; i < n; ++i) {
        const QPoint next = worldToWidget(m_vecPoints.at(i));
        addSegmentRects(previous, next, rects);
        previous = next;
    }
    // Covers the rubber band and the line from the last point back to the first.
    addSegmentRects(previous, c, rects);
    addSegmentRects(previous, w0, rects);
}

void CLPolygon2::GetObjectRects(QList<QRect>& rects)
{
    const int n = m_nFinalCount;
    // Only a closed outline whose final count fits the stored points is reported.
    if (m_vecPoints.isEmpty() || !m_bClosed || n <= 0 || n > m_vecPoints.size())
        return;
    const QPoint w0 = worldToWidget(m_vecPoints.at(0));
    QPoint previous = w0;
    for (int i = 1; i < n; ++i) {
        const QPoint next = worldToWidget(m_vecPoints.at(i));
        addSegmentRects(previous, next, rects);
        previous = next;
    }
    addSegmentRects(w0, previous, rects);
    if (m_listValues.size() >= 2)
        rects.append(fitRectInView(worldToWidget(m_vecPoints.last()), GetTextSize(AreaLabel())));
}

void CLPolygon2::UpdateObject()
{
    if (!g_pRepaintWidget)
        return;
    QList<QRect> rects;
    GetCreatingRects(rects);
    updateRects(rects);
}

bool CLPolygon2::CheckComplete()
{
    const int n = m_vecPoints.size();
    // Three points or fewer never complete, even when closed.
    if (n <= 3)
        return false;
    if (m_bClosed)
        return true;
    // A final count set below the point count also marks the outline closed, so this check can
    // change state.
    if (m_nFinalCount > 0 && m_nFinalCount < n) {
        m_bClosed = true;
        return true;
    }
    return false;
}

bool CLPolygon2::CanMovePoint(const QPointF& /*to*/, int /*index*/)
{
    return true;
}

bool CLPolygon2::CanAddPoint(const QPointF& /*point*/)
{
    return true;
}

void CLPolygon2::CalcValues()
{
    if (!CheckComplete())
        return;
    m_vecCalcPoints.clear();
    m_listValues.clear();
    // qBound keeps n between 0 and the stored count, so a stale final count cannot index past the
    // points.
    const int n = qBound(0, m_nFinalCount, m_vecPoints.size());
    float perimeter = 0.0f;
    float sum = 0.0f;
    if (n > 0) {
        for (int i = 0; i + 1 < n; ++i)
            perimeter += pointDistanceF(m_vecPoints.at(i), m_vecPoints.at(i + 1));
        perimeter += pointDistanceF(m_vecPoints.at(0), m_vecPoints.at(n - 1));
        // Shoelace by trapezoids: a path that crosses itself counts its lobes
        // with opposite signs.
        for (int i = 0; i < n; ++i) {
            const QPointF a = m_vecPoints.at(i);
            const QPointF b = m_vecPoints.at((i + 1) % n);
            sum = float(double(sum) + (b.x() - a.x()) * 0.5 * (a.y() + b.y()));
        }
    }
    m_listValues.append(perimeter);
    m_listValues.append(std::fabs(sum));
}

QString CLPolygon2::GetValueText(float value, bool force)
{
    if (GetCurSequence() < 0 && !force)
        return QString();
    return layoutLabel(labelMode, m_strName, sequenceNumber, QStringLiteral("AR"), NumberText(value),
                       areaSuffix(m_strSysUnit), OtherLabelModes::SuffixOnly);
}

int CLPolygon2::HitTestBody(const QPoint& widget)
{
    // Tests each edge of the ring, the closing edge last; while the final count is 0 nothing is
    // hit.
    const int n = qMin(m_nFinalCount, m_vecPoints.size());
    if (n <= 0)
        return 0;
    const QPoint w0 = worldToWidget(m_vecPoints.at(0));
    QPoint previous = w0;
    for (int i = 1; i < n; ++i) {
        const QPoint next = worldToWidget(m_vecPoints.at(i));
        if (isNearSegment(widget, previous, next))
            return 3;
        previous = next;
    }
    return isNearSegment(widget, w0, previous) ? 3 : 0;
}

void CLPolygon2::DrawAllObject(QPainter* painter, bool drawLabel)
{
    if (!CheckComplete() || m_listValues.size() != GetValuesPerItem())
        return;
    const int n = qMin(m_nFinalCount, m_vecPoints.size());
    if (n <= 0)
        return;
    const QPolygon vertices = widgetPoints(m_vecPoints, n);
    painter->drawPolyline(vertices);
    // drawPolyline leaves the ring open, so the closing edge is drawn separately.
    painter->drawLine(vertices.last(), vertices.first());
    if (drawLabel) {
        const QString text = AreaLabel();
        const QPen old = painter->pen();
        QPen labelPen = old;
        labelPen.setColor(m_colorText);
        painter->setPen(labelPen);
        // The label box sits at the last stored point, which ClosePolygon keeps outside the
        // outline.
        drawTextBox(painter, fitRectInView(worldToWidget(m_vecPoints.last()), UpdateLabelSize(text)), text);
        painter->setPen(old);
    }
    shapegeo::drawThickPoints(painter, vertices.constData(), vertices.size());
}

void CLPolygon2::DrawCreating(QPainter* painter)
{
    const int n = m_vecPoints.size();
    if (n == 0)
        return;
    const QPoint c = worldToWidget(m_ptCursor);
    if (n == 1) {
        const QPoint w0 = worldToWidget(m_vecPoints.at(0));
        if (!isNearPoint(c, w0))
            drawLine(painter, w0, c);
        drawThickPoint(painter, w0);
        return;
    }
    const QPolygon points = widgetPoints(m_vecPoints, n);
    if (!m_bClosed) {
        // No closing line while the drag goes on.
        painter->drawPolyline(points);
        drawLine(painter, points.last(), c);
    }
    // Vertex handles are drawn even after closing, when the chain and the band are not.
    shapegeo::drawThickPoints(painter, points.constData(), points.size());
}

QRect CLPolygon2::RubberBandRect() const
{
    // The line from the last point to the cursor and both handles.
    const int margin = m_nPenWidth + 2;
    // Needs at least one stored point, and both callers check for two; with a pen 3 wide the box
    // grows by 5 pixels on each side.
    return segmentRect(worldToWidget(m_vecPoints.last()), worldToWidget(m_ptCursor))
        .adjusted(-margin, -margin, margin, margin);
}

// A drag adds hundreds of points, and the outline drawn so far does not change
// with the next one: only the rubber band before and after the change is
// repainted, not the whole outline.
void CLPolygon2::AddPoint(const QPointF& point)
{
    if (!g_pRepaintWidget) {
        m_vecPoints.append(point);
        m_ptCursor = point;
        return;
    }
    QList<QRect> rects;
    // For an open chain of two points or more, only the old rubber band and the new segment are
    // dirtied; otherwise the full creating area before and after the append.
    const bool chain = !m_bClosed && m_vecPoints.size() >= 2;
    if (chain)
        rects.append(RubberBandRect());
    else
        GetCreatingRects(rects);
    const QPointF last = m_vecPoints.isEmpty() ? point : m_vecPoints.last();
    m_vecPoints.append(point);
    m_ptCursor = point;
    if (chain) {
        const int margin = m_nPenWidth + 2;
        // After the append the cursor sits on the new point, so this segment also covers the
        // zero-length rubber band.
        rects.append(segmentRect(worldToWidget(last), worldToWidget(point)).adjusted(-margin, -margin, margin, margin));
    } else {
        GetCreatingRects(rects);
    }
    updateRects(rects);
}

void CLPolygon2::MoveCursorPoint(const QPointF& point)
{
    if (!g_pRepaintWidget || m_vecPoints.isEmpty()) {
        m_ptCursor = point;
        return;
    }
    QList<QRect> rects;
    const bool chain = !m_bClosed && m_vecPoints.size() >= 2;
    if (chain)
        rects.append(RubberBandRect());
    else
        GetCreatingRects(rects);
    m_ptCursor = point;
    if (chain)
        rects.append(RubberBandRect());
    else
        GetCreatingRects(rects);
    updateRects(rects);
}

bool CLPolygon2::ChangeObjValAtIndex(int /*index*/, float /*pixels*/)
{
    return false;
}

int CLPolygon2::GetValuesPerItem()
{
    return 2;
}

int CLPolygon2::GetValueKind(int index)
{
    if (index == 0)
        return KindGirth;
    if (index == 1)
        return KindArea;
    return KindNone;
}

int CLPolygon2::GetValueIndex(int /*kind*/, int /*item*/)
{
    return -1;
}

int CLPolygon2::GetDrawKind()
{
    return 14;
}

void CLPolygon2::GetKeyPoints(QList<QPointF>& points, QList<QPointF>& /*more*/)
{
    if (!CheckComplete() || m_vecPoints.size() < 2)
        return;
    // Every point but the last is returned, in image coordinates, matching the ring that
    // ClosePolygon keeps.
    for (int i = 0; i + 1 < m_vecPoints.size(); ++i)
        points.append(worldToImage(m_vecPoints.at(i)));
}

bool CLPolygon2::HasEnoughPoints()
{
    // True only for an open chain of four or more points with a final count set.
    return m_vecPoints.size() >= 4 && m_nFinalCount > 0 && !m_bClosed;
}

void CLPolygon2::SetLanguage(int language)
{
    m_nLanguage = language;
    m_strName = language == 1 ? QStringLiteral("Lasso") : QString::fromUtf8("套索");
}
