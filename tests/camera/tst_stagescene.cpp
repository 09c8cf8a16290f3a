#include "StageScene.h"
#include "VirtualCaptureDevice.h"
#include "VirtualScene.h"

#include <QtTest>

#include <opencv2/features2d.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <vector>

using namespace stagescene;

namespace {

// Mean of a square region of a picture's grey values.
double meanGrey(const cv::Mat& bgr, cv::Rect region)
{
    cv::Mat grey;
    cv::cvtColor(bgr(region), grey, cv::COLOR_BGR2GRAY);
    return cv::mean(grey)[0];
}

// The clean view darkened by the lens, before noise, as floats.
cv::Mat throughLens(const cv::Mat& clean)
{
    static cv::Mat gains;
    if (gains.size() != clean.size()) {
        gains.create(clean.size(), CV_32FC3);
        for (int y = 0; y < clean.rows; ++y) {
            for (int x = 0; x < clean.cols; ++x)
                gains.at<cv::Vec3f>(y, x) = cv::Vec3f::all(float(vignetteGain(x, y, clean.cols, clean.rows)));
        }
    }
    cv::Mat out;
    clean.convertTo(out, CV_32FC3);
    return out.mul(gains);
}

} // namespace

class TestStageScene : public QObject
{
    Q_OBJECT

private slots:
    void pathTable_data();
    void pathTable();
    void serpentineWithPauses();
    void cropIdentity_data();
    void cropIdentity();
    void noiseChangesWhileResting();
    void vignetting_data();
    void vignetting();
    void sameVignettingAtEverySize();
    void featuresEverywhereWithoutRepeats();
    void sceneNames_data();
    void sceneNames();
    void virtualCameraFrames();
    void heldStepStandsStill();
};

void TestStageScene::pathTable_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<QPoint>("position");

    const int hop = kPauseSteps + kMoveSteps; // steps from one stop to the next
    const int columns = (kSpecimenWidth - kFieldWidth) / kHopX + 1;
    const int rowEnd = (columns - 1) * hop; // first step at the last stop of row 0
    const int lastX = (columns - 1) * kHopX;
    QTest::newRow("start") << 0 << QPoint(0, 0);
    QTest::newRow("resting at the start") << kPauseSteps - 1 << QPoint(0, 0);
    QTest::newRow("first move, a quarter") << kPauseSteps << QPoint(kHopX / 4, 0);
    QTest::newRow("first move, three quarters") << kPauseSteps + 2 << QPoint(3 * kHopX / 4, 0);
    QTest::newRow("second stop") << hop << QPoint(kHopX, 0);
    QTest::newRow("end of row 0") << rowEnd << QPoint(lastX, 0);
    QTest::newRow("down, half way") << rowEnd + kPauseSteps + 1 << QPoint(lastX, kHopY / 2);
    QTest::newRow("between the rows") << rowEnd + hop << QPoint(lastX, kHopY);
    QTest::newRow("row 1 begins at the right") << rowEnd + 2 * hop << QPoint(lastX, kRowPitch);
    QTest::newRow("row 1 goes left") << rowEnd + 3 * hop << QPoint(lastX - kHopX, kRowPitch);
    QTest::newRow("a cycle later") << stepsPerCycle() + kPauseSteps << QPoint(kHopX / 4, 0);
    QTest::newRow("negative steps count back") << -kPauseSteps << QPoint(kHopX / 4, 0);
}

void TestStageScene::pathTable()
{
    QFETCH(int, step);
    QFETCH(QPoint, position);
    const cv::Point p = positionOfStep(step);
    QCOMPARE(QPoint(p.x, p.y), position);
}

