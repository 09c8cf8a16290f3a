#include "ShiftVotes.h"
#include "StageScene.h"
#include "TestDataFolder.h"
#include "ThreadPinJie.h"

#include <QImage>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QtTest>

#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>

Q_DECLARE_METATYPE(cv::Point)
Q_DECLARE_METATYPE(cv::Rect)

namespace {

constexpr int kW = stagescene::kFieldWidth;
constexpr int kH = stagescene::kFieldHeight;

// The lens's gains over a frame, as a flat-field reference would measure them.
const cv::Mat& lensGains()
{
    static const cv::Mat gains = [] {
        cv::Mat g(kH, kW, CV_32FC3);
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x)
                g.at<cv::Vec3f>(y, x) = cv::Vec3f::all(float(stagescene::vignetteGain(x, y, kW, kH)));
        }
        return g;
    }();
    return gains;
}

// A stage frame as the stitching page gets it: RGB, the top-left at pos of
// the specimen; flattened when a flat-field correction is armed. Made once per
// position, key and flattening, since many cases ask for the same ones (the
// flattening takes full-size float pictures). Shared: clone before writing.
cv::Mat stageFrame(cv::Point pos, std::uint32_t key, double scale = 1.0, bool flattened = false)
{
    static std::map<std::tuple<int, int, std::uint32_t, bool>, cv::Mat> made;
    cv::Mat& rgb = made[std::make_tuple(pos.x, pos.y, key, flattened)];
    if (rgb.empty()) {
        cv::cvtColor(stagescene::frameAt(pos, kW, kH, key), rgb, cv::COLOR_BGR2RGB);
        if (flattened) {
            cv::Mat f;
            rgb.convertTo(f, CV_32FC3);
            cv::divide(f, lensGains(), f);
            f.convertTo(rgb, CV_8UC3);
        }
    }
    if (scale == 1.0)
        return rgb;
    cv::Mat scaled;
    cv::resize(rgb, scaled, cv::Size(), scale, scale, cv::INTER_AREA);
    return scaled;
}

bool found(int result)
{
    return result == 2 || result == 3;
}

int descriptorCount(const cv::Mat& picture, int budget)
{
    cv::Ptr<cv::ORB> orb = cv::ORB::create(budget, 1.33f, 3, 31, 0, 2, cv::ORB::HARRIS_SCORE, 31, 9);
    std::vector<cv::KeyPoint> keypoints;
    cv::Mat descriptors;
    orb->detect(picture, keypoints);
    orb->compute(picture, keypoints, descriptors);
    return descriptors.rows;
}

// Runs one search to its end signal.
ShiftSearch find(ThreadPinJie& worker, const cv::Mat& a, const cv::Mat& b, bool precise, int shiftX = 0,
                 int shiftY = 0, const QVector<ShiftVote>& votes = {})
{
    QSignalSpy done(&worker, &ThreadPinJie::startFindFinish);
    if (!worker.startFind(a, b, precise, shiftX, shiftY, votes))
        return ShiftSearch{-1, 0, 0, {}, {}};
    if (!done.wait(120000))
        return ShiftSearch{-2, 0, 0, {}, {}};
    return worker.lastResult();
}

ShiftSearch findMax(ThreadPinJie& worker, const cv::Mat& canvas, const cv::Mat& frame, bool precise, int shiftX = 0,
                    int shiftY = 0, const QVector<ShiftVote>& votes = {})
{
    QSignalSpy done(&worker, &ThreadPinJie::startFindMaxFinish);
    if (!worker.startFindMax(canvas, frame, precise, cv::Rect(0, 0, frame.cols, frame.rows), shiftX, shiftY, votes))
        return ShiftSearch{-1, 0, 0, {}, {}};
    if (!done.wait(240000))
        return ShiftSearch{-2, 0, 0, {}, {}};
    return worker.lastResult();
}

// The bin with the largest count, in whole pixels.
cv::Point2d bestBin(const QVector<ShiftVote>& votes)
{
    const auto best = std::max_element(votes.cbegin(), votes.cend(),
                                       [](const ShiftVote& a, const ShiftVote& b) { return a.count < b.count; });
    return best == votes.cend() ? cv::Point2d(-1e9, -1e9) : cv::Point2d(best->dx / 10.0, best->dy / 10.0);
}

