#pragma once

#include "UVCRegisterCamera.h"

// USB model Q73: MJPEG at 3840 x 2160 (index 0) or 1920 x 1080 (index 1). It
// pauses the stream around exposure writes and the syncs. Firmware 12 and
// later exchange long exposures in 100 us units, offer the exposure type,
// camera mode and purple-fringe removal, and reset themselves.
class UVCCamera_Q73 : public UVCRegisterCamera
{
    Q_OBJECT

public:
    explicit UVCCamera_Q73(QObject* parent = nullptr);

    void initAfterOpen() override;
    // Firmware 12 and later: register 0xF9 and a 1 ms wait (false); older
    // firmware: the defaults go into the store (true).
    bool resetEffect() override;
};