void TestStageScene::serpentineWithPauses()
{
    const int cycle = stepsPerCycle();
    const int half = cycle / 2;
    std::set<int> rows;
    int rests = 0;
    for (int s = 0; s < cycle; ++s) {
        const cv::Point p = positionOfStep(s), next = positionOfStep(s + 1);
        // The field stays on the specimen.
        QVERIFY(p.x >= 0 && p.y >= 0);
        QVERIFY(p.x + kFieldWidth <= kSpecimenWidth && p.y + kFieldHeight <= kSpecimenHeight);
        // One axis at a time, never more than a step's share of a hop.
        QVERIFY(p.x == next.x || p.y == next.y);
        QVERIFY(std::abs(next.x - p.x) <= kHopX / (kMoveSteps + 1) + 1);
        QVERIFY(std::abs(next.y - p.y) <= kHopY / (kMoveSteps + 1) + 1);
        // Back the same way.
        if (s > 0 && s < half)
            QCOMPARE(positionOfStep(cycle - s), p);
        if (p.y % kRowPitch == 0)
            rows.insert(p.y);
        if (s > 0 && positionOfStep(s - 1) != p && p == next)
            ++rests;
    }
    QCOMPARE(int(rows.size()), (kSpecimenHeight - kFieldHeight) / kRowPitch + 1);
    // Every stop is a rest of kPauseSteps steps, on the way out and back.
    for (int i = 0; i < stopCount(); ++i) {
        const cv::Point s = stop(i);
        const int first = i * (kPauseSteps + kMoveSteps);
        for (int k = 0; k < kPauseSteps; ++k)
            QCOMPARE(positionOfStep(first + k), s);
    }
    QCOMPARE(rests, 2 * stopCount() - 2);
    // Rows alternate: row 0 runs right, row 1 left.
    QVERIFY(stop(1).x > stop(0).x);
    const int columns = (kSpecimenWidth - kFieldWidth) / kHopX + 1;
    const int row1 = columns + kRowPitch / kHopY - 1;
    QCOMPARE(stop(row1).y, kRowPitch);
    QVERIFY(stop(row1 + 1).x < stop(row1).x);
}

void TestStageScene::cropIdentity_data()
{
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<QPoint>("expected");
    QTest::newRow("origin") << QPoint(0, 0) << QPoint(0, 0);
    QTest::newRow("inside") << QPoint(1237, 901) << QPoint(1237, 901);
    QTest::newRow("bottom right corner") << QPoint(kSpecimenWidth - kFieldWidth, kSpecimenHeight - kFieldHeight)
                                         << QPoint(kSpecimenWidth - kFieldWidth, kSpecimenHeight - kFieldHeight);
    QTest::newRow("beyond, clamped") << QPoint(-50, 99999) << QPoint(0, kSpecimenHeight - kFieldHeight);
}

void TestStageScene::cropIdentity()
{
    QFETCH(QPoint, position);
    QFETCH(QPoint, expected);
    const cv::Point at(position.x(), position.y());
    const cv::Rect truth(expected.x(), expected.y(), kFieldWidth, kFieldHeight);

    // A 1080p view is the specimen's pixels, exactly.
    const cv::Mat clean = view(at, kFieldWidth, kFieldHeight);
    QCOMPARE(clean.size(), cv::Size(kFieldWidth, kFieldHeight));
    QCOMPARE(cv::norm(clean, specimen()(truth), cv::NORM_INF), 0.0);

    // The delivered frame is that view through the lens, plus noise and nothing else.
    const cv::Mat lens = throughLens(clean);
    const cv::Mat frame = frameAt(at, kFieldWidth, kFieldHeight, 7);
    cv::Mat frameF, diff;
    frame.convertTo(frameF, CV_32FC3);
    cv::absdiff(frameF, lens, diff);
    const double maxNoise = cv::norm(diff, cv::NORM_INF);
    QVERIFY2(maxNoise <= kNoiseAmplitude + 1.0, qPrintable(QString::number(maxNoise)));
    // One pixel off is another picture: edges of grains and fibres stand far out of the noise.
    const cv::Point off(truth.x + (truth.x > 0 ? -1 : 1), truth.y);
    frameAt(off, kFieldWidth, kFieldHeight, 7).convertTo(frameF, CV_32FC3);
    cv::absdiff(frameF, lens, diff);
    QVERIFY2(cv::norm(diff, cv::NORM_INF) > 5.0 * maxNoise, qPrintable(QString::number(cv::norm(diff, cv::NORM_INF))));

    // The same step renders the same bytes.
    QCOMPARE(cv::norm(frameAt(at, kFieldWidth, kFieldHeight, 7), frame, cv::NORM_INF), 0.0);
}

