/*
 * Moves a clicked point onto the nearest contour of the edges found in a 61-pixel square window
 * around it.
 */
#include "EdgeSnap.h"

#include "ImageConvert.h"

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <vector>

namespace {
constexpr int kWindow = 61;
constexpr int kCentre = 31;
} // namespace

bool snapToEdge(const QImage& picture, int& x, int& y)
{
    if (picture.width() < kWindow || picture.height() < kWindow)
        return false;

    // The window starts 30 left of the point and is pushed inside the picture at the borders.
    // Example: x = 10 gives x0 = 0 and refX = 31 + (10 - 30 - 0) = 11.
    int x0 = x - 30 < 0 ? 0 : x - 30;
    if (x0 + kWindow > picture.width())
        x0 = picture.width() - kWindow;
    int y0 = y - 30 < 0 ? 0 : y - 30;
    if (y0 + kWindow > picture.height())
        y0 = picture.height() - kWindow;

    // Only the window is looked at: only it is converted.
    const QImage rgb = convertedImage(picture.copy(x0, y0, kWindow, kWindow), QImage::Format_RGB888);
    const cv::Mat window(kWindow, kWindow, CV_8UC3, const_cast<uchar*>(rgb.constBits()),
                         std::size_t(rgb.bytesPerLine()));

    cv::Mat gray;
    cv::cvtColor(window, gray, cv::COLOR_RGB2GRAY);
    cv::GaussianBlur(gray, gray, cv::Size(3, 3), 1.0, 3.0, cv::BORDER_DEFAULT);
    cv::Mat gx, gy;
    cv::Sobel(gray, gx, CV_16S, 1, 0, 3, 1.0, 0, cv::BORDER_DEFAULT);
    cv::Sobel(gray, gy, CV_16S, 0, 1, 3, 1.0, 0, cv::BORDER_DEFAULT);
    cv::convertScaleAbs(gx, gx, 1.0, 0);
    cv::convertScaleAbs(gy, gy, 1.0, 0);
    cv::Mat grad;
    cv::add(gx, gy, grad);
    cv::Mat mask;
    // With THRESH_OTSU the 30 is ignored; the cut is computed from the gradient histogram.
    cv::threshold(grad, mask, 30, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    std::vector<std::vector<cv::Point>> contours;
    std::vector<cv::Vec4i> hierarchy;
    cv::findContours(mask, contours, hierarchy, cv::RETR_TREE, cv::CHAIN_APPROX_NONE, cv::Point(0, 0));

    // The clicked point's place in the window: (31, 31) inside the picture,
    // shifted with the window where the window had to stop at a border.
    const int refX = kCentre + (x - 30 - x0);
    const int refY = kCentre + (y - 30 - y0);
    // Every window point lies far nearer than 1920, so best keeps that value only when no contour
    // point exists.
    float best = 1920.0f;
    int bx = 0;
    int by = 0;
    for (const auto& contour : contours) {
        for (const cv::Point& p : contour) {
            const int dx = refX - p.x;
            const int dy = refY - p.y;
            const float d = std::sqrt(float(dx * dx + dy * dy));
            if (d < best) {
                best = d;
                bx = p.x;
                by = p.y;
            }
        }
    }
    if (best == 1920.0f)
        return false;
    // Points right of or below the reference get an extra 2 pixels in that direction.
    if (bx > refX)
        bx += 2;
    if (by > refY)
        by += 2;
    x += bx - refX;
    y += by - refY;
    return true;
}
