/*
 * Exercises UVCCamera through TestCamera and a FakeCaptureDevice that records every property
 * write. Most tests go through CameraRig, which wires a camera, a fake device, a view and a frame
 * form together. Tests compare the recorded writes against what each camera operation sends, and
 * read the frame form's geometry to check zoom, centring and fit. Zoom tests need initZoomList to
 * place the view's fit scale in the 11-step list before zoomTo is called.
 */
#include "CameraRig.h"
#include "MessagePassing.h"
#include "TestDataFolder.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using Format = FakeCaptureDevice::Format;

// The USB camera's own operations: the open path, play and pause, the
// property pass-through, the parameter store, the zoom list, zoom and fit.
class tst_UVCCamera : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_data = std::make_unique<TestDataFolder>(); }
    void cleanup() { m_data.reset(); }

    void openPathRecordsSizeOnlyWhenTheDeviceOpens_data();
    void openPathRecordsSizeOnlyWhenTheDeviceOpens();
    void operationsWithoutADeviceDoNothing();
    void propertyPassThrough();
    void setParamTable_data();
    void setParamTable();
    void readAllParamsFillsOnlyWhatExists();
    void zoomList_data();
    void zoomList();
    void zoomToCentresOrKeepsThePointUnderTheAnchor();
    void fitToScreenCentres();
    void startCaptureAnnouncesTheFitIndex();

private:
    std::unique_ptr<TestDataFolder> m_data;
};

void tst_UVCCamera::openPathRecordsSizeOnlyWhenTheDeviceOpens_data()
{
    QTest::addColumn<bool>("opens");
    QTest::addColumn<bool>("mjpg");
    QTest::newRow("opens") << true << false;
    QTest::newRow("opens, MJPG") << true << true;
    QTest::newRow("does not open") << false << true;
}

void tst_UVCCamera::openPathRecordsSizeOnlyWhenTheDeviceOpens()
{
    QFETCH(bool, opens);
    QFETCH(bool, mjpg);
    auto device = std::make_unique<FakeCaptureDevice>(Format::Mjpeg, 64, 48);
    FakeCaptureDevice* fake = device.get();
    fake->m_bOpenable.store(opens);
    // std::function needs a copyable callable, so the move-only device is held in a shared
    // pointer. The factory moves it out on its first call, handing the camera this exact fake.
    auto shared = std::make_shared<std::unique_ptr<FakeCaptureDevice>>(std::move(device));
    UVCCamera::setCaptureFactory([shared]() -> std::unique_ptr<CaptureDevice> { return std::move(*shared); });
    TestCamera camera(QStringLiteral("UVCCamera_Q73"), nullptr);
    QCOMPARE(camera.open(3, 3840, 2160, mjpg, 1), opens);
    // The factory is cleared right after opening, so later cameras do not receive the emptied
    // pointer.
    UVCCamera::setCaptureFactory(nullptr);

    // The camera keeps the device even when opening fails.
    QCOMPARE(camera.capture(), static_cast<CaptureDevice*>(fake));
    QCOMPARE(fake->m_nOpenedIndex.load(), 3);
    if (!opens) {
        // A failed open leaves the 100x100 default size, resolution index 0 and no property
        // writes.
        QCOMPARE(camera.m_nWidth, 100);
        QCOMPARE(camera.m_nHeight, 100);
        QCOMPARE(camera.m_nResolutionIndex, 0);
        QVERIFY(fake->writes().isEmpty());
        return;
    }
    // A successful 3840x2160 open writes width, then height, then the MJPG code when asked, and
    // sets resolution index 1.
    QCOMPARE(camera.m_nWidth, 3840);
    QCOMPARE(camera.m_nHeight, 2160);
    QCOMPARE(camera.m_nResolutionIndex, 1);
    QList<QPair<int, double>> expected = {{CaptureDevice::FrameWidth, 3840}, {CaptureDevice::FrameHeight, 2160}};
    if (mjpg)
        expected.append({CaptureDevice::FourCC, double(0x47504A4D)});  // 'M','J','P','G'
    QCOMPARE(fake->writes(), expected);
}