void TestStageScene::noiseChangesWhileResting()
{
    // Two steps of one rest: the same field, different noise, centred on zero.
    const int a = kPauseSteps + kMoveSteps + 2, b = a + 3;
    QCOMPARE(positionOfStep(a), positionOfStep(b));
    const cv::Mat fa = render(a, kFieldWidth, kFieldHeight), fb = render(b, kFieldWidth, kFieldHeight);
    QVERIFY(cv::norm(fa, fb, cv::NORM_INF) > 0.0);
    cv::Mat da, db, d;
    fa.convertTo(da, CV_32FC3);
    fb.convertTo(db, CV_32FC3);
    cv::subtract(da, db, d);
    cv::Scalar mean, stddev;
    cv::meanStdDev(d.reshape(1), mean, stddev);
    QVERIFY(std::abs(mean[0]) < 0.1);
    // Triangular noise of amplitude A has a deviation of about A / sqrt(6); a difference sqrt(2) times that.
    const double expected = kNoiseAmplitude / std::sqrt(6.0) * std::sqrt(2.0);
    QVERIFY2(std::abs(stddev[0] - expected) < 0.3 * expected, qPrintable(QString::number(stddev[0])));
}

void TestStageScene::vignetting_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("1080p") << 1920 << 1080;
    QTest::newRow("4K") << 3840 << 2160;
    QTest::newRow("720p") << 1280 << 720;
}

void TestStageScene::vignetting()
{
    QFETCH(int, width);
    QFETCH(int, height);
    const cv::Mat flat = renderFlat(width, height);
    QCOMPARE(flat.size(), cv::Size(width, height));
    const int r = height / 100; // a patch of the same share of the frame at every size
    const double centre = meanGrey(flat, cv::Rect(width / 2 - r, height / 2 - r, 2 * r, 2 * r));
    const double corner = meanGrey(flat, cv::Rect(0, 0, 2 * r, 2 * r));
    const double edge = meanGrey(flat, cv::Rect(0, height / 2 - r, 2 * r, 2 * r));
    QVERIFY2(std::abs(centre - kFlatLevel) < 1.0, qPrintable(QString::number(centre)));
    // Near the corner the gain has nearly fallen to its corner value; half way on the edge, less.
    const double cornerGain = vignetteGain(r, r, width, height);
    QVERIFY2(std::abs(corner - kFlatLevel * cornerGain) < 1.0, qPrintable(QString::number(corner)));
    QVERIFY(corner < 0.65 * centre);
    QVERIFY(edge > corner + 10.0 && edge < centre - 40.0);
    // The stage shows the same darkening: corners darker than the centre on average over the path.
    double stageCentre = 0.0, stageCorner = 0.0;
    for (int s = 0; s < 5; ++s) {
        const cv::Mat frame = render(s * 211, width, height);
        stageCentre += meanGrey(frame, cv::Rect(width / 4, height / 4, width / 2, height / 2));
        stageCorner += meanGrey(frame, cv::Rect(0, 0, width / 8, height / 8));
    }
    QVERIFY(stageCorner < 0.8 * stageCentre);
}

