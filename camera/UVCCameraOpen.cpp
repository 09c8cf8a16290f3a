// The open routines of the USB designations.
#include "UVCCamera.h"

#include "CaptureModes.h"
#include "SettingsFile.h"

#include <QDebug>

namespace {

// "Resolution" of "./OtherSet.ini": 1 is the 1080p fast mode, 0 or no entry
// 4K; anything else is a bad record and opens at the first native size.
int resolutionSetting()
{
    SettingsFile settings(QStringLiteral("./OtherSet.ini"));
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

void UVCCamera::openNative(const char* designation, int index, int resolution, bool forceMjpg)
{
    const CaptureMode mode = nativeMode(designation, resolution);
    openDevice(index, mode.width, mode.height, forceMjpg, resolution);
}

void UVCCamera::openQ31(int index)
{
    openNative("Q31", index, 1, true);
    // Recorded whether or not the device opened: the model has this one size.
    const CaptureMode mode = nativeMode("Q31", 0);
    m_nResolutionIndex = 1;
    m_nWidth = mode.width;
    m_nHeight = mode.height;
}

void UVCCamera::openQ33(int index) { openNative("Q33", index, 0, false); }
void UVCCamera::openQ41(int index) { openNative("Q41", index, 0, false); }
void UVCCamera::openQ43(int index) { openNative("Q43", index, 0, false); }
void UVCCamera::openQ47(int index) { openNative("Q47", index, 0, false); }
void UVCCamera::openQ53(int index) { openNative("Q53", index, 0, false); }
void UVCCamera::openQ57(int index) { openNative("Q57", index, 0, false); }
void UVCCamera::openQ61(int index) { openNative("Q61", index, 0, false); }
void UVCCamera::openQ71LZ(int index) { openNative("Q71LZ", index, 0, false); }
void UVCCamera::openQ71(int index) { openNative("Q71", index, resolutionSetting(), false); }
void UVCCamera::openQ73(int index) { openNative("Q73", index, resolutionSetting(), true); }
void UVCCamera::openQ75(int index) { openNative("Q75", index, resolutionSetting(), false); }
