#include "TemplateMatch.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

namespace templatematch {

namespace {

// Up to this many offsets the coarse match scores each one directly.
constexpr int kDirectCoarseOffsets = 256;

// Sum per channel and sum of squares over all channels of a rectangle; both exact.
struct Sums
{
    cv::Scalar sum;
    double squares = 0.0;
};

Sums sumsOf(const cv::Mat& m)
{
    if (m.empty())
        return {};
    return {cv::sum(m), m.dot(m)};
}

// The sums of every window of the template's size over image, each found
// from the totals less the thin strips outside the window.
class WindowSums
{
public:
    WindowSums(const cv::Mat& image, cv::Size window)
        : m_image(image)
        , m_window(window)
        , m_total(sumsOf(image))
    {
    }

    Sums at(cv::Point p) const
    {
        const int rows = m_image.rows, cols = m_image.cols;
        Sums s = m_total;
        subtract(s, m_image.rowRange(0, p.y));
        subtract(s, m_image.rowRange(p.y + m_window.height, rows));
        const cv::Mat band = m_image.rowRange(p.y, p.y + m_window.height);
        subtract(s, band.colRange(0, p.x));
        subtract(s, band.colRange(p.x + m_window.width, cols));
        return s;
    }

private:
    static void subtract(Sums& s, const cv::Mat& strip)
    {
        if (strip.empty())
            return;
        const Sums part = sumsOf(strip);
        s.sum -= part.sum;
        s.squares -= part.squares;
    }

