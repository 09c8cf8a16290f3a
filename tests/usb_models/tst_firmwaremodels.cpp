/*
 * Tests the Q71, Q73 and Q75 models, each opened through ModelRig on a recording virtual camera
 * with a firmware version preset in register 0xFC before initialisation. Table rows give, for each
 * model and version, the stored version, the lists of keys 8 and 14, whether keys 15 and 16 exist,
 * the long-exposure slider maximum, whether a camera mode reaches register 0x0B, and how a 1 ms
 * long exposure is sent. Further cases check how registers 0x0B and 0x0A are read back into keys
 * 15 and 14, which model brackets its commands with Pan sets of -1 and 1, and that an unreadable
 * version counts as 0.
 */
#include "ModelRig.h"
#include "MessagePassing.h"
#include "TestDataFolder.h"
#include "UVCCamera_Q71.h"
#include "UVCCamera_Q73.h"
#include "UVCCamera_Q75.h"

#include <QSignalSpy>
#include <QSlider>
#include <QtTest>

// Q71, Q73 and Q75: what the firmware version read at opening switches on.
class tst_FirmwareModels : public QObject
{
    Q_OBJECT

private slots:
    // Each case gets its own ZELTORA_HOME and working folder, so files written in one case are not
    // seen by the next.
    void init() { m_data = std::make_unique<TestDataFolder>(); }
    void cleanup() { m_data.reset(); }

    void versionShapesTheStore_data();
    void versionShapesTheStore();
    void cameraModeReadBack_data();
    void cameraModeReadBack();
    void exposureTypeReadBack_data();
    void exposureTypeReadBack();
    void q73PausesAroundExposureAndSyncs();
    void unreadableVersionCountsAsOldest();

private:
    std::unique_ptr<TestDataFolder> m_data;
};

void tst_FirmwareModels::versionShapesTheStore_data()
{
    QTest::addColumn<QString>("designation");
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("stored");        // firmwareVersion() after 255 and the like
    QTest::addColumn<QList<int>>("key8");
    QTest::addColumn<QList<int>>("key14");
    QTest::addColumn<bool>("key15");
    QTest::addColumn<bool>("key16");
    QTest::addColumn<int>("longMax");
    QTest::addColumn<bool>("camModeWrites");
    QTest::addColumn<bool>("hundredMicros");  // long 1 ms sent as 10
    // The three key-8 lists differ only in their middle value: 20, 254 or 30.
    const QList<int> narrow{0, 20, 0}, wide{0, 254, 0}, q73Sharp{0, 30, 0};
    // The two key-14 lists differ only in their first element, 1 against 0.
    const QList<int> offered{1, 0}, hidden{0, 0};
    QTest::newRow("Q71 3") << "Q71" << 3 << 3 << narrow << offered << false << false << 95 << false << false;
    QTest::newRow("Q71 4") << "Q71" << 4 << 4 << narrow << offered << false << false << 188 << false << true;
    QTest::newRow("Q71 5") << "Q71" << 5 << 5 << narrow << offered << true << false << 188 << true << true;
    QTest::newRow("Q71 9") << "Q71" << 9 << 9 << narrow << offered << true << true << 188 << true << true;
    QTest::newRow("Q71 10") << "Q71" << 10 << 10 << wide << offered << true << true << 188 << true << true;
    // Version 255 is stored as 0, and in each model its row matches that model's oldest row in
    // every column except the version.
    QTest::newRow("Q71 255") << "Q71" << 255 << 0 << narrow << offered << false << false << 95 << false << false;
    QTest::newRow("Q73 11") << "Q73" << 11 << 11 << q73Sharp << hidden << false << false << 188 << false << false;
    QTest::newRow("Q73 12") << "Q73" << 12 << 12 << q73Sharp << offered << true << true << 188 << true << true;
    QTest::newRow("Q73 255") << "Q73" << 255 << 0 << q73Sharp << hidden << false << false << 188 << false << false;
    QTest::newRow("Q75 3") << "Q75" << 3 << 3 << narrow << offered << true << false << 188 << true << true;
    QTest::newRow("Q75 4") << "Q75" << 4 << 4 << narrow << offered << true << true << 188 << true << true;
    QTest::newRow("Q75 5") << "Q75" << 5 << 5 << narrow << offered << true << true << 188 << true << true;
    QTest::newRow("Q75 6") << "Q75" << 6 << 6 << wide << offered << true << true << 188 << true << true;
    QTest::newRow("Q75 255") << "Q75" << 255 << 0 << narrow << offered << true << false << 188 << true << true;
}