bool sameVotes(const QVector<ShiftVote>& a, const QVector<ShiftVote>& b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (a[i].dx != b[i].dx || a[i].dy != b[i].dy || a[i].count != b[i].count)
            return false;
    }
    return true;
}

// A black canvas with flattened stage frames copied in at canvas = specimen position + origin.
cv::Mat stageCanvas(cv::Size size, cv::Point origin, const std::vector<cv::Point>& positions, double scale)
{
    cv::Mat canvas(size, CV_8UC3, cv::Scalar::all(0));
    std::uint32_t key = 100;
    for (const cv::Point& p : positions) {
        const cv::Mat frame = stageFrame(p, key++, scale, true);
        const cv::Point at(int(std::lround((p.x + origin.x) * scale)), int(std::lround((p.y + origin.y) * scale)));
        const cv::Rect target = cv::Rect(at, frame.size()) & cv::Rect(cv::Point(), size);
        frame(cv::Rect(target.tl() - at, target.size())).copyTo(canvas(target));
    }
    return canvas;
}

} // namespace

class TestThreadPinJie : public QObject
{
    Q_OBJECT

private slots:
    // Some cases expect the trace lines, which are off by default.
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("zeltora.debug=true")); }
    void init();
    void offsetSearch_data();
    void offsetSearch();
    void featurelessLeavesEverythingAlone_data();
    void featurelessLeavesEverythingAlone();
    void descriptorGate();
    void relocation_data();
    void relocation();
    void relocationVotesAreBothRunsSummed();
    void agreementOfTwoRuns();
    void secondStartRefused();
    void endSignalsOnOwnersThread();
    void wrappedPicturesAreCopied();
    void reusedFeaturesGiveTheSameResults();
    void destruction();

private:
    std::unique_ptr<TestDataFolder> m_folder;
};

void TestThreadPinJie::init()
{
    m_folder = std::make_unique<TestDataFolder>();
}

void TestThreadPinJie::offsetSearch_data()
{
    QTest::addColumn<cv::Point>("move"); // where the frame lies against the reference
    QTest::addColumn<bool>("sameNoise");
    QTest::addColumn<bool>("precise");
    QTest::addColumn<int>("result");

    QTest::newRow("identical pictures") << cv::Point(0, 0) << true << true << 2;
    QTest::newRow("identical pictures, fast") << cv::Point(0, 0) << true << false << 2;
    QTest::newRow("still, new noise") << cv::Point(0, 0) << false << true << 2;
    QTest::newRow("content 100 px left") << cv::Point(100, 0) << false << true << 3;
    QTest::newRow("content 100 px left, fast") << cv::Point(100, 0) << false << false << 3;
    QTest::newRow("diagonal") << cv::Point(-170, 95) << false << true << 3;
    QTest::newRow("a hop along a row") << cv::Point(stagescene::kHopX, 0) << false << true << 3;
    QTest::newRow("a hop down") << cv::Point(0, stagescene::kHopY) << false << true << 3;
    QTest::newRow("30 px: hardly moved") << cv::Point(30, -30) << false << true << 2;
    QTest::newRow("31 px: moved") << cv::Point(31, 0) << false << true << 3;
}

void TestThreadPinJie::offsetSearch()
{
    QFETCH(cv::Point, move);
    QFETCH(bool, sameNoise);
    QFETCH(bool, precise);
    QFETCH(int, result);

    const cv::Point origin(2100, 1300);
    const cv::Mat reference = stageFrame(origin, 1);
    const cv::Mat frame = stageFrame(origin + move, sameNoise ? 1 : 2);
    ThreadPinJie worker;
    const ShiftSearch s = find(worker, reference, frame, precise, 7, 8);
    QCOMPARE(s.result, result);
    // Content at (x, y) of the reference lies at (x - move) in the frame.
    QVERIFY2(std::abs(s.shiftX + move.x) <= 1 && std::abs(s.shiftY + move.y) <= 1,
             qPrintable(QString("%1, %2").arg(s.shiftX).arg(s.shiftY)));
    const cv::Point2d best = bestBin(s.votes);
    QVERIFY(std::abs(best.x + move.x) <= 1.0 && std::abs(best.y + move.y) <= 1.0);
    if (sameNoise)
        QCOMPARE(best, cv::Point2d(0, 0));
    // The relocation's rectangle is not the fast search's business.
    QCOMPARE(s.rect, cv::Rect());
}

