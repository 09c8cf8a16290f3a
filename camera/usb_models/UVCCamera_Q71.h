#pragma once

#include "UVCRegisterCamera.h"

// USB model Q71: YUYV 4:2:2 at 3840 x 2160 (index 0) or 1920 x 1080 (index 1,
// fast mode). What it offers depends on the firmware version that
// initAfterOpen reads: from 4 long exposures on the 0..188 scale in 100 us
// units (else 0..95 in microseconds), from 5 the camera mode and the
// one-command reset, from 9 purple-fringe removal, from 10 the wide sharpness
// range, from 11 the camera mode read back as the camera reports it.
class UVCCamera_Q71 : public UVCRegisterCamera
{
    Q_OBJECT

public:
    explicit UVCCamera_Q71(QObject* parent = nullptr);

    // Reads auto exposure and the firmware version, then completes the store.
    void initAfterOpen() override;
    // Firmware 4 and older: the defaults go into the store (true).
    bool resetEffect() override;
};
