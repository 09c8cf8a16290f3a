/*
 * Checks PictureScaler::scale against OpenCV's resize, using area averaging when shrinking and
 * bilinear interpolation when growing, within small per-channel tolerances. busy builds an 8-bit,
 * 3-channel test picture, and maxDifference reduces the gap between two pictures to the largest
 * difference in any single channel. The cases cover flat colours that must come out exact, rows
 * padded beyond their pixels, red/blue swapping, and one scaler reused across changing sizes. A
 * last case checks that the 4-byte Format_RGB32 target holds the same pixels as the packed 3-byte
 * output.
 */
#include "PictureScaler.h"
#include "TargetPicture.h"

#include <QImage>
#include <QtTest>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace {

// A picture with detail at every scale: gradients, a grid, a disc.
cv::Mat busy(int width, int height)
{
    // Rows by columns with 3 bytes per pixel, so m.step is width * 3 with no padding.
    cv::Mat m(height, width, CV_8UC3);
    for (int y = 0; y < height; ++y) {
        // The first two channels ramp across and down, for example x = 89 of width 90 gives 89 *
        // 255 / 90 = 252. The third channel, x ^ y kept to a byte, changes from pixel to pixel and
        // so adds fine detail.
        for (int x = 0; x < width; ++x)
            m.at<cv::Vec3b>(y, x) = cv::Vec3b(uchar(x * 255 / width), uchar(y * 255 / height), uchar((x ^ y) & 0xff));
    }
    // One-pixel dark lines every 17 columns give sharp edges that averaging must spread correctly.
    for (int x = 0; x < width; x += 17)
        m.col(x).setTo(cv::Scalar(16, 16, 16));
    // Filled disc a quarter of the shorter side in radius, for example radius 120 centred at (320,
    // 240) for 640 x 480.
    cv::circle(m, {width / 2, height / 2}, std::min(width, height) / 4, cv::Scalar(240, 40, 200), cv::FILLED);
    return m;
}

int maxDifference(const cv::Mat& a, const cv::Mat& b)
{
    cv::Mat diff;
    cv::absdiff(a, b, diff);
    double most = 0;
    // reshape(1) turns the 3 channels into separate columns, because minMaxLoc works on one
    // channel only; the maximum then covers every channel.
    cv::minMaxLoc(diff.reshape(1), nullptr, &most);
    return int(most);
}

} // namespace

// The picture area's scaler against OpenCV's area average (shrinking) and
// bilinear interpolation (growing), with padded rows, swapped channels and
// sizes that change between pictures.
class tst_PictureScaler : public QObject
{
    Q_OBJECT

private slots:
    void matchesOpenCv_data();
    void matchesOpenCv();
    void specimenAsSmoothAsAreaAveraging_data();
    void specimenAsSmoothAsAreaAveraging();
    void flatPictureStaysExact_data();
    void flatPictureStaysExact();
    void swapsRedAndBlueAndHonoursStrides();
    void rgb32TargetHoldsTheSamePixels_data();
    void rgb32TargetHoldsTheSamePixels();
};

void tst_PictureScaler::matchesOpenCv_data()
{
    QTest::addColumn<QSize>("from");
    QTest::addColumn<QSize>("to");
    QTest::addColumn<int>("tolerance");
    QTest::newRow("4K into 1600 x 900") << QSize(3840, 2160) << QSize(1600, 900) << 2;
    QTest::newRow("1080p into 1600 x 900") << QSize(1920, 1080) << QSize(1600, 900) << 2;
    QTest::newRow("halving") << QSize(640, 480) << QSize(320, 240) << 1;
    QTest::newRow("odd ratio") << QSize(1001, 707) << QSize(333, 250) << 2;
    // At equal sizes there is nothing to average, so the output must match to the byte.
    QTest::newRow("same size") << QSize(320, 240) << QSize(320, 240) << 0;
    QTest::newRow("growing") << QSize(160, 120) << QSize(419, 301) << 2;
    QTest::newRow("one pixel") << QSize(37, 29) << QSize(1, 1) << 2;
}

