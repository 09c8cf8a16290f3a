#include "NetRig.h"
#include "RecordedFile.h"
#include "TestDataFolder.h"
#include "ThreadVideo.h"

#include <QFileInfo>
#include <QMap>
#include <QtTest>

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

// The first picture's red, green and blue patches.
struct Patches
{
    cv::Vec3b red, green, blue;
};

Patches patchesOf(const RecordedFile& f)
{
    if (f.first.empty())
        return {};
    return {f.first.at<cv::Vec3b>(840, 810), f.first.at<cv::Vec3b>(840, 960), f.first.at<cv::Vec3b>(840, 1110)};
}

// Free-space questions per recording path: once at the start, once at the
// segment's start, then one per look of the loop (a check every period).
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
    // Until the recorder has looked ten times, however slow the machine.
    QTRY_VERIFY_WITH_TIMEOUT(asked(path) >= 2 + 10, 60000);
    camera->stopRecord();
    // The loop closes its file and ends; the next frame lets the camera drop it.
    QTRY_VERIFY_WITH_TIMEOUT(!camera->hasRecorder(), 10000);

    const QString file = ThreadVideo::segmentFileName(path, 0);
    QVERIFY(QFileInfo(file).size() > 0);
    const RecordedFile f = readRecordedFile(file);
    QVERIFY(f.opened);
    // Every picture decodes, at most one per look, and the file lasts at
    // least the periods looked at.
    QCOMPARE(f.decoded, f.periods.size());
    QVERIFY(f.decoded >= 1);
    QVERIFY2(f.decoded <= asked(path) - 2, qPrintable(QString::number(f.decoded)));
    QVERIFY2(f.endPeriod >= asked(path) - 2, qPrintable(QString::number(f.endPeriod)));
    QCOMPARE(f.width, 1920);
    QCOMPARE(f.height, 1080);
    // Read back B, G, R: the red patch red, the blue one blue.
    const Patches p = patchesOf(f);
    QVERIFY2(p.red[2] > 180 && p.red[0] < 80 && p.red[1] < 80, bgr(p.red));
    QVERIFY2(p.green[1] > 180 && p.green[0] < 80 && p.green[2] < 80, bgr(p.green));
    QVERIFY2(p.blue[0] > 180 && p.blue[1] < 80 && p.blue[2] < 80, bgr(p.blue));
    QVERIFY(camera->startRecord(m_folder->file(QStringLiteral("next"))));
    camera->stopRecord();
}

void tst_NetRecording::closingTheCameraFinishesTheFile()
{
    NetCamera* camera = m_rig->open("N25@127.0.0.2");
    const QString path = m_folder->file(QStringLiteral("closing"));
    QVERIFY(camera->startRecord(path));
    // A look at least, then the camera closes under the recording.
    QTRY_VERIFY_WITH_TIMEOUT(asked(path) >= 2 + 1, 60000);
    delete camera;
    m_rig->camera = nullptr;
    const RecordedFile f = readRecordedFile(ThreadVideo::segmentFileName(path, 0));
    QVERIFY(f.opened);
    QVERIFY(f.decoded >= 1);
    QCOMPARE(f.width, 1920);
}

QTEST_MAIN(tst_NetRecording)
#include "tst_netrecording.moc"
