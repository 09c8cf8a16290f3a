#include "CameraRig.h"
#include "DecodedFrame.h"
#include "LiveFrames.h"
#include "MessagePassing.h"
#include "ScaleContext.h"
#include "TestDataFolder.h"
#include "VideoRecorder.h"

#include <QPointer>
#include <QtTest>

#include <opencv2/core.hpp>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
}

namespace {

// A recorder that records nothing: counts the frames it is given and ends its
// loop (state -2) once asked to stop.
class FakeRecorder : public VideoRecorder
{
public:
    bool startRecord(const QString& path) override
    {
        m_strPath = path;
        m_nState.store(-1);
        return m_bSpace;
    }
    void setFrameMat(const cv::Mat& rgbFrame) override
    {
        ++m_nFrames;
        m_nLastWidth.store(rgbFrame.cols);
    }
    void setFrameImage(const QImage&) override {}
    bool setLiveFrame(const LiveFrameRef& frame) override
    {
        if (!m_bTakesShared)
            return false;
        ++m_nFrames;
        m_nLastWidth.store(frame->width());
        m_shared = frame;
        return true;
    }

    bool m_bSpace = true;
    bool m_bTakesShared = false;
    // The last shared frame given.
    LiveFrameRef m_shared;
    QString m_strPath;
    std::atomic<int> m_nFrames{0};
    std::atomic<int> m_nLastWidth{0};
    static std::atomic<int> s_nFinalised;

protected:
    void run() override
    {
        while (m_nState.load() > 0)
            msleep(2);
        ++s_nFinalised;
        m_nState.store(-2);
    }
};

std::atomic<int> FakeRecorder::s_nFinalised{0};

std::vector<uchar> solidFrame(int width, int height, QColor colour)
{
    std::vector<uchar> rgb(std::size_t(width) * std::size_t(height) * 3);
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
        rgb[i] = uchar(colour.red());
        rgb[i + 1] = uchar(colour.green());
        rgb[i + 2] = uchar(colour.blue());
    }
    return rgb;
}

QColor firstPixel(const QImage& image) { return image.isNull() ? QColor() : image.pixelColor(0, 0); }

// A decoder's frame as the camera sees it: a solid colour, shared as planar
// YUV from the camera's pool; counts the full pictures asked of it.
class SolidDecoded : public DecodedFrame
{
public:
    SolidDecoded(UVCCamera& camera, QColor colour, int width, int height)
        : DecodedFrame(width, height)
        , m_camera(camera)
        , m_rgb(solidFrame(width, height, colour))
        , m_colour(colour)
    {
    }
    const uchar* rgb() override
    {
        ++m_nConverted;
        return m_rgb.data();
    }
    LiveFrameRef share() override
    {
        if (m_shared)
            return m_shared;
        const cv::Mat bgr(height(), width(), CV_8UC3, cv::Scalar(m_colour.blue(), m_colour.green(), m_colour.red()));
        m_shared = liveFrameOf(*m_camera.framePool(), bgr, AV_PIX_FMT_YUV420P);
        return m_shared;
    }

    int m_nConverted = 0;

private:
    UVCCamera& m_camera;
    std::vector<uchar> m_rgb;
    QColor m_colour;
    LiveFrameRef m_shared;
};

bool near(const QColor& a, const QColor& b, int tolerance = 4)
{
    return a.isValid() && qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
           && qAbs(a.blue() - b.blue()) <= tolerance;
}

struct ServedSnapshot
{
    SnapRequest request;
    QColor colour;
    QSize size;
};

} // namespace

// The frame handler with frames handed in directly: the frame lock, the rate,
// the cache, pause, snapshot queue, fusion stream and recorder.
class tst_FramePath : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void lockTakenFrameIsCountedAndDropped_data();
    void lockTakenFrameIsCountedAndDropped();
    void rateIsMeasuredAfterMoreThanOneSecond();
    void pausedCameraKeepsTheFrozenPicture();
    void newWidthGetsItsOwnCachePicture();
    void queuedSnapshotsKeepTheirOwnParameters();
    void pausedSnapshotIsServedAtOnceFromTheFrozenPicture();
    void snapshotWithoutHookIsWrittenByItsOwnWriter();
    void snapshotWriterReplacedWhileADecoderServes();
    void fusionStreamFeedsEveryFrameWhileTheSinkIsSet();
    void recorderStartsOnTheNextFrameAndIsClearedAfterItsEnd();
    void endedRecorderIsDroppedWithoutAFrame_data();
    void endedRecorderIsDroppedWithoutAFrame();
    void stopAfterTheLoopEndedItselfKeepsItEnded();
    void recorderShortOfSpaceIsRefused();
    void closingTheCameraFinalisesARecording();
    void fullPictureIsMadeOnlyForThoseThatTakeIt_data();
    void fullPictureIsMadeOnlyForThoseThatTakeIt();
    void pausedSnapshotOfADecodedFrameIsServedOnceItIsWhole();

