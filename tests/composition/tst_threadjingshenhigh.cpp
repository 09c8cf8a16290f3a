#include "FocusScene.h"
#include "FusionQuality.h"
#include "LiveFrame.h"
#include "LiveFusion.h"
#include "MessagePassing.h"
#include "TestDataFolder.h"
#include "ScaleContext.h"
#include "SweepFrames.h"
#include "ThreadJingShenHigh.h"
#include "UVCCamera.h"

#include <QSignalSpy>
#include <QtTest>

#include <opencv2/imgproc.hpp>

#include <cstring>
#include <memory>
#include <random>
#include <thread>

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

using livefusion::Accumulators;

namespace {

const cv::Mat& rgbFrame(int position, int width, int height)
{
    return sceneRgb(position, width, height);
}

// Offers a frame as a decoder thread does: from a thread of its own.
void offer(ThreadJingShenHigh& worker, const cv::Mat& rgb)
{
    std::thread decoder([&] { worker.feedFrame(rgb.data, rgb.cols, rgb.rows, LiveFrameRef()); });
    decoder.join();
}

int queued(ThreadJingShenHigh& worker)
{
    std::lock_guard<std::mutex> lock(worker.mutex());
    return worker.queuedFrames();
}

// The worker has measured its starting frame's tiles.
bool measuredStart(ThreadJingShenHigh& worker)
{
    std::lock_guard<std::mutex> lock(worker.mutex());
    return !worker.tileHistory().isEmpty();
}

// Tile values: the reference's 10 everywhere, with the given tiles at value.
std::vector<double> tiles(const QList<int>& raised, double value)
{
    std::vector<double> t(livefusion::kTileCount, 10.0);
    for (int i : raised)
        t[std::size_t(i)] = value;
    return t;
}

// A tiny frame that says which offer it came from.
cv::Mat marker(int id)
{
    return cv::Mat(2, 2, CV_8UC3, cv::Scalar::all(id));
}

// The blend rules for one pixel written out plainly (integer detail division,
// float sums), to hold the worker's vector code to.
struct Pixel
{
    float sum;
    int best;
    float sumY, sumCr, sumCb;
    int detail;
    int count;
    int outY, outCr, outCb;
};

void plainBlend(Pixel& p, int y, int cr, int cb, int blur, int weight, float meanY, const livefusion::Gains& g)
{
    if (p.sum == 0.0f && weight == 0)
        return;
    const int w = std::min(weight, 64);
    if (p.best <= 29) {
        const float q = float(w * w);
        p.sum += q;
        p.sumY += q * float(y);
        p.sumCr += q * float(cr);
        p.sumCb += q * float(cb);
        if (p.count <= 39)
            p.count += 1;
        if (w > p.best) {
            p.detail = (p.detail * p.best + (y - blur) * w) / (p.best + w);
            p.best = w;
        }
        const float c = float(p.count);
        const int base = int((p.sumY / p.sum - meanY) * (c / 32.0f) * g.contrast + meanY + 0.5f);
        p.outY = std::clamp(int(float(base) + c / 40.0f * float(p.detail) * g.sharpen), 0, 255);
        p.outCr = std::clamp(int(128.0f + (p.sumCr / p.sum - 128.0f) * (c / 32.0f) * g.saturation + 0.5f), 0, 255);
        p.outCb = std::clamp(int(128.0f + (p.sumCb / p.sum - 128.0f) * (c / 32.0f) * g.saturation + 0.5f), 0, 255);
    } else if (w >= p.best) {
        p.sum = float(w);
        p.sumY = float(w * y);
        p.sumCr = float(w * cr);
        p.sumCb = float(w * cb);
        p.count = 32;
        p.best = w;
        p.outY = y;
        p.outCr = cr;
        p.outCb = cb;
    }
}

void setPixel(Accumulators& acc, int x, const Pixel& p)
{
    acc.weightSum.at<float>(0, x) = p.sum;
    acc.bestWeight.at<uchar>(0, x) = uchar(p.best);
    acc.sumY.at<float>(0, x) = p.sumY;
    acc.sumCr.at<float>(0, x) = p.sumCr;
    acc.sumCb.at<float>(0, x) = p.sumCb;
    acc.detail.at<short>(0, x) = short(p.detail);
    acc.count.at<uchar>(0, x) = uchar(p.count);
    acc.outY.at<uchar>(0, x) = uchar(p.outY);
    acc.outCr.at<uchar>(0, x) = uchar(p.outCr);
    acc.outCb.at<uchar>(0, x) = uchar(p.outCb);
}

Pixel pixelAt(const Accumulators& acc, int r, int x)
{
    return Pixel{acc.weightSum.at<float>(r, x),  acc.bestWeight.at<uchar>(r, x), acc.sumY.at<float>(r, x),
                 acc.sumCr.at<float>(r, x),      acc.sumCb.at<float>(r, x),      acc.detail.at<short>(r, x),
                 acc.count.at<uchar>(r, x),      acc.outY.at<uchar>(r, x),       acc.outCr.at<uchar>(r, x),
                 acc.outCb.at<uchar>(r, x)};
}

bool samePixel(const Pixel& a, const Pixel& b)
{
    return a.sum == b.sum && a.best == b.best && a.sumY == b.sumY && a.sumCr == b.sumCr && a.sumCb == b.sumCb
           && a.detail == b.detail && a.count == b.count && a.outY == b.outY && a.outCr == b.outCr
           && a.outCb == b.outCb;
}

QByteArray describe(const Pixel& p)
{
    return QStringLiteral("S %1 best %2 sums %3/%4/%5 detail %6 count %7 out %8/%9/%10")
        .arg(double(p.sum)).arg(p.best).arg(double(p.sumY)).arg(double(p.sumCr)).arg(double(p.sumCb))
        .arg(p.detail).arg(p.count).arg(p.outY).arg(p.outCr).arg(p.outCb).toLatin1();
}

} // namespace