void TestThreadPinJie::featurelessLeavesEverythingAlone_data()
{
    QTest::addColumn<bool>("greyReference");
    QTest::addColumn<bool>("relocation");
    QTest::newRow("grey frame") << false << false;
    QTest::newRow("grey reference") << true << false;
    QTest::newRow("grey frame, relocation") << false << true;
    QTest::newRow("grey canvas, relocation") << true << true;
}

void TestThreadPinJie::featurelessLeavesEverythingAlone()
{
    QFETCH(bool, greyReference);
    QFETCH(bool, relocation);
    const cv::Mat grey(kH, kW, CV_8UC3, cv::Scalar::all(128));
    const cv::Mat rich = stageFrame(cv::Point(500, 500), 1);
    // A relocation searches a canvas of several frames.
    const cv::Mat greyCanvas(2 * kH, 2 * kW, CV_8UC3, cv::Scalar::all(128));
    const cv::Mat richCanvas = stageCanvas(cv::Size(2 * kW, 2 * kH), cv::Point(0, 0), {{0, 0}, {kW, kH}}, 1.0);
    const QVector<ShiftVote> votes{{123, -45, 6}, {120, -40, 2}};
    ThreadPinJie worker;
    const ShiftSearch s = relocation ? findMax(worker, greyReference ? greyCanvas : richCanvas,
                                               greyReference ? rich : grey, true, 123, -45, votes)
                                     : find(worker, greyReference ? grey : rich, greyReference ? rich : grey, true,
                                            123, -45, votes);
    QCOMPARE(s.result, 0);
    QCOMPARE(s.shiftX, 123);
    QCOMPARE(s.shiftY, -45);
    QVERIFY(sameVotes(s.votes, votes));
    if (relocation)
        QCOMPARE(s.rect, cv::Rect(0, 0, kW, kH));
}

void TestThreadPinJie::descriptorGate()
{
    // A stage frame faded towards grey: the fainter, the fewer corners. Find
    // the faintest fades that give 100 and 101 descriptors.
    const cv::Mat rich = stageFrame(cv::Point(1500, 900), 3);
    const cv::Mat grey(kH, kW, CV_8UC3, cv::Scalar::all(128));
    auto faded = [&](double strength) {
        cv::Mat frame;
        cv::addWeighted(rich, strength, grey, 1.0 - strength, 0.0, frame);
        return frame;
    };
    auto faintestWith = [&](int count) {
        double lo = 0.0, hi = 0.5;
        for (int i = 0; i < 24; ++i) {
            const double mid = (lo + hi) / 2;
            (descriptorCount(faded(mid), 2000) < count ? lo : hi) = mid;
        }
        return descriptorCount(faded(hi), 2000) == count ? hi : -1.0;
    };
    const double at100 = faintestWith(100), at101 = faintestWith(101);
    if (at100 < 0 || at101 < 0)
        QSKIP("no fade gives exactly 100 and 101 descriptors");
    ThreadPinJie worker;
    // 100 is too few, on either side.
    QCOMPARE(find(worker, rich, faded(at100), true, 5, 6).result, 0);
    QCOMPARE(find(worker, faded(at100), rich, true, 5, 6).result, 0);
    // 101 is enough to go on to the vote.
    QVERIFY(find(worker, rich, faded(at101), true, 5, 6).result > 0);
    QVERIFY(find(worker, faded(at101), rich, true, 5, 6).result > 0);
}

void TestThreadPinJie::relocation_data()
{
    QTest::addColumn<bool>("precise");
    QTest::addColumn<cv::Point>("origin");  // canvas position of specimen (0, 0), in full-size pixels
    QTest::addColumn<cv::Point>("frameAt"); // specimen position of the frame to find
    QTest::addColumn<cv::Point>("clamped"); // the region's corner where the frame sticks out, else -1
    QTest::newRow("inside, precise") << true << cv::Point(300, 400) << cv::Point(650, 430) << cv::Point(-1, -1);
    QTest::newRow("inside, fast") << false << cv::Point(300, 400) << cv::Point(650, 430) << cv::Point(-1, -1);
    QTest::newRow("beyond the top left") << true << cv::Point(-240, -170) << cv::Point(0, 0) << cv::Point(0, 0);
    QTest::newRow("beyond the right") << true << cv::Point(0, 0) << cv::Point(3000 - kW + 300, 700)
                                      << cv::Point(3000 - kW, -1);
    QTest::newRow("beyond the bottom, fast") << false << cv::Point(0, 0) << cv::Point(900, 2400 - kH + 220)
                                             << cv::Point(-1, 2400 - kH);
}

