/*
 * Model N25's parameter table, record mapping and exposure, with the slider position used
 * unchanged as the exposure value and its text. Its table has no key 4, so setCurrentValue drops
 * any green gain, and switches 10 to 13 are available.
 */
#include "NetCamera_N25.h"

#include "MessagePassing.h"
#include "NetSdk.h"

#include <QSlider>

NetCamera_N25::NetCamera_N25(QObject* parent)
    : NetCamera(parent)
{
    m_mapParams = {
        {0, {1, 1108, 0}},
        {1, {20, 200, 0}},
        {2, {0, 50, 0}},
        {3, {16, 511, 0}},
        {5, {16, 511, 0}},
        {6, {0, 16, 0}},
        {7, {0, 100, 0}},
        {8, {0, 150, 0}},
        {9, {0, 16, 0}},
        {10, {1, 0}},
        {11, {1, 0}},
        {12, {1, 0}},
        {13, {1, 0}},
        {14, {0, 0}},
    };
}

QString NetCamera_N25::typeName() { return QStringLiteral("NetCamera_N25"); }

void NetCamera_N25::setBwMode(int on) { WF_SetBWMode(m_nCameraNo, on); }

void NetCamera_N25::set3DNR(int on) { WF_Set3DNR(m_nCameraNo, on); }

void NetCamera_N25::readAllParams()
{
    WF_AllParam record{};
    WF_GetAllParam(m_nCameraNo, &record);
    // {record field, key}
    static const int kMap[][2] = {{0, 0}, {8, 1}, {1, 2}, {2, 3}, {3, 5}, {7, 6}, {4, 7},
                                  {6, 8}, {5, 9}, {9, 10}, {10, 11}, {11, 12}, {12, 13}};
    for (const auto& m : kMap)
        setCurrentValue(m[1], record.nValue[m[0]]);
    MessagePassing::instance()->emitInitImgEffect();
}

// One range on both scales.
void NetCamera_N25::setLongExposureSliderRange(QSlider* slider, bool)
{
    if (slider)
        slider->setRange(1, 1108);
}

QString NetCamera_N25::exposureToText(int index, bool, bool apply)
{
    // The SDK is told only when apply is set; the value is sent as given.
    if (apply)
        WF_SetExposure(m_nCameraNo, index);
    return QString::number(index);
}

// The slider clamps the value into its range.
int NetCamera_N25::exposureToIndex(int value, bool) { return value; }
