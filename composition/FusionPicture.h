#pragma once

#include <QImage>

#include <opencv2/core.hpp>

// Pictures between Qt and OpenCV for the fusion workers. A QImage row may be
// padded (a width of 1366 gives 4098 bytes of pixels in a 4100-byte row), so
// pixels are always copied row by row.
namespace fusionpicture {

// The picture as QImage::Format_RGB888 (shared when it already is).
QImage rgb888(const QImage& picture);
// An 8-bit 3-channel matrix with the picture's bytes in their order.
cv::Mat toMat(const QImage& rgb888Picture);
// The same into an existing matrix, reallocated only when the size changes.
void copyToMat(const QImage& rgb888Picture, cv::Mat& matrix);
// A QImage::Format_RGB888 picture of an 8-bit 3-channel matrix's bytes.
QImage toImage(const cv::Mat& matrix);
// The same into an existing picture, which is reused when nothing else
// shares it and it has the matrix's size and the format, else replaced.
void copyToImage(const cv::Mat& matrix, QImage& picture);
// A matrix header over an RGB888 picture's bytes, rows as padded as the
// picture's: no copy, valid while the picture lives unchanged.
cv::Mat wrap(const QImage& rgb888Picture);

} // namespace fusionpicture
