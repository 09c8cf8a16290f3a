/*
 * Builds a mosaic on a three-channel 8-bit canvas. placeFrame grows the canvas by whole steps
 * around a frame's position, then blendFrame writes the frame in, weighting by its mask where the
 * canvas already holds non-black pixels. Lists of shift votes (dx, dy in tenths of a pixel, each
 * with a count) become one offset through a weighted mean of the strongest 70% of the votes,
 * either after matching against stored votes or directly for relocation. findBySift finds a
 * relocation separately by matching SIFT features at quarter size. For export the black margin is
 * cropped, and optionally shrunk until no edge holds black; both crops share data with the canvas.
 */
#include "PinJieCanvas.h"

#include <QDebug>

#include <opencv2/calib3d.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/flann.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace pinjie {

int canvasSide(bool precise)
{
    return precise ? 5000 : 2500;
}

int growthStep(int overhang)
{
    if (overhang < kGrowthStep)
        return kGrowthStep;
    return (overhang / kGrowthStep) * kGrowthStep;
}

cv::Rect centredRect(cv::Size canvas, cv::Size frame)
{
    // Integer halving leaves an odd spare pixel on the right and bottom; a frame larger than the
    // canvas gives a negative x or y.
    return cv::Rect((canvas.width - frame.width) / 2, (canvas.height - frame.height) / 2, frame.width, frame.height);
}

Placement placeFrame(cv::Mat& canvas, const cv::Mat& frame, const cv::Mat& mask, cv::Point pos)
{
    Placement result;
    const int w = frame.cols;
    const int h = frame.rows;
    // One side at a time in the order left, right, top, bottom; after each
    // growth the placement starts over with the shifted position. The steps
    // are summed first and the canvas copied once: a growth by several steps
    // would otherwise copy the whole canvas for each.
    int W = canvas.cols;
    int H = canvas.rows;
    int left = 0, right = 0, top = 0, bottom = 0;
    for (;;) {
        int l = 0, r = 0, t = 0, b = 0;
        // Only one side grows per pass. Equality on the right and bottom counts as overhang, so a
        // frame ending exactly at the edge still grows that side by a step. Left and top growth
        // shift pos; right and bottom growth leave it.
        if (pos.x < 0)
            l = growthStep(-pos.x);
        else if (pos.x + w >= W)
            r = growthStep(pos.x + w - W);
        else if (pos.y < 0)
            t = growthStep(-pos.y);
        else if (pos.y + h >= H)
            b = growthStep(pos.y + h - H);
        else
            break;

        // The limit is checked before a step is applied, and steps summed on earlier passes are
        // kept, so a too-large result can still come with a grown canvas and an offset.
        if (W + l + r > kMaxCanvasSide || H + t + b > kMaxCanvasSide) {
            result.tooLarge = true;
            break;
        }
        W += l + r;
        H += t + b;
        left += l;
        right += r;
        top += t;
        bottom += b;
        pos.x += l;
        pos.y += t;
    }
    if (W != canvas.cols || H != canvas.rows) {
        // A new matrix: a worker may still hold the old one.
        cv::Mat grown;
        // Existing content moves by (left, top); positions held in old canvas coordinates move by
        // result.offset.
        cv::copyMakeBorder(canvas, grown, top, bottom, left, right, cv::BORDER_CONSTANT, cv::Scalar::all(0));
        canvas = grown;
        result.offset = cv::Point(left, top);
        result.grew = true;
    }
    // pos is in the grown canvas's coordinates even when the frame is not placed.
    result.pos = pos;
    if (result.tooLarge)
        return result;
    blendFrame(canvas, frame, mask, pos);
    result.placed = true;
    return result;
}

