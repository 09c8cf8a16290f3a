/*
 * Drives the simulated network SDK directly, with no camera object, to pin down the behaviour the
 * program depends on. It covers how the ZELTORA_SIM_NETCAMS list becomes broadcast results, how
 * opening checks index, address and port, and how the live stream, frame callbacks, snapshots and
 * photo reception behave. Receiver and Gate are callback contexts written on the SDK's frame
 * thread: Receiver through atomics, Gate under its mutex and condition variable. The netsim_
 * functions are the test side; they reset state, inject results, read the call log and deliver
 * frames by hand. Every test starts and ends with a reset simulator and a fresh folder.
 */
#include "NetSdk.h"
#include "NetSim.h"
#include "TestDataFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QtTest>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Exposes the string's UTF-16 buffer as the char16_t pointer that the SDK calls take. The pointer
// is valid only while the QString lives, so each call passes it within the same full expression.
const char16_t* u16(const QString& text) { return reinterpret_cast<const char16_t*>(text.utf16()); }

std::uint32_t addressValue(int a, int b, int c, int d)
{
    return std::uint32_t(a) | std::uint32_t(b) << 8 | std::uint32_t(c) << 16 | std::uint32_t(d) << 24;
}

// What the frame callback saw; written on the SDK's thread.
struct Receiver
{
    std::atomic<int> frames{0};
    std::atomic<int> lastLength{0};
    std::atomic<unsigned> lastCounter{0};
    std::atomic<bool> wrongThread{false};
    // Starts at -1 so that a rate of 0 read inside the callback can be told apart from no callback
    // at all.
    std::atomic<float> fpsInside{-1.0f};
    // B, G, R of the red, green and blue patches and the background, 1080p.
    std::atomic<int> patches[4][3] = {};
    // Set by the test before the stream starts; a callback running on this thread sets
    // wrongThread.
    std::thread::id guiThread;
};

void receive(const unsigned char* frame, int length, void* context, int)
{
    auto* r = static_cast<Receiver*>(context);
    if (std::this_thread::get_id() == r->guiThread)
        r->wrongThread = true;
    float fps = 0.0f;
    // Queried from inside the callback, which the frame thread must answer without blocking on
    // itself.
    WF_GetCameraFrameRate(0, &fps);
    r->fpsInside = fps;
    r->lastLength = length;
    r->lastCounter = netsim_frameCounter(frame);
    // Samples only full 1920x1080 three-byte frames. For the point (810, 840), the byte offset is
    // (840 * 1920 + 810) * 3 = 4840830.
    if (length == 1920 * 1080 * 3) {
        const int points[4][2] = {{810, 840}, {960, 840}, {1110, 840}, {50, 50}};
        for (int p = 0; p < 4; ++p) {
            const unsigned char* px = frame + (std::size_t(points[p][1]) * 1920 + std::size_t(points[p][0])) * 3;
            for (int k = 0; k < 3; ++k)
                r->patches[p][k] = px[k];
        }
    }
    // Counted last, so once a test sees the new count, the other fields of that frame are already
    // stored.
    ++r->frames;
}

// Holds the frame thread inside its callback until released.
struct Gate
{
    std::mutex mutex;
    std::condition_variable cv;
    bool inside = false;
    bool open = false;
};

void holdInCallback(const unsigned char*, int, void* context, int)
{
    // Announces that it is inside, then blocks the frame thread until the test sets open. inside
    // is cleared under the lock before returning, so finding it false later means the callback has
    // left.
    auto* g = static_cast<Gate*>(context);
    std::unique_lock<std::mutex> lock(g->mutex);
    g->inside = true;
    g->cv.notify_all();
    g->cv.wait(lock, [g] { return g->open; });
    g->inside = false;
}

bool logged(const std::string& entry)
{
    // Searches a copy of the call log for an exact entry.
    const auto log = netsim_callLog();
    return std::find(log.begin(), log.end(), entry) != log.end();
}

} // namespace

