#include "ThreadVideo.h"

#include "CaptureDevices.h"
#include "FailingFolder.h"
#include "FrameForm.h"
#include "LiveFrames.h"
#include "MessagePassing.h"
#include "RecordedFile.h"
#include "RecorderSlot.h"
#include "SegmentWriter.h"
#include "TargetPicture.h"
#include "TestDataFolder.h"
#include "UVCCamera.h"
#include "UsbCameraFactory.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QScopeGuard>
#include <QSettings>
#include <QStorageInfo>
#include <QtTest>

#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include <array>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cerrno>
#include <functional>
#include <cstring>
#include <memory>
#include <mutex>
#include <numeric>
#include <set>
#include <thread>
#include <unistd.h>

namespace {

// Left half one colour, right half another, in the byte order given.
cv::Mat halves(int width, int height, cv::Vec3b left, cv::Vec3b right)
{
    cv::Mat m(height, width, CV_8UC3, cv::Scalar(left[0], left[1], left[2]));
    m(cv::Rect(width / 2, 0, width - width / 2, height)).setTo(cv::Scalar(right[0], right[1], right[2]));
    return m;
}

bool near(const cv::Vec3b& a, const cv::Vec3b& b, int tolerance)
{
    for (int i = 0; i < 3; ++i) {
        if (qAbs(int(a[i]) - int(b[i])) > tolerance)
            return false;
    }
    return true;
}

QByteArray text(const cv::Vec3b& v) { return QByteArray::number(v[0]) + ',' + QByteArray::number(v[1]) + ',' + QByteArray::number(v[2]); }

// A stop writes the periods already begun and closes the file: seconds under
// the checkers on a loaded machine. Only a recorder that never ends waits this out.
constexpr int kStopWaitMs = 60000;

const cv::Vec3b kRgbRed(255, 0, 0);
const cv::Vec3b kRgbBlue(0, 0, 255);
const cv::Vec3b kBgrRed(0, 0, 255);
const cv::Vec3b kBgrBlue(255, 0, 0);

// The camera's side of the hand-over: a frame first, then -1 to 1 and the start.
void startLikeACamera(ThreadVideo& recorder, const cv::Mat& rgb)
{
    recorder.setFrameMat(rgb);
    int armed = -1;
    QVERIFY(recorder.m_nState.compare_exchange_strong(armed, 1));
    recorder.start(QThread::InheritPriority);
}

// A camera at 25 frames per second on a thread of its own: give(n) hands
// frame n over, the first one starts the loop; until stop().
class FeedingCamera
{
public:
    FeedingCamera(ThreadVideo& recorder, std::function<void(std::size_t)> give)
        : m_thread([this, &recorder, give = std::move(give)] {
            for (std::size_t n = 0; m_bFeeding.load(); ++n) {
                give(n);
                int armed = -1;
                if (recorder.m_nState.compare_exchange_strong(armed, 1))
                    recorder.start(QThread::InheritPriority);
                ++m_nGiven;
                std::this_thread::sleep_for(std::chrono::milliseconds(40));
            }
        })
    {
    }
    ~FeedingCamera() { stop(); }
    void stop()
    {
        m_bFeeding.store(false);
        if (m_thread.joinable())
            m_thread.join();
    }
    int given() const { return m_nGiven.load(); }

private:
    std::atomic<bool> m_bFeeding{true};
    std::atomic<int> m_nGiven{0};
    std::thread m_thread;
};

// Scripted free space: the values in turn, the last one repeated; stamps each
// question on its own clock. Asked on the recording thread.
class FreeSpaceScript
{
public:
    explicit FreeSpaceScript(QList<int> values)
        : m_values(std::move(values))
    {
        m_clock.start();
    }
    ThreadVideo::FreeSpaceSource source()
    {
        return [this](const QString&) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stamps << m_clock.elapsed();
            return m_values.at(qMin(m_stamps.size() - 1, m_values.size() - 1));
        };
    }
    QList<qint64> stamps() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_stamps;
    }
    qint64 now() const { return m_clock.elapsed(); }

private:
    QList<int> m_values;
    QElapsedTimer m_clock;
    mutable std::mutex m_mutex;
    QList<qint64> m_stamps;
};

// Holds a recording loop asleep between two periods until opened, on the
// steady clock as the loop's own: a stop meanwhile finds its file still open.
class SleepGate
{
public:
    static qint64 now()
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    void sleepUntil(qint64 ns)
    {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_bHeld = true;
            m_cv.wait(lock, [this] { return m_bOpen; });
        }
        std::this_thread::sleep_until(std::chrono::steady_clock::time_point(std::chrono::nanoseconds(ns)));
    }
    bool held() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_bHeld;
    }
    void open()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bOpen = true;
        }
        m_cv.notify_all();
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_bHeld = false;
    bool m_bOpen = false;
};

} // namespace

// The recorder on real files read back as a player reads them: names, free
// space, frame setters, conversion, timestamps, segments, disk checks,
// failures, and the virtual Q71's frames through the camera's own frame path.
class TestThreadVideo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void freeDiskSpaceMB_data();
    void freeDiskSpaceMB();
    void segmentFileName_data();
    void segmentFileName();
    void startNeedsMoreThan100MiB_data();
    void startNeedsMoreThan100MiB();
    void refusedStartSaysWhy_data();
    void refusedStartSaysWhy();
    void startRefusedUntilTheLastFileIsClosed();
    void settersHandOverIntoReusedBuffers_data();
    void settersHandOverIntoReusedBuffers();
    void sharedFrameIsKeptNotCopiedAndGivenBack();
    void conversionMatchesAreaAverage_data();
    void conversionMatchesAreaAverage();
    void awkwardFrameSizes_data();
    void awkwardFrameSizes();
    void diskFillingDuringASegment();
    void refusedWriteCutsTheFileAtItsLastWholeFragment_data();
    void refusedWriteCutsTheFileAtItsLastWholeFragment();
    void recordingOfHandedOverFramesIsTheWholePictureScaled_data();
    void recordingOfHandedOverFramesIsTheWholePictureScaled();
    void recordsAPlayableFile();
    void timestampsKeepTheWallClock_data();
    void timestampsKeepTheWallClock();
    void segmentsByLengthWithAPause();
    void segmentBeginsWithAPictureHoweverLateItsFirstLook_data();
    void segmentBeginsWithAPictureHoweverLateItsFirstLook();
    void diskChecks_data();
    void diskChecks();
    void unopenableFileEndsTheRecorder_data();
    void unopenableFileEndsTheRecorder();
    void stoppedAtOnceStillHasAPicture();
    void destroyedWhileRecordingFinishesTheFile();
    void virtualQ71ThroughTheFramePath();
    void closingTheCameraFinishesTheFile();

private:
    // The virtual Q71 at 1920 x 1080 in a picture area, capturing.
    UVCCamera* openVirtualQ71();

    std::unique_ptr<TestDataFolder> m_data;
    std::atomic<int> m_nStopRequests{0};
    std::unique_ptr<QWidget> m_view;
};

void TestThreadVideo::initTestCase()
{
    // The hub lives on this thread; the recorder raises its signals from its own.
    MessagePassing* hub = MessagePassing::instance();
    connect(hub, &MessagePassing::stopVideoSIGNAL, hub, [this] { ++m_nStopRequests; }, Qt::DirectConnection);

    // The first recording of a process sets up the encoder, a second or more
    // on a busy machine: done here, so that no timed case pays for it.
    TestDataFolder data;
    FreeSpaceScript space({5000});
    ThreadVideo recorder;
    recorder.setFreeSpaceSource(space.source());
    recorder.setCheckInterval(1);
    QVERIFY(recorder.startRecord(data.file(QStringLiteral("warm"))));
    startLikeACamera(recorder, halves(640, 360, kRgbRed, kRgbBlue));
    QTRY_VERIFY_WITH_TIMEOUT(space.stamps().size() >= 2 + 2, 60000);
    recorder.m_nState.store(0);
    QVERIFY(recorder.wait(kStopWaitMs));
}

void TestThreadVideo::init()
{
    m_data = std::make_unique<TestDataFolder>();
    m_nStopRequests.store(0);
}

void TestThreadVideo::cleanup()
{
    m_view.reset();
    UVCCamera::setCaptureFactory(nullptr);
    UVCCamera::setRecorderFactory(nullptr);
    m_data.reset();
}

void TestThreadVideo::freeDiskSpaceMB_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("room");
    QTest::newRow("no folder in the name") << "clip" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("missing folder") << "/no/such/folder/clip" << false;
    QTest::newRow("the data folder") << "$DATA/clip" << true;
    QTest::newRow("a trailing slash names the folder itself") << "$DATA/" << true;
}

void TestThreadVideo::freeDiskSpaceMB()
{
    QFETCH(QString, path);
    QFETCH(bool, room);
    path.replace(QStringLiteral("$DATA"), m_data->path());
    const int mb = ::freeDiskSpaceMB(path);
    if (!room) {
        QCOMPARE(mb, 0);
        return;
    }
    // What this user may write, not the blocks kept for root; other writers
    // on the machine may move it a little meanwhile.
    const qint64 expected = QStorageInfo(m_data->path()).bytesAvailable() / (1024 * 1024);
    QVERIFY2(qAbs(mb - expected) <= 64, qPrintable(QStringLiteral("%1 vs %2").arg(mb).arg(expected)));
}

void TestThreadVideo::segmentFileName_data()
{
    QTest::addColumn<int>("segment");
    QTest::addColumn<QString>("name");
    QTest::newRow("first") << 0 << "/v/video_20250411093015123.mp4";
    QTest::newRow("second") << 1 << "/v/video_20250411093015123_1.mp4";
    QTest::newRow("twelfth, no leading zeros") << 11 << "/v/video_20250411093015123_11.mp4";
}

void TestThreadVideo::segmentFileName()
{
    QFETCH(int, segment);
    QFETCH(QString, name);
    QCOMPARE(ThreadVideo::segmentFileName(QStringLiteral("/v/video_20250411093015123"), segment), name);
}

void TestThreadVideo::startNeedsMoreThan100MiB_data()
{
    QTest::addColumn<int>("free");
    QTest::addColumn<bool>("armed");
    QTest::newRow("101 MiB") << 101 << true;
    QTest::newRow("100 MiB") << 100 << false;
    QTest::newRow("nothing") << 0 << false;
}