// The real-time fusion worker: the tile grid, the tile test and its queue
// rules, the per-pixel blend on crafted planes, frames of the wrong size,
// the camera sink, and the fused picture of the focus scene against its truth.
class TestThreadJingShenHigh : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void tileGeometry_data();
    void tileGeometry();
    void tileSharpnessCountsFirstChannelPerTile();
    void tileSharpnessMatchesPlainSteps_data();
    void tileSharpnessMatchesPlainSteps();
    void queueRules_data();
    void queueRules();
    void busyWorkerDropsFrames();
    void gateCopiesIntoBuffersMadeBeforehand();
    void sharedFrameKeptUntilFused_data();
    void sharedFrameKeptUntilFused();
    void fusedFrameRaisesReferenceWhenNextIsTaken();
    void blendRules_data();
    void blendRules();
    void counterStopsAtForty();
    void vectorBlendMatchesPlainRules_data();
    void vectorBlendMatchesPlainRules();
    void startMatchesPlainRules_data();
    void startMatchesPlainRules();
    void weightMapCoversOddSizes();
    void framesOfAnotherSizeRefused();
    void smallFramesGiveNoTiles();
    void sinkClearedByDetachAndDestructor();
    void fusedPictureBeatsEveryFrameAgainstTruth();

private:
    std::unique_ptr<TestDataFolder> m_folder;
};

void TestThreadJingShenHigh::init()
{
    m_folder = std::make_unique<TestDataFolder>();
    MessagePassing::instance();
}

void TestThreadJingShenHigh::cleanup()
{
    MessagePassing::instance()->setCamera(nullptr);
    m_folder.reset();
}

void TestThreadJingShenHigh::tileGeometry_data()
{
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QSize>("reduced");
    QTest::addColumn<QRect>("first");
    QTest::addColumn<QRect>("last");
    QTest::newRow("1080p: odd width lowered and centred")
        << QSize(1920, 1080) << QSize(240, 135) << QRect(8, 0, 14, 8) << QRect(8 + 15 * 14, 15 * 8, 14, 8);
    QTest::newRow("2160p: no offsets") << QSize(3840, 2160) << QSize(480, 270) << QRect(0, 0, 30, 16)
                                       << QRect(15 * 30, 15 * 16, 30, 16);
    QTest::newRow("720p: odd height lowered and centred")
        << QSize(1280, 720) << QSize(160, 90) << QRect(0, 13, 10, 4) << QRect(150, 13 + 60, 10, 4);
    QTest::newRow("both sides odd") << QSize(1000, 600) << QSize(125, 75) << QRect(14, 0, 6, 4)
                                    << QRect(14 + 90, 60, 6, 4);
    QTest::newRow("smallest with tiles") << QSize(256, 256) << QSize(32, 32) << QRect(0, 0, 2, 2)
                                         << QRect(30, 30, 2, 2);
    QTest::newRow("reduced side 31: none") << QSize(1920, 248) << QSize(240, 31) << QRect() << QRect();
    QTest::newRow("reduced side 16: none") << QSize(128, 1080) << QSize(16, 135) << QRect() << QRect();
}

void TestThreadJingShenHigh::tileGeometry()
{
    QFETCH(QSize, frame);
    QFETCH(QSize, reduced);
    QFETCH(QRect, first);
    QFETCH(QRect, last);
    const cv::Size small = livefusion::reducedSize(cv::Size(frame.width(), frame.height()));
    QCOMPARE(QSize(small.width, small.height), reduced);
    const livefusion::TileGrid grid = livefusion::tileGrid(small);
    QCOMPARE(grid.isEmpty(), first.isNull());

    // The measure agrees with the grid: 256 values or none.
    const cv::Mat picture(frame.height(), frame.width(), CV_8UC3, cv::Scalar(1, 2, 3));
    std::vector<double> values;
    livefusion::TileScratch scratch;
    livefusion::tileSharpness(picture, values, scratch);
    if (first.isNull()) {
        QVERIFY(values.empty());
        return;
    }
    QCOMPARE(int(values.size()), 256);
    auto rect = [](const cv::Rect& r) { return QRect(r.x, r.y, r.width, r.height); };
    QCOMPARE(rect(grid.tile(0)), first);
    QCOMPARE(rect(grid.tile(255)), last);
    QCOMPARE(rect(grid.tile(17)), first.translated(first.width(), first.height()));
}

void TestThreadJingShenHigh::tileSharpnessCountsFirstChannelPerTile()
{
    // A checkerboard of 8-pixel squares inside tile (3, 5) of a 1080p frame:
    // one reduced pixel a square. Tile 5 * 16 + 3 spans reduced x 50..63, y 40..47.
    auto board = [](int channel) {
        cv::Mat picture(1080, 1920, CV_8UC3, cv::Scalar::all(100));
        for (int y = 42 * 8; y < 46 * 8; ++y)
            for (int x = 52 * 8; x < 62 * 8; ++x)
                picture.at<cv::Vec3b>(y, x)[channel] = ((x / 8 + y / 8) % 2) ? 200 : 0;
        return picture;
    };
    std::vector<double> values;
    livefusion::TileScratch scratch;
    livefusion::tileSharpness(board(0), values, scratch);
    for (int i = 0; i < 256; ++i)
        QVERIFY2((values[std::size_t(i)] > 0.0) == (i == 5 * 16 + 3), qPrintable(QString::number(i)));
    livefusion::tileSharpness(board(1), values, scratch);
    QCOMPARE(*std::max_element(values.begin(), values.end()), 0.0);
}