void blendFrame(cv::Mat& canvas, const cv::Mat& frame, const cv::Mat& mask, cv::Point pos)
{
    // Nothing is written unless both pictures are 8-bit three-channel and the frame lies wholly
    // inside the canvas; no clipping is attempted.
    if (frame.empty() || canvas.type() != CV_8UC3 || frame.type() != CV_8UC3)
        return;
    const cv::Rect region(pos.x, pos.y, frame.cols, frame.rows);
    if ((region & cv::Rect(0, 0, canvas.cols, canvas.rows)) != region)
        return;
    // A mask of another size would be read beyond its rows: the frame then
    // replaces the region as if every weight were above 1.
    const bool weighted = mask.type() == CV_32FC1 && mask.rows == frame.rows && mask.cols == frame.cols;
    for (int i = 0; i < frame.rows; ++i) {
        const uchar* f = frame.ptr<uchar>(i);
        uchar* c = canvas.ptr<uchar>(pos.y + i) + 3 * pos.x;
        if (!weighted) {
            std::copy(f, f + 3 * frame.cols, c);
            continue;
        }
        const float* m = mask.ptr<float>(i);
        for (int j = 0; j < frame.cols; ++j, f += 3, c += 3) {
            const float w = m[j];
            // A weight above 1 or an all-black canvas pixel takes the frame's pixel as it is;
            // otherwise the result is a linear mix truncated toward zero: w 0.25, frame 200,
            // canvas 100 gives 50 + 75 = 125.
            if (w > 1.0f || (c[0] | c[1] | c[2]) == 0) {
                c[0] = f[0];
                c[1] = f[1];
                c[2] = f[2];
            } else {
                const float r = 1.0f - w;
                c[0] = uchar(int(w * f[0] + r * c[0]));
                c[1] = uchar(int(w * f[1] + r * c[1]));
                c[2] = uchar(int(w * f[2] + r * c[2]));
            }
        }
    }
}

namespace {

// n / d rounded half away from zero, d > 0.
int roundedQuotient(std::int64_t n, std::int64_t d)
{
    // Adding d to 2|n| before dividing by 2d rounds halves up in magnitude: n 25, d 10 gives 60 /
    // 20 = 3, and n -25 gives -3.
    const std::int64_t q = (2 * std::llabs(n) + d) / (2 * d);
    return int(n < 0 ? -q : q);
}

void sortByCount(QVector<ShiftVote>& votes)
{
    // Stable, so votes of equal count keep their input order, which decides which of them fill the
    // last part of the 70% budget.
    std::stable_sort(votes.begin(), votes.end(), [](const ShiftVote& a, const ShiftVote& b) { return a.count > b.count; });
}

} // namespace

bool weightedMeanShift(const QVector<ShiftVote>& sorted, int total, cv::Point* shift)
{
    // Each vote's count is taken in sorted order until the budget is spent. A total of 0 or 1
    // gives a budget of 0 and no shift.
    const int limit = int(total * 0.7);
    if (limit < 1)
        return false;
    // In tenths of a pixel, summed exactly: the halves then round as they should.
    std::int64_t sumX = 0;
    std::int64_t sumY = 0;
    int taken = 0;
    // With total 20 the budget is 14: votes of count 10 at dx 35 and count 6 at dx 40 give 10 * 35
    // + 4 * 40 = 510, and 510 / 140 rounds to 4 pixels.
    for (const ShiftVote& v : sorted) {
        const int weight = std::min(v.count, limit - taken);
        if (weight <= 0)
            break;
        sumX += std::int64_t(weight) * v.dx;
        sumY += std::int64_t(weight) * v.dy;
        taken += weight;
        if (taken >= limit)
            break;
    }
    if (shift)
        *shift = cv::Point(roundedQuotient(sumX, 10LL * limit), roundedQuotient(sumY, 10LL * limit));
    return true;
}

bool confirmShift(const QVector<ShiftVote>& stored, const QVector<ShiftVote>& fresh, cv::Point* shift)
{
    QVector<ShiftVote> merged;
    int total = 0;
    // Only shifts present in both lists are kept, each with the stored count added to the fresh
    // one; total sums these combined counts.
    for (ShiftVote v : fresh) {
        for (const ShiftVote& s : stored) {
            if (s.dx != v.dx || s.dy != v.dy)
                continue;
            v.count += s.count;
            total += v.count;
            merged.append(v);
        }
    }
    sortByCount(merged);
    // The strongest combined shift needs at least 10 votes before any mean is taken.
    if (merged.isEmpty() || merged.first().count <= 9)
        return false;
    return weightedMeanShift(merged, total, shift);
}

