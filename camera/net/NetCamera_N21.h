/*
 * Declares NetCamera's N21 model, overriding type name, black-and-white switch, exposure slider
 * range and exposure conversion; its parameter table is set in its constructor.
 */
#pragma once

#include "NetCamera.h"

// Network model N21 (type 1): microsecond exposure scale (3p + 32 us).
class NetCamera_N21 : public NetCamera
{
    Q_OBJECT

public:
    explicit NetCamera_N21(QObject* parent = nullptr);

    QString typeName() override;
    void setBwMode(int on) override;
    void setLongExposureSliderRange(QSlider* slider, bool longExposure) override;
    QString exposureToText(int index, bool longExposure, bool apply) override;
    int exposureToIndex(int value, bool longExposure) override;
};
