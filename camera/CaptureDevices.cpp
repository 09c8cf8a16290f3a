/*
 * Builds one indexed listing of capture devices and opens its entries by index. devices() walks
 * the videoN entries of the sysfs folder in numeric order, keeps the nodes the probe accepts,
 * names each from its sysfs name and its USB device's ids, then appends the virtual cameras from
 * the environment list. ListedCaptureDevice holds a copy of the enumerator, lists again on each
 * open and forwards every call to the V4L2 or virtual backend it opened. createCaptureDevice
 * returns such a device unless a factory was installed with setCaptureDeviceFactory.
 */
#include "CaptureDevices.h"

#include "CaptureModes.h"
#include "UsbIdTable.h"
#include "V4l2CaptureDevice.h"
#include "VirtualCaptureDevice.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

constexpr const char* kVirtualVariable = "ZELTORA_VIRTUAL_CAMERA";

// Reads at most 4096 bytes, decoded as UTF-8 and trimmed; an unreadable file gives an empty
// string, so callers treat missing and empty alike.
QString readAttribute(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.read(4096)).trimmed();
}

// The USB device above a video node: the node's "device" link points at the
// USB interface (or the device itself); the folder holding idVendor wins.
QString usbDeviceFolder(const QString& nodeFolder)
{
    QString dir = QFileInfo(nodeFolder + QStringLiteral("/device")).canonicalFilePath();
    // An unresolvable link gives an empty path and ends the loop at once. At most three folders
    // are checked (the link's target, its parent, its grandparent), and the root stops the climb
    // because it is its own parent.
    for (int level = 0; level < 3 && !dir.isEmpty(); ++level) {
        if (QFileInfo::exists(dir + QStringLiteral("/idVendor")) && QFileInfo::exists(dir + QStringLiteral("/idProduct")))
            return dir;
        const QString parent = QFileInfo(dir).path();
        if (parent == dir)
            break;
        dir = parent;
    }
    return QString();
}

// Hands each open to the backend of the listing entry it names.
class ListedCaptureDevice : public CaptureDevice
{
public:
    explicit ListedCaptureDevice(CaptureDevices enumerator)
        : m_enumerator(std::move(enumerator))
    {
    }
    ~ListedCaptureDevice() override { release(); }

    bool open(int index) override
    {
        // Dropping the old device first means a failed open leaves this object closed, not still
        // on the previous device.
        release();
        // The listing is taken afresh, so index is the position in devices() at the moment of
        // opening, which a plug or unplug since may shift.
        const QList<CaptureDeviceInfo> list = m_enumerator.devices();
        if (index < 0 || index >= list.size()) {
            qWarning() << "[Camera] no capture device at index" << index << "of" << list.size();
            return false;
        }
        const CaptureDeviceInfo& info = list[index];
        std::shared_ptr<CaptureDevice> device;
        bool opened = false;
        // The backend is opened before it is published and outside the lock, so other threads keep
        // seeing no device until it is ready.
        if (info.backend == CaptureDeviceInfo::Backend::Virtual) {
            auto virtualDevice = std::make_shared<VirtualCaptureDevice>();
            opened = virtualDevice->openModel(info.designation);
            device = virtualDevice;
        } else {
            auto v4l2Device = std::make_shared<V4l2CaptureDevice>();
            opened = v4l2Device->openNode(info.node, info.designation);
            device = v4l2Device;
        }
        if (!opened)
            return false;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pDevice = device;
        return true;
    }
    bool isOpened() const override
    {
        // Each accessor copies the pointer under the lock and calls the device outside it, so a
        // concurrent release() cannot destroy it mid-call.
        const auto device = current();
        return device && device->isOpened();
    }
    bool set(int property, double value) override
    {
        const auto device = current();
        return device && device->set(property, value);
    }
    double get(int property) override
    {
        const auto device = current();
        return device ? device->get(property) : 0.0;
    }
    bool readRawFrame(std::uint8_t* buffer, std::size_t capacity, int& length) override
    {
        const auto device = current();
        if (device)
            return device->readRawFrame(buffer, capacity, length);
        length = 0;
        // Not open: a caller looping on this must not spin.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return false;
    }
    void release() override
    {
        std::shared_ptr<CaptureDevice> device;
        {
            // The pointer is taken out under the lock and released outside it, so a slow backend
            // release does not block the accessors.
            std::lock_guard<std::mutex> lock(m_mutex);
            device.swap(m_pDevice);
        }
        // A read still running keeps its own reference and ends soon after.
        if (device)
            device->release();
    }

private:
    std::shared_ptr<CaptureDevice> current() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_pDevice;
    }

    CaptureDevices m_enumerator;
    mutable std::mutex m_mutex;
    std::shared_ptr<CaptureDevice> m_pDevice;
};

std::mutex g_factoryMutex;
std::function<std::unique_ptr<CaptureDevice>()> g_factory;

} // namespace

CaptureDevices::CaptureDevices()
    : CaptureDevices(QStringLiteral("/sys/class/video4linux"), QStringLiteral("/dev"),
                     QString::fromLocal8Bit(qgetenv(kVirtualVariable)), &V4l2CaptureDevice::isCaptureNode)
{
}

