/*
 * Tests the replug logic of DeviceWatch and the path strings that UdevMonitor::devicePath builds
 * from udev properties. A removal of a known camera path is remembered. Only the arrival of that
 * exact path clears it, returns true and emits restartCameraSIGNAL once, and a QSignalSpy on the
 * MessagePassing singleton counts those emissions. The path cases feed property hashes and expect
 * a usb# string, a v4l# fallback or an empty string. The last case joins both halves: a changed
 * video node number still counts as the same camera.
 */
#include "DeviceWatch.h"
#include "MessagePassing.h"
#include "UdevMonitor.h"

#include <QSignalSpy>
#include <QtTest>

using Properties = QHash<QString, QString>;

namespace {

// Builds a usb#<ids>#<port> path from the given row of usbDeviceIds(), so the watch remembers its
// removal; the unknown-removal case relies on a path not built this way being ignored.
QString pathOf(int row, const QString& port)
{
    return QStringLiteral("usb#%1#%2").arg(usbDeviceIds().at(row), port);
}

} // namespace

class TestDeviceWatch : public QObject
{
    Q_OBJECT

private slots:
    void replugSameCamera();
    void replugOrder();
    void unknownRemovalRemembersNothing();
    void removalIgnoresCaseArrivalDoesNot();
    void pathStrings_data();
    void pathStrings();
    void pathStableAcrossNodeNumbers();
};

void TestDeviceWatch::replugSameCamera()
{
    DeviceWatch watch;
    QSignalSpy restart(MessagePassing::instance(), &MessagePassing::restartCameraSIGNAL);
    const QString a = pathOf(3, QStringLiteral("1-2"));
    watch.deviceRemoved(a);
    QCOMPARE(watch.removedDevice(), a);
    QCOMPARE(restart.count(), 0);
    // Arrival of the remembered path is what restarts: it returns true, emits once and forgets the
    // path, so the next arrival has nothing to match.
    QVERIFY(watch.deviceArrived(a));
    QCOMPARE(restart.count(), 1);
    QVERIFY(watch.removedDevice().isEmpty());
    // The same device arriving again asks for nothing more.
    QVERIFY(!watch.deviceArrived(a));
    QCOMPARE(restart.count(), 1);
}

void TestDeviceWatch::replugOrder()
{
    DeviceWatch watch;
    QSignalSpy restart(MessagePassing::instance(), &MessagePassing::restartCameraSIGNAL);
    const QString a = pathOf(3, QStringLiteral("1-2"));
    const QString b = pathOf(0, QStringLiteral("1-3"));
    watch.deviceRemoved(a);
    watch.deviceRemoved(b); // a is kept
    QCOMPARE(watch.removedDevice(), a);
    // Arrival of b matches nothing remembered, so it returns false and emits nothing, while a
    // stays remembered for the arrival below.
    QVERIFY(!watch.deviceArrived(b));
    QCOMPARE(restart.count(), 0);
    QVERIFY(watch.deviceArrived(a));
    QCOMPARE(restart.count(), 1);
}

void TestDeviceWatch::unknownRemovalRemembersNothing()
{
    DeviceWatch watch;
    QSignalSpy restart(MessagePassing::instance(), &MessagePassing::restartCameraSIGNAL);
    const QString other = QStringLiteral("usb#vid_04f2&pid_b604#1-4");
    // The path is not built from usbDeviceIds(), so the removal is not remembered and its later
    // arrival restarts nothing.
    watch.deviceRemoved(other);
    QVERIFY(watch.removedDevice().isEmpty());
    QVERIFY(!watch.deviceArrived(other));
    QCOMPARE(restart.count(), 0);
}

