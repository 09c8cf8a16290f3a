/*
 * Drives the network camera base class against a simulated SDK whose call log, frame delivery,
 * parameter store and results each case sets or reads through the netsim_ functions. Each case
 * opens a camera onto a fresh picture area from a NetRig, acts on it and then checks three things:
 * the exact SDK calls in order, what reached the picture area or the message hub, and what
 * happened to files. The recorder factory is swapped once, in initTestCase, for one that builds
 * FakeRecorder objects and keeps guarded pointers to them, so recording cases can watch a recorder
 * being fed and then destroyed. cleanup tears down the rig before the simulator is reset, then
 * flushes deferred deletions so no writer thread or recorder leaks into the next case.
 */
#include "NetRig.h"
#include "TestDataFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QtTest>

#include <chrono>
#include <thread>

namespace {

// The record fields the base's read copies, with distinct values.
const int kFieldValues[13] = {4321, 11, 22, 33, 44, 55, 66, 77, 88, 1, 1, 1, 1};

// Runs on the simulator's frame thread with the address of the case's atomic flag as context. It
// raises the flag first, so the case knows a callback is under way, then holds that callback for
// 150 ms while the camera is deleted.
void sleepInHook(void* context, unsigned)
{
    auto* entered = static_cast<std::atomic<bool>*>(context);
    entered->store(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
}

} // namespace

// The network camera base on the simulated SDK: start, frame path, fps gate,
// resolution, zoom, parameters, snapshots, receiving, recording and its
// end of life.
class tst_NetCamera : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstAndLaterStart();
    void framesAreShownOnlyAboveThreeFramesPerSecond_data();
    void framesAreShownOnlyAboveThreeFramesPerSecond();
    void frameImageKeepsBlueFirstAndThePictureAreaShowsTrueColours();
    void setResolution_data();
    void setResolution();
    void resolutionChangeWhileStreamingDropsStaleFrames();
    void resolutionFlipsUnderAFullStream();
    void zoomListAndZoom();
    void parameterTableAndSetters_data();
    void parameterTableAndSetters();
    void switchesAndActionsReachTheSdk();
    void readAllParamsWithFailingSingleRead();
    void snapshotsForTheHubUseAPrivateFile_data();
    void snapshotsForTheHubUseAPrivateFile();
    void snapshotsThroughTheWriterThread_data();
    void snapshotsThroughTheWriterThread();
    void failedSnapshotYieldsNothing();
    void receivingPhotos();
    void recordingFeedsStartsAndDetaches();
    void recordingStoppedBeforeItsFirstFrameGoesAtOnce();
    void recordingRefusedForSpaceLeavesNothingAttached();
    void destructionFinishesARecording();
    void destructionStopsOnlyItsOwnStream();
    void destructionWaitsForACallbackInProgress();
    void edgeSearchOnThePictureArea();

private:
    std::unique_ptr<TestDataFolder> m_base;
    std::unique_ptr<TestDataFolder> m_folder;
    std::unique_ptr<NetRig> m_rig;
    // Guarded pointers: each one turns null once its recorder has been deleted, which is how the
    // recording cases see a recorder go.
    QList<QPointer<FakeRecorder>> m_recorders;
};

// m_base lives for the whole run, while m_folder is replaced for each case in init.
void tst_NetCamera::initTestCase()
{
    m_base = std::make_unique<TestDataFolder>();
    // Creates the hub singleton before any camera exists, because cameras emit to it as soon as
    // they open.
    MessagePassing::instance();
    // Every recorder the camera asks for is built here and noted, so a case can count how many
    // startRecord calls built one (m_recorders.size()).
    NetCamera::setRecorderFactory([this] {
        auto* recorder = new FakeRecorder;
        m_recorders << recorder;
        return recorder;
    });
}

// Puts back the static switches and counters of FakeRecorder, because cases change them, and gives
// each case a new rig and folder.
void tst_NetCamera::init()
{
    m_folder = std::make_unique<TestDataFolder>();
    MessagePassing::instance()->setLanguage(1);
    // A case that refuses space sets this false; without the reset the next case's startRecord
    // would fail.
    FakeRecorder::s_bSpace = true;
    FakeRecorder::s_nDestroyed = 0;
    m_recorders.clear();
    netsim_reset();
    m_rig = std::make_unique<NetRig>();
}

void tst_NetCamera::cleanup()
{
    // The rig goes first, so its camera is destroyed while the simulator still runs its stream and
    // can log the stop.
    m_rig.reset();
    netsim_reset();
    qunsetenv("ZELTORA_SIM_NETCAMS");
    // Writer threads and recorders delete themselves through the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The first round can itself post further deletions, for example from a thread finishing; the
    // wait and the second round collect those.
    QTest::qWait(50);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_folder.reset();
}