void TestThreadJingShenHigh::tileSharpnessMatchesPlainSteps_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("channels");
    QTest::newRow("1080p colour") << QSize(1920, 1080) << 3;
    QTest::newRow("2160p colour") << QSize(3840, 2160) << 3;
    QTest::newRow("1080p luma") << QSize(1920, 1080) << 1;
    QTest::newRow("padded 1366 x 768") << QSize(1366, 768) << 3;
    QTest::newRow("sides not multiples of 8") << QSize(1029, 773) << 3;
    // 8k + 4 with k odd rounds up: the last reduced row and column lie on the edge.
    QTest::newRow("sides of 8k + 4") << QSize(284, 268) << 3;
    QTest::newRow("smallest with tiles") << QSize(256, 256) << 1;
}

// The tile test without a resize or a Sobel picture gives exactly what the
// plain steps give: reduce to one eighth (bilinear), take the first channel,
// Sobel dx = dy = 1 into unsigned 16 bits, mean over each tile.
void TestThreadJingShenHigh::tileSharpnessMatchesPlainSteps()
{
    QFETCH(QSize, size);
    QFETCH(int, channels);
    cv::Mat picture(size.height(), size.width(), CV_8UC(channels));
    cv::RNG(uint64(size.width() * 31 + channels)).fill(picture, cv::RNG::UNIFORM, 0, 256);
    // Smooth on the left, noise on the right: small responses as well as clipped ones.
    const cv::Rect left(0, 0, size.width() / 2, size.height());
    cv::GaussianBlur(picture(left), picture(left), cv::Size(), 6.0);

    cv::Mat reduced, first, sobel;
    cv::resize(picture, reduced, cv::Size(), 0.125, 0.125, cv::INTER_LINEAR);
    if (channels > 1)
        cv::extractChannel(reduced, first, 0);
    else
        first = reduced;
    cv::Mat direct;
    livefusion::reduceFirstChannel(picture, direct);
    QCOMPARE(direct.cols, first.cols);
    QCOMPARE(direct.rows, first.rows);
    QCOMPARE(cv::norm(direct, first, cv::NORM_INF), 0.0);

    cv::Sobel(first, sobel, CV_16U, 1, 1, 3, 1.0, 0.0, cv::BORDER_REFLECT_101);
    const livefusion::TileGrid grid = livefusion::tileGrid(first.size());
    std::vector<double> values;
    livefusion::TileScratch scratch;
    livefusion::tileSharpness(picture, values, scratch);
    QCOMPARE(int(values.size()), livefusion::kTileCount);
    for (int i = 0; i < livefusion::kTileCount; ++i)
        QCOMPARE(values[std::size_t(i)], cv::mean(sobel(grid.tile(i)))[0]);
}

void TestThreadJingShenHigh::queueRules_data()
{
    // Before the offer, frames wait in the queue: the last one improved the
    // tiles `lastTiles` to `lastValue` (reference 10 everywhere). The offer
    // improves `newTiles` to `newValue`.
    QTest::addColumn<int>("waiting");
    QTest::addColumn<QList<int>>("lastTiles");
    QTest::addColumn<double>("lastValue");
    QTest::addColumn<QList<int>>("newTiles");
    QTest::addColumn<double>("newValue");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("queueAfter");
    QTest::addColumn<bool>("lastReplaced");
    QTest::addColumn<bool>("room"); // a free frame buffer is left

    const QList<int> one{7};
    const QList<int> two{7, 8};
    const QList<int> three{7, 8, 9};
    QTest::newRow("1.2 times the reference is no improvement")
        << 0 << one << 20.0 << one << 12.0 << false << 0 << false << true;
    QTest::newRow("none improved, three waiting") << 3 << three << 20.0 << one << 12.0 << false << 3 << false << true;
    QTest::newRow("none waiting: any improved tile") << 0 << one << 20.0 << one << 12.01 << true << 1 << false << true;
    QTest::newRow("one waiting: any improved tile")
        << 1 << one << 20.0 << QList<int>{100} << 13.0 << true << 2 << false << true;
    QTest::newRow("two waiting: more gain supersedes the last")
        << 2 << two << 20.0 << two << 20.5 << true << 2 << true << true;
    QTest::newRow("two waiting: equal gain, three tiles grow the queue")
        << 2 << two << 20.0 << three << 20.0 << true << 3 << false << true;
    QTest::newRow("two waiting: less gain, two tiles rejected")
        << 2 << two << 20.0 << two << 19.0 << false << 2 << false << true;
    QTest::newRow("two waiting: other tiles only, gain 0 is no supersede")
        << 2 << two << 20.0 << QList<int>{50, 51} << 90.0 << false << 2 << false << true;
    QTest::newRow("two waiting: other tiles, three grow the queue")
        << 2 << two << 20.0 << QList<int>{50, 51, 52} << 90.0 << true << 3 << false << true;
    // Every buffer queued: the queue cannot grow, but a frame can still take the last one's place.
    QTest::newRow("no free buffer: one waiting, refused")
        << 1 << one << 20.0 << QList<int>{100} << 13.0 << false << 1 << false << false;
    QTest::newRow("no free buffer: three tiles cannot grow the queue")
        << 2 << two << 20.0 << three << 20.0 << false << 2 << false << false;
    QTest::newRow("no free buffer: more gain still supersedes the last")
        << 2 << two << 20.0 << two << 20.5 << true << 2 << true << false;
}