void tst_PictureScaler::matchesOpenCv()
{
    QFETCH(QSize, from);
    QFETCH(QSize, to);
    QFETCH(int, tolerance);
    const cv::Mat source = busy(from.width(), from.height());
    // Only the width decides the OpenCV method, which is enough because each row here grows or
    // shrinks in both directions.
    const bool grow = to.width() > from.width();
    cv::Mat expected;
    cv::resize(source, expected, cv::Size(to.width(), to.height()), 0, 0, grow ? cv::INTER_LINEAR : cv::INTER_AREA);
    // Prefilled with (1, 2, 3) so that any pixel the scaler fails to write shows up as a
    // difference.
    cv::Mat scaled(to.height(), to.width(), CV_8UC3, cv::Scalar(1, 2, 3));
    PictureScaler scaler;
    scaler.scale(source.data, source.cols, source.rows, qsizetype(source.step), scaled.data, scaled.cols, scaled.rows,
                 qsizetype(scaled.step), false);
    QVERIFY2(maxDifference(scaled, expected) <= tolerance, QByteArray::number(maxDifference(scaled, expected)));
}

void tst_PictureScaler::specimenAsSmoothAsAreaAveraging_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSize>("target");
    // 3840 / 1114 is about 3.447, a ratio that puts the source pixels out of line with the target
    // grid.
    QTest::newRow("4K fitted in a 1920 x 1080 window, 3.447:1") << QSize(3840, 2160) << QSize(1114, 627);
    QTest::newRow("4K at 70 %") << QSize(3840, 2160) << QSize(2688, 1512);
    QTest::newRow("4K at exactly 2:1") << QSize(3840, 2160) << QSize(1920, 1080);
    QTest::newRow("4K at exactly 3:1") << QSize(3840, 2160) << QSize(1280, 720);
    QTest::newRow("4K small window, 7.3:1") << QSize(3840, 2160) << QSize(526, 296);
    QTest::newRow("1080p slightly shrunk") << QSize(1920, 1080) << QSize(1750, 984);
    QTest::newRow("odd size, odd ratio") << QSize(2592, 1944) << QSize(777, 583);
}

void tst_PictureScaler::specimenAsSmoothAsAreaAveraging()
{
    // The camera's target at the ratios a window gives, against OpenCV's area average.
    QFETCH(QSize, source);
    QFETCH(QSize, target);
    const cv::Mat src = specimen::render(source.width(), source.height());
    cv::Mat reference;
    cv::resize(src, reference, cv::Size(target.width(), target.height()), 0, 0, cv::INTER_AREA);
    cv::Mat dst(target.height(), target.width(), src.type());
    PictureScaler scaler;
    scaler.scale(src.data, src.cols, src.rows, qsizetype(src.step), dst.data, dst.cols, dst.rows, qsizetype(dst.step),
                 false);
    // PSNR measures the error over the whole picture, and maxDifference bounds the worst single
    // pixel, so both an overall drift and a local spike fail the case.
    const double psnr = cv::PSNR(reference, dst);
    QVERIFY2(psnr >= 45.0, qPrintable(QString::number(psnr)));
    QVERIFY(maxDifference(dst, reference) <= 2);
}

void tst_PictureScaler::flatPictureStaysExact_data()
{
    QTest::addColumn<QSize>("from");
    QTest::addColumn<QSize>("to");
    QTest::newRow("shrink") << QSize(1280, 960) << QSize(320, 240);
    QTest::newRow("odd shrink") << QSize(3840, 2160) << QSize(1277, 719);
    QTest::newRow("grow") << QSize(160, 120) << QSize(320, 240);
    // Width grows from 100 to 300 while height shrinks from 400 to 133, so one call takes both the
    // growing and the shrinking path.
    QTest::newRow("mixed") << QSize(100, 400) << QSize(300, 133);
}

void tst_PictureScaler::flatPictureStaysExact()
{
    QFETCH(QSize, from);
    QFETCH(QSize, to);
    // Any weighted average of identical values is that value, so rounding in the weights must not
    // move a flat colour by even one step.
    for (const cv::Vec3b& colour : {cv::Vec3b(255, 255, 255), cv::Vec3b(0, 0, 0), cv::Vec3b(200, 100, 20)}) {
        const cv::Mat source(from.height(), from.width(), CV_8UC3, cv::Scalar(colour[0], colour[1], colour[2]));
        cv::Mat scaled(to.height(), to.width(), CV_8UC3);
        PictureScaler scaler;
        scaler.scale(source.data, source.cols, source.rows, qsizetype(source.step), scaled.data, scaled.cols,
                     scaled.rows, qsizetype(scaled.step), false);
        const cv::Mat expected(to.height(), to.width(), CV_8UC3, cv::Scalar(colour[0], colour[1], colour[2]));
        QCOMPARE(maxDifference(scaled, expected), 0);
    }
}

