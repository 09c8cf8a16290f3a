#pragma once

#include <QImage>
#include <QString>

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

// Gain bytes from a flat-field reference (8-bit RGB): in hundredths, how much
// each pixel falls short of the mean of the 11 x 11 grey pixels at the centre,
// 0 where it is as bright or brighter (and where it is 0), at most 255.
// CV_8UC1 of the reference's size; empty for an empty reference.
cv::Mat gainBytes(const cv::Mat& rgb);

// Writes gain bytes (CV_8UC1) as an 8-bit grey BMP, creating the folder.
// False with the system's or the encoder's reason when nothing usable was written.
bool writeGainPicture(const cv::Mat& bytes, const QString& path, QString* reason);

// The grey bytes (CV_8UC1) of a gain picture as writeGainPicture writes it,
// read through the checked picture reader; empty (and logged by the reader)
// when the file is refused or unreadable.
cv::Mat readGainPicture(const QString& path);

// Each channel value v of a pixel with gain g becomes min(255, v + v * g),
// truncated. Leaves pictures of another size (or without a map) unchanged.
// Returns whether it applied the map.
bool applyGain(QImage& image, const cv::Mat& gain);

} // namespace FlatField
