#pragma once

#include "NetCamera.h"

// Network model Q73 (type 7): 1920 x 1080 frames.
// Long and short stepped exposure scales; black-and-white through the
// temperature switch.
class NetCamera_Q73 : public NetCamera
{
    Q_OBJECT

public:
    explicit NetCamera_Q73(QObject* parent = nullptr);

    QString typeName() override;
    void setBwMode(int on) override;
    void setLongExposureSliderRange(QSlider* slider, bool longExposure) override;
    QString exposureToText(int index, bool longExposure, bool apply) override;
    int exposureToIndex(int value, bool longExposure) override;
};
