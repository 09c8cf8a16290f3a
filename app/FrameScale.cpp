#include "FrameScale.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace {

// Averages k x k blocks through OpenCV's vectorised path (an exact multiple);
// a few border pixels beyond the multiple are less than one shown pixel.
void averageBlocks(const cv::Mat& from, cv::Mat& out, int k)
{
    const cv::Mat whole = from(cv::Rect(0, 0, from.cols / k * k, from.rows / k * k));
    const cv::Size size(whole.cols / k, whole.rows / k);
    if (out.size() != size || out.type() != from.type())
        out.create(size, from.type());
    cv::resize(whole, out, size, 0, 0, cv::INTER_AREA);
}

} // namespace

void scalePicture(const cv::Mat& src, cv::Mat& dst, ScaleScratch& scratch)
{
    if (src.empty() || dst.empty())
        return;
    if (src.size() == dst.size()) {
        src.copyTo(dst);
        return;
    }
    const double ratio = std::min(double(src.cols) / dst.cols, double(src.rows) / dst.rows);
    if (ratio < 2.0) {
        // Under 2:1 a linear step already reads every source pixel.
        cv::resize(src, dst, dst.size(), 0, 0, cv::INTER_LINEAR);
        return;
    }
    const int whole = int(std::lround(ratio));
    if (std::abs(ratio - whole) < 1e-3) {
        cv::Mat& blocks = scratch.level(0);
        averageBlocks(src, blocks, whole);
        if (blocks.size() == dst.size())
            blocks.copyTo(dst);
        else
            cv::resize(blocks, dst, dst.size(), 0, 0, cv::INTER_LINEAR);
        return;
    }
    // Halve while 4:1 or more is left (the halvings together read the source
    // about once), then a linear step to twice the shown size (under 2:1, so it
    // reads every pixel) and a last 2 x 2 average: smooth as area averaging.
    const cv::Mat* from = &src;
    int n = 0;
    while (from->cols >= 4 * dst.cols && from->rows >= 4 * dst.rows) {
        cv::Mat& to = scratch.level(n++);
        averageBlocks(*from, to, 2);
        from = &to;
    }
    cv::Mat& twice = scratch.level(n);
    const cv::Size doubled(2 * dst.cols, 2 * dst.rows);
    if (twice.size() != doubled || twice.type() != src.type())
        twice.create(doubled, src.type());
    cv::resize(*from, twice, doubled, 0, 0, cv::INTER_LINEAR);
    cv::resize(twice, dst, dst.size(), 0, 0, cv::INTER_AREA);
}
