#pragma once

#include "NetCamera.h"

// Network model Q71 (type 8): 3840 x 2160 frames at resolution index 0.
// Long and short stepped exposure scales; black-and-white through the
// temperature switch.
class NetCamera_Q71 : public NetCamera
{
    Q_OBJECT

public:
    explicit NetCamera_Q71(QObject* parent = nullptr);

    QString typeName() override;
    void setBwMode(int on) override;
    void setLongExposureSliderRange(QSlider* slider, bool longExposure) override;
    QString exposureToText(int index, bool longExposure, bool apply) override;
    int exposureToIndex(int value, bool longExposure) override;
};