void TestStageScene::sameVignettingAtEverySize()
{
    // A 4K flat field resampled to 1080p is the 1080p flat field, noise aside.
    cv::Mat down, diff;
    cv::resize(renderFlat(3840, 2160), down, cv::Size(1920, 1080), 0, 0, cv::INTER_AREA);
    cv::absdiff(down, renderFlat(1920, 1080), diff);
    QVERIFY(cv::mean(diff)[0] < 3.0);
    cv::Mat smoothDown, smoothFlat;
    cv::blur(down, smoothDown, cv::Size(31, 31));
    cv::blur(renderFlat(1920, 1080), smoothFlat, cv::Size(31, 31));
    cv::absdiff(smoothDown, smoothFlat, diff);
    QVERIFY2(cv::norm(diff, cv::NORM_INF) <= 1.5, qPrintable(QString::number(cv::norm(diff, cv::NORM_INF))));

    // Other sizes show the same field as the 1080p crop.
    cv::Mat stage4k, stage1080;
    cv::resize(view(cv::Point(800, 600), 3840, 2160), stage4k, cv::Size(1920, 1080), 0, 0, cv::INTER_AREA);
    stage1080 = view(cv::Point(800, 600), 1920, 1080);
    cv::absdiff(stage4k, stage1080, diff);
    QVERIFY(cv::mean(diff)[0] < 6.0);
}

void TestStageScene::featuresEverywhereWithoutRepeats()
{
    // Rich features wherever the stage goes, as the stitching search needs them.
    for (int s = 0; s < stepsPerCycle() / 2; s += 331) {
        const cv::Mat frame = render(s, kFieldWidth, kFieldHeight);
        cv::Ptr<cv::ORB> orb = cv::ORB::create(2000, 1.33f, 3, 31, 0, 2, cv::ORB::HARRIS_SCORE, 31, 9);
        std::vector<cv::KeyPoint> keypoints;
        cv::Mat descriptors;
        orb->detectAndCompute(frame, cv::noArray(), keypoints, descriptors);
        QVERIFY2(descriptors.rows > 1500, qPrintable(QString("step %1: %2").arg(s).arg(descriptors.rows)));
    }
    // A patch of the specimen matches at its own place and nowhere else: no period.
    cv::Mat grey;
    cv::cvtColor(specimen()(cv::Rect(2000, 1000, 1600, 1600)), grey, cv::COLOR_BGR2GRAY);
    const cv::Mat patch = grey(cv::Rect(700, 650, 320, 320));
    cv::Mat score;
    cv::matchTemplate(grey, patch, score, cv::TM_CCOEFF_NORMED);
    double best = 0.0;
    cv::Point at;
    cv::minMaxLoc(score, nullptr, &best, nullptr, &at);
    QCOMPARE(at, cv::Point(700, 650));
    cv::rectangle(score, cv::Rect(at - cv::Point(32, 32), cv::Size(65, 65)), cv::Scalar(-1), cv::FILLED);
    double second = 0.0;
    cv::Point secondAt;
    cv::minMaxLoc(score, nullptr, &second, nullptr, &secondAt);
    QVERIFY2(second < 0.5, qPrintable(QString("%1 at %2, %3").arg(second).arg(secondAt.x).arg(secondAt.y)));
}

void TestStageScene::sceneNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("known");
    QTest::addColumn<int>("scene");
    QTest::newRow("target") << "target" << true << int(VirtualScene::Target);
    QTest::newRow("focus") << "focus" << true << int(VirtualScene::Focus);
    QTest::newRow("stage") << "stage" << true << int(VirtualScene::Stage);
    QTest::newRow("flat") << "flat" << true << int(VirtualScene::Flat);
    QTest::newRow("unknown") << "stages" << false << int(VirtualScene::Target);
}

void TestStageScene::sceneNames()
{
    QFETCH(QString, name);
    QFETCH(bool, known);
    QFETCH(int, scene);
    VirtualScene found = VirtualScene::Target;
    QCOMPARE(virtualSceneFromName(name, found), known);
    QCOMPARE(int(found), scene);
    if (known)
        QCOMPARE(virtualSceneName(found), name);
    qputenv("ZELTORA_VIRTUAL_SCENE", (" " + name.toUpper() + " ").toUtf8());
    QCOMPARE(int(virtualSceneFromEnvironment()), scene);
    qunsetenv("ZELTORA_VIRTUAL_SCENE");
}

