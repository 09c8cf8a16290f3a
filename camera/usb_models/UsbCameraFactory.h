#pragma once

#include <QString>

class BaseCamera;
class QObject;
class UVCCamera;

// The USB model classes by designation, in one place: the camera chooser builds
// its cameras here and the about box reads firmware versions here.

// Constructs the model class of the designation as a child of parent, runs its
// open routine with the capture index and then initAfterOpen(). A device that
// does not open still yields the camera (closed). Null for an unknown
// designation.
UVCCamera* createUsbCamera(const QString& designation, int captureIndex, QObject* parent);

// The firmware version text of a camera whose model reports one (Q75, Q57);
// empty for any other camera or none. Reads the camera's registers now.
QString hardwareVersionText(BaseCamera* camera);
