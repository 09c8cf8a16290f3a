/*
 * Q73 pauses the stream around exposure writes and syncs, and reads camera mode back only as 2 or
 * 0. Firmware 12 and later use 100 us units for long exposures and gain keys 14 to 16. Such
 * firmware also resets by command with a 1 ms wait, while older firmware gets fixed defaults
 * written to the store.
 */
#include "UVCCamera_Q73.h"

UVCCamera_Q73::UVCCamera_Q73(QObject* parent)
    : UVCRegisterCamera(QStringLiteral("Q73"), ExposureScale{5541, 16630, 5541}, parent)
{
    m_bLongExp100us = false;
    m_rules.cameraModeAbove = 11;
    m_rules.modeTwoOnly = true;
    m_rules.purpleFringeAbove = 11;
    m_rules.rereadsExposureType = false;
    m_rules.pausesAroundSync = true;
    fillStandardParams();
    m_mapParams.insert(3, {0, 1023, 0});
    m_mapParams.insert(4, {0, 1023, 0});
    m_mapParams.insert(5, {0, 1023, 0});
    m_mapParams.insert(8, {0, 30, 0});
    m_mapParams.remove(15);
    m_mapParams.remove(16);
}

void UVCCamera_Q73::initAfterOpen()
{
    readAutoExposureAndVersion();
    m_bLongExp100us = m_nFirmwareVersion >= 12;
    if (!m_bLongExp100us)
        return;
    m_mapParams.insert(15, {1, 0});
    m_mapParams.insert(14, {1, 0});
    m_mapParams.insert(16, {1, 0});
}

bool UVCCamera_Q73::resetEffect()
{
    if (m_nFirmwareVersion > 11) {
        resetByCommand(1);
        return false;
    }
    storeDefaults({16630, 63, 0, 583, 256, 462, 100, 100, 16, 150});
    return true;
}

#include "moc_UVCCamera_Q73.cpp"
