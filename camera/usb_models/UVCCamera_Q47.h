#pragma once

#include "UVCRegisterCamera.h"

// USB model Q47: one size, 4096 x 4096 MJPEG; short exposure 0..21998 (up to 66001 us),
// frame rate reported at most 45.
class UVCCamera_Q47 : public UVCRegisterCamera
{
    Q_OBJECT

public:
    explicit UVCCamera_Q47(QObject* parent = nullptr);
};