// Compares the full opening sequence with the shorter sequence of a later startCapture, which only
// sets the resolution and restarts live view.
void tst_NetCamera::firstAndLaterStart()
{
    QSignalSpy fit(MessagePassing::instance(), &MessagePassing::initImageScaleIndexSIGNAL);
    NetCamera* camera = m_rig->open("N41@127.0.0.2");
    QVERIFY(camera);
    // The exact SDK sequence of a first open: discovery, resources, opening the single camera,
    // then frame callback, resolution 0 and live start.
    const std::vector<std::string> opened = {
        "WF_BroadcastCamera()",          "WF_BroadcastResult()",      "WF_BroadcastResultType(0)",
        "WF_InitRes(1,3)",               "WF_InitCameraSingle(0,0,33554559,8554)",
        "WF_BroadcastResultType(0)",     "WF_SetFrameCallBack(0)",    "WF_SetResolution(0,0)",
        "WF_LiveStart(0)",
    };
    QCOMPARE(netsim_callLog(), opened);
    QCOMPARE(fit.count(), 1);
    // The fit index for a 1920 x 1080 frame in a 960 x 540 area: 960 / 1920 is 0.5, which is zoom
    // list entry 4.
    QCOMPARE(fit.at(0).at(0).toInt(), 4);
    QCOMPARE(camera->m_strIp, QStringLiteral("127.0.0.2"));
    QCOMPARE(camera->frameImage().size(), QSize(1920, 1080));
    QTRY_VERIFY(camera->framesShown() > 0);

    netsim_clearLog();
    // A later start must not announce the fit factor again, so the spy count stays at 1.
    camera->startCapture(0);
    QCOMPARE(netsim_callLog(), (std::vector<std::string>{"WF_SetResolution(0,0)", "WF_LiveStart(0)"}));
    QCOMPARE(fit.count(), 1);
}

// The gate is strictly above 3: exactly 3.0 shows nothing, 3.5 shows frames.
void tst_NetCamera::framesAreShownOnlyAboveThreeFramesPerSecond_data()
{
    QTest::addColumn<float>("fps");
    QTest::addColumn<bool>("shown");
    QTest::newRow("3.0") << 3.0f << false;
    QTest::newRow("2.0") << 2.0f << false;
    QTest::newRow("3.5") << 3.5f << true;
}

void tst_NetCamera::framesAreShownOnlyAboveThreeFramesPerSecond()
{
    QFETCH(float, fps);
    QFETCH(bool, shown);
    qputenv("ZELTORA_SIM_NETCAMS", "N25@127.0.0.2");
    netsim_reset();
    // The rate is set before discovery so the stream starts at it; frames still arrive and are
    // counted, only their display depends on the rate.
    netsim_setFps(0, fps);
    discoverNetCameras();
    NetCamera* camera = createNetCamera(0, m_rig->form);
    QVERIFY(camera);
    // Waits for at least two sent frames, so a case that shows nothing has had real frames to
    // refuse.
    QTRY_VERIFY(netsim_framesSent(0) >= 2);
    QCOMPARE(camera->framesShown() > 0, shown);
    QCOMPARE(m_rig->form->frameCopy().isNull(), !shown);
    QCOMPARE(camera->getFps(), fps);
}

// The camera keeps the SDK's blue-first bytes in its frame image, while the picture area converts
// them: the red patch reads 0 then 255 in raw bytes, yet shows as red.
void tst_NetCamera::frameImageKeepsBlueFirstAndThePictureAreaShowsTrueColours()
{
    NetCamera* camera = m_rig->open("N27@127.0.0.2");
    QTRY_VERIFY(camera->framesShown() > 0);
    const QImage raw = camera->frameImage();
    // Row 840, column 810, three bytes per pixel: the same red patch that FakeRecorder samples.
    const uchar* red = raw.constScanLine(840) + 810 * 3;
    QCOMPARE(int(red[0]), 0);
    QCOMPARE(int(red[2]), 255);
    const QColor shownRed = m_rig->shownColour(810, 840);
    QVERIFY2(shownRed.red() > 200 && shownRed.blue() < 60, qPrintable(shownRed.name()));
    const QColor shownBlue = m_rig->shownColour(1110, 840);
    QVERIFY2(shownBlue.blue() > 200 && shownBlue.red() < 60, qPrintable(shownBlue.name()));
    // The frame image holds the SDK's frame with its counter.
    QVERIFY(netsim_frameCounter(raw.constBits()) >= 1);
}

// Indexes 1 and 2 are sent to the SDK; 3 and -1 are refused, leaving size, stored index and log
// untouched.
void tst_NetCamera::setResolution_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("sent");
    QTest::newRow("2") << 2 << QSize(3840, 2160) << true;
    QTest::newRow("1") << 1 << QSize(1920, 1080) << true;
    QTest::newRow("3") << 3 << QSize(1920, 1080) << false;
    QTest::newRow("-1") << -1 << QSize(1920, 1080) << false;
}

