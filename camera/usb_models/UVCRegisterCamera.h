#pragma once

#include "UVCCamera.h"

#include <QList>
#include <QSize>
#include <QString>

#include <functional>

// Exposure slider of a register model: the short scale runs 0..shortMax
// (3 * index + 7 us); its inverse gives aboveThreshold for every time above
// shortThreshold. The long scale runs 0..188 (7 us to 5 s).
struct ExposureScale
{
    int shortMax = 0;
    int shortThreshold = 0;
    int aboveThreshold = 0;
};

// The register models: every USB model but Q31 keeps its image settings in
// camera registers reached through UVCCamera's register channel. This class
// holds what they share: the parameter store mirroring the registers, the full
// read, the exposure scales, mirror and flip, the syncs and the reset. A model
// gives its designation and scale and overrides the few steps where its
// firmware differs.
//
// Reads that get no valid answer leave the store, the members and the
// firmware version at their last good value (the channel logs them).
class UVCRegisterCamera : public UVCCamera
{
    Q_OBJECT

public:
    // Register numbers of the 8-bit registers, as commands.
    enum Register8 {
        RegGain = 0x00 << 8,
        RegAeTarget = 0x01 << 8,
        RegSaturation = 0x02 << 8,
        RegSharpness = 0x03 << 8,
        RegHdr = 0x04 << 8,
        RegContrast = 0x05 << 8,
        RegBlackWhite = 0x06 << 8,
        RegMirrorFlip = 0x07 << 8,
        RegWhiteBalance = 0x08 << 8,
        RegAutoExposure = 0x09 << 8,
        RegExposureType = 0x0A << 8,
        RegCameraMode = 0x0B << 8,
        RegPurpleFringe = 0x0C << 8,
        RegFactoryReset = 0xF9 << 8,
        RegVersion0 = 0xFA << 8,
        RegVersion1 = 0xFB << 8,
        RegVersion2 = 0xFC << 8,
        RegVersion3 = 0xFD << 8,
    };
    // 12-bit registers, as commands.
    enum Register12 {
        RegRedGain = 0 << 12,
        RegBlueGain = 1 << 12,
        RegGreenGain = 2 << 12,
    };
    static constexpr int kLongMax = 188;
    static constexpr int kResetWaitMs = 1000;

    // The type name is the class name: every model class carries Q_OBJECT.
    QString typeName() override;
    float getFps() override;
    // Index 0 is the first native size, any other the second when the model has two.
    void setResolution(int index) override;
    QSize getFrameSize() override;
    // 1600 x 1000 at the 4K size of a two-size model, else 800 x 500.
    QSize getBlendSize() override;
    void doAWB() override;
    // Does not change isAutoExposure until the next full read.
    void setAutoExposure(bool on) override;
    void setMirr(int on) override;
    void setFilp(int on) override;
    void setBwMode(int on) override;
    void setRmPurple(int on) override;
    void setExposureType(int type) override;
    void setCamMode(int mode) override;
    void setLongExposureSliderRange(QSlider* slider, bool longExposure) override;
    // Pauses the stream, reads every register into the store, announces it
    // with initImgEffectSIGNAL and resumes the stream (m_bPlaying untouched).
    void readAllParams() override;
    // Ids 1..9 write their register; the store is not updated.
    void setParam(int key, int value) override;
    // The index is clamped into the slider's scale; apply sends the exposure.
    QString exposureToText(int index, bool longExposure, bool apply) override;
    // value in microseconds, taken as unsigned.
    int exposureToIndex(int value, bool longExposure) override;
    // Register 0xF9 := 1, 1000 ms wait, false: the caller reads everything back.
    bool resetEffect() override;
    // What the reset waits with: the calling thread's sleep, unless a test
    // hands in its own to see the wait asked for; empty restores it.
    using Sleep = std::function<void(int ms)>;
    void setResetSleep(Sleep sleep);
    void syncRGBGain() override;
    void syncExposure() override;
    bool isAutoExposure() override;
    bool hasShortExposure() override;

    // Long-type exposures travel in units of 100 us, else in microseconds.
    bool m_bLongExp100us = true;

    // Firmware version number read by the models that check it (0 until then,
    // and for a camera answering 255).
    int firmwareVersion() const { return m_nFirmwareVersion; }

    // The native sizes, first the one it opens at.
    QList<QSize> nativeSizes() const { return m_listSizes; }
    ExposureScale exposureScale() const { return m_scale; }

protected:
    // designation picks the native sizes; fpsCap 0 means none; fpsBonus is
    // added to the measured rate at index 0 of the two-size models.
    UVCRegisterCamera(const QString& designation, const ExposureScale& scale, QObject* parent, float fpsCap = 0.0f,
                      float fpsBonus = 0.0f);

    // Keys 0..16 as most models have them: exposure {0, shortMax, 0}, the AE
    // target, gains, saturation, contrast, sharpness, HDR, switches 10..12,
    // 14..16 available, 3D noise reduction (13) and the exposure type (14) not.
    void fillStandardParams();
    // Overwrites one element of an existing list; absent keys and short lists
    // are left alone.
    void storeParam(int key, int element, int value);

    // Where firmware generations differ: each threshold holds for versions
    // above it (-1: every version). The defaults are those of the models
    // without version checks.
    struct FirmwareRules
    {
        int cameraModeAbove = -1;    // register 0x0B written and read back
        int exactModeAbove = -1;     // mode read back as is; below, 2 for any non-zero mode
        bool modeTwoOnly = false;    // mode read back as 2 when it is 2, else 0
        int purpleFringeAbove = -1;  // register 0x0C read back
        // Key 14 from a second read of register 0x0A as read; otherwise 1 for
        // a long type of the first read, else 0.
        bool rereadsExposureType = true;
        // The stream is paused around exposure writes and the two syncs.
        bool pausesAroundSync = false;
        // The long slider stops at 95 while exposures travel in microseconds.
        bool shortLongScaleInMicros = false;
    };
    FirmwareRules m_rules;

    void pauseStream();
    void resumeStream();
    // Register 0x0A and property 12 into key 0 (microseconds); false when
    // either gave no valid answer (key 0 unchanged).
    bool readExposure(int& type, int& raw);
    // Register 0xF9 := 1, then the wait.
    void resetByCommand(int waitMs);
    // Older firmware resets nothing itself: the defaults of keys 0..9 go into
    // the store (values), the states of keys 10..14 to 0, for the caller to apply.
    void storeDefaults(const QList<int>& values);
    // After a 1 ms wait each: m_bAutoExposure from 0x09, m_nFirmwareVersion
    // from 0xFC (255, no answer, counts as 0).
    void readAutoExposureAndVersion();
    // "V%1.%2.%3.%4" from registers 0xFD, 0xFC, 0xFB, 0xFA, read 1 ms apart;
    // a register that gave no answer shows as 255, as the firmware says then.
    QString readFirmwareVersionText();

    int m_nMirr = 0;
    int m_nFlip = 0;
    bool m_bAutoExposure = false;
    int m_nFirmwareVersion = 0;

    // Reads of a setting: the read marker, which no setting ever holds, counts
    // as no answer (false, value untouched, logged).
    bool readStored8(int command, int& value);
    bool readStored12(int command, int& value);

private:
    int cameraModeState(int mode) const;
    void readInto8(int command, int key, int element);
    void readInto12(int command, int key);
    void writeMirrorFlip();

    QList<QSize> m_listSizes;
    ExposureScale m_scale;
    float m_fFpsCap = 0.0f;
    float m_fFpsBonus = 0.0f;
    Sleep m_fnResetSleep;
};
