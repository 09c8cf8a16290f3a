#include "ThreadVideo.h"

#include "CaptureDevices.h"
#include "FailingFolder.h"
#include "FrameForm.h"
#include "LiveFrames.h"
#include "MessagePassing.h"
#include "RecorderSlot.h"
#include "TestDataFolder.h"
#include "UVCCamera.h"
#include "UsbCameraFactory.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QSettings>
#include <QStorageInfo>
#include <QtTest>

#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

extern "C" {
#include <libavutil/pixfmt.h>
}

#include <atomic>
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

// What a file reads back as.
struct FileFacts
{
    bool opened = false;
    int fourcc = 0;
    int width = 0;
    int height = 0;
    double fps = 0;
    int frames = 0;
    cv::Mat first; // the first frame, B, G, R
};

FileFacts readBack(const QString& file)
{
    FileFacts f;
    cv::VideoCapture capture(file.toUtf8().toStdString(), cv::CAP_FFMPEG);
    f.opened = capture.isOpened();
    if (!f.opened)
        return f;
    f.fourcc = int(capture.get(cv::CAP_PROP_FOURCC));
    f.width = int(capture.get(cv::CAP_PROP_FRAME_WIDTH));
    f.height = int(capture.get(cv::CAP_PROP_FRAME_HEIGHT));
    f.fps = capture.get(cv::CAP_PROP_FPS);
    // Counted by decoding, not from the header's estimate.
    cv::Mat frame;
    while (capture.read(frame)) {
        if (f.frames++ == 0)
            f.first = frame.clone();
    }
    return f;
}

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

// The rate of the timed recordings, which hand their frames to a counter
// instead of the encoder: a busy 2-core machine in the checkers' builds takes
// up to 160 ms for a 1080p write, and no loop keeps a rate it cannot write at.
constexpr int kTimedFps = 30;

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
// question on its own clock. Asked on the recording thread, which it may keep
// waiting (stallEvery).
class FreeSpaceScript
{
public:
    explicit FreeSpaceScript(QList<int> values)
        : m_values(std::move(values))
    {
        m_clock.start();
    }
    // From the segment's start (the second question) until untilMs into it,
    // the first question everyMs or more after the last stall (or the start)
    // that finds the loop at most two periods behind (at fps) is answered
    // stallMs late: stalls do not pile up on a machine too slow to catch up.
    void stallEvery(int stallMs, int everyMs, int untilMs, int fps)
    {
        m_nFps = fps;
        m_nStallMs = stallMs;
        m_nStallEveryMs = everyMs;
        m_nStallUntilMs = untilMs;
    }
    ThreadVideo::FreeSpaceSource source()
    {
        return [this](const QString&) {
            int stall = 0;
            int answer = 0;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                const qint64 now = m_clock.elapsed();
                m_stamps << now;
                answer = m_values.at(qMin(m_stamps.size() - 1, m_values.size() - 1));
                if (m_stamps.size() == 2)
                    m_nStallEnd = now;
                const int written = m_stamps.size() - 2;
                const qint64 sinceStart = written > 0 ? now - m_stamps[1] : 0;
                const bool nearlyOnTime = sinceStart * m_nFps < qint64(written + 2) * 1000;
                if (m_nStallMs > 0 && written > 0 && sinceStart < m_nStallUntilMs &&
                    now - m_nStallEnd >= m_nStallEveryMs && nearlyOnTime)
                    stall = m_nStallMs;
            }
            if (stall > 0) {
                QElapsedTimer slept;
                slept.start();
                std::this_thread::sleep_for(std::chrono::milliseconds(stall));
                std::lock_guard<std::mutex> lock(m_mutex);
                m_stalls << slept.elapsed();
                m_nStallEnd = m_clock.elapsed();
            }
            return answer;
        };
    }
    QList<qint64> stamps() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_stamps;
    }
    // How long each stall really kept the loop waiting.
    QList<qint64> stalls() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_stalls;
    }
    qint64 now() const { return m_clock.elapsed(); }

private:
    QList<int> m_values;
    QElapsedTimer m_clock;
    mutable std::mutex m_mutex;
    QList<qint64> m_stamps;
    int m_nFps = 30;
    int m_nStallMs = 0;
    int m_nStallEveryMs = 0;
    int m_nStallUntilMs = 0;
    qint64 m_nStallEnd = 0;
    QList<qint64> m_stalls;
};

} // namespace

