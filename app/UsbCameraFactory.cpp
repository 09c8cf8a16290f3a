#include "UsbCameraFactory.h"

#include "CaptureModes.h"
#include "UVCCamera.h"

namespace {

// Until the model classes exist: a USB camera opened at the model's first
// native size that answers with the model's type name, so that the decoder
// reads the model's raw format.
class StandInUsbCamera : public UVCCamera
{
public:
    StandInUsbCamera(const QString& designation, QObject* parent)
        : UVCCamera(parent)
        , m_strTypeName(QStringLiteral("UVCCamera_") + designation)
    {
    }

    QString typeName() override { return m_strTypeName; }

    void open(int index, const CaptureMode& mode, bool mjpeg) { openDevice(index, mode.width, mode.height, mjpeg, 0); }

private:
    QString m_strTypeName;
};

} // namespace

UVCCamera* createUsbCamera(const QString& designation, int captureIndex, QObject* parent)
{
    const QList<CaptureMode> modes = captureModesFor(designation);
    if (modes.isEmpty())
        return nullptr;
    auto* camera = new StandInUsbCamera(designation, parent);
    camera->open(captureIndex, modes.first(), rawFormatFor(designation) == RawFormat::Mjpeg);
    camera->initAfterOpen();
    return camera;
}

QString hardwareVersionText(BaseCamera* /*camera*/)
{
    return QString();
}
