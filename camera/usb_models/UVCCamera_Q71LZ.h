#pragma once

#include "UVCRegisterCamera.h"

// USB model Q71LZ: YUYV 4:2:2 at 3840 x 2160 (index 0) or 1920 x 1080, with a
// motorised lens: zoom, focus steps, autofocus area and point, lens heating,
// all on further registers. The lens panel and the overlay reach it by a cast
// and read the lens members directly; they follow the camera only through the
// reads.
class UVCCamera_Q71LZ : public UVCRegisterCamera
{
    Q_OBJECT

public:
    // Lens registers, as commands.
    enum LensRegister {
        RegAFArea = 0x14 << 8,
        RegFocusMode = 0x15 << 8,
        RegDigitalZoom = 0x16 << 8,
        RegFocusAdd = 0x17 << 8,
        RegFocusSub = 0x18 << 8,
        RegZoomBig = 0x19 << 8,
        RegZoomSmall = 0x1A << 8,
        RegLensHeating = 0x1B << 8,
        RegAFPointX = 3 << 12,
        RegAFPointY = 4 << 12,
    };

    explicit UVCCamera_Q71LZ(QObject* parent = nullptr);

    // Reads the lens state, so that the lens panel shows it when built.
    void initAfterOpen() override;

    void setAFAreaMode(int mode);
    void setFocusMode(int mode);
    void setDigitalZoom(bool on);
    void focusAdd();
    void focusSub();
    void zoomBigStart();
    void zoomBigStop();
    void zoomSmallStart();
    void zoomSmallStop();
    void startLensHeating();
    // m_nAFArea and m_nFocusMode from the camera, 1 ms before each read.
    void readFocusState();
    void readHeatState();
    // The point in pixels of the current frame, clamped to it; the camera keeps
    // it in 1920 x 1080 pixels (halved at index 0). Returns the set result.
    bool setAFPointX(int x);
    bool setAFPointY(int y);
    // Reads the point back into m_nAFPointX/Y, in pixels of the current frame.
    void readAFPoint();

    int m_nAFArea = 0;
    int m_nFocusMode = 0;
    int m_nHotState = 0;
    int m_nAFPointX = 0;
    int m_nAFPointY = 0;

private:
    bool setAFPoint(int command, int value, int extent);
    void readLensRegister(int command, int& member);
    int pointScale() const { return m_nResolutionIndex == 0 ? 2 : 1; }
};