void TestThreadPinJie::relocation()
{
    QFETCH(bool, precise);
    QFETCH(cv::Point, origin);
    QFETCH(cv::Point, frameAt);
    QFETCH(cv::Point, clamped);
    // The fast algorithm stitches frames of half the size on a canvas half as large.
    const double scale = precise ? 1.0 : 0.5;
    const cv::Size size(int(3000 * scale), int(2400 * scale));
    const std::vector<cv::Point> placed{{0, 0}, {1500, 0}, {0, 1000}, {1500, 1000}, {700, 500}};
    const cv::Mat canvas = stageCanvas(size, origin, placed, scale);
    const cv::Mat frame = stageFrame(frameAt, 99, scale, true);
    const cv::Point truth(int(std::lround((frameAt.x + origin.x) * scale)),
                          int(std::lround((frameAt.y + origin.y) * scale)));

    ThreadPinJie worker;
    const ShiftSearch s = findMax(worker, canvas, frame, precise, 1, 2);
    QCOMPARE(s.result, 3);
    QCOMPARE(s.rect.size(), frame.size());
    QVERIFY(s.rect.x >= 0 && s.rect.y >= 0 && s.rect.br().x <= canvas.cols && s.rect.br().y <= canvas.rows);
    // The coarse stage is as good as its reduced pixels; where the frame
    // sticks out of the canvas, the region is clamped inside it.
    const int reduction = precise ? 8 : 4;
    if (clamped.x >= 0)
        QCOMPARE(s.rect.x, int(clamped.x * scale));
    else
        QVERIFY2(std::abs(s.rect.x - truth.x) <= 2 * reduction, qPrintable(QString::number(s.rect.x)));
    if (clamped.y >= 0)
        QCOMPARE(s.rect.y, int(clamped.y * scale));
    else
        QVERIFY2(std::abs(s.rect.y - truth.y) <= 2 * reduction, qPrintable(QString::number(s.rect.y)));
    // The fine votes put the frame at its place: region position minus the shift.
    const cv::Point2d best = bestBin(s.votes);
    QVERIFY2(std::abs(s.rect.x - best.x - truth.x) <= 1.0 && std::abs(s.rect.y - best.y - truth.y) <= 1.0,
             qPrintable(QString("%1, %2").arg(s.rect.x - best.x).arg(s.rect.y - best.y)));
}

void TestThreadPinJie::relocationVotesAreBothRunsSummed()
{
    const cv::Mat canvas = stageCanvas(cv::Size(3400, 2600), cv::Point(200, 200),
                                       {{0, 0}, {1400, 0}, {0, 1300}, {1400, 1300}}, 1.0);
    const cv::Mat frame = stageFrame(cv::Point(900, 700), 55, 1.0, true);
    ThreadPinJie worker;
    const ShiftSearch located = findMax(worker, canvas, frame, true);
    QCOMPARE(located.result, 3);
    // One fast search of the same region against the frame: the same features, one run.
    ThreadPinJie single;
    const ShiftSearch once = find(single, canvas(located.rect), frame, true);
    QVERIFY(found(once.result));
    QCOMPARE(located.votes.size(), once.votes.size());
    for (int i = 0; i < once.votes.size(); ++i) {
        QCOMPARE(located.votes[i].dx, once.votes[i].dx);
        QCOMPARE(located.votes[i].dy, once.votes[i].dy);
        QCOMPARE(located.votes[i].count, 2 * once.votes[i].count);
    }
    QCOMPARE(located.shiftX, once.shiftX);
    QCOMPARE(located.shiftY, once.shiftY);
}

void TestThreadPinJie::agreementOfTwoRuns()
{
    const QVector<ShiftVote> first{{10, 0, 5}, {11, 0, 2}, {-3, 4, 1}, {10, 1, 3}};
    const QVector<ShiftVote> second{{10, 1, 4}, {10, 0, 6}, {99, 99, 9}};
    const QVector<ShiftVote> both = shiftvotes::agreed(first, second);
    QVERIFY(sameVotes(both, {{10, 0, 11}, {10, 1, 7}}));
    // Nothing in common is no agreement: the relocation then reports 1, not a location.
    QVERIFY(shiftvotes::agreed(first, {{99, 99, 9}}).isEmpty());
    QVERIFY(shiftvotes::agreed({}, second).isEmpty());
}

