#pragma once

#include <opencv2/core.hpp>

// Area resampling of 8-bit pictures, byte for byte as cv::resize with
// INTER_AREA gives it. Shrinking by a factor whose inverse is not a whole
// number, OpenCV weighs every source row for each destination row it touches,
// so most rows are weighed twice, in a loop generic over every tap: the focus
// sweep's alignment spends most of its time there. Here each source row is
// weighed once, with the same single-precision products summed in the same
// order.
namespace arearesize {

// dst = src resized by scale in both directions (cv::Size() and scale as the
// factors), INTER_AREA. Cases this does not speed up go to cv::resize.
void resize(const cv::Mat& src, cv::Mat& dst, double scale);

} // namespace arearesize