    cv::Mat m_image;
    cv::Size m_window;
    Sums m_total;
};

struct TemplateStats
{
    cv::Scalar mean;
    double norm = 0.0; // sqrt(area x sum of the channel variances)
    bool flat = false;
};

TemplateStats statsOf(const cv::Mat& templ)
{
    const double area = double(templ.rows) * templ.cols;
    const Sums s = sumsOf(templ);
    TemplateStats t;
    double meanSquares = 0.0;
    for (int c = 0; c < templ.channels(); ++c) {
        t.mean[c] = s.sum[c] / area;
        meanSquares += t.mean[c] * t.mean[c];
    }
    const double variances = s.squares / area - meanSquares;
    // OpenCV answers 1 everywhere for a template without contrast.
    t.flat = variances < DBL_EPSILON;
    t.norm = std::sqrt(std::max(variances, 0.0) * area);
    return t;
}

double score(const cv::Mat& image, const cv::Mat& templ, const TemplateStats& t, const Sums& window, cv::Point p)
{
    if (t.flat)
        return 1.0;
    const double area = double(templ.rows) * templ.cols;
    double num = image(cv::Rect(p, templ.size())).dot(templ);
    double windowMean2 = 0.0;
    for (int c = 0; c < templ.channels(); ++c) {
        num -= window.sum[c] * t.mean[c];
        windowMean2 += window.sum[c] * window.sum[c];
    }
    windowMean2 /= area;
    const double denom = std::sqrt(std::max(window.squares - windowMean2, 0.0)) * t.norm;
    // The same guard as OpenCV's against rounding past +-1.
    if (std::fabs(num) < denom)
        return num / denom;
    if (std::fabs(num) < denom * 1.125)
        return num > 0 ? 1.0 : -1.0;
    return 0.0;
}

} // namespace

double scoreAt(const cv::Mat& image, const cv::Mat& templ, cv::Point offset)
{
    return score(image, templ, statsOf(templ), WindowSums(image, templ.size()).at(offset), offset);
}

bool similar(const cv::Mat& a, const cv::Mat& b, Strictness strictness, double& score)
{
    if (a.size() == b.size()) {
        score = scoreAt(a, b, {0, 0});
    } else {
        cv::Mat result;
        cv::matchTemplate(a, b, result, cv::TM_CCOEFF_NORMED);
        cv::minMaxLoc(result, nullptr, &score);
    }
    return score > double(strictness == Strict ? 0.985f : 0.93f);
}

cv::Mat quarter(const cv::Mat& picture)
{
    cv::Mat reduced;
    cv::resize(picture, reduced, cv::Size(), 0.25, 0.25, cv::INTER_AREA);
    return reduced;
}

cv::Point bestOffset(const cv::Mat& image, const cv::Mat& templ, const cv::Mat& givenSmallImage,
                     const cv::Mat& givenSmallTempl)
{
    CV_Assert(image.type() == templ.type() && image.cols >= templ.cols && image.rows >= templ.rows);
    const int rangeX = image.cols - templ.cols + 1;
    const int rangeY = image.rows - templ.rows + 1;
    if (rangeX <= 1 && rangeY <= 1)
        return {0, 0};

    // Start where a match at a quarter of the size peaks.
    cv::Point start(rangeX / 2, rangeY / 2);
    const cv::Mat smallImage = givenSmallImage.empty() ? quarter(image) : givenSmallImage;
    const cv::Mat smallTempl = givenSmallTempl.empty() ? quarter(templ) : givenSmallTempl;
    if (smallTempl.cols >= 8 && smallTempl.rows >= 8 && smallImage.cols >= smallTempl.cols
        && smallImage.rows >= smallTempl.rows) {
        cv::Point loc;
        const int coarseX = smallImage.cols - smallTempl.cols + 1;
        const int coarseY = smallImage.rows - smallTempl.rows + 1;
        if (coarseX * coarseY <= kDirectCoarseOffsets) {
            // A template nearly as large as the picture (a frame of a focus
            // sweep) has a handful of offsets: scoring each directly costs a
            // fraction of the frame-sized transforms of a full match.
            const TemplateStats smallStats = statsOf(smallTempl);
            const WindowSums smallWindows(smallImage, smallTempl.size());
            double best = -std::numeric_limits<double>::infinity();
            for (int y = 0; y < coarseY; ++y) {
                for (int x = 0; x < coarseX; ++x) {
                    const double s = score(smallImage, smallTempl, smallStats, smallWindows.at({x, y}), {x, y});
                    if (s > best) {
                        best = s;
                        loc = {x, y};
                    }
                }
            }
        } else {
            cv::Mat coarse;
            cv::matchTemplate(smallImage, smallTempl, coarse, cv::TM_CCOEFF_NORMED);
            cv::minMaxLoc(coarse, nullptr, nullptr, nullptr, &loc);
        }
        start = {std::clamp(loc.x * 4, 0, rangeX - 1), std::clamp(loc.y * 4, 0, rangeY - 1)};
    }

    // Climb over exact scores, each offset evaluated once. Scores are
    // compared as the single-precision values matchTemplate stores.
    const TemplateStats stats = statsOf(templ);
    const WindowSums windows(image, templ.size());
    std::vector<float> scores(std::size_t(rangeX) * std::size_t(rangeY), std::numeric_limits<float>::quiet_NaN());
    auto scoreOf = [&](cv::Point p) {
        float& s = scores[std::size_t(p.y) * std::size_t(rangeX) + std::size_t(p.x)];
        if (std::isnan(s))
            s = float(score(image, templ, stats, windows.at(p), p));
        return s;
    };
    auto before = [](cv::Point a, cv::Point b) { return a.y < b.y || (a.y == b.y && a.x < b.x); };

    cv::Point current = start;
    float currentScore = scoreOf(current);
    while (true) {
        cv::Point best = current;
        float bestScore = currentScore;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const cv::Point q(current.x + dx, current.y + dy);
                if ((dx == 0 && dy == 0) || q.x < 0 || q.y < 0 || q.x >= rangeX || q.y >= rangeY)
                    continue;
                const float s = scoreOf(q);
                if (s > bestScore || (s == bestScore && before(q, best))) {
                    best = q;
                    bestScore = s;
                }
            }
        }
        if (best == current)
            return current;
        current = best;
        currentScore = bestScore;
    }
}

} // namespace templatematch
