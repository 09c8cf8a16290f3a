/*
 * Maps USB vendor and product id substrings to model designations through one fixed table,
 * answering every query with a linear scan in table order. Several rows may share a designation,
 * so a lookup by designation returns its first row and the designation list drops repeats.
 */
#include "UsbIdTable.h"

namespace {

// Placeholder ids: the real vendor and product ids of the models are not known
// here. Replace the values, keep the rows in this order.
const UsbIdRow kRows[kUsbIdRowCount] = {
    {"vid_feed&pid_3101", "Q31"},
    {"vid_feed&pid_3102", "Q31"},
    {"vid_feed&pid_3103", "Q31"},
    {"vid_feed&pid_7101", "Q71"},
    {"vid_feed&pid_7102", "Q71"},
    {"vid_feed&pid_7501", "Q75"},
    {"vid_feed&pid_7301", "Q73"},
    {"vid_feed&pid_5701", "Q57"},
    {"vid_feed&pid_4301", "Q43"},
    {"vid_feed&pid_4701", "Q47"},
    {"vid_feed&pid_6101", "Q61"},
    {"vid_feed&pid_4101", "Q41"},
    {"vid_feed&pid_5301", "Q53"},
    {"vid_feed&pid_3301", "Q33"},
    {"vid_feed&pid_71a1", "Q71LZ"},
};

} // namespace

const UsbIdRow* usbIdTable() { return kRows; }

QStringList usbDeviceIds()
{
    QStringList ids;
    for (const UsbIdRow& row : kRows)
        ids << QString::fromLatin1(row.id);
    return ids;
}

QString designationForDeviceName(const QString& deviceName)
{
    for (const UsbIdRow& row : kRows) {
        // The test is a case-sensitive substring match, so a name that contains two ids gets the
        // designation of the earlier row.
        if (deviceName.contains(QLatin1String(row.id), Qt::CaseSensitive))
            return QString::fromLatin1(row.designation);
    }
    return QString();
}

QString usbIdForDesignation(const QString& designation)
{
    for (const UsbIdRow& row : kRows) {
        if (designation == QLatin1String(row.designation))
            return QString::fromLatin1(row.id);
    }
    return QString();
}

QStringList usbDesignations()
{
    QStringList names;
    for (const UsbIdRow& row : kRows) {
        const QString name = QString::fromLatin1(row.designation);
        // The contains check keeps first-seen order: Q31, which has three rows, appears once, in
        // first place.
        if (!names.contains(name))
            names << name;
    }
    return names;
}
