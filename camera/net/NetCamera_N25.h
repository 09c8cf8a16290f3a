#pragma once

#include "NetCamera.h"

// Network model N25 (type 6): exposure slider position sent as it is.
class NetCamera_N25 : public NetCamera
{
    Q_OBJECT

public:
    explicit NetCamera_N25(QObject* parent = nullptr);

    QString typeName() override;
    void setBwMode(int on) override;
    void set3DNR(int on) override;
    // Its own record mapping: no green gain, noise reduction from field 12.
    void readAllParams() override;
    void setLongExposureSliderRange(QSlider* slider, bool longExposure) override;
    QString exposureToText(int index, bool longExposure, bool apply) override;
    int exposureToIndex(int value, bool longExposure) override;
};
