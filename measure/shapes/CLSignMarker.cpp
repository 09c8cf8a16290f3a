/*
 * Provides single-click numbered markers. CheckComplete and HasEnoughPoints need exactly one
 * point, CalcValues only clears, and no preview is drawn while creating. DrawAllObject asks the
 * subclass's DrawOutline for the shape, then centres m_nSignNo in a 30 by 30 box in a 25-pixel
 * font. The three subclasses differ only in the outline: circle, diamond or square.
 */
#include "CLSignMarker.h"

#include "MeasureGeometry.h"
#include "MeasureModule.h"

#include <QPainter>

CLSignMarker::CLSignMarker(int type)
{
    objectType = type;
}

CLSignMarker::~CLSignMarker()
{
    // The qualified call runs the base cleanup on the marker's point lists.
    CCLBaseObject::ClearObject();
}

void CLSignMarker::GetCreatingRects(QList<QRect>& /*rects*/)
{
}

void CLSignMarker::GetObjectRects(QList<QRect>& rects)
{
    // A placed marker repaints a handle-sized area about its point; nothing else needs repainting.
    if (m_vecPoints.size() == 1)
        addPointRect(worldToWidget(m_vecPoints.at(0)), 30, rects);
}

void CLSignMarker::UpdateObject()
{
}

bool CLSignMarker::CheckComplete()
{
    return m_vecPoints.size() == 1;
}

bool CLSignMarker::CanMovePoint(const QPointF& /*to*/, int /*index*/)
{
    return true;
}

bool CLSignMarker::CanAddPoint(const QPointF& /*point*/)
{
    return true;
}

void CLSignMarker::CalcValues()
{
    // The lists are cleared only once the point is placed; no value is ever added.
    if (!CheckComplete())
        return;
    m_vecCalcPoints.clear();
    m_listValues.clear();
}

QString CLSignMarker::GetValueText(float /*value*/, bool /*force*/)
{
    return QString();
}

int CLSignMarker::HitTestBody(const QPoint& widget)
{
    if (m_vecPoints.size() != 1)
        return 0;
    // A click within 5 widget pixels of the point returns 3; anything farther returns 0.
    return isWithinDistance(QPointF(widget), QPointF(worldToWidget(m_vecPoints.at(0))), 5.0f) ? 3 : 0;
}

void CLSignMarker::DrawAllObject(QPainter* painter, bool /*drawLabel*/)
{
    if (!CheckComplete())
        return;
    const QPoint c = worldToWidget(m_vecPoints.at(0));
    DrawOutline(painter, c);
    // The font is saved and restored so the 25-pixel size does not leak into later drawing on the
    // same painter.
    const QFont old = painter->font();
    QFont font = old;
    font.setPixelSize(25);
    painter->setFont(font);
    painter->drawText(QRectF(c.x() - 15, c.y() - 15, 30, 30), Qt::AlignHCenter | Qt::AlignVCenter,
                      QString::number(m_nSignNo, 10));
    painter->setFont(old);
}

void CLSignMarker::DrawCreating(QPainter* /*painter*/)
{
}

void CLSignMarker::AddPoint(const QPointF& point)
{
    // No repaint is requested here; the cursor follows the placed point.
    m_vecPoints.append(point);
    m_ptCursor = point;
}

void CLSignMarker::MoveCursorPoint(const QPointF& point)
{
    m_ptCursor = point;
}

bool CLSignMarker::ChangeObjValAtIndex(int /*index*/, float /*pixels*/)
{
    // Markers take no typed values.
    return false;
}

int CLSignMarker::GetValuesPerItem()
{
    return 1;
}

int CLSignMarker::GetValueKind(int /*index*/)
{
    return KindNone;
}

int CLSignMarker::GetValueIndex(int /*kind*/, int /*item*/)
{
    return -1;
}

bool CLSignMarker::HasEnoughPoints()
{
    return m_vecPoints.size() == 1;
}

void CLSignMarker::SetLanguage(int language)
{
    m_nLanguage = language;
}

CLSIGN_1::CLSIGN_1()
    : CLSignMarker(TypeSign1)
{
}

void CLSIGN_1::DrawOutline(QPainter* painter, QPoint centre) const
{
    drawCircle(painter, centre, 15);
}

CLSIGN_2::CLSIGN_2()
    : CLSignMarker(TypeSign2)
{
}

void CLSIGN_2::DrawOutline(QPainter* painter, QPoint centre) const
{
    const int x = centre.x(), y = centre.y();
    // The fifth point repeats the first so the polyline closes. The corners lie 19 pixels from the
    // centre along each axis.
    const QPoint corners[5] = {{x, y + 19}, {x + 19, y}, {x, y - 19}, {x - 19, y}, {x, y + 19}};
    painter->drawPolyline(corners, 5);
}

CLSIGN_3::CLSIGN_3()
    : CLSignMarker(TypeSign3)
{
}

void CLSIGN_3::DrawOutline(QPainter* painter, QPoint centre) const
{
    const int x = centre.x(), y = centre.y();
    const QPoint corners[5] = {{x - 15, y + 15}, {x + 15, y + 15}, {x + 15, y - 15}, {x - 15, y - 15}, {x - 15, y + 15}};
    painter->drawPolyline(corners, 5);
}