private:
    void deliver(QColor colour, int width = 320, int height = 240)
    {
        const std::vector<uchar> rgb = solidFrame(width, height, colour);
        m_pCamera->onFrame(rgb.data(), width, height);
    }

    std::unique_ptr<TestDataFolder> m_base;
    std::unique_ptr<TestDataFolder> m_data;
    std::unique_ptr<QWidget> m_pView;
    FrameForm* m_pFrameForm = nullptr;
    TestCamera* m_pCamera = nullptr;
    QList<ServedSnapshot> m_listServed;
    QList<QPointer<FakeRecorder>> m_listRecorders;
    bool m_bSpace = true;
    bool m_bTakesShared = false;
};

// The hub's picture history lives in the folder the hub was made in: one
// that outlives every case, so that no case's snapshot writes it back into a
// case folder already removed.
void tst_FramePath::initTestCase()
{
    m_base = std::make_unique<TestDataFolder>();
    MessagePassing::instance();
}

void tst_FramePath::cleanupTestCase()
{
    m_base.reset();
}

void tst_FramePath::init()
{
    m_data = std::make_unique<TestDataFolder>();
    m_pView = std::make_unique<QWidget>();
    m_pView->resize(640, 480);
    m_pFrameForm = new FrameForm(m_pView.get());
    m_pFrameForm->resize(160, 120);
    m_pView->show();
    m_pCamera = new TestCamera(QStringLiteral("UVCCamera_Q41"), m_pFrameForm);
    m_pCamera->m_nWidth = 320;
    m_pCamera->m_nHeight = 240;
    m_listServed.clear();
    m_listRecorders.clear();
    m_bSpace = true;
    m_bTakesShared = false;
    UVCCamera::setSnapshotWriter([this](const SnapRequest& request, const uchar* rgb, int width, int height) {
        m_listServed.append({request, QColor(rgb[0], rgb[1], rgb[2]), QSize(width, height)});
    });
    UVCCamera::setRecorderFactory([this]() -> VideoRecorder* {
        auto* recorder = new FakeRecorder;
        recorder->m_bSpace = m_bSpace;
        recorder->m_bTakesShared = m_bTakesShared;
        m_listRecorders.append(recorder);
        return recorder;
    });
}

void tst_FramePath::cleanup()
{
    m_pView.reset();
    UVCCamera::setSnapshotWriter(nullptr);
    UVCCamera::setRecorderFactory(nullptr);
    m_data.reset();
}

void tst_FramePath::lockTakenFrameIsCountedAndDropped_data()
{
    QTest::addColumn<bool>("playing");
    QTest::newRow("playing") << true;
    QTest::newRow("paused") << false;
}

void tst_FramePath::lockTakenFrameIsCountedAndDropped()
{
    QFETCH(bool, playing);
    if (!playing)
        m_pCamera->pause();
    // Another decoder holds the lock: this frame neither waits nor queues.
    m_pCamera->m_mutexFrame.lock();
    std::thread decoder([this] { deliver(Qt::red); });
    decoder.join();
    m_pCamera->m_mutexFrame.unlock();

    QCOMPARE(m_pCamera->m_nFrameCount.load(), playing ? 1 : 0);
    QVERIFY(m_pCamera->cachedFrame(320).isNull());
    QVERIFY(m_pFrameForm->frameCopy().isNull());
}