void tst_NetCamera::setResolution()
{
    QFETCH(int, index);
    QFETCH(QSize, size);
    QFETCH(bool, sent);
    NetCamera* camera = m_rig->open("N41@127.0.0.2");
    netsim_clearLog();
    camera->setResolution(index);
    QCOMPARE(camera->frameImage().size(), size);
    QCOMPARE(QSize(camera->m_nWidth, camera->m_nHeight), size);
    QCOMPARE(camera->getFrameSize(), QSize(1920, 1080));
    // A refused index leaves m_nResolution at 0, the value from opening.
    QCOMPARE(camera->m_nResolution, sent ? index : 0);
    if (sent)
        QCOMPARE(netsim_callLog(), (std::vector<std::string>{"WF_SetResolution(0," + std::to_string(index) + ")"}));
    else
        QVERIFY(netsim_callLog().empty());
    // The fit factor follows the size: 960 / 3840 is 0.25, between 0.2 and 0.3.
    QCOMPARE(camera->getZoomIndex(), size.width() == 3840 ? 2 : 4);
    const int before = camera->framesShown();
    // Two more frames after the change prove frames of the new size are being shown, not only the
    // old ones dropped.
    QTRY_VERIFY(camera->framesShown() > before + 1);
    QCOMPARE(camera->frameImage().size(), size);
}

// Manual mode lets the case hand over frames one at a time with a chosen size. A frame whose size
// differs from the current frame image is dropped, not shown.
void tst_NetCamera::resolutionChangeWhileStreamingDropsStaleFrames()
{
    qputenv("ZELTORA_SIM_NETCAMS", "Q73@127.0.0.2");
    netsim_reset();
    // Set before discovery so the stream never produces frames on its own.
    netsim_setManual(0, true);
    discoverNetCameras();
    NetCamera* camera = createNetCamera(0, m_rig->form);
    QVERIFY(camera);
    QVERIFY(netsim_deliverFrame(0));
    QCOMPARE(camera->framesShown(), 1);
    QCOMPARE(netsim_frameCounter(camera->frameImage().constBits()), 1u);

    camera->setResolution(2);
    // Sent before the SDK switched: the old size, and a size of nothing.
    QVERIFY(netsim_deliverFrame(0, 1920, 1080));
    QVERIFY(netsim_deliverFrame(0, 640, 480));
    QCOMPARE(camera->framesShown(), 1);
    QVERIFY(netsim_deliverFrame(0));
    QCOMPARE(camera->framesShown(), 2);
    const QImage image = camera->frameImage();
    QCOMPARE(image.size(), QSize(3840, 2160));
    // The counter counts every delivered frame, dropped ones too: the first frame, the two refused
    // ones, then this one make 4.
    QCOMPARE(netsim_frameCounter(image.constBits()), 4u);

    // The same rule holds going back down: a late 3840 x 2160 frame is dropped once the size is
    // 1920 x 1080 again.
    camera->setResolution(0);
    QVERIFY(netsim_deliverFrame(0, 3840, 2160));
    QCOMPARE(camera->framesShown(), 2);
    QVERIFY(netsim_deliverFrame(0));
    QCOMPARE(camera->framesShown(), 3);
}

// At 60 fps the frame image is swapped between two sizes twelve times, 15 ms apart, while frames
// keep arriving on the SDK thread.
void tst_NetCamera::resolutionFlipsUnderAFullStream()
{
    qputenv("ZELTORA_SIM_NETCAMS", "N41@127.0.0.2");
    netsim_reset();
    netsim_setFps(0, 60.0f);
    discoverNetCameras();
    NetCamera* camera = createNetCamera(0, m_rig->form);
    QVERIFY(camera);
    // The frame image is replaced under frames arriving: nothing is read or
    // written past a buffer (the sanitisers watch), and every shown frame fits.
    for (int i = 0; i < 12; ++i) {
        camera->setResolution(i % 2 ? 0 : 2);
        QTest::qWait(15);
    }
    const int before = camera->framesShown();
    // Shown frames keep coming after the last flip, which was to index 0.
    QTRY_VERIFY(camera->framesShown() > before + 2);
    QCOMPARE(camera->frameImage().size(), QSize(1920, 1080));
}

