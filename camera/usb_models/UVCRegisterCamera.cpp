/*
 * Implements the register-driven USB cameras. Most settings go out as 8- or 12-bit register
 * writes, while the exposure travels on the capture's Saturation property and stream pausing on
 * Pan. Values read back land in m_mapParams under keys 0..16 through storeParam, which ignores
 * absent keys, so a subclass switches a feature off by removing its key. A read that fails or
 * answers the all-ones marker leaves the stored value as it was. m_rules and m_nFirmwareVersion,
 * set by subclasses and initAfterOpen, decide which registers readAllParams touches and how camera
 * mode is read.
 */
#include "UVCRegisterCamera.h"
#include "DebugLog.h"

#include "CaptureModes.h"
#include "MessagePassing.h"

#include <QDebug>
#include <QSlider>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace {

// An 8-bit answer of all ones means no value: readStored8 rejects it and
// readAutoExposureAndVersion turns it into firmware 0.
constexpr int kMarker8 = 0xFF;
// The 12-bit counterpart, rejected by readStored12.
constexpr int kMarker12 = 0xFFF;

// Key 0 to 9: {minimum, maximum, value}; 10 to 16: {available, state}.
constexpr int kValue = 2;
constexpr int kState = 1;

// One step of the long scale: its time and its text.
struct LongStep
{
    // Exposure time of the step in microseconds, before any conversion to 100 us units.
    long long micros;
    QString text;
};

// Four linear pieces. Indexes 0..30 are 32*i+7 us (30 gives 967us) and 31..130 whole milliseconds
// (31 gives 1ms, 130 gives 100ms). Indexes 131..147 go in 50 ms steps (131 gives 150ms, 147 gives
// 950ms), and the rest in tenths of a second (148 gives 1s, 188 gives 5s).
LongStep longStep(int index)
{
    if (index <= 30) {
        const long long us = 32LL * index + 7;
        return {us, QString::number(us) + QStringLiteral("us")};
    }
    if (index <= 130) {
        const long long ms = index - 30;
        return {ms * 1000, QString::number(ms) + QStringLiteral("ms")};
    }
    if (index <= 147) {
        const long long ms = 50LL * index - 6400;
        return {ms * 1000, QString::number(ms) + QStringLiteral("ms")};
    }
    const long long tenths = index - 138;
    // 'g' with six digits prints whole seconds without a decimal point, as "1s", and 1.5 s as
    // "1.5s".
    return {tenths * 100000, QString::number(double(tenths) / 10.0, 'g', 6) + QStringLiteral("s")};
}

// Inverse of longStep, rounding half up by adding 0.5 before truncating: 1000 us gives 31.5, so
// 31, and 150000 us gives 131.5, so 131. Anything past the last piece is capped at kLongMax.
int longIndex(unsigned micros)
{
    const double t = micros;
    double r = 0.0;
    // Up to 7 us is index 0, so the first formula never sees a negative offset.
    if (micros <= 7)
        return 0;
    if (micros <= 999)
        r = (t - 7.0) / 32.0 + 0.5;
    else if (micros <= 99999)
        r = (t - 1000.0) / 1000.0 + 0.5 + 31.0;
    else if (micros <= 999999)
        r = (t - 100000.0) / 50000.0 + 0.5 + 130.0;
    else
        r = (t - 1000000.0) / 100000.0 + 0.5 + 148.0;
    return r > UVCRegisterCamera::kLongMax ? UVCRegisterCamera::kLongMax : int(r);
}

// Mirror-flip code of register 0x07: bit 0 mirror, bit 1 flip.
int mirrorFlipCode(int mirror, int flip)
{
    if (mirror == 1 && flip == 0)
        return 1;
    if (mirror == 0 && flip == 1)
        return 2;
    if (mirror == 1 && flip == 1)
        return 3;
    return 0;
}

} // namespace

