#include "ShapeHelpers.h"

#include "MeasureGeometry.h"
#include "MeasureModule.h"

#include <QPainter>

#include <cmath>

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