// votes is taken by value, so sorting leaves the caller's list alone; unlike confirmShift, no
// minimum count is required.
bool relocationShift(QVector<ShiftVote> votes, cv::Point* shift)
{
    sortByCount(votes);
    int total = 0;
    for (const ShiftVote& v : votes)
        total += v.count;
    return weightedMeanShift(votes, total, shift);
}

namespace {

bool pixelBlack(const uchar* p)
{
    return (p[0] | p[1] | p[2]) == 0;
}

bool rowBlack(const cv::Mat& picture, int row)
{
    const uchar* p = picture.ptr<uchar>(row);
    const int n = picture.cols * 3;
    for (int i = 0; i < n; ++i)
        if (p[i])
            return false;
    return true;
}

} // namespace

cv::Mat cropBlackBorder(const cv::Mat& picture)
{
    if (picture.empty() || picture.type() != CV_8UC3)
        return cv::Mat();
    int top = 0, bottom = picture.rows, left = 0, right = picture.cols;
    // Black top rows are dropped over the full width first; the column scan then covers only the
    // remaining rows.
    while (top < bottom && rowBlack(picture.rowRange(top, top + 1), 0))
        ++top;
    if (top == bottom)
        return cv::Mat();
    // Which columns of the remaining rows hold anything: one pass along the
    // rows instead of walking columns through a picture of a gigabyte.
    std::vector<uchar> used(size_t(picture.cols), 0);
    for (int r = top; r < bottom; ++r) {
        const uchar* p = picture.ptr<uchar>(r);
        for (int c = 0; c < picture.cols; ++c, p += 3)
            used[size_t(c)] |= uchar(p[0] | p[1] | p[2]);
    }
    while (left < right && !used[size_t(left)])
        ++left;
    while (right > left && !used[size_t(right - 1)])
        --right;
    if (left == right)
        return cv::Mat();
    const cv::Mat columns = picture.colRange(left, right);
    // Every non-black pixel lies in a used column, so testing only [left, right) for the bottom
    // rows misses nothing.
    while (bottom > top && rowBlack(columns, bottom - 1))
        --bottom;
    if (top == bottom)
        return cv::Mat();
    // The result is a view sharing the picture's data, not a copy.
    return picture(cv::Range(top, bottom), cv::Range(left, right));
}

cv::Mat cropToInnerRect(const cv::Mat& picture)
{
    if (picture.empty() || picture.type() != CV_8UC3)
        return cv::Mat();
    int top = 0, bottom = picture.rows, left = 0, right = picture.cols;
    // Black pixels per row within [left, right) and per column within
    // [top, bottom), kept up to date as edges drop, so that each test of an
    // edge is one look-up.
    std::vector<int> rowCount(size_t(picture.rows), 0);
    std::vector<int> colCount(size_t(picture.cols), 0);
    for (int r = 0; r < picture.rows; ++r) {
        const uchar* p = picture.ptr<uchar>(r);
        for (int c = 0; c < picture.cols; ++c, p += 3) {
            if (pixelBlack(p)) {
                ++rowCount[size_t(r)];
                ++colCount[size_t(c)];
            }
        }
    }
    // Removes the row's black pixels within the current [left, right) from the column counts, so
    // colCount stays limited to the current rows.
    auto dropRow = [&](int r) {
        const uchar* p = picture.ptr<uchar>(r) + 3 * left;
        for (int c = left; c < right; ++c, p += 3)
            if (pixelBlack(p))
                --colCount[size_t(c)];
    };
    // Likewise for a column over [top, bottom), keeping rowCount limited to the current columns.
    auto dropColumn = [&](int c) {
        for (int r = top; r < bottom; ++r)
            if (pixelBlack(picture.ptr<uchar>(r) + 3 * c))
                --rowCount[size_t(r)];
    };
    auto empty = [&] { return top >= bottom || left >= right; };

    // Each pass tests top, left, right and bottom in turn and drops every edge holding any black
    // pixel, until a pass drops none. Only edges are tested, so black pixels enclosed by
    // black-free edges stay in the result.
    bool dropped = true;
    while (dropped && !empty()) {
        dropped = false;
        if (rowCount[size_t(top)] > 0) {
            dropRow(top++);
            dropped = true;
            // A drop can empty the rectangle; the next test would then index outside the counts,
            // hence the check after each drop.
            if (empty())
                break;
        }
        if (colCount[size_t(left)] > 0) {
            dropColumn(left++);
            dropped = true;
            if (empty())
                break;
        }
        if (colCount[size_t(right - 1)] > 0) {
            dropColumn(--right);
            dropped = true;
            if (empty())
                break;
        }
        if (rowCount[size_t(bottom - 1)] > 0) {
            dropRow(--bottom);
            dropped = true;
        }
    }
    if (empty())
        return cv::Mat();
    return picture(cv::Range(top, bottom), cv::Range(left, right));
}