// The recorder on real files read back with OpenCV: names, free space, frame
// setters, pacing, segments, disk checks, failures, and the virtual Q71's
// frames through the camera's own frame path.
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
    void settersHandOverIntoReusedBuffers_data();
    void settersHandOverIntoReusedBuffers();
    void sharedFrameIsKeptNotCopiedAndGivenBack();
    void recordingOfHandedOverFramesIsTheWholePictureScaled_data();
    void recordingOfHandedOverFramesIsTheWholePictureScaled();
    void recordsAPlayableFile();
    void fileLastsAsLongAsTheRecording_data();
    void fileLastsAsLongAsTheRecording();
    void segmentsByLengthWithAPause();
    void diskChecks_data();
    void diskChecks();
    void unopenableFileEndsTheRecorder_data();
    void unopenableFileEndsTheRecorder();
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
    QTest::addColumn<QString>("folder"); // of the recording, below the data folder
    QTest::addColumn<int>("freeMB");     // what the disk reports; -1: the real disk
    QTest::addColumn<int>("error");      // the system's reason given; 0: none, too little room
    QTest::newRow("folder is a file") << "afile" << -1 << ENOTDIR;
    QTest::newRow("folder below a file") << "afile/videos" << -1 << ENOTDIR;
    QTest::newRow("folder missing") << "gone/videos" << -1 << ENOENT;
    // Root writes past permission bits: there the folder is a read-only disk.
    QTest::newRow("folder not writable") << "locked" << -1 << EACCES;
    // However much room: the folder is named first.
    QTest::newRow("folder is a file on a full disk") << "afile" << 0 << ENOTDIR;
    QTest::newRow("100 MiB free") << "videos" << 100 << 0;
    QTest::newRow("full disk") << "videos" << 0 << 0;
}

void TestThreadVideo::refusedStartSaysWhy()
{
    QFETCH(QString, folder);
    QFETCH(int, freeMB);
    QFETCH(int, error);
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
    const RecorderSlot::Factory factory = [freeMB]() -> VideoRecorder* {
        auto* recorder = new ThreadVideo;
        if (freeMB >= 0)
            recorder->setFreeSpaceSource([freeMB](const QString&) { return freeMB; });
        return recorder;
    };
    std::mutex lock;
    RecorderSlot slot;
    const QString path = m_data->file(folder + QStringLiteral("/clip"));
    QVERIFY(!slot.start(lock, factory, path, QSize(640, 360), "[Test]"));
    QCOMPARE(slot.refusal(), expected);
    QVERIFY(!slot.get());
    QVERIFY(!QFileInfo::exists(path + QStringLiteral(".mp4")));

    // A start that goes through clears it.
    QVERIFY(slot.start(lock, [] { return new ThreadVideo; }, m_data->file(QStringLiteral("videos/clip")),
                       QSize(640, 360), "[Test]"));
    QCOMPARE(slot.refusal(), QString());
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
        const cv::Mat& frame = recorder.frameToWrite();
        QCOMPARE(frame.cols, 1920);
        QCOMPARE(frame.rows, 1080);
        QCOMPARE(frame.type(), CV_8UC3);
        const cv::Vec3b l = frame.at<cv::Vec3b>(540, 940);
        const cv::Vec3b r = frame.at<cv::Vec3b>(540, 980);
        QVERIFY2(near(l, left, 2), text(l));
        QVERIFY2(near(r, right, 2), text(r));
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
        written.insert(recorder.frameToWrite().data);
        if (i % 2 == 1)
            sideIs(kBgrBlue, kBgrRed);
        else
            sideIs(kBgrRed, kBgrBlue);
        // Nothing new: the same frame is written again.
        QVERIFY(!recorder.takeNewestFrame());
    }
    // Three full-size buffers take turns and one scaled frame is reused:
    // nothing is allocated frame after frame.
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
    sideIs(recorder.frameToWrite(), kBgrBlue, kBgrRed);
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
    sideIs(recorder.frameToWrite(), kBgrBlue, kBgrRed);
    QVERIFY(!recorder.setLiveFrame(LiveFrameRef()));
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
        cv::resize(bgr, reference, cv::Size(1920, 1080), 0, 0, cv::INTER_LINEAR);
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
    // Ten frames written, of two pictures at least, however slow the
    // machine (a late loop writes one again for each period it missed).
    const auto twoTaken = [&] {
        const int bits = taken.load();
        return bits != 0 && (bits & (bits - 1)) != 0;
    };
    QTRY_VERIFY_WITH_TIMEOUT(space.stamps().size() >= 2 + 10 && twoTaken(), 60000);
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
    QVERIFY(frames >= 10);
    // The pictures took turns in the file as they were handed over.
    QVERIFY2(seen.size() >= 2, qPrintable(QString::number(seen.size())));
}

