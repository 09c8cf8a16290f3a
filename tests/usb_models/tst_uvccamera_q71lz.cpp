/*
 * Tests the Q71LZ lens model, reached through rig.as, against the virtual device. Each lens
 * command is one Contrast write whose value is an operation code times 256 plus an argument.
 * Autofocus coordinates go through Backlight as register times 4096 plus value. initAfterOpen and
 * the read methods load lens state from the device into members, and a garbage answer leaves a
 * member at its last good value.
 */
#include "ModelRig.h"
#include "TestDataFolder.h"
#include "UVCCamera_Q71LZ.h"

#include <QtTest>

#include <limits>

// The lens model's own operations: lens registers, lens state read at
// opening, and the autofocus point kept in 1920 x 1080 pixels by the camera.
class tst_UVCCamera_Q71LZ : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_data = std::make_unique<TestDataFolder>(); }
    void cleanup() { m_data.reset(); }

    void lensWrites_data();
    void lensWrites();
    void lensStateReadAtOpening();
    void garbageLensReadsKeepTheLastState();
    void afPoint_data();
    void afPoint();

private:
    std::unique_ptr<TestDataFolder> m_data;
};

void tst_UVCCamera_Q71LZ::lensWrites_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<double>("command");
    // Each command value puts the operation code in the high byte and the argument in the low
    // byte. For example, focus auto is 0x1500 + 2 = 5378.
    QTest::newRow("centre window") << 0 << double(0x1400 + 0);
    QTest::newRow("custom point") << 1 << double(0x1400 + 1);
    QTest::newRow("focus auto") << 2 << double(0x1500 + 2);
    QTest::newRow("digital zoom on") << 3 << double(0x1600 + 1);
    QTest::newRow("focus +") << 4 << double(0x1700 + 1);
    QTest::newRow("focus -") << 5 << double(0x1800 + 1);
    // Zoom start and stop share one code and differ only in the argument: 1 starts, 0 stops.
    QTest::newRow("zoom big start") << 6 << double(0x1900 + 1);
    QTest::newRow("zoom big stop") << 7 << double(0x1900 + 0);
    QTest::newRow("zoom small start") << 8 << double(0x1A00 + 1);
    QTest::newRow("zoom small stop") << 9 << double(0x1A00 + 0);
    QTest::newRow("lens heating") << 10 << double(0x1B00 + 1);
}

void tst_UVCCamera_Q71LZ::lensWrites()
{
    QFETCH(int, operation);
    QFETCH(double, command);
    ModelRig rig(QStringLiteral("Q71LZ"));
    auto* lens = rig.as<UVCCamera_Q71LZ>();
    // QVERIFY ends the row if the rig's camera is not a UVCCamera_Q71LZ.
    QVERIFY(lens);
    rig.device->m_listSets.clear();
    switch (operation) {
    case 0: lens->setAFAreaMode(0); break;
    case 1: lens->setAFAreaMode(1); break;
    case 2: lens->setFocusMode(2); break;
    case 3: lens->setDigitalZoom(true); break;
    case 4: lens->focusAdd(); break;
    case 5: lens->focusSub(); break;
    case 6: lens->zoomBigStart(); break;
    case 7: lens->zoomBigStop(); break;
    case 8: lens->zoomSmallStart(); break;
    case 9: lens->zoomSmallStop(); break;
    case 10: lens->startLensHeating(); break;
    }
    // The whole log is compared, so each call must make exactly one write.
    QCOMPARE(rig.device->m_listSets, (QList<QPair<int, double>>{{int(CaptureDevice::Contrast), command}}));
    // Writes never update the lens members.
    QCOMPARE(lens->m_nAFArea, 0);
    QCOMPARE(lens->m_nFocusMode, 0);
}

void tst_UVCCamera_Q71LZ::lensStateReadAtOpening()
{
    ModelRig rig(QStringLiteral("Q71LZ"));
    auto* lens = rig.as<UVCCamera_Q71LZ>();
    // These writes reach the virtual device before opening. initAfterOpen reads them back, and the
    // preset register 0x1B supplies heating state 3.
    lens->setAFAreaMode(1);
    lens->setFocusMode(2);
    rig.device->m_virtual.presetRegister8(0x1B, 3);
    rig.camera->initAfterOpen();
    QCOMPARE(lens->m_nAFArea, 1);
    QCOMPARE(lens->m_nFocusMode, 2);
    QCOMPARE(lens->m_nHotState, 3);
    // Starting the heating writes argument 1, so readHeatState now reads 1 instead of the preset
    // 3.
    lens->startLensHeating();
    lens->readHeatState();
    QCOMPARE(lens->m_nHotState, 1);
}

