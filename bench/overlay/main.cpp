#include "CLPolygon2.h"
#include "CrossLineOverlay.h"
#include "ItemLayer.h"
#include "MeasureModule.h"
#include "MessagePassing.h"
#include "RulerSettings.h"
#include "Rulers.h"
#include "TQMeasureSys.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// Adds length lines at random places through the facade, in picture pixels
// below the given height.
void addRandomLines(TQMeasureSys& sys, QRandomGenerator& random, int count, int width, int height)
{
    sys.SetMode(1);
    sys.m_objContainer.SetCurObjType(TypeP2P);
    sys.m_objContainer.SetCurObjLanguage(1);
    for (int i = 0; i < count; ++i) {
        const QPointF a(random.bounded(width - 20), random.bounded(height - 20));
        const QPointF b(qBound(0.0, a.x() + random.bounded(400) - 200, width - 1.0),
                        qBound(0.0, a.y() + random.bounded(400) - 200, height - 1.0));
        sys.OnLeftClick(a);
        sys.OnLeftClick(b);
    }
    sys.m_objContainer.SetCurObjType(0);
}

// Records the area each paint of the overlay covers.
class PaintWatch : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            const QRegion region = static_cast<QPaintEvent*>(event)->region();
            qint64 area = 0;
            for (const QRect& r : region)
                area += qint64(r.width()) * r.height();
            areas.push_back(double(area));
        }
        return QObject::eventFilter(watched, event);
    }
    int paints = 0;
    std::vector<double> areas;
};

void sendMouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// A right drag of one length across a real overlay with 500 others on it:
// time per mouse move including the repaint it causes, and the repainted area.
void benchDrag()
{
    const int kOthers = 500;
    const int kMoves = 200;
    QWidget host;
    host.resize(1920, 1080);
    auto* layer = new ItemLayer(&host);
    layer->InitMeasureSys();
    layer->resize(1920, 1080);
    layer->SetViewSize(QSize(1920, 1080));
    layer->SetImageSize(QSize(1920, 1080));
    host.show();
    QApplication::processEvents();

    TQMeasureSys& sys = *layer->m_pMeasureSys;
    QRandomGenerator random(500);
    // The others below world height 900, so the dragged line near the top is
    // the one hit; the drag then moves it down through them.
    addRandomLines(sys, random, kOthers, 1920, 900);
    // The dragged line: a body hit at its middle.
    sys.m_objContainer.SetCurObjType(TypeP2P);
    sys.OnLeftClick(widgetToWorld(QPoint(900, 40)));
    sys.OnLeftClick(widgetToWorld(QPoint(1100, 40)));
    sys.m_objContainer.SetCurObjType(0);
    CCLBaseObject* dragged = sys.m_objContainer.AllObjects().last();
    QApplication::processEvents();

    PaintWatch watch;
    layer->installEventFilter(&watch);
    QElapsedTimer full;
    full.start();
    layer->repaint();
    const double fullMs = double(full.nsecsElapsed()) / 1e6;
    watch.areas.clear();
    watch.paints = 0;

    QPoint at(1000, 40);
    sendMouse(layer, QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton);
    std::vector<double> moveMs;
    for (int i = 0; i < kMoves; ++i) {
        at += QPoint(i % 2 == 0 ? 3 : -1, 4);
        QElapsedTimer timer;
        timer.start();
        sendMouse(layer, QEvent::MouseMove, at, Qt::NoButton, Qt::RightButton);
        QApplication::processEvents();
        moveMs.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    sendMouse(layer, QEvent::MouseButtonRelease, at, Qt::RightButton, Qt::NoButton);
    layer->removeEventFilter(&watch);

    const double fullArea = 1920.0 * 1080.0;
    std::printf("drag: %d other shapes, %d moves, dragged line moved from y 1040 to %.0f (world)\n", kOthers,
                kMoves, dragged->m_vecPoints.value(0).y());
    std::printf("drag ms per mouse move (incl. repaint): median %.2f, max %.2f\n", median(moveMs),
                *std::max_element(moveMs.begin(), moveMs.end()));
    std::printf("drag repaint area per paint: median %.1f%% of the overlay (%d paints)\n",
                100.0 * median(watch.areas) / fullArea, watch.paints);
    std::printf("overlay full repaint ms with %d shapes: %.2f\n", kOthers + 1, fullMs);
}

void answerNote(QString* text)
{
    *text = QStringLiteral("note under test");
}

// The clicks that finish one shape of a type near a random place: the
// length and the eight distance, area and note shapes.
QVector<QPointF> mixedClicks(int type, QRandomGenerator& random)
{
    const QPointF at(200 + random.bounded(1400), 200 + random.bounded(600));
    auto jitter = [&](double range) { return QPointF(random.bounded(range), random.bounded(range)); };
    switch (type) {
    case TypeP2P:
        return {at, at + QPointF(150, 40) + jitter(50)};
    case TypeP2L:
        return {at, at + QPointF(200, 10), at + QPointF(100, 80) + jitter(40)};
    case TypeL2L:
        return {at, at + QPointF(200, 10), at + QPointF(20, 90), at + QPointF(220, 95) + jitter(20)};
    case TypeRect:
        return {at, at + QPointF(120, 80) + jitter(60)};
    case TypeR2R: {
        const double r = 40 + random.bounded(80);
        return {at + QPointF(r, 0), at + QPointF(-r * 0.5, r * 0.866), at + QPointF(-r * 0.5, -r * 0.866),
                at + jitter(r * 0.5)};
    }
    case TypeCL2CL:
        return {at, at + QPointF(200, 0), at + QPointF(0, 30), at + QPointF(0, 120), at + QPointF(0, 150)};
    case TypeText:
        return {at, at + QPointF(80, 60)};
    case TypePolygon:
    case TypePolyLine: {
        // 50 vertices on a wavy ring, far enough apart never to end the chain early.
        QVector<QPointF> clicks;
        const double r = 60 + random.bounded(60);
        for (int i = 0; i < 50; ++i) {
            const double a = 2 * 3.14159265 * i / 50;
            const double rr = r + (i % 2 == 0 ? 8 : -8);
            clicks.append(at + QPointF(rr * std::cos(a), rr * std::sin(a)));
        }
        clicks.append(clicks.last());
        return clicks;
    }
    default:
        return {};
    }
}

// 1000 labelled shapes, the length and the eight other kinds in equal
// shares, painted into a full-size overlay; then a hit test that hits nothing.
void benchMixed()
{
    const int kShapes = 1000;
    const int kRepaints = 50;
    const int kHits = 1000;
    const int kinds[] = {TypeP2P,  TypeP2L, TypeL2L,   TypeRect, TypePolygon,
                         TypePolyLine, TypeR2R, TypeCL2CL, TypeText};
    TQMeasureSys sys;
    sys.m_bActive = true;
    setMeasureImageSize(1920, 1080);
    setMeasureViewSize(1920, 1080);
    setTextInputCallback(&answerNote);
    sys.SetMode(1);
    QRandomGenerator random(15);
    for (int i = 0; i < kShapes; ++i) {
        const int type = kinds[i % 9];
        sys.m_objContainer.SetCurObjType(type);
        sys.m_objContainer.SetCurObjLanguage(1);
        for (const QPointF& p : mixedClicks(type, random))
            sys.OnLeftClick(p);
    }
    sys.m_objContainer.SetCurObjType(0);
    setTextInputCallback(nullptr);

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
    int hits = 0;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kHits; ++i)
        hits += sys.HitTest(QPoint(-400, -400)).kind != 0 ? 1 : 0;
    const double missMs = double(timer.nsecsElapsed()) / 1e6 / kHits;
    std::printf("mixed shapes: %d stored of %d (length and eight other kinds, polygons and polylines of 50 "
                "vertices)\n",
                int(sys.m_objContainer.m_listAllObj.size()), kShapes);
    std::printf("mixed repaint ms: %.2f\n", median(repaintMs));
    // On a machine busy with other work the median climbs; the fastest
    // repaint shows what the painting itself costs.
    std::printf("mixed repaint ms, fastest of %d: %.2f\n", kRepaints,
                *std::min_element(repaintMs.begin(), repaintMs.end()));
    std::printf("mixed hit test ms, nothing hit: %.4f%s\n", missMs, hits ? " (something was hit)" : "");
}

