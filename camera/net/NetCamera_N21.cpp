/*
 * Model N21's parameter table and exposure scale. The constructor fills m_mapParams with {minimum,
 * maximum, value} for keys 0 to 9 and {available, state} for 10 to 14, values 0 until
 * readAllParams. Exposure slider positions are converted by NetExposure.h's microsecond helpers.
 */
#include "NetCamera_N21.h"

#include "NetExposure.h"
#include "NetSdk.h"

#include <QSlider>

NetCamera_N21::NetCamera_N21(QObject* parent)
    : NetCamera(parent)
{
    m_mapParams = {
        {0, {0, 5525, 0}},
        {1, {20, 200, 0}},
        {2, {0, 7000, 0}},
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
        {14, {0, 0}},
    };
}

QString NetCamera_N21::typeName() { return QStringLiteral("NetCamera_N21"); }

void NetCamera_N21::setBwMode(int on) { WF_SetBWMode(m_nCameraNo, on); }

void NetCamera_N21::setLongExposureSliderRange(QSlider* slider, bool longExposure)
{
    if (slider)
        slider->setRange(0, longExposure ? 188 : 5525);
}

QString NetCamera_N21::exposureToText(int index, bool, bool apply)
{
    // The SDK is told only when apply is set; otherwise only the text is made.
    if (apply)
        WF_SetExposure(m_nCameraNo, microsecondExposure(index));
    return microsecondExposureText(index);
}

int NetCamera_N21::exposureToIndex(int value, bool) { return microsecondExposureIndex(value); }
