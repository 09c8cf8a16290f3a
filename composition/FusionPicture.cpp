/*
 * Moves pictures between QImage RGB888 and 8-bit 3-channel cv::Mat, copying one row at a time so
 * that QImage row padding never reaches the matrix. The copy functions reuse the destination when
 * they can. wrap gives a matrix header over the picture's own bytes with no copy.
 */
#include "FusionPicture.h"

#include "ImageConvert.h"

#include <cstring>

namespace fusionpicture {

QImage rgb888(const QImage& picture)
{
    return convertedImage(picture, QImage::Format_RGB888);
}

cv::Mat toMat(const QImage& rgb888Picture)
{
    cv::Mat matrix;
    copyToMat(rgb888Picture, matrix);
    return matrix;
}

void copyToMat(const QImage& rgb888Picture, cv::Mat& matrix)
{
    const int w = rgb888Picture.width(), h = rgb888Picture.height();
    // The caller must pass an RGB888 picture, because each row is read as exactly width × 3 bytes.
    matrix.create(h, w, CV_8UC3);
    for (int y = 0; y < h; ++y)
        std::memcpy(matrix.ptr(y), rgb888Picture.constScanLine(y), std::size_t(w) * 3);
}

QImage toImage(const cv::Mat& matrix)
{
    QImage picture;
    copyToImage(matrix, picture);
    return picture;
}

void copyToImage(const cv::Mat& matrix, QImage& picture)
{
    // An empty matrix, or one of any other type, leaves a null picture.
    if (matrix.empty() || matrix.type() != CV_8UC3) {
        picture = QImage();
        return;
    }
    // A picture shared with another holder is replaced rather than written, so writing its rows
    // does not force a copy and other holders keep their pixels.
    if (picture.isNull() || !picture.isDetached() || picture.format() != QImage::Format_RGB888
        || picture.width() != matrix.cols || picture.height() != matrix.rows)
        picture = QImage(matrix.cols, matrix.rows, QImage::Format_RGB888);
    for (int y = 0; y < matrix.rows; ++y)
        std::memcpy(picture.scanLine(y), matrix.ptr(y), std::size_t(matrix.cols) * 3);
}

cv::Mat wrap(const QImage& rgb888Picture)
{
    // The step is set to bytesPerLine so that padded rows are addressed correctly.
    if (rgb888Picture.isNull())
        return cv::Mat();
    // constBits() shares, never detaches: the picture's owner is not disturbed.
    return cv::Mat(rgb888Picture.height(), rgb888Picture.width(), CV_8UC3,
                   const_cast<uchar*>(rgb888Picture.constBits()), std::size_t(rgb888Picture.bytesPerLine()));
}

} // namespace fusionpicture
