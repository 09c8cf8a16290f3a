// 50 pairs of 1920 x 1080 frames of the virtual camera's stage scene, each
// frame placed at a known offset from the one before, as the stage carries the
// specimen along: the reference of each search is the frame before, as it is
// for the stitching page once that frame has been placed. Prints the largest
// error of the found shift against the truth, the time to place a frame into
// a canvas at its largest size (20900 x 20900), and last the wall time of the
// precise offset search per frame.

#include "FlatField.h"
#include "PinJieCanvas.h"
#include "PinJieCanvasItem.h"
#include "StageScene.h"
#include "ThreadPinJie.h"

#include <QApplication>
#include <QEventLoop>
#include <QGraphicsScene>
#include <QGraphicsView>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int kPairs = 50;
constexpr int kW = stagescene::kFieldWidth;
constexpr int kH = stagescene::kFieldHeight;
constexpr int kCanvasSide = 20900;

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

cv::Mat rgbFrame(cv::Point pos, std::uint32_t key)
{
    cv::Mat rgb;
    cv::cvtColor(stagescene::frameAt(pos, kW, kH, key), rgb, cv::COLOR_BGR2RGB);
    return rgb;
}

// Offsets of a stage moving in hops of varied length and direction, one axis
// or both, all beyond the 30 px of a still frame.
std::vector<cv::Point> path()
{
    std::vector<cv::Point> positions{cv::Point(300, 300)};
    cv::RNG rng(0x5717C4);
    const int maxX = stagescene::kSpecimenWidth - kW, maxY = stagescene::kSpecimenHeight - kH;
    while (int(positions.size()) <= kPairs) {
        const cv::Point last = positions.back();
        cv::Point step(rng.uniform(-330, 331), rng.uniform(-280, 281));
        if (std::abs(step.x) <= 30 && std::abs(step.y) <= 30)
            continue;
        const cv::Point next = last + step;
        if (next.x < 0 || next.y < 0 || next.x > maxX || next.y > maxY)
            continue;
        positions.push_back(next);
    }
    return positions;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::vector<cv::Point> positions = path();
    std::vector<cv::Mat> frames;
    for (std::size_t i = 0; i < positions.size(); ++i)
        frames.push_back(rgbFrame(positions[i], std::uint32_t(1000 + i)));

    ThreadPinJie worker;
    double worst = 0.0, searchMs = 0.0;
    int failed = 0;
    for (int i = 1; i <= kPairs; ++i) {
        QEventLoop loop;
        QObject::connect(&worker, &ThreadPinJie::startFindFinish, &loop, &QEventLoop::quit);
        const Clock::time_point start = Clock::now();
        worker.startFind(frames[std::size_t(i - 1)], frames[std::size_t(i)], true, 0, 0, {});
        loop.exec();
        searchMs += msSince(start);
        const ShiftSearch& s = worker.lastResult();
        // Content at (x, y) of the reference lies at (x + shift) in the frame.
        const cv::Point truth = positions[std::size_t(i - 1)] - positions[std::size_t(i)];
        if (s.result != 3) {
            ++failed;
            std::fprintf(stderr, "pair %d: result %d\n", i, s.result);
            continue;
        }
        worst = std::max(worst, std::hypot(s.shiftX - truth.x, s.shiftY - truth.y));
    }
    if (failed > 0)
        worst = std::max(worst, 9999.0);

    // Placement as the page does it: the frame blended in with the hub's mask
    // at spots spread over the largest canvas, the tiles of the placed region
    // made as the worker makes them, then swapped into the shown item and the
    // fitted view repainted.
    cv::Mat canvas(kCanvasSide, kCanvasSide, CV_8UC3, cv::Scalar::all(0));
    const cv::Mat mask = FlatField::blendMask(kW, kH, 800, 500);
    QGraphicsScene scene(0, 0, kCanvasSide, kCanvasSide);
    auto* item = new PinJieCanvasItem;
    scene.addItem(item);
    item->setCanvas(canvas);
    QGraphicsView view(&scene);
    view.resize(1600, 900);
    view.show();
    view.fitInView(scene.sceneRect(), Qt::KeepAspectRatio);
    QCoreApplication::processEvents();
    double placeMs = 0.0;
    for (int i = 0; i < kPairs; ++i) {
        const cv::Point pos((i * 4111) % (kCanvasSide - kW - 1), (i * 2713) % (kCanvasSide - kH - 1));
        const Clock::time_point start = Clock::now();
        item->setFrozen(true);
        const pinjie::Placement placed = pinjie::placeFrame(canvas, frames[std::size_t(i)], mask, pos);
        const PinJieCanvasItem::Update update =
            PinJieCanvasItem::prepareRegion(canvas, cv::Rect(placed.pos, frames[std::size_t(i)].size()));
        item->applyUpdate(update);
        item->setFrozen(false);
        view.viewport()->repaint();
        placeMs += msSince(start);
        if (!placed.placed || placed.grew)
            std::fprintf(stderr, "placement %d: placed %d grew %d\n", i, int(placed.placed), int(placed.grew));
    }

    std::printf("stitch offset error px max: %.2f\n", worst);
    std::printf("placement ms per frame on a 20900 canvas: %.2f\n", placeMs / kPairs);
    std::printf("stitch offset ms per 1080p frame: %.2f\n", searchMs / kPairs);
    return 0;
}
