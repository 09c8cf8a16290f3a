#pragma once

#include "CaptureDevice.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// One entry of the device listing.
struct CaptureDeviceInfo
{
    enum class Backend { V4l2, Virtual };

    Backend backend = Backend::V4l2;
    // "<card> (usb vid_xxxx&pid_xxxx) /dev/videoN" for USB devices, so that the
    // USB id table recognises it; "<designation> virtual camera (vid_..&pid_..)"
    // for an emulated one.
    QString name;
    QString node;        // device node; empty for a virtual camera
    QString designation; // model by the USB id table; empty when not recognised
};

// The one listing of capture devices: real V4L2 capture nodes in the order of
// their node numbers, then the virtual cameras that $ZELTORA_VIRTUAL_CAMERA
// names ("Q71" or "Q71,Q31"). Opening by index uses the same listing, so a
// position in devices() is the index to open.
class CaptureDevices
{
public:
    using NodeProbe = std::function<bool(const QString& node)>;

    // The system's: /sys/class/video4linux, /dev, the environment variable and
    // a capability query on each node.
    CaptureDevices();
    // Injected roots for tests; probe tells whether a node captures video.
    CaptureDevices(const QString& sysfsRoot, const QString& devRoot, const QString& virtualList, NodeProbe probe);

    QList<CaptureDeviceInfo> devices() const;
    QStringList names() const;
    // The entry at index when it belongs to that backend; logs and returns false otherwise.
    bool entry(int index, CaptureDeviceInfo::Backend backend, CaptureDeviceInfo& info) const;
    // A device not yet open whose open(index) opens that entry of this listing
    // on its backend.
    std::unique_ptr<CaptureDevice> createDevice() const;

    // Known designations of a "Q71,Q31" list, in order; unknown ones are skipped.
    static QStringList virtualDesignations(const QString& list);
    static QString virtualName(const QString& designation);
    // Name of a V4L2 node, built from its card name and its USB device's ids.
    static QString nodeName(const QString& card, const QString& vendorId, const QString& productId, const QString& node);

private:
    QString m_strSysfsRoot;
    QString m_strDevRoot;
    QString m_strVirtualList;
    NodeProbe m_probe;
};

// The capture object every USB camera uses: not open until open(index).
std::unique_ptr<CaptureDevice> createCaptureDevice();
// Lets tests hand the cameras another capture object; an empty function
// restores the listing's own.
void setCaptureDeviceFactory(std::function<std::unique_ptr<CaptureDevice>()> factory);
