#pragma once

#include "UVCRegisterCamera.h"

// USB model Q61: one size, 3072 x 2048 MJPEG; short exposure 0..8198 (up to 24601 us),
// frame rate reported at most 45.
class UVCCamera_Q61 : public UVCRegisterCamera
{
    Q_OBJECT

public:
    explicit UVCCamera_Q61(QObject* parent = nullptr);
};
