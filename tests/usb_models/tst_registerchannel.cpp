/*
 * Drives the register channel of a Q33 camera built by ModelRig against a recording capture
 * device. A write or a read goes out as one property set: Contrast for 8-bit registers and
 * Backlight for 12-bit ones, with the register shifted above the value field. Each test compares
 * the recorded set list and the virtual register file with the expected encoding. It also checks
 * that refused writes send nothing, that unusable answers leave the caller's value untouched, and
 * what happens without an open device.
 */
#include "ModelRig.h"
#include "TestDataFolder.h"

#include <QtTest>

#include <cmath>
#include <limits>

// The one register channel of UVCCamera: command encoding, the range checks
// before anything is sent, and reads that get no usable answer.
class tst_RegisterChannel : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls init before every row of every test, so each row gets its own data folder,
    // released again in cleanup.
    void init() { m_data = std::make_unique<TestDataFolder>(); }
    void cleanup() { m_data.reset(); }

    void writesEncodeRegisterAndValue_data();
    void writesEncodeRegisterAndValue();
    void outOfRangeWritesSendNothing_data();
    void outOfRangeWritesSendNothing();
    void readsSendTheMarkerAndKeepTheLowBits();
    void unusableAnswersAreRefused_data();
    void unusableAnswersAreRefused();
    void withoutAnOpenDeviceNothingIsSent();

private:
    std::unique_ptr<TestDataFolder> m_data;
};

// The sent value is the register shifted by the value width plus the value: 0x08 << 8 = 2048, plus
// 1 gives 2049, and 2 << 12 = 8192, plus 512 gives 8704. The top rows use the largest accepted
// values, 254 and 4094.
void tst_RegisterChannel::writesEncodeRegisterAndValue_data()
{
    QTest::addColumn<bool>("wide");
    QTest::addColumn<int>("reg");
    QTest::addColumn<int>("value");
    QTest::addColumn<double>("sent");
    QTest::newRow("one-push white balance") << false << 0x08 << 1 << 2049.0;
    QTest::newRow("mirror and flip") << false << 0x07 << 3 << 1795.0;
    QTest::newRow("factory reset") << false << 0xF9 << 1 << 63745.0;
    QTest::newRow("top 8-bit value") << false << 0x02 << 254 << 766.0;
    QTest::newRow("green gain 512") << true << 2 << 512 << 8704.0;
    QTest::newRow("top 12-bit value") << true << 0 << 4094 << 4094.0;
    QTest::newRow("AF point y") << true << 4 << 540 << double(4 * 4096 + 540);
}

void tst_RegisterChannel::writesEncodeRegisterAndValue()
{
    QFETCH(bool, wide);
    QFETCH(int, reg);
    QFETCH(int, value);
    QFETCH(double, sent);
    ModelRig rig(QStringLiteral("Q33"));
    // Cleared so the comparison below sees only the write under test.
    rig.device->m_listSets.clear();
    const bool ok = wide ? rig.camera->writeRegister12(reg << 12, value) : rig.camera->writeRegister8(reg << 8, value);
    QVERIFY(ok);
    const int property = wide ? CaptureDevice::Backlight : CaptureDevice::Contrast;
    QCOMPARE(rig.device->m_listSets, (QList<QPair<int, double>>{{property, sent}}));
    // Only the register 0x02 row also checks that the 8-bit register file took the value.
    if (!wide && reg == 0x02)
        QCOMPARE(rig.device->m_virtual.register8(0x02), 254);
    if (wide)
        QCOMPARE(rig.device->m_virtual.register12(reg), value);
}

// 255 and 4095 are refused because they are the read markers. Also refused are commands with bits
// below the register field (0x0201, 0x1100), registers past 0xFF or 15, and negative commands or
// values.
void tst_RegisterChannel::outOfRangeWritesSendNothing_data()
{
    QTest::addColumn<bool>("wide");
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("value");
    QTest::newRow("8-bit read marker as a value") << false << (0x02 << 8) << 255;
    QTest::newRow("8-bit value too wide") << false << (0x02 << 8) << 300;
    QTest::newRow("8-bit negative value") << false << (0x02 << 8) << -1;
    QTest::newRow("8-bit command not a register") << false << 0x0201 << 1;
    QTest::newRow("8-bit register beyond 0xFF") << false << (0x100 << 8) << 1;
    QTest::newRow("8-bit negative command") << false << -256 << 1;
    QTest::newRow("12-bit read marker as a value") << true << (1 << 12) << 4095;
    QTest::newRow("12-bit value too wide") << true << (1 << 12) << 5000;
    QTest::newRow("12-bit register beyond 15") << true << (16 << 12) << 1;
    QTest::newRow("12-bit command not a register") << true << 0x1100 << 1;
}

