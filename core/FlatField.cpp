/*
 * Builds the stitching blend mask and carries the flat-field gain from its reference picture to
 * its use. blendMask gives 1 inside a centred ellipse and, outside it, rayWeight's linear fall
 * towards the border; halfMask subsamples the mask. gainBytes turns a reference into hundredths,
 * which writeGainPicture saves as a BMP and readGainPicture reads back. gainFromGrey scales those
 * bytes into gains, and applyGain multiplies pixels by 1 + gain.
 */
#include "FlatField.h"

#include "ImageConvert.h"
#include "ImageFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace FlatField {

namespace {

// Places the pixel's distance p from the centre between e, where its ray leaves the ellipse
// (weight 1), and q, where the ray meets the border (weight 0). With cx 50, cy 40, a 20, b 10 and
// pixel (30, 0): u 20, e 20, p 30; the right border at t 1.667 gives q 50, so the weight is 1 - 10
// / 30 = 0.667.
double rayWeight(int dx, int dy, int cx, int cy, double a, double b)
{
    // A vertical ray has no slope: it meets the ellipse at |dy| = b and the border at cy.
    if (dx == 0)
        return 1.0 - (std::abs(dy) - b) / (cy - b);

    const double k = double(dy) / dx;
    // u is the |x| at which the line y = kx meets the ellipse, from x²/a² + k²x²/b² = 1.
    const double u = std::sqrt(a * a * b * b / (b * b + a * a * k * k));
    const double e = u * std::sqrt(1.0 + k * k);
    const double p = std::sqrt(double(dx) * dx + double(dy) * dy);

    // Border lines in the order right, top, left, bottom; the ray point t * (dx, dy)
    // meets each at one t. The nearest to t = 1 wins, the first on ties.
    const double ts[4] = {double(cx) / dx, dy != 0 ? double(-cy) / dy : std::numeric_limits<double>::quiet_NaN(),
                          double(-cx) / dx, dy != 0 ? double(cy) / dy : std::numeric_limits<double>::quiet_NaN()};
    double best = std::numeric_limits<double>::infinity();
    double q = 0.0;
    for (double t : ts) {
        if (std::isnan(t))
            continue;
        const double dist = std::abs(t - 1.0) * p;
        if (dist < best) {
            best = dist;
            q = std::abs(t) * p;
        }
    }
    return 1.0 - (p - e) / (q - e);
}

} // namespace

cv::Mat blendMask(int width, int height, int a, int b)
{
    // Negative sizes give an empty mask, and a or b at most 0 gives an all-zero mask.
    cv::Mat mask(std::max(height, 0), std::max(width, 0), CV_32FC1, cv::Scalar(0));
    if (mask.empty() || a <= 0 || b <= 0)
        return mask;
    const int cx = width / 2;
    const int cy = height / 2;
    const double a2 = double(a) * a;
    const double b2 = double(b) * b;
    for (int i = 0; i < height; ++i) {
        float* row = mask.ptr<float>(i);
        const int dy = i - cy;
        for (int j = 0; j < width; ++j) {
            const int dx = j - cx;
            if (double(dx) * dx / a2 + double(dy) * dy / b2 <= 1.0)
                row[j] = 1.0f;
            else
                row[j] = float(rayWeight(dx, dy, cx, cy, a, b));
        }
    }
    return mask;
}

cv::Mat halfMask(const cv::Mat& mask)
{
    // Odd sizes drop the last row or column: a 5 x 5 mask gives 2 x 2, from rows and columns 0 and
    // 2.
    cv::Mat half(mask.rows / 2, mask.cols / 2, CV_32FC1, cv::Scalar(0));
    for (int i = 0; i < half.rows; ++i) {
        const float* src = mask.ptr<float>(2 * i);
        float* dst = half.ptr<float>(i);
        for (int j = 0; j < half.cols; ++j)
            dst[j] = src[2 * j];
    }
    return half;
}

cv::Mat gainFromGrey(const cv::Mat& grey)
{
    cv::Mat gain;
    if (grey.empty() || grey.type() != CV_8UC1)
        return gain;
    grey.convertTo(gain, CV_32FC1, 1.0 / 100.0);
    return gain;
}

