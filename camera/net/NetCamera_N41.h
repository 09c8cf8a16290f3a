#pragma once

#include "NetCamera.h"

// Network model N41 (type 0): 1920 x 1080 frames; its black-and-white group is hidden.
// Long and short stepped exposure scales; black-and-white through the
// temperature switch.
class NetCamera_N41 : public NetCamera
{
    Q_OBJECT

public:
    explicit NetCamera_N41(QObject* parent = nullptr);

    QString typeName() override;
    void setBwMode(int on) override;
    void setLongExposureSliderRange(QSlider* slider, bool longExposure) override;
    QString exposureToText(int index, bool longExposure, bool apply) override;
    int exposureToIndex(int value, bool longExposure) override;
};
