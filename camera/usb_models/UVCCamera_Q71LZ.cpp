/*
 * Drives the Q71LZ lens through single register writes and reads its state back into public
 * members. Each read waits 1 ms first and leaves its member unchanged when the read fails or
 * answers the marker, so the members hold the last good value. Autofocus points are divided by
 * pointScale on the way out and multiplied on the way back. At index 0 an x of 1001 is sent as 500
 * and read back as 1000.
 */
#include "UVCCamera_Q71LZ.h"

#include <QThread>

#include <algorithm>

UVCCamera_Q71LZ::UVCCamera_Q71LZ(QObject* parent)
    : UVCRegisterCamera(QStringLiteral("Q71LZ"), ExposureScale{5541, 16630, 5541}, parent, 0.0f, 5.0f)
{
    fillStandardParams();
}

void UVCCamera_Q71LZ::initAfterOpen()
{
    readFocusState();
    readHeatState();
}

void UVCCamera_Q71LZ::setAFAreaMode(int mode) { writeRegister8(RegAFArea, mode); }
void UVCCamera_Q71LZ::setFocusMode(int mode) { writeRegister8(RegFocusMode, mode); }
void UVCCamera_Q71LZ::setDigitalZoom(bool on) { writeRegister8(RegDigitalZoom, on ? 1 : 0); }
void UVCCamera_Q71LZ::focusAdd() { writeRegister8(RegFocusAdd, 1); }
void UVCCamera_Q71LZ::focusSub() { writeRegister8(RegFocusSub, 1); }
void UVCCamera_Q71LZ::zoomBigStart() { writeRegister8(RegZoomBig, 1); }
void UVCCamera_Q71LZ::zoomBigStop() { writeRegister8(RegZoomBig, 0); }
void UVCCamera_Q71LZ::zoomSmallStart() { writeRegister8(RegZoomSmall, 1); }
void UVCCamera_Q71LZ::zoomSmallStop() { writeRegister8(RegZoomSmall, 0); }
void UVCCamera_Q71LZ::startLensHeating() { writeRegister8(RegLensHeating, 1); }

void UVCCamera_Q71LZ::readLensRegister(int command, int& member)
{
    QThread::msleep(1);
    int value = 0;
    if (readStored8(command, value))
        member = value;
}

void UVCCamera_Q71LZ::readFocusState()
{
    readLensRegister(RegAFArea, m_nAFArea);
    readLensRegister(RegFocusMode, m_nFocusMode);
}

void UVCCamera_Q71LZ::readHeatState() { readLensRegister(RegLensHeating, m_nHotState); }

bool UVCCamera_Q71LZ::setAFPoint(int command, int value, int extent)
{
    // An extent of 0 or less clamps to 0 rather than failing. On a 3840-wide frame, 5000 becomes
    // 3839.
    const int clamped = std::clamp(value, 0, std::max(extent - 1, 0));
    return writeRegister12(command, clamped / pointScale());
}

bool UVCCamera_Q71LZ::setAFPointX(int x) { return setAFPoint(RegAFPointX, x, getFrameSize().width()); }
bool UVCCamera_Q71LZ::setAFPointY(int y) { return setAFPoint(RegAFPointY, y, getFrameSize().height()); }

void UVCCamera_Q71LZ::readAFPoint()
{
    int value = 0;
    QThread::msleep(1);
    if (readStored12(RegAFPointX, value))
        m_nAFPointX = value * pointScale();
    QThread::msleep(1);
    if (readStored12(RegAFPointY, value))
        m_nAFPointY = value * pointScale();
}

#include "moc_UVCCamera_Q71LZ.cpp"
