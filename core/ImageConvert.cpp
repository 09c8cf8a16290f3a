/*
 * Converts and smoothly scales QImages without Qt's threaded paths. convertBands feeds Qt's
 * converter bands of rows, each under 64 KiB, on the calling thread and copies each result into a
 * preallocated target. smoothScaledImage wraps the source and result pixels in cv::Mat headers and
 * lets OpenCV resize them. pixmapReady and writableImage only choose a target format and then call
 * convertedImage. copyMetadata restores the resolution, offset, pixel ratio, colour space and text
 * that a freshly allocated QImage lacks.
 */
#include "ImageConvert.h"

#include <QColorSpace>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstring>

namespace {

// Qt splits a conversion into slices of 64 KiB; one slice it does itself.
constexpr qsizetype kBandBytes = qsizetype(1) << 16;

qsizetype rowBytes(int width, QImage::Format format)
{
    // Rounds up to whole bytes: a width of 10 takes (10 + 7) / 8 = 2 bytes at 1 bit a pixel and 30
    // at 24 bits.
    return (qsizetype(width) * QImage::toPixelFormat(format).bitsPerPixel() + 7) / 8;
}

bool hasPalette(QImage::Format format)
{
    return format == QImage::Format_Indexed8 || format == QImage::Format_Mono || format == QImage::Format_MonoLSB;
}

// What QImage's own conversions and scalings carry over besides the pixels.
void copyMetadata(const QImage& from, QImage& to)
{
    to.setDotsPerMeterX(from.dotsPerMeterX());
    to.setDotsPerMeterY(from.dotsPerMeterY());
    to.setOffset(from.offset());
    to.setDevicePixelRatio(from.devicePixelRatio());
    to.setColorSpace(from.colorSpace());
    const QStringList keys = from.textKeys();
    for (const QString& key : keys)
        to.setText(key, from.text(key));
}

// Qt converts each band of rows of the picture, a wrapper over its bytes, and
// the band is copied into target's rows.
void convertBands(const QImage& picture, QImage& target)
{
    const QImage::Format format = target.format();
    const int width = picture.width();
    const int height = picture.height();
    const qsizetype bytes = rowBytes(width, format);
    const qsizetype widest = std::max<qsizetype>(picture.bytesPerLine(), bytes);
    // Rows per band come from the wider of the source and target lines, clamped to at least one
    // and at most the height. A 4000 px RGB32 source has 16000-byte lines, so 65536 / 16000 gives
    // 4 rows a band.
    const int rows = int(std::clamp<qsizetype>(kBandBytes / widest, 1, height));
    // The band wraps the source rows without their colour table, so indexed pictures get it set
    // again on every band.
    const QVector<QRgb> colours = picture.colorTable();
    for (int y = 0; y < height; y += rows) {
        const int n = std::min(rows, height - y);
        QImage band(picture.constScanLine(y), width, n, picture.bytesPerLine(), picture.format());
        if (!colours.isEmpty())
            band.setColorTable(colours);
        const QImage converted = band.convertToFormat(format);
        // Only the row's pixel bytes are copied, so the converted band's stride and the target's
        // line padding never need to match.
        for (int r = 0; r < n; ++r)
            std::memcpy(target.scanLine(y + r), converted.constScanLine(r), std::size_t(bytes));
    }
}

// Gives the OpenCV type for formats whose bytes can be resized channel by channel as they stand;
// -1 makes the caller convert first.
int matType(QImage::Format format)
{
    switch (format) {
    case QImage::Format_Grayscale8:
        return CV_8UC1;
    case QImage::Format_RGB888:
    case QImage::Format_BGR888:
        return CV_8UC3;
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888_Premultiplied:
        return CV_8UC4;
    default:
        // Straight alpha would bleed the colour of transparent pixels; others
        // have no plain channels.
        return -1;
    }
}

} // namespace

QImage convertedImage(const QImage& picture, QImage::Format format)
{
    if (picture.isNull() || picture.format() == format)
        return picture;
    if (format == QImage::Format_Invalid || hasPalette(format))
        return picture.convertToFormat(format);
    QImage result(picture.size(), format);
    // A size too large to allocate yields a null result, which goes back to the caller unfilled.
    if (result.isNull())
        return result;
    convertBands(picture, result);
    copyMetadata(picture, result);
    return result;
}

bool convertImageInto(const QImage& picture, QImage& target)
{
    // The target must already match the picture's size, since convertBands writes rows by the
    // picture's height. Palette targets are refused because only pixel bytes are copied, never a
    // colour table.
    if (picture.isNull() || target.size() != picture.size() || target.format() == QImage::Format_Invalid
        || hasPalette(target.format()))
        return false;
    convertBands(picture, target);
    return true;
}

QImage smoothScaledImage(const QImage& picture, QSize size)
{
    if (picture.isNull() || size.isEmpty())
        return QImage();
    if (size == picture.size())
        return picture;
    QImage source = picture;
    int type = matType(source.format());
    if (type < 0) {
        // A straight ARGB32 source, for example, becomes premultiplied here.
        source = convertedImage(picture, picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                    : QImage::Format_RGB32);
        type = CV_8UC4;
    }
    QImage result(size, source.format());
    if (result.isNull())
        return result;
    const cv::Mat from(source.height(), source.width(), type, const_cast<uchar*>(source.constBits()),
                       std::size_t(source.bytesPerLine()));
    // The header wraps result's own memory with the same size and type, so cv::resize writes
    // straight into result.
    cv::Mat to(result.height(), result.width(), type, result.bits(), std::size_t(result.bytesPerLine()));
    // INTER_AREA is used only when neither side grows; a picture made wider but shorter is
    // interpolated linearly.
    const bool shrinks = size.width() <= source.width() && size.height() <= source.height();
    cv::resize(from, to, to.size(), 0, 0, shrinks ? cv::INTER_AREA : cv::INTER_LINEAR);
    copyMetadata(picture, result);
    return result;
}

QImage smoothScaledToWidth(const QImage& picture, int width)
{
    if (picture.isNull() || width <= 0)
        return QImage();
    // QImage::scaledToWidth's height: the factor applied, rounded up.
    const double factor = double(width) / picture.width();
    // A 1000 x 333 picture scaled to width 500 gets 166.5 + 0.9999, truncated to 167; an exact 300
    // stays 300.
    return smoothScaledImage(picture, QSize(width, int(factor * picture.height() + 0.9999)));
}

QImage pixmapReady(const QImage& picture)
{
    return convertedImage(picture, picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                             : QImage::Format_RGB32);
}

QImage writableImage(const QImage& picture, const QByteArray& fileFormat)
{
    const QByteArray kind = fileFormat.toLower();
    const QImage::Format format = picture.format();
    // Palette and grey pictures are returned before the file kind is even looked at.
    if (picture.isNull() || hasPalette(format) || format == QImage::Format_Grayscale8)
        return picture;
    if (kind == "bmp") {
        // Written with 24 bits a pixel whatever the format.
        if (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 || format == QImage::Format_RGB888)
            return picture;
        return convertedImage(picture, QImage::Format_RGB32);
    }
    if (kind == "tif" || kind == "tiff") {
        if (format == QImage::Format_ARGB32 || format == QImage::Format_ARGB32_Premultiplied
            || format == QImage::Format_RGB888 || format == QImage::Format_RGBA8888
            || format == QImage::Format_RGBA8888_Premultiplied)
            return picture;
        // A TIFF with alpha gets straight ARGB32; one without gets RGB888.
        return convertedImage(picture, picture.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB888);
    }
    return picture;
}
