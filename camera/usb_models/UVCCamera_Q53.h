#pragma once

#include "UVCRegisterCamera.h"

// USB model Q53: one size, 5472 x 3648 MJPEG; short exposure 0..27665 (up to 83002 us),
// frame rate reported at most 45.
// Its inverse gives 27664 above 83000 us, one below the slider's top.
class UVCCamera_Q53 : public UVCRegisterCamera
{
    Q_OBJECT

public:
    explicit UVCCamera_Q53(QObject* parent = nullptr);
};
