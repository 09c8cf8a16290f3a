#pragma once

#include <QString>

class BaseCamera;

// The composition pages (depth of field, real-time depth of field, stitching)
// run only on the USB models that can feed them: Q73, Q75, Q57, and Q71 from
// firmware version 6 on.

// Why the camera cannot be used, in the current language; empty when it can.
QString compositionCameraRefusal(BaseCamera* camera);

// Shows the refusal in the "Error" box; true when the camera can be used.
bool checkCompositionCamera(BaseCamera* camera);
