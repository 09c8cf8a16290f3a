#include "MeasureModule.h"
#include "TQMeasureSys.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Label settings are read from the working folder; keep the bench away from real ones.
    QTemporaryDir folder;
    QDir::setCurrent(folder.path());

    const int kShapes = 1000;
    const int kHits = 1000;
    const int kRepaints = 20;

    TQMeasureSys sys;
    sys.m_bActive = true;
    setMeasureImageSize(1920, 1080);
    setMeasureViewSize(1920, 1080);
    sys.SetMode(1);
    sys.m_objContainer.SetCurObjType(TypeP2P);
    sys.m_objContainer.SetCurObjLanguage(1);
    QRandomGenerator random(20261214);
    for (int i = 0; i < kShapes; ++i) {
        const QPointF a(random.bounded(1900), random.bounded(1060));
        const QPointF b(qBound(0.0, a.x() + random.bounded(400) - 200, 1919.0),
                        qBound(0.0, a.y() + random.bounded(400) - 200, 1079.0));
        sys.OnLeftClick(a);
        sys.OnLeftClick(b);
    }
    sys.m_objContainer.SetCurObjType(0);

    QImage overlay(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> repaintMs;
    for (int r = 0; r < kRepaints; ++r) {
        overlay.fill(Qt::transparent);
        QElapsedTimer timer;
        timer.start();
        QPainter painter(&overlay);
        sys.Paint(&painter);
        painter.end();
        repaintMs.push_back(double(timer.nsecsElapsed()) / 1e6);
    }

    std::vector<QPoint> points;
    for (int i = 0; i < kHits; ++i)
        points.emplace_back(random.bounded(1920), random.bounded(1080));
    int hits = 0;
    QElapsedTimer timer;
    timer.start();
    for (const QPoint& p : points)
        hits += sys.HitTest(p).kind != 0 ? 1 : 0;
    const double hitMs = double(timer.nsecsElapsed()) / 1e6 / kHits;
    // Worst case: a point that no shape covers, so every shape is asked.
    timer.restart();
    for (int i = 0; i < kHits; ++i)
        hits += sys.HitTest(QPoint(-400, -400)).kind != 0 ? 1 : 0;
    const double missMs = double(timer.nsecsElapsed()) / 1e6 / kHits;

    std::printf("shapes: %d\n", int(sys.m_objContainer.m_listAllObj.size()));
    std::printf("hit test ms: %.4f (%d of %d random points hit a shape)\n", hitMs, hits, kHits);
    std::printf("hit test ms, nothing hit: %.4f\n", missMs);
    std::printf("full repaint ms: %.2f\n", median(repaintMs));
    std::fflush(stdout);
    return 0;
}