// An unknown designation falls back to a single 1920 x 1080 mode, so first() and value() below
// never see an empty list. A cap of 0 means no cap, and the bonus only applies at index 0.
UVCRegisterCamera::UVCRegisterCamera(const QString& designation, const ExposureScale& scale, QObject* parent,
                                     float fpsCap, float fpsBonus)
    : UVCCamera(parent)
    , m_scale(scale)
    , m_fFpsCap(fpsCap)
    , m_fFpsBonus(fpsBonus)
{
    for (const CaptureMode& mode : captureModesFor(designation))
        m_listSizes.append(QSize(mode.width, mode.height));
    if (m_listSizes.isEmpty())
        m_listSizes.append(QSize(1920, 1080));
    // Installs the msleep default; a later setResetSleep call can replace it.
    setResetSleep(nullptr);
}

// metaObject gives the most-derived class, so each subclass names itself without an override.
QString UVCRegisterCamera::typeName() { return QString::fromLatin1(metaObject()->className()); }

// Example: a rate of 42 at index 0 with bonus 5 gives 47. With cap 45 and no bonus, a rate of 50
// gives 45.
float UVCRegisterCamera::getFps()
{
    float fps = m_fFps.load();
    if (m_nResolutionIndex == 0)
        fps += m_fFpsBonus;
    if (m_fFpsCap > 0.0f && fps > m_fFpsCap)
        fps = m_fFpsCap;
    return fps;
}

void UVCRegisterCamera::setResolution(int index)
{
    // Any index other than 0 picks the second mode. With a single mode, value() falls back to the
    // first, so fixed-size models keep their one size.
    const QSize size = m_listSizes.value(index == 0 ? 0 : 1, m_listSizes.first());
    m_nWidth = size.width();
    m_nHeight = size.height();
    UVCCamera::setResolution(index);
}

QSize UVCRegisterCamera::getFrameSize() { return m_listSizes.value(m_nResolutionIndex == 0 ? 0 : 1, m_listSizes.first()); }

QSize UVCRegisterCamera::getBlendSize()
{
    // Only multi-mode cameras at index 0 get the large blend size.
    return m_listSizes.size() > 1 && m_nResolutionIndex == 0 ? QSize(1600, 1000) : QSize(800, 500);
}

void UVCRegisterCamera::doAWB() { writeRegister8(RegWhiteBalance, 1); }
void UVCRegisterCamera::setAutoExposure(bool on) { writeRegister8(RegAutoExposure, on ? 1 : 0); }
void UVCRegisterCamera::setBwMode(int on) { writeRegister8(RegBlackWhite, on); }
void UVCRegisterCamera::setRmPurple(int on) { writeRegister8(RegPurpleFringe, on); }
void UVCRegisterCamera::setExposureType(int type) { writeRegister8(RegExposureType, type); }
// Below the model's firmware threshold the request is dropped without a write.
void UVCRegisterCamera::setCamMode(int mode)
{
    if (m_nFirmwareVersion > m_rules.cameraModeAbove)
        writeRegister8(RegCameraMode, mode);
}

// modeTwoOnly keeps 2 and turns every other mode into 0. Above exactModeAbove the mode passes
// through. Otherwise any nonzero mode reads as 2, so mode 1 becomes 2.
int UVCRegisterCamera::cameraModeState(int mode) const
{
    if (m_rules.modeTwoOnly)
        return mode == 2 ? 2 : 0;
    if (m_nFirmwareVersion > m_rules.exactModeAbove)
        return mode;
    return mode != 0 ? 2 : 0;
}
bool UVCRegisterCamera::isAutoExposure() { return m_bAutoExposure; }
bool UVCRegisterCamera::hasShortExposure() { return false; }

// The register holds both bits, so the other axis is taken from m_nFlip and both are rewritten
// together.
void UVCRegisterCamera::setMirr(int on)
{
    qCDebug(lcZeltora) << "setMirr" << "-b-" << on << "-m_nFlip-" << m_nFlip;
    m_nMirr = on;
    writeMirrorFlip();
}

void UVCRegisterCamera::setFilp(int on)
{
    qCDebug(lcZeltora) << "setFilp" << "-b-" << on << "-m_nMirr-" << m_nMirr;
    m_nFlip = on;
    writeMirrorFlip();
}

void UVCRegisterCamera::writeMirrorFlip() { writeRegister8(RegMirrorFlip, mirrorFlipCode(m_nMirr, m_nFlip)); }

