/*
 * Draws a fixed BGR test target laid out around the frame's centre: a grid, a ring, four dots, an
 * upright and a slanted square, three text lines and three colour patches. frame() does not draw;
 * it asks virtualSceneFrame for the Target scene in the requested raw format and size.
 */
#include "TargetPicture.h"

#include "VirtualScene.h"

#include <QtGlobal>

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <string>

namespace specimen {

namespace {

const cv::Scalar kInkColour(kInk, kInk, kInk);
const cv::Scalar kBackgroundColour(kBackground, kBackground, kBackground);

// The corners lie ±100 around centre and are rotated by kSlantDegrees. They are kept in
// 1/256-pixel units (kShift 8), so the anti-aliased fill places the edges to sub-pixel accuracy
// rather than at rounded pixels.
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

} // namespace

cv::Mat render(int width, int height)
{
    cv::Mat img(height, width, CV_8UC3, kBackgroundColour);
    const cv::Scalar grid(kGridGrey, kGridGrey, kGridGrey);
    // One-pixel grid lines every kGridPitch pixels start at column and row 0, so they line up with
    // the top-left corner rather than the centre.
    for (int x = 0; x < width; x += kGridPitch)
        img.col(x).setTo(grid);
    for (int y = 0; y < height; y += kGridPitch)
        img.row(y).setTo(grid);

    const int cx = width / 2, cy = height / 2;
    // The ring is an ink disc with a background disc drawn over it, so these two calls must stay
    // in this order.
    cv::circle(img, {cx, cy}, kRingOuterRadius, kInkColour, cv::FILLED, cv::LINE_AA);
    cv::circle(img, {cx, cy}, kRingInnerRadius, kBackgroundColour, cv::FILLED, cv::LINE_AA);
    for (int sx : {-1, 1}) {
        for (int sy : {-1, 1})
            cv::circle(img, {cx + sx * kDotOffsetX, cy + sy * kDotOffsetY}, kDotRadius, kInkColour, cv::FILLED, cv::LINE_AA);
    }
    // The upright square spans 300 to 500 pixels right of centre, and the slanted one is centred
    // 400 pixels left.
    cv::rectangle(img, cv::Rect(cx + 300, cy - 100, 200, 200), kInkColour, cv::FILLED);
    drawSlantedSquare(img, {cx - 400, cy});

    // Blanks a 900 x 140 band near the top, grid lines included, before the three text lines are
    // written into it, each starting 430 pixels left of centre.
    cv::rectangle(img, cv::Rect(cx - 450, 30, 900, 140), kBackgroundColour, cv::FILLED);
    const std::string size = std::to_string(width) + " x " + std::to_string(height);
    cv::putText(img, "ZELTORA virtual camera " + size, {cx - 430, 70}, cv::FONT_HERSHEY_SIMPLEX, 1.0, kInkColour, 2,
                cv::LINE_AA);
    cv::putText(img, "grid pitch 100 px, ring radii 100 and 200 px, dots radius 50 px", {cx - 430, 110},
                cv::FONT_HERSHEY_SIMPLEX, 0.6, kInkColour, 1, cv::LINE_AA);
    cv::putText(img, "0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz", {cx - 430, 145},
                cv::FONT_HERSHEY_PLAIN, 0.8, kInkColour, 1, cv::LINE_AA);

    // Pure red, green and blue patches in BGR order, each 80 pixels square and 150 pixels apart,
    // with their top edge 260 pixels below centre.
    const cv::Scalar patches[3] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}};
    for (int i = 0; i < 3; ++i)
        cv::rectangle(img, cv::Rect(cx - 190 + 150 * i, cy + 260, 80, 80), patches[i], cv::FILLED);
    return img;
}

std::shared_ptr<const std::vector<std::uint8_t>> frame(RawFormat format, int width, int height)
{
    return virtualSceneFrame(VirtualScene::Target, 0, format, width, height);
}

} // namespace specimen
