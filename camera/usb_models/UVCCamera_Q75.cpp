/*
 * Q75 gains key 16 (purple fringe) above firmware 3 and sharpness 0..254 above 5, both added by
 * initAfterOpen after it reads the version. Above firmware 4 the camera mode is read back exactly.
 */
#include "UVCCamera_Q75.h"

UVCCamera_Q75::UVCCamera_Q75(QObject* parent)
    : UVCRegisterCamera(QStringLiteral("Q75"), ExposureScale{5541, 16630, 5541}, parent, 0.0f, 5.0f)
{
    m_rules.exactModeAbove = 4;
    m_rules.purpleFringeAbove = 3;
    fillStandardParams();
    m_mapParams.insert(8, {0, 20, 0});
    m_mapParams.insert(14, {1, 0});
    m_mapParams.remove(16);
}

void UVCCamera_Q75::initAfterOpen()
{
    readAutoExposureAndVersion();
    if (m_nFirmwareVersion > 3)
        m_mapParams.insert(16, {1, 0});
    if (m_nFirmwareVersion > 5)
        m_mapParams.insert(8, {0, 254, 0});
}

QString UVCCamera_Q75::firmwareVersionText() { return readFirmwareVersionText(); }

#include "moc_UVCCamera_Q75.cpp"
