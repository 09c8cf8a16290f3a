#pragma once

#include "UVCRegisterCamera.h"

// USB model Q41: one size, 4000 x 3000 MJPEG; short exposure 0..16531 (up to 49600 us).
class UVCCamera_Q41 : public UVCRegisterCamera
{
    Q_OBJECT

public:
    explicit UVCCamera_Q41(QObject* parent = nullptr);
};
