/*
 * Tests how capture devices are listed and opened by index. Each test builds a throwaway sysfs
 * tree of video4linux nodes, each linked to a USB interface folder. CaptureDevices then reads that
 * tree together with a list of virtual camera designations and a predicate that says which device
 * nodes can capture. init gives every test a fresh folder. cleanup clears the global factory and
 * the ZELTORA_VIRTUAL_CAMERA variable before dropping the tree, so no test sees state from
 * another.
 */
#include "CaptureDevices.h"
#include "TestDataFolder.h"
#include "UsbIdTable.h"
#include "VirtualCaptureDevice.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

// A fake /sys/class/video4linux with USB devices below /sys/devices.
class FakeSysfs
{
public:
    // Creating the class root at once lets a test with no nodes still list an empty, existing
    // folder.
    explicit FakeSysfs(const TestDataFolder& folder)
        : m_folder(folder)
    {
        QDir().mkpath(classRoot());
    }
    QString classRoot() const { return m_folder.file(QStringLiteral("sys/class/video4linux")); }
    QString devRoot() const { return m_folder.file(QStringLiteral("dev")); }

    // videoN below a USB interface of a device with these ids; empty ids: a
    // platform device.
    void addNode(const QString& node, const QString& card, const QString& vid, const QString& pid, const QString& port)
    {
        // A port such as "1-2" gives the device folder ".../usb1/1-2" and the interface folder
        // ".../usb1/1-2/1-2:1.0". Nodes that share a port, like video2 and video3 below, share one
        // USB device.
        const QString usb = m_folder.file(QStringLiteral("sys/devices/usb1/") + port);
        const QString iface = usb + QLatin1Char('/') + port + QStringLiteral(":1.0");
        QDir().mkpath(iface + QStringLiteral("/video4linux/") + node);
        // Platform nodes get no idVendor or idProduct files. The trailing newline mirrors how
        // sysfs attribute files end.
        if (!vid.isEmpty()) {
            m_folder.write(QStringLiteral("sys/devices/usb1/%1/idVendor").arg(port), vid.toLatin1() + "\n");
            m_folder.write(QStringLiteral("sys/devices/usb1/%1/idProduct").arg(port), pid.toLatin1() + "\n");
        }
        const QString nodeFolder = classRoot() + QLatin1Char('/') + node;
        QDir().mkpath(nodeFolder);
        m_folder.write(QStringLiteral("sys/class/video4linux/%1/name").arg(node), card.toUtf8() + "\n");
        // The class node's "device" link points at the interface, so the enumerator has to follow
        // it up to find the USB ids.
        QVERIFY(QFile::link(iface, nodeFolder + QStringLiteral("/device")));
    }

private:
    // This is a reference, so the folder must outlive this object. cleanup therefore resets
    // m_pSysfs before m_pFolder.
    const TestDataFolder& m_folder;
};

} // namespace

class TestCaptureDevices : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void listingOrderAndNames();
    void virtualCameras_data();
    void virtualCameras();
    void missingSysfs();
    void openByIndex();
    void openFailsCleanly_data();
    void openFailsCleanly();
    void environmentAndFactory();

private:
    std::unique_ptr<TestDataFolder> m_pFolder;
    std::unique_ptr<FakeSysfs> m_pSysfs;
    QSet<QString> m_setCaptureNodes;

    // The set is copied into the lambda, so the predicate stays valid after the member changes or
    // the test ends.
    CaptureDevices enumerator(const QString& virtualList)
    {
        const QSet<QString> capture = m_setCaptureNodes;
        return CaptureDevices(m_pSysfs->classRoot(), m_pSysfs->devRoot(), virtualList,
                              [capture](const QString& node) { return capture.contains(node); });
    }
};

void TestCaptureDevices::init()
{
    m_pFolder = std::make_unique<TestDataFolder>();
    m_pSysfs = std::make_unique<FakeSysfs>(*m_pFolder);
    m_setCaptureNodes.clear();
    qunsetenv("ZELTORA_VIRTUAL_CAMERA");
}

void TestCaptureDevices::cleanup()
{
    setCaptureDeviceFactory(nullptr);
    qunsetenv("ZELTORA_VIRTUAL_CAMERA");
    m_pSysfs.reset();
    m_pFolder.reset();
}

