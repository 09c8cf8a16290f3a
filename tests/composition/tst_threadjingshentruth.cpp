#include "FocusScene.h"
#include "FusionQuality.h"
#include "FusionRun.h"
#include "SweepFrames.h"
#include "ThreadJingShen.h"

#include <QtTest>

#include <opencv2/core.hpp>

// The focus-sweep worker's fused picture against the focus scene's
// all-in-focus truth: sharper and closer than any single frame, and as close
// along the picture's edges as inside.
class TestThreadJingShenTruth : public QObject
{
    Q_OBJECT

private slots:
    void fusedPictureBeatsEveryFrameAgainstTruth();
    void edgesAsCloseToTruthAsInterior_data();
    void edgesAsCloseToTruthAsInterior();
};

void TestThreadJingShenTruth::fusedPictureBeatsEveryFrameAgainstTruth()
{
    ThreadJingShen worker;
    worker.beginSweep(sweepFrame(0));
    QImage fused;
    double bestFrame = 0.0;
    double sharpestFrame = 0.0;
    for (int p = 0; p < focusscene::kPositions; ++p) {
        const focusscene::Picture& picture = scenePicture(p);
        bestFrame = qMax(bestFrame, fusionquality::psnr(picture.frame, picture.allInFocus));
        sharpestFrame = qMax(sharpestFrame, fusionquality::sharpness(picture.frame, picture.allInFocus));
        if (p > 0)
            fused = runFusionFrame(worker, sweepFrame(p));
    }
    QCOMPARE(worker.frameCount(), focusscene::kPositions);
    const cv::Mat& truth = scenePicture(0).allInFocus;
    const cv::Mat fusedBgr = bgrMat(fused);
    const double fusedPsnr = fusionquality::psnr(fusedBgr, truth);
    const double fusedSharpness = fusionquality::sharpness(fusedBgr, truth);
    qInfo("fused %.2f dB, sharpness %.3f; best single frame %.2f dB, sharpness %.3f", fusedPsnr, fusedSharpness,
          bestFrame, sharpestFrame);
    QVERIFY(fusedPsnr > bestFrame + 1.0);
    QVERIFY(fusedSharpness > sharpestFrame + 0.1);
}

void TestThreadJingShenTruth::edgesAsCloseToTruthAsInterior_data()
{
    // The base and the order of the rest: frames magnified more than the base
    // are shrunk onto it and framed with black, those magnified less are
    // cropped. At least one frame magnified less sees the picture's edge:
    // where the base alone does, the edge is as blurred as the base is there.
    QTest::addColumn<QList<int>>("positions");
    QTest::newRow("base in the middle") << QList<int>{3, 4, 2, 5, 1, 6, 0};
    QTest::newRow("base one step up") << QList<int>{1, 2, 3, 4, 5, 6, 0};
    QTest::newRow("base two steps up") << QList<int>{2, 3, 4, 5, 6, 1, 0};
}

// The black frame of a shrunk frame must not make it win a strip along its
// own edge: within 40 px of the picture's edge the fused picture is about as
// close to the truth as inside.
void TestThreadJingShenTruth::edgesAsCloseToTruthAsInterior()
{
    QFETCH(QList<int>, positions);
    constexpr int kWidth = 1024, kHeight = 768, kBand = 40;
    ThreadJingShen worker;
    worker.beginSweep(sweepFrame(positions.first(), kWidth, kHeight));
    QImage fused;
    for (int i = 1; i < positions.size(); ++i)
        fused = runFusionFrame(worker, sweepFrame(positions.at(i), kWidth, kHeight));
    QCOMPARE(worker.frameCount(), positions.size());

    const cv::Mat& truth = scenePicture(positions.first(), kWidth, kHeight).allInFocus;
    cv::Mat error;
    cv::absdiff(bgrMat(fused), truth, error);
    cv::Mat band(truth.size(), CV_8U, cv::Scalar(255));
    band(cv::Rect(kBand, kBand, kWidth - 2 * kBand, kHeight - 2 * kBand)).setTo(0);
    const cv::Scalar edge = cv::mean(error, band);
    const cv::Scalar inside = cv::mean(error, ~band);
    const double edgeError = (edge[0] + edge[1] + edge[2]) / 3.0;
    const double insideError = (inside[0] + inside[1] + inside[2]) / 3.0;
    qInfo("mean error within %d px of the edge %.2f, inside %.2f", kBand, edgeError, insideError);
    QVERIFY(edgeError <= 1.3 * insideError);
}

QTEST_GUILESS_MAIN(TestThreadJingShenTruth)
#include "tst_threadjingshentruth.moc"
