#pragma once

#include "UVCRegisterCamera.h"

// USB model Q43: one size, 4096 x 3072 MJPEG; short exposure 0..16531 (up to 49600 us).
// The only fixed-size model offering the exposure type; it has no purple-fringe
// removal (key 16 absent: its read-back is dropped).
class UVCCamera_Q43 : public UVCRegisterCamera
{
    Q_OBJECT

public:
    explicit UVCCamera_Q43(QObject* parent = nullptr);
};