cv::Mat gainBytes(const cv::Mat& rgb)
{
    if (rgb.empty() || rgb.depth() != CV_8U || (rgb.channels() != 3 && rgb.channels() != 1))
        return cv::Mat();
    cv::Mat grey;
    if (rgb.channels() == 3)
        cv::cvtColor(rgb, grey, cv::COLOR_RGB2GRAY);
    else
        grey = rgb;

    // The 11 x 11 centre, clipped on pictures too small to hold it.
    const cv::Rect centre = cv::Rect(grey.cols / 2 - 5, grey.rows / 2 - 5, 11, 11) & cv::Rect(0, 0, grey.cols, grey.rows);
    int sum = 0;
    for (int r = centre.y; r < centre.br().y; ++r) {
        const uchar* p = grey.ptr<uchar>(r);
        for (int c = centre.x; c < centre.br().x; ++c)
            sum += p[c];
    }
    const int mean = sum / std::max(1, centre.area());

    // The byte depends on the grey value alone.
    cv::Mat table(1, 256, CV_8UC1, cv::Scalar(0));
    // Byte 0 stays 0. With mean 200: p 100 gives q 1.0 and byte 100, p 50 gives 300 cut to 255,
    // and p 200 or above gives 0.
    for (int p = 1; p < 256; ++p) {
        const float q = float(mean) / float(p) - 1.0f;
        if (q > 0.0f)
            table.at<uchar>(p) = uchar(std::min(255, int(q * 100)));
    }
    cv::Mat bytes;
    cv::LUT(grey, table, bytes);
    return bytes;
}

bool writeGainPicture(const cv::Mat& bytes, const QString& path, QString* reason)
{
    auto fail = [reason](const QString& why) {
        if (reason)
            *reason = why;
        return false;
    };
    if (bytes.empty() || bytes.type() != CV_8UC1)
        return fail(QStringLiteral("no gain picture to write"));
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("cannot create the folder %1").arg(QDir::toNativeSeparators(folder)));
    std::vector<uchar> encoded;
    try {
        if (!cv::imencode(".bmp", bytes, encoded) || encoded.empty())
            return fail(QStringLiteral("the BMP encoder failed"));
    } catch (const cv::Exception& e) {
        return fail(QString::fromUtf8(e.what()));
    }
    // Replaced whole or not at all: a failed write keeps the gains saved before.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    QString why;
    if (!writeWhole(file, reinterpret_cast<const char*>(encoded.data()), qint64(encoded.size()), &why))
        return fail(why);
    // QSaveFile writes into a temporary file; commit renames it over path only once every byte has
    // been written.
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

cv::Mat readGainPicture(const QString& path)
{
    // Not cv::imread: its own limit (2^30 pixels) is far beyond ours, and it
    // would wait on a FIFO. An 8-bit BMP comes as a grey palette: exact bytes.
    const QImage picture = convertedImage(readPictureFile(path), QImage::Format_Grayscale8);
    if (picture.isNull())
        return cv::Mat();
    // The Mat only borrows the QImage's rows, with its padded bytesPerLine as step; clone copies
    // them before picture goes out of scope.
    return cv::Mat(picture.height(), picture.width(), CV_8UC1, const_cast<uchar*>(picture.constBits()),
                   size_t(picture.bytesPerLine()))
        .clone();
}

bool applyGain(QImage& image, const cv::Mat& gain)
{
    if (image.isNull() || gain.empty() || gain.type() != CV_32FC1 || gain.cols != image.width()
        || gain.rows != image.height())
        return false;
    // Other formats are converted to RGB888 first, so the image may come back in a different
    // format.
    if (image.format() != QImage::Format_RGB888 && image.format() != QImage::Format_RGB32
        && image.format() != QImage::Format_ARGB32)
        image = convertedImage(image, QImage::Format_RGB888);
    // Only the first three bytes of each pixel are scaled, all by the same factor, so their order
    // does not matter.
    const int step = image.format() == QImage::Format_RGB888 ? 3 : 4;
    for (int y = 0; y < image.height(); ++y) {
        uchar* px = image.scanLine(y);
        const float* g = gain.ptr<float>(y);
        for (int x = 0; x < image.width(); ++x, px += step) {
            for (int c = 0; c < 3; ++c) {
                const float v = px[c];
                // With gain 1.0, a value of 100 becomes 200, and 200 is held at 255.
                px[c] = uchar(std::min(255.0f, v + v * g[x]));
            }
        }
    }
    return true;
}

} // namespace FlatField