// video3 exists in sysfs but is absent from the capture set, so four of the five nodes are listed.
// They come back in numeric order 0, 2, 7, 10, not the text order that would put video10 before
// video2.
void TestCaptureDevices::listingOrderAndNames()
{
    const QStringList ids = usbDeviceIds();
    m_pSysfs->addNode("video10", "Microscope B", "feed", "3101", "1-3");
    m_pSysfs->addNode("video2", "Microscope A", "feed", "7101", "1-2");
    m_pSysfs->addNode("video3", "Microscope A", "feed", "7101", "1-2"); // its metadata node
    m_pSysfs->addNode("video0", "Integrated Camera", "04f2", "b604", "1-5");
    m_pSysfs->addNode("video7", "vivid", QString(), QString(), "platform");
    const QString dev = m_pSysfs->devRoot();
    m_setCaptureNodes = {dev + "/video0", dev + "/video2", dev + "/video7", dev + "/video10"};

    const QList<CaptureDeviceInfo> list = enumerator(QString()).devices();
    QCOMPARE(list.size(), 4);
    QStringList nodes;
    for (const CaptureDeviceInfo& info : list) {
        nodes << info.node;
        QCOMPARE(info.backend, CaptureDeviceInfo::Backend::V4l2);
    }
    QCOMPARE(nodes, QStringList({dev + "/video0", dev + "/video2", dev + "/video7", dev + "/video10"}));

    // A USB name is the card name, then "(usb vid_…&pid_…)", then the node path. A platform node
    // gets only the card name and the path.
    QCOMPARE(list[0].name, "Integrated Camera (usb vid_04f2&pid_b604) " + dev + "/video0");
    QCOMPARE(list[0].designation, QString());
    QVERIFY(list[1].name.contains(ids[3]));
    QCOMPARE(list[1].designation, "Q71");
    QCOMPARE(list[2].name, "vivid " + dev + "/video7");
    QCOMPARE(list[2].designation, QString());
    QCOMPARE(list[3].designation, "Q31");
    QCOMPARE(enumerator(QString()).names().size(), 4);
}

void TestCaptureDevices::virtualCameras_data()
{
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QStringList>("designations");
    QTest::newRow("one") << "Q71" << QStringList{"Q71"};
    // Spaces are trimmed, empty entries are dropped, and Q99 and the lowercase q33 are skipped;
    // the remaining designations keep their order.
    QTest::newRow("two, spaces, unknown skipped") << " Q71LZ, Q31,,Q99 ,q33" << QStringList{"Q71LZ", "Q31"};
    QTest::newRow("unset") << QString() << QStringList();
}

void TestCaptureDevices::virtualCameras()
{
    QFETCH(QString, variable);
    QFETCH(QStringList, designations);
    m_pSysfs->addNode("video0", "Microscope", "feed", "5701", "1-2");
    m_setCaptureNodes = {m_pSysfs->devRoot() + "/video0"};

    const QList<CaptureDeviceInfo> list = enumerator(variable).devices();
    // Virtual cameras follow every real node, one per accepted designation.
    QCOMPARE(list.size(), 1 + designations.size());
    QCOMPARE(list[0].backend, CaptureDeviceInfo::Backend::V4l2);
    for (int i = 0; i < designations.size(); ++i) {
        const CaptureDeviceInfo& info = list[1 + i];
        QCOMPARE(info.backend, CaptureDeviceInfo::Backend::Virtual);
        QCOMPARE(info.designation, designations[i]);
        QVERIFY(info.name.contains(designations[i]));
        QVERIFY(info.name.contains(QLatin1String("virtual")));
        // The main window's table recognises it as that model.
        QCOMPARE(designationForDeviceName(info.name), designations[i]);
    }
}

void TestCaptureDevices::missingSysfs()
{
    // A sysfs root that does not exist and a null predicate leave only the virtual camera in the
    // listing.
    const CaptureDevices devices(m_pFolder->file("nowhere"), "/dev", "Q33", nullptr);
    const QList<CaptureDeviceInfo> list = devices.devices();
    QCOMPARE(list.size(), 1);
    QCOMPARE(list[0].designation, "Q33");
}