void tst_FramePath::rateIsMeasuredAfterMoreThanOneSecond()
{
    // The rate's clock is the test's: each frame comes at a time it chooses.
    qint64 now = 0;
    m_pCamera->setRateClock([&now] { return now; });
    const auto realClock = qScopeGuard([this] { m_pCamera->setRateClock(nullptr); });
    // Frames within the first second give no rate yet, the last of them a
    // second on the dot after the first, which is not more than one.
    int frames = 0;
    for (; frames < 30; ++frames) {
        now = frames * 1000 / 29;
        deliver(Qt::green);
    }
    QCOMPARE(now, qint64(1000));
    QCOMPARE(m_pCamera->getFps(), 0.0f);
    QCOMPARE(m_pCamera->m_nFrameCount.load(), frames);

    // The first frame past it: all frames over the whole interval, and the
    // next interval starts there.
    now = 1250;
    deliver(Qt::green);
    ++frames;
    QCOMPARE(m_pCamera->getFps(), float(frames / 1.25));
    QCOMPARE(m_pCamera->m_nFrameCount.load(), 0);
    now = 2250;
    deliver(Qt::green);
    QCOMPARE(m_pCamera->getFps(), float(frames / 1.25));
    now = 2500;
    deliver(Qt::green);
    QCOMPARE(m_pCamera->getFps(), float(2 / 1.25));
    QCOMPARE(m_pCamera->m_nFrameCount.load(), 0);
}

void tst_FramePath::pausedCameraKeepsTheFrozenPicture()
{
    deliver(Qt::red);
    QCOMPARE(firstPixel(m_pFrameForm->frameCopy()), QColor(Qt::red));
    const int counted = m_pCamera->m_nFrameCount.load();

    m_pCamera->pause();
    deliver(Qt::blue);
    deliver(Qt::blue);
    QCOMPARE(firstPixel(m_pCamera->cachedFrame(320)), QColor(Qt::red));
    QCOMPARE(firstPixel(m_pFrameForm->frameCopy()), QColor(Qt::red));
    QCOMPARE(m_pCamera->m_nFrameCount.load(), counted);

    m_pCamera->play();
    deliver(Qt::blue);
    QCOMPARE(firstPixel(m_pFrameForm->frameCopy()), QColor(Qt::blue));
}

void tst_FramePath::newWidthGetsItsOwnCachePicture()
{
    deliver(Qt::red, 320, 240);
    deliver(Qt::blue, 640, 480);
    QCOMPARE(m_pCamera->cachedFrame(640).size(), QSize(640, 480));
    QCOMPARE(firstPixel(m_pCamera->cachedFrame(640)), QColor(Qt::blue));
    QCOMPARE(firstPixel(m_pCamera->cachedFrame(320)), QColor(Qt::red));
    // The picture area always shows at its own size.
    QCOMPARE(m_pFrameForm->frameCopy().size(), QSize(160, 120));
}

void tst_FramePath::queuedSnapshotsKeepTheirOwnParameters()
{
    m_pCamera->snap(QStringLiteral("/a/one"), 0, true, false, Qt::red, 0, 0);
    m_pCamera->snap(QStringLiteral("/a/two"), 8, false, true, Qt::green, 2, 1);
    m_pCamera->snap(QStringLiteral("/a/three"), 10, true, true, Qt::blue, 3, 2);
    QVERIFY(m_listServed.isEmpty());

    const QColor frames[] = {QColor(10, 10, 10), QColor(20, 20, 20), QColor(30, 30, 30), QColor(40, 40, 40)};
    for (const QColor& c : frames)
        deliver(c);

    QCOMPARE(m_listServed.size(), 3);
    const QStringList paths = {"/a/one", "/a/two", "/a/three"};
    const int types[] = {0, 8, 10};
    const bool autoNames[] = {true, false, true};
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
    const int corners[] = {0, 2, 3};
    for (int i = 0; i < 3; ++i) {
        const SnapRequest& r = m_listServed.at(i).request;
        QCOMPARE(r.path, paths.at(i));
        QCOMPARE(r.type, types[i]);
        QCOMPARE(r.autoName, autoNames[i]);
        QCOMPARE(r.timeSign, i > 0);
        QCOMPARE(r.colour, colours[i]);
        QCOMPARE(r.timePos, corners[i]);
        QCOMPARE(r.imgSize, i);
        QCOMPARE(r.typeName, QStringLiteral("UVCCamera_Q41"));
        // One request per frame, oldest first, each from its own frame.
        QCOMPARE(m_listServed.at(i).colour, frames[i]);
        QCOMPARE(m_listServed.at(i).size, QSize(320, 240));
    }
}