// 200 shapes of the five click-and-drag kinds, 40 each (circles, angles,
// arcs, 500-point lassos, markers), added through the facade and painted
// into a 1920 x 1080 overlay.
void benchBasicShapes()
{
    const int kEach = 40;
    const int kRepaints = 20;
    TQMeasureSys sys;
    sys.m_bActive = true;
    setMeasureImageSize(1920, 1080);
    setMeasureViewSize(1920, 1080);
    sys.SetMode(1);
    CCLObjectContainer& store = sys.m_objContainer;
    QRandomGenerator random(16);
    const auto somewhere = [&](int margin) {
        return QPointF(margin + random.bounded(1920 - 2 * margin), margin + random.bounded(1080 - 2 * margin));
    };
    const auto onCircle = [](QPointF c, double r, double t) { return c + r * QPointF(std::cos(t), std::sin(t)); };
    for (int i = 0; i < kEach; ++i) {
        store.SetCurObjType(TypeCircle);
        const QPointF c = somewhere(150);
        const double r = 30 + random.bounded(100);
        for (double t : {0.3, 2.1, 4.0})
            sys.OnLeftClick(onCircle(c, r, t));

        store.SetCurObjType(TypeAngle);
        const QPointF v = somewhere(150);
        sys.OnLeftClick(v + QPointF(20, 0));
        sys.OnLeftClick(v + QPointF(140, 0));
        sys.OnLeftClick(v + QPointF(15, 20));
        sys.OnLeftClick(v + QPointF(75, 120));

        store.SetCurObjType(TypeArc);
        const QPointF m = somewhere(150);
        for (double t : {0.2, 1.4, 2.9})
            sys.OnLeftClick(onCircle(m, r, t));

        // A lasso of 500 points: 499 vertices round a wobbly outline and the label's point.
        store.SetCurObjType(TypeLasso);
        const QPointF l = somewhere(150);
        for (int k = 0; k < 500; ++k) {
            const double t = k * 2 * 3.14159265 / 499;
            sys.OnLeftClick(onCircle(l, 80 + 10 * std::sin(7 * t), t));
        }
        if (auto* lasso = dynamic_cast<CLPolygon2*>(store.m_pCurObj)) {
            lasso->ClosePolygon();
            store.FinishCurObj();
        }

        store.SetCurObjType(TypeSign1 + i % 3);
        sys.OnLeftClick(somewhere(30));
    }
    store.SetCurObjType(0);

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
    std::printf("mixed shapes stored: %d\n", int(store.AllObjects().size()));
    std::printf("mixed shapes repaint ms (%d shapes): %.2f\n", int(store.AllObjects().size()), median(repaintMs));
}