// The decisions are made with the worker's mutex held, as the decoder holds
// it, and without the worker thread: the queue stays as the rules leave it.
void TestThreadJingShenHigh::queueRules()
{
    QFETCH(int, waiting);
    QFETCH(QList<int>, lastTiles);
    QFETCH(double, lastValue);
    QFETCH(QList<int>, newTiles);
    QFETCH(double, newValue);
    QFETCH(bool, accepted);
    QFETCH(int, queueAfter);
    QFETCH(bool, lastReplaced);
    QFETCH(bool, room);

    ThreadJingShenHigh worker;
    std::lock_guard<std::mutex> lock(worker.mutex());
    worker.setTileReference(tiles({}, 10.0));
    // Earlier frames improved a tile of their own; the last one lastTiles.
    for (int i = 0; i < waiting; ++i) {
        const std::vector<double> t = i + 1 == waiting ? tiles(lastTiles, lastValue) : tiles({200 + i}, 30.0);
        QVERIFY(worker.tileDecision(t, worker.queuedFrames()));
        worker.enqueue(marker(i + 1));
    }
    QCOMPARE(worker.queuedFrames(), waiting);

    const std::vector<double> offered = tiles(newTiles, newValue);
    const bool took = worker.tileDecision(offered, worker.queuedFrames(), room);
    if (took)
        worker.enqueue(marker(99));
    QCOMPARE(took, accepted);
    // Only a frame the rules would take counts as refused for want of a buffer.
    QCOMPARE(worker.refusedFrames(), !room && !accepted ? 1 : 0);
    QCOMPARE(worker.queuedFrames(), queueAfter);
    // One vector for the start and one for each waiting frame.
    QCOMPARE(worker.tileHistory().size(), queueAfter + 1);
    if (accepted) {
        QCOMPARE(int(worker.queuedFrame(queueAfter - 1)->at<cv::Vec3b>(0, 0)[0]), 99);
        QVERIFY(worker.tileHistory().last() == offered);
    }
    if (waiting >= 2) {
        // The frame before the last stays in any case; the last only when not superseded.
        QCOMPARE(int(worker.queuedFrame(waiting - 2)->at<cv::Vec3b>(0, 0)[0]), waiting - 1);
        const int lastThere = int(worker.queuedFrame(waiting - 1)->at<cv::Vec3b>(0, 0)[0]);
        QCOMPARE(lastThere == waiting, !lastReplaced);
    }
    QVERIFY(worker.tileReference() == tiles({}, 10.0));
}

void TestThreadJingShenHigh::busyWorkerDropsFrames()
{
    ThreadJingShenHigh worker;
    QSignalSpy begun(MessagePassing::instance(), &MessagePassing::snapJingShenBeginSIGNAL);
    const cv::Mat frame = rgbFrame(0, 640, 360);
    worker.mutex().lock();
    offer(worker, frame);
    worker.mutex().unlock();
    QCOMPARE(queued(worker), 0);
    QCOMPARE(worker.frameSize(), QSize(-1, -1));
    QCOMPARE(begun.count(), 0);
    offer(worker, frame);
    QCOMPARE(queued(worker), 1);
    QCOMPARE(worker.frameSize(), QSize(640, 360));
    QTRY_COMPARE(begun.count(), 1);
    // Later frames overwrite the starting frame and begin nothing new.
    offer(worker, rgbFrame(3, 640, 360));
    QCOMPARE(queued(worker), 1);
    const cv::Mat shown = worker.displayImage();
    QCOMPARE(cv::norm(shown, rgbFrame(3, 640, 360), cv::NORM_INF), 0.0);
    QTest::qWait(20);
    QCOMPARE(begun.count(), 1);
}

// The page makes the starting frame's buffer when it attaches the worker to
// the camera, at the camera's frame size, and the worker makes the rest of the
// pool before it takes a frame: the decoder threads only copy into those.
void TestThreadJingShenHigh::gateCopiesIntoBuffersMadeBeforehand()
{
    const int width = 640, height = 360;
    UVCCamera camera;
    camera.m_nWidth = width;
    camera.m_nHeight = height;
    ThreadJingShenHigh worker;
    worker.attachTo(&camera);
    QCOMPARE(worker.buffersMade(), 1);
    offer(worker, rgbFrame(0, width, height));
    QCOMPARE(queued(worker), 1);
    QCOMPARE(worker.buffersMade(), 1);
    QVERIFY(worker.fuseStack());
    QTRY_VERIFY(measuredStart(worker));
    // The starting frame keeps its buffer until the start is made.
    QCOMPARE(worker.buffersMade(), 1 + ThreadJingShenHigh::kPoolFrames);

    // Up through the focus and back twice, several frames a position, offered
    // without waiting for the worker; the focus moves on once the worker has
    // taken them (the frames are made beforehand, so nothing else paces it).
    for (int step = 0; step < 2 * focusscene::stepsPerCycle(); ++step) {
        const cv::Mat frame = rgbFrame(focusscene::positionOfStep(step), width, height);
        for (int i = 0; i < 4; ++i) {
            offer(worker, frame);
            QVERIFY(queued(worker) <= ThreadJingShenHigh::kPoolFrames);
        }
        QTRY_COMPARE(queued(worker), 0);
    }
    QVERIFY(worker.fusedFrames() >= focusscene::kPositions - 1);
    QCOMPARE(worker.buffersMade(), 1 + ThreadJingShenHigh::kPoolFrames);
    worker.detachAndClear();
    QCOMPARE(camera.m_pJingShenHigh.load(), nullptr);
}