void TestThreadPinJie::secondStartRefused()
{
    const cv::Mat a = stageFrame(cv::Point(800, 800), 1), b = stageFrame(cv::Point(900, 800), 2);
    const cv::Mat c = stageFrame(cv::Point(400, 400), 3);
    ThreadPinJie worker;
    QSignalSpy fast(&worker, &ThreadPinJie::startFindFinish);
    QSignalSpy relocate(&worker, &ThreadPinJie::startFindMaxFinish);
    QVERIFY(!worker.isSearching());
    QVERIFY(worker.startFind(a, b, true, 0, 0, {}));
    QVERIFY(worker.isSearching());
    // Neither kind of search starts while one is in flight, whatever its inputs.
    QVERIFY(!worker.startFind(c, c, false, 1, 1, {}));
    QVERIFY(!worker.startFindMax(c, b, true, cv::Rect(0, 0, kW, kH), 0, 0, {}));
    QVERIFY(fast.wait(120000));
    QVERIFY(!worker.isSearching());
    QCOMPARE(fast.count(), 1);
    QCOMPARE(relocate.count(), 0);
    // The results are the first search's.
    QCOMPARE(worker.lastResult().result, 3);
    QVERIFY(std::abs(worker.lastResult().shiftX + 100) <= 1);
    // Once it has ended, the next one starts.
    QVERIFY(worker.startFind(a, a, true, 0, 0, {}));
    QVERIFY(fast.wait(120000));
    QCOMPARE(worker.lastResult().result, 2);
    QCOMPARE(fast.count(), 2);
}

void TestThreadPinJie::endSignalsOnOwnersThread()
{
    const cv::Mat a = stageFrame(cv::Point(1800, 1200), 1), b = stageFrame(cv::Point(1800, 1290), 2);
    ThreadPinJie worker;
    QThread* signalled = nullptr;
    bool searchingInSlot = true;
    ShiftSearch chained;
    int ends = 0;
    // The page starts the next search from the handling of the previous one's end.
    connect(&worker, &ThreadPinJie::startFindFinish, this, [&] {
        signalled = QThread::currentThread();
        searchingInSlot = worker.isSearching();
        if (++ends == 1)
            QVERIFY(worker.startFind(b, a, true, 0, 0, {}));
        else
            chained = worker.lastResult();
    });
    QVERIFY(worker.startFind(a, b, true, 0, 0, {}));
    QTRY_COMPARE_WITH_TIMEOUT(ends, 2, 240000);
    QCOMPARE(signalled, QThread::currentThread());
    QVERIFY(!searchingInSlot);
    // Swapped pictures: the opposite shift.
    QCOMPARE(chained.result, 3);
    QVERIFY(std::abs(chained.shiftY - 90) <= 1);
}

void TestThreadPinJie::wrappedPicturesAreCopied()
{
    // The page hands over matrices over its QImages' pixels; it may replace
    // those pictures while the search runs.
    const cv::Mat a = stageFrame(cv::Point(3000, 2000), 1), b = stageFrame(cv::Point(3000 - 120, 2000 + 40), 2);
    auto imageA = std::make_unique<QImage>(a.data, a.cols, a.rows, int(a.step), QImage::Format_RGB888);
    auto imageB = std::make_unique<QImage>(b.data, b.cols, b.rows, int(b.step), QImage::Format_RGB888);
    *imageA = imageA->copy();
    *imageB = imageB->copy();
    const cv::Mat wrapA(imageA->height(), imageA->width(), CV_8UC3, imageA->bits(), size_t(imageA->bytesPerLine()));
    const cv::Mat wrapB(imageB->height(), imageB->width(), CV_8UC3, imageB->bits(), size_t(imageB->bytesPerLine()));
    ThreadPinJie worker;
    QSignalSpy done(&worker, &ThreadPinJie::startFindFinish);
    QVERIFY(worker.startFind(wrapA, wrapB, true, 0, 0, {}));
    // Overwrite one, free the other: the worker must not read either.
    imageA->fill(Qt::gray);
    imageB.reset();
    QVERIFY(done.wait(120000));
    QCOMPARE(worker.lastResult().result, 3);
    QVERIFY(std::abs(worker.lastResult().shiftX - 120) <= 1 && std::abs(worker.lastResult().shiftY + 40) <= 1);
}