void TestThreadVideo::recordsAPlayableFile()
{
    FreeSpaceScript space({5000});
    ThreadVideo recorder;
    // Asked after every frame written: the recorder's own progress.
    recorder.setFreeSpaceSource(space.source());
    recorder.setCheckInterval(1);
    const QString path = m_data->file(QStringLiteral("video_20250411093015123"));
    QVERIFY(recorder.startRecord(path));
    const cv::Mat rgb = halves(1280, 720, kRgbRed, kRgbBlue);
    startLikeACamera(recorder, rgb);

    // A camera at 25 frames per second feeds it meanwhile.
    FeedingCamera camera(recorder, [&](std::size_t) { recorder.setFrameMat(rgb); });
    // Once for the start, once for the segment, then one per frame.
    QTRY_VERIFY_WITH_TIMEOUT(space.stamps().size() >= 2 + 20, 60000);
    recorder.m_nState.store(0);
    QElapsedTimer ending;
    ending.start();
    QTRY_COMPARE_WITH_TIMEOUT(recorder.m_nState.load(), -2, kStopWaitMs);
    const qint64 endedAfter = ending.elapsed();
    camera.stop();
    QVERIFY(recorder.wait(kStopWaitMs));
    // The file is finished first, then the recorder pauses 300 ms and ends.
    QVERIFY2(endedAfter >= 300, qPrintable(QString::number(endedAfter)));

    QCOMPARE(QDir(m_data->path()).entryList({QStringLiteral("*.mp4")}),
             QStringList{QStringLiteral("video_20250411093015123.mp4")});
    const FileFacts f = readBack(path + QStringLiteral(".mp4"));
    QVERIFY(f.opened);
    QCOMPARE(f.fourcc, cv::VideoWriter::fourcc('m', 'p', '4', 'v'));
    QCOMPARE(f.width, 1920);
    QCOMPARE(f.height, 1080);
    QCOMPARE(f.fps, 30.0);
    // Every frame written is in the file, however slowly they came.
    const QList<qint64> stamps = space.stamps();
    QCOMPARE(f.frames, stamps.size() - 2);
    // One frame per 33 ms at most, whatever the camera's rate, from the
    // segment's start to the last frame (fileLastsAsLongAsTheRecording: and
    // no fewer).
    const qint64 span = stamps.last() - stamps[1];
    QVERIFY2(span >= (f.frames - 1) * 33 - 1, qPrintable(QStringLiteral("%1 frames in %2 ms").arg(f.frames).arg(span)));
    const cv::Vec3b left = f.first.at<cv::Vec3b>(540, 480);
    const cv::Vec3b right = f.first.at<cv::Vec3b>(540, 1440);
    QVERIFY2(near(left, kBgrRed, 40), text(left));
    QVERIFY2(near(right, kBgrBlue, 40), text(right));
}

void TestThreadVideo::fileLastsAsLongAsTheRecording_data()
{
    // In periods of the recording: at 30 frames a second, 90 are 3 s.
    QTest::addColumn<int>("periods");
    QTest::addColumn<int>("stall"); // the loop kept waiting this long ...
    QTest::addColumn<int>("every"); // ... this long after the last time
    QTest::newRow("on time") << 90 << 0 << 0;
    QTest::newRow("3 periods late every 9") << 120 << 3 << 9;
    QTest::newRow("21 periods late every 45") << 180 << 21 << 45;
    // A stall of the whole machine: made up for 30 periods, not written back
    // in full.
    QTest::newRow("90 periods late once") << 180 << 90 << 30;
}

