/*
 * Q71 starts with the features of its oldest firmware and widens them once initAfterOpen has read
 * the version. From firmware 4 long exposures travel in 100 us units. From 5 it gains camera mode
 * (key 15) and the command reset, above 8 purple fringe (key 16), and above 9 sharpness 0..254.
 */
#include "UVCCamera_Q71.h"
#include "DebugLog.h"

#include <QDebug>

#include <algorithm>

UVCCamera_Q71::UVCCamera_Q71(QObject* parent)
    : UVCRegisterCamera(QStringLiteral("Q71"), ExposureScale{5541, 16630, 5541}, parent, 0.0f, 5.0f)
{
    m_bLongExp100us = false;
    m_rules.cameraModeAbove = 4;
    m_rules.exactModeAbove = 10;
    m_rules.purpleFringeAbove = 8;
    m_rules.rereadsExposureType = false;
    m_rules.shortLongScaleInMicros = true;
    fillStandardParams();
    // Sharpness starts at 0..20, the narrow range of older firmware.
    m_mapParams.insert(8, {0, 20, 0});
    m_mapParams.insert(14, {1, 0});
    // Keys 15 and 16 are removed so readAllParams skips them until initAfterOpen finds firmware
    // that has them.
    m_mapParams.remove(15);
    m_mapParams.remove(16);
}

void UVCCamera_Q71::initAfterOpen()
{
    readAutoExposureAndVersion();
    m_bLongExp100us = m_nFirmwareVersion >= 4;
    if (m_nFirmwareVersion < 5)
        return;
    m_mapParams.insert(15, {1, 0});
    if (m_nFirmwareVersion > 8)
        m_mapParams.insert(16, {1, 0});
    if (m_nFirmwareVersion > 9)
        m_mapParams.insert(8, {0, 254, 0});
}

bool UVCCamera_Q71::resetEffect()
{
    if (m_nFirmwareVersion > 4)
        return UVCRegisterCamera::resetEffect();
    // Without an answer the defaults of the single-tube mode are the safe guess.
    const int mode = std::max(readRegister8(RegCameraMode), 0);
    qCDebug(lcZeltora) << "resetEffect" << mode;
    if (mode == 0)
        storeDefaults({16630, 64, 0, 610, 256, 358, 90, 125, 14, 200});
    else
        storeDefaults({16630, 64, 0, 610, 256, 358, 90, 114, 20, 190});
    return true;
}

#include "moc_UVCCamera_Q71.cpp"
