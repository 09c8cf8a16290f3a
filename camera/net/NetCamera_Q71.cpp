/*
 * Camera class for model Q71. The constructor fills the parameter map with its ranges, which are
 * wider for red and blue (0..2047). Black-and-white goes through the SDK's temperature call.
 * Exposure positions are converted by the stepped scales of NetExposure before being sent and
 * shown.
 */
#include "NetCamera_Q71.h"

#include "NetExposure.h"
#include "NetSdk.h"

#include <QSlider>

NetCamera_Q71::NetCamera_Q71(QObject* parent)
    : NetCamera(parent)
{
    // Keys 0..9 are sliders {minimum, maximum, value} and 10..14 switches {available, state};
    // green is limited to 0..900 while red and blue reach 2047.
    m_mapParams = {
        {0, {0, 5541, 0}},
        {1, {20, 200, 0}},
        {2, {0, 80, 0}},
        {3, {0, 2047, 0}},
        {4, {0, 900, 0}},
        {5, {0, 2047, 0}},
        {6, {0, 254, 0}},
        {7, {0, 254, 0}},
        {8, {0, 254, 0}},
        {9, {0, 254, 0}},
        {10, {1, 0}},
        {11, {1, 0}},
        {12, {1, 0}},
        {13, {0, 0}},
        {14, {1, 0}},
    };
}

QString NetCamera_Q71::typeName() { return QStringLiteral("NetCamera_Q71"); }

void NetCamera_Q71::setBwMode(int on) { WF_SetTemperature(m_nCameraNo, on); }

void NetCamera_Q71::setLongExposureSliderRange(QSlider* slider, bool longExposure)
{
    // A null slider is ignored; long 0..188, short 0..5541 (16630 us at the top).
    if (slider)
        slider->setRange(0, longExposure ? 188 : 5541);
}

QString NetCamera_Q71::exposureToText(int index, bool longExposure, bool apply)
{
    // Only with apply is the exposure sent; for example short position 1000 sends 3*1000+7 = 3007
    // us and shows "3007us".
    if (apply)
        WF_SetExposure(m_nCameraNo, steppedExposure(index, longExposure));
    return steppedExposureText(index, longExposure);
}

// Nearest stepped position of an exposure in microseconds.
int NetCamera_Q71::exposureToIndex(int value, bool longExposure) { return steppedExposureIndex(value, longExposure); }
