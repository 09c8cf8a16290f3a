#pragma once

#include <QString>
#include <QStringList>

// The USB cameras the program recognises: 15 rows of "vid_xxxx&pid_xxxx" and
// the model designation each stands for. The ids are written in the letter
// case of the capture device names (lower case on Linux, as sysfs reports them).
struct UsbIdRow
{
    const char* id;
    const char* designation;
};

constexpr int kUsbIdRowCount = 15;

const UsbIdRow* usbIdTable();
// The id substrings in table order.
QStringList usbDeviceIds();
// Designation of the first row whose id occurs in the name (case-sensitive);
// empty when none does.
QString designationForDeviceName(const QString& deviceName);
// Id of the first row of this designation; empty for an unknown designation.
QString usbIdForDesignation(const QString& designation);
// Every designation of the table, each once, in table order.
QStringList usbDesignations();
