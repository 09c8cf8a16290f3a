/*
 * Builds the Q31 parameter table and ties its exposure slider straight to microseconds.
 * setResolution pins the size to 1920 x 1080 before handing the index to UVCCamera. exposureToText
 * can write the slider index unchanged to the capture's Brightness property, and exposureToIndex
 * turns a read-back value into a slider index by taking its magnitude.
 */
#include "UVCCamera_Q31.h"

#include <QSlider>

#include <climits>

UVCCamera_Q31::UVCCamera_Q31(QObject* parent)
    : UVCCamera(parent)
{
    // Key 0 shares its bounds with the slider range set below, so stored exposures and the slider
    // agree.
    m_mapParams.insert(0, {kExposureMin, kExposureMax, 0});
    m_mapParams.insert(1, {80, 1200, 0});
    m_mapParams.insert(2, {0, 80, 0});
    m_mapParams.insert(3, {0, 1023, 0});
    m_mapParams.insert(4, {0, 1023, 0});
    m_mapParams.insert(5, {0, 1023, 0});
    m_mapParams.insert(6, {0, 100, 0});
    m_mapParams.insert(7, {0, 100, 0});
    m_mapParams.insert(8, {0, 127, 0});
    m_mapParams.insert(9, {0, 255, 0});
    // Keys 10 to 14 get two-element entries, unlike the three-element ones above.
    for (int key = 10; key <= 14; ++key)
        m_mapParams.insert(key, {0, 0});
}

QString UVCCamera_Q31::typeName() { return QStringLiteral("UVCCamera_Q31"); }

void UVCCamera_Q31::setResolution(int index)
{
    // The size is set before the base call, so the base sees 1920 x 1080 whatever index arrives.
    m_nWidth = 1920;
    m_nHeight = 1080;
    UVCCamera::setResolution(index);
}

QSize UVCCamera_Q31::getFrameSize() { return QSize(1920, 1080); }

void UVCCamera_Q31::setLongExposureSliderRange(QSlider* slider, bool /*longExposure*/)
{
    if (slider)
        slider->setRange(kExposureMin, kExposureMax);
}

QString UVCCamera_Q31::exposureToText(int index, bool /*longExposure*/, bool apply)
{
    // Without apply, or with no capture, only the text is produced.
    if (apply && m_pCapture)
        m_pCapture->set(CaptureDevice::Brightness, double(index));
    return QString::number(index) + QStringLiteral("us");
}

// Example: a read-back of -500 gives slider index 500.
int UVCCamera_Q31::exposureToIndex(int value, bool /*longExposure*/)
{
    // The magnitude of INT_MIN does not fit an int.
    return value == INT_MIN ? INT_MAX : (value < 0 ? -value : value);
}

#include "moc_UVCCamera_Q31.cpp"
