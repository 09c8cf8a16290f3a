#pragma once

#include "NetCamera.h"

// Network model N63 (type 4): exposure slider position sent as it is.
class NetCamera_N63 : public NetCamera
{
    Q_OBJECT

public:
    explicit NetCamera_N63(QObject* parent = nullptr);

    QString typeName() override;
    void setBwMode(int on) override;
    void setLongExposureSliderRange(QSlider* slider, bool longExposure) override;
    QString exposureToText(int index, bool longExposure, bool apply) override;
    int exposureToIndex(int value, bool longExposure) override;
};
