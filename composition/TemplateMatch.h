#pragma once

#include <opencv2/core.hpp>

// Normalised correlation coefficient (OpenCV's TM_CCOEFF_NORMED) of 8-bit
// pictures of one to four channels, evaluated only where it is needed: a whole
// template match of a full frame costs a frame-sized Fourier transform per
// channel, while the alignment of a focus sweep only needs the peak, a few
// pixels from where a coarse match puts it.
namespace templatematch {

enum Strictness { Lenient, Strict };

// Whether b is nearly a copy of a (frames of one size; a frame with a
// template of another size is searched whole): the score is above 0.985 for a
// strict test and above 0.93 for a lenient one, single-precision limits
// compared as doubles.
bool similar(const cv::Mat& a, const cv::Mat& b, Strictness strictness, double& score);

// The score of templ laid over image at offset (image at least as large as
// templ in both directions, same type). Sums are exact; the formula is
// OpenCV's, in double precision.
double scoreAt(const cv::Mat& image, const cv::Mat& templ, cv::Point offset);

// Where cv::matchTemplate(image, templ, TM_CCOEFF_NORMED) followed by
// cv::minMaxLoc puts the maximum, found from a match at a quarter of the size
// and a climb over exact scores at full size. Ties go to the first offset in
// row order, as minMaxLoc has them. A caller that matches against the same
// picture again and again hands its quarter-size reduction in
// (quarter(picture)), so that it is not made anew every time.
cv::Point bestOffset(const cv::Mat& image, const cv::Mat& templ, const cv::Mat& smallImage = cv::Mat(),
                     const cv::Mat& smallTempl = cv::Mat());
// The reduction the coarse match works on.
cv::Mat quarter(const cv::Mat& picture);

} // namespace templatematch
