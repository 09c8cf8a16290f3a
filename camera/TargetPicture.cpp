#include "TargetPicture.h"

#include <QtGlobal>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

namespace specimen {

namespace {

const cv::Scalar kInkColour(kInk, kInk, kInk);
const cv::Scalar kBackgroundColour(kBackground, kBackground, kBackground);

void drawSlantedSquare(cv::Mat& img, cv::Point centre)
{
    const double a = kSlantDegrees * M_PI / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    constexpr int kShift = 8; // sub-pixel corners
    std::vector<cv::Point> corners;
    for (const auto& d : {cv::Point2d(-100, -100), cv::Point2d(100, -100), cv::Point2d(100, 100), cv::Point2d(-100, 100)}) {
        const double x = centre.x + d.x * c - d.y * s;
        const double y = centre.y + d.x * s + d.y * c;
        corners.emplace_back(int(std::lround(x * (1 << kShift))), int(std::lround(y * (1 << kShift))));
    }
    cv::fillConvexPoly(img, corners, kInkColour, cv::LINE_AA, kShift);
}

std::uint8_t clampByte(double v)
{
    return std::uint8_t(v < 0.0 ? 0 : (v > 255.0 ? 255 : std::lround(v)));
}

struct Yuv
{
    double y, u, v;
};

Yuv toYuv(const cv::Vec3b& bgr)
{
    const double b = bgr[0], g = bgr[1], r = bgr[2];
    return {16.0 + (65.738 * r + 129.057 * g + 25.064 * b) / 256.0,
            128.0 + (-37.945 * r - 74.494 * g + 112.439 * b) / 256.0,
            128.0 + (112.439 * r - 94.154 * g - 18.285 * b) / 256.0};
}

std::vector<std::uint8_t> toYuyv(const cv::Mat& bgr)
{
    std::vector<std::uint8_t> out(std::size_t(bgr.cols) * bgr.rows * 2);
    std::uint8_t* p = out.data();
    for (int y = 0; y < bgr.rows; ++y) {
        const cv::Vec3b* row = bgr.ptr<cv::Vec3b>(y);
        for (int x = 0; x + 1 < bgr.cols; x += 2) {
            const Yuv a = toYuv(row[x]), b = toYuv(row[x + 1]);
            *p++ = clampByte(a.y);
            *p++ = clampByte((a.u + b.u) / 2);
            *p++ = clampByte(b.y);
            *p++ = clampByte((a.v + b.v) / 2);
        }
    }
    return out;
}

std::vector<std::uint8_t> toNv12(const cv::Mat& bgr)
{
    const std::size_t w = std::size_t(bgr.cols), h = std::size_t(bgr.rows);
    std::vector<std::uint8_t> out(w * h * 3 / 2);
    std::uint8_t* luma = out.data();
    std::uint8_t* chroma = out.data() + w * h;
    for (std::size_t y = 0; y + 1 < h; y += 2) {
        const cv::Vec3b* r0 = bgr.ptr<cv::Vec3b>(int(y));
        const cv::Vec3b* r1 = bgr.ptr<cv::Vec3b>(int(y + 1));
        for (std::size_t x = 0; x + 1 < w; x += 2) {
            const Yuv q[4] = {toYuv(r0[x]), toYuv(r0[x + 1]), toYuv(r1[x]), toYuv(r1[x + 1])};
            luma[y * w + x] = clampByte(q[0].y);
            luma[y * w + x + 1] = clampByte(q[1].y);
            luma[(y + 1) * w + x] = clampByte(q[2].y);
            luma[(y + 1) * w + x + 1] = clampByte(q[3].y);
            chroma[(y / 2) * w + x] = clampByte((q[0].u + q[1].u + q[2].u + q[3].u) / 4);
            chroma[(y / 2) * w + x + 1] = clampByte((q[0].v + q[1].v + q[2].v + q[3].v) / 4);
        }
    }
    return out;
}

} // namespace

cv::Mat render(int width, int height)
{
    cv::Mat img(height, width, CV_8UC3, kBackgroundColour);
    const cv::Scalar grid(kGridGrey, kGridGrey, kGridGrey);
    for (int x = 0; x < width; x += kGridPitch)
        img.col(x).setTo(grid);
    for (int y = 0; y < height; y += kGridPitch)
        img.row(y).setTo(grid);

    const int cx = width / 2, cy = height / 2;
    cv::circle(img, {cx, cy}, kRingOuterRadius, kInkColour, cv::FILLED, cv::LINE_AA);
    cv::circle(img, {cx, cy}, kRingInnerRadius, kBackgroundColour, cv::FILLED, cv::LINE_AA);
    for (int sx : {-1, 1}) {
        for (int sy : {-1, 1})
            cv::circle(img, {cx + sx * kDotOffsetX, cy + sy * kDotOffsetY}, kDotRadius, kInkColour, cv::FILLED, cv::LINE_AA);
    }
    cv::rectangle(img, cv::Rect(cx + 300, cy - 100, 200, 200), kInkColour, cv::FILLED);
    drawSlantedSquare(img, {cx - 400, cy});

    cv::rectangle(img, cv::Rect(cx - 450, 30, 900, 140), kBackgroundColour, cv::FILLED);
    const std::string size = std::to_string(width) + " x " + std::to_string(height);
    cv::putText(img, "ZELTORA virtual camera " + size, {cx - 430, 70}, cv::FONT_HERSHEY_SIMPLEX, 1.0, kInkColour, 2,
                cv::LINE_AA);
    cv::putText(img, "grid pitch 100 px, ring radii 100 and 200 px, dots radius 50 px", {cx - 430, 110},
                cv::FONT_HERSHEY_SIMPLEX, 0.6, kInkColour, 1, cv::LINE_AA);
    cv::putText(img, "0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz", {cx - 430, 145},
                cv::FONT_HERSHEY_PLAIN, 0.8, kInkColour, 1, cv::LINE_AA);

    const cv::Scalar patches[3] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}};
    for (int i = 0; i < 3; ++i)
        cv::rectangle(img, cv::Rect(cx - 190 + 150 * i, cy + 260, 80, 80), patches[i], cv::FILLED);
    return img;
}

std::shared_ptr<const std::vector<std::uint8_t>> frame(RawFormat format, int width, int height)
{
    using Key = std::tuple<int, int, int>;
    static std::mutex mutex;
    static std::map<Key, std::shared_ptr<const std::vector<std::uint8_t>>> cache;

    const Key key(int(format), width, height);
    {
        std::lock_guard<std::mutex> lock(mutex);
        auto it = cache.find(key);
        if (it != cache.end())
            return it->second;
    }
    auto bytes = std::make_shared<std::vector<std::uint8_t>>();
    if (width >= 2 && height >= 2 && width % 2 == 0 && height % 2 == 0) {
        const cv::Mat bgr = render(width, height);
        switch (format) {
        case RawFormat::Mjpeg:
            cv::imencode(".jpg", bgr, *bytes, {cv::IMWRITE_JPEG_QUALITY, 92});
            break;
        case RawFormat::Yuyv:
            *bytes = toYuyv(bgr);
            break;
        case RawFormat::Nv12:
            *bytes = toNv12(bgr);
            break;
        }
    }
    std::lock_guard<std::mutex> lock(mutex);
    // Two threads may have rendered the same size at once: keep the first.
    auto inserted = cache.emplace(key, std::move(bytes));
    return inserted.first->second;
}

} // namespace specimen
