#pragma once

#include <QHash>
#include <QObject>
#include <QString>

class QSocketNotifier;
struct udev;
struct udev_monitor;

// Arrival and removal of video capture devices from a libudev monitor, each
// reported with a path string that stays the same for the same camera on the
// same port across re-plugs: "usb#vid_xxxx&pid_xxxx#<serial or port path>".
class UdevMonitor : public QObject
{
    Q_OBJECT

public:
    explicit UdevMonitor(QObject* parent = nullptr);
    ~UdevMonitor() override;

    // False when udev or its netlink socket cannot be had.
    bool start();

    // The path string of a video4linux device from its udev properties; empty
    // when the device does not capture video.
    static QString devicePath(const QHash<QString, QString>& properties);

signals:
    void deviceArrivedSIGNAL(const QString& path);
    void deviceRemovedSIGNAL(const QString& path);

private:
    void readEvents();

    udev* m_pUdev = nullptr;
    udev_monitor* m_pMonitor = nullptr;
    QSocketNotifier* m_pNotifier = nullptr;
};