void tst_PictureScaler::swapsRedAndBlueAndHonoursStrides()
{
    // Rows padded on both sides; the scaler keeps its tables across calls
    // and must rebuild them when a size changes.
    PictureScaler scaler;
    // 90 x 60, then 45 x 30, then 90 x 60 again: each change of size must rebuild the tables, and
    // going back must not keep the 45 x 30 ones.
    for (const QSize& size : {QSize(90, 60), QSize(45, 30), QSize(90, 60)}) {
        const cv::Mat source = busy(size.width(), size.height());
        // Five extra columns of (9, 9, 9) make the step longer than cols * 3; the width passed is
        // source.cols, so those bytes must not leak into the result.
        cv::Mat paddedSource(source.rows, source.cols + 5, CV_8UC3, cv::Scalar(9, 9, 9));
        source.copyTo(paddedSource(cv::Rect(0, 0, source.cols, source.rows)));
        // Only 40 of the 43 columns are written; column 41 is checked below to keep its (7, 7, 7).
        cv::Mat paddedTarget(20, 40 + 3, CV_8UC3, cv::Scalar(7, 7, 7));
        scaler.scale(paddedSource.data, source.cols, source.rows, qsizetype(paddedSource.step), paddedTarget.data, 40,
                     20, qsizetype(paddedTarget.step), true);
        cv::Mat expected;
        cv::resize(source, expected, cv::Size(40, 20), 0, 0, cv::INTER_AREA);
        cv::cvtColor(expected, expected, cv::COLOR_RGB2BGR);
        QVERIFY(maxDifference(paddedTarget(cv::Rect(0, 0, 40, 20)), expected) <= 2);
        // The padding is left alone.
        QCOMPARE(paddedTarget.at<cv::Vec3b>(10, 41), cv::Vec3b(7, 7, 7));
    }
}

void tst_PictureScaler::rgb32TargetHoldsTheSamePixels_data()
{
    QTest::addColumn<QSize>("to");
    QTest::addColumn<bool>("blueFirst");
    QTest::newRow("shrink, RGB source") << QSize(213, 160) << false;
    QTest::newRow("shrink, BGR source") << QSize(213, 160) << true;
    QTest::newRow("grow, BGR source") << QSize(1001, 700) << true;
}

void tst_PictureScaler::rgb32TargetHoldsTheSamePixels()
{
    // What the picture area paints: QImage::Format_RGB32, opaque.
    QFETCH(QSize, to);
    QFETCH(bool, blueFirst);
    const cv::Mat source = busy(640, 480);
    // The packed 3-byte result, scaled without a swap, is the reference for the RGB32 output.
    cv::Mat packed(to.height(), to.width(), CV_8UC3);
    PictureScaler scaler;
    scaler.scale(source.data, source.cols, source.rows, qsizetype(source.step), packed.data, packed.cols, packed.rows,
                 qsizetype(packed.step), false);
    QImage rgb32(to, QImage::Format_RGB32);
    // The step is bytesPerLine, 4 bytes per pixel, and the Target::Rgb32 argument selects that
    // 4-byte layout.
    scaler.scale(source.data, source.cols, source.rows, qsizetype(source.step), rgb32.bits(), to.width(), to.height(),
                 rgb32.bytesPerLine(), blueFirst, PictureScaler::Target::Rgb32);
    // Every 7th row and 5th column is sampled, enough to catch an offset or a swapped channel.
    for (int y = 0; y < to.height(); y += 7) {
        for (int x = 0; x < to.width(); x += 5) {
            const cv::Vec3b p = packed.at<cv::Vec3b>(y, x);
            const QRgb q = rgb32.pixel(x, y);
            QCOMPARE(qAlpha(q), 255);
            // With blueFirst the source's first byte is blue, so red comes from packed byte 2;
            // without it, red comes from byte 0.
            QCOMPARE(qRed(q), int(blueFirst ? p[2] : p[0]));
            QCOMPARE(qGreen(q), int(p[1]));
            QCOMPARE(qBlue(q), int(blueFirst ? p[0] : p[2]));
        }
    }
}

QTEST_APPLESS_MAIN(tst_PictureScaler)
#include "tst_picturescaler.moc"