void tst_FirmwareModels::versionShapesTheStore()
{
    QFETCH(QString, designation);
    QFETCH(int, version);
    QFETCH(int, stored);
    QFETCH(QList<int>, key8);
    QFETCH(QList<int>, key14);
    QFETCH(bool, key15);
    QFETCH(bool, key16);
    QFETCH(int, longMax);
    QFETCH(bool, camModeWrites);
    QFETCH(bool, hundredMicros);
    ModelRig rig(designation);
    // The register is preset before initWithVersion so that initialisation reads it, and
    // isAutoExposure is then expected to be true.
    rig.device->m_virtual.presetRegister8(0x09, 1);
    rig.initWithVersion(version);
    auto* camera = rig.as<UVCRegisterCamera>();
    QVERIFY(camera);
    QCOMPARE(camera->firmwareVersion(), stored);
    QVERIFY(camera->isAutoExposure());
    QCOMPARE(camera->getParamList(8), key8);
    QCOMPARE(camera->getParamList(14), key14);
    QCOMPARE(camera->m_mapParams.contains(15), key15);
    QCOMPARE(camera->m_mapParams.contains(16), key16);
    // Where key 15 exists its list must be exactly {1, 0}; where it is absent, getParamList must
    // return an empty list.
    QCOMPARE(camera->getParamList(15), key15 ? (QList<int>{1, 0}) : QList<int>());

    QSlider slider;
    // The expected maximum is 95 for the two oldest Q71 rows and 188 for every other row.
    camera->setLongExposureSliderRange(&slider, true);
    QCOMPARE(slider.maximum(), longMax);

    camera->setCamMode(2);
    // The expected 0 is what register 0x0B holds when setCamMode does not write it.
    QCOMPARE(rig.device->m_virtual.register8(0x0B), camModeWrites ? 2 : 0);

    // The list is cleared so that setsOf sees only the sets made by exposureToText.
    rig.device->m_listSets.clear();
    camera->exposureToText(31, true, true);
    // A 1 ms long exposure goes out as a Saturation set of 10 in rows marked hundredMicros and as
    // 1000 otherwise.
    QCOMPARE(rig.device->setsOf(CaptureDevice::Saturation), QList<double>{hundredMicros ? 10.0 : 1000.0});
    // Read back in the long type, key 0 holds microseconds either way.
    camera->setExposureType(1);
    camera->readAllParams();
    QCOMPARE(camera->getParamList(0).value(2), 1000);
    // The purple-fringe register is read only where the key is offered.
    const bool purpleRead = rig.device->setsOf(CaptureDevice::Contrast).contains(double(0x0CFF));
    // A Contrast set of 0x0CFF is taken as the read of that register, and it must appear exactly
    // where key 16 exists.
    QCOMPARE(purpleRead, key16);
}

void tst_FirmwareModels::cameraModeReadBack_data()
{
    QTest::addColumn<QString>("designation");
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("mode");   // register 0x0B
    QTest::addColumn<int>("state");  // key 15; -1: key absent
    // The state is not the mode copied. On Q71, version 7 turns mode 1 into 2 while version 12
    // turns it into 1, and version 4 has no key 15 at all. Q73 12 turns mode 1 into 0, and Q75 4
    // turns it into 2.
    QTest::newRow("Q71 7, mode 1") << "Q71" << 7 << 1 << 2;
    QTest::newRow("Q71 7, mode 0") << "Q71" << 7 << 0 << 0;
    QTest::newRow("Q71 12, mode 1") << "Q71" << 12 << 1 << 1;
    QTest::newRow("Q71 4, mode 1") << "Q71" << 4 << 1 << -1;
    QTest::newRow("Q73 12, mode 1") << "Q73" << 12 << 1 << 0;
    QTest::newRow("Q73 12, mode 2") << "Q73" << 12 << 2 << 2;
    QTest::newRow("Q75 4, mode 1") << "Q75" << 4 << 1 << 2;
    QTest::newRow("Q75 5, mode 1") << "Q75" << 5 << 1 << 1;
}

void tst_FirmwareModels::cameraModeReadBack()
{
    QFETCH(QString, designation);
    QFETCH(int, version);
    QFETCH(int, mode);
    QFETCH(int, state);
    ModelRig rig(designation);
    rig.initWithVersion(version);
    rig.device->m_virtual.presetRegister8(0x0B, mode);
    rig.camera->readAllParams();
    // value(1, -1) yields -1 when key 15 is absent, which matches the table's marker.
    QCOMPARE(rig.camera->getParamList(15).value(1, -1), state);
    // A Contrast set of 0x0BFF is taken as the read of register 0x0B, and it is expected only
    // where key 15 exists.
    QCOMPARE(rig.device->setsOf(CaptureDevice::Contrast).contains(double(0x0BFF)), state >= 0);
}

