/*
 * Camera class for model N67: parameter ranges go into the map, black-and-white uses the SDK's BW
 * mode call, and the exposure slider position is sent and shown unchanged, so converting back
 * returns the value itself.
 */
#include "NetCamera_N67.h"

#include "NetSdk.h"

#include <QSlider>

NetCamera_N67::NetCamera_N67(QObject* parent)
    : NetCamera(parent)
{
    // Exposure spans 33..33033 and contrast 1..100; key 12 (black-and-white) is available, keys 13
    // and 14 are not.
    m_mapParams = {
        {0, {33, 33033, 0}},
        {1, {20, 200, 0}},
        {2, {0, 80, 0}},
        {3, {16, 1023, 0}},
        {4, {16, 1023, 0}},
        {5, {16, 1023, 0}},
        {6, {0, 255, 0}},
        {7, {1, 100, 0}},
        {8, {0, 100, 0}},
        {9, {0, 20, 0}},
        {10, {1, 0}},
        {11, {1, 0}},
        {12, {1, 0}},
        {13, {0, 0}},
        {14, {0, 0}},
    };
}

QString NetCamera_N67::typeName() { return QStringLiteral("NetCamera_N67"); }

void NetCamera_N67::setBwMode(int on) { WF_SetBWMode(m_nCameraNo, on); }

void NetCamera_N67::setLongExposureSliderRange(QSlider* slider, bool longExposure)
{
    // Both scales start at 33, so the long slider runs 33..188 and the short one 33..33033.
    if (slider)
        slider->setRange(33, longExposure ? 188 : 33033);
}

// The long-exposure flag is unused; position 1000 sends 1000 and shows "1000".
QString NetCamera_N67::exposureToText(int index, bool, bool apply)
{
    if (apply)
        WF_SetExposure(m_nCameraNo, index);
    return QString::number(index);
}

// The slider clamps the value into its range.
int NetCamera_N67::exposureToIndex(int value, bool) { return value; }
