#pragma once

#include <QImage>

#include <opencv2/core.hpp>

// Stitching weight mask and flat-field gain, shared by the stitching page and
// the snapshot writer.
namespace FlatField {

// Weight 1 inside the centred ellipse with semi-axes a x b, falling linearly to
// 0 towards the frame border along each ray from the centre. CV_32FC1, H x W.
cv::Mat blendMask(int width, int height, int a, int b);

// Element (i, j) of the result is element (2i, 2j) of mask.
cv::Mat halfMask(const cv::Mat& mask);

// Gain map from the calibration picture: grey value v stands for v / 100.
cv::Mat gainFromGrey(const cv::Mat& grey);

// Each channel value v of a pixel with gain g becomes min(255, v + v * g),
// truncated. Leaves pictures of another size (or without a map) unchanged.
// Returns whether it applied the map.
bool applyGain(QImage& image, const cv::Mat& gain);

} // namespace FlatField
