#pragma once

#include "UVCCamera.h"

// USB model Q31: one mode, 1920 x 1080 MJPEG, driven through the standard
// properties of UVCCamera rather than registers. Its exposure slider is the
// exposure time in microseconds, 133..33329, on property 10.
class UVCCamera_Q31 : public UVCCamera
{
    Q_OBJECT

public:
    static constexpr int kExposureMin = 133;
    static constexpr int kExposureMax = 33329;

    explicit UVCCamera_Q31(QObject* parent = nullptr);

    QString typeName() override;
    // Keeps 1920 x 1080 whatever the index; the index is stored.
    void setResolution(int index) override;
    QSize getFrameSize() override;
    // 133..33329 for either exposure type.
    void setLongExposureSliderRange(QSlider* slider, bool longExposure) override;
    // The index in microseconds, "133us"; apply sets property 10 to it.
    QString exposureToText(int index, bool longExposure, bool apply) override;
    // The magnitude of the value read back.
    int exposureToIndex(int value, bool longExposure) override;
};