cv::Mat exportRegion(const cv::Mat& canvas, bool inner)
{
    // Inner cropping works on the already trimmed view, so its counts cover only that region.
    cv::Mat region = cropBlackBorder(canvas);
    if (inner && !region.empty())
        region = cropToInnerRect(region);
    return region;
}

bool findBySift(const cv::Mat& canvas, const cv::Mat& frame, cv::Point* topLeft)
{
    if (canvas.empty() || frame.empty())
        return false;
    try {
        // Detection runs at quarter size with area averaging; key-point coordinates are scaled by
        // 4 back to full size before the homography.
        cv::Ptr<cv::SIFT> sift = cv::SIFT::create(0, 3, 0.04, 10, 1.6);
        cv::Mat smallCanvas, smallFrame;
        cv::resize(canvas, smallCanvas, cv::Size(), 0.25, 0.25, cv::INTER_AREA);
        cv::resize(frame, smallFrame, cv::Size(), 0.25, 0.25, cv::INTER_AREA);
        std::vector<cv::KeyPoint> canvasPoints, framePoints;
        cv::Mat canvasDesc, frameDesc;
        sift->detectAndCompute(smallCanvas, cv::noArray(), canvasPoints, canvasDesc);
        sift->detectAndCompute(smallFrame, cv::noArray(), framePoints, frameDesc);
        // Fewer than five descriptors on either side ends the search. Descriptors are made 32-bit
        // float, as the KD-tree matcher requires.
        if (canvasDesc.rows < 5 || frameDesc.rows < 5)
            return false;
        if (canvasDesc.type() != CV_32F)
            canvasDesc.convertTo(canvasDesc, CV_32F);
        if (frameDesc.type() != CV_32F)
            frameDesc.convertTo(frameDesc, CV_32F);

        cv::FlannBasedMatcher matcher(cv::makePtr<cv::flann::KDTreeIndexParams>(4),
                                      cv::makePtr<cv::flann::SearchParams>(32, 0.0f, true));
        std::vector<std::vector<cv::DMatch>> knn;
        matcher.knnMatch(frameDesc, canvasDesc, knn, 2);
        std::vector<cv::Point2f> from, to;
        for (const std::vector<cv::DMatch>& m : knn) {
            // The second neighbour's distance must be positive, which also rejects NaN, before the
            // ratio is taken; a match is kept when its best distance is under two thirds of the
            // second best.
            if (m.size() < 2 || !(m[1].distance > 0.0f))
                continue;
            if (m[0].distance / m[1].distance < 0.6666667f) {
                from.push_back(framePoints[size_t(m[0].queryIdx)].pt * 4.0f);
                to.push_back(canvasPoints[size_t(m[0].trainIdx)].pt * 4.0f);
            }
        }
        if (from.size() < 5)
            return false;
        // RANSAC with a 3-pixel reprojection threshold, 2000 iterations and confidence 0.995; an
        // empty result fails the size check below.
        const cv::Mat H = cv::findHomography(from, to, cv::RANSAC, 3.0, cv::noArray(), 2000, 0.995);
        if (H.rows != 3 || H.cols != 3)
            return false;
        // Scales along x and y that differ by 0.016 or more reject the match. Otherwise the
        // rounded translation column is taken as the frame's top-left on the canvas, ignoring any
        // scale or rotation left in H.
        if (std::abs(H.at<double>(0, 0) - H.at<double>(1, 1)) >= 0.016)
            return false;
        if (topLeft)
            *topLeft = cv::Point(int(std::lround(H.at<double>(0, 2))), int(std::lround(H.at<double>(1, 2))));
        return true;
    } catch (const cv::Exception& e) {
        qWarning() << "[PinJie] SIFT relocation failed:" << e.what();
        return false;
    }
}

} // namespace pinjie