// The zoom list holds 0.5 twice, and entry 4 is the fit factor of a 960 x 540 area.
void tst_NetCamera::zoomListAndZoom()
{
    NetCamera* camera = m_rig->open("N41@127.0.0.2");
    camera->initZoomList();
    const QList<float> expected = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f};
    QCOMPARE(camera->m_listZoom, expected);
    QCOMPARE(camera->getZoomIndex(), 4);

    FrameForm* form = m_rig->form;
    // Zooming to 1.0 with a point far outside the picture leaves the picture centred: (960 − 1920)
    // / 2 = −480 and (540 − 1080) / 2 = −270.
    QCOMPARE(camera->zoomTo(10, QPoint(-10000, -10000)), 1.0f);
    QCOMPARE(form->geometry(), QRect(-480, -270, 1920, 1080));
    // At or below the fit factor it centres whatever the point.
    QCOMPARE(camera->zoomTo(1, QPoint(100, 100)), 0.2f);
    // 0.2 gives 384 x 216, centred at (960 − 384) / 2 = 288 and (540 − 216) / 2 = 162, whatever
    // the point.
    QCOMPARE(form->geometry(), QRect(288, 162, 384, 216));
    // Above it the point stays where it is on the screen.
    camera->zoomTo(4, QPoint(-10000, -10000));
    QCOMPARE(form->geometry(), QRect(0, 0, 960, 540));
    const QPoint point(240, 135);
    const QPoint onScreen = form->mapTo(m_rig->view.get(), point);
    // From 0.5 to 1.0 the scale doubles, so the picture point (240, 135) becomes (480, 270), and
    // the test checks that it maps to the same place in the view.
    QCOMPARE(camera->zoomTo(10, point), 1.0f);
    QCOMPARE(form->size(), QSize(1920, 1080));
    QCOMPARE(form->mapTo(m_rig->view.get(), QPoint(480, 270)), onScreen);
    // An index outside the list changes nothing.
    const QRect before = form->geometry();
    camera->zoomTo(11, QPoint(0, 0));
    camera->zoomTo(-1, QPoint(0, 0));
    QCOMPARE(form->geometry(), before);
}

// Keys 1 to 9 each map to one SDK setter. Keys 0, 10 and -1 reach no setter.
void tst_NetCamera::parameterTableAndSetters_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("call");
    QTest::newRow("0") << 0 << QString();
    QTest::newRow("1") << 1 << "WF_SetBestAe";
    QTest::newRow("2") << 2 << "WF_SetGain_A";
    QTest::newRow("3") << 3 << "WF_SetGainR";
    QTest::newRow("4") << 4 << "WF_SetGainG";
    QTest::newRow("5") << 5 << "WF_SetGainB";
    QTest::newRow("6") << 6 << "WF_SetSaturation";
    QTest::newRow("7") << 7 << "WF_SetContrast";
    QTest::newRow("8") << 8 << "WF_SetSharpness";
    QTest::newRow("9") << 9 << "WF_SetHDR";
    QTest::newRow("10") << 10 << QString();
    QTest::newRow("-1") << -1 << QString();
}

// Q73 is opened because its parameter table is the one under test; setParam must not touch the
// cached table.
void tst_NetCamera::parameterTableAndSetters()
{
    QFETCH(int, key);
    QFETCH(QString, call);
    NetCamera* camera = m_rig->open("Q73@127.0.0.2");
    const QMap<int, QList<int>> table = camera->m_mapParams;
    netsim_clearLog();
    camera->setParam(key, 17);
    if (call.isEmpty())
        QVERIFY(netsim_callLog().empty());
    else
        QCOMPARE(netsim_callLog(), (std::vector<std::string>{call.toStdString() + "(0,17)"}));
    // The setter writes only to the SDK; the cached map is refreshed by readAllParams, not by
    // setParam.
    QCOMPARE(camera->m_mapParams, table);
    QVERIFY(camera->getParamList(15).isEmpty());
    QVERIFY(camera->getParamList(16).isEmpty());
}

// Each switch and action becomes one SDK call, and they appear in order. pause and play stop and
// restart live view, which also shows in the reported rate.
void tst_NetCamera::switchesAndActionsReachTheSdk()
{
    NetCamera* camera = m_rig->open("Q71@127.0.0.2");
    netsim_clearLog();
    camera->setMirr(1);
    camera->setFilp(0);
    camera->setExposureType(1);
    camera->doAWB();
    camera->setAutoExposure(true);
    camera->setAutoExposure(false);
    camera->pause();
    QVERIFY(!netsim_isLive(0));
    // While paused the reported rate is 0; after play it is back at the simulator's 10.
    QCOMPARE(camera->getFps(), 0.0f);
    camera->play();
    QVERIFY(netsim_isLive(0));
    QCOMPARE(camera->getFps(), 10.0f);
    QVERIFY(camera->resetEffect());
    QVERIFY(camera->isNetCamera());
    QCOMPARE(camera->typeName(), QStringLiteral("NetCamera_Q71"));
    const std::vector<std::string> expected = {
        "WF_SetHFlip(0,1)",       "WF_SetVFlip(0,0)",       "WF_SetBWMode(0,1)", "WF_SetDoAWB(0,0,1,0,0)",
        "WF_SetDoAE(0,0,1,0,0)", "WF_SetDoAE(0,0,0,0,0)", "WF_LiveStop(0)",    "WF_LiveStart(0)",
    };
    QCOMPARE(netsim_callLog(), expected);
}