void TestThreadVideo::startNeedsMoreThan100MiB()
{
    QFETCH(int, free);
    QFETCH(bool, armed);
    ThreadVideo recorder;
    QString asked;
    recorder.setFreeSpaceSource([&](const QString& path) {
        asked = path;
        return free;
    });
    const QString path = m_data->file(QStringLiteral("clip"));
    QCOMPARE(recorder.startRecord(path), armed);
    QCOMPARE(asked, path);
    // Too little room is no fault of the folder's.
    QCOMPARE(recorder.refusal(), QString());
    QCOMPARE(recorder.m_nState.load(), armed ? -1 : -2);
    QCOMPARE(recorder.m_strPath, path);
    QCOMPARE(recorder.m_nFourcc, cv::VideoWriter::fourcc('D', 'I', 'V', 'X'));
    QCOMPARE(recorder.m_dFps, 30.0);
    QVERIFY(!recorder.isRunning());
    QVERIFY(QDir(m_data->path()).entryList({QStringLiteral("*.mp4")}).isEmpty());
}

void TestThreadVideo::refusedStartSaysWhy_data()
{
    using Kind = RecorderSlot::Refusal;
    QTest::addColumn<QString>("folder"); // of the recording, below the data folder
    QTest::addColumn<int>("freeMB");     // what the disk reports; -1: the real disk
    QTest::addColumn<bool>("recorder");  // whether the camera has a recorder to make
    QTest::addColumn<int>("error");      // the system's reason given; 0: none
    QTest::addColumn<Kind>("kind");
    QTest::newRow("folder is a file") << "afile" << -1 << true << ENOTDIR << Kind::Folder;
    QTest::newRow("folder below a file") << "afile/videos" << -1 << true << ENOTDIR << Kind::Folder;
    QTest::newRow("folder missing") << "gone/videos" << -1 << true << ENOENT << Kind::Folder;
    // Root writes past permission bits: there the folder is a read-only disk.
    QTest::newRow("folder not writable") << "locked" << -1 << true << EACCES << Kind::Folder;
    // However much room: the folder is named first.
    QTest::newRow("folder is a file on a full disk") << "afile" << 0 << true << ENOTDIR << Kind::Folder;
    QTest::newRow("100 MiB free") << "videos" << 100 << true << 0 << Kind::NoRoom;
    QTest::newRow("full disk") << "videos" << 0 << true << 0 << Kind::NoRoom;
    QTest::newRow("no recorder") << "videos" << -1 << false << 0 << Kind::NoRecorder;
}

void TestThreadVideo::refusedStartSaysWhy()
{
    QFETCH(QString, folder);
    QFETCH(int, freeMB);
    QFETCH(bool, recorder);
    QFETCH(int, error);
    QFETCH(RecorderSlot::Refusal, kind);
    QVERIFY(m_data->write(QStringLiteral("afile"), "x"));
    QVERIFY(QDir().mkpath(m_data->file(QStringLiteral("videos"))));
    QVERIFY(QDir().mkpath(m_data->file(QStringLiteral("locked"))));
    QString expected = error ? qt_error_string(error) : QString();
    FailingFolder locked(FailingFolder::ReadOnly, m_data->file(QStringLiteral("locked")));
    if (folder == QLatin1String("locked")) {
        if (!locked.arm())
            QSKIP(qPrintable(locked.why()));
        expected = locked.reason();
    }

    // Through the slot both cameras start their recordings with.
    RecorderSlot::Factory factory;
    if (recorder) {
        factory = [freeMB]() -> VideoRecorder* {
            auto* made = new ThreadVideo;
            if (freeMB >= 0)
                made->setFreeSpaceSource([freeMB](const QString&) { return freeMB; });
            return made;
        };
    }
    std::mutex lock;
    RecorderSlot slot;
    const QString path = m_data->file(folder + QStringLiteral("/clip"));
    if (!recorder)
        QTest::ignoreMessage(QtWarningMsg, "[Test] no recorder available");
    QVERIFY(!slot.start(lock, factory, path, QSize(640, 360), "[Test]"));
    QCOMPARE(slot.refusalKind(), kind);
    QCOMPARE(slot.refusal(), expected);
    QVERIFY(!slot.get());
    QVERIFY(!QFileInfo::exists(path + QStringLiteral(".mp4")));

    // A start that goes through clears it.
    QVERIFY(slot.start(lock, [] { return new ThreadVideo; }, m_data->file(QStringLiteral("videos/clip")),
                       QSize(640, 360), "[Test]"));
    QCOMPARE(slot.refusal(), QString());
    slot.end(lock);
}

// Record pressed again soon after Stop: the last recorder is still there
// until its loop has closed the file, and a start meanwhile is refused as
// busy, neither as a full disk nor by replacing it.
void TestThreadVideo::startRefusedUntilTheLastFileIsClosed()
{
    auto gate = std::make_shared<SleepGate>();
    const RecorderSlot::Factory held = [gate]() -> VideoRecorder* {
        auto* recorder = new ThreadVideo;
        recorder->setFreeSpaceSource([](const QString&) { return 5000; });
        recorder->setClock(&SleepGate::now, [gate](qint64 until) { gate->sleepUntil(until); });
        return recorder;
    };
    const RecorderSlot::Factory plain = [] {
        auto* recorder = new ThreadVideo;
        recorder->setFreeSpaceSource([](const QString&) { return 5000; });
        return recorder;
    };
    std::mutex lock;
    RecorderSlot slot;
    // Before the slot goes: a held loop would keep its destructor waiting.
    const auto release = qScopeGuard([gate] { gate->open(); });
    const QString first = m_data->file(QStringLiteral("first"));
    const QString second = m_data->file(QStringLiteral("second"));
    QVERIFY(slot.start(lock, held, first, QSize(640, 360), "[Test]"));
    const QPointer<VideoRecorder> last = slot.get();
    {
        // The camera's side: the first frame starts the loop.
        std::lock_guard<std::mutex> guard(lock);
        slot.get()->setFrameMat(halves(640, 360, kRgbRed, kRgbBlue));
        slot.frameGiven();
    }
    // Its first picture written, the loop sleeps until the next period.
    QTRY_VERIFY_WITH_TIMEOUT(gate->held(), kStopWaitMs);

    // While recording, and once stopped while the file is still open.
    for (const bool stopped : {false, true}) {
        if (stopped) {
            slot.stop(lock);
            QCOMPARE(last->m_nState.load(), 0);
        }
        QVERIFY(!slot.start(lock, plain, second, QSize(640, 360), "[Test]"));
        QCOMPARE(slot.refusalKind(), RecorderSlot::Refusal::Busy);
        QCOMPARE(slot.refusal(), QString());
        QCOMPARE(slot.get(), last.data());
    }
    QVERIFY(!QFileInfo::exists(second + QStringLiteral(".mp4")));

    gate->open();
    QTRY_COMPARE_WITH_TIMEOUT(last->m_nState.load(), -2, kStopWaitMs);
    QVERIFY(slot.start(lock, plain, second, QSize(640, 360), "[Test]"));
    QVERIFY(slot.get() != last.data());
    // The finished one goes on this thread, once its thread has ended.
    QTRY_VERIFY_WITH_TIMEOUT(last.isNull(), kStopWaitMs);
    QVERIFY(QFileInfo(first + QStringLiteral(".mp4")).size() > 0);
    slot.end(lock);
}

void TestThreadVideo::settersHandOverIntoReusedBuffers_data()
{
    QTest::addColumn<bool>("image");
    QTest::addColumn<QSize>("size");
    for (bool image : {false, true}) {
        const char* kind = image ? "network picture" : "USB frame";
        QTest::addRow("%s 4000 x 3000, stretched", kind) << image << QSize(4000, 3000);
        QTest::addRow("%s 3840 x 2160, halved", kind) << image << QSize(3840, 2160);
        QTest::addRow("%s 1920 x 1080", kind) << image << QSize(1920, 1080);
        QTest::addRow("%s 301 x 199, padded rows", kind) << image << QSize(301, 199);
    }
}

// The camera's side hands frames over, the loop's side takes and scales
// them, in turn and in the same buffers all along.
void TestThreadVideo::settersHandOverIntoReusedBuffers()
{
    QFETCH(bool, image);
    QFETCH(QSize, size);
    ThreadVideo recorder;
    recorder.reserveFrames(size);
    // A USB frame comes as R, G, B; a network picture already as B, G, R.
    // The second frame has its halves the other way round. Both are made
    // once and handed over in turn, as a camera's buffers are.
    cv::Mat rgb[2];
    QImage pictures[2];
    for (int swapped = 0; swapped < 2; ++swapped) {
        const cv::Vec3b left = swapped ? kRgbBlue : kRgbRed;
        const cv::Vec3b right = swapped ? kRgbRed : kRgbBlue;
        if (!image) {
            rgb[swapped] = halves(size.width(), size.height(), left, right);
            QVERIFY(rgb[swapped].isContinuous());
            continue;
        }
        QImage& picture = pictures[swapped];
        picture = QImage(size.width(), size.height(), QImage::Format_RGB888);
        for (int y = 0; y < picture.height(); ++y) {
            uchar* row = picture.scanLine(y);
            for (int x = 0; x < picture.width(); ++x) {
                const cv::Vec3b colour = x < size.width() / 2 ? left : right;
                row[3 * x] = colour[2];
                row[3 * x + 1] = colour[1];
                row[3 * x + 2] = colour[0];
            }
        }
    }
    const auto give = [&](bool swapped) {
        if (image)
            recorder.setFrameImage(pictures[swapped]);
        else
            recorder.setFrameMat(rgb[swapped]);
    };
    // The camera's bytes, which the recorder copies and never keeps.
    const auto givenBytes = [&](bool swapped) {
        return image ? qAsConst(pictures[swapped]).constBits() : static_cast<const uchar*>(rgb[swapped].data);
    };
    const auto sideIs = [&](const cv::Vec3b& left, const cv::Vec3b& right) {
        const cv::Mat frame = pictureToBgr(recorder.pictureToWrite());
        QCOMPARE(frame.cols, 1920);
        QCOMPARE(frame.rows, 1080);
        QCOMPARE(frame.type(), CV_8UC3);
        const cv::Vec3b l = frame.at<cv::Vec3b>(540, 940);
        const cv::Vec3b r = frame.at<cv::Vec3b>(540, 980);
        // The picture is YUV now: a colour's way there and back costs a few levels.
        QVERIFY2(near(l, left, 6), text(l));
        QVERIFY2(near(r, right, 6), text(r));
    };

    QVERIFY(!recorder.takeNewestFrame());
    std::set<const uchar*> handed;
    std::set<const uchar*> written;
    for (int i = 0; i < 6; ++i) {
        give(i % 2 == 1);
        {
            std::lock_guard<std::mutex> lock(recorder.m_mutexFrame);
            QVERIFY(recorder.m_bFrameNew);
            QCOMPARE(recorder.m_bFrameBgr, image);
            QCOMPARE(recorder.m_matFrame.cols, size.width());
            QVERIFY(recorder.m_matFrame.data != givenBytes(i % 2 == 1));
            handed.insert(recorder.m_matFrame.data);
        }
        QVERIFY(recorder.takeNewestFrame());
        written.insert(recorder.pictureToWrite()->data[0]);
        if (i % 2 == 1)
            sideIs(kBgrBlue, kBgrRed);
        else
            sideIs(kBgrRed, kBgrBlue);
        // Nothing new: nothing to write.
        QVERIFY(!recorder.takeNewestFrame());
    }
    // Three full-size buffers take turns and one picture is reused: nothing
    // is allocated frame after frame.
    QVERIFY2(handed.size() <= 3, qPrintable(QString::number(handed.size())));
    QCOMPARE(written.size(), std::size_t(1));

    // Two frames before the loop comes by: the newer one wins.
    give(false);
    give(true);
    QVERIFY(recorder.takeNewestFrame());
    sideIs(kBgrBlue, kBgrRed);
    QVERIFY(!recorder.takeNewestFrame());
}