// A worker that has made its start from this frame and stopped: it takes no
// frame of the queue until it is continued.
void startStopped(ThreadJingShenHigh& worker, const cv::Mat& start)
{
    offer(worker, start);
    QVERIFY(worker.fuseStack());
    QTRY_VERIFY(measuredStart(worker));
    worker.stopFusion();
    worker.wait();
}

bool bothFree(LiveFramePool& pool)
{
    const LiveFrameRef first = pool.take();
    const LiveFrameRef second = pool.take();
    return first && second;
}

// The picture the fusion has shown once it fused its first frame after the start.
cv::Mat fusedOnce(ThreadJingShenHigh& worker)
{
    [&] {
        QVERIFY(worker.startFusion());
        QTRY_COMPARE(worker.fusedFrames(), 1);
    }();
    return worker.displayImage();
}

void TestThreadJingShenHigh::sharedFrameKeptUntilFused_data()
{
    QTest::addColumn<bool>("packed");
    QTest::newRow("packed RGB, read in place") << true;
    QTest::newRow("YUV 4:2:0, converted by the worker") << false;
}

// An accepted frame the camera shares is kept by reference, not copied: while
// it waits, the camera's pool cannot give it out again to be refilled with a
// later frame, and the fusion makes the same picture as from a copy. Once
// fused, the frame goes back to the pool.
void TestThreadJingShenHigh::sharedFrameKeptUntilFused()
{
    QFETCH(bool, packed);
    const int width = 640, height = 360;
    const cv::Mat start = rgbFrame(0, width, height);
    const cv::Mat sharper = rgbFrame(focusscene::kPositions - 1, width, height);

    // The camera's pool, one frame besides the shared one.
    std::shared_ptr<LiveFramePool> pool = LiveFramePool::create(2);
    LiveFrameRef shared = pool->take();
    cv::Mat seen = sharper.clone(); // the picture the decoder gives the gate
    if (packed) {
        QImage& image = shared->packed(width, height, false, LiveFrame::nextNumber());
        for (int y = 0; y < height; ++y)
            std::memcpy(image.scanLine(y), sharper.ptr(y), std::size_t(width) * 3);
    } else {
        QVERIFY(shared->allocate(AV_PIX_FMT_YUV420P, width, height, LiveFrame::nextNumber()));
        ScaleContext toYuv;
        const std::uint8_t* source[4] = {sharper.data};
        const int stride[4] = {int(sharper.step[0])};
        QVERIFY(sws_scale(toYuv.get(width, height, AV_PIX_FMT_RGB24, width, height, AV_PIX_FMT_YUV420P, SWS_BICUBIC),
                          source, stride, 0, height, shared->filling()->data, shared->filling()->linesize)
                > 0);
        ScaleContext toRgb;
        QVERIFY(shared->toRgb(toRgb, seen.data, int(seen.step[0]), width, height));
    }

    ThreadJingShenHigh worker;
    startStopped(worker, start);
    {
        std::lock_guard<std::mutex> lock(worker.mutex());
        QVERIFY(worker.sharpnessMap(seen, false, 0));
        worker.enqueue(shared, width, height);
        QCOMPARE(worker.queuedShared(0), shared.get());
    }
    // The camera lets go of its reference and reads on: the pool has only the
    // other frame, which is filled with something else.
    const LiveFrame* handed = shared.get();
    shared.reset();
    LiveFrameRef later = pool->take();
    QVERIFY(later);
    QVERIFY(later.get() != handed);
    QVERIFY(!pool->take());
    later->packed(width, height, false, LiveFrame::nextNumber()).fill(Qt::gray);
    later.reset();

    ThreadJingShenHigh copied;
    startStopped(copied, start);
    {
        std::lock_guard<std::mutex> lock(copied.mutex());
        QVERIFY(copied.sharpnessMap(seen, false, 0));
        copied.enqueue(seen);
    }
    const cv::Mat expected = fusedOnce(copied);
    const cv::Mat fused = fusedOnce(worker);
    QCOMPARE(fused.size(), expected.size());
    QCOMPARE(cv::norm(fused, expected, cv::NORM_INF), 0.0);
    // Both frames are free again once the worker is done with the shared one.
    QTRY_VERIFY(bothFree(*pool));
    QCOMPARE(pool->size(), 2);
}

void TestThreadJingShenHigh::fusedFrameRaisesReferenceWhenNextIsTaken()
{
    // A frame's own tile values count only once the frame after it is taken:
    // the same sharper frame is accepted twice, the third time refused.
    ThreadJingShenHigh worker;
    offer(worker, rgbFrame(0, 640, 360));
    QVERIFY(worker.fuseStack());
    QTRY_VERIFY(measuredStart(worker));
    const cv::Mat sharper = rgbFrame(6, 640, 360);
    for (int fused : {1, 2}) {
        offer(worker, sharper);
        QTRY_COMPARE(worker.fusedFrames(), fused);
        QTRY_COMPARE(queued(worker), 0);
    }
    offer(worker, sharper);
    QCOMPARE(queued(worker), 0);
    worker.stopFusion();
    QVERIFY(worker.wait(10000));
    QCOMPARE(worker.fusedFrames(), 2);
}

