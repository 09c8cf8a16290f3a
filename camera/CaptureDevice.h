#pragma once

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <memory>

// What a USB camera needs of its device: open by index, controls by id, the
// next undecoded frame, release. set/get may run on the GUI thread while
// readRawFrame runs on the capture thread.
class CaptureDevice
{
public:
    // Control ids: OpenCV's property numbers and names. The register models
    // reuse 11, 12, 32 and 33 as their register mailbox.
    enum Property {
        FrameWidth = 3,
        FrameHeight = 4,
        FourCC = 6,
        Brightness = 10,
        Contrast = 11,          // register models: 8-bit register command
        Saturation = 12,        // register models: exposure time
        Gain = 14,
        WhiteBalanceBlueU = 17,
        Sharpness = 20,
        AutoExposure = 21,      // 0.25 selects manual exposure
        Gamma = 22,
        Backlight = 32,         // register models: 12-bit register command
        Pan = 33,               // -1 pauses the camera's stream, +1 resumes it
        OnePushWhiteBalance = 55,
        AutoExposureOn = 57,
        AutoExposureOff = 58,
    };

    // Room the decode loop gives readRawFrame: one 4K RGB24 frame.
    static constexpr std::size_t kMaxFrameBytes = 24883200;

    virtual ~CaptureDevice() = default;

    // Opens the device at this position of the listing (see CaptureDevices).
    virtual bool open(int index) = 0;
    virtual bool isOpened() const = 0;
    // Pass-through to the device's control; 0 / nothing when not open.
    virtual bool set(int property, double value) = 0;
    virtual double get(int property) = 0;
    // Copies the next undecoded frame (MJPEG, YUYV 4:2:2 or NV12), at most
    // capacity bytes, and sets length. Returns false (length 0) when no frame
    // came within a short timeout or the device is gone.
    virtual bool readRawFrame(std::uint8_t* buffer, std::size_t capacity, int& length) = 0;
    virtual void release() = 0;
};