void TestThreadPinJie::reusedFeaturesGiveTheSameResults()
{
    // The page's sequence: the reference stays until a frame is placed, then
    // that frame becomes the reference. One worker remembers what it has seen;
    // fresh workers do every detection anew.
    std::vector<cv::Mat> frames;
    for (int i = 0; i < 4; ++i)
        frames.push_back(stageFrame(cv::Point(1000 + 110 * i, 600 + 30 * i), std::uint32_t(10 + i)));
    cv::Mat reference = frames[0].clone();
    struct Pair
    {
        cv::Mat a, b;
    };
    std::vector<Pair> pairs{{reference, frames[1]}, {reference, frames[2]}, {frames[2], frames[3]},
                            {frames[2], frames[3]}};
    ThreadPinJie remembering;
    for (const Pair& p : pairs) {
        ThreadPinJie fresh;
        const ShiftSearch again = find(remembering, p.a, p.b, true);
        const ShiftSearch anew = find(fresh, p.a, p.b, true);
        QVERIFY(found(anew.result));
        QCOMPARE(again.result, anew.result);
        QCOMPARE(again.shiftX, anew.shiftX);
        QCOMPARE(again.shiftY, anew.shiftY);
        QVERIFY(sameVotes(again.votes, anew.votes));
    }
    // The reference changed in place (shared pixels): seen before no more.
    cv::rectangle(reference, cv::Rect(0, 0, kW / 2, kH), cv::Scalar::all(0), cv::FILLED);
    ThreadPinJie fresh;
    const ShiftSearch again = find(remembering, reference, frames[1], true);
    const ShiftSearch anew = find(fresh, reference, frames[1], true);
    QCOMPARE(again.result, anew.result);
    QVERIFY(sameVotes(again.votes, anew.votes));
    // The same for pictures wrapped around a QImage's pixels, changed between two searches.
    QImage image(kW, kH, QImage::Format_RGB888);
    for (int y = 0; y < kH; ++y)
        std::memcpy(image.scanLine(y), frames[0].ptr(y), std::size_t(kW) * 3);
    const cv::Mat wrapped(kH, kW, CV_8UC3, image.bits(), std::size_t(image.bytesPerLine()));
    QVERIFY(found(find(remembering, wrapped, frames[1], true).result));
    image.fill(Qt::black);
    for (int y = kH / 3; y < kH; ++y)
        std::memcpy(image.scanLine(y), frames[0].ptr(y), std::size_t(kW) * 3);
    ThreadPinJie freshWrapped;
    const ShiftSearch wrappedAgain = find(remembering, wrapped, frames[1], true);
    const ShiftSearch wrappedAnew = find(freshWrapped, wrapped, frames[1], true);
    QCOMPARE(wrappedAgain.result, wrappedAnew.result);
    QVERIFY(sameVotes(wrappedAgain.votes, wrappedAnew.votes));
    // Another budget is another detection: fast after precise on the same pictures.
    ThreadPinJie freshFast;
    const ShiftSearch fastAgain = find(remembering, frames[2], frames[3], false);
    const ShiftSearch fastAnew = find(freshFast, frames[2], frames[3], false);
    QCOMPARE(fastAgain.result, fastAnew.result);
    QVERIFY(sameVotes(fastAgain.votes, fastAnew.votes));
}

void TestThreadPinJie::destruction()
{
    // Destroyed in the middle of a search, the worker waits for it instead of
    // taking the program down; no end signal comes.
    const cv::Mat a = stageFrame(cv::Point(100, 100), 1), b = stageFrame(cv::Point(200, 100), 2);
    int ends = 0;
    QTest::ignoreMessage(QtDebugMsg, "ThreadPinJie::~ThreadPinJie");
    {
        ThreadPinJie worker;
        connect(&worker, &ThreadPinJie::startFindFinish, this, [&ends] { ++ends; });
        QVERIFY(worker.startFind(a, b, true, 0, 0, {}));
    }
    QCoreApplication::processEvents();
    QCOMPARE(ends, 0);
}

QTEST_MAIN(TestThreadPinJie)
#include "tst_threadpinjie.moc"