void TestThreadJingShenHigh::blendRules_data()
{
    // The pixel before, the frame's values there, the pixel after.
    QTest::addColumn<int>("best");
    QTest::addColumn<int>("weight");
    QTest::addColumn<float>("sum");
    QTest::addColumn<int>("bestAfter");
    QTest::addColumn<int>("countAfter");
    QTest::addColumn<float>("sumAfter");
    QTest::addColumn<bool>("frameTakesPixel");
    QTest::addColumn<bool>("unchanged");

    QTest::newRow("best 30, weight 30: replaced whole") << 30 << 30 << 900.0f << 30 << 32 << 30.0f << true << false;
    QTest::newRow("best 40, weight 200: capped at 64, replaced") << 40 << 200 << 1600.0f << 64 << 32 << 64.0f << true
                                                                 << false;
    QTest::newRow("best 30, weight 29: kept") << 30 << 29 << 900.0f << 30 << 34 << 900.0f << false << true;
    QTest::newRow("best 29, weight 30: soft blend") << 29 << 30 << 841.0f << 30 << 35 << 1741.0f << false << false;
    QTest::newRow("best 29, weight 10: soft blend") << 29 << 10 << 841.0f << 29 << 35 << 941.0f << false << false;
    QTest::newRow("never weighed, weight 0: kept") << 0 << 0 << 0.0f << 0 << 34 << 0.0f << false << true;
    QTest::newRow("never weighed, weight 5: soft blend") << 0 << 5 << 0.0f << 5 << 35 << 25.0f << false << false;
}

void TestThreadJingShenHigh::blendRules()
{
    QFETCH(int, best);
    QFETCH(int, weight);
    QFETCH(float, sum);
    QFETCH(int, bestAfter);
    QFETCH(int, countAfter);
    QFETCH(float, sumAfter);
    QFETCH(bool, frameTakesPixel);
    QFETCH(bool, unchanged);

    // One row of 11 pixels (8 through the vector path, 3 through the tail),
    // every one in the same state.
    const int n = 11;
    Accumulators acc;
    acc.create(cv::Size(n, 1));
    const Pixel before{sum, best, sum * 100.0f, sum * 140.0f, sum * 120.0f, -6, 34, 90, 141, 119};
    for (int x = 0; x < n; ++x)
        setPixel(acc, x, before);
    const cv::Mat y(1, n, CV_8U, cv::Scalar(180)), cr(1, n, CV_8U, cv::Scalar(150)), cb(1, n, CV_8U, cv::Scalar(100));
    const cv::Mat blur(1, n, CV_8U, cv::Scalar(170)), w(1, n, CV_8U, cv::Scalar(weight));
    livefusion::blendRows(acc, y, cr, cb, blur, w, 120.0f, livefusion::Gains(), cv::Range(0, 1));

    Pixel expected = before;
    plainBlend(expected, 180, 150, 100, 170, weight, 120.0f, livefusion::Gains());
    for (int x = 0; x < n; ++x) {
        const Pixel after = pixelAt(acc, 0, x);
        QVERIFY2(samePixel(after, expected), describe(after) + " != " + describe(expected));
        QCOMPARE(after.best, bestAfter);
        QCOMPARE(after.count, countAfter);
        QCOMPARE(after.sum, sumAfter);
        if (frameTakesPixel) {
            QCOMPARE(after.outY, 180);
            QCOMPARE(after.outCr, 150);
            QCOMPARE(after.outCb, 100);
            QCOMPARE(after.detail, -6);
        }
        if (unchanged) {
            QCOMPARE(after.outY, before.outY);
            QCOMPARE(after.sumY, before.sumY);
        }
    }
}

void TestThreadJingShenHigh::counterStopsAtForty()
{
    // A soft-blended pixel: the counter climbs 32 .. 40 and stays; once its
    // best weight passes 29 only a replacement changes it, back to 32.
    Accumulators acc;
    acc.create(cv::Size(9, 1));
    for (int x = 0; x < 9; ++x)
        setPixel(acc, x, Pixel{100.0f, 10, 10000.0f, 12800.0f, 12800.0f, 4, 32, 100, 128, 128});
    const cv::Mat y(1, 9, CV_8U, cv::Scalar(100)), c(1, 9, CV_8U, cv::Scalar(128)), blur(1, 9, CV_8U, cv::Scalar(96));
    const cv::Mat soft(1, 9, CV_8U, cv::Scalar(10));
    QList<int> counts;
    for (int i = 0; i < 10; ++i) {
        livefusion::blendRows(acc, y, c, c, blur, soft, 100.0f, livefusion::Gains(), cv::Range(0, 1));
        counts << acc.count.at<uchar>(0, 8);
    }
    QCOMPARE(counts, (QList<int>{33, 34, 35, 36, 37, 38, 39, 40, 40, 40}));
    // Luma 100 at the mean: only the detail adds, by counter / 40 at gain 1.
    QCOMPARE(int(acc.outY.at<uchar>(0, 3)), 104);
    const cv::Mat sharp(1, 9, CV_8U, cv::Scalar(30));
    livefusion::blendRows(acc, y, c, c, blur, sharp, 100.0f, livefusion::Gains(), cv::Range(0, 1));
    QCOMPARE(int(acc.bestWeight.at<uchar>(0, 0)), 30);
    QCOMPARE(int(acc.count.at<uchar>(0, 0)), 40);
    livefusion::blendRows(acc, y, c, c, blur, sharp, 100.0f, livefusion::Gains(), cv::Range(0, 1));
    QCOMPARE(int(acc.count.at<uchar>(0, 0)), 32);
    QCOMPARE(acc.weightSum.at<float>(0, 0), 30.0f);
}