// The camera's shared frame is kept by reference, converted and scaled by the
// loop, and given back to its pool as soon as it is replaced or converted.
void TestThreadVideo::sharedFrameIsKeptNotCopiedAndGivenBack()
{
    const std::shared_ptr<LiveFramePool> pool = LiveFramePool::create(2);
    const auto frame = [&](bool swapped) {
        const cv::Vec3b left = swapped ? kBgrBlue : kBgrRed;
        const cv::Vec3b right = swapped ? kBgrRed : kBgrBlue;
        return liveFrameOf(*pool, halves(3840, 2160, left, right), AV_PIX_FMT_YUVJ420P);
    };
    const auto sideIs = [](const cv::Mat& written, const cv::Vec3b& left, const cv::Vec3b& right) {
        QCOMPARE(written.size(), cv::Size(1920, 1080));
        QVERIFY2(near(written.at<cv::Vec3b>(540, 900), left, 6), text(written.at<cv::Vec3b>(540, 900)));
        QVERIFY2(near(written.at<cv::Vec3b>(540, 1020), right, 6), text(written.at<cv::Vec3b>(540, 1020)));
    };

    ThreadVideo recorder;
    recorder.reserveFrames(QSize(3840, 2160));
    QVERIFY(recorder.setLiveFrame(frame(false)));
    // Held by the recorder alone: not given back, not copied.
    LiveFrameRef second = frame(true);
    QVERIFY(second);
    QVERIFY(!pool->take());
    // A newer frame before the loop came by replaces it, which goes back.
    QVERIFY(recorder.setLiveFrame(second));
    second.reset();
    LiveFrameRef back = pool->take();
    QVERIFY(back);
    back.reset();
    QVERIFY(recorder.takeNewestFrame());
    sideIs(pictureToBgr(recorder.pictureToWrite()), kBgrBlue, kBgrRed);
    // Converted: both frames are free again, and nothing new is written.
    LiveFrameRef a = pool->take();
    LiveFrameRef b = pool->take();
    QVERIFY(a && b);
    a.reset();
    b.reset();
    QVERIFY(!recorder.takeNewestFrame());

    // A copied picture after a shared frame: the picture is the newest, and
    // the frame goes back at once.
    QVERIFY(recorder.setLiveFrame(frame(false)));
    recorder.setFrameMat(halves(3840, 2160, kRgbBlue, kRgbRed));
    a = pool->take();
    b = pool->take();
    QVERIFY(a && b);
    a.reset();
    b.reset();
    QVERIFY(recorder.takeNewestFrame());
    sideIs(pictureToBgr(recorder.pictureToWrite()), kBgrBlue, kBgrRed);
    QVERIFY(!recorder.setLiveFrame(LiveFrameRef()));
}

namespace {

// The forms a frame comes to the recorder in.
enum class Form { Yuyv, Nv12, Yuvj422, Yuvj420, Yuv420, Rgb, Bgr, BgrShared };

// The target in BT.601 limited-range Y, U, V as floats, each plane
// area-averaged to the recording's size in floating point: what a perfect
// conversion and reduction would make.
std::array<cv::Mat, 3> referencePlanes(const cv::Mat& bgr)
{
    cv::Mat rgbFloat;
    bgr.convertTo(rgbFloat, CV_32FC3, 1.0 / 255);
    std::vector<cv::Mat> c;
    cv::split(rgbFloat, c); // B, G, R
    const cv::Mat y = 16 + 65.481 * c[2] + 128.553 * c[1] + 24.966 * c[0];
    const cv::Mat u = 128 - 37.797 * c[2] - 74.203 * c[1] + 112.0 * c[0];
    const cv::Mat v = 128 + 112.0 * c[2] - 93.786 * c[1] - 18.214 * c[0];
    std::array<cv::Mat, 3> out;
    cv::resize(y, out[0], cv::Size(1920, 1080), 0, 0, cv::INTER_AREA);
    cv::resize(u, out[1], cv::Size(960, 540), 0, 0, cv::INTER_AREA);
    cv::resize(v, out[2], cv::Size(960, 540), 0, 0, cv::INTER_AREA);
    return out;
}

// PSNR of the picture's three planes against the reference's.
double psnr(const AVFrame* picture, const std::array<cv::Mat, 3>& reference)
{
    double squares = 0;
    double samples = 0;
    for (int plane = 0; plane < 3; ++plane) {
        const cv::Mat& want = reference[std::size_t(plane)];
        const cv::Mat got(want.rows, want.cols, CV_8UC1, picture->data[plane], std::size_t(picture->linesize[plane]));
        cv::Mat gotFloat;
        got.convertTo(gotFloat, CV_32F);
        const double norm = cv::norm(gotFloat, want, cv::NORM_L2);
        squares += norm * norm;
        samples += double(want.total());
    }
    const double mse = squares / samples;
    return mse > 0 ? 10 * std::log10(255.0 * 255.0 / mse) : 99;
}

// A frame of a camera's pool holding these bytes in that raw form.
LiveFrameRef rawFrame(LiveFramePool& pool, const std::vector<std::uint8_t>& bytes, int format, int width, int height)
{
    LiveFrameRef frame = pool.take();
    if (!frame || !frame->allocate(format, width, height, LiveFrame::nextNumber()))
        return LiveFrameRef();
    AVFrame* f = frame->filling();
    const std::uint8_t* in = bytes.data();
    if (format == AV_PIX_FMT_YUYV422) {
        for (int y = 0; y < height; ++y, in += 2 * width)
            std::memcpy(f->data[0] + std::ptrdiff_t(y) * f->linesize[0], in, std::size_t(2 * width));
    } else {
        for (int y = 0; y < height; ++y, in += width)
            std::memcpy(f->data[0] + std::ptrdiff_t(y) * f->linesize[0], in, std::size_t(width));
        for (int y = 0; y < height / 2; ++y, in += width)
            std::memcpy(f->data[1] + std::ptrdiff_t(y) * f->linesize[1], in, std::size_t(width));
    }
    return frame;
}

// The frame in that form handed to the recorder as its camera would; false
// when it could not be made. YUYV and NV12 frames of the target are the
// virtual camera's own bytes when asked.
bool handTo(ThreadVideo& recorder, LiveFramePool& pool, Form form, const cv::Mat& bgr, bool cameraBytes = false)
{
    const int w = bgr.cols;
    const int h = bgr.rows;
    switch (form) {
    case Form::Yuyv:
    case Form::Nv12: {
        const int format = form == Form::Yuyv ? AV_PIX_FMT_YUYV422 : AV_PIX_FMT_NV12;
        if (!cameraBytes)
            return recorder.setLiveFrame(liveFrameOf(pool, bgr, format));
        const auto bytes = specimen::frame(form == Form::Yuyv ? RawFormat::Yuyv : RawFormat::Nv12, w, h);
        return bytes && !bytes->empty() && recorder.setLiveFrame(rawFrame(pool, *bytes, format, w, h));
    }
    case Form::Yuvj422:
        return recorder.setLiveFrame(liveFrameOf(pool, bgr, AV_PIX_FMT_YUVJ422P));
    case Form::Yuvj420:
        return recorder.setLiveFrame(liveFrameOf(pool, bgr, AV_PIX_FMT_YUVJ420P));
    case Form::Yuv420:
        return recorder.setLiveFrame(liveFrameOf(pool, bgr, AV_PIX_FMT_YUV420P));
    case Form::BgrShared:
        return recorder.setLiveFrame(liveFrameOf(pool, bgr, AV_PIX_FMT_BGR24));
    case Form::Rgb: {
        cv::Mat rgb;
        cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
        recorder.setFrameMat(rgb);
        return true;
    }
    case Form::Bgr: {
        // A network picture: B, G, R bytes, rows padded to 4 bytes.
        QImage picture(w, h, QImage::Format_RGB888);
        for (int y = 0; y < h; ++y)
            std::memcpy(picture.scanLine(y), bgr.ptr(y), std::size_t(w) * 3);
        recorder.setFrameImage(picture);
        return true;
    }
    }
    return false;
}

} // namespace
Q_DECLARE_METATYPE(Form)

void TestThreadVideo::conversionMatchesAreaAverage_data()
{
    QTest::addColumn<Form>("form");
    QTest::addColumn<QSize>("size");
    const struct
    {
        const char* name;
        Form form;
    } forms[] = {{"YUYV", Form::Yuyv},
                 {"NV12", Form::Nv12},
                 {"JPEG's planar 4:2:2", Form::Yuvj422},
                 {"JPEG's planar 4:2:0", Form::Yuvj420},
                 {"limited-range planar 4:2:0", Form::Yuv420},
                 {"RGB", Form::Rgb},
                 {"network BGR", Form::Bgr},
                 {"network BGR, shared", Form::BgrShared}};
    for (const auto& f : forms) {
        QTest::addRow("%s 3840 x 2160", f.name) << f.form << QSize(3840, 2160);
        QTest::addRow("%s 1920 x 1080", f.name) << f.form << QSize(1920, 1080);
    }
}

