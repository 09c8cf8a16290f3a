/*
 * Watches udev for video4linux devices and turns each add or remove event into a signal carrying a
 * path string built from the device's udev properties. start() creates the udev context and a
 * netlink monitor, then attaches a QSocketNotifier to the monitor's socket. Each time that socket
 * becomes readable, readEvents drains the pending devices, copies their properties into a hash and
 * hands it to devicePath. The destructor frees the notifier, then the monitor, then the context.
 */
#include "UdevMonitor.h"

#include <QDebug>
#include <QSocketNotifier>

#include <libudev.h>

UdevMonitor::UdevMonitor(QObject* parent)
    : QObject(parent)
{
}

UdevMonitor::~UdevMonitor()
{
    // The notifier goes first so that it stops watching the descriptor before udev_monitor_unref
    // closes it.
    delete m_pNotifier;
    if (m_pMonitor)
        udev_monitor_unref(m_pMonitor);
    if (m_pUdev)
        udev_unref(m_pUdev);
}

bool UdevMonitor::start()
{
    // A second call on a started monitor succeeds without making a new one, because the notifier
    // is only set at the very end of a successful start.
    if (m_pNotifier)
        return true;
    m_pUdev = udev_new();
    if (!m_pUdev)
        return false;
    // The "udev" source delivers events after udev has processed the device, so properties such as
    // ID_SERIAL_SHORT and ID_PATH are already present.
    m_pMonitor = udev_monitor_new_from_netlink(m_pUdev, "udev");
    if (!m_pMonitor || udev_monitor_filter_add_match_subsystem_devtype(m_pMonitor, "video4linux", nullptr) < 0
        || udev_monitor_enable_receiving(m_pMonitor) < 0) {
        qWarning() << "[Camera] no udev monitor for video devices";
        return false;
    }
    const int fd = udev_monitor_get_fd(m_pMonitor);
    if (fd < 0)
        return false;
    m_pNotifier = new QSocketNotifier(fd, QSocketNotifier::Read);
    connect(m_pNotifier, &QSocketNotifier::activated, this, &UdevMonitor::readEvents);
    return true;
}

void UdevMonitor::readEvents()
{
    // The loop runs until receive_device returns null, so every event waiting when the notifier
    // fired is handled in this one call.
    while (udev_device* device = udev_monitor_receive_device(m_pMonitor)) {
        QHash<QString, QString> properties;
        udev_list_entry* entry = nullptr;
        udev_list_entry_foreach(entry, udev_device_get_properties_list_entry(device))
        {
            properties.insert(QString::fromUtf8(udev_list_entry_get_name(entry)),
                              QString::fromUtf8(udev_list_entry_get_value(entry)));
        }
        // The names, values and action are copied into QStrings before udev_device_unref frees the
        // device that owns those strings.
        const QString action = QString::fromUtf8(udev_device_get_action(device));
        udev_device_unref(device);

        const QString path = devicePath(properties);
        // Non-capture nodes give an empty path and are dropped; actions other than add and remove,
        // such as change, emit nothing.
        if (path.isEmpty())
            continue;
        if (action == QLatin1String("add"))
            emit deviceArrivedSIGNAL(path);
        else if (action == QLatin1String("remove"))
            emit deviceRemovedSIGNAL(path);
    }
}

QString UdevMonitor::devicePath(const QHash<QString, QString>& properties)
{
    if (properties.value(QStringLiteral("SUBSYSTEM")) != QLatin1String("video4linux"))
        return QString();
    // Metadata nodes of the same camera say so; older udev says nothing.
    const QString caps = properties.value(QStringLiteral("ID_V4L_CAPABILITIES"));
    if (!caps.isEmpty() && !caps.contains(QLatin1String(":capture:")))
        return QString();

    // The location is the serial if there is one, else ID_PATH, else DEVPATH. With vendor 1234,
    // product 5678 and serial A1 the result is "usb#vid_1234&pid_5678#A1".
    QString location = properties.value(QStringLiteral("ID_SERIAL_SHORT"));
    if (location.isEmpty())
        location = properties.value(QStringLiteral("ID_PATH"));
    if (location.isEmpty()) {
        // The node's number may change on re-plug, its USB interface does not.
        location = properties.value(QStringLiteral("DEVPATH"));
        // For example, ".../1-2:1.0/video4linux/video0" is cut to ".../1-2:1.0", so the videoN
        // number never enters the path.
        const int cut = location.indexOf(QLatin1String("/video4linux/"));
        if (cut >= 0)
            location.truncate(cut);
    }
    const QString vendor = properties.value(QStringLiteral("ID_VENDOR_ID"));
    const QString product = properties.value(QStringLiteral("ID_MODEL_ID"));
    // Without both ids the "v4l#" form is used, so such a path can never equal a "usb#" one.
    if (vendor.isEmpty() || product.isEmpty())
        return QStringLiteral("v4l#%1").arg(location);
    return QStringLiteral("usb#vid_%1&pid_%2#%3").arg(vendor, product, location);
}

#include "moc_UdevMonitor.cpp"