void TestThreadJingShenHigh::vectorBlendMatchesPlainRules_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<float>("contrast");
    QTest::addColumn<float>("sharpen");
    QTest::addColumn<float>("saturation");
    QTest::newRow("gains 1, width 8") << 8 << 1.0f << 1.0f << 1.0f;
    QTest::newRow("gains 2, width 37") << 37 << 2.0f << 2.0f << 2.0f;
    QTest::newRow("mixed gains, width 1001") << 1001 << 1.5f << 1.0f << 1.2509804f;
}

// Random states and frames through blendRows against the plain rules, value by value.
void TestThreadJingShenHigh::vectorBlendMatchesPlainRules()
{
    QFETCH(int, width);
    QFETCH(float, contrast);
    QFETCH(float, sharpen);
    QFETCH(float, saturation);
    const int rows = 5;
    std::mt19937 random{std::uint32_t(width)};
    auto pick = [&random](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };

    Accumulators acc;
    acc.create(cv::Size(width, rows));
    std::vector<Pixel> expected;
    cv::Mat y(rows, width, CV_8U), cr(rows, width, CV_8U), cb(rows, width, CV_8U), blur(rows, width, CV_8U),
        weight(rows, width, CV_8U);
    const livefusion::Gains gains{contrast, sharpen, saturation};
    for (int r = 0; r < rows; ++r) {
        for (int x = 0; x < width; ++x) {
            const int best = pick(0, 6) == 0 ? 0 : pick(0, 64);
            const float sum = best == 0 && pick(0, 1) ? 0.0f : float(pick(1, 40000));
            Pixel p{sum, best, sum * float(pick(0, 255)), sum * float(pick(0, 255)), sum * float(pick(0, 255)),
                    pick(-255, 255), pick(32, 40), pick(0, 255), pick(0, 255), pick(0, 255)};
            acc.weightSum.at<float>(r, x) = p.sum;
            acc.bestWeight.at<uchar>(r, x) = uchar(p.best);
            acc.sumY.at<float>(r, x) = p.sumY;
            acc.sumCr.at<float>(r, x) = p.sumCr;
            acc.sumCb.at<float>(r, x) = p.sumCb;
            acc.detail.at<short>(r, x) = short(p.detail);
            acc.count.at<uchar>(r, x) = uchar(p.count);
            acc.outY.at<uchar>(r, x) = uchar(p.outY);
            acc.outCr.at<uchar>(r, x) = uchar(p.outCr);
            acc.outCb.at<uchar>(r, x) = uchar(p.outCb);
            y.at<uchar>(r, x) = uchar(pick(0, 255));
            cr.at<uchar>(r, x) = uchar(pick(0, 255));
            cb.at<uchar>(r, x) = uchar(pick(0, 255));
            blur.at<uchar>(r, x) = uchar(pick(0, 255));
            weight.at<uchar>(r, x) = uchar(pick(0, 3) == 0 ? 0 : pick(0, 255));
            plainBlend(p, y.at<uchar>(r, x), cr.at<uchar>(r, x), cb.at<uchar>(r, x), blur.at<uchar>(r, x),
                       weight.at<uchar>(r, x), 117.3f, gains);
            expected.push_back(p);
        }
    }
    livefusion::blendRows(acc, y, cr, cb, blur, weight, 117.3f, gains, cv::Range(0, rows));
    for (int r = 0; r < rows; ++r) {
        for (int x = 0; x < width; ++x) {
            const Pixel& want = expected[std::size_t(r * width + x)];
            const Pixel got = pixelAt(acc, r, x);
            QVERIFY2(samePixel(got, want), QByteArray::number(r) + "," + QByteArray::number(x) + ": " + describe(got)
                                               + " != " + describe(want));
        }
    }
}

void TestThreadJingShenHigh::startMatchesPlainRules_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("cut");
    QTest::newRow("width 37") << 37 << false;
    QTest::newRow("width 1001, planes cut from wider ones") << 1001 << true;
}

// The running picture started from random planes, value by value against the
// plain rule: weight capped at 64 as the best, its square as the sum, the
// planes weighed by it, the detail luma minus blur, the frame shown as it is.
void TestThreadJingShenHigh::startMatchesPlainRules()
{
    QFETCH(int, width);
    QFETCH(bool, cut);
    const int rows = 5;
    cv::RNG random(static_cast<std::uint64_t>(width));
    auto plane = [&](int lo, int hi) {
        cv::Mat whole(rows, width + (cut ? 9 : 0), CV_8U);
        random.fill(whole, cv::RNG::UNIFORM, lo, hi);
        return cut ? whole.colRange(5, 5 + width) : whole;
    };
    const cv::Mat y = plane(0, 256), cr = plane(0, 256), cb = plane(0, 256), blur = plane(0, 256),
                  weight = plane(0, 256);
    Accumulators acc;
    livefusion::startAccumulators(acc, y, cr, cb, blur, weight);
    for (int r = 0; r < rows; ++r) {
        for (int x = 0; x < width; ++x) {
            const int w = std::min<int>(weight.at<uchar>(r, x), 64);
            const float q = float(w * w);
            const Pixel want{q,
                             w,
                             q * float(y.at<uchar>(r, x)),
                             q * float(cr.at<uchar>(r, x)),
                             q * float(cb.at<uchar>(r, x)),
                             int(y.at<uchar>(r, x)) - int(blur.at<uchar>(r, x)),
                             32,
                             y.at<uchar>(r, x),
                             cr.at<uchar>(r, x),
                             cb.at<uchar>(r, x)};
            const Pixel got = pixelAt(acc, r, x);
            if (!samePixel(got, want))
                QFAIL(QByteArray::number(r) + "," + QByteArray::number(x) + ": " + describe(got) + " != " + describe(want));
        }
    }
}