// Every form the cameras send becomes the recording's picture as a perfect
// conversion and area average of the virtual camera's target would.
void TestThreadVideo::conversionMatchesAreaAverage()
{
    QFETCH(Form, form);
    QFETCH(QSize, size);
    const cv::Mat bgr = specimen::render(size.width(), size.height());
    const std::array<cv::Mat, 3> reference = referencePlanes(bgr);
    const std::shared_ptr<LiveFramePool> pool = LiveFramePool::create(2);
    ThreadVideo recorder;
    recorder.reserveFrames(size);
    QVERIFY(handTo(recorder, *pool, form, bgr, true));
    QVERIFY(recorder.takeNewestFrame());
    const AVFrame* picture = recorder.pictureToWrite();
    QVERIFY(picture);
    QCOMPARE(QSize(picture->width, picture->height), QSize(1920, 1080));
    const double db = psnr(picture, reference);
    QVERIFY2(db >= 40, qPrintable(QStringLiteral("%1 dB").arg(db, 0, 'f', 1)));
}

void TestThreadVideo::awkwardFrameSizes_data()
{
    QTest::addColumn<QList<QSize>>("sizes"); // handed over in turn
    QTest::addColumn<Form>("form");
    QTest::newRow("odd, NV12") << QList<QSize>{{301, 199}} << Form::Nv12;
    QTest::newRow("odd, JPEG's planar 4:2:0") << QList<QSize>{{301, 199}} << Form::Yuvj420;
    QTest::newRow("odd, RGB") << QList<QSize>{{301, 199}} << Form::Rgb;
    QTest::newRow("one pixel, RGB") << QList<QSize>{{1, 1}} << Form::Rgb;
    QTest::newRow("one pixel, JPEG's planar 4:2:2") << QList<QSize>{{1, 1}} << Form::Yuvj422;
    QTest::newRow("8K, network BGR") << QList<QSize>{{7680, 4320}} << Form::Bgr;
    QTest::newRow("8K, JPEG's planar 4:2:2") << QList<QSize>{{7680, 4320}} << Form::Yuvj422;
    QTest::newRow("changing during the recording, YUYV")
        << QList<QSize>{{3840, 2160}, {1920, 1080}, {640, 480}, {3840, 2160}} << Form::Yuyv;
    QTest::newRow("changing during the recording, RGB")
        << QList<QSize>{{640, 360}, {4000, 3000}, {2, 2}, {1920, 1080}} << Form::Rgb;
}

// Frames of odd, tiny, huge or changing sizes are recorded whole: the file
// plays, each picture the whole frame stretched to 1920 x 1080.
void TestThreadVideo::awkwardFrameSizes()
{
    QFETCH(QList<QSize>, sizes);
    QFETCH(Form, form);
    const std::shared_ptr<LiveFramePool> pool = LiveFramePool::create(3);
    ThreadVideo recorder;
    recorder.setFreeSpaceSource([](const QString&) { return 5000; });
    const QString path = m_data->file(QStringLiteral("awkward"));
    QVERIFY(recorder.startRecord(path));
    recorder.reserveFrames(sizes.first());
    // A grey frame, left half darker: both halves show in every picture.
    const auto frameOf = [](const QSize& size) {
        return halves(size.width(), size.height(), cv::Vec3b(40, 40, 40), cv::Vec3b(200, 200, 200));
    };
    QVERIFY(handTo(recorder, *pool, form, frameOf(sizes.first())));
    int armed = -1;
    QVERIFY(recorder.m_nState.compare_exchange_strong(armed, 1));
    recorder.start(QThread::InheritPriority);
    for (const QSize& size : sizes) {
        const cv::Mat bgr = frameOf(size);
        QVERIFY(handTo(recorder, *pool, form, bgr));
        // Taken by the loop before the next one comes.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                std::lock_guard<std::mutex> lock(recorder.m_mutexFrame);
                return !recorder.m_bFrameNew;
            }(),
            60000);
    }
    recorder.askToStop();
    QVERIFY(recorder.wait(kStopWaitMs));

    const RecordedFile f = readRecordedFile(path + QStringLiteral(".mp4"));
    QVERIFY(f.opened);
    QCOMPARE(QSize(f.width, f.height), QSize(1920, 1080));
    QVERIFY(f.decoded >= 1);
    QCOMPARE(f.decoded, f.periods.size());
    QCOMPARE(f.refused, 0);
    if (sizes.first().width() > 1) {
        const cv::Vec3b left = f.first.at<cv::Vec3b>(540, 200);
        const cv::Vec3b right = f.first.at<cv::Vec3b>(540, 1720);
        QVERIFY2(near(left, cv::Vec3b(40, 40, 40), 12), text(left));
        QVERIFY2(near(right, cv::Vec3b(200, 200, 200), 12), text(right));
    }
}

void TestThreadVideo::refusedWriteCutsTheFileAtItsLastWholeFragment_data()
{
    // Flat pictures, then noise: fragments of 12 pictures, the flat ones
    // whole.
    QTest::addColumn<int>("flat");
    QTest::addColumn<int>("noise");
    QTest::addColumn<bool>("writeRefused"); // else found as the file closes
    QTest::addColumn<int>("kept");          // pictures; 0: no file
    QTest::newRow("in the first fragment") << 0 << 3 << false << 0;
    QTest::newRow("in the first fragment, a write refused") << 0 << 14 << true << 0;
    QTest::newRow("in the second fragment, found at the close") << 12 << 3 << false << 12;
    QTest::newRow("in the second fragment, a write refused") << 12 << 14 << true << 12;
    QTest::newRow("in the third fragment") << 24 << 14 << true << 24;
}

// A disk that fills inside a fragment: the file ends where its last whole
// fragment ends, so that every picture in it decodes, nothing after it.
void TestThreadVideo::refusedWriteCutsTheFileAtItsLastWholeFragment()
{
    QFETCH(int, flat);
    QFETCH(int, noise);
    QFETCH(bool, writeRefused);
    QFETCH(int, kept);
    QVERIFY(QDir(m_data->path()).mkdir(QStringLiteral("small")));
    FailingFolder disk(FailingFolder::NearlyFull, m_data->file(QStringLiteral("small")));
    // Small pictures: flat fragments take a few kilobytes, a noisy one more
    // than the disk has left.
    const QSize size(320, 240);
    const auto picture = [&](bool noisy) {
        AVFrame* frame = av_frame_alloc();
        frame->format = AV_PIX_FMT_YUV420P;
        frame->width = size.width();
        frame->height = size.height();
        if (av_frame_get_buffer(frame, 0) < 0)
            av_frame_free(&frame);
        for (int plane = 0; frame && plane < 3; ++plane) {
            const int rows = plane ? frame->height / 2 : frame->height;
            const int cols = plane ? frame->width / 2 : frame->width;
            cv::Mat m(rows, cols, CV_8UC1, frame->data[plane], std::size_t(frame->linesize[plane]));
            if (noisy)
                cv::randu(m, cv::Scalar::all(16), cv::Scalar::all(236));
            else
                m.setTo(plane ? 128 : 90);
        }
        return std::shared_ptr<AVFrame>(frame, [](AVFrame* f) { av_frame_free(&f); });
    };
    const std::shared_ptr<AVFrame> pictures[2] = {picture(false), picture(true)};
    QVERIFY(pictures[0] && pictures[1]);

    const QString file = m_data->file(QStringLiteral("small/cut.mp4"));
    SegmentWriter writer;
    QVERIFY(writer.open(file, size.width(), size.height(), 30));
    if (!disk.arm())
        QSKIP(qPrintable(disk.why()));
    bool refused = false;
    for (int n = 0; n < flat + noise && !refused; ++n)
        refused = !writer.write(pictures[n < flat ? 0 : 1].get(), n);
    QCOMPARE(refused, writeRefused);
    QVERIFY(!writer.close(flat + noise));
    QCOMPARE(writer.error(), disk.reason());

    if (kept == 0) {
        QVERIFY(!QFileInfo::exists(file));
        return;
    }
    const RecordedFile f = readRecordedFile(file);
    QVERIFY(f.opened);
    QVERIFY(f.readToEnd);
    QCOMPARE(f.refused, 0);
    QCOMPARE(f.damaged, 0);
    QCOMPARE(f.decoded, kept);
    QVector<qint64> periods(kept);
    std::iota(periods.begin(), periods.end(), qint64(0));
    QCOMPARE(f.periods, periods);
    QCOMPARE(f.endPeriod, qint64(kept));
}

namespace {

// Picture n of a set that differ everywhere: red across, green down, and
// blue squares of 240 px moved 80 px to the right per picture; R, G, B.
cv::Mat gradientPicture(int width, int height, int n)
{
    cv::Mat m(height, width, CV_8UC3);
    for (int y = 0; y < height; ++y) {
        auto* row = m.ptr<cv::Vec3b>(y);
        for (int x = 0; x < width; ++x) {
            const int square = ((x + 80 * n) / 240 + y / 240) % 2;
            row[x] = cv::Vec3b(uchar(x * 255 / (width - 1)), uchar(y * 255 / (height - 1)), uchar(square ? 230 : 30));
        }
    }
    return m;
}

// The mean absolute difference of each of 3 x 3 tiles, over all three
// channels; summed in place, not through a difference picture per tile.
QVector<double> tileDifferences(const cv::Mat& a, const cv::Mat& b)
{
    QVector<double> out;
    for (int ty = 0; ty < 3; ++ty) {
        for (int tx = 0; tx < 3; ++tx) {
            const cv::Rect tile(tx * a.cols / 3, ty * a.rows / 3, a.cols / 3, a.rows / 3);
            out << cv::norm(a(tile), b(tile), cv::NORM_L1) / (double(tile.area()) * a.channels());
        }
    }
    return out;
}

} // namespace

namespace {
// How a recording test hands its frames over.
enum class Source { UsbPicture, NetworkPicture, SharedFrame };
}
Q_DECLARE_METATYPE(Source)