// The base reads the whole record, and key 4 with one single read. The values in kFieldValues are
// all different, so each key shows which record field it took.
void tst_NetCamera::readAllParamsWithFailingSingleRead()
{
    NetCamera* camera = m_rig->open("N67@127.0.0.2");
    for (int f = 0; f < 13; ++f)
        netsim_setParam(0, f, kFieldValues[f]);
    netsim_setParam(0, 13, 300);  // green gain
    // Key 13 is given {1, 1} before reading; after the read it holds {1, 0}.
    camera->m_mapParams[13] = {1, 1};
    QSignalSpy effect(MessagePassing::instance(), &MessagePassing::initImgEffectSIGNAL);

    // With the single read failing, key 4's current value stays 0, yet the effect signal is still
    // emitted once.
    netsim_setResult("WF_GetParam", -5);
    camera->readAllParams();
    QCOMPARE(effect.count(), 1);
    QCOMPARE(camera->getParamList(4), (QList<int>{16, 1023, 0}));
    // Key 0 keeps the range 33 to 33033 and takes field 0, 4321.
    QCOMPARE(camera->getParamList(0), (QList<int>{33, 33033, 4321}));
    // Key 1 takes field 8 (88), key 6 field 7 (77) and key 8 field 6 (66): the keys do not follow
    // the field order.
    QCOMPARE(camera->getParamList(1).at(2), 88);
    QCOMPARE(camera->getParamList(2).at(2), 11);
    QCOMPARE(camera->getParamList(3).at(2), 22);
    QCOMPARE(camera->getParamList(5).at(2), 33);
    QCOMPARE(camera->getParamList(6).at(2), 77);
    QCOMPARE(camera->getParamList(7).at(2), 44);
    QCOMPARE(camera->getParamList(8).at(2), 66);
    QCOMPARE(camera->getParamList(9).at(2), 55);
    QCOMPARE(camera->getParamList(10), (QList<int>{1, 1}));
    QCOMPARE(camera->getParamList(11), (QList<int>{1, 1}));
    QCOMPARE(camera->getParamList(12), (QList<int>{1, 1}));
    QCOMPARE(camera->getParamList(13), (QList<int>{1, 0}));
    QCOMPARE(camera->getParamList(14), (QList<int>{0, 1}));

    netsim_clearResult("WF_GetParam");
    camera->readAllParams();
    // Once the single read succeeds, key 4 gets the 300 set above, and the signal fires a second
    // time.
    QCOMPARE(camera->getParamList(4), (QList<int>{16, 1023, 300}));
    QCOMPARE(effect.count(), 2);
}

// Types 2 and 5 keep the jpg suffix; 8 and 9 take the hub's image type, set to png in the test.
void tst_NetCamera::snapshotsForTheHubUseAPrivateFile_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("2 export") << 2 << ".jpg";
    QTest::newRow("5 still") << 5 << ".jpg";
    QTest::newRow("8 measurement") << 8 << ".png";
    QTest::newRow("9 measurement") << 9 << ".png";
}

void tst_NetCamera::snapshotsForTheHubUseAPrivateFile()
{
    QFETCH(int, type);
    QFETCH(QString, suffix);
    MessagePassing* hub = MessagePassing::instance();
    // The hub is a shared singleton, so the type is set back to jpg at the end of the case.
    hub->m_strImgType = QStringLiteral("png");
    NetCamera* camera = m_rig->open("N61@127.0.0.2");
    const PrivateTempFolder temp(m_folder->file(QStringLiteral("tmp")));
    const QStringList tempBefore = QDir::temp().entryList({"zeltora-net-*"}, QDir::Files);
    const QString path = m_folder->file(QStringLiteral("pictures/shot"));
    QVERIFY(QDir().mkpath(m_folder->file(QStringLiteral("pictures"))));

    QImage relayed;
    QString relayedPath;
    std::thread::id relayThread;
    const auto connection =
        connect(hub, &MessagePassing::saveItemSIGNAL, this, [&](QImage* image, int t, const QString& p) {
            relayed = *image;
            relayedPath = p;
            relayThread = std::this_thread::get_id();
            QCOMPARE(t, type);
        });
    netsim_clearLog();
    // The hub types go through saveItemSIGNAL directly, with no writer thread.
    camera->snap(path, type, true, false, QColor(), 0, 0);
    // Done on the calling thread before snap returned.
    QCOMPARE(relayThread, std::this_thread::get_id());
    QCOMPARE(relayedPath, path + suffix);
    QCOMPARE(relayed.width(), 1920);
    const QColor red = relayed.pixelColor(810, 840);
    QVERIFY2(red.red() > 200 && red.blue() < 60, qPrintable(red.name()));
    // The SDK wrote a private temporary file, which is gone again; nothing
    // was written beside the user's pictures.
    const auto log = netsim_callLog();
    QCOMPARE(log.size(), std::size_t(1));
    // The one SDK call writes into the system temporary folder, not beside the user's path; the
    // two checks below show that file is gone and the pictures folder stays empty.
    QVERIFY(log.front().rfind("WF_GetFrameToImage(0," + QDir::tempPath().toStdString(), 0) == 0);
    QCOMPARE(QDir::temp().entryList({"zeltora-net-*"}, QDir::Files), tempBefore);
    QCOMPARE(QDir(m_folder->file(QStringLiteral("pictures"))).entryList(QDir::Files), QStringList());
    hub->saveItemImage(type, relayedPath);
    disconnect(connection);
    QCoreApplication::processEvents();
    // The connection is dropped and posted events are handled before the type is set back, so
    // saveItemImage's work finishes inside this case.
    hub->m_strImgType = QStringLiteral("jpg");
}