// The simulated SDK on its own: what the program relies on of each call, and
// the test side it offers.
class tst_NetSdkSim : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void variableListsCamerasAndSkipsMalformedEntries_data();
    void variableListsCamerasAndSkipsMalformedEntries();
    void broadcastReportsEveryCameraButWritesTwelve();
    void openingChecksIndexAddressAndPort_data();
    void openingChecksIndexAddressAndPort();
    void typeCanBeLeftUnwrittenOrOutOfRange();
    void streamSendsTheTargetBlueFirstWithACounter_data();
    void streamSendsTheTargetBlueFirstWithACounter();
    void frameRateIsAnsweredInsideTheCallback();
    void liveStopWaitsForARunningCallback();
    void callbackReplacementWaitsForARunningCallback();
    void manualAndStaleFramesAndHooks();
    void frameToImageWritesTrueColourJpegAtThePath();
    void frameToImageFailureWritesNothing();
    void receptionPushesStoredAndNewPhotosByNameOnly();
    void receptionRefusesAMissingFolderAndInjectedFailure();
    void injectedResultsAndCallLog();

private:
    void openCamera(const char* list, int index = 0);
    std::unique_ptr<TestDataFolder> m_folder;
};

void tst_NetSdkSim::init()
{
    m_folder = std::make_unique<TestDataFolder>();
    netsim_reset();
}

void tst_NetSdkSim::cleanup()
{
    netsim_reset();
    qunsetenv("ZELTORA_SIM_NETCAMS");
    m_folder.reset();
}

void tst_NetSdkSim::openCamera(const char* list, int index)
{
    // Sets the variable before netsim_reset, the order every test here follows. The broadcast then
    // yields the address that InitCameraSingle must be given back for the chosen index.
    qputenv("ZELTORA_SIM_NETCAMS", list);
    netsim_reset();
    QCOMPARE(WF_BroadcastCamera(), 0);
    int count = 0;
    std::uint32_t addresses[WF_MAX_BROADCAST] = {};
    QCOMPARE(WF_BroadcastResult(&count, addresses), 0);
    QVERIFY(count > index);
    QCOMPARE(WF_InitRes(1, 3), 0);
    QCOMPARE(WF_InitCameraSingle(0, index, addresses[index], WF_CAMERA_PORT), 0);
}

void tst_NetSdkSim::variableListsCamerasAndSkipsMalformedEntries_data()
{
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QList<int>>("types");
    QTest::addColumn<QList<quint32>>("addresses");
    // Type numbers follow the designation, from N41 as 0 through Q71 as 8, as the "every type" row
    // shows. Each address packs its octets with addressValue.
    QTest::newRow("two") << QByteArray("N41@127.0.0.2,Q73@127.0.0.3") << QList<int>{0, 7}
                         << QList<quint32>{addressValue(127, 0, 0, 2), addressValue(127, 0, 0, 3)};
    QTest::newRow("every type") << QByteArray("N41@1.0.0.1,N21@1.0.0.2,N67@1.0.0.3,N61@1.0.0.4,N63@1.0.0.5,"
                                              "N27@1.0.0.6,N25@1.0.0.7,Q73@1.0.0.8,Q71@1.0.0.9")
                                << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}
                                << QList<quint32>{addressValue(1, 0, 0, 1), addressValue(1, 0, 0, 2),
                                                  addressValue(1, 0, 0, 3), addressValue(1, 0, 0, 4),
                                                  addressValue(1, 0, 0, 5), addressValue(1, 0, 0, 6),
                                                  addressValue(1, 0, 0, 7), addressValue(1, 0, 0, 8),
                                                  addressValue(1, 0, 0, 9)};
    // Spaces around the designation and address are trimmed, and empty entries are dropped.
    QTest::newRow("spaces and empty entries") << QByteArray(" N25 @ 192.168.1.20 ,, ") << QList<int>{6}
                                              << QList<quint32>{addressValue(192, 168, 1, 20)};
    // Each entry except the last breaks one rule: an unknown or lowercase designation, a missing
    // part, an octet outside 0 to 255, the wrong octet count, non-digits, or a sign. Only Q71
    // remains, as type 8.
    QTest::newRow("malformed entries skipped")
        << QByteArray("X99@127.0.0.2,N41,@127.0.0.3,N41@300.0.0.1,N41@1.2.3,N41@1.2.3.4.5,N41@a.b.c.d,n41@1.2.3.4,"
                      "N41@-1.2.3.4,Q71@10.0.0.7")
        << QList<int>{8} << QList<quint32>{addressValue(10, 0, 0, 7)};
    // With the variable unset, the broadcast finds no camera.
    QTest::newRow("unset") << QByteArray() << QList<int>{} << QList<quint32>{};
}