void tst_FirmwareModels::exposureTypeReadBack_data()
{
    QTest::addColumn<QString>("designation");
    QTest::addColumn<int>("type");   // register 0x0A
    QTest::addColumn<int>("state");  // key 14
    // Type 3 is stored as 1 on Q71 and Q73 but kept as read on Q75, while type 0 stays 0.
    QTest::newRow("Q71 type 3") << "Q71" << 3 << 1;
    QTest::newRow("Q73 type 3") << "Q73" << 3 << 1;
    QTest::newRow("Q75 type 3, as read") << "Q75" << 3 << 3;
    QTest::newRow("Q71 type 0") << "Q71" << 0 << 0;
}

void tst_FirmwareModels::exposureTypeReadBack()
{
    QFETCH(QString, designation);
    QFETCH(int, type);
    QFETCH(int, state);
    ModelRig rig(designation);
    // Every row uses the same version, so only the model and register 0x0A vary.
    rig.initWithVersion(12);
    rig.device->m_virtual.presetRegister8(0x0A, type);
    rig.camera->readAllParams();
    QCOMPARE(rig.camera->getParamList(14).value(1), state);
}

void tst_FirmwareModels::q73PausesAroundExposureAndSyncs()
{
    // These are the Pan values expected on either side of each command on Q73; the other two
    // models must set no Pan at all.
    const QList<double> bracket{-1.0, 1.0};
    for (const char* designation : {"Q73", "Q71", "Q75"}) {
        const bool pauses = QLatin1String(designation) == QLatin1String("Q73");
        ModelRig rig(QString::fromLatin1(designation));
        rig.initWithVersion(12);
        UVCCamera* camera = rig.camera.get();
        QSignalSpy gains(MessagePassing::instance(), &MessagePassing::syncRGBGainSINGAL);
        QSignalSpy exposure(MessagePassing::instance(), &MessagePassing::syncExposureSINGAL);

        // With a false last argument, no model writes anything.
        camera->exposureToText(10, false, false);
        QVERIFY(rig.device->m_listSets.isEmpty());
        camera->exposureToText(10, false, true);
        QCOMPARE(rig.device->setsOf(CaptureDevice::Pan), pauses ? bracket : QList<double>());
        if (pauses) {
            // Checking the first and last of all sets, not only the Pan ones, proves every other
            // set of the command falls between the pause and the resume.
            QCOMPARE(rig.device->m_listSets.first().second, -1.0);
            QCOMPARE(rig.device->m_listSets.last().second, 1.0);
        }
        rig.device->m_listSets.clear();
        camera->syncRGBGain();
        QCOMPARE(rig.device->setsOf(CaptureDevice::Pan), pauses ? bracket : QList<double>());
        rig.device->m_listSets.clear();
        camera->syncExposure();
        QCOMPARE(rig.device->setsOf(CaptureDevice::Pan), pauses ? bracket : QList<double>());
        // syncExposure leaves 37 in element 2 of key 0 on all three models.
        QCOMPARE(camera->getParamList(0).value(2), 37);
        // The spies are created anew for each model, so a count of one means one signal per sync
        // for that model alone.
        QCOMPARE(gains.count(), 1);
        QCOMPARE(exposure.count(), 1);
        // The full read resumes the stream whatever its state; the playing
        // flag stays as it was.
        camera->pause();
        camera->readAllParams();
        QCOMPARE(rig.device->setsOf(CaptureDevice::Pan).last(), 1.0);
        QVERIFY(!camera->isPlaying());
    }
}

void tst_FirmwareModels::unreadableVersionCountsAsOldest()
{
    ModelRig rig(QStringLiteral("Q73"));
    // Answering -1 to every Contrast get makes the version unreadable, as the expected warning
    // shows; initAfterOpen is called directly so that 0xFC is never preset.
    rig.device->m_mapAnswers[CaptureDevice::Contrast] = -1.0;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("firmware version unknown"));
    rig.camera->initAfterOpen();
    auto* camera = rig.as<UVCCamera_Q73>();
    // The unreadable version is stored as 0 and treated as the oldest: no hundred-microsecond unit
    // and no key 15, the same as the Q73 255 row.
    QCOMPARE(camera->firmwareVersion(), 0);
    QVERIFY(!camera->m_bLongExp100us);
    QVERIFY(!camera->m_mapParams.contains(15));
    QCOMPARE(camera->resetEffect(), true);
}

QTEST_MAIN(tst_FirmwareModels)
#include "tst_firmwaremodels.moc"