void TestThreadVideo::recordingOfHandedOverFramesIsTheWholePictureScaled_data()
{
    QTest::addColumn<Source>("source");
    QTest::addColumn<QSize>("size");
    QTest::newRow("USB 3840 x 2160") << Source::UsbPicture << QSize(3840, 2160);
    QTest::newRow("USB 4000 x 3000, stretched") << Source::UsbPicture << QSize(4000, 3000);
    QTest::newRow("network 3838 x 2158, padded rows") << Source::NetworkPicture << QSize(3838, 2158);
    QTest::newRow("USB shared 3840 x 2160, as decoded") << Source::SharedFrame << QSize(3840, 2160);
}

// Frames handed over at a camera's pace while the loop scales and encodes:
// every frame in the file is one whole picture, scaled as a reference
// scaling of that picture is, in every part of it.
void TestThreadVideo::recordingOfHandedOverFramesIsTheWholePictureScaled()
{
    QFETCH(Source, source);
    QFETCH(QSize, size);
    const bool image = source == Source::NetworkPicture;
    std::vector<cv::Mat> rgb;
    std::vector<QImage> pictures;
    std::vector<cv::Mat> references;
    // A camera's pool holds the shared frames, as the decoder left them.
    const std::shared_ptr<LiveFramePool> pool = LiveFramePool::create(3);
    std::vector<LiveFrameRef> shared;
    // Each picture only in the form this source hands over.
    for (int n = 0; n < 3; ++n) {
        rgb.push_back(gradientPicture(size.width(), size.height(), n));
        cv::Mat bgr;
        cv::cvtColor(rgb.back(), bgr, cv::COLOR_RGB2BGR);
        cv::Mat reference;
        cv::resize(bgr, reference, cv::Size(1920, 1080), 0, 0, cv::INTER_AREA);
        references.push_back(reference);
        if (image) {
            // A network picture's bytes are B, G, R, its rows padded to 4 bytes.
            QImage picture(size.width(), size.height(), QImage::Format_RGB888);
            for (int y = 0; y < size.height(); ++y)
                std::memcpy(picture.scanLine(y), bgr.ptr(y), std::size_t(size.width()) * 3);
            pictures.push_back(picture);
        }
        if (source == Source::SharedFrame) {
            shared.push_back(liveFrameOf(*pool, bgr, AV_PIX_FMT_YUVJ422P));
            QVERIFY(shared.back());
        }
    }
    QVERIFY(!image || pictures[0].bytesPerLine() != size.width() * 3);

    FreeSpaceScript space({5000});
    ThreadVideo recorder;
    recorder.setFreeSpaceSource(space.source());
    recorder.setCheckInterval(1);
    const QString path = m_data->file(QStringLiteral("handed"));
    QVERIFY(recorder.startRecord(path));
    recorder.reserveFrames(size);
    // The pictures the loop took, one bit each: the one handed over before
    // is no longer new.
    std::atomic<int> taken{0};
    FeedingCamera camera(recorder, [&](std::size_t n) {
        {
            std::lock_guard<std::mutex> lock(recorder.m_mutexFrame);
            if (n > 0 && !recorder.m_bFrameNew)
                taken |= 1 << ((n - 1) % 3);
        }
        if (source == Source::SharedFrame)
            recorder.setLiveFrame(shared[n % 3]);
        else if (image)
            recorder.setFrameImage(pictures[n % 3]);
        else
            recorder.setFrameMat(rgb[n % 3]);
    });
    // Ten periods, and two pictures taken at least, however slow the machine.
    const auto twoTaken = [&] {
        const int bits = taken.load();
        return bits != 0 && (bits & (bits - 1)) != 0;
    };
    // A camera starved by a busy machine may have sent only three by then.
    QTRY_VERIFY_WITH_TIMEOUT(space.stamps().size() >= 2 + 10 && twoTaken() && camera.given() > 3, 60000);
    recorder.m_nState.store(0);
    QVERIFY(recorder.wait(kStopWaitMs));
    camera.stop();
    QVERIFY(camera.given() > 3);

    cv::VideoCapture capture((path + QStringLiteral(".mp4")).toUtf8().toStdString(), cv::CAP_FFMPEG);
    QVERIFY(capture.isOpened());
    cv::Mat frame;
    int frames = 0;
    QSet<int> seen;
    while (capture.read(frame)) {
        QCOMPARE(frame.size(), cv::Size(1920, 1080));
        // The picture it is closest to, then every tile against that one.
        int best = 0;
        double bestMean = 1e9;
        QVector<double> tiles;
        for (int n = 0; n < 3; ++n) {
            QVector<double> differences = tileDifferences(frame, references[std::size_t(n)]);
            const double mean = std::accumulate(differences.begin(), differences.end(), 0.0) / differences.size();
            if (n == 0 || mean < bestMean) {
                bestMean = mean;
                best = n;
                tiles = std::move(differences);
            }
        }
        // The encoder's own loss stays near 3.5 on these pictures; the
        // other pictures differ by more than 20.
        for (int t = 0; t < tiles.size(); ++t) {
            QVERIFY2(tiles[t] < 6.0, qPrintable(QStringLiteral("frame %1, picture %2, tile %3: %4")
                                                    .arg(frames)
                                                    .arg(best)
                                                    .arg(t)
                                                    .arg(tiles[t])));
        }
        seen << best;
        ++frames;
    }
    QVERIFY(frames >= 2);
    // The pictures took turns in the file as they were handed over.
    QVERIFY2(seen.size() >= 2, qPrintable(QString::number(seen.size())));
}

void TestThreadVideo::recordsAPlayableFile()
{
    ThreadVideo recorder;
    recorder.setFreeSpaceSource([](const QString&) { return 5000; });
    // The recorder's own steady clock, and its readings on the loop's
    // thread: the first as the file opens (which starts the file instead of
    // Record when it came a second or more after it: a busy machine may take
    // that long to start the thread and open the file), then one a look, and
    // the last for the pause after the file.
    const std::thread::id testThread = std::this_thread::get_id();
    std::mutex readingsLock;
    QVector<qint64> readings;
    recorder.setClock(
        [&] {
            const qint64 now = SleepGate::now();
            if (std::this_thread::get_id() != testThread) {
                std::lock_guard<std::mutex> lock(readingsLock);
                readings << now;
            }
            return now;
        },
        [](qint64 until) {
            std::this_thread::sleep_until(std::chrono::steady_clock::time_point(std::chrono::nanoseconds(until)));
        });
    const QString path = m_data->file(QStringLiteral("video_20250411093015123"));
    // The recording's clock starts as it is armed.
    const qint64 armFrom = SleepGate::now();
    QVERIFY(recorder.startRecord(path));
    const qint64 armTo = SleepGate::now();
    const cv::Mat rgb = halves(1280, 720, kRgbRed, kRgbBlue);
    startLikeACamera(recorder, rgb);

    // A camera at 25 frames per second feeds it meanwhile. Each frame it
    // finds no longer new was taken by the loop, which writes it in the same
    // look: two of them are two pictures, however slow the machine.
    std::atomic<int> taken{0};
    FeedingCamera camera(recorder, [&](std::size_t n) {
        {
            std::lock_guard<std::mutex> lock(recorder.m_mutexFrame);
            if (n > 0 && !recorder.m_bFrameNew)
                ++taken;
        }
        recorder.setFrameMat(rgb);
    });
    QTRY_VERIFY_WITH_TIMEOUT(taken.load() >= 2, 60000);
    // From before the stop: the loop may see it, finish the file and begin
    // its pause before askToStop has returned here.
    QElapsedTimer ending;
    ending.start();
    const qint64 stopFrom = SleepGate::now();
    recorder.askToStop();
    const qint64 stopTo = SleepGate::now();
    QTRY_COMPARE_WITH_TIMEOUT(recorder.m_nState.load(), -2, kStopWaitMs);
    const qint64 endedAfter = ending.elapsed();
    camera.stop();
    QVERIFY(recorder.wait(kStopWaitMs));
    // The file is finished first, then the recorder pauses 300 ms and ends.
    QVERIFY2(endedAfter >= 300, qPrintable(QString::number(endedAfter)));

    QCOMPARE(QDir(m_data->path()).entryList({QStringLiteral("*.mp4")}),
             QStringList{QStringLiteral("video_20250411093015123.mp4")});
    const RecordedFile f = readRecordedFile(path + QStringLiteral(".mp4"));
    QVERIFY(f.opened);
    QCOMPARE(f.codecTag, QStringLiteral("mp4v"));
    QCOMPARE(f.width, 1920);
    QCOMPARE(f.height, 1080);
    QCOMPARE(f.fps, 30.0);
    // Every picture decodes, each in a period of its own.
    QCOMPARE(f.decoded, f.periods.size());
    QCOMPARE(f.refused, 0);
    QVERIFY(f.periods.size() >= 2);
    for (int i = 1; i < f.periods.size(); ++i)
        QVERIFY2(f.periods[i] > f.periods[i - 1], qPrintable(QStringLiteral("picture %1").arg(i)));
    // The file lasts the periods begun from Record (or the file's opening,
    // a second or more later) to Stop, as the player says; or to the last
    // look, should the loop have read the clock only after the stop.
    std::lock_guard<std::mutex> lock(readingsLock);
    QVERIFY(readings.size() >= 2);
    const qint64 opened = readings.first();
    QVERIFY(opened >= armTo);
    const qint64 latestStart = opened - armFrom >= 1000000000 ? opened : armTo;
    const qint64 lastLook = readings[readings.size() - 2];
    const auto periods = [](qint64 from, qint64 to) { return (to - from) * 30 / 1000000000 + 1; };
    const qint64 fewest = periods(latestStart, stopFrom);
    const qint64 most = periods(armFrom, qMax(stopTo, lastLook));
    QVERIFY2(f.endPeriod >= fewest && f.endPeriod <= most,
             qPrintable(QStringLiteral("%1 periods, %2..%3 expected").arg(f.endPeriod).arg(fewest).arg(most)));
    const cv::Vec3b left = f.first.at<cv::Vec3b>(540, 480);
    const cv::Vec3b right = f.first.at<cv::Vec3b>(540, 1440);
    QVERIFY2(near(left, kBgrRed, 40), text(left));
    QVERIFY2(near(right, kBgrBlue, 40), text(right));
}