void TestCaptureDevices::openByIndex()
{
    m_pSysfs->addNode("video0", "Microscope", "feed", "7101", "1-2");
    m_setCaptureNodes = {m_pSysfs->devRoot() + "/video0"};
    // The listing is video0, Q57, Q73, so index 2 is Q73 and index 1 is Q57.
    const CaptureDevices devices = enumerator("Q57,Q73");
    // Index 2 of the listing: the second virtual camera.
    std::unique_ptr<CaptureDevice> device = devices.createDevice();
    QVERIFY(!device->isOpened());
    QVERIFY(device->open(2));
    QVERIFY(device->isOpened());
    QCOMPARE(device->get(CaptureDevice::FrameWidth), 3840.0);
    std::vector<std::uint8_t> buffer(CaptureDevice::kMaxFrameBytes);
    int length = 0;
    QVERIFY(device->readRawFrame(buffer.data(), buffer.size(), length));
    // 0xFF 0xD8 is the JPEG start-of-image marker, so the virtual camera delivers a JPEG frame.
    QCOMPARE(buffer[0], std::uint8_t(0xFF));
    QCOMPARE(buffer[1], std::uint8_t(0xD8));
    // Opening another index replaces the first.
    QVERIFY(device->open(1));
    QCOMPARE(device->get(CaptureDevice::FrameWidth), 2480.0);
    device->release();
    QVERIFY(!device->isOpened());
}

void TestCaptureDevices::openFailsCleanly_data()
{
    QTest::addColumn<int>("index");
    QTest::newRow("negative") << -1;
    // The listing is video0 plus Q31, two entries, so index 2 is one past the end.
    QTest::newRow("past the end") << 2;
    // Index 0 names devRoot/video0, a node that was never created under the dev folder.
    QTest::newRow("node gone") << 0;
}

void TestCaptureDevices::openFailsCleanly()
{
    QFETCH(int, index);
    // video0 is listed but its node does not exist (unplugged since).
    m_pSysfs->addNode("video0", "Microscope", "feed", "7101", "1-2");
    m_setCaptureNodes = {m_pSysfs->devRoot() + "/video0"};
    std::unique_ptr<CaptureDevice> device = enumerator("Q31").createDevice();
    QVERIFY(!device->open(index));
    QVERIFY(!device->isOpened());
    QCOMPARE(device->get(CaptureDevice::Contrast), 0.0);
    QVERIFY(!device->set(CaptureDevice::Contrast, 2049));
    // With no device behind it a read has nothing to wait for: it returns,
    // empty. On a thread of its own, so that a read that hung is reported by
    // this case before the test's time limit ends the program.
    std::vector<std::uint8_t> buffer(16);
    std::atomic<int> length{-1};
    std::atomic<bool> done{false};
    // read starts as true and length as -1. The checks can then only pass if the reader thread
    // wrote its own result.
    std::atomic<bool> read{true};
    std::thread reader([&] {
        int n = -1;
        read = device->readRawFrame(buffer.data(), buffer.size(), n);
        length = n;
        done = true;
    });
    // The guard joins the thread even when a failing QTRY returns early. Destroying a joinable
    // std::thread would call std::terminate.
    const auto joinReader = qScopeGuard([&] { reader.join(); });
    QTRY_VERIFY_WITH_TIMEOUT(done.load(), 30000);
    QVERIFY(!read.load());
    QCOMPARE(length.load(), 0);
}

void TestCaptureDevices::environmentAndFactory()
{
    qputenv("ZELTORA_VIRTUAL_CAMERA", "Q43");
    // The default constructor reads the real system paths plus the environment variable, so the
    // virtual camera comes last.
    const QList<CaptureDeviceInfo> list = CaptureDevices().devices();
    QVERIFY(!list.isEmpty());
    const int index = list.size() - 1; // after whatever real devices this machine has
    QCOMPARE(list[index].designation, "Q43");
    std::unique_ptr<CaptureDevice> device = createCaptureDevice();
    QVERIFY(device->open(index));
    QCOMPARE(device->get(CaptureDevice::FrameHeight), 3072.0);
    // The backend's own open(index) reads the same listing.
    VirtualCaptureDevice direct;
    QVERIFY(direct.open(index));
    QCOMPARE(direct.designation(), "Q43");
    // The virtual camera is last, so one index past it is out of range.
    QVERIFY(!direct.open(index + 1));

    // While a factory is set, createCaptureDevice returns the factory's device, here already
    // opened as Q61. Passing nullptr restores a default device that starts unopened.
    setCaptureDeviceFactory([] {
        auto d = std::make_unique<VirtualCaptureDevice>();
        d->openModel("Q61");
        return d;
    });
    QCOMPARE(createCaptureDevice()->get(CaptureDevice::FrameWidth), 3072.0);
    setCaptureDeviceFactory(nullptr);
    QVERIFY(!createCaptureDevice()->isOpened());
}

QTEST_GUILESS_MAIN(TestCaptureDevices)
#include "tst_capturedevices.moc"