void tst_UVCCamera::operationsWithoutADeviceDoNothing()
{
    // No device is attached here. Every call must return quietly, with getParamList empty and
    // zoomTo reporting 1.0; the orphan camera has no frame form either.
    QWidget view;
    FrameForm* frameForm = new FrameForm(&view);
    TestCamera camera(QStringLiteral("UVCCamera_Q33"), frameForm);
    camera.play();
    camera.pause();
    camera.doAWB();
    camera.setAutoExposure(true);
    camera.setParam(2, 5);
    camera.readAllParams();
    camera.setResolution(0);
    camera.stopCapture();
    QCOMPARE(camera.getParamList(0), QList<int>());
    QCOMPARE(camera.zoomTo(99, QPoint(1, 1)), 1.0f);
    TestCamera orphan(QStringLiteral("UVCCamera_Q33"), nullptr);
    orphan.initZoomList();
    orphan.fitToScreen();
    QCOMPARE(orphan.zoomTo(0, QPoint(-10000, -10000)), 1.0f);
}

void tst_UVCCamera::propertyPassThrough()
{
    CameraRig rig(QStringLiteral("UVCCamera_Q33"), Format::Mjpeg, 64, 48);
    FakeCaptureDevice* fake = rig.fake;
    fake->set(CaptureDevice::WhiteBalanceBlueU, 4600);
    fake->set(CaptureDevice::Brightness, -6);
    const int before = fake->writes().size();

    // White balance and exposure calls write the fake's current values. OnePushWhiteBalance takes
    // the blue balance 4600, and both exposure modes take the brightness -6. Pause and play are
    // sent as Pan -1 and 1.
    rig.camera->doAWB();
    rig.camera->setAutoExposure(true);
    rig.camera->setAutoExposure(false);
    rig.camera->pause();
    rig.camera->play();
    const QList<QPair<int, double>> expected = {{CaptureDevice::OnePushWhiteBalance, 4600},
                                                {CaptureDevice::AutoExposureOn, -6},
                                                {CaptureDevice::AutoExposureOff, -6},
                                                {CaptureDevice::Pan, -1.0},
                                                {CaptureDevice::Pan, 1.0}};
    QCOMPARE(fake->writes().mid(before), expected);
    QVERIFY(rig.camera->isPlaying());
    QCOMPARE(rig.camera->getFrameSize(), QSize(1920, 1080));
    QCOMPARE(rig.camera->typeName(), QStringLiteral("UVCCamera_Q33"));
    // The qualified call reaches the base class's name; the plain call returns the camera type
    // given at construction.
    QCOMPARE(rig.camera->UVCCamera::typeName(), QStringLiteral("UVCCamera"));
    QVERIFY(!rig.camera->isNetCamera());
    QVERIFY(!rig.camera->hasShortExposure());
    QVERIFY(rig.camera->resetEffect());
}

void tst_UVCCamera::setParamTable_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QList<int>>("properties");
    // Key 1 writes two properties, the first with 0.25 and the second with the value; keys 0, 4
    // and 12 write nothing.
    QTest::newRow("1 exposure target") << 1 << QList<int>{21, 10};
    QTest::newRow("2 gain") << 2 << QList<int>{14};
    QTest::newRow("3 red") << 3 << QList<int>{32};
    QTest::newRow("5 blue") << 5 << QList<int>{17};
    QTest::newRow("6 saturation") << 6 << QList<int>{12};
    QTest::newRow("7 contrast") << 7 << QList<int>{11};
    QTest::newRow("8 sharpness") << 8 << QList<int>{20};
    QTest::newRow("9 gamma") << 9 << QList<int>{22};
    QTest::newRow("0 nothing") << 0 << QList<int>{};
    QTest::newRow("4 nothing") << 4 << QList<int>{};
    QTest::newRow("12 nothing") << 12 << QList<int>{};
}

void tst_UVCCamera::setParamTable()
{
    QFETCH(int, key);
    QFETCH(QList<int>, properties);
    CameraRig rig(QStringLiteral("UVCCamera_Q33"), Format::Mjpeg, 64, 48);
    const int before = rig.fake->writes().size();
    rig.camera->setParam(key, 77);
    const QList<QPair<int, double>> writes = rig.fake->writes().mid(before);
    QCOMPARE(writes.size(), properties.size());
    for (int i = 0; i < writes.size(); ++i) {
        QCOMPARE(writes.at(i).first, properties.at(i));
        QCOMPARE(writes.at(i).second, properties.at(i) == 21 ? 0.25 : 77.0);
    }
}