CaptureDevices::CaptureDevices(const QString& sysfsRoot, const QString& devRoot, const QString& virtualList,
                               NodeProbe probe)
    : m_strSysfsRoot(sysfsRoot)
    , m_strDevRoot(devRoot)
    , m_strVirtualList(virtualList)
    , m_probe(std::move(probe))
{
}

QList<CaptureDeviceInfo> CaptureDevices::devices() const
{
    QList<CaptureDeviceInfo> list;

    // Node numbers in numeric order: video2 before video10.
    static const QRegularExpression nodePattern(QStringLiteral("^video(\\d+)$"));
    QList<QPair<int, QString>> nodes;
    const QStringList entries = QDir(m_strSysfsRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
    for (const QString& entry : entries) {
        // Only "video" followed by digits matches; the digits become the sort key.
        const QRegularExpressionMatch m = nodePattern.match(entry);
        if (m.hasMatch())
            nodes.append({m.captured(1).toInt(), entry});
    }
    std::sort(nodes.begin(), nodes.end());

    for (const auto& n : nodes) {
        const QString folder = m_strSysfsRoot + QLatin1Char('/') + n.second;
        const QString node = m_strDevRoot + QLatin1Char('/') + n.second;
        if (m_probe && !m_probe(node))
            continue;
        // With no USB folder both ids are passed empty, and nodeName then leaves the USB part out.
        const QString usb = usbDeviceFolder(folder);
        CaptureDeviceInfo info;
        info.backend = CaptureDeviceInfo::Backend::V4l2;
        info.node = node;
        info.name = nodeName(readAttribute(folder + QStringLiteral("/name")),
                             usb.isEmpty() ? QString() : readAttribute(usb + QStringLiteral("/idVendor")),
                             usb.isEmpty() ? QString() : readAttribute(usb + QStringLiteral("/idProduct")), node);
        info.designation = designationForDeviceName(info.name);
        list.append(info);
    }

    // Virtual cameras come after every real node: with two nodes and "Q71,Q31", Q71 is index 2 and
    // Q31 index 3.
    for (const QString& designation : virtualDesignations(m_strVirtualList)) {
        CaptureDeviceInfo info;
        info.backend = CaptureDeviceInfo::Backend::Virtual;
        info.name = virtualName(designation);
        info.designation = designation;
        list.append(info);
    }
    return list;
}

QStringList CaptureDevices::names() const
{
    QStringList names;
    for (const CaptureDeviceInfo& info : devices())
        names << info.name;
    return names;
}

bool CaptureDevices::entry(int index, CaptureDeviceInfo::Backend backend, CaptureDeviceInfo& info) const
{
    const QList<CaptureDeviceInfo> list = devices();
    // The backend check rejects an index that now holds an entry of the other backend.
    if (index < 0 || index >= list.size() || list[index].backend != backend) {
        qWarning() << "[Camera] no" << (backend == CaptureDeviceInfo::Backend::Virtual ? "virtual camera" : "video device")
                   << "at index" << index;
        return false;
    }
    info = list[index];
    return true;
}

std::unique_ptr<CaptureDevice> CaptureDevices::createDevice() const
{
    return std::make_unique<ListedCaptureDevice>(*this);
}

QStringList CaptureDevices::virtualDesignations(const QString& list)
{
    QStringList designations;
    // SkipEmptyParts drops pieces like the one in ",,"; a blank piece survives the split and is
    // dropped after trimming. " Q71, ,Q99" yields Q71 alone, with a warning for Q99, which the
    // mode table lacks.
    for (const QString& part : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString designation = part.trimmed();
        if (designation.isEmpty())
            continue;
        if (captureModesFor(designation).isEmpty()) {
            qWarning() << "[Camera] no such camera model to emulate:" << designation;
            continue;
        }
        designations << designation;
    }
    return designations;
}

QString CaptureDevices::virtualName(const QString& designation)
{
    return QStringLiteral("%1 virtual camera (%2)").arg(designation, usbIdForDesignation(designation));
}

QString CaptureDevices::nodeName(const QString& card, const QString& vendorId, const QString& productId,
                                 const QString& node)
{
    // Example: card "Cam", ids "1234" and "abcd", node "/dev/video0" give "Cam (usb
    // vid_1234&pid_abcd) /dev/video0"; with either id missing it is "Cam /dev/video0".
    const QString label = card.isEmpty() ? QStringLiteral("Video device") : card;
    if (vendorId.isEmpty() || productId.isEmpty())
        return QStringLiteral("%1 %2").arg(label, node);
    return QStringLiteral("%1 (usb vid_%2&pid_%3) %4").arg(label, vendorId, productId, node);
}

std::unique_ptr<CaptureDevice> createCaptureDevice()
{
    {
        // The installed factory runs while the lock is held; without one a fresh enumerator over
        // the system roots makes the device.
        std::lock_guard<std::mutex> lock(g_factoryMutex);
        if (g_factory)
            return g_factory();
    }
    return CaptureDevices().createDevice();
}

void setCaptureDeviceFactory(std::function<std::unique_ptr<CaptureDevice>()> factory)
{
    std::lock_guard<std::mutex> lock(g_factoryMutex);
    g_factory = std::move(factory);
}
