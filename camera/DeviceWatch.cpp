/*
 * Watches udev events and requests a camera restart when a removed recognised device is plugged
 * back in at the same path.
 */
#include "DeviceWatch.h"

#include "MessagePassing.h"
#include "UdevMonitor.h"

DeviceWatch::DeviceWatch(const QStringList& deviceIds, QObject* parent)
    : QObject(parent)
    , m_listDeviceIds(deviceIds)
{
}

DeviceWatch::~DeviceWatch() = default;

bool DeviceWatch::start()
{
    // A second call keeps the running monitor.
    if (m_pMonitor)
        return true;
    auto* monitor = new UdevMonitor(this);
    if (!monitor->start()) {
        delete monitor;
        return false;
    }
    connect(monitor, &UdevMonitor::deviceRemovedSIGNAL, this, &DeviceWatch::deviceRemoved);
    connect(monitor, &UdevMonitor::deviceArrivedSIGNAL, this, &DeviceWatch::deviceArrived);
    m_pMonitor = monitor;
    return true;
}

void DeviceWatch::deviceRemoved(const QString& path)
{
    // The first recognised removal is kept until that device comes back.
    if (!m_strRemovedDevice.isEmpty())
        return;
    for (const QString& id : m_listDeviceIds) {
        // Any id occurring in the path marks it as ours.
        if (path.contains(id, Qt::CaseInsensitive)) {
            m_strRemovedDevice = path;
            return;
        }
    }
}

bool DeviceWatch::deviceArrived(const QString& path)
{
    if (m_strRemovedDevice.isEmpty() || m_strRemovedDevice != path)
        return false;
    // Cleared before the restart is requested, so a later removal can be recorded again.
    m_strRemovedDevice.clear();
    MessagePassing::instance()->emitRestartCamera();
    return true;
}

#include "moc_DeviceWatch.cpp"