void tst_UVCCamera::readAllParamsFillsOnlyWhatExists()
{
    CameraRig rig(QStringLiteral("UVCCamera_Q33"), Format::Mjpeg, 64, 48);
    const QList<QPair<int, int>> values = {{10, 11}, {14, 12}, {32, 13}, {17, 15}, {12, 16}, {11, 17}, {20, 18}, {22, 19}};
    for (const auto& v : values)
        rig.fake->set(v.first, v.second + 0.7);
    for (int key = 0; key <= 9; ++key)
        rig.camera->m_mapParams[key] = {-key, 100 + key, 1};
    for (int key = 10; key <= 16; ++key)
        rig.camera->m_mapParams[key] = {1, 1};
    rig.camera->m_mapParams[5] = {0, 1};  // too short: its value is dropped
    QSignalSpy spy(MessagePassing::instance(), &MessagePassing::initImgEffectSIGNAL);

    rig.camera->readAllParams();
    QCOMPARE(spy.count(), 1);
    // Keys 1 and 4 end at 0; expected[5] is unused because key 5's short list is checked
    // separately.
    const int expected[] = {11, 0, 12, 13, 0, -1, 16, 17, 18, 19};
    for (int key = 0; key <= 9; ++key) {
        if (key == 5) {
            QCOMPARE(rig.camera->getParamList(5), (QList<int>{0, 1}));
            continue;
        }
        QCOMPARE(rig.camera->getParamList(key), (QList<int>{-key, 100 + key, expected[key]}));
    }
    // Keys 10 to 14 have their second entry set to 0, while 15 and 16 keep theirs.
    for (int key = 10; key <= 14; ++key)
        QCOMPARE(rig.camera->getParamList(key), (QList<int>{1, 0}));
    QCOMPARE(rig.camera->getParamList(15), (QList<int>{1, 1}));
    QCOMPARE(rig.camera->getParamList(16), (QList<int>{1, 1}));
    // An unknown key yields an empty list and is not added to the map.
    QCOMPARE(rig.camera->getParamList(42), QList<int>());
    QVERIFY(!rig.camera->m_mapParams.contains(42));
}

void tst_UVCCamera::zoomList_data()
{
    QTest::addColumn<QSize>("view");
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<float>("fit");
    QTest::addColumn<int>("index");
    // Fit is the smaller of the width and height ratios. 1280/3840 = 1/3 sits at index 3, and
    // 1600/640 = 1200/480 = 2.5 is the top step at index 10. A fit of 0.5, equal to a step, still
    // leaves 11 entries; min(0.5, 2) gives the taller view's 0.5.
    QTest::newRow("4K in 1280x720") << QSize(1280, 720) << QSize(3840, 2160) << 1280.0f / 3840.0f << 3;
    QTest::newRow("view larger than frame") << QSize(1600, 1200) << QSize(640, 480) << 2.5f << 10;
    QTest::newRow("fit equals a step") << QSize(960, 1080) << QSize(1920, 1080) << 0.5f << 4;
    QTest::newRow("taller view") << QSize(1000, 2000) << QSize(2000, 1000) << 0.5f << 4;
}

void tst_UVCCamera::zoomList()
{
    QFETCH(QSize, view);
    QFETCH(QSize, frame);
    QFETCH(float, fit);
    QFETCH(int, index);
    CameraRig rig(QStringLiteral("UVCCamera_Q33"), Format::Mjpeg, frame.width(), frame.height());
    rig.view.resize(view);
    rig.camera->initZoomList();
    const QList<float> list = rig.camera->m_listZoomScale;
    QCOMPARE(list.size(), 11);
    QVERIFY(std::is_sorted(list.begin(), list.end()));
    QCOMPARE(rig.camera->getZoomIndex(), index);
    QCOMPARE(list.at(index), fit);
    QCOMPARE(list.first(), 0.1f);
}