// The long range is 0..95 when the model's long scale is in microseconds and the firmware lacks
// 100 us units (Q71 below firmware 4), otherwise 0..kLongMax. The short range is 0..shortMax.
void UVCRegisterCamera::setLongExposureSliderRange(QSlider* slider, bool longExposure)
{
    if (slider)
        slider->setRange(0, longExposure ? (m_rules.shortLongScaleInMicros && !m_bLongExp100us ? 95 : kLongMax) : m_scale.shortMax);
}

// Keys 1..9 go to their registers, the RGB gains on the 12-bit path; values are written as given,
// without checking the table's bounds.
void UVCRegisterCamera::setParam(int key, int value)
{
    switch (key) {
    case 1: writeRegister8(RegAeTarget, value); break;
    case 2: writeRegister8(RegGain, value); break;
    case 3: writeRegister12(RegRedGain, value); break;
    case 4: writeRegister12(RegGreenGain, value); break;
    case 5: writeRegister12(RegBlueGain, value); break;
    case 6: writeRegister8(RegSaturation, value); break;
    case 7: writeRegister8(RegContrast, value); break;
    case 8: writeRegister8(RegSharpness, value); break;
    case 9: writeRegister8(RegHdr, value); break;
    default: break;  // the exposure goes through exposureToText
    }
}

// The long index is clamped, turned into microseconds and divided by 100 for firmware counting in
// 100 us units, so index 148 sends 10000 rather than 1000000. The short index gives 3*i+7 us, so
// 5541 gives 16630us. With apply the value goes out on Saturation, between a pause and a resume
// when the model asks for it.
QString UVCRegisterCamera::exposureToText(int index, bool longExposure, bool apply)
{
    QString text;
    long long value = 0;
    if (longExposure) {
        const LongStep step = longStep(std::clamp(index, 0, kLongMax));
        text = step.text;
        value = m_bLongExp100us ? step.micros / 100 : step.micros;
    } else {
        value = 3LL * std::clamp(index, 0, m_scale.shortMax) + 7;
        text = QString::number(value) + QStringLiteral("us");
    }
    if (apply) {
        if (m_rules.pausesAroundSync)
            pauseStream();
        if (m_pCapture)
            m_pCapture->set(CaptureDevice::Saturation, double(value));
        if (m_rules.pausesAroundSync)
            resumeStream();
    }
    return text;
}

int UVCRegisterCamera::exposureToIndex(int value, bool longExposure)
{
    // A negative read-back becomes a huge unsigned value, so it lands on the top index of either
    // scale.
    const unsigned micros = unsigned(value);
    if (longExposure)
        return longIndex(micros);
    if (micros > unsigned(m_scale.shortThreshold))
        return m_scale.aboveThreshold;
    // Example: 16630 us gives 16623/3 + 0.5 = 5541.5, so 5541, the top of the Q33 scale.
    return int((double(micros) - 7.0) / 3.0 + 0.5);
}

// Returns false, while the subclass paths that fill the store with defaults return true.
bool UVCRegisterCamera::resetEffect()
{
    resetByCommand(kResetWaitMs);
    return false;
}

// A null sleep becomes a real msleep, so resetByCommand can call m_fnResetSleep unconditionally.
void UVCRegisterCamera::setResetSleep(Sleep sleep)
{
    if (!sleep)
        sleep = [](int ms) { QThread::msleep(unsigned(ms)); };
    m_fnResetSleep = std::move(sleep);
}

// Blocks the calling thread for waitMs through the installed sleep after the write.
void UVCRegisterCamera::resetByCommand(int waitMs)
{
    writeRegister8(RegFactoryReset, 1);
    m_fnResetSleep(waitMs);
}

// Writes at most ten values into keys 0..9; extra values are ignored, and a shorter list leaves
// the later keys as they were. It then clears the state of keys 10..14, and absent keys stay
// absent.
void UVCRegisterCamera::storeDefaults(const QList<int>& values)
{
    for (int key = 0; key < values.size() && key <= 9; ++key)
        storeParam(key, kValue, values.at(key));
    for (int key = 10; key <= 14; ++key)
        storeParam(key, kState, 0);
}

// Pan -1 pauses and Pan 1 resumes; every caller in this class pairs a pause with a resume in the
// same method.
void UVCRegisterCamera::pauseStream()
{
    if (m_pCapture)
        m_pCapture->set(CaptureDevice::Pan, -1.0);
}

