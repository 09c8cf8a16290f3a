#pragma once

// What the shape tests share: a data folder, an active facade for label
// sizes and numbers, a 1920 x 1080 picture shown at 1920 x 1080 (so world
// (x, y) is overlay (x, 1080 - y)), and shapes fed as the store feeds them.

#include "CCLBaseObject.h"
#include "MeasureModule.h"
#include "TQMeasureSys.h"
#include "TestDataFolder.h"

#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QVector>

#include <memory>

namespace shapetest {

class ShapeEnvironment
{
public:
    void setUp()
    {
        m_folder = std::make_unique<TestDataFolder>();
        reloadMeasureLabelSettings();
        sys = std::make_unique<TQMeasureSys>();
        sys->m_bActive = true;
        setMeasureImageSize(1920, 1080);
        setMeasureViewSize(1920, 1080);
        labelMode = 0;
    }

    void tearDown()
    {
        sys.reset();
        m_folder.reset();
        labelMode = 0;
    }

    std::unique_ptr<TQMeasureSys> sys;

private:
    std::unique_ptr<TestDataFolder> m_folder;
};

// Clicks as the store gives them (a refused click is skipped, as the store
// ignores it), then the completion check and the computation of a finished shape.
template <typename Shape>
std::unique_ptr<Shape> clicked(const QVector<QPointF>& clicks)
{
    auto shape = std::make_unique<Shape>();
    for (const QPointF& p : clicks) {
        if (!shape->CanAddPoint(p))
            continue;
        shape->AddPoint(p);
        if (shape->CheckComplete())
            break;
    }
    shape->CalcValues();
    return shape;
}

// Overlay point of a world point at the tests' one-to-one view.
inline QPoint overlayAt(const QPointF& world)
{
    return QPoint(qRound(world.x()), 1080 - qRound(world.y()));
}

inline bool near(const QPointF& a, const QPointF& b, double tolerance = 1e-3)
{
    return qAbs(a.x() - b.x()) <= tolerance && qAbs(a.y() - b.y()) <= tolerance;
}

// The shape painted as the store paints it, red pen of width 1, labels in
// the label font at the facade's size, on a transparent 1920 x 1080 overlay.
inline QImage painted(CCLBaseObject& shape, bool finished = true, int fontSize = 22)
{
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(Qt::red, 1));
    QFont font(g_strLabelFontFamily);
    font.setPixelSize(fontSize);
    painter.setFont(font);
    if (finished)
        shape.DrawAllObject(&painter, true);
    else
        shape.DrawCreating(&painter);
    painter.end();
    return image;
}

// Some paint within the radius of an overlay point.
inline bool inkNear(const QImage& image, QPoint at, int radius = 1)
{
    for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
            const QPoint p = at + QPoint(dx, dy);
            if (image.valid(p) && qAlpha(image.pixel(p)) > 0)
                return true;
        }
    }
    return false;
}

// Some paint of that colour (red, green or blue strongest) inside a box.
inline bool colourIn(const QImage& image, const QRect& box, Qt::GlobalColor colour)
{
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            if (!image.valid(x, y))
                continue;
            const QRgb px = image.pixel(x, y);
            if (qAlpha(px) == 0)
                continue;
            const int r = qRed(px), g = qGreen(px), b = qBlue(px);
            if ((colour == Qt::red && r > g && r > b) || (colour == Qt::green && g > r && g > b)
                || (colour == Qt::blue && b > r && b > g))
                return true;
        }
    }
    return false;
}

// The overlay is repainted over every one of these rectangles.
inline bool covered(const QList<QRect>& rects, QPoint at)
{
    for (const QRect& r : rects) {
        if (r.contains(at))
            return true;
    }
    return false;
}

} // namespace shapetest