void TestThreadJingShenHigh::weightMapCoversOddSizes()
{
    // 1366 x 767 does not divide by eight: the map still covers every pixel.
    cv::Mat y(767, 1366, CV_8U, cv::Scalar(90));
    cv::Mat right = y.colRange(683, 1366);
    cv::randu(right, 0, 255);
    cv::Mat blur, weight;
    livefusion::WeightScratch scratch;
    livefusion::focusWeightMap(y, 3, blur, weight, scratch);
    QCOMPARE(weight.size(), y.size());
    QCOMPARE(weight.type(), CV_8U);
    // Flat where the plane is flat, strong where it is textured.
    QCOMPARE(cv::countNonZero(weight.colRange(0, 600)), 0);
    QVERIFY(cv::mean(weight.colRange(800, 1366))[0] > 30.0);
}

void TestThreadJingShenHigh::framesOfAnotherSizeRefused()
{
    ThreadJingShenHigh worker;
    const cv::Mat start = rgbFrame(0, 640, 360);
    offer(worker, start);
    // Until the fusion starts, a frame of another size neither replaces the
    // starting frame nor is copied over it.
    const cv::Mat other = rgbFrame(6, 480, 270);
    offer(worker, other);
    QCOMPARE(worker.frameSize(), QSize(640, 360));
    QCOMPARE(cv::norm(worker.displayImage(), start, cv::NORM_INF), 0.0);
    QVERIFY(worker.fuseStack());
    QTRY_VERIFY(measuredStart(worker));
    // Running: the sharper frame of another size is not queued either.
    const cv::Mat big = rgbFrame(6, 1280, 720);
    for (int i = 0; i < 3; ++i) {
        offer(worker, other);
        offer(worker, big);
    }
    QCOMPARE(queued(worker), 0);
    offer(worker, rgbFrame(6, 640, 360));
    QTRY_COMPARE(worker.fusedFrames(), 1);
    worker.stopFusion();
    QVERIFY(worker.wait(10000));
    QCOMPARE(worker.displayImage().size(), cv::Size(640, 360));
}

void TestThreadJingShenHigh::smallFramesGiveNoTiles()
{
    // One eighth of 200 x 200 has sides of 25: no tiles, every frame refused,
    // the picture stays the starting frame.
    ThreadJingShenHigh worker;
    offer(worker, rgbFrame(0, 200, 200));
    QVERIFY(worker.fuseStack());
    QTRY_VERIFY(measuredStart(worker));
    {
        std::lock_guard<std::mutex> lock(worker.mutex());
        QVERIFY(worker.tileReference().empty());
    }
    for (int p = 1; p < focusscene::kPositions; ++p)
        offer(worker, rgbFrame(p, 200, 200));
    QCOMPARE(queued(worker), 0);
    worker.stopFusion();
    QVERIFY(worker.wait(10000));
    QCOMPARE(worker.fusedFrames(), 0);
    // Through YCrCb and back: within a step of the starting frame.
    QVERIFY(cv::norm(worker.displayImage(), rgbFrame(0, 200, 200), cv::NORM_INF) <= 2.0);
}

void TestThreadJingShenHigh::sinkClearedByDetachAndDestructor()
{
    UVCCamera attached;
    UVCCamera current;
    MessagePassing::instance()->setCamera(&current);
    {
        ThreadJingShenHigh worker;
        worker.attachTo(&attached);
        QCOMPARE(attached.m_pJingShenHigh.load(), static_cast<FusionSink*>(&worker));
        worker.detachAndClear();
        QCOMPARE(attached.m_pJingShenHigh.load(), nullptr);
        worker.attachTo(&attached);
        current.m_pJingShenHigh.store(&worker);
    }
    // The page (and the worker) went while a camera still pointed at it.
    QCOMPARE(attached.m_pJingShenHigh.load(), nullptr);
    QCOMPARE(current.m_pJingShenHigh.load(), nullptr);
}

void TestThreadJingShenHigh::fusedPictureBeatsEveryFrameAgainstTruth()
{
    const int width = 960, height = 540;
    const cv::Mat truth = scenePicture(0, width, height).allInFocus;
    ThreadJingShenHigh worker;
    offer(worker, rgbFrame(0, width, height));
    QVERIFY(worker.fuseStack());
    QTRY_VERIFY(measuredStart(worker));
    double bestInput = 0.0;
    // Up through the focus and back, each position for a few frames, as the
    // operator turns the focus; the worker keeps up between frames.
    for (int step = 0; step <= focusscene::stepsPerCycle(); ++step) {
        const int position = focusscene::positionOfStep(step);
        bestInput = std::max(bestInput, fusionquality::sharpness(scenePicture(position, width, height).frame, truth));
        for (int i = 0; i < 3; ++i) {
            offer(worker, sceneRgb(position, width, height));
            QTRY_COMPARE_WITH_TIMEOUT(queued(worker), 0, 20000);
        }
    }
    worker.stopFusion();
    QVERIFY(worker.wait(10000));
    cv::Mat fused;
    cv::cvtColor(worker.displayImage(), fused, cv::COLOR_RGB2BGR);
    const double score = fusionquality::sharpness(fused, truth);
    qInfo() << "fused frames" << worker.fusedFrames() << "sharpness" << score << "best frame" << bestInput;
    QVERIFY(worker.fusedFrames() >= focusscene::kPositions - 1);
    QVERIFY2(score > bestInput + 0.05, qPrintable(QStringLiteral("%1 vs %2").arg(score).arg(bestInput)));
}

QTEST_MAIN(TestThreadJingShenHigh)
#include "tst_threadjingshenhigh.moc"