void UVCRegisterCamera::resumeStream()
{
    if (m_pCapture)
        m_pCapture->set(CaptureDevice::Pan, 1.0);
}

// Drops writes to removed keys and to elements past the entry, so kValue (2) on a two-element
// entry does nothing.
void UVCRegisterCamera::storeParam(int key, int element, int value)
{
    auto it = m_mapParams.find(key);
    if (it != m_mapParams.end() && element >= 0 && element < it->size())
        (*it)[element] = value;
}

// The marker is told apart from a failed read only in the log; both return false and leave value
// untouched.
bool UVCRegisterCamera::readStored8(int command, int& value)
{
    int answer = 0;
    if (!readRegister8(command, answer))
        return false;
    if (answer == kMarker8) {
        qWarning() << "[Camera] register" << (command >> 8) << "answered the read marker; kept the last value";
        return false;
    }
    value = answer;
    return true;
}

void UVCRegisterCamera::readInto8(int command, int key, int element)
{
    int value = 0;
    if (readStored8(command, value))
        storeParam(key, element, value);
}

bool UVCRegisterCamera::readStored12(int command, int& value)
{
    int answer = 0;
    if (!readRegister12(command, answer))
        return false;
    if (answer == kMarker12) {
        qWarning() << "[Camera] 12-bit register" << (command >> 12) << "answered the read marker; kept the last value";
        return false;
    }
    value = answer;
    return true;
}

void UVCRegisterCamera::readInto12(int command, int key)
{
    int value = 0;
    if (readStored12(command, value))
        storeParam(key, kValue, value);
}

// The type comes from its register and the time from Saturation, or -1 with no open capture, which
// is rejected along with non-finite values. A long-type answer from 100 us firmware is stored in
// microseconds (1500 becomes 150000). raw itself is returned unscaled.
bool UVCRegisterCamera::readExposure(int& type, int& raw)
{
    if (!readStored8(RegExposureType, type))
        return false;
    const double answer = m_pCapture && m_pCapture->isOpened() ? m_pCapture->get(CaptureDevice::Saturation) : -1.0;
    // Long exposures reach 5 s, 50000 in 100 us units.
    if (!std::isfinite(answer) || answer < 0.0 || answer > 5000000.0) {
        qWarning() << "[Camera] exposure read answered" << answer << "; kept the last value";
        return false;
    }
    raw = int(answer);
    const bool scaled = type != 0 && m_bLongExp100us;
    storeParam(0, kValue, scaled ? raw * 100 : raw);
    return true;
}

// Reads inside one pause in a fixed order: exposure first, whose type can feed key 14, then the
// 8-bit settings, mirror and flip, and the firmware-gated states. The 12-bit gains come last, just
// before the init signal and the resume.
void UVCRegisterCamera::readAllParams()
{
    pauseStream();
    int type = 0;
    int raw = 0;
    const bool exposureRead = readExposure(type, raw);
    readInto8(RegAeTarget, 1, kValue);
    readInto8(RegGain, 2, kValue);
    readInto8(RegSaturation, 6, kValue);
    readInto8(RegContrast, 7, kValue);
    readInto8(RegSharpness, 8, kValue);
    readInto8(RegHdr, 9, kValue);

    int mirrorFlip = 0;
    // Only codes 0..3 are taken, bit 0 mirror and bit 1 flip, so 3 gives both. The members and
    // keys 10 and 11 change together.
    if (readStored8(RegMirrorFlip, mirrorFlip) && mirrorFlip >= 0 && mirrorFlip <= 3) {
        m_nMirr = mirrorFlip & 1;
        m_nFlip = (mirrorFlip >> 1) & 1;
        storeParam(10, kState, m_nMirr);
        storeParam(11, kState, m_nFlip);
    }
    readInto8(RegBlackWhite, 12, kState);
    // Key 13 is cleared on every full read; no register is read for it.
    storeParam(13, kState, 0);

    int autoExposure = 0;
    if (readStored8(RegAutoExposure, autoExposure))
        m_bAutoExposure = autoExposure == 1;

    // Models that do not reread the type take it from readExposure, and only when that read
    // succeeded.
    if (m_rules.rereadsExposureType)
        readInto8(RegExposureType, 14, kState);
    else if (exposureRead)
        storeParam(14, kState, type != 0 ? 1 : 0);

    // Camera mode and purple fringe are read only on firmware above the model's thresholds.
    if (m_nFirmwareVersion > m_rules.cameraModeAbove) {
        int mode = 0;
        if (readStored8(RegCameraMode, mode)) {
            qCDebug(lcZeltora) << "_8BITCMD_DerIvudi" << mode;
            storeParam(15, kState, cameraModeState(mode));
        }
    }
    if (m_nFirmwareVersion > m_rules.purpleFringeAbove) {
        int purple = 0;
        if (readStored8(RegPurpleFringe, purple)) {
            qCDebug(lcZeltora) << "get_8BITCMD_RmPurple" << purple;
            storeParam(16, kState, purple);
        }
    }

    readInto12(RegRedGain, 3);
    readInto12(RegGreenGain, 4);
    readInto12(RegBlueGain, 5);
    MessagePassing::instance()->emitInitImgEffect();
    resumeStream();
}