void tst_FramePath::pausedSnapshotIsServedAtOnceFromTheFrozenPicture()
{
    // Paused before any frame: nothing to write, nothing written.
    m_pCamera->pause();
    m_pCamera->snap(QStringLiteral("/a/none"), 0, true, false, Qt::red, 0, 0);
    QVERIFY(m_listServed.isEmpty());

    m_pCamera->play();
    deliver(Qt::red);
    m_pCamera->pause();
    deliver(Qt::blue);
    m_pCamera->snap(QStringLiteral("/a/frozen"), 1, true, false, Qt::red, 0, 0);
    QCOMPARE(m_listServed.size(), 1);
    QCOMPARE(m_listServed.first().request.path, QStringLiteral("/a/frozen"));
    QCOMPARE(m_listServed.first().colour, QColor(Qt::red));
    QCOMPARE(m_listServed.first().size, QSize(320, 240));
    // Nothing stays queued for later frames.
    m_pCamera->play();
    deliver(Qt::green);
    QCOMPARE(m_listServed.size(), 1);
}

void tst_FramePath::snapshotWithoutHookIsWrittenByItsOwnWriter()
{
    UVCCamera::setSnapshotWriter(nullptr);
    // The writer's last step: the picture listed in the history with its
    // thumbnail, in this case's folder, which goes with the case.
    std::atomic<bool> listed{false};
    QObject listener;
    connect(MessagePassing::instance(), &MessagePassing::addImageHistorySIGNAL, &listener,
            [&listed] { listed.store(true); }, Qt::DirectConnection);
    const QString path = m_data->file(QStringLiteral("shot"));
    m_pCamera->snap(path, 0, true, false, Qt::red, 0, 0);
    std::thread decoder([this] { deliver(Qt::red, 320, 240); });
    decoder.join();
    QTRY_VERIFY_WITH_TIMEOUT(listed.load(), 60000);
    QCOMPARE(QImage(path + QStringLiteral(".jpg")).size(), QSize(320, 240));
}

