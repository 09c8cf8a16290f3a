// 50 pairs of 1920 x 1080 frames of the virtual camera's stage scene, each
// frame placed at a known offset from the one before, as the stage carries the
// specimen along: the reference of each search is the frame before, as it is
// for the stitching page once that frame has been placed. Prints the largest
// error of the found shift against the truth, the time to place a frame into
// a canvas at its largest size (20900 x 20900), and last the wall time of the
// precise offset search per frame.

#include "StageScene.h"
#include "ThreadPinJie.h"

#include <QCoreApplication>
#include <QEventLoop>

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

cv::Mat rgbFrame(cv::Point pos, std::uint32_t seed)
{
    cv::Mat rgb;
    cv::cvtColor(stagescene::frameAt(pos, kW, kH, seed), rgb, cv::COLOR_BGR2RGB);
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

// Weights 1 inside a centred ellipse, falling linearly to 0 towards the frame
// border along each ray from the centre, as the page blends with.
cv::Mat blendMask()
{
    cv::Mat mask(kH, kW, CV_32F);
    const double a = kW * 0.35, b = kH * 0.35;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const double dx = x + 0.5 - kW / 2.0, dy = y + 0.5 - kH / 2.0;
            const double r = std::hypot(dx / a, dy / b);
            if (r <= 1.0) {
                mask.at<float>(y, x) = 1.0f;
                continue;
            }
            // On the ray through this pixel (at 1): the ellipse at 1 / r, the border at t.
            const double t = std::min(kW / 2.0 / std::max(std::abs(dx), 1e-9), kH / 2.0 / std::max(std::abs(dy), 1e-9));
            mask.at<float>(y, x) = float(std::clamp((t - 1.0) / (t - 1.0 / r), 0.0, 1.0));
        }
    }
    return mask;
}

// The page's feathered blend of a frame into the canvas at pos.
void blend(cv::Mat& canvas, const cv::Mat& frame, const cv::Mat& mask, cv::Point pos)
{
    for (int i = 0; i < frame.rows; ++i) {
        const cv::Vec3b* f = frame.ptr<cv::Vec3b>(i);
        const float* m = mask.ptr<float>(i);
        cv::Vec3b* c = canvas.ptr<cv::Vec3b>(pos.y + i) + pos.x;
        for (int j = 0; j < frame.cols; ++j) {
            if (m[j] > 1.0f || (c[j][0] == 0 && c[j][1] == 0 && c[j][2] == 0)) {
                c[j] = f[j];
                continue;
            }
            for (int k = 0; k < 3; ++k)
                c[j][k] = uchar(int(m[j] * f[j][k] + (1.0f - m[j]) * c[j][k]));
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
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

    // Placement: a frame blended in at spots spread over the largest canvas.
    cv::Mat canvas(kCanvasSide, kCanvasSide, CV_8UC3, cv::Scalar::all(0));
    const cv::Mat mask = blendMask();
    double placeMs = 0.0;
    for (int i = 0; i < kPairs; ++i) {
        const cv::Point pos((i * 4111) % (kCanvasSide - kW), (i * 2713) % (kCanvasSide - kH));
        const Clock::time_point start = Clock::now();
        blend(canvas, frames[std::size_t(i)], mask, pos);
        placeMs += msSince(start);
    }

    std::printf("stitch offset error px max: %.2f\n", worst);
    std::printf("placement ms per frame on a 20900 canvas: %.2f\n", placeMs / kPairs);
    std::printf("stitch offset ms per 1080p frame: %.2f\n", searchMs / kPairs);
    return 0;
}
