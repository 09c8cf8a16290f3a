#pragma once

#include "UVCRegisterCamera.h"

// USB model Q57: one size, 2480 x 2048 NV12; short exposure 0..6531 (up to 19600 us),
// frame rate reported at most 45.
class UVCCamera_Q57 : public UVCRegisterCamera
{
    Q_OBJECT

public:
    explicit UVCCamera_Q57(QObject* parent = nullptr);

    QSize getBlendSize() override;
    // "V%1.%2.%3.%4" from the firmware version registers 0xFD..0xFA.
    QString firmwareVersionText();
};