void tst_FramePath::snapshotWriterReplacedWhileADecoderServes()
{
    // Queued first: while the decoder serves them, one a frame, the GUI thread
    // only puts writer after writer in and takes no lock the decoder takes,
    // so nothing but the writer's own guard orders the two threads.
    constexpr int kSnapshots = 40;
    for (int i = 0; i < kSnapshots; ++i)
        m_pCamera->snap(QStringLiteral("/a/%1").arg(i), 0, true, false, Qt::red, 0, 0);
    std::atomic<int> served{0};
    const auto writer = [&served](const SnapRequest&, const uchar*, int, int) {
        served.fetch_add(1, std::memory_order_relaxed);
    };
    UVCCamera::setSnapshotWriter(writer);
    std::atomic<bool> stop{false};
    std::thread decoder([this, &stop] {
        while (!stop.load()) {
            deliver(Qt::red);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    QElapsedTimer waited;
    waited.start();
    while (served.load(std::memory_order_relaxed) < kSnapshots && waited.elapsed() < 30000) {
        UVCCamera::setSnapshotWriter(writer);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    stop.store(true);
    decoder.join();
    QCOMPARE(served.load(), kSnapshots);
}

void tst_FramePath::fusionStreamFeedsEveryFrameWhileTheSinkIsSet()
{
    FrameProbe probe;
    // No sink: the request ends with the next frame.
    m_pCamera->snap(QStringLiteral("/j"), 7, true, false, Qt::red, 0, 0);
    deliver(Qt::red);
    QVERIFY(!m_pCamera->m_bFusionStream);
    m_pCamera->m_pJingShenHigh.store(&probe);
    deliver(Qt::red);
    QCOMPARE(probe.m_nFrames.load(), 0);

    m_pCamera->snap(QStringLiteral("/j"), 7, true, false, Qt::red, 0, 0);
    m_pCamera->snap(QStringLiteral("/b/shot"), 0, true, false, Qt::red, 0, 0);
    for (int i = 0; i < 3; ++i)
        deliver(Qt::red);
    QCOMPARE(probe.m_nFrames.load(), 3);
    // The stream is no snapshot of its own; the one queued beside it is served.
    QCOMPARE(m_listServed.size(), 1);

    m_pCamera->clearFusionSink();
    deliver(Qt::red);
    QVERIFY(!m_pCamera->m_bFusionStream);
    m_pCamera->m_pJingShenHigh.store(&probe);
    deliver(Qt::red);
    QCOMPARE(probe.m_nFrames.load(), 3);
}

void tst_FramePath::recorderStartsOnTheNextFrameAndIsClearedAfterItsEnd()
{
    QVERIFY(m_pCamera->startRecord(QStringLiteral("/v/clip")));
    QCOMPARE(m_listRecorders.size(), 1);
    QPointer<FakeRecorder> recorder = m_listRecorders.first();
    QCOMPARE(recorder->m_strPath, QStringLiteral("/v/clip"));
    QCOMPARE(recorder->m_nState.load(), -1);
    QVERIFY(!m_pCamera->startRecord(QStringLiteral("/v/second")));
    QCOMPARE(m_listRecorders.size(), 1);

    deliver(Qt::red);
    QCOMPARE(recorder->m_nState.load(), 1);
    QVERIFY(recorder->isRunning());
    deliver(Qt::red);
    QCOMPARE(recorder->m_nFrames.load(), 2);
    QCOMPARE(recorder->m_nLastWidth.load(), 320);

    m_pCamera->stopRecord();
    QTRY_COMPARE(recorder->m_nState.load(), -2);
    deliver(Qt::red);
    QVERIFY(!m_pCamera->hasRecorder());
    QTRY_VERIFY(recorder.isNull());
    QVERIFY(m_pCamera->startRecord(QStringLiteral("/v/next")));
}

void tst_FramePath::endedRecorderIsDroppedWithoutAFrame_data()
{
    QTest::addColumn<bool>("started");
    QTest::newRow("stopped before its first frame") << false;
    QTest::newRow("ended while the camera is paused") << true;
}

void tst_FramePath::endedRecorderIsDroppedWithoutAFrame()
{
    QFETCH(bool, started);
    QVERIFY(m_pCamera->startRecord(QStringLiteral("/v/clip")));
    QPointer<FakeRecorder> recorder = m_listRecorders.first();
    if (started) {
        deliver(Qt::red);
        QVERIFY(recorder->isRunning());
        m_pCamera->pause();
    }
    m_pCamera->stopRecord();
    if (!started) {
        // Never ran: ended and deleted by the stop itself.
        QVERIFY(recorder.isNull());
        QVERIFY(!m_pCamera->hasRecorder());
    }
    QTRY_COMPARE(recorder.isNull() ? -2 : recorder->m_nState.load(), -2);
    // No frame comes while paused; the next start drops the ended one itself.
    QVERIFY(m_pCamera->startRecord(QStringLiteral("/v/next")));
    QCOMPARE(m_listRecorders.size(), 2);
    QTRY_VERIFY(recorder.isNull());
    m_pCamera->play();
}

void tst_FramePath::stopAfterTheLoopEndedItselfKeepsItEnded()
{
    QVERIFY(m_pCamera->startRecord(QStringLiteral("/v/clip")));
    QPointer<FakeRecorder> recorder = m_listRecorders.first();
    deliver(Qt::red);
    // The loop ends on its own (a file that would not open) ...
    recorder->m_nState.store(0);
    QTRY_COMPARE(recorder->m_nState.load(), -2);
    // ... and a late stop must not turn the end back into a stop request.
    m_pCamera->stopRecord();
    QVERIFY(!m_pCamera->hasRecorder());
    QTRY_VERIFY(recorder.isNull());
}

void tst_FramePath::recorderShortOfSpaceIsRefused()
{
    m_bSpace = false;
    QVERIFY(!m_pCamera->startRecord(QStringLiteral("/v/full")));
    QCOMPARE(m_listRecorders.size(), 1);
    QVERIFY(m_listRecorders.first().isNull());
    QVERIFY(!m_pCamera->hasRecorder());
    deliver(Qt::red);

    m_bSpace = true;
    QVERIFY(m_pCamera->startRecord(QStringLiteral("/v/room")));
}

void tst_FramePath::closingTheCameraFinalisesARecording()
{
    const int finalised = FakeRecorder::s_nFinalised.load();
    QVERIFY(m_pCamera->startRecord(QStringLiteral("/v/clip")));
    deliver(Qt::red);
    QVERIFY(m_listRecorders.first()->isRunning());
    delete m_pCamera;
    QCOMPARE(FakeRecorder::s_nFinalised.load(), finalised + 1);
    QVERIFY(m_listRecorders.first().isNull());
}

void tst_FramePath::fullPictureIsMadeOnlyForThoseThatTakeIt_data()
{
    QTest::addColumn<bool>("recorderTakesShared");
    QTest::newRow("recorder copies the picture") << false;
    QTest::newRow("recorder keeps the shared frame") << true;
}

void tst_FramePath::fullPictureIsMadeOnlyForThoseThatTakeIt()
{
    QFETCH(bool, recorderTakesShared);
    m_bTakesShared = recorderTakesShared;
    // Nothing takes the full picture: the frame is only shared, and the
    // picture area shows the newest at its own size.
    for (const QColor& colour : {QColor(Qt::red), QColor(Qt::green)}) {
        SolidDecoded frame(*m_pCamera, colour, 320, 240);
        m_pCamera->onFrame(frame);
        QCOMPARE(frame.m_nConverted, 0);
    }
    const QImage shown = m_pFrameForm->frameCopy();
    QCOMPARE(shown.size(), QSize(160, 120));
    QVERIFY(near(firstPixel(shown), Qt::green));

    // A snapshot taken now gets the next frame whole, at its own size.
    m_pCamera->snap(QStringLiteral("/a/shot"), 0, true, false, Qt::red, 0, 0);
    SolidDecoded next(*m_pCamera, Qt::blue, 320, 240);
    m_pCamera->onFrame(next);
    QCOMPARE(next.m_nConverted, 1);
    QCOMPARE(m_listServed.size(), 1);
    QCOMPARE(m_listServed.first().size, QSize(320, 240));
    QCOMPARE(m_listServed.first().colour, QColor(Qt::blue));

    // So does a recording, every frame once, while the area keeps its own
    // size; a recorder that keeps the shared frame needs no full picture.
    QVERIFY(m_pCamera->startRecord(QStringLiteral("/v/clip")));
    for (int i = 0; i < 3; ++i) {
        SolidDecoded recorded(*m_pCamera, i == 2 ? Qt::yellow : Qt::cyan, 320, 240);
        m_pCamera->onFrame(recorded);
        QCOMPARE(recorded.m_nConverted, recorderTakesShared ? 0 : 1);
    }
    QCOMPARE(m_listRecorders.first()->m_nFrames.load(), 3);
    QCOMPARE(m_listRecorders.first()->m_nLastWidth.load(), 320);
    if (recorderTakesShared) {
        // The newest frame, whole.
        const LiveFrameRef kept = m_listRecorders.first()->m_shared;
        QVERIFY(kept);
        QCOMPARE(QSize(kept->width(), kept->height()), QSize(320, 240));
        QImage whole(320, 240, QImage::Format_RGB888);
        ScaleContext sws;
        QVERIFY(kept->toRgb(sws, whole.bits(), int(whole.bytesPerLine()), 320, 240));
        QVERIFY(near(firstPixel(whole), Qt::yellow));
    }
    const QImage recorded = m_pFrameForm->frameCopy();
    QCOMPARE(recorded.size(), QSize(160, 120));
    QVERIFY(near(firstPixel(recorded), Qt::yellow));
}

void tst_FramePath::pausedSnapshotOfADecodedFrameIsServedOnceItIsWhole()
{
    SolidDecoded frame(*m_pCamera, Qt::red, 320, 240);
    m_pCamera->onFrame(frame);
    m_pCamera->pause();
    // Kept as decoded: the snapshot waits for the decode loop to make the
    // frozen frame whole, off the GUI thread.
    m_pCamera->snap(QStringLiteral("/a/frozen"), 1, true, false, Qt::red, 0, 0);
    QVERIFY(m_listServed.isEmpty());
    m_pCamera->freezePicture(320);
    QCOMPARE(m_listServed.size(), 1);
    QCOMPARE(m_listServed.first().request.path, QStringLiteral("/a/frozen"));
    QCOMPARE(m_listServed.first().size, QSize(320, 240));
    QVERIFY(near(m_listServed.first().colour, Qt::red));
    // Whole now: the next one is served at once, and the cache holds it.
    m_pCamera->snap(QStringLiteral("/a/again"), 1, true, false, Qt::red, 0, 0);
    QCOMPARE(m_listServed.size(), 2);
    QVERIFY(near(m_listServed.last().colour, Qt::red));
    QVERIFY(near(firstPixel(m_pCamera->cachedFrame(320)), Qt::red));
    m_pCamera->play();
}

QTEST_MAIN(tst_FramePath)
#include "tst_framepath.moc"