void tst_NetSdkSim::variableListsCamerasAndSkipsMalformedEntries()
{
    QFETCH(QByteArray, variable);
    QFETCH(QList<int>, types);
    QFETCH(QList<quint32>, addresses);
    if (variable.isEmpty())
        qunsetenv("ZELTORA_SIM_NETCAMS");
    else
        qputenv("ZELTORA_SIM_NETCAMS", variable);
    // Only the X99 row expects the simulator's skipped-entry warning.
    if (variable.contains("X99"))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[NetSim\\] skipped")));
    netsim_reset();

    WF_BroadcastCamera();
    int count = -1;
    std::uint32_t found[WF_MAX_BROADCAST] = {};
    WF_BroadcastResult(&count, found);
    QCOMPARE(count, types.size());
    for (int i = 0; i < count; ++i) {
        // Prefilled with 99 so that a type the call fails to write is caught.
        int type = 99;
        QCOMPARE(WF_BroadcastResultType(i, &type), 0);
        QCOMPARE(type, types.at(i));
        QCOMPARE(quint32(found[i]), addresses.at(i));
    }
}

void tst_NetSdkSim::broadcastReportsEveryCameraButWritesTwelve()
{
    QByteArray list;
    // Fourteen cameras, with a trailing comma that leaves an empty entry to be dropped.
    for (int i = 1; i <= 14; ++i)
        list += "N21@127.0.0." + QByteArray::number(i) + ',';
    qputenv("ZELTORA_SIM_NETCAMS", list);
    netsim_reset();
    WF_BroadcastCamera();
    int count = 0;
    // Room for 12 and two guard values behind them.
    std::uint32_t addresses[WF_MAX_BROADCAST + 2];
    std::fill(std::begin(addresses), std::end(addresses), 0xdeadbeefu);
    WF_BroadcastResult(&count, addresses);
    // The count reports every camera, but only the first twelve addresses are written; the guard
    // values behind them stay untouched.
    QCOMPARE(count, 14);
    QCOMPARE(addresses[11], addressValue(127, 0, 0, 12));
    QCOMPARE(addresses[12], 0xdeadbeefu);
    QCOMPARE(addresses[13], 0xdeadbeefu);
}

void tst_NetSdkSim::openingChecksIndexAddressAndPort_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<quint32>("address");
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("result");
    const quint32 second = addressValue(127, 0, 0, 3);
    QTest::newRow("right") << 1 << second << 8554 << 0;
    QTest::newRow("address of the other camera") << 1 << addressValue(127, 0, 0, 2) << 8554 << -1;
    QTest::newRow("octets in the wrong order") << 1 << addressValue(3, 0, 0, 127) << 8554 << -1;
    QTest::newRow("other port") << 1 << second << 554 << -1;
    QTest::newRow("index past the list") << 2 << second << 8554 << -1;
    QTest::newRow("negative index") << -1 << second << 8554 << -1;
}

void tst_NetSdkSim::openingChecksIndexAddressAndPort()
{
    QFETCH(int, index);
    QFETCH(quint32, address);
    QFETCH(int, port);
    QFETCH(int, result);
    qputenv("ZELTORA_SIM_NETCAMS", "N41@127.0.0.2,Q73@127.0.0.3");
    netsim_reset();
    WF_BroadcastCamera();
    QCOMPARE(WF_InitCameraSingle(0, index, address, port), result);
    // Per-camera calls need an opened camera number.
    QCOMPARE(WF_LiveStart(0) == 0, result == 0);
    QCOMPARE(netsim_isLive(1), result == 0);
}