// Refreshes keys 3..5 and emits the signal even when reads fail, so listeners see the last good
// values.
void UVCRegisterCamera::syncRGBGain()
{
    if (m_rules.pausesAroundSync)
        pauseStream();
    readInto12(RegRedGain, 3);
    readInto12(RegGreenGain, 4);
    readInto12(RegBlueGain, 5);
    MessagePassing::instance()->emitSyncRGBGain();
    if (m_rules.pausesAroundSync)
        resumeStream();
}

// The signal goes out whether or not the exposure read succeeded.
void UVCRegisterCamera::syncExposure()
{
    if (m_rules.pausesAroundSync)
        pauseStream();
    int type = 0;
    int raw = 0;
    if (readExposure(type, raw))
        qCDebug(lcZeltora) << "syncExposure________________" << (type != 0 ? "true" : "false") << raw;
    MessagePassing::instance()->emitSyncExposure();
    if (m_rules.pausesAroundSync)
        resumeStream();
}

// Waits 1 ms before each read. A marker answer sets firmware 0, while a failed read keeps the
// current version.
void UVCRegisterCamera::readAutoExposureAndVersion()
{
    QThread::msleep(1);
    int autoExposure = 0;
    if (readStored8(RegAutoExposure, autoExposure))
        m_bAutoExposure = autoExposure == 1;
    QThread::msleep(1);
    int version = 0;
    if (readRegister8(RegVersion2, version))
        m_nFirmwareVersion = version == kMarker8 ? 0 : version;
    else
        qWarning() << "[Camera] firmware version unknown; features of the oldest firmware";
}

// Parts that fail to read stay 255 in the text. The parts print from RegVersion3 down to
// RegVersion0.
QString UVCRegisterCamera::readFirmwareVersionText()
{
    const int commands[] = {RegVersion0, RegVersion1, RegVersion2, RegVersion3};
    int parts[4] = {kMarker8, kMarker8, kMarker8, kMarker8};
    for (int i = 0; i < 4; ++i) {
        if (i > 0)
            QThread::msleep(1);
        int value = 0;
        if (readRegister8(commands[i], value))
            parts[i] = value;
    }
    return QStringLiteral("V%1.%2.%3.%4").arg(parts[3]).arg(parts[2]).arg(parts[1]).arg(parts[0]);
}

// The table is cleared first, so subclasses call this before their own inserts and removals. Key
// 0's maximum follows the short scale. Keys 10..16 start offered and off, then 13 and 14 are
// marked not offered.
void UVCRegisterCamera::fillStandardParams()
{
    m_mapParams.clear();
    m_mapParams.insert(0, {0, m_scale.shortMax, 0});
    m_mapParams.insert(1, {20, 200, 0});
    m_mapParams.insert(2, {0, 80, 0});
    m_mapParams.insert(3, {0, 2047, 0});
    m_mapParams.insert(4, {0, 900, 0});
    m_mapParams.insert(5, {0, 2047, 0});
    for (int key = 6; key <= 9; ++key)
        m_mapParams.insert(key, {0, 254, 0});
    for (int key = 10; key <= 16; ++key)
        m_mapParams.insert(key, {1, 0});
    m_mapParams.insert(13, {0, 0});
    m_mapParams.insert(14, {0, 0});
}

#include "moc_UVCRegisterCamera.cpp"