// A recording loop slowed down still writes one frame per period of wall
// time: each missed period gets the newest frame again, up to 30 after a
// stall. Stopped after 45 quiet periods at the end.
void TestThreadVideo::fileLastsAsLongAsTheRecording()
{
    QFETCH(int, periods);
    QFETCH(int, stall);
    QFETCH(int, every);
    const double periodMs = 1000.0 / kTimedFps;
    const auto ms = [&](int n) { return qRound(n * periodMs); };
    FreeSpaceScript space({5000});
    ThreadVideo recorder;
    space.stallEvery(ms(stall), ms(every), ms(periods - 45), kTimedFps);
    recorder.setFreeSpaceSource(space.source());
    recorder.setCheckInterval(1);
    std::atomic<int> written{0};
    recorder.setFrameWriter([&](const cv::Mat&) { ++written; });
    const QString path = m_data->file(QStringLiteral("slowed"));
    QVERIFY(recorder.startRecord(path));
    recorder.m_dFps = kTimedFps;
    const cv::Mat rgb = halves(640, 360, kRgbRed, kRgbBlue);
    FeedingCamera camera(recorder, [&](std::size_t) { recorder.setFrameMat(rgb); });

    // The loop's clock starts as its file is open, right after its second
    // question; the stop falls between two readings of the script's clock.
    QTRY_VERIFY_WITH_TIMEOUT(space.stamps().size() >= 2, 10000);
    const qint64 start = space.stamps().at(1);
    QTRY_VERIFY_WITH_TIMEOUT(space.now() - start >= ms(periods), ms(periods) + 60000);
    const qint64 stopFrom = space.now() - start;
    recorder.m_nState.store(0);
    const qint64 stopTo = space.now() - start;
    QVERIFY(recorder.wait(kStopWaitMs));
    camera.stop();

    // Every period begun before the stop has its frame, within one. The
    // pass after a stall fills its own period and at most 30 missed ones:
    // the rest is given up, give or take where in a period the stall began
    // and the two the loop may have been behind then.
    double givenUp = 0;
    QStringList stalled;
    const QList<qint64> stalls = space.stalls();
    for (qint64 stalledMs : stalls) {
        givenUp += qMax(0.0, double(stalledMs) / periodMs - 31);
        stalled << QString::number(stalledMs);
    }
    const double tolerance = givenUp > 0 ? 3.0 : 1.0;
    const int frames = written.load();
    // The loop keeps the periods begun by its last look before the stop. On
    // time, it looked a period or less after its last frame; a loop the
    // machine did not run for a while looked last right after that frame.
    qint64 lastFrame = 0;
    const QList<qint64> questions = space.stamps();
    for (int i = 2; i < questions.size(); ++i) {
        const qint64 at = questions.at(i) - start;
        if (at <= stopFrom)
            lastFrame = at;
    }
    const double lastLook = qMin(double(stopFrom), double(lastFrame) + periodMs);
    const double fewest = lastLook / periodMs - givenUp - tolerance;
    // The script's clock counts whole milliseconds: the stop may have come
    // up to one after its reading.
    const double most = double(stopTo + 1) / periodMs - givenUp + tolerance;
    QVERIFY2(frames >= fewest && frames <= most,
             qPrintable(QStringLiteral("%1 frames at %2 fps for %3..%4 ms, %5 periods given up, stalls %6 ms")
                            .arg(frames)
                            .arg(kTimedFps)
                            .arg(stopFrom)
                            .arg(stopTo)
                            .arg(givenUp)
                            .arg(stalled.join(QLatin1Char(' ')))
                            + QStringLiteral(", last frame before the stop at %1 ms").arg(lastFrame)));
    QCOMPARE(stalls.isEmpty(), stall == 0);
    // Never ahead of the clock: frame n, however late, not before period n.
    const QList<qint64> stamps = space.stamps();
    QCOMPARE(stamps.size(), 2 + frames);
    for (int n = 0; n < frames; ++n) {
        QVERIFY2(stamps[2 + n] - start >= n * periodMs - 1,
                 qPrintable(QStringLiteral("frame %1 at %2 ms").arg(n).arg(stamps[2 + n] - start)));
    }
}

void TestThreadVideo::segmentsByLengthWithAPause()
{
    FreeSpaceScript space({5000});
    ThreadVideo recorder;
    recorder.setFreeSpaceSource(space.source());
    recorder.setSegmentFrames(10);
    const QString path = m_data->file(QStringLiteral("long"));
    QVERIFY(recorder.startRecord(path));
    startLikeACamera(recorder, halves(640, 360, kRgbRed, kRgbBlue));
    // Asked once by the start and once at the start of each segment.
    QTRY_VERIFY_WITH_TIMEOUT(space.stamps().size() >= 4, 60000);
    recorder.m_nState.store(0);
    QVERIFY(recorder.wait(kStopWaitMs));
    QCOMPARE(recorder.m_nState.load(), -2);

    const QList<qint64> stamps = space.stamps();
    for (int i = 2; i < 4; ++i) {
        // Ten frames, nine periods of 33 ms at least between them, the
        // writer's release and the 300 ms pause; longer on a busy machine.
        const qint64 gap = stamps[i] - stamps[i - 1];
        QVERIFY2(gap >= 9 * 33 + 300, qPrintable(QString::number(gap)));
    }
    QCOMPARE(readBack(path + QStringLiteral(".mp4")).frames, 10);
    QCOMPARE(readBack(path + QStringLiteral("_1.mp4")).frames, 10);
    QVERIFY(readBack(path + QStringLiteral("_2.mp4")).frames > 0);
}

