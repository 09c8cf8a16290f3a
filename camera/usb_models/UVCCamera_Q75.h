#pragma once

#include "UVCRegisterCamera.h"

// USB model Q75: YUYV 4:2:2 at 3840 x 2160 (index 0) or 1920 x 1080 (index 1);
// long exposures always in 100 us units. Firmware above 3 offers purple-fringe
// removal, above 4 reports the camera mode as it is, above 5 the wide
// sharpness range.
class UVCCamera_Q75 : public UVCRegisterCamera
{
    Q_OBJECT

public:
    explicit UVCCamera_Q75(QObject* parent = nullptr);

    void initAfterOpen() override;
    // "V%1.%2.%3.%4" from the firmware version registers 0xFD..0xFA.
    QString firmwareVersionText();
};
