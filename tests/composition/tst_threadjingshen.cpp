#include "AreaResize.h"
#include "FocusScene.h"
#include "FusionPicture.h"
#include "FusionRun.h"
#include "SweepFrames.h"
#include "ThreadJingShen.h"

#include <QSignalSpy>
#include <QtTest>

#include <opencv2/imgproc.hpp>

#include <cmath>

// The focus-sweep worker on frames of the virtual camera's focus scene:
// which frames registration takes, the magnification rule, the held frame.
// Its fused pictures are checked in tst_threadjingshensteps (against the
// plain form of the steps) and tst_threadjingshentruth (against the scene).
class TestThreadJingShen : public QObject
{
    Q_OBJECT

private slots:
    void paddedRowsCopiedRowByRow();
    void areaResizeMatchesOpenCv_data();
    void areaResizeMatchesOpenCv();
    void registration_data();
    void registration();
    void halfMeanTakesHalfOfTheKeptRatios();
    void largestGroupNeedsSixtyMembers();
    void heldFrameBecomesAnchorOrIsDiscarded_data();
    void heldFrameBecomesAnchorOrIsDiscarded();
    void busyWorkerTakesNoFrame();
};

void TestThreadJingShen::paddedRowsCopiedRowByRow()
{
    // 1366 pixels of 3 bytes fill 4098 bytes of a 4100-byte row.
    QImage picture(1366, 9, QImage::Format_RGB888);
    QCOMPARE(picture.bytesPerLine(), 4100);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x % 256, (x / 256) * 40 + y, y * 20));
    const cv::Mat m = fusionpicture::toMat(picture);
    QCOMPARE(m.cols, 1366);
    const cv::Vec3b last = m.at<cv::Vec3b>(8, 1365);
    QCOMPARE(qRgb(last[0], last[1], last[2]), picture.pixel(1365, 8));
    QCOMPARE(fusionpicture::toImage(m), picture);
}

void TestThreadJingShen::areaResizeMatchesOpenCv_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("channels");
    QTest::addColumn<double>("scale");
    // A focus step and six of them, as the sweep's alignment shrinks frames.
    QTest::newRow("one step") << QSize(2048, 1536) << 3 << 1.0 / focusscene::magnification(1);
    QTest::newRow("six steps") << QSize(2048, 1536) << 3 << 1.0 / focusscene::magnification(6);
    QTest::newRow("odd sides") << QSize(1029, 773) << 3 << 0.9;
    QTest::newRow("grey") << QSize(1024, 768) << 1 << 0.75;
    QTest::newRow("four channels, over three pixels a value") << QSize(641, 479) << 4 << 0.31;
    // OpenCV's own ways: a whole factor, enlarging, and a size that rounds to the same.
    QTest::newRow("half") << QSize(1024, 768) << 3 << 0.5;
    QTest::newRow("enlarged") << QSize(1024, 768) << 3 << focusscene::magnification(1);
    QTest::newRow("same size") << QSize(1024, 768) << 3 << 0.9999;
}

// The alignment's own area resize gives OpenCV's bytes.
void TestThreadJingShen::areaResizeMatchesOpenCv()
{
    QFETCH(QSize, size);
    QFETCH(int, channels);
    QFETCH(double, scale);
    cv::Mat picture(size.height(), size.width(), CV_8UC(channels));
    cv::RNG(uint64(size.width() + channels)).fill(picture, cv::RNG::UNIFORM, 0, 256);
    // Smooth on the left, noise on the right.
    const cv::Rect left(0, 0, size.width() / 2, size.height());
    cv::GaussianBlur(picture(left), picture(left), cv::Size(), 3.0);
    cv::Mat expected, resized;
    cv::resize(picture, expected, cv::Size(), scale, scale, cv::INTER_AREA);
    arearesize::resize(picture, resized, scale);
    QCOMPARE(resized.cols, expected.cols);
    QCOMPARE(resized.rows, expected.rows);
    QCOMPARE(resized.type(), expected.type());
    QCOMPARE(cv::norm(resized, expected, cv::NORM_INF), 0.0);
}

