#pragma once

#include "CaptureDevice.h"
#include "CaptureModes.h"
#include "VirtualScene.h"

#include <QMap>
#include <QString>

#include <array>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// A USB camera emulated completely: a model's native sizes and undecoded
// format, paced at its frame rate, showing a scene of VirtualScene.h: the one
// ZELTORA_VIRTUAL_SCENE names (the calibration target when unset), or the one
// a test sets. A moving scene runs from the opening of the device.
// Register models (every designation but Q31) keep their settings in a
// register file reached as the firmware offers it: 8-bit commands on property
// 11 (register * 256 + value, value 255 reads), 12-bit commands on property 32
// (register * 4096 + value, value 4095 reads), the exposure time on property
// 12, and property 33 pausing (-1) and resuming (+1) the stream. Other
// properties hold what was set. All operations may run on any thread at once.
class VirtualCaptureDevice : public CaptureDevice
{
public:
    using Clock = std::chrono::steady_clock;
    // The device's time and its wait for a time of it, which a change of the
    // device (a resume, a release) ends early through wake.
    using TimeSource = std::function<Clock::time_point()>;
    using WaitUntil = std::function<void(std::condition_variable& wake, std::unique_lock<std::mutex>& lock,
                                         Clock::time_point until)>;

    VirtualCaptureDevice();
    ~VirtualCaptureDevice() override;

    // Opens the virtual entry at this position of the device listing.
    bool open(int index) override;
    // Opens an emulation of the designation ("Q71", ...); false when unknown.
    bool openModel(const QString& designation);
    bool isOpened() const override;
    bool set(int property, double value) override;
    double get(int property) override;
    // Waits for the next frame time (at most kReadTimeoutMs); false with
    // length 0 when paused, released, unplugged, or when the frame does not
    // fit capacity (it is dropped, never cut).
    bool readRawFrame(std::uint8_t* buffer, std::size_t capacity, int& length) override;
    void release() override;

    QString designation() const;
    void setScene(VirtualScene scene);
    VirtualScene scene() const;
    // Shows this step of a moving scene from the next frame on, as a stage
    // left standing would, until another step is held; -1 lets the scene run
    // on with the time since opening. A test moves the stage only once the
    // program has done what it wanted with the picture, however slow it runs.
    void holdSceneStep(int step);
    CaptureMode mode() const;
    // The register file as the firmware holds it.
    int register8(int reg) const;
    int register12(int reg) const;
    // Changes a register without a command, including the read-only firmware
    // version registers 0xFA..0xFD (so a test can emulate older firmware).
    void presetRegister8(int reg, int value);
    // As if the cable were pulled: the device is no longer open, reads fail.
    void unplug();
    // Paces the frames by another clock, such as one a test drives; set
    // before opening. Empty functions restore the steady clock.
    void setClock(TimeSource now, WaitUntil waitUntil);

    static constexpr int kReadTimeoutMs = 100;
    // Firmware version the emulation reports in register 0xFC.
    static constexpr int kFirmwareVersion = 12;

private:
    void resetRegisters();
    void writeRegister8(int reg, int value);
    bool command8(long command);
    bool command12(long command);
    bool selectMode(int width, int height);

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    TimeSource m_fnNow;
    WaitUntil m_fnWaitUntil;
    bool m_bOpened = false;
    bool m_bPaused = false;
    QString m_strDesignation;
    QList<CaptureMode> m_listModes;
    CaptureMode m_mode;
    Clock::time_point m_nextFrame;
    Clock::time_point m_opened;
    VirtualScene m_scene = VirtualScene::Target;
    int m_nHeldStep = -1;
    std::array<int, 256> m_aRegister8{};
    std::array<int, 16> m_aRegister12{};
    long m_nLastCommand8 = 0;
    long m_nLastCommand12 = 0;
    QMap<int, double> m_mapProperties;
};
