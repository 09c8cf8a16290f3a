// The open routines of the USB designations.
#include "UVCCamera.h"

#include "CaptureModes.h"

#include <QDebug>
#include <QSettings>

namespace {

// "Resolution" of "./OtherSet.ini": 1 is the 1080p fast mode, 0 or no entry
// 4K; anything else is a bad record and opens at the first native size.
int resolutionSetting()
{
    QSettings settings(QStringLiteral("./OtherSet.ini"), QSettings::IniFormat);
    const QVariant entry = settings.value(QStringLiteral("Resolution"), 0);
    bool ok = false;
    const int value = entry.toInt(&ok);
    if (!ok || value < 0 || value > 1) {
        qWarning() << "[Camera] OtherSet.ini Resolution" << entry.toString() << "ignored";
        return 0;
    }
    return value;
}

CaptureMode nativeMode(const char* designation, int index)
{
    const QList<CaptureMode> modes = captureModesFor(QLatin1String(designation));
    return modes.value(index, modes.value(0));
}

} // namespace

void UVCCamera::openQ31(int index)
{
    const CaptureMode mode = nativeMode("Q31", 0);
    openDevice(index, mode.width, mode.height, true, 1);
    m_nResolutionIndex = 1;
    m_nWidth = mode.width;
    m_nHeight = mode.height;
}

void UVCCamera::openQ33(int index)
{
    const CaptureMode mode = nativeMode("Q33", 0);
    openDevice(index, mode.width, mode.height, false, 0);
}

void UVCCamera::openQ41(int index)
{
    const CaptureMode mode = nativeMode("Q41", 0);
    openDevice(index, mode.width, mode.height, false, 0);
}

void UVCCamera::openQ43(int index)
{
    const CaptureMode mode = nativeMode("Q43", 0);
    openDevice(index, mode.width, mode.height, false, 0);
}

void UVCCamera::openQ47(int index)
{
    const CaptureMode mode = nativeMode("Q47", 0);
    openDevice(index, mode.width, mode.height, false, 0);
}

void UVCCamera::openQ53(int index)
{
    const CaptureMode mode = nativeMode("Q53", 0);
    openDevice(index, mode.width, mode.height, false, 0);
}

void UVCCamera::openQ57(int index)
{
    const CaptureMode mode = nativeMode("Q57", 0);
    openDevice(index, mode.width, mode.height, false, 0);
}

void UVCCamera::openQ61(int index)
{
    const CaptureMode mode = nativeMode("Q61", 0);
    openDevice(index, mode.width, mode.height, false, 0);
}

void UVCCamera::openQ71LZ(int index)
{
    const CaptureMode mode = nativeMode("Q71LZ", 0);
    openDevice(index, mode.width, mode.height, false, 0);
}

void UVCCamera::openQ71(int index)
{
    const int resolution = resolutionSetting();
    const CaptureMode mode = nativeMode("Q71", resolution);
    openDevice(index, mode.width, mode.height, false, resolution);
}

void UVCCamera::openQ73(int index)
{
    const int resolution = resolutionSetting();
    const CaptureMode mode = nativeMode("Q73", resolution);
    openDevice(index, mode.width, mode.height, true, resolution);
}

void UVCCamera::openQ75(int index)
{
    const int resolution = resolutionSetting();
    const CaptureMode mode = nativeMode("Q75", resolution);
    openDevice(index, mode.width, mode.height, false, resolution);
}