void TestThreadJingShen::registration_data()
{
    QTest::addColumn<QImage>("base");
    QTest::addColumn<QImage>("frame");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("level");

    const QImage base = sweepFrame(0);
    QTest::newRow("next focus step") << base << sweepFrame(1) << true << 996;
    QTest::newRow("two steps at once") << base << sweepFrame(2) << true << 992;
    QTest::newRow("padded rows") << sweepFrame(0, 1366, 768) << sweepFrame(1, 1366, 768) << true << 996;
    QImage flat(base.size(), QImage::Format_RGB888);
    flat.fill(QColor(128, 128, 128));
    QTest::newRow("featureless") << base << flat << false << 0;
    // Magnified 15 % about the centre: no ratio within 90..110 % of the base's.
    const cv::Mat zoomed = [] {
        cv::Mat big;
        cv::resize(scenePicture(0).frame, big, cv::Size(), 1.15, 1.15, cv::INTER_AREA);
        return big(cv::Rect((big.cols - 1024) / 2, (big.rows - 768) / 2, 1024, 768)).clone();
    }();
    QTest::newRow("magnified 15 %") << base << rgbPicture(zoomed) << false << 0;
    QTest::newRow("other size") << base << sweepFrame(1, 800, 600) << false << 0;
}

void TestThreadJingShen::registration()
{
    QFETCH(QImage, base);
    QFETCH(QImage, frame);
    QFETCH(bool, accepted);
    QFETCH(int, level);
    ThreadJingShen worker;
    worker.beginSweep(base);
    QCOMPARE(worker.result(), base);
    const QImage result = runFusionFrame(worker, frame);
    // Every run ends with the fused picture, taken or not.
    QVERIFY(!result.isNull());
    QCOMPARE(worker.frameCount(), accepted ? 2 : 1);
    if (!accepted) {
        QCOMPARE(result, base);
        return;
    }
    QCOMPARE(int(std::lround(worker.frameScales().at(1) * 1000)), level);
    QCOMPARE(result.size(), base.size());
    QVERIFY(result != base);
}

void TestThreadJingShen::halfMeanTakesHalfOfTheKeptRatios()
{
    // Found in this order: keys 100 (10), 99 (6), 120 (8, out of range),
    // 101 (5), 98 (4) and 97 (3, too few).
    QList<double> ratios;
    QList<double> key100, key99;
    for (int i = 0; i < 10; ++i)
        key100 << 1.0 + 0.0004 * i;
    for (int i = 0; i < 6; ++i)
        key99 << 0.99 + 0.0003 * i;
    for (int i = 0; i < 10; ++i) {
        ratios << key100.at(i);
        if (i < 6)
            ratios << key99.at(i);
        if (i < 8)
            ratios << 1.2;
        if (i < 5)
            ratios << 1.01 + 0.0001 * i;
        if (i < 4)
            ratios << 0.98;
        if (i < 3)
            ratios << 0.97;
    }
    const QList<RatioGroup> groups = ThreadJingShen::groupRatios(ratios);
    QCOMPARE(groups.size(), 6);
    QCOMPARE(groups.at(0).key, 100);
    QCOMPARE(groups.at(0).ratios, key100);
    // b = 10 + 6 + 5 + 4 = 25, so n = 12: the ten of key 100 and the first two of key 99.
    double expected = 0.0;
    for (double r : key100)
        expected += r;
    expected += key99.at(0) + key99.at(1);
    double ratio = 0.0;
    QVERIFY(ThreadJingShen::ratioFromGroups(groups, true, ratio));
    QCOMPARE(ratio, expected / 12);
    // Without halfMean the largest group has only ten members.
    ratio = -1.0;
    QVERIFY(!ThreadJingShen::ratioFromGroups(groups, false, ratio));
    QCOMPARE(ratio, -1.0);
}

