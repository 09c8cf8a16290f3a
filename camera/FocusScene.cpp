#include "FocusScene.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace focusscene {

namespace {

// Value noise: a lattice of hashed values, interpolated with Catmull-Rom cubics.
// Hashing lattice positions (not drawing from a generator) keeps the scene the
// same whatever part of it a frame shows, at any size and magnification.
std::uint32_t hash(std::int32_t i, std::int32_t j, std::uint32_t salt)
{
    std::uint32_t h = std::uint32_t(i) * 0x8da6b343u ^ std::uint32_t(j) * 0xd8163841u ^ (salt + 1u) * 0xcb1ab31fu;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

float latticeValue(std::int32_t i, std::int32_t j, std::uint32_t salt)
{
    return float(hash(i, j, salt) >> 8) * (2.0f / 16777215.0f) - 1.0f;
}

struct Taps
{
    int first;                 // lattice index of the first of the four taps
    std::array<float, 4> w;    // Catmull-Rom weights
};

// Lattice taps for each of n pixels whose lattice coordinate is a * (p + 0.5 - n / 2) / cell.
std::vector<Taps> tapsFor(int n, double pixelsPerUnit, double cell, int& lo, int& hi)
{
    std::vector<Taps> taps(static_cast<std::size_t>(n));
    lo = INT32_MAX;
    hi = INT32_MIN;
    for (int p = 0; p < n; ++p) {
        const double u = (p + 0.5 - n / 2.0) / pixelsPerUnit / cell;
        const double f = std::floor(u);
        const double t = u - f;
        const double t2 = t * t, t3 = t2 * t;
        Taps& k = taps[std::size_t(p)];
        k.first = int(f) - 1;
        k.w = {float(-0.5 * t3 + t2 - 0.5 * t), float(1.5 * t3 - 2.5 * t2 + 1.0),
               float(-1.5 * t3 + 2.0 * t2 + 0.5 * t), float(0.5 * t3 - 0.5 * t2)};
        lo = std::min(lo, k.first);
        hi = std::max(hi, k.first + 3);
    }
    return taps;
}

// One octave of value noise over a width x height frame, one float channel.
cv::Mat octave(int width, int height, double pixelsPerUnit, double cell, std::uint32_t salt)
{
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    const std::vector<Taps> tx = tapsFor(width, pixelsPerUnit, cell, x0, x1);
    const std::vector<Taps> ty = tapsFor(height, pixelsPerUnit, cell, y0, y1);

    // Along x for every lattice row needed, then each frame row from four of those.
    cv::Mat rows(y1 - y0 + 1, width, CV_32F);
    std::vector<float> lattice(std::size_t(x1 - x0 + 1));
    for (int j = y0; j <= y1; ++j) {
        for (int i = x0; i <= x1; ++i)
            lattice[std::size_t(i - x0)] = latticeValue(i, j, salt);
        float* out = rows.ptr<float>(j - y0);
        for (int x = 0; x < width; ++x) {
            const Taps& k = tx[std::size_t(x)];
            const float* v = lattice.data() + (k.first - x0);
            out[x] = k.w[0] * v[0] + k.w[1] * v[1] + k.w[2] * v[2] + k.w[3] * v[3];
        }
    }
    cv::Mat result(height, width, CV_32F);
    for (int y = 0; y < height; ++y) {
        const Taps& k = ty[std::size_t(y)];
        cv::Mat dst = result.row(y);
        cv::addWeighted(rows.row(k.first - y0), k.w[0], rows.row(k.first - y0 + 1), k.w[1], 0.0, dst);
        cv::scaleAdd(rows.row(k.first - y0 + 2), k.w[2], dst, dst);
        cv::scaleAdd(rows.row(k.first - y0 + 3), k.w[3], dst, dst);
    }
    return result;
}

double pixelsPerUnit(int position, int height)
{
    return height / 1080.0 * magnification(position);
}

// Grains scattered over the specimen, one at most per cell of a jittered
// lattice: sharp-edged discs with a darker core, the features registration
// finds on the reduced frames.
void drawGrains(cv::Mat& picture, int position)
{
    constexpr double kCell = 64.0;
    constexpr int kShift = 4;
    const double ppu = pixelsPerUnit(position, picture.rows);
    const double halfW = picture.cols / 2.0 / ppu, halfH = picture.rows / 2.0 / ppu;
    for (int j = int(std::floor(-halfH / kCell)) - 1; j <= int(std::ceil(halfH / kCell)); ++j) {
        for (int i = int(std::floor(-halfW / kCell)) - 1; i <= int(std::ceil(halfW / kCell)); ++i) {
            const std::uint32_t h = hash(i, j, 101);
            if ((h & 0xFF) < 70)
                continue;
            const double u = (i + 0.15 + 0.7 * ((h >> 8) & 0xFF) / 255.0) * kCell;
            const double v = (j + 0.15 + 0.7 * ((h >> 16) & 0xFF) / 255.0) * kCell;
            const double radius = (4.0 + 14.0 * (hash(i, j, 102) & 0xFF) / 255.0) * ppu;
            const double x = picture.cols / 2.0 + u * ppu - 0.5, y = picture.rows / 2.0 + v * ppu - 0.5;
            const std::uint32_t c = hash(i, j, 103);
            const cv::Scalar rim(40 + (c & 0x7F), 40 + ((c >> 8) & 0x7F), 40 + ((c >> 16) & 0x7F));
            const cv::Point centre(int(std::lround(x * (1 << kShift))), int(std::lround(y * (1 << kShift))));
            cv::circle(picture, centre, int(std::lround(radius * (1 << kShift))), rim, cv::FILLED, cv::LINE_AA, kShift);
            cv::circle(picture, centre, int(std::lround(radius * 0.45 * (1 << kShift))), rim * 0.4, cv::FILLED,
                       cv::LINE_AA, kShift);
        }
    }
}

// The sharp specimen: a fine-grained luminance texture over broad patches,
// tinted by two slower colour fields, with grains scattered over it.
cv::Mat texture(int position, int width, int height)
{
    const double ppu = pixelsPerUnit(position, height);
    struct Octave
    {
        double cell;
        float amplitude;
    };
    constexpr Octave kLuma[] = {{150, 0.5f}, {64, 0.3f}, {28, 0.15f}, {13, 0.15f}, {6.5, 0.5f}, {3.4, 0.5f}};
    cv::Mat luma = cv::Mat::zeros(height, width, CV_32F);
    std::uint32_t salt = 11;
    for (const Octave& o : kLuma)
        cv::scaleAdd(octave(width, height, ppu, o.cell, salt++), o.amplitude, luma, luma);
    cv::Mat tintA = octave(width, height, ppu, 90, 31) + 0.5 * octave(width, height, ppu, 20, 32);
    cv::Mat tintB = octave(width, height, ppu, 110, 41) + 0.5 * octave(width, height, ppu, 24, 42);

    std::vector<cv::Mat> bgr(3);
    bgr[0] = 150.0 + 45.0 * luma + 30.0 * tintA;
    bgr[1] = 150.0 + 45.0 * luma - 15.0 * (tintA + tintB);
    bgr[2] = 150.0 + 45.0 * luma + 35.0 * tintB;
    cv::Mat merged, out;
    cv::merge(bgr, merged);
    merged.convertTo(out, CV_8UC3);
    drawGrains(out, position);
    return out;
}

} // namespace

double focusDepth(int position)
{
    return double(position) * (kDepths - 1) / (kPositions - 1);
}

double magnification(int position)
{
    return std::pow(kStepMagnification, position);
}

int positionOfStep(int step)
{
    const int s = ((step % stepsPerCycle()) + stepsPerCycle()) % stepsPerCycle();
    return s < kPositions ? s : stepsPerCycle() - s;
}

cv::Mat depthMap(int position, int width, int height)
{
    position = std::clamp(position, 0, kPositions - 1);
    const double ppu = pixelsPerUnit(position, height);
    const cv::Mat field = octave(width, height, ppu, 260, 5) + 0.5 * octave(width, height, ppu, 110, 6);
    // Thresholds chosen so the depths share the frame roughly evenly.
    constexpr float kEdges[kDepths - 1] = {-0.53f, -0.13f, 0.25f};
    cv::Mat depth(height, width, CV_8U, cv::Scalar(0));
    for (float edge : kEdges) {
        const cv::Mat above = field > edge; // 255 where the surface lies beyond this edge
        depth += above / 255;
    }
    return depth;
}

Picture render(int position, int width, int height)
{
    position = std::clamp(position, 0, kPositions - 1);
    Picture picture;
    if (width <= 0 || height <= 0)
        return picture;
    picture.allInFocus = texture(position, width, height);
    const cv::Mat depth = depthMap(position, width, height);
    picture.frame = picture.allInFocus.clone();
    const double focus = focusDepth(position);
    for (int d = 0; d < kDepths; ++d) {
        const double sigma = kBlurPerDepth * std::abs(d - focus) * height / 1080.0;
        if (sigma < 0.05)
            continue;
        cv::Mat blurred;
        cv::GaussianBlur(picture.allInFocus, blurred, cv::Size(), sigma, sigma, cv::BORDER_REFLECT_101);
        blurred.copyTo(picture.frame, depth == d);
    }
    return picture;
}

} // namespace focusscene
