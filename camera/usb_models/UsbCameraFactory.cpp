/*
 * Builds USB cameras through the model table and runs initAfterOpen on any camera it yields;
 * firmware text is passed straight through.
 */
#include "UsbCameraFactory.h"

#include "UVCCamera.h"
#include "UsbModels.h"

UVCCamera* createUsbCamera(const QString& designation, int captureIndex, QObject* parent)
{
    UVCCamera* camera = openUsbModel(designation, captureIndex, parent);
    if (camera)
        camera->initAfterOpen();
    return camera;
}

QString hardwareVersionText(BaseCamera* camera)
{
    return usbModelFirmwareText(camera);
}