void TestStageScene::virtualCameraFrames()
{
    using std::chrono::milliseconds;
    // The camera shows step k from k steps' time on, and the flat field always.
    QCOMPARE(virtualSceneStepAt(VirtualScene::Stage, milliseconds(0)), 0);
    QCOMPARE(virtualSceneStepAt(VirtualScene::Stage, milliseconds(kStepMs - 1)), 0);
    QCOMPARE(virtualSceneStepAt(VirtualScene::Stage, milliseconds(37 * kStepMs)), 37);
    QCOMPARE(virtualSceneStepAt(VirtualScene::Stage, milliseconds(qint64(stepsPerCycle() + 2) * kStepMs)), 2);
    QCOMPARE(virtualSceneStepAt(VirtualScene::Flat, milliseconds(12345)), 0);
    QCOMPARE(cv::norm(renderVirtualScene(VirtualScene::Stage, 37, 1920, 1080), render(37, 1920, 1080), cv::NORM_INF),
             0.0);
    QCOMPARE(cv::norm(renderVirtualScene(VirtualScene::Flat, 5, 1920, 1080), renderFlat(1920, 1080), cv::NORM_INF),
             0.0);

    // Encoded frames: a step and the same step a cycle later are one picture.
    const auto first = virtualSceneFrame(VirtualScene::Stage, 37, RawFormat::Mjpeg, 1920, 1080);
    const auto again = virtualSceneFrame(VirtualScene::Stage, 37 + stepsPerCycle(), RawFormat::Mjpeg, 1920, 1080);
    QCOMPARE(first.get(), again.get());
    const cv::Mat decoded = cv::imdecode(*first, cv::IMREAD_COLOR);
    QCOMPARE(decoded.size(), cv::Size(1920, 1080));
    QVERIFY(cv::PSNR(decoded, render(37, 1920, 1080)) > 30.0);
    // A later step replaces it; the picture handed out stays valid.
    const auto later = virtualSceneFrame(VirtualScene::Stage, 38, RawFormat::Mjpeg, 1920, 1080);
    QVERIFY(later.get() != first.get());
    QCOMPARE(cv::imdecode(*first, cv::IMREAD_COLOR).size(), cv::Size(1920, 1080));
    const auto flat = virtualSceneFrame(VirtualScene::Flat, 99, RawFormat::Yuyv, 1920, 1080);
    QCOMPARE(flat->size(), std::size_t(1920 * 1080 * 2));
}

void TestStageScene::heldStepStandsStill()
{
    VirtualCaptureDevice device;
    QVERIFY(device.openModel(QStringLiteral("Q33")));
    device.setScene(VirtualScene::Stage);
    const CaptureMode mode = device.mode();
    // Far along the path: the running scene is nowhere near it for a while.
    const int held = 7 * (kPauseSteps + kMoveSteps) + 1;
    const auto picture = virtualSceneFrame(VirtualScene::Stage, held, mode.format, mode.width, mode.height);
    std::vector<std::uint8_t> buffer(CaptureDevice::kMaxFrameBytes);
    const auto shows = [&](const std::vector<std::uint8_t>& bytes) {
        int length = 0;
        // A paced read may time out between frames; the next one comes.
        for (int tries = 0; tries < 100 && length == 0; ++tries)
            device.readRawFrame(buffer.data(), buffer.size(), length);
        return std::size_t(length) == bytes.size() && std::equal(bytes.cbegin(), bytes.cend(), buffer.cbegin());
    };
    device.holdSceneStep(held);
    for (int i = 0; i < 3; ++i)
        QVERIFY(shows(*picture));
    // Let go, the scene runs on from where the time since opening has it.
    device.holdSceneStep(-1);
    QVERIFY(!shows(*picture));
}

QTEST_MAIN(TestStageScene)
#include "tst_stagescene.moc"