// A lasso dragged with the left button through a real overlay: time per
// mouse move, which adds a point, including the repaint it causes, around
// the 100th and the 1000th point.
void benchLassoDrag()
{
    QWidget host;
    host.resize(1920, 1080);
    auto* layer = new ItemLayer(&host);
    layer->InitMeasureSys();
    layer->resize(1920, 1080);
    layer->SetViewSize(QSize(1920, 1080));
    layer->SetImageSize(QSize(1920, 1080));
    host.show();
    QApplication::processEvents();
    MessagePassing::instance()->emitUseMeasureTool(25);

    // A spiral, about 3 px per move as a hand drags.
    const auto along = [](int k) {
        const double t = 0.012 * k;
        const double r = 120 + 0.25 * k;
        return QPoint(960 + int(r * std::cos(t * 3)), 540 + int(r * std::sin(t * 3)));
    };
    sendMouse(layer, QEvent::MouseButtonPress, along(0), Qt::LeftButton, Qt::LeftButton);
    QApplication::processEvents();
    PaintWatch watch;
    layer->installEventFilter(&watch);
    std::vector<double> at100;
    std::vector<double> at1000;
    for (int k = 1; k <= 1050; ++k) {
        QElapsedTimer timer;
        timer.start();
        sendMouse(layer, QEvent::MouseMove, along(k), Qt::NoButton, Qt::LeftButton);
        QApplication::processEvents();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        if (k >= 75 && k < 125)
            at100.push_back(ms);
        if (k >= 975 && k < 1025)
            at1000.push_back(ms);
    }
    layer->removeEventFilter(&watch);
    sendMouse(layer, QEvent::MouseButtonRelease, along(1050), Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();
    const CCLObjectContainer& store = layer->m_pMeasureSys->m_objContainer;
    std::printf("lasso drag: %d moves, %d paints (median %.2f%% of the overlay), stored %d lasso of %d points\n",
                1050, watch.paints, 100.0 * median(watch.areas) / (1920.0 * 1080.0), int(store.AllObjects().size()),
                store.AllObjects().isEmpty() ? 0 : int(store.AllObjects().first()->m_vecPoints.size()));
    std::printf("lasso ms per added point at 100 points: %.2f\n", median(at100));
    std::printf("lasso ms per added point at 1000 points: %.2f\n", median(at1000));
}

// The rulers on a real overlay layer: 100 horizontal and 100 vertical ticked
// lines, the centre cross and the scale bar painted into a 1920 x 1080 overlay
// at tick step 200 and at step 1 (one picture pixel); then one line among them
// dragged, each mouse move with its partial repaint and its file rewrite.
void benchRulers()
{
    const int kRepaints = 10;
    const int kMoves = 60;
    QWidget host;
    host.resize(1920, 1080);
    auto* layer = new ItemLayer(&host);
    installRulers(layer->m_pMeasureSys);
    layer->InitMeasureSys();
    layer->resize(1920, 1080);
    layer->SetViewSize(QSize(1920, 1080));
    layer->SetImageSize(QSize(1920, 1080));
    layer->GetScaleInfo();
    host.show();
    QApplication::processEvents();

    TQMeasureSys& sys = *layer->m_pMeasureSys;
    CrossLineLayer* lines = sys.CrossLines();
    lines->SetLineCount(100, true);
    lines->SetLineCount(100, false);
    for (int i = 0; i < 100; ++i) {
        lines->SetLineInfo(true, i, 5.0f + 10.7f * i, 0.0f, Qt::red, true, true);
        lines->SetLineInfo(false, i, 5.0f + 19.1f * i, 0.0f, Qt::blue, true, true);
    }
    lines->ShowTenCross();
    lines->SetTenColorScale(Qt::green, true);

    QImage overlay(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    double slowest = 0.0;
    for (int step : {200, 1}) {
        lines->SetScaleStep(step, step);
        std::vector<double> ms;
        for (int r = 0; r < kRepaints; ++r) {
            overlay.fill(Qt::transparent);
            QElapsedTimer timer;
            timer.start();
            QPainter painter(&overlay);
            sys.Paint(&painter);
            painter.end();
            ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        std::printf("rulers: 100 + 100 ticked lines, centre cross and bar at tick step %d: paint ms median %.2f\n",
                    step, median(ms));
        slowest = std::max(slowest, median(ms));
    }
    lines->SetScaleStep(200, 200);
    QApplication::processEvents();
    // Line 50 of the horizontal family, pressed at the left quarter of the view.
    const QPoint start(480, worldToWidget(QPointF(960.0, 5.0 + 10.7 * 50)).y());
    QPoint at = start;
    sendMouse(layer, QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton);
    // Each move: the GUI thread's share (move, partial repaint, the file's
    // new content handed to the rulers' writer), then the writer's rewrite of
    // the file with its sync, waited for so that every step is written.
    std::vector<double> moveMs;
    std::vector<double> writtenMs;
    for (int i = 0; i < kMoves; ++i) {
        at += QPoint(0, i % 2 == 0 ? 3 : -1);
        QElapsedTimer timer;
        timer.start();
        sendMouse(layer, QEvent::MouseMove, at, Qt::NoButton, Qt::RightButton);
        QApplication::processEvents();
        moveMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        RulerSettings::flushWrites();
        writtenMs.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    sendMouse(layer, QEvent::MouseButtonRelease, at, Qt::RightButton, Qt::NoButton);
    std::printf("rulers: drag of one line among 200, %d moves: GUI thread per move median %.2f, max %.2f; "
                "until its file is written median %.2f, max %.2f\n",
                kMoves, median(moveMs), *std::max_element(moveMs.begin(), moveMs.end()), median(writtenMs),
                *std::max_element(writtenMs.begin(), writtenMs.end()));
    std::printf("cross line move ms: %.2f\n", median(moveMs));
    std::printf("cross line move with file written ms: %.2f\n", median(writtenMs));
    std::printf("cross lines paint ms: %.2f\n", slowest);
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

    qputenv("ZELTORA_HOME", folder.path().toLocal8Bit());

    TQMeasureSys sys;
    sys.m_bActive = true;
    setMeasureImageSize(1920, 1080);
    setMeasureViewSize(1920, 1080);
    QRandomGenerator random(20261214);
    addRandomLines(sys, random, kShapes, 1920, 1080);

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

    benchDrag();
    std::fflush(stdout);
    benchMixed();
    std::fflush(stdout);
    benchBasicShapes();
    std::fflush(stdout);
    benchLassoDrag();
    std::fflush(stdout);
    benchRulers();
    std::fflush(stdout);
    return 0;
}