void tst_NetSdkSim::typeCanBeLeftUnwrittenOrOutOfRange()
{
    qputenv("ZELTORA_SIM_NETCAMS", "N41@127.0.0.2,Q73@127.0.0.3");
    netsim_reset();
    // Camera 0's type is left unwritten, so the caller's 8 survives. Camera 1 reports 12, outside
    // the nine types, unchanged.
    netsim_leaveTypeUnwritten(0, true);
    netsim_setType(1, 12);
    int type = 8;
    WF_BroadcastResultType(0, &type);
    QCOMPARE(type, 8);
    WF_BroadcastResultType(1, &type);
    QCOMPARE(type, 12);
    type = 5;
    // Index 2 is past the two-entry list, so the call returns -1 and leaves the type as it was.
    QCOMPARE(WF_BroadcastResultType(2, &type), -1);
    QCOMPARE(type, 5);
}

void tst_NetSdkSim::streamSendsTheTargetBlueFirstWithACounter_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<int>("resolution");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<float>("fps");
    // Resolution index 1 runs at 20 fps and the others at 10. Index 0 is 1080p on N41 but 2160p on
    // Q71 (type 8), and index 1 is 1080p on both.
    QTest::newRow("index 0") << QByteArray("N41@127.0.0.2") << 0 << 1920 << 1080 << 10.0f;
    QTest::newRow("index 1") << QByteArray("N41@127.0.0.2") << 1 << 1920 << 1080 << 20.0f;
    QTest::newRow("index 2") << QByteArray("N41@127.0.0.2") << 2 << 3840 << 2160 << 10.0f;
    QTest::newRow("type 8 at index 0") << QByteArray("Q71@127.0.0.2") << 0 << 3840 << 2160 << 10.0f;
    QTest::newRow("type 8 at index 1") << QByteArray("Q71@127.0.0.2") << 1 << 1920 << 1080 << 20.0f;
}

void tst_NetSdkSim::streamSendsTheTargetBlueFirstWithACounter()
{
    QFETCH(QByteArray, list);
    QFETCH(int, resolution);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(float, fps);
    openCamera(list.constData());
    Receiver r;
    r.guiThread = std::this_thread::get_id();
    QCOMPARE(WF_SetFrameCallBack(0, receive, &r), 0);
    QCOMPARE(WF_SetResolution(0, resolution), 0);
    QCOMPARE(WF_LiveStart(0), 0);
    // Waits for at least three frames before stopping.
    QTRY_VERIFY(r.frames.load() >= 3);
    WF_LiveStop(0);
    const int frames = r.frames.load();
    QCOMPARE(r.lastLength.load(), width * height * 3);
    // The frame counter starts at 1 and rises by one per frame, so the last counter equals the
    // number of callbacks.
    QCOMPARE(r.lastCounter.load(), unsigned(frames));
    QVERIFY(!r.wrongThread.load());
    // The rate read inside the callback is the stream's rate; after the stop, the same query
    // answers 0.
    QCOMPARE(r.fpsInside.load(), fps);
    if (width == 1920) {
        // Blue comes first: the red patch arrives as B 0, G 0, R 255, and the background as 240 in
        // each channel.
        const int expected[4][3] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {240, 240, 240}};
        for (int p = 0; p < 4; ++p) {
            for (int k = 0; k < 3; ++k)
                QCOMPARE(r.patches[p][k].load(), expected[p][k]);
        }
    }
    // Stopped means stopped: no frame after WF_LiveStop returned.
    QTest::qWait(250);
    QCOMPARE(r.frames.load(), frames);
    float rate = -1.0f;
    WF_GetCameraFrameRate(0, &rate);
    QCOMPARE(rate, 0.0f);
}

void tst_NetSdkSim::frameRateIsAnsweredInsideTheCallback()
{
    openCamera("N25@127.0.0.2");
    Receiver r;
    WF_SetFrameCallBack(0, receive, &r);
    // The injected rate is what the callback sees, and the simulator counts the queries made from
    // inside it.
    netsim_setFps(0, 3.5f);
    WF_LiveStart(0);
    QTRY_VERIFY(r.frames.load() >= 1);
    QCOMPARE(r.fpsInside.load(), 3.5f);
    QVERIFY(netsim_frameRateQueries() >= 1);
    WF_LiveStop(0);
}

