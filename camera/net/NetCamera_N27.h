#pragma once

#include "NetCamera.h"

// Network model N27 (type 5): exposure slider position sent as it is.
class NetCamera_N27 : public NetCamera
{
    Q_OBJECT

public:
    explicit NetCamera_N27(QObject* parent = nullptr);

    QString typeName() override;
    void setBwMode(int on) override;
    void setLongExposureSliderRange(QSlider* slider, bool longExposure) override;
    QString exposureToText(int index, bool longExposure, bool apply) override;
    int exposureToIndex(int value, bool longExposure) override;
};