void TestThreadVideo::diskChecks_data()
{
    QTest::addColumn<QList<int>>("free"); // start, segment start, then one per check
    QTest::addColumn<int>("segmentFrames");
    QTest::addColumn<bool>("stopAsked");
    QTest::addColumn<int>("segments");

    QTest::newRow("plenty of room") << QList<int>{5000} << 432000 << false << 1;
    QTest::newRow("101 MiB is still enough") << QList<int>{101} << 432000 << false << 1;
    QTest::newRow("100 MiB asks for a stop at every check") << QList<int>{150, 150, 100} << 432000 << true << 1;
    QTest::newRow("a drop of 1840 MiB starts a new segment")
        << QList<int>{5000, 5000, 3160} << 432000 << false << 2;
    QTest::newRow("a drop of 1839 MiB does not") << QList<int>{5000, 5000, 3161} << 432000 << false << 1;
    // The segment ends at its last frame before that frame's check.
    QTest::newRow("the length ends a segment before its check") << QList<int>{500, 500, 50} << 3 << false << 2;
}

void TestThreadVideo::diskChecks()
{
    QFETCH(QList<int>, free);
    QFETCH(int, segmentFrames);
    QFETCH(bool, stopAsked);
    QFETCH(int, segments);
    FreeSpaceScript space(free);
    ThreadVideo recorder;
    recorder.setFreeSpaceSource(space.source());
    recorder.setCheckInterval(3);
    recorder.setSegmentFrames(segmentFrames);
    const QString path = m_data->file(QStringLiteral("checked"));
    QVERIFY(recorder.startRecord(path));
    startLikeACamera(recorder, halves(640, 360, kRgbRed, kRgbBlue));

    // Until the recorder has asked five times (the start, the segment and
    // three checks, or a new segment's start in their place): several checks
    // and, where one is due, a second segment, however slow the machine.
    QTRY_VERIFY_WITH_TIMEOUT(space.stamps().size() >= 5, 60000);
    // Low space only asks: the recorder goes on until it is stopped.
    QCOMPARE(recorder.m_nState.load(), 1);
    recorder.m_nState.store(0);
    QVERIFY(recorder.wait(kStopWaitMs));

    if (stopAsked)
        QVERIFY2(m_nStopRequests.load() >= 2, qPrintable(QString::number(m_nStopRequests.load())));
    else
        QCOMPARE(m_nStopRequests.load(), 0);
    const QStringList files = QDir(m_data->path()).entryList({QStringLiteral("checked*.mp4")});
    if (segments == 1)
        QCOMPARE(files, QStringList{QStringLiteral("checked.mp4")});
    else
        QVERIFY2(files.size() >= segments, qPrintable(files.join(QLatin1Char(' '))));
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
    const FileFacts f = readBack(path + QStringLiteral(".mp4"));
    QVERIFY(f.opened);
    QVERIFY(f.frames > 0);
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
    QTRY_VERIFY_WITH_TIMEOUT(camera->getFps() > 1.0f, 10000);
    const QString path = m_data->file(QStringLiteral("specimen"));
    QVERIFY(camera->startRecord(path));
    // Five frames written, however slow the machine.
    QTRY_VERIFY_WITH_TIMEOUT(space->stamps().size() >= 2 + 5, 60000);
    camera->stopRecord();
    // Ended and dropped by the camera at a later frame.
    QTRY_VERIFY_WITH_TIMEOUT(!camera->hasRecorder(), kStopWaitMs);

    const FileFacts f = readBack(path + QStringLiteral(".mp4"));
    QVERIFY(f.opened);
    QCOMPARE(QSize(f.width, f.height), QSize(1920, 1080));
    // Every frame written is in the file, at most one per 33 ms.
    const QList<qint64> stamps = space->stamps();
    QCOMPARE(f.frames, stamps.size() - 2);
    const qint64 span = stamps.last() - stamps[1];
    QVERIFY2(span >= (f.frames - 1) * 33 - 1, qPrintable(QStringLiteral("%1 frames in %2 ms").arg(f.frames).arg(span)));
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
    QTRY_VERIFY_WITH_TIMEOUT(camera->getFps() > 1.0f, 10000);
    const QString path = m_data->file(QStringLiteral("closed"));
    QVERIFY(camera->startRecord(path));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path + QStringLiteral(".mp4")), 60000);
    delete camera;
    const FileFacts f = readBack(path + QStringLiteral(".mp4"));
    QVERIFY(f.opened);
    QVERIFY(f.frames > 0);
    QCOMPARE(f.width, 1920);
}

QTEST_MAIN(TestThreadVideo)
#include "tst_threadvideo.moc"