void TestThreadJingShen::largestGroupNeedsSixtyMembers()
{
    QList<double> ratios;
    for (int i = 0; i < 59; ++i)
        ratios << 0.996;
    double ratio = 0.0;
    QVERIFY(!ThreadJingShen::ratioFromGroups(ThreadJingShen::groupRatios(ratios), false, ratio));
    ratios << 0.9962;
    QVERIFY(ThreadJingShen::ratioFromGroups(ThreadJingShen::groupRatios(ratios), false, ratio));
    QVERIFY(qAbs(ratio - (0.996 * 59 + 0.9962) / 60) < 1e-12);
    // Keys round half to even: 89.5 and 90.5 both give 90, 111.5 gives 112.
    const QList<RatioGroup> groups = ThreadJingShen::groupRatios({0.895, 0.905, 1.105, 1.115});
    QCOMPARE(groups.size(), 3);
    QCOMPARE(groups.at(0).key, 90);
    QCOMPARE(groups.at(0).count, 2);
    QCOMPARE(groups.at(1).key, 110);
    QCOMPARE(groups.at(2).key, 112);
}

void TestThreadJingShen::heldFrameBecomesAnchorOrIsDiscarded_data()
{
    QTest::addColumn<QImage>("next");
    QTest::addColumn<bool>("anchored");
    QImage flat(1024, 768, QImage::Format_RGB888);
    flat.fill(QColor(90, 90, 90));
    // Correlates with the held frame and not above 0.985 with the nearest
    // anchor (the base): it replaces the plain record of its level as an anchor.
    QTest::newRow("the step again") << sweepFrame(1) << true;
    // Correlates with the held frame at 0.93 or less: both go.
    QTest::newRow("unlike the held frame") << flat << false;
    // Nearly repeats the nearest anchor: both go.
    QTest::newRow("the base again") << sweepFrame(0) << false;
}

void TestThreadJingShen::heldFrameBecomesAnchorOrIsDiscarded()
{
    QFETCH(QImage, next);
    QFETCH(bool, anchored);
    ThreadJingShen worker;
    worker.beginSweep(sweepFrame(0));
    const QImage afterStep = runFusionFrame(worker, sweepFrame(1));
    QCOMPARE(worker.frameCount(), 2);
    // The same level again: held, no fusion.
    QCOMPARE(runFusionFrame(worker, sweepFrame(1)), afterStep);
    QCOMPARE(worker.frameAnchors(), (QList<bool>{true, false}));
    runFusionFrame(worker, next);
    QCOMPARE(worker.frameAnchors(), (QList<bool>{true, anchored}));
    QCOMPARE(std::lround(worker.frameScales().last() * 1000), 996L);
    // The held frame is gone either way: the step is held anew, not compared with it.
    QCOMPARE(runFusionFrame(worker, sweepFrame(1)).isNull(), false);
    QCOMPARE(worker.frameCount(), 2);
}

void TestThreadJingShen::busyWorkerTakesNoFrame()
{
    ThreadJingShen worker;
    worker.beginSweep(sweepFrame(0));
    QSignalSpy finished(&worker, &ThreadJingShen::startAutoFinish);
    QVERIFY(worker.startFrame(sweepFrame(1)));
    QVERIFY(worker.isBusy());
    QVERIFY(!worker.startFrame(sweepFrame(2)));
    // Nor does a new sweep begin under a run.
    worker.beginSweep(sweepFrame(3));
    QVERIFY(finished.wait(60000));
    QCOMPARE(finished.count(), 1);
    QVERIFY(!worker.isBusy());
    QCOMPARE(worker.frameCount(), 2);
}

QTEST_GUILESS_MAIN(TestThreadJingShen)
#include "tst_threadjingshen.moc"