// Types 0 and 10 deliver the picture to the hub on another thread. Type 1 asks the camera to keep
// its own photo, and type 3 only writes the file; neither delivers.
void tst_NetCamera::snapshotsThroughTheWriterThread_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("autoName");
    QTest::addColumn<QString>("sdkCall");
    QTest::addColumn<bool>("delivered");
    QTest::newRow("0 to the PC") << 0 << false << "WF_GetFrameToImage" << true;
    QTest::newRow("10 time-lapse") << 10 << false << "WF_GetFrameToImage" << true;
    QTest::newRow("1 on the camera") << 1 << true << "WF_GetFrameFromCamera" << false;
    QTest::newRow("3 stitching") << 3 << true << "WF_GetFrameToImage" << false;
}

void tst_NetCamera::snapshotsThroughTheWriterThread()
{
    QFETCH(int, type);
    QFETCH(bool, autoName);
    QFETCH(QString, sdkCall);
    QFETCH(bool, delivered);
    MessagePassing* hub = MessagePassing::instance();
    NetCamera* camera = m_rig->open("N61@127.0.0.2");
    const QString path = m_folder->file(QStringLiteral("shot"));
    // Raised on the writer's thread; collected on this one.
    QList<QVariantList> saves;
    const auto connection = connect(
        hub, &MessagePassing::saveImageByFileDialogSIGNAL, this,
        [&saves](const QImage& image, const QString& p, bool name) { saves.append({image, p, name}); },
        Qt::QueuedConnection);
    netsim_clearLog();
    camera->snap(path, type, autoName, false, QColor(), 0, 0);
    QCOMPARE(netsim_callLog().size(), std::size_t(1));
    QVERIFY(netsim_callLog().front().rfind(sdkCall.toStdString() + "(0," + path.toStdString(), 0) == 0);
    if (delivered) {
        QTRY_COMPARE(saves.size(), 1);
        QCOMPARE(saves.at(0).at(1).toString(), path + QStringLiteral(".jpg"));
        // Type 10 always asks for an automatic name; the other delivered type passes autoName
        // through as given.
        QCOMPARE(saves.at(0).at(2).toBool(), type == 10 ? true : autoName);
        const QImage picture = saves.at(0).at(0).value<QImage>();
        QCOMPARE(picture.size(), QSize(1920, 1080));
        QVERIFY(picture.pixelColor(810, 840).red() > 200);
    }
    // The SDK's file is read back and removed; the camera's own photo stays there.
    QTRY_VERIFY(!QFileInfo::exists(path));
    // For type 1 the camera's own store ends with the photo, named from the last part of the path.
    if (type == 1)
        QCOMPARE(netsim_photos(0), (std::vector<std::string>{"shot.jpg"}));
    // Waits long enough for a late or second delivery to show up before the counts are checked.
    QTest::qWait(100);
    QCOMPARE(saves.size(), delivered ? 1 : 0);
    disconnect(connection);
}

// Both the hub path (type 2) and the writer path (type 0) are tried with a failing capture.
// Neither may emit, and neither may leave a temporary file.
void tst_NetCamera::failedSnapshotYieldsNothing()
{
    MessagePassing* hub = MessagePassing::instance();
    NetCamera* camera = m_rig->open("N61@127.0.0.2");
    QSignalSpy relay(hub, &MessagePassing::saveItemSIGNAL);
    int saves = 0;
    const auto connection = connect(
        hub, &MessagePassing::saveImageByFileDialogSIGNAL, this, [&saves] { ++saves; }, Qt::QueuedConnection);
    const PrivateTempFolder temp(m_folder->file(QStringLiteral("tmp")));
    const QStringList tempBefore = QDir::temp().entryList({"zeltora-net-*"}, QDir::Files);
    // A negative result from the SDK capture call marks the capture as failed.
    netsim_setResult("WF_GetFrameToImage", -1);
    camera->snap(m_folder->file(QStringLiteral("a")), 2, true, false, QColor(), 0, 0);
    camera->snap(m_folder->file(QStringLiteral("b")), 0, true, false, QColor(), 0, 0);
    QTest::qWait(200);
    QCOMPARE(relay.count(), 0);
    QCOMPARE(saves, 0);
    disconnect(connection);
    QCOMPARE(QDir::temp().entryList({"zeltora-net-*"}, QDir::Files), tempBefore);
}

