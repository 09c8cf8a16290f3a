/*
 * Compares scalePicture, which fills a destination cv::Mat already sized to the target, against
 * cv::resize with INTER_AREA on the rendered specimen picture. Quality is measured as PSNR against
 * that reference. A second case checks that a ScaleScratch kept across calls reuses its
 * intermediate levels and the destination buffer instead of allocating new ones.
 */
#include "FrameScale.h"
#include "TargetPicture.h"

#include <QtTest>

#include <opencv2/imgproc.hpp>

// The picture area's scaler against area averaging, the smooth reference, on
// the camera's specimen at the ratios a window gives.
class TestFrameScale : public QObject
{
    Q_OBJECT

private slots:
    void smoothAsAreaAveraging_data();
    void smoothAsAreaAveraging();
    void aStreamOfFramesReusesTheScratchPicture();
};

void TestFrameScale::smoothAsAreaAveraging_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSize>("target");
    // Rows cover non-integer ratios, the exact 2:1 and 3:1 steps, a slight shrink under 1.1:1 and
    // sizes with odd sides.
    QTest::newRow("4K fitted in a 1920 x 1080 window, 3.447:1") << QSize(3840, 2160) << QSize(1114, 627);
    QTest::newRow("4K at 70 %") << QSize(3840, 2160) << QSize(2688, 1512);
    QTest::newRow("4K at exactly 2:1") << QSize(3840, 2160) << QSize(1920, 1080);
    QTest::newRow("4K at exactly 3:1") << QSize(3840, 2160) << QSize(1280, 720);
    QTest::newRow("4K small window, 7.3:1") << QSize(3840, 2160) << QSize(526, 296);
    QTest::newRow("1080p slightly shrunk") << QSize(1920, 1080) << QSize(1750, 984);
    QTest::newRow("odd size, odd ratio") << QSize(2592, 1944) << QSize(777, 583);
}

void TestFrameScale::smoothAsAreaAveraging()
{
    QFETCH(QSize, source);
    QFETCH(QSize, target);
    const cv::Mat src = specimen::render(source.width(), source.height());
    cv::Mat reference;
    cv::resize(src, reference, cv::Size(target.width(), target.height()), 0, 0, cv::INTER_AREA);
    // dst is allocated at the target size and source type before the call, and scalePicture writes
    // into it.
    cv::Mat dst(target.height(), target.width(), src.type());
    ScaleScratch scratch;
    scalePicture(src, dst, scratch);
    const double psnr = cv::PSNR(reference, dst);
    // 35 dB is the pass mark; the message shows the measured PSNR.
    QVERIFY2(psnr >= 35.0, qPrintable(QString::number(psnr)));
}

void TestFrameScale::aStreamOfFramesReusesTheScratchPicture()
{
    const cv::Mat src = specimen::render(3840, 2160);
    cv::Mat dst(296, 526, src.type()); // 7.3:1, two halvings
    ScaleScratch scratch;
    scalePicture(src, dst, scratch);
    // Two levels for the two halvings; their data pointers are recorded so they can be compared
    // after a second frame of the same size.
    QCOMPARE(int(scratch.levels.size()), 2);
    const uchar* first = scratch.levels[0].data;
    const uchar* second = scratch.levels[1].data;
    const uchar* out = dst.data;
    // Same sizes again: every buffer must keep its address, so a stream of frames allocates only
    // on the first.
    scalePicture(src, dst, scratch);
    QCOMPARE(scratch.levels[0].data, first);
    QCOMPARE(scratch.levels[1].data, second);
    QCOMPARE(dst.data, out);
}

QTEST_MAIN(TestFrameScale)
#include "tst_framescale.moc"