void tst_NetSdkSim::liveStopWaitsForARunningCallback()
{
    openCamera("N25@127.0.0.2");
    Gate gate;
    WF_SetFrameCallBack(0, holdInCallback, &gate);
    WF_LiveStart(0);
    {
        std::unique_lock<std::mutex> lock(gate.mutex);
        // Waits, with a 5 s limit, until the frame thread is parked inside holdInCallback.
        QVERIFY(gate.cv.wait_for(lock, std::chrono::seconds(5), [&] { return gate.inside; }));
    }
    std::atomic<bool> stopped{false};
    // WF_LiveStop runs on its own thread because it is expected to block while the callback is
    // held.
    std::thread stopper([&] {
        WF_LiveStop(0);
        stopped = true;
    });
    QTest::qWait(200);
    QVERIFY(!stopped.load());
    {
        std::lock_guard<std::mutex> lock(gate.mutex);
        gate.open = true;
    }
    gate.cv.notify_all();
    // Once the gate opens, the stop completes, and by then the callback has left.
    stopper.join();
    QVERIFY(stopped.load());
    std::lock_guard<std::mutex> lock(gate.mutex);
    QVERIFY(!gate.inside);
}

void tst_NetSdkSim::callbackReplacementWaitsForARunningCallback()
{
    openCamera("N25@127.0.0.2");
    Gate gate;
    WF_SetFrameCallBack(0, holdInCallback, &gate);
    WF_LiveStart(0);
    {
        std::unique_lock<std::mutex> lock(gate.mutex);
        QVERIFY(gate.cv.wait_for(lock, std::chrono::seconds(5), [&] { return gate.inside; }));
    }
    Receiver r;
    std::atomic<bool> replaced{false};
    // Replacing the callback likewise blocks while the old one runs; afterwards the stream keeps
    // going into the new receiver.
    std::thread replacer([&] {
        WF_SetFrameCallBack(0, receive, &r);
        replaced = true;
    });
    QTest::qWait(200);
    QVERIFY(!replaced.load());
    {
        std::lock_guard<std::mutex> lock(gate.mutex);
        gate.open = true;
    }
    gate.cv.notify_all();
    replacer.join();
    QTRY_VERIFY(r.frames.load() >= 1);
    WF_LiveStop(0);
}

namespace {
// Collects hook and frame events under a mutex, whichever thread delivers them.
struct HookLog
{
    std::mutex mutex;
    std::vector<std::string> events;
    void add(const std::string& e)
    {
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back(e);
    }
};
void hookBefore(void* context, unsigned counter) { static_cast<HookLog*>(context)->add("before " + std::to_string(counter)); }
void hookAfter(void* context, unsigned counter) { static_cast<HookLog*>(context)->add("after " + std::to_string(counter)); }
void logFrame(const unsigned char* frame, int length, void* context, int)
{
    static_cast<HookLog*>(context)->add("frame " + std::to_string(netsim_frameCounter(frame)) + " "
                                        + std::to_string(length));
}
} // namespace

void tst_NetSdkSim::manualAndStaleFramesAndHooks()
{
    openCamera("N41@127.0.0.2");
    HookLog log;
    // In manual mode the stream delivers nothing on its own. Frames come only from
    // netsim_deliverFrame, and only while the camera is live.
    netsim_setManual(0, true);
    netsim_setFrameHooks(0, hookBefore, hookAfter, &log);
    WF_SetFrameCallBack(0, logFrame, &log);
    QVERIFY(!netsim_deliverFrame(0));  // not streaming
    WF_LiveStart(0);
    QTest::qWait(300);
    QVERIFY(log.events.empty());
    QVERIFY(netsim_deliverFrame(0));
    QVERIFY(netsim_deliverFrame(0, 3840, 2160));
    QVERIFY(netsim_deliverFrame(0, 640, 480));
    WF_LiveStop(0);
    // Each delivery calls the before hook, the callback and the after hook with one shared
    // counter. The default size is 1920x1080 (6220800 bytes); the explicit sizes give 3840 * 2160
    // * 3 = 24883200 and 640 * 480 * 3 = 921600.
    const std::vector<std::string> expected = {"before 1",  "frame 1 6220800",  "after 1",
                                               "before 2",  "frame 2 24883200", "after 2",
                                               "before 3",  "frame 3 921600",   "after 3"};
    QCOMPARE(log.events, expected);
    QCOMPARE(netsim_framesSent(0), 3);
}

