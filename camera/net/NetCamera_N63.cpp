/*
 * Camera class for model N63: its parameter ranges go into the map, black-and-white uses the SDK's
 * BW mode call, and exposure is the raw slider position, so the value sent, the text and the way
 * back are the same number on both scales.
 */
#include "NetCamera_N63.h"

#include "NetSdk.h"

#include <QSlider>

NetCamera_N63::NetCamera_N63(QObject* parent)
    : NetCamera(parent)
{
    // Exposure spans 1..1108 and the three colour gains 16..511; key 12 (black-and-white) is
    // available.
    m_mapParams = {
        {0, {1, 1108, 0}},
        {1, {20, 200, 0}},
        {2, {0, 20, 0}},
        {3, {16, 511, 0}},
        {4, {16, 511, 0}},
        {5, {16, 511, 0}},
        {6, {0, 16, 0}},
        {7, {0, 100, 0}},
        {8, {0, 150, 0}},
        {9, {0, 16, 0}},
        {10, {1, 0}},
        {11, {1, 0}},
        {12, {1, 0}},
        {13, {0, 0}},
        {14, {0, 0}},
    };
}

QString NetCamera_N63::typeName() { return QStringLiteral("NetCamera_N63"); }

void NetCamera_N63::setBwMode(int on) { WF_SetBWMode(m_nCameraNo, on); }

void NetCamera_N63::setLongExposureSliderRange(QSlider* slider, bool longExposure)
{
    // Both scales start at 1; the long one ends at 188 and the short one at 1108.
    if (slider)
        slider->setRange(1, longExposure ? 188 : 1108);
}

// The long-exposure flag plays no part: position 500 sends 500 and shows "500".
QString NetCamera_N63::exposureToText(int index, bool, bool apply)
{
    if (apply)
        WF_SetExposure(m_nCameraNo, index);
    return QString::number(index);
}

// The slider clamps the value into its range.
int NetCamera_N63::exposureToIndex(int value, bool) { return value; }