void TestDeviceWatch::removalIgnoresCaseArrivalDoesNot()
{
    DeviceWatch watch;
    QSignalSpy restart(MessagePassing::instance(), &MessagePassing::restartCameraSIGNAL);
    // The whole path is upper-cased, ids included, yet the removal is still remembered, so
    // matching a removal ignores case.
    const QString upper = pathOf(7, QStringLiteral("1-2")).toUpper();
    watch.deviceRemoved(upper);
    QCOMPARE(watch.removedDevice(), upper);
    // Arrival must match the remembered string exactly: the lower-case form neither restarts nor
    // clears it, as the true result for the upper-case form below shows.
    QVERIFY(!watch.deviceArrived(upper.toLower()));
    QCOMPARE(restart.count(), 0);
    QVERIFY(watch.deviceArrived(upper));
    QCOMPARE(restart.count(), 1);
}

void TestDeviceWatch::pathStrings_data()
{
    using Props = Properties;
    QTest::addColumn<Props>("properties");
    QTest::addColumn<QString>("path");
    // A USB capture node with vendor and model ids; each row below changes one or two properties
    // of it.
    const Props usb = {{"SUBSYSTEM", "video4linux"},
                       {"DEVPATH", "/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/video4linux/video0"},
                       {"ID_VENDOR_ID", "feed"},
                       {"ID_MODEL_ID", "7101"},
                       {"ID_PATH", "pci-0000:00:14.0-usb-0:2:1.0"},
                       {"ID_V4L_CAPABILITIES", ":capture:"}};
    QTest::newRow("port path") << usb << "usb#vid_feed&pid_7101#pci-0000:00:14.0-usb-0:2:1.0";
    // A serial wins over ID_PATH when both are present.
    Props serial = usb;
    serial["ID_SERIAL_SHORT"] = "SN0042";
    QTest::newRow("serial") << serial << "usb#vid_feed&pid_7101#SN0042";
    Props bare = usb;
    // Without ID_PATH the DEVPATH is used, cut before its /video4linux/video0 tail; a missing
    // capabilities key still gives a path.
    bare.remove("ID_PATH");
    bare.remove("ID_V4L_CAPABILITIES");
    QTest::newRow("devpath") << bare << "usb#vid_feed&pid_7101#/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0";
    Props meta = usb;
    // Capabilities present but without :capture: give no path, and so does any subsystem other
    // than video4linux.
    meta["ID_V4L_CAPABILITIES"] = ":";
    QTest::newRow("metadata node") << meta << QString();
    Props sound = usb;
    sound["SUBSYSTEM"] = "sound";
    QTest::newRow("other subsystem") << sound << QString();
    // With no vendor or model ids the path falls back to the v4l# prefix with the trimmed DEVPATH.
    Props platform = {{"SUBSYSTEM", "video4linux"}, {"DEVPATH", "/devices/platform/vivid.0/video4linux/video3"}};
    QTest::newRow("not usb") << platform << "v4l#/devices/platform/vivid.0";
}

void TestDeviceWatch::pathStrings()
{
    QFETCH(Properties, properties);
    QFETCH(QString, path);
    QCOMPARE(UdevMonitor::devicePath(properties), path);
}

void TestDeviceWatch::pathStableAcrossNodeNumbers()
{
    // Re-plugged, the camera may get another node number.
    QHash<QString, QString> before = {{"SUBSYSTEM", "video4linux"},
                                      {"DEVPATH", "/devices/pci0000:00/usb1/1-2/1-2:1.0/video4linux/video0"},
                                      {"ID_VENDOR_ID", "feed"},
                                      {"ID_MODEL_ID", "7101"}};
    QHash<QString, QString> after = before;
    after["DEVPATH"] = "/devices/pci0000:00/usb1/1-2/1-2:1.0/video4linux/video4";
    // Neither hash has ID_PATH or a serial, so both paths come from DEVPATH with the node tail
    // cut, and the strings are equal.
    QCOMPARE(UdevMonitor::devicePath(before), UdevMonitor::devicePath(after));

    DeviceWatch watch;
    QSignalSpy restart(MessagePassing::instance(), &MessagePassing::restartCameraSIGNAL);
    watch.deviceRemoved(UdevMonitor::devicePath(before));
    QVERIFY(watch.deviceArrived(UdevMonitor::devicePath(after)));
    QCOMPARE(restart.count(), 1);
}

QTEST_MAIN(TestDeviceWatch)
#include "tst_devicewatch.moc"
