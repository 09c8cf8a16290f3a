/*
 * Camera class for model N41. The constructor fills the parameter map with per-key slider ranges
 * and switch availability. Black-and-white goes through the SDK's temperature call. Exposure uses
 * the stepped scales of NetExposure, so a slider position is turned into microseconds before it is
 * sent, and the text shows that converted value.
 */
#include "NetCamera_N41.h"

#include "NetExposure.h"
#include "NetSdk.h"

#include <QSlider>

NetCamera_N41::NetCamera_N41(QObject* parent)
    : NetCamera(parent)
{
    // Keys 0..9 are sliders stored as {minimum, maximum, value} and keys 10..14 are switches
    // stored as {available, state}; for example key 0, exposure, spans positions 0..5541 on the
    // short scale.
    m_mapParams = {
        {0, {0, 5541, 0}},
        {1, {20, 200, 0}},
        {2, {0, 50, 0}},
        {3, {0, 1023, 0}},
        {4, {0, 1023, 0}},
        {5, {0, 1023, 0}},
        {6, {0, 255, 0}},
        {7, {0, 255, 0}},
        {8, {0, 100, 0}},
        {9, {0, 255, 0}},
        {10, {1, 0}},
        {11, {1, 0}},
        {12, {0, 0}},
        {13, {0, 0}},
        {14, {1, 0}},
    };
}

QString NetCamera_N41::typeName() { return QStringLiteral("NetCamera_N41"); }

void NetCamera_N41::setBwMode(int on) { WF_SetTemperature(m_nCameraNo, on); }

void NetCamera_N41::setLongExposureSliderRange(QSlider* slider, bool longExposure)
{
    // A null slider is ignored. The long scale tops out at position 188, which is 5 s, and the
    // short scale at 5541, which is 3*5541+7 = 16630 us.
    if (slider)
        slider->setRange(0, longExposure ? 188 : 5541);
}

QString NetCamera_N41::exposureToText(int index, bool longExposure, bool apply)
{
    // With apply false only the text is produced; with apply true the microseconds are also sent,
    // for example long position 40 gives (40-30)*1000 = 10000 us.
    if (apply)
        WF_SetExposure(m_nCameraNo, steppedExposure(index, longExposure));
    return steppedExposureText(index, longExposure);
}

// Inverse of exposureToText: the nearest position of an exposure given in microseconds.
int NetCamera_N41::exposureToIndex(int value, bool longExposure) { return steppedExposureIndex(value, longExposure); }
