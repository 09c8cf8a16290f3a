#include "NetRig.h"
#include "TestDataFolder.h"
#include "ThreadVideo.h"

#include <QFileInfo>
#include <QMap>
#include <QtTest>

#include <opencv2/videoio.hpp>

#include <mutex>

// A simulated network camera recorded by the program's own recorder: the
// file reads back as a video of the camera's picture in its true colours.
class tst_NetRecording : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void recordingReadsBackInTrueColours();
    void closingTheCameraFinishesTheFile();

private:
    std::unique_ptr<TestDataFolder> m_base;
    std::unique_ptr<TestDataFolder> m_folder;
    std::unique_ptr<NetRig> m_rig;
};

namespace {

struct Facts
{
    bool opened = false;
    int width = 0;
    int height = 0;
    int frames = 0;
    cv::Vec3b red, green, blue;
};

Facts readBack(const QString& file)
{
    Facts f;
    cv::VideoCapture capture(file.toUtf8().toStdString(), cv::CAP_FFMPEG);
    f.opened = capture.isOpened();
    cv::Mat frame;
    while (f.opened && capture.read(frame)) {
        if (f.frames++ == 0) {
            f.width = frame.cols;
            f.height = frame.rows;
            f.red = frame.at<cv::Vec3b>(840, 810);
            f.green = frame.at<cv::Vec3b>(840, 960);
            f.blue = frame.at<cv::Vec3b>(840, 1110);
        }
    }
    return f;
}

// Free-space questions per recording path: once at the start, once at the
// segment's start, then one per frame written (a check after every frame).
std::mutex g_mutexAsked;
QMap<QString, int> g_mapAsked;

int asked(const QString& path)
{
    std::lock_guard<std::mutex> lock(g_mutexAsked);
    return g_mapAsked.value(path);
}

QByteArray bgr(const cv::Vec3b& v)
{
    return QByteArray::number(v[0]) + ',' + QByteArray::number(v[1]) + ',' + QByteArray::number(v[2]);
}

} // namespace

void tst_NetRecording::initTestCase()
{
    m_base = std::make_unique<TestDataFolder>();
    MessagePassing::instance();
    NetCamera::setRecorderFactory([]() -> VideoRecorder* {
        auto* recorder = new ThreadVideo;
        recorder->setCheckInterval(1);
        recorder->setFreeSpaceSource([](const QString& path) {
            {
                std::lock_guard<std::mutex> lock(g_mutexAsked);
                ++g_mapAsked[path];
            }
            return freeDiskSpaceMB(path);
        });
        return recorder;
    });
}

void tst_NetRecording::cleanupTestCase()
{
    NetCamera::setRecorderFactory(nullptr);
    m_base.reset();
}

void tst_NetRecording::init()
{
    m_folder = std::make_unique<TestDataFolder>();
    netsim_reset();
    m_rig = std::make_unique<NetRig>();
}

void tst_NetRecording::cleanup()
{
    m_rig.reset();
    netsim_reset();
    qunsetenv("ZELTORA_SIM_NETCAMS");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_folder.reset();
}

void tst_NetRecording::recordingReadsBackInTrueColours()
{
    NetCamera* camera = m_rig->open("Q73@127.0.0.2");
    QVERIFY(camera);
    camera->setResolution(1);
    const QString path = m_folder->file(QStringLiteral("clip"));
    QVERIFY(camera->startRecord(path));
    QVERIFY(!camera->startRecord(m_folder->file(QStringLiteral("other"))));
    // Until the recorder has written ten frames, however slow the machine.
    QTRY_VERIFY_WITH_TIMEOUT(asked(path) >= 2 + 10, 60000);
    camera->stopRecord();
    // The loop closes its file and ends; the next frame lets the camera drop it.
    QTRY_VERIFY_WITH_TIMEOUT(!camera->hasRecorder(), 10000);

    const QString file = ThreadVideo::segmentFileName(path, 0);
    QVERIFY(QFileInfo(file).size() > 0);
    const Facts f = readBack(file);
    QVERIFY(f.opened);
    // Every frame written is in the file.
    QCOMPARE(f.frames, asked(path) - 2);
    QCOMPARE(f.width, 1920);
    QCOMPARE(f.height, 1080);
    // Read back B, G, R: the red patch red, the blue one blue.
    QVERIFY2(f.red[2] > 180 && f.red[0] < 80 && f.red[1] < 80, bgr(f.red));
    QVERIFY2(f.green[1] > 180 && f.green[0] < 80 && f.green[2] < 80, bgr(f.green));
    QVERIFY2(f.blue[0] > 180 && f.blue[1] < 80 && f.blue[2] < 80, bgr(f.blue));
    QVERIFY(camera->startRecord(m_folder->file(QStringLiteral("next"))));
    camera->stopRecord();
}

void tst_NetRecording::closingTheCameraFinishesTheFile()
{
    NetCamera* camera = m_rig->open("N25@127.0.0.2");
    const QString path = m_folder->file(QStringLiteral("closing"));
    QVERIFY(camera->startRecord(path));
    // A frame written at least, then the camera closes under the recording.
    QTRY_VERIFY_WITH_TIMEOUT(asked(path) >= 2 + 1, 60000);
    delete camera;
    m_rig->camera = nullptr;
    const Facts f = readBack(ThreadVideo::segmentFileName(path, 0));
    QVERIFY(f.opened);
    QVERIFY(f.frames >= 1);
    QCOMPARE(f.width, 1920);
}

QTEST_MAIN(tst_NetRecording)
#include "tst_netrecording.moc"