namespace {

// The recorder's clock, scripted: time moves only as the loop sleeps, so a
// loop kept waiting by a busy machine is a wake-up some periods late, at will.
// Each wake-up may bring a new frame, and a stop may come at a set time, on
// the loop's own thread, while it sleeps.
class ScriptedClock
{
public:
    static constexpr qint64 kBase = 1000000000;
    static constexpr qint64 kSecond = 1000000000;
    static constexpr qint64 kPeriod = kSecond / 30;

    // Times from the file's origin, which the test knows in advance; the
    // stop comes stopAt after it.
    ScriptedClock(ThreadVideo& recorder, qint64 origin, qint64 stopAt, std::function<qint64(qint64 period)> lateness,
                  std::function<bool(qint64 period)> newFrame, std::function<void(int n)> give)
        : m_recorder(recorder)
        , m_nOrigin(kBase + origin)
        , m_nStopAt(kBase + origin + stopAt)
        , m_lateness(std::move(lateness))
        , m_newFrame(std::move(newFrame))
        , m_give(std::move(give))
    {
        recorder.setClock([this] { return m_nNow; }, [this](qint64 until) { sleepUntil(until); });
    }
    // Time passing before the loop runs (the camera's next frame).
    void advance(qint64 ns) { m_nNow += ns; }
    qint64 now() const { return m_nNow; }
    // Called on the loop's thread as it goes to sleep, with the time it
    // sleeps from and until.
    void onSleep(std::function<void(qint64 from, qint64 until)> hook) { m_onSleep = std::move(hook); }
    // The period of 1/30 s from the origin in which a time falls.
    qint64 periodAt(qint64 t) const { return (t - m_nOrigin) * 30 / kSecond; }
    // When the loop woke with a new frame.
    QVector<qint64> takenAt() const { return m_taken; }

private:
    void sleepUntil(qint64 until)
    {
        if (m_onSleep)
            m_onSleep(m_nNow, until);
        // The period the loop wants to wake in.
        const qint64 period = periodAt(until);
        const qint64 wake = until + m_lateness(period) * kSecond / 30;
        if (m_nStopAt >= m_nNow && m_nStopAt < wake) {
            m_nNow = m_nStopAt;
            m_recorder.askToStop();
        }
        m_nNow = qMax(m_nNow, wake);
        if (m_recorder.m_nState.load() > 0 && m_newFrame(period)) {
            m_give(m_taken.size() + 1);
            m_taken << m_nNow;
        }
    }

    ThreadVideo& m_recorder;
    qint64 m_nNow = kBase;
    const qint64 m_nOrigin;
    const qint64 m_nStopAt;
    std::function<qint64(qint64)> m_lateness;
    std::function<bool(qint64)> m_newFrame;
    std::function<void(int)> m_give;
    std::function<void(qint64, qint64)> m_onSleep;
    QVector<qint64> m_taken;
};

} // namespace

void TestThreadVideo::timestampsKeepTheWallClock_data()
{
    // In periods of 1/30 s. The stop comes half-way through period `stop`;
    // the loop wakes `late` periods late at every `every`-th period (from
    // `from` on, up to `until`); the camera sends a new frame in every period,
    // or in 5 of 6 (25 a second).
    QTest::addColumn<int>("stop");
    QTest::addColumn<int>("late");
    QTest::addColumn<int>("every");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("until");
    QTest::addColumn<bool>("slowCamera");
    // The loop's first look this many periods after Record (the camera's
    // next frame, the file's opening).
    QTest::addColumn<int>("firstLook");
    QTest::newRow("on time") << 60 << 0 << 1 << 0 << 0 << false << 0;
    QTest::newRow("on time, a camera at 25 a second") << 60 << 0 << 1 << 0 << 0 << true << 0;
    QTest::newRow("3 periods late every 9") << 90 << 3 << 9 << 0 << 90 << false << 0;
    QTest::newRow("one stall of 90 periods") << 150 << 90 << 1000 << 30 << 31 << false << 0;
    QTest::newRow("a stop while late") << 60 << 6 << 1000 << 57 << 58 << false << 0;
    // The file starts at Record, with the first picture.
    QTest::newRow("first look 4 periods after Record") << 60 << 0 << 1 << 0 << 0 << false << 4;
    // A camera that sent nothing for seconds: the file starts at its frame.
    QTest::newRow("first look 2 s after Record") << 60 << 0 << 1 << 0 << 0 << false << 60;
}

// Each picture is stamped with the period in which the loop took it: a late
// loop leaves the picture before on screen for the periods it missed, a period
// without a new frame adds nothing, and the file lasts until the stop.
void TestThreadVideo::timestampsKeepTheWallClock()
{
    QFETCH(int, stop);
    QFETCH(int, late);
    QFETCH(int, every);
    QFETCH(int, from);
    QFETCH(int, until);
    QFETCH(bool, slowCamera);
    QFETCH(int, firstLook);
    const cv::Mat pictures[2] = {halves(640, 360, kRgbRed, kRgbBlue), halves(640, 360, kRgbBlue, kRgbRed)};
    ThreadVideo recorder;
    recorder.setFreeSpaceSource([](const QString&) { return 5000; });
    const qint64 lookAfter = firstLook * ScriptedClock::kPeriod;
    const qint64 origin = lookAfter < ScriptedClock::kSecond ? 0 : lookAfter;
    ScriptedClock clock(
        recorder, origin, (2 * stop + 1) * ScriptedClock::kSecond / 60,
        [&](qint64 period) { return period >= from && period < until && (period - from) % every == 0 ? late : 0; },
        [&](qint64 period) { return !slowCamera || period % 6 != 5; },
        [&](int n) { recorder.setFrameMat(pictures[n % 2]); });
    const QString path = m_data->file(QStringLiteral("stamped"));
    QVERIFY(recorder.startRecord(path));
    clock.advance(lookAfter);
    startLikeACamera(recorder, pictures[0]);
    QVERIFY(recorder.wait(kStopWaitMs));
    QCOMPARE(recorder.m_nState.load(), -2);

    const RecordedFile f = readRecordedFile(path + QStringLiteral(".mp4"));
    QVERIFY(f.opened);
    QCOMPARE(f.decoded, f.periods.size());
    QCOMPARE(f.refused, 0);
    // The first picture at the start, then one for each wake-up with a new
    // frame, in the period it woke in: never ahead of the clock, never two in
    // one period.
    QVector<qint64> expected{0};
    for (qint64 at : clock.takenAt())
        expected << clock.periodAt(at);
    QCOMPARE(f.periods, expected);
    // The periods begun before the stop, within one.
    QVERIFY2(qAbs(f.endPeriod - (stop + 1)) <= 1, qPrintable(QString::number(f.endPeriod)));
    // The periods missed have no picture of their own.
    if (late > 0)
        QVERIFY(f.periods.size() < f.endPeriod);
}

// Segments of ten periods on the scripted clock, the stop half-way through
// the third: each file lasts its periods, the loop sleeps 300 ms between two
// with the last file closed and the next not yet begun, then goes on in it.
void TestThreadVideo::segmentsByLengthWithAPause()
{
    constexpr qint64 kPause = 300 * 1000000LL;
    // A segment ends as its tenth period begins, then the pause.
    constexpr qint64 kSegmentApart = 9 * ScriptedClock::kSecond / 30 + kPause;
    ThreadVideo recorder;
    ScriptedClock clock(
        recorder, 0, 2 * kSegmentApart + 11 * ScriptedClock::kSecond / 60, [](qint64) { return qint64(0); },
        [](qint64) { return false; }, [](int) {});
    // Asked by the start, then as each segment's file is open: its start.
    QList<qint64> asked;
    recorder.setFreeSpaceSource([&](const QString&) {
        asked << clock.now();
        return 5000;
    });
    recorder.setSegmentFrames(10);
    const QString path = m_data->file(QStringLiteral("long"));
    const auto sizeOf = [&](int segment) {
        const QFileInfo file(ThreadVideo::segmentFileName(path, segment));
        return file.exists() ? file.size() : qint64(-1);
    };
    // Each pause as the loop sleeps into it: when, and the files then.
    struct Pause
    {
        qint64 from;
        qint64 until;
        qint64 segmentsBegun;
        qint64 lastSize;
        qint64 nextSize;
    };
    QVector<Pause> pauses;
    clock.onSleep([&](qint64 from, qint64 until) {
        // Within a segment the loop sleeps at most until the next period.
        if (until - from <= 2 * ScriptedClock::kPeriod)
            return;
        const int last = asked.size() - 2;
        pauses << Pause{from, until, last + 1, sizeOf(last), sizeOf(last + 1)};
    });
    QVERIFY(recorder.startRecord(path));
    startLikeACamera(recorder, halves(640, 360, kRgbRed, kRgbBlue));
    QVERIFY(recorder.wait(kStopWaitMs));
    QCOMPARE(recorder.m_nState.load(), -2);

    QCOMPARE(asked.size(), 1 + 3);
    // One pause after each segment, the stopped one too, of 300 ms each.
    QCOMPARE(pauses.size(), 3);
    for (int i = 0; i < pauses.size(); ++i) {
        const Pause& pause = pauses[i];
        QCOMPARE(pause.segmentsBegun, qint64(i + 1));
        QCOMPARE(pause.until - pause.from, kPause);
        // The file before is finished as the pause begins: nothing more is
        // written to it, and the next one is not opened until it is over.
        QVERIFY2(pause.lastSize > 0, qPrintable(QString::number(i)));
        QCOMPARE(sizeOf(i), pause.lastSize);
        QCOMPARE(pause.nextSize, qint64(-1));
        if (i + 2 < asked.size()) {
            QCOMPARE(asked[i + 2], pause.until);
            QCOMPARE(asked[i + 2] - asked[i + 1], kSegmentApart);
        }
    }
    // Each lasts its ten periods and begins with the picture, though no new
    // frame came after the first; the stopped one lasts until the stop.
    const qint64 lengths[] = {10, 10, 6};
    for (int segment = 0; segment < 3; ++segment) {
        const RecordedFile f = readRecordedFile(ThreadVideo::segmentFileName(path, segment));
        QVERIFY2(f.opened, qPrintable(QString::number(segment)));
        QCOMPARE(f.endPeriod, lengths[segment]);
        QCOMPARE(f.periods, QVector<qint64>{0});
        QCOMPARE(f.decoded, 1);
        QCOMPARE(f.refused, 0);
    }
    QVERIFY(!QFileInfo::exists(ThreadVideo::segmentFileName(path, 3)));
}