// A photo with a parent-folder name arrives as a plain file inside the chosen folder, never above
// it. Stopping sends the off call with a null folder.
void tst_NetCamera::receivingPhotos()
{
    NetCamera* camera = m_rig->open("N21@127.0.0.2");
    const QString folder = m_folder->file(QStringLiteral("in"));
    QVERIFY(QDir().mkpath(folder));
    netsim_clearLog();
    // The name climbs two folders up; only its last part may be used.
    netsim_addPhoto(0, "../../outside.jpg");
    QVERIFY(camera->startReceiveFile(folder));
    QTRY_VERIFY(QFileInfo::exists(folder + QStringLiteral("/outside.jpg")));
    QVERIFY(!QFileInfo::exists(m_folder->file(QStringLiteral("outside.jpg"))));
    camera->stopReceiveFile();
    QCOMPARE(netsim_callLog(), (std::vector<std::string>{"WF_ReceiveFile(0,1," + folder.toStdString() + ")",
                                                         "WF_ReceiveFile(0,0,null)"}));

    netsim_clearLog();
    netsim_setResult("WF_ReceiveFile", 2);
    // A non-zero result refuses the start; the camera then sends the off call, this time with the
    // folder, and returns false.
    QVERIFY(!camera->startReceiveFile(folder));
    QCOMPARE(netsim_callLog(), (std::vector<std::string>{"WF_ReceiveFile(0,1," + folder.toStdString() + ")",
                                                         "WF_ReceiveFile(0,0," + folder.toStdString() + ")"}));
}

// One recorder at a time: a second start while one is attached is refused without asking the
// factory. A recorder is started by the next frame and fed blue-first QImage frames, never
// cv::Mat.
void tst_NetCamera::recordingFeedsStartsAndDetaches()
{
    NetCamera* camera = m_rig->open("N27@127.0.0.2");
    camera->stopRecord();  // nothing to stop
    QVERIFY(camera->startRecord(m_folder->file(QStringLiteral("clip"))));
    // Refused because a recorder is still attached; m_recorders stays at one.
    QVERIFY(!camera->startRecord(m_folder->file(QStringLiteral("second"))));
    QCOMPARE(m_recorders.size(), 1);
    QPointer<FakeRecorder> recorder = m_recorders.first();
    QCOMPARE(recorder->m_strPath, m_folder->file(QStringLiteral("clip")));
    // The recorder has no parent, so destroying the picture area cannot take it with it.
    QVERIFY(!recorder->parent());

    // The next frame starts its thread; frames arrive blue first.
    QTRY_VERIFY(recorder->isRunning());
    QCOMPARE(recorder->m_nState.load(), 1);
    QTRY_VERIFY(recorder->m_nImageFrames.load() >= 2);
    QCOMPARE(recorder->m_nMatFrames.load(), 0);
    QCOMPARE(recorder->m_nLastWidth.load(), 1920);
    // Bytes 0, 0, 255 of the red patch pack into 0x0000ff.
    QCOMPARE(recorder->m_nRedPatch.load(), 0x0000ff);

    camera->stopRecord();
    // The loop ends itself (-2); the next frame lets the camera drop it.
    QTRY_VERIFY(!camera->hasRecorder());
    QTRY_VERIFY(recorder.isNull());
    QCOMPARE(FakeRecorder::s_nLastStateAtDestruction, -2);
    // Once the ended recorder has been dropped, a new start builds a second one.
    QVERIFY(camera->startRecord(m_folder->file(QStringLiteral("next"))));
    QCOMPARE(m_recorders.size(), 2);
}

// With frames under the case's control: a recorder stopped before any frame is deleted at once by
// stopRecord. One that ran and ended with no later frame is dropped by the next startRecord.
void tst_NetCamera::recordingStoppedBeforeItsFirstFrameGoesAtOnce()
{
    qputenv("ZELTORA_SIM_NETCAMS", "N27@127.0.0.2");
    netsim_reset();
    netsim_setManual(0, true);
    discoverNetCameras();
    NetCamera* camera = createNetCamera(0, m_rig->form);
    QVERIFY(camera->startRecord(m_folder->file(QStringLiteral("clip"))));
    camera->stopRecord();
    // No frame came: the recorder never ran and is gone already.
    QVERIFY(!camera->hasRecorder());
    // Deleted within stopRecord itself, with the state already -2, as the destructor's
    // compare-exchange only changes a 1.
    QCOMPARE(FakeRecorder::s_nDestroyed, 1);
    QCOMPARE(FakeRecorder::s_nLastStateAtDestruction, -2);

    QVERIFY(camera->startRecord(m_folder->file(QStringLiteral("again"))));
    QPointer<FakeRecorder> recorder = m_recorders.last();
    QVERIFY(netsim_deliverFrame(0));
    QTRY_VERIFY(recorder->isRunning());
    camera->stopRecord();
    QTRY_COMPARE(recorder->m_nState.load(), -2);
    // Ended while no frame comes: the next start drops it itself.
    QVERIFY(camera->startRecord(m_folder->file(QStringLiteral("third"))));
    QTRY_VERIFY(recorder.isNull());
    QCOMPARE(m_recorders.size(), 3);
}

