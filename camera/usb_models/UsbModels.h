#pragma once

#include <QString>

class BaseCamera;
class QObject;
class UVCCamera;

// Constructs the model class of a USB designation ("Q71", ...) as a child of
// parent and runs the designation's open routine with the capture index. A
// device that does not open still yields the (closed) camera. Null for an
// unknown designation.
UVCCamera* openUsbModel(const QString& designation, int captureIndex, QObject* parent);

// The firmware version text of a Q57 or Q75, read from the camera now; empty
// for any other camera or none.
QString usbModelFirmwareText(BaseCamera* camera);
