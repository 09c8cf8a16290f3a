/*
 * Tests the Q31 model through a ModelRig, whose virtual device logs each property write in
 * m_listSets. QtTest calls init before and cleanup after every test function, so each test gets a
 * fresh TestDataFolder. Tests clear the log before the calls they judge and then compare the whole
 * list, so any extra write fails them.
 */
#include "ModelRig.h"
#include "MessagePassing.h"
#include "TestDataFolder.h"

#include <QSignalSpy>
#include <QSlider>
#include <QtTest>

#include <climits>

// Q31, the model on standard properties: its exposure in microseconds on
// property 10, one size, and the base class's parameter pass-through.
class tst_UVCCamera_Q31 : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_data = std::make_unique<TestDataFolder>(); }
    void cleanup() { m_data.reset(); }

    void exposureIsTheTimeInMicroseconds();
    void exposureToIndex_data();
    void exposureToIndex();
    void oneSizeWhateverTheIndex();
    void noRegisterTraffic();

private:
    std::unique_ptr<TestDataFolder> m_data;
};

void tst_UVCCamera_Q31::exposureIsTheTimeInMicroseconds()
{
    ModelRig rig(QStringLiteral("Q31"));
    UVCCamera* camera = rig.camera.get();
    QSlider slider;
    for (bool longExposure : {false, true}) {
        camera->setLongExposureSliderRange(&slider, longExposure);
        QCOMPARE(slider.minimum(), 133);
        QCOMPARE(slider.maximum(), 33329);
    }
    // Clearing here drops the writes made while the rig opened, so the checks below see only the
    // writes from exposureToText.
    rig.device->m_listSets.clear();
    QCOMPARE(camera->exposureToText(133, false, false), QStringLiteral("133us"));
    QVERIFY(rig.device->m_listSets.isEmpty());
    QCOMPARE(camera->exposureToText(133, true, true), QStringLiteral("133us"));
    // With both flags set, the call writes the exposure to Brightness as 133.0. The false, false
    // call above wrote nothing.
    QCOMPARE(rig.device->m_listSets, (QList<QPair<int, double>>{{int(CaptureDevice::Brightness), 133.0}}));
    QCOMPARE(camera->exposureToText(33329, false, false), QStringLiteral("33329us"));

    camera->readAllParams();
    // After readAllParams, list 0 holds the slider's minimum and maximum followed by the current
    // value, 133.
    QCOMPARE(camera->getParamList(0), (QList<int>{133, 33329, 133}));
    QCOMPARE(camera->exposureToIndex(camera->getParamList(0).value(2), false), 133);
}

void tst_UVCCamera_Q31::exposureToIndex_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("index");
    // Rows expect the magnitude of the value. INT_MIN has a magnitude too large for an int, so it
    // gives INT_MAX.
    QTest::newRow("negative") << -500 << 500;
    QTest::newRow("positive") << 20000 << 20000;
    QTest::newRow("zero") << 0 << 0;
    QTest::newRow("most negative") << INT_MIN << INT_MAX;
}

void tst_UVCCamera_Q31::exposureToIndex()
{
    QFETCH(int, value);
    QFETCH(int, index);
    ModelRig rig(QStringLiteral("Q31"));
    QCOMPARE(rig.camera->exposureToIndex(value, false), index);
    QCOMPARE(rig.camera->exposureToIndex(value, true), index);
}

void tst_UVCCamera_Q31::oneSizeWhateverTheIndex()
{
    ModelRig rig(QStringLiteral("Q31"));
    UVCCamera* camera = rig.camera.get();
    // Opening logs exactly one FourCC write. setResolution(0) keeps 1920 x 1080 in the index, the
    // frame size, the width and height members and the virtual mode.
    QCOMPARE(rig.device->setsOf(CaptureDevice::FourCC).size(), 1);
    camera->setResolution(0);
    QCOMPARE(camera->m_nResolutionIndex, 0);
    QCOMPARE(camera->getFrameSize(), QSize(1920, 1080));
    QCOMPARE(QSize(camera->m_nWidth, camera->m_nHeight), QSize(1920, 1080));
    QCOMPARE(rig.device->m_virtual.mode().width, 1920);
}

void tst_UVCCamera_Q31::noRegisterTraffic()
{
    ModelRig rig(QStringLiteral("Q31"));
    UVCCamera* camera = rig.camera.get();
    rig.device->m_listSets.clear();
    // Only setParam(7, 60) reaches the device, as one Contrast write of 60.0. setMirr and
    // setCamMode add nothing to the log.
    camera->setParam(7, 60);
    camera->setMirr(1);
    camera->setCamMode(2);
    QCOMPARE(rig.device->m_listSets, (QList<QPair<int, double>>{{int(CaptureDevice::Contrast), 60.0}}));
    // The snapshot shows that resetEffect reports success yet leaves every parameter unchanged.
    const QMap<int, QList<int>> before = camera->m_mapParams;
    QCOMPARE(camera->resetEffect(), true);
    QCOMPARE(camera->m_mapParams, before);
    QVERIFY(!camera->isAutoExposure());
    // Counts syncRGBGainSINGAL on the MessagePassing singleton. Neither sync call may emit it.
    QSignalSpy gains(MessagePassing::instance(), &MessagePassing::syncRGBGainSINGAL);
    camera->syncRGBGain();
    camera->syncExposure();
    QCOMPARE(gains.count(), 0);
    QCOMPARE(usbModelFirmwareText(camera), QString());
}

QTEST_MAIN(tst_UVCCamera_Q31)
#include "tst_uvccamera_q31.moc"
