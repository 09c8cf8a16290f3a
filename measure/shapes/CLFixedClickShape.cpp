#include "CLFixedClickShape.h"

#include "MeasureGeometry.h"
#include "MeasureModule.h"

#include <QPainter>

#include <cmath>

CLFixedClickShape::CLFixedClickShape(int type, int clicks, const QString& name)
    : m_nClicks(clicks)
{
    objectType = type;
    m_strName = name;
}

bool CLFixedClickShape::CheckComplete()
{
    if (m_vecPoints.size() == m_nClicks + 1)
        return true;
    if (m_vecPoints.size() == m_nClicks) {
        m_vecPoints.append(m_vecPoints.last());
        return true;
    }
    return false;
}

bool CLFixedClickShape::HasEnoughPoints()
{
    return m_vecPoints.size() == m_nClicks;
}

void CLFixedClickShape::UpdateObject()
{
    if (!g_pRepaintWidget)
        return;
    QList<QRect> rects;
    GetCreatingRects(rects);
    updateRects(rects);
}

// The old rubber band is repainted from the state before the change, which is
// what a copy taken then would repaint, then the new one.
void CLFixedClickShape::AddPoint(const QPointF& point)
{
    UpdateObject();
    m_vecPoints.append(point);
    m_ptCursor = point;
    UpdateObject();
}

void CLFixedClickShape::MoveCursorPoint(const QPointF& point)
{
    UpdateObject();
    m_ptCursor = point;
    UpdateObject();
}

QRect CLFixedClickShape::AnchorLabelBox()
{
    return fitRectInView(worldToWidget(m_vecPoints.last()), FirstValueLabelSize());
}

void CLFixedClickShape::DrawAnchorLabel(QPainter* painter)
{
    const QPen old = painter->pen();
    QPen labelPen = old;
    labelPen.setColor(m_colorText);
    painter->setPen(labelPen);
    const QRect box = AnchorLabelBox();
    drawTextBox(painter, box, FirstValueLabel());
    painter->setPen(old);
}

QRect CLFixedClickShape::LiveLabelBox(QPoint at, float pixels)
{
    return fitRectInView(at, UpdateLabelSize(GetValueText(pixels * GetScaleRate(), false)));
}

void CLFixedClickShape::DrawLiveLabel(QPainter* painter, QPoint at, float pixels)
{
    const QString text = GetValueText(pixels * GetScaleRate(), false);
    drawTextBox(painter, fitRectInView(at, UpdateLabelSize(text)), text);
}

namespace shapegeo {

bool isFootInPicture(const QPointF& foot)
{
    const double right = double(int(g_fImageWidth));
    const double top = double(int(g_fImageHeight));
    return foot.x() >= 0.0 && foot.x() <= right && foot.y() >= 0.0 && foot.y() <= top;
}

QPoint rounded(const QPointF& p)
{
    return QPoint(int(std::lround(p.x())), int(std::lround(p.y())));
}

QPointF leftNormal(const QPointF& a, const QPointF& b)
{
    // The same cases as perpendicularFootF, so that a point moved along the
    // normal really gets that far from the line as the feet measure it.
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    if (std::fabs(dx) < 0.0001 && std::fabs(dy) < 0.0001)
        return QPointF(1.0, 0.0);
    if (std::fabs(dx) < 0.0001)
        return QPointF(dy > 0 ? -1.0 : 1.0, 0.0);
    if (std::fabs(dy) < 0.0001)
        return QPointF(0.0, dx > 0 ? 1.0 : -1.0);
    return vecPerpLeft(vecNormalize(b - a));
}

void extensionEnds(QPoint a, QPoint b, QPointF& from, QPointF& to)
{
    const QPointF d = vecNormalize(QPointF(b - a));
    from = QPointF(b) + 1000.0 * d;
    to = QPointF(a) - 1000.0 * d;
}

void drawThickPoints(QPainter* painter, const QPoint* points, int count)
{
    if (count <= 0)
        return;
    const QPen old = painter->pen();
    QPen thick = old;
    thick.setWidth(old.width() + 2);
    painter->setPen(thick);
    painter->drawPoints(points, count);
    painter->setPen(old);
}

} // namespace shapegeo