void tst_NetSdkSim::frameToImageWritesTrueColourJpegAtThePath()
{
    openCamera("N61@127.0.0.2");
    const QString path = m_folder->file(QStringLiteral("shot"));
    QCOMPARE(WF_GetFrameToImage(0, u16(path), 1, 0, 0), 0);
    // Exactly at the path, no suffix added.
    QVERIFY(QFileInfo(path).isFile());
    // The file is a real JPEG despite having no suffix. Read through QImage, the red patch comes
    // out red and the blue patch blue, so the channels are not swapped.
    QCOMPARE(QImageReader(path).format(), QByteArray("jpeg"));
    const QImage picture(path);
    QCOMPARE(picture.size(), QSize(1920, 1080));
    const QColor red = picture.pixelColor(810, 840);
    QVERIFY2(red.red() > 200 && red.green() < 60 && red.blue() < 60, qPrintable(red.name()));
    const QColor blue = picture.pixelColor(1110, 840);
    QVERIFY2(blue.blue() > 200 && blue.red() < 60 && blue.green() < 60, qPrintable(blue.name()));
    QVERIFY(logged("WF_GetFrameToImage(0," + path.toStdString() + ",1,0,0)"));

    // A file that exists is written in place, keeping its permissions.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    // Resolution 2 rewrites the same file at 3840x2160. The owner-only permissions set before
    // stay, with no read bit for group or others.
    WF_SetResolution(0, 2);
    QCOMPARE(WF_GetFrameToImage(0, u16(path), 1, 0, 0), 0);
    QCOMPARE(QImage(path).size(), QSize(3840, 2160));
    QCOMPARE(QFile::permissions(path) & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
}

void tst_NetSdkSim::frameToImageFailureWritesNothing()
{
    openCamera("N61@127.0.0.2");
    const QString path = m_folder->file(QStringLiteral("shot"));
    // An injected result is returned as is, and no file appears. With the result cleared, a path
    // in a folder that does not exist fails with -2 and a warning.
    netsim_setResult("WF_GetFrameToImage", -7);
    QCOMPARE(WF_GetFrameToImage(0, u16(path), 1, 0, 0), -7);
    QVERIFY(!QFileInfo::exists(path));
    netsim_clearResult("WF_GetFrameToImage");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[NetSim\\] cannot write")));
    QCOMPARE(WF_GetFrameToImage(0, u16(m_folder->file(QStringLiteral("missing/shot"))), 1, 0, 0), -2);
}

void tst_NetSdkSim::receptionPushesStoredAndNewPhotosByNameOnly()
{
    openCamera("N21@127.0.0.2");
    const QString folder = m_folder->file(QStringLiteral("photos"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(m_folder->write(QStringLiteral("photos/taken.jpg"), "keep me"));
    // The stored names include relative and backslash paths and a name ending in "..".
    // WF_GetFrameFromCamera adds another name, keeping only the base name of its path plus .jpg.
    netsim_addPhoto(0, "taken.jpg");
    netsim_addPhoto(0, "../escaped.jpg");
    netsim_addPhoto(0, "..\\..\\windows.jpg");
    netsim_addPhoto(0, "sub/..");
    QCOMPARE(WF_GetFrameFromCamera(0, u16(QStringLiteral("/far/away/camera_side"))), 0);
    QCOMPARE(netsim_photos(0).back(), std::string("camera_side.jpg"));

    QCOMPARE(WF_ReceiveFile(0, 1, u16(folder)), 0);
    QVERIFY(netsim_isReceiving(0));
    const QDir dir(folder);
    // Reception copies by base name only: the relative paths land inside the folder, "sub/.."
    // yields no file, and a name already there gets a _1 suffix.
    QTRY_COMPARE(dir.entryList(QDir::Files, QDir::Name),
                 (QStringList{"camera_side.jpg", "escaped.jpg", "taken.jpg", "taken_1.jpg", "windows.jpg"}));
    // Nothing written beside the folder, and the file there kept.
    QVERIFY(!QFileInfo::exists(m_folder->file(QStringLiteral("escaped.jpg"))));
    QFile kept(dir.filePath(QStringLiteral("taken.jpg")));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("keep me"));
    // The received taken_1.jpg is a 1920x1080 image, separate from the kept file.
    QCOMPARE(QImage(dir.filePath(QStringLiteral("taken_1.jpg"))).size(), QSize(1920, 1080));

    // A photo taken while receiving comes over too.
    WF_GetFrameFromCamera(0, u16(QStringLiteral("later")));
    QTRY_VERIFY(dir.exists(QStringLiteral("later.jpg")));

    // A zero switch with a null folder stops reception and is logged as null. A photo taken
    // afterwards is not copied.
    QCOMPARE(WF_ReceiveFile(0, 0, nullptr), 0);
    QVERIFY(!netsim_isReceiving(0));
    QVERIFY(logged("WF_ReceiveFile(0,0,null)"));
    WF_GetFrameFromCamera(0, u16(QStringLiteral("after")));
    QTest::qWait(200);
    QVERIFY(!dir.exists(QStringLiteral("after.jpg")));
}

void tst_NetSdkSim::receptionRefusesAMissingFolderAndInjectedFailure()
{
    openCamera("N21@127.0.0.2");
    // A folder that does not exist is refused, and reception does not start. An injected result is
    // returned even for an existing folder, again without starting reception.
    QVERIFY(WF_ReceiveFile(0, 1, u16(m_folder->file(QStringLiteral("none")))) != 0);
    QVERIFY(!netsim_isReceiving(0));
    netsim_setResult("WF_ReceiveFile", 3);
    QCOMPARE(WF_ReceiveFile(0, 1, u16(m_folder->path())), 3);
    QVERIFY(!netsim_isReceiving(0));
}

void tst_NetSdkSim::injectedResultsAndCallLog()
{
    qputenv("ZELTORA_SIM_NETCAMS", "N25@127.0.0.2");
    netsim_reset();
    // Injected results are returned in place of the real work; for example, WF_GetParam gives 9
    // and leaves its output at 2.
    netsim_setResult("WF_InitRes", 5);
    netsim_setResult("WF_InitCameraSingle", -3);
    netsim_setResult("WF_GetParam", 9);
    WF_BroadcastCamera();
    QCOMPARE(WF_InitRes(1, 3), 5);
    QCOMPARE(WF_InitCameraSingle(0, 0, addressValue(127, 0, 0, 2), 8554), -3);
    int v = 2;
    QCOMPARE(WF_GetParam(0, &v), 9);
    QCOMPARE(v, 2);
    // Clearing one result restores that call alone, so the second open succeeds.
    netsim_clearResult("WF_InitCameraSingle");
    QCOMPARE(WF_InitCameraSingle(0, 0, addressValue(127, 0, 0, 2), 8554), 0);
    WF_SetExposure(0, 1100000);
    WF_SetDoAWB(0, 0, 1, 0, 0);
    // The exposure sent is stored as the camera's parameter 0.
    QCOMPARE(netsim_param(0, 0), 1100000);
    // The log keeps every call in order with its arguments, failed ones included. The address is
    // addressValue(127, 0, 0, 2), and WF_GetParam logs the value its output held on entry.
    const std::vector<std::string> expected = {
        "WF_BroadcastCamera()",
        "WF_InitRes(1,3)",
        "WF_InitCameraSingle(0,0,33554559,8554)",
        "WF_GetParam(0,2)",
        "WF_InitCameraSingle(0,0,33554559,8554)",
        "WF_SetExposure(0,1100000)",
        "WF_SetDoAWB(0,0,1,0,0)",
    };
    QCOMPARE(netsim_callLog(), expected);
    netsim_clearLog();
    QVERIFY(netsim_callLog().empty());
}

QTEST_MAIN(tst_NetSdkSim)
#include "tst_netsdksim.moc"