// A disk that fills during a segment, on the scripted clock: segments of 30
// periods, a new frame each period; once the second segment's first fragment
// (pictures 0 to 11) is on disk, the disk fills up to its last few kilobytes
// and the camera sends noise, which takes far more. The recording ends with
// the system's reason, once; the first segment is whole, the second ends at
// its last whole fragment, every picture of it whole.
void TestThreadVideo::diskFillingDuringASegment()
{
    QVERIFY(QDir(m_data->path()).mkdir(QStringLiteral("small")));
    FailingFolder disk(FailingFolder::NearlyFull, m_data->file(QStringLiteral("small")));
    QList<QStringList> reports;
    QObject listener;
    connect(MessagePassing::instance(), &MessagePassing::videoOpenFailedSIGNAL, &listener,
            [&](QString file, QString reason) { reports << QStringList{file, reason}; });
    ThreadVideo recorder;
    recorder.setSegmentFrames(30);
    const cv::Mat flat = halves(640, 360, kRgbRed, kRgbBlue);
    cv::Mat noise(1080, 1920, CV_8UC3);
    cv::randu(noise, cv::Scalar::all(0), cv::Scalar::all(256));
    // On the loop's thread until it has ended: when each segment's file was
    // opened (the start asks first), and whether the disk could be filled.
    QList<qint64> asked;
    bool noisy = false;
    bool armed = false;
    ScriptedClock clock(
        recorder, 0, 3600 * ScriptedClock::kSecond, [](qint64) { return qint64(0); }, [](qint64) { return true; },
        [&](int) {
            // Period 20 of the second segment: its first fragment went to the
            // file after picture 12, its next key frame; the second is still
            // in memory.
            if (!noisy && asked.size() == 3 && clock.now() - asked[2] >= 20 * ScriptedClock::kPeriod) {
                armed = disk.arm();
                noisy = armed;
                if (!armed)
                    recorder.askToStop();
            }
            recorder.setFrameMat(noisy ? noise : flat);
        });
    // Room is what the folder says once it fails, not what the checks report.
    recorder.setFreeSpaceSource([&](const QString&) {
        asked << clock.now();
        return 5000;
    });
    const QString path = m_data->file(QStringLiteral("small/clip"));
    QVERIFY(recorder.startRecord(path));
    startLikeACamera(recorder, flat);
    QVERIFY(recorder.wait(kStopWaitMs));
    QCOMPARE(recorder.m_nState.load(), -2);
    if (!armed)
        QSKIP(qPrintable(disk.why()));

    QTRY_VERIFY(!reports.isEmpty());
    QCOMPARE(reports.size(), 1);
    QCOMPARE(reports[0][0], ThreadVideo::segmentFileName(path, 1));
    QCOMPARE(reports[0][1], disk.reason());
    // The first segment whole, a picture in each of its periods; the second
    // cut where its first fragment ends; no third.
    QVector<qint64> periods(30);
    std::iota(periods.begin(), periods.end(), qint64(0));
    const RecordedFile whole = readRecordedFile(ThreadVideo::segmentFileName(path, 0));
    QVERIFY(whole.opened);
    QCOMPARE(whole.periods, periods);
    QCOMPARE(whole.endPeriod, qint64(30));
    QCOMPARE(whole.decoded, 30);
    QCOMPARE(whole.refused, 0);
    const RecordedFile cut = readRecordedFile(ThreadVideo::segmentFileName(path, 1));
    QVERIFY(cut.opened);
    QVERIFY(cut.readToEnd);
    QCOMPARE(cut.periods, periods.mid(0, 12));
    QCOMPARE(cut.endPeriod, qint64(12));
    QCOMPARE(cut.decoded, 12);
    QCOMPARE(cut.refused, 0);
    QCOMPARE(cut.damaged, 0);
    QVERIFY(!QFileInfo::exists(ThreadVideo::segmentFileName(path, 2)));
}

void TestThreadVideo::segmentBeginsWithAPictureHoweverLateItsFirstLook_data()
{
    // Segments of 6 periods; the loop's first look 8.5 periods after Record
    // (under a second: the file starts at Record), past the first segment's
    // length. A frame handed over before the loop started, or frames from a
    // period after Record on, one each period; the stop in sixtieths of a
    // second after Record. Each file kept: its pictures' periods and length.
    QTest::addColumn<bool>("framedAtStart");
    QTest::addColumn<int>("framesFrom");
    QTest::addColumn<int>("stopAt");
    QTest::addColumn<QList<QVector<qint64>>>("pictures");
    QTest::addColumn<QList<qint64>>("ends");
    // The second segment opens 300 ms after the look that ended the first,
    // at 35 sixtieths; the stop comes half-way through its third period.
    QTest::newRow("the frame it was started with")
        << true << -1 << 40 << QList<QVector<qint64>>{{0}, {0}} << QList<qint64>{6, 3};
    QTest::newRow("no frame until the stop") << false << -1 << 120 << QList<QVector<qint64>>{} << QList<qint64>{};
    // The first frame comes as the pause after the empty first segment ends.
    QTest::newRow("the first frame in the second segment")
        << false << 17 << 40 << QList<QVector<qint64>>{{0, 1, 2}} << QList<qint64>{3};
}

// A segment whose length has passed at the loop's first look (a thread slow
// to start on a busy machine) still begins with its picture, at period 0, and
// lasts its periods; one with no picture to write leaves no file, reports
// nothing, and its name goes to the next file.
void TestThreadVideo::segmentBeginsWithAPictureHoweverLateItsFirstLook()
{
    QFETCH(bool, framedAtStart);
    QFETCH(int, framesFrom);
    QFETCH(int, stopAt);
    QFETCH(QList<QVector<qint64>>, pictures);
    QFETCH(QList<qint64>, ends);
    QList<QStringList> reports;
    QObject listener;
    connect(MessagePassing::instance(), &MessagePassing::videoOpenFailedSIGNAL, &listener,
            [&](QString file, QString reason) { reports << QStringList{file, reason}; });
    const cv::Mat picture = halves(640, 360, kRgbRed, kRgbBlue);
    ThreadVideo recorder;
    recorder.setFreeSpaceSource([](const QString&) { return 5000; });
    recorder.setSegmentFrames(6);
    ScriptedClock clock(
        recorder, 0, stopAt * ScriptedClock::kSecond / 60, [](qint64) { return qint64(0); },
        [&](qint64 period) { return framesFrom >= 0 && period >= framesFrom; },
        [&](int) { recorder.setFrameMat(picture); });
    const QString path = m_data->file(QStringLiteral("late"));
    QVERIFY(recorder.startRecord(path));
    clock.advance(17 * ScriptedClock::kSecond / 60);
    startLikeACamera(recorder, framedAtStart ? picture : cv::Mat());
    QVERIFY(recorder.wait(kStopWaitMs));
    QCOMPARE(recorder.m_nState.load(), -2);

    // A report would have been posted before the loop ended.
    QCoreApplication::processEvents();
    QVERIFY2(reports.isEmpty(), qPrintable(reports.value(0).join(QLatin1Char(' '))));
    QStringList files;
    for (int segment = 0; segment < pictures.size(); ++segment)
        files << QFileInfo(ThreadVideo::segmentFileName(path, segment)).fileName();
    QCOMPARE(QDir(m_data->path()).entryList({QStringLiteral("*.mp4")}, QDir::Files, QDir::Name), files);
    for (int segment = 0; segment < pictures.size(); ++segment) {
        const RecordedFile f = readRecordedFile(ThreadVideo::segmentFileName(path, segment));
        QVERIFY2(f.opened, qPrintable(QString::number(segment)));
        QCOMPARE(f.periods, pictures[segment]);
        QCOMPARE(f.endPeriod, ends[segment]);
        QCOMPARE(f.decoded, f.periods.size());
        QCOMPARE(f.refused, 0);
        QVERIFY2(near(f.first.at<cv::Vec3b>(540, 480), kBgrRed, 40), text(f.first.at<cv::Vec3b>(540, 480)));
    }
}

void TestThreadVideo::diskChecks_data()
{
    // On the scripted clock, a check every 3 periods, the stop half-way
    // through period 14 of the recording: checks as periods 3, 6, 9, 12 and
    // 15 begin. The free space the recorder is told: at the start, at a
    // segment's start, then at each check (the last one repeated).
    QTest::addColumn<QList<int>>("free");
    QTest::addColumn<int>("segmentFrames");
    // Questions in all, stops asked for, the files, the last one's length.
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("stopsAsked");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<qint64>("lastEnd");

    const QStringList one{QStringLiteral("checked.mp4")};
    const QStringList two{QStringLiteral("checked.mp4"), QStringLiteral("checked_1.mp4")};
    QTest::newRow("plenty of room") << QList<int>{5000} << 432000 << 2 + 5 << 0 << one << qint64(15);
    QTest::newRow("101 MiB is still enough") << QList<int>{101} << 432000 << 2 + 5 << 0 << one << qint64(15);
    // Low space only asks: the recording goes on until it is stopped.
    QTest::newRow("100 MiB asks for a stop at every check")
        << QList<int>{150, 150, 100} << 432000 << 2 + 5 << 5 << one << qint64(15);
    // The first check ends the first segment at 3 periods; the second opens
    // 300 ms later (period 11.0), checks once and lasts until the stop.
    QTest::newRow("a drop of 1840 MiB starts a new segment")
        << QList<int>{5000, 5000, 3160} << 432000 << 2 + 1 + 1 + 1 << 0 << two << qint64(4);
    QTest::newRow("a drop of 1839 MiB does not")
        << QList<int>{5000, 5000, 3161} << 432000 << 2 + 5 << 0 << one << qint64(15);
    // Segments of 3 periods: each ends at its last period, before that
    // period's check would see the low space; the stop comes in the pause
    // after the second.
    QTest::newRow("the length ends a segment before its check")
        << QList<int>{500, 500, 50} << 3 << 1 + 2 << 0 << two << qint64(3);
}