void tst_RegisterChannel::outOfRangeWritesSendNothing()
{
    QFETCH(bool, wide);
    QFETCH(int, command);
    QFETCH(int, value);
    ModelRig rig(QStringLiteral("Q33"));
    rig.device->m_listSets.clear();
    // Each refusal must log one such warning; QtTest fails the row if the ignored message never
    // arrives.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("write refused"));
    QVERIFY(!(wide ? rig.camera->writeRegister12(command, value) : rig.camera->writeRegister8(command, value)));
    QVERIFY(rig.device->m_listSets.isEmpty());
}

void tst_RegisterChannel::readsSendTheMarkerAndKeepTheLowBits()
{
    ModelRig rig(QStringLiteral("Q33"));
    rig.device->m_virtual.presetRegister8(0x0B, 2);
    rig.camera->writeRegister12(1 << 12, 777);
    rig.device->m_listSets.clear();

    // A read sends the register with the read marker in the value field, 0x0B00 + 255 = 3071 and
    // 4096 + 4095 = 8191, and keeps the low bits of the answer.
    QCOMPARE(rig.camera->readRegister8(0x0B << 8), 2);
    QCOMPARE(rig.device->setsOf(CaptureDevice::Contrast), QList<double>{3071.0});
    QCOMPARE(rig.camera->readRegister12(1 << 12), 777);
    QCOMPARE(rig.device->setsOf(CaptureDevice::Backlight), QList<double>{double(4096 + 4095)});

    // A device answering the bare value, without the register above it.
    rig.device->m_mapAnswers[CaptureDevice::Contrast] = 17.0;
    // The output overload returns success separately; the bare answer 17 must overwrite -5.
    int value = -5;
    QVERIFY(rig.camera->readRegister8(0x0B << 8, value));
    QCOMPARE(value, 17);
}

// Refused answers: not finite, negative, 70000, or one whose upper bits name another register
// (0x0C answering a read of 0x0B, register 2 answering register 1).
void tst_RegisterChannel::unusableAnswersAreRefused_data()
{
    QTest::addColumn<bool>("wide");
    QTest::addColumn<double>("answer");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("8-bit: not a number") << false << nan;
    QTest::newRow("8-bit: infinite") << false << std::numeric_limits<double>::infinity();
    QTest::newRow("8-bit: negative") << false << -3.0;
    QTest::newRow("8-bit: beyond the control") << false << 70000.0;
    QTest::newRow("8-bit: another register's answer") << false << double(0x0C * 256 + 1);
    QTest::newRow("12-bit: not a number") << true << nan;
    QTest::newRow("12-bit: another register's answer") << true << double(2 * 4096 + 5);
}

void tst_RegisterChannel::unusableAnswersAreRefused()
{
    QFETCH(bool, wide);
    QFETCH(double, answer);
    ModelRig rig(QStringLiteral("Q33"));
    rig.device->m_mapAnswers[wide ? CaptureDevice::Backlight : CaptureDevice::Contrast] = answer;
    // A refused read through the output overload leaves 42 alone, and the single-argument overload
    // returns -1. Each read logs its own warning, so there are two ignores.
    int value = 42;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("read of .* answered"));
    QVERIFY(!(wide ? rig.camera->readRegister12(1 << 12, value) : rig.camera->readRegister8(0x0B << 8, value)));
    QCOMPARE(value, 42);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("read of .* answered"));
    QCOMPARE(wide ? rig.camera->readRegister12(1 << 12) : rig.camera->readRegister8(0x0B << 8), -1);
}

void tst_RegisterChannel::withoutAnOpenDeviceNothingIsSent()
{
    // With false as second argument the device does not open, yet capture() still returns an
    // object; both calls are refused with a warning.
    ModelRig rig(QStringLiteral("Q33"), false);
    QVERIFY(rig.camera->capture());
    rig.device->m_listSets.clear();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("without an open device"));
    QVERIFY(!rig.camera->writeRegister8(0x08 << 8, 1));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("without an open device"));
    QCOMPARE(rig.camera->readRegister12(0), -1);
    QVERIFY(rig.device->m_listSets.isEmpty());
}

QTEST_MAIN(tst_RegisterChannel)
#include "tst_registerchannel.moc"
