#pragma once

// What the shape tests share: a data folder, an active facade for label
// sizes and numbers, a 1920 x 1080 picture shown at 1920 x 1080 (so world
// (x, y) is overlay (x, 1080 - y)), and shapes fed as the store feeds them.

#include "CCLBaseObject.h"
#include "MeasureModule.h"
#include "TQMeasureSys.h"
#include "TestDataFolder.h"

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

} // namespace shapetest
