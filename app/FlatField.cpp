/*
 * Builds a float stitching weight mask and applies flat-field gain maps to pictures. blendMask
 * sets weight 1 inside a centred ellipse and calls rayWeight for every pixel outside it. halfMask
 * keeps every second row and column of a mask. gainFromGrey turns an 8-bit calibration picture
 * into the float gains that applyGain multiplies into a QImage in place.
 */
#include "FlatField.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace FlatField {

namespace {

// Linear weight along the ray through (dx, dy): 1 where the ray leaves the ellipse, at distance e
// from the centre, and 0 at the chosen border crossing, at distance q.
double rayWeight(int dx, int dy, int cx, int cy, double a, double b)
{
    // On a vertical ray the ellipse edge lies at |dy| = b and the border at cy.
    if (dx == 0)
        return 1.0 - (std::abs(dy) - b) / (cy - b);

    const double k = double(dy) / dx;
    // u is the x of the ellipse point on the line y = kx, from x²(1/a² + k²/b²) = 1, and e is that
    // point's distance from the centre.
    const double u = std::sqrt(a * a * b * b / (b * b + a * a * k * k));
    const double e = u * std::sqrt(1.0 + k * k);
    const double p = std::sqrt(double(dx) * dx + double(dy) * dy);

    // Border lines in the order right, top, left, bottom; the ray point t * (dx, dy)
    // meets each at one t. The nearest to t = 1 wins, the first on ties.
    const double ts[4] = {double(cx) / dx, dy != 0 ? double(-cy) / dy : std::numeric_limits<double>::quiet_NaN(),
                          double(-cx) / dx, dy != 0 ? double(cy) / dy : std::numeric_limits<double>::quiet_NaN()};
    double best = std::numeric_limits<double>::infinity();
    double q = 0.0;
    // The NaN entries from horizontal rays (dy = 0) are skipped.
    for (double t : ts) {
        if (std::isnan(t))
            continue;
        const double dist = std::abs(t - 1.0) * p;
        if (dist < best) {
            best = dist;
            q = std::abs(t) * p;
        }
    }
    return 1.0 - (p - e) / (q - e);
}

} // namespace

cv::Mat blendMask(int width, int height, int a, int b)
{
    cv::Mat mask(std::max(height, 0), std::max(width, 0), CV_32FC1, cv::Scalar(0));
    // Negative sizes give an empty mask, and a non-positive semi-axis leaves the mask all zero.
    if (mask.empty() || a <= 0 || b <= 0)
        return mask;
    // Integer halves: for an even width of 4, cx is 2 and dx runs from -2 to 1.
    const int cx = width / 2;
    const int cy = height / 2;
    const double a2 = double(a) * a;
    const double b2 = double(b) * b;
    for (int i = 0; i < height; ++i) {
        float* row = mask.ptr<float>(i);
        const int dy = i - cy;
        for (int j = 0; j < width; ++j) {
            const int dx = j - cx;
            // With a = 4 and b = 2, the pixel at dx = 3, dy = 1 gives 9/16 + 1/4 = 0.8125, so it
            // lies inside and gets weight 1.
            if (double(dx) * dx / a2 + double(dy) * dy / b2 <= 1.0)
                row[j] = 1.0f;
            else
                row[j] = float(rayWeight(dx, dy, cx, cy, a, b));
        }
    }
    return mask;
}

cv::Mat halfMask(const cv::Mat& mask)
{
    // Odd trailing rows and columns are dropped; a 5 x 5 mask gives 2 x 2 from rows and columns 0
    // and 2.
    cv::Mat half(mask.rows / 2, mask.cols / 2, CV_32FC1, cv::Scalar(0));
    for (int i = 0; i < half.rows; ++i) {
        const float* src = mask.ptr<float>(2 * i);
        float* dst = half.ptr<float>(i);
        for (int j = 0; j < half.cols; ++j)
            dst[j] = src[2 * j];
    }
    return half;
}

cv::Mat gainFromGrey(const cv::Mat& grey)
{
    cv::Mat gain;
    if (grey.empty() || grey.type() != CV_8UC1)
        return gain;
    // Grey 150 becomes gain 1.5.
    grey.convertTo(gain, CV_32FC1, 1.0 / 100.0);
    return gain;
}

bool applyGain(QImage& image, const cv::Mat& gain)
{
    if (image.isNull() || gain.empty() || gain.type() != CV_32FC1 || gain.cols != image.width()
        || gain.rows != image.height())
        return false;
    // Any other format is replaced by an RGB888 copy, so the caller's image may come back in a new
    // format.
    if (image.format() != QImage::Format_RGB888 && image.format() != QImage::Format_RGB32
        && image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(QImage::Format_RGB888);
    // In the 4-byte formats the loop changes the first three bytes of each pixel and leaves the
    // fourth.
    const int step = image.format() == QImage::Format_RGB888 ? 3 : 4;
    for (int y = 0; y < image.height(); ++y) {
        uchar* px = image.scanLine(y);
        const float* g = gain.ptr<float>(y);
        for (int x = 0; x < image.width(); ++x, px += step) {
            for (int c = 0; c < 3; ++c) {
                const float v = px[c];
                // v = 100 with g = 1.5 gives 250, and g = 2 gives 300, which is clamped to 255.
                px[c] = uchar(std::min(255.0f, v + v * g[x]));
            }
        }
    }
    return true;
}

} // namespace FlatField
