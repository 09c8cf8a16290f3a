#pragma once

#include "UsbIdTable.h"

#include <QObject>
#include <QString>
#include <QStringList>

class UdevMonitor;

// Restart on re-plug: remembers the removal of a recognised camera and asks
// for a camera restart (MessagePassing::emitRestartCamera) when that same
// device arrives again. Removal matches the ids ignoring case, arrival
// compares the path exactly. GUI thread.
class DeviceWatch : public QObject
{
    Q_OBJECT

public:
    explicit DeviceWatch(const QStringList& deviceIds = usbDeviceIds(), QObject* parent = nullptr);
    ~DeviceWatch() override;

    // Starts the udev monitor feeding deviceRemoved and deviceArrived; false
    // when it cannot be had (no restart on re-plug then).
    bool start();
    // The path of the remembered removal; empty when none.
    QString removedDevice() const { return m_strRemovedDevice; }

public slots:
    void deviceRemoved(const QString& path);
    // Returns true when this arrival asked for the restart.
    bool deviceArrived(const QString& path);

private:
    QStringList m_listDeviceIds;
    QString m_strRemovedDevice;
    UdevMonitor* m_pMonitor = nullptr;
};
