#pragma once

#include "UVCRegisterCamera.h"

// USB model Q33: one size, 1920 x 1080 MJPEG; short exposure 0..5541 (up to 16630 us).
class UVCCamera_Q33 : public UVCRegisterCamera
{
    Q_OBJECT

public:
    explicit UVCCamera_Q33(QObject* parent = nullptr);
};