// With no space, startRecord returns false and the new recorder is deleted at once, so a later
// start with space works.
void tst_NetCamera::recordingRefusedForSpaceLeavesNothingAttached()
{
    NetCamera* camera = m_rig->open("N27@127.0.0.2");
    FakeRecorder::s_bSpace = false;
    QVERIFY(!camera->startRecord(m_folder->file(QStringLiteral("clip"))));
    QVERIFY(!camera->hasRecorder());
    // Exactly one recorder destroyed: the refused one.
    QCOMPARE(FakeRecorder::s_nDestroyed, 1);
    FakeRecorder::s_bSpace = true;
    QVERIFY(camera->startRecord(m_folder->file(QStringLiteral("clip"))));
}

// Deleting the camera ends a running recording before it returns and stops its stream.
void tst_NetCamera::destructionFinishesARecording()
{
    NetCamera* camera = m_rig->open("N25@127.0.0.2");
    QVERIFY(camera->startRecord(m_folder->file(QStringLiteral("clip"))));
    const int before = camera->framesShown();
    QTRY_VERIFY(camera->framesShown() > before + 1);
    delete camera;
    m_rig->camera = nullptr;
    // Counted straight after delete, with no event loop in between, so the destruction happens
    // within the camera's destructor.
    QCOMPARE(FakeRecorder::s_nDestroyed, 1);
    QCOMPARE(FakeRecorder::s_nLastStateAtDestruction, -2);
    QVERIFY(!netsim_isLive(0));
}

// Two cameras share SDK number 0, each with its own stream. Deleting the paused first sends no SDK
// call and leaves the second's stream live. Deleting the second stops only its own stream.
void tst_NetCamera::destructionStopsOnlyItsOwnStream()
{
    qputenv("ZELTORA_SIM_NETCAMS", "N41@127.0.0.2,N25@127.0.0.3");
    netsim_reset();
    discoverNetCameras();
    NetCamera* first = createNetCamera(0, m_rig->form);
    QVERIFY(first);
    // The settings panel's switch: pause, then open the other under number 0.
    first->pause();
    NetCamera* second = createNetCamera(1, m_rig->form);
    QVERIFY(second);
    QTRY_VERIFY(second->framesShown() > 0);
    netsim_clearLog();
    // first is already paused and no longer owns the SDK number, so its destructor sends nothing.
    delete first;
    QVERIFY(netsim_callLog().empty());
    QVERIFY(netsim_isLive(1));
    const int before = second->framesShown();
    QTRY_VERIFY(second->framesShown() > before);
    delete second;
    // The stop goes to SDK number 0, yet it is stream 1 that stops.
    QCOMPARE(netsim_callLog(), (std::vector<std::string>{"WF_LiveStop(0)"}));
    QVERIFY(!netsim_isLive(1));
}

// The hook holds a frame callback in the SDK thread for 150 ms, and the camera is deleted during
// it. The delete must not return while that callback can still reach the camera.
void tst_NetCamera::destructionWaitsForACallbackInProgress()
{
    NetCamera* camera = m_rig->open("N63@127.0.0.2");
    std::atomic<bool> entered{false};
    // Only the first hook slot and its context are used; the other slot is left null.
    netsim_setFrameHooks(0, sleepInHook, nullptr, &entered);
    QTRY_VERIFY(entered.load());
    // The frame thread is about to call into the camera: it must not find it freed.
    delete camera;
    m_rig->camera = nullptr;
    QVERIFY(!netsim_isLive(0));
    // Clears the hook so later frames of this simulator run no longer sleep.
    netsim_setFrameHooks(0, nullptr, nullptr, nullptr);
}

// The area is 960 x 540, half the frame, so frame x = 1260 is area x = 630. The search starts 10
// pixels left of the edge on row 270.
void tst_NetCamera::edgeSearchOnThePictureArea()
{
    NetCamera* camera = m_rig->open("N41@127.0.0.2");
    QTRY_VERIFY(camera->framesShown() > 0);
    QTRY_VERIFY(!m_rig->form->frameCopy().isNull());
    // A synchronous paint, so the picture area has drawn the frame before the search reads it.
    m_rig->form->repaint();
    // The sharp square's left edge is at x = 1260 of the frame, 630 of the
    // half-size picture area.
    int x = 620;
    int y = 270;
    camera->findEdgePoint(x, y);
    // The found x may be up to 2 pixels off 630; y must come back unchanged.
    QVERIFY2(std::abs(x - 630) <= 2, qPrintable(QString::number(x)));
    QCOMPARE(y, 270);
}

QTEST_MAIN(tst_NetCamera)
#include "tst_netcamera.moc"
