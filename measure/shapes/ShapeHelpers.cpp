#include "ShapeHelpers.h"

#include "MeasureGeometry.h"
#include "MeasureModule.h"

#include <QHash>
#include <QImage>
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

QPointF nearerEnd(const QPointF& a, const QPointF& b, const QPointF& foot)
{
    return pointDistanceF(a, foot) <= pointDistanceF(b, foot) ? a : b;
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

namespace {

// A handle as drawThickPoint paints it with this pen, on a transparent
// square, centred on the middle pixel; kept per colour and width.
const QImage& handleStamp(const QPen& thick, int& half)
{
    thread_local QHash<quint64, QImage> stamps;
    half = thick.width() / 2 + 3;
    const quint64 key = quint64(thick.color().rgba()) | quint64(thick.width() & 0xff) << 32
        | quint64(int(thick.capStyle()) & 0xff) << 40;
    auto found = stamps.find(key);
    if (found != stamps.end())
        return found.value();
    if (stamps.size() > 64)
        stamps.clear();
    QImage stamp(2 * half + 1, 2 * half + 1, QImage::Format_ARGB32_Premultiplied);
    stamp.fill(Qt::transparent);
    QPainter painter(&stamp);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(thick);
    painter.drawPoint(QPoint(half, half));
    painter.end();
    return stamps.insert(key, stamp).value();
}

} // namespace

void drawThickPoints(QPainter* painter, const QPoint* points, int count)
{
    if (count <= 0)
        return;
    const QPen old = painter->pen();
    QPen thick = old;
    thick.setWidth(old.width() + 2);
    // Chains repaint hundreds of handles: where the painter antialiases and
    // only shifts whole pixels, stamp a handle painted once instead of
    // stroking each (aliased wide points are not drawn alike at every place).
    const bool plain = painter->testRenderHint(QPainter::Antialiasing)
        && painter->transform().type() <= QTransform::TxTranslate
        && painter->opacity() >= 1.0 && painter->compositionMode() == QPainter::CompositionMode_SourceOver
        && thick.style() == Qt::SolidLine && thick.brush().style() == Qt::SolidPattern && painter->device()
        && painter->device()->devicePixelRatioF() == 1.0 && thick.width() <= 40;
    const QTransform& transform = painter->transform();
    if (plain && transform.dx() == std::floor(transform.dx()) && transform.dy() == std::floor(transform.dy())) {
        int half = 0;
        const QImage& stamp = handleStamp(thick, half);
        for (int i = 0; i < count; ++i)
            painter->drawImage(points[i].x() - half, points[i].y() - half, stamp);
        return;
    }
    painter->setPen(thick);
    painter->drawPoints(points, count);
    painter->setPen(old);
}

} // namespace shapegeo