void tst_UVCCamera_Q71LZ::garbageLensReadsKeepTheLastState()
{
    ModelRig rig(QStringLiteral("Q71LZ"));
    auto* lens = rig.as<UVCCamera_Q71LZ>();
    lens->setFocusMode(1);
    lens->readFocusState();
    // These first reads succeed and set the last good state: focus mode 1 and x 800.
    lens->setAFPointX(800);
    lens->readAFPoint();
    QCOMPARE(lens->m_nFocusMode, 1);
    QCOMPARE(lens->m_nAFPointX, 800);
    lens->setFocusMode(2);
    lens->setAFPointX(1200);
    // The forced answers break both reads. Contrast echoes a command instead of a state, and
    // Backlight answers NaN, so the new values 2 and 1200 are never read back.
    rig.device->m_mapAnswers[CaptureDevice::Contrast] = 0x15FF;  // the command came back
    rig.device->m_mapAnswers[CaptureDevice::Backlight] = std::numeric_limits<double>::quiet_NaN();
    // Each ignored message must actually arrive or QtTest fails the test, so both read paths must
    // warn.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("read marker"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("read of .* answered"));
    lens->readFocusState();
    lens->readAFPoint();
    QCOMPARE(lens->m_nFocusMode, 1);
    QCOMPARE(lens->m_nAFPointX, 800);
}

void tst_UVCCamera_Q71LZ::afPoint_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("sentX");
    QTest::addColumn<int>("sentY");
    QTest::addColumn<int>("readX");
    QTest::addColumn<int>("readY");
    // Index 0 halves coordinates on the way out and doubles them on the way in: 3001 sends 1500
    // and reads 3000, and 9000 clips to 1919 and reads 3838. Index 1 passes values through,
    // clipped to 0..1919 and 0..1079.
    QTest::newRow("4K, odd x comes back one lower") << 0 << 3001 << 1001 << 1500 << 500 << 3000 << 1000;
    QTest::newRow("1080p unchanged") << 1 << 1001 << 777 << 1001 << 777 << 1001 << 777;
    QTest::newRow("4K beyond the frame") << 0 << 9000 << 5000 << 1919 << 1079 << 3838 << 2158;
    QTest::newRow("1080p beyond the frame") << 1 << 4000 << 1080 << 1919 << 1079 << 1919 << 1079;
    QTest::newRow("negative") << 1 << -5 << -100 << 0 << 0 << 0 << 0;
}

void tst_UVCCamera_Q71LZ::afPoint()
{
    QFETCH(int, index);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, sentX);
    QFETCH(int, sentY);
    QFETCH(int, readX);
    QFETCH(int, readY);
    ModelRig rig(QStringLiteral("Q71LZ"));
    auto* lens = rig.as<UVCCamera_Q71LZ>();
    rig.camera->setResolution(index);
    rig.device->m_listSets.clear();
    QVERIFY(lens->setAFPointX(x));
    QVERIFY(lens->setAFPointY(y));
    // For the first row, the writes are 3 * 4096 + 1500 = 13788 and 4 * 4096 + 500 = 16884.
    QCOMPARE(rig.device->setsOf(CaptureDevice::Backlight),
             (QList<double>{double(3 * 4096 + sentX), double(4 * 4096 + sentY)}));
    // The virtual device's registers 3 and 4 must hold the clipped, halved values that were sent.
    QCOMPARE(rig.device->m_virtual.register12(3), sentX);
    QCOMPARE(rig.device->m_virtual.register12(4), sentY);
    lens->readAFPoint();
    QCOMPARE(lens->m_nAFPointX, readX);
    QCOMPARE(lens->m_nAFPointY, readY);
}

QTEST_MAIN(tst_UVCCamera_Q71LZ)
#include "tst_uvccamera_q71lz.moc"