void TestThreadVideo::diskChecks()
{
    QFETCH(QList<int>, free);
    QFETCH(int, segmentFrames);
    QFETCH(int, asked);
    QFETCH(int, stopsAsked);
    QFETCH(QStringList, files);
    QFETCH(qint64, lastEnd);
    ThreadVideo recorder;
    ScriptedClock clock(
        recorder, 0, 29 * ScriptedClock::kSecond / 60, [](qint64) { return qint64(0); }, [](qint64) { return false; },
        [](int) {});
    // Asked by the start on this thread, then only on the loop's.
    int questions = 0;
    recorder.setFreeSpaceSource([&](const QString&) { return free.at(qMin(questions++, free.size() - 1)); });
    recorder.setCheckInterval(3);
    recorder.setSegmentFrames(segmentFrames);
    const QString path = m_data->file(QStringLiteral("checked"));
    QVERIFY(recorder.startRecord(path));
    startLikeACamera(recorder, halves(640, 360, kRgbRed, kRgbBlue));
    QVERIFY(recorder.wait(kStopWaitMs));
    QCOMPARE(recorder.m_nState.load(), -2);

    QCOMPARE(questions, asked);
    QCOMPARE(m_nStopRequests.load(), stopsAsked);
    QCOMPARE(QDir(m_data->path()).entryList({QStringLiteral("checked*.mp4")}, QDir::Files, QDir::Name), files);
    const RecordedFile last = readRecordedFile(m_data->file(files.last()));
    QVERIFY(last.opened);
    QCOMPARE(last.endPeriod, lastEnd);
    QCOMPARE(last.periods, QVector<qint64>{0});
}

void TestThreadVideo::unopenableFileEndsTheRecorder_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("readOnly");
    // Each after a good start: a start into such a folder is refused.
    QTest::newRow("folder gone after the start") << "gone" << false;
    QTest::newRow("folder replaced by a file after the start") << "afile" << false;
    QTest::newRow("folder made read-only after the start") << "locked" << true;
}

void TestThreadVideo::unopenableFileEndsTheRecorder()
{
    QFETCH(QString, folder);
    QFETCH(bool, readOnly);
    QDir data(m_data->path());
    QVERIFY(data.mkdir(folder));
    // Root writes past permission bits: for root it is a small disk of its own.
    std::unique_ptr<FailingFolder> locked;
    if (readOnly)
        locked = std::make_unique<FailingFolder>(FailingFolder::ReadOnly, m_data->file(folder));

    QList<QStringList> reports;
    // Disconnected with it, whichever way the case ends.
    QObject listener;
    connect(MessagePassing::instance(), &MessagePassing::videoOpenFailedSIGNAL, &listener,
            [&](QString file, QString reason) { reports << QStringList{file, reason}; });
    ThreadVideo recorder;
    // Root's small disk holds 1 MiB: room is not what this case is about.
    if (locked)
        recorder.setFreeSpaceSource([](const QString&) { return 5000; });
    const QString path = m_data->file(folder + QStringLiteral("/clip"));
    QVERIFY(recorder.startRecord(path));
    if (folder != QLatin1String("locked"))
        QVERIFY(data.rmdir(folder));
    if (folder == QLatin1String("afile"))
        QVERIFY(m_data->write(folder, QByteArray("x")));
    if (locked && !locked->arm())
        QSKIP(qPrintable(locked->why()));
    startLikeACamera(recorder, halves(640, 360, kRgbRed, kRgbBlue));

    QTRY_COMPARE_WITH_TIMEOUT(recorder.m_nState.load(), -2, kStopWaitMs);
    QTRY_COMPARE(reports.size(), 1);
    QCOMPARE(reports[0][0], path + QStringLiteral(".mp4"));
    QVERIFY(!reports[0][1].isEmpty());
    if (locked)
        QCOMPARE(reports[0][1], locked->reason());
    QVERIFY(!QFile::exists(path + QStringLiteral(".mp4")));
    QVERIFY(recorder.wait(kStopWaitMs));
}

// A stop that comes while the loop opens its file still leaves a file that
// shows the frame it was started with.
void TestThreadVideo::stoppedAtOnceStillHasAPicture()
{
    ThreadVideo recorder;
    recorder.setFreeSpaceSource([](const QString&) { return 5000; });
    // The clock is read as the recorder is armed, then by the loop once its
    // file is open: the stop comes right then.
    std::atomic<int> reads{0};
    qint64 now = 1000000000;
    recorder.setClock(
        [&] {
            if (++reads == 2)
                recorder.askToStop();
            return now;
        },
        [&](qint64 until) { now = until; });
    const QString path = m_data->file(QStringLiteral("brief"));
    QVERIFY(recorder.startRecord(path));
    startLikeACamera(recorder, halves(640, 360, kRgbRed, kRgbBlue));
    QVERIFY(recorder.wait(kStopWaitMs));
    const RecordedFile f = readRecordedFile(path + QStringLiteral(".mp4"));
    QVERIFY(f.opened);
    QVERIFY(f.decoded >= 1);
    QCOMPARE(f.decoded, f.periods.size());
    QVERIFY(f.endPeriod >= 1);
    QVERIFY2(near(f.first.at<cv::Vec3b>(540, 480), kBgrRed, 40), text(f.first.at<cv::Vec3b>(540, 480)));
}

void TestThreadVideo::destroyedWhileRecordingFinishesTheFile()
{
    const QString path = m_data->file(QStringLiteral("cut"));
    {
        FreeSpaceScript space({5000});
        ThreadVideo recorder;
        recorder.setFreeSpaceSource(space.source());
        recorder.setCheckInterval(1);
        QVERIFY(recorder.startRecord(path));
        startLikeACamera(recorder, halves(640, 360, kRgbRed, kRgbBlue));
        // A frame written, then the recorder goes (before the script it asks).
        QTRY_VERIFY_WITH_TIMEOUT(space.stamps().size() >= 2 + 1, 60000);
        recorder.m_nState.store(0);
        QVERIFY(recorder.wait(kStopWaitMs));
    }
    const RecordedFile f = readRecordedFile(path + QStringLiteral(".mp4"));
    QVERIFY(f.opened);
    QVERIFY(f.decoded > 0);
}

UVCCamera* TestThreadVideo::openVirtualQ71()
{
    qputenv("ZELTORA_VIRTUAL_CAMERA", "Q71");
    QSettings(QStringLiteral("./OtherSet.ini"), QSettings::IniFormat).setValue(QStringLiteral("Resolution"), 1);
    UVCCamera::setCaptureFactory(&createCaptureDevice);
    UVCCamera::setRecorderFactory([]() -> VideoRecorder* { return new ThreadVideo; });
    const QList<CaptureDeviceInfo> devices = CaptureDevices().devices();
    int index = -1;
    for (int i = 0; i < devices.size(); ++i) {
        if (devices[i].backend == CaptureDeviceInfo::Backend::Virtual)
            index = i;
    }
    if (index < 0)
        return nullptr;
    m_view = std::make_unique<QWidget>();
    m_view->resize(960, 540);
    auto* frameForm = new FrameForm(m_view.get());
    frameForm->resize(960, 540);
    m_view->show();
    UVCCamera* camera = createUsbCamera(QStringLiteral("Q71"), index, frameForm);
    if (camera)
        camera->startCapture();
    return camera;
}

void TestThreadVideo::virtualQ71ThroughTheFramePath()
{
    UVCCamera* camera = openVirtualQ71();
    QVERIFY(camera);
    // Asked after every frame written; shared, as a failed check leaves the
    // camera and its recorder running.
    auto space = std::make_shared<FreeSpaceScript>(QList<int>{5000});
    UVCCamera::setRecorderFactory([space]() -> VideoRecorder* {
        auto* recorder = new ThreadVideo;
        recorder->setCheckInterval(1);
        recorder->setFreeSpaceSource([space](const QString& path) { return space->source()(path); });
        return recorder;
    });
    QTRY_VERIFY_WITH_TIMEOUT(camera->getFps() > 1.0f, kStopWaitMs);
    const QString path = m_data->file(QStringLiteral("specimen"));
    QVERIFY(camera->startRecord(path));
    // Five periods, however slow the machine.
    QTRY_VERIFY_WITH_TIMEOUT(space->stamps().size() >= 2 + 5, 60000);
    camera->stopRecord();
    // Ended and dropped by the camera at a later frame.
    QTRY_VERIFY_WITH_TIMEOUT(!camera->hasRecorder(), kStopWaitMs);

    const RecordedFile f = readRecordedFile(path + QStringLiteral(".mp4"));
    QVERIFY(f.opened);
    QCOMPARE(QSize(f.width, f.height), QSize(1920, 1080));
    // Every picture decodes, at most one a period, and the file lasts as
    // long as the periods the loop went through.
    QCOMPARE(f.decoded, f.periods.size());
    QVERIFY(f.decoded >= 1);
    QVERIFY(f.periods.size() <= f.endPeriod);
    QVERIFY2(f.endPeriod >= 5, qPrintable(QString::number(f.endPeriod)));
    // The specimen's red, green and blue patches, below the centre ring.
    const cv::Vec3b red = f.first.at<cv::Vec3b>(840, 810);
    const cv::Vec3b green = f.first.at<cv::Vec3b>(840, 960);
    const cv::Vec3b blue = f.first.at<cv::Vec3b>(840, 1110);
    QVERIFY2(red[2] > 150 && red[1] < 100 && red[0] < 100, text(red));
    QVERIFY2(green[1] > 150 && green[2] < 100 && green[0] < 100, text(green));
    QVERIFY2(blue[0] > 150 && blue[1] < 100 && blue[2] < 100, text(blue));
    delete camera;
}

void TestThreadVideo::closingTheCameraFinishesTheFile()
{
    UVCCamera* camera = openVirtualQ71();
    QVERIFY(camera);
    QTRY_VERIFY_WITH_TIMEOUT(camera->getFps() > 1.0f, kStopWaitMs);
    const QString path = m_data->file(QStringLiteral("closed"));
    QVERIFY(camera->startRecord(path));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path + QStringLiteral(".mp4")), 60000);
    delete camera;
    const RecordedFile f = readRecordedFile(path + QStringLiteral(".mp4"));
    QVERIFY(f.opened);
    QVERIFY(f.decoded > 0);
    QCOMPARE(f.width, 1920);
}

QTEST_MAIN(TestThreadVideo)
#include "tst_threadvideo.moc"
