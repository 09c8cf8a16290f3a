/*
 * Sets up Q57 with the standard table and a 45 fps cap, and overrides the blend size. It also
 * exposes the firmware version text built from four registers.
 */
#include "UVCCamera_Q57.h"

UVCCamera_Q57::UVCCamera_Q57(QObject* parent)
    : UVCRegisterCamera(QStringLiteral("Q57"), ExposureScale{6531, 19600, 6531}, parent, 45.0f)
{
    fillStandardParams();
}

QSize UVCCamera_Q57::getBlendSize() { return QSize(2100, 1800); }

QString UVCCamera_Q57::firmwareVersionText() { return readFirmwareVersionText(); }

#include "moc_UVCCamera_Q57.cpp"