void tst_UVCCamera::zoomToCentresOrKeepsThePointUnderTheAnchor()
{
    CameraRig rig(QStringLiteral("UVCCamera_Q33"), Format::Mjpeg, 3840, 2160);
    rig.view.resize(1280, 720);
    rig.camera->initZoomList();  // fit 1/3 at index 3

    // At or below the fit scale the picture is centred whatever the point.
    QCOMPARE(rig.camera->zoomTo(2, QPoint(10, 10)), 0.3f);
    // Scale 0.3 gives 1152x648, centred at (64, 36) in the 1280x720 view.
    QCOMPARE(rig.frameForm->geometry(), QRect((1280 - 1152) / 2, (720 - 648) / 2, 1152, 648));
    QCOMPARE(rig.camera->zoomTo(3, QPoint(10, 10)), 1280.0f / 3840.0f);
    QCOMPARE(rig.frameForm->geometry(), QRect(0, 0, 1280, 720));

    // Above it the picture point under the anchor stays in place.
    QCOMPARE(rig.camera->zoomTo(4, QPoint(320, 180)), 0.4f);
    const int w = int(3840 * 0.4f);
    const int h = int(2160 * 0.4f);
    // Scale 0.4 gives 1536x864, and the anchor sits a quarter into the view: x = -(1536 × 0.25 -
    // 320) = -64, y = -(864 × 0.25 - 180) = -36.
    const int x = int(0.0f - (float(w) * (320.0f / 1280.0f) - 320.0f));
    const int y = int(0.0f - (float(h) * (180.0f / 720.0f) - 180.0f));
    QCOMPARE(rig.frameForm->geometry(), QRect(x, y, w, h));

    // The centre request centres even above the fit scale.
    QCOMPARE(rig.camera->zoomTo(10, QPoint(-10000, -10000)), 1.0f);
    QCOMPARE(rig.frameForm->geometry(), QRect((1280 - 3840) / 2, (720 - 2160) / 2, 3840, 2160));
    // getZoomIndex still reports the fit index 3 after zooming to index 10.
    QCOMPARE(rig.camera->getZoomIndex(), 3);

    // A position outside the list changes nothing.
    const QRect before = rig.frameForm->geometry();
    QCOMPARE(rig.camera->zoomTo(11, QPoint(1, 1)), 1.0f);
    QCOMPARE(rig.camera->zoomTo(-1, QPoint(1, 1)), 1.0f);
    QCOMPARE(rig.frameForm->geometry(), before);
}

void tst_UVCCamera::fitToScreenCentres()
{
    CameraRig rig(QStringLiteral("UVCCamera_Q33"), Format::Mjpeg, 3840, 2160);
    rig.view.resize(1000, 900);
    rig.camera->fitToScreen();
    // The fit scale comes from the primary screen's size, not the view's, then the picture is
    // centred in the 1000x900 view. On a 1920x1080 screen s = 0.5, giving 1920x1080 at (-460,
    // -90).
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const float sx = float(screen.width()) / 3840.0f;
    const float sy = float(screen.height()) / 2160.0f;
    const float s = sy > sx ? sx : sy;
    const int w = int(3840 * s);
    const int h = int(2160 * s);
    QCOMPARE(rig.frameForm->geometry(), QRect((1000 - w) / 2, (900 - h) / 2, w, h));
}

void tst_UVCCamera::startCaptureAnnouncesTheFitIndex()
{
    CameraRig rig(QStringLiteral("UVCCamera_Q33"), Format::Mjpeg, 3840, 2160);
    rig.view.resize(1280, 720);
    QSignalSpy spy(MessagePassing::instance(), &MessagePassing::initImageScaleIndexSIGNAL);
    rig.start();
    QCOMPARE(spy.count(), 1);
    // 1280x720 over 3840x2160 puts the fit at index 3, which is announced when capture starts.
    QCOMPARE(spy.first().first().toInt(), 3);
    QVERIFY(rig.camera->decoder());
    // The first frame cache picture exists before any frame arrives.
    QCOMPARE(rig.camera->cachedFrame(3840).size(), QSize(3840, 2160));
    rig.camera->startCapture();  // a second start keeps the loop it has
    // The index is announced again on the second start.
    QCOMPARE(spy.count(), 2);
}

QTEST_MAIN(tst_UVCCamera)
#include "tst_uvccamera.moc"
