/*
 * Emulates a camera for the capture pipeline. openModel loads a designation's capture modes and
 * default properties. set and get send each property id either to an emulated register file or to
 * a plain property map. readRawFrame paces frames at the mode's rate and hands out encoded scene
 * pictures from a shared cache. One mutex guards all state, and the condition variable m_wake lets
 * release, unplug, a resume or a mode change end a waiting read early.
 */
#include "VirtualCaptureDevice.h"

#include "CaptureDevices.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

namespace {

// Register values after power-up and after the factory reset (register 0xF9).
constexpr int kDefaultExposure = 10000; // microseconds, short type
// Gains that the 12-bit registers 0, 1 and 2 hold at power-up, after a factory reset and after a
// white balance request.
constexpr int kBalancedRed = 610, kBalancedBlue = 358, kBalancedGreen = 256;

// One-shot registers: the firmware acts on the write and clears them.
constexpr int kRegWhiteBalance = 0x08;
constexpr int kRegFocusAdd = 0x17;
constexpr int kRegFocusSub = 0x18;
constexpr int kRegFactoryReset = 0xF9;
constexpr int kRegVersionFirst = 0xFA;

// Properties are integers on the device; anything else is refused.
bool toCommand(double value, long& command)
{
    // NaN, infinities and values outside 0..65535 fail; in-range fractions are cut off by the
    // cast, so 1405.7 sends command 1405.
    if (!std::isfinite(value) || value < 0.0 || value > 65535.0)
        return false;
    command = long(value);
    return true;
}

} // namespace

VirtualCaptureDevice::VirtualCaptureDevice()
    : m_scene(virtualSceneFromEnvironment())
{
    // The pacing functions must exist before anything calls m_fnNow, so the steady clock is
    // installed first; resetRegisters then fills in the power-up register values.
    setClock(nullptr, nullptr);
    resetRegisters();
}

VirtualCaptureDevice::~VirtualCaptureDevice() { release(); }

bool VirtualCaptureDevice::open(int index)
{
    CaptureDeviceInfo info;
    // Fails when the listing has no virtual entry at this index, or when that entry's designation
    // has no capture modes.
    return CaptureDevices().entry(index, CaptureDeviceInfo::Backend::Virtual, info) && openModel(info.designation);
}

bool VirtualCaptureDevice::openModel(const QString& designation)
{
    // The modes are fetched before the lock is taken; an unknown designation gives an empty list
    // and leaves the device as it was.
    const QList<CaptureMode> modes = captureModesFor(designation);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (modes.isEmpty())
        return false;
    m_strDesignation = designation;
    m_listModes = modes;
    // The first listed mode gives the starting size and format until a FrameWidth or FrameHeight
    // set picks another.
    m_mode = modes.first();
    m_bOpened = true;
    m_bPaused = false;
    // The first frame is due at once, and m_opened is the origin from which a moving scene's step
    // is counted.
    m_nextFrame = m_fnNow();
    m_opened = m_nextFrame;
    m_mapProperties.clear();
    resetRegisters();
    m_mapProperties[Brightness] = 1000;
    m_mapProperties[Contrast] = 50;
    m_mapProperties[Saturation] = 50;
    m_mapProperties[Gain] = 0;
    m_mapProperties[WhiteBalanceBlueU] = 512;
    m_mapProperties[Sharpness] = 64;
    // AutoExposure holds 0.25 for manual and 0.75 for automatic, the same values that
    // AutoExposureOff and AutoExposureOn store in set.
    m_mapProperties[AutoExposure] = 0.25;
    m_mapProperties[Gamma] = 100;
    m_mapProperties[Backlight] = 512;
    m_mapProperties[Pan] = 0;
    return true;
}

bool VirtualCaptureDevice::isOpened() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bOpened;
}

bool VirtualCaptureDevice::set(int property, double value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_bOpened)
        return false;
    // Register models send Contrast, Backlight and Saturation to the mailbox; for other models
    // these cases break out of the switch and are stored like any plain property.
    const bool registers = isRegisterModel(m_strDesignation);
    long command = 0;
    switch (property) {
    case FrameWidth:
        // Selects the first mode that has this width (or height); a value that no mode has fails.
        return std::isfinite(value) && selectMode(int(value), 0);
    case FrameHeight:
        return std::isfinite(value) && selectMode(0, int(value));
    case FourCC:
        // The camera offers its one format only.
        return std::isfinite(value) && value >= 0 && std::uint32_t(value) == fourccOf(m_mode.format);
    case Contrast:
        if (!registers)
            break;
        // An 8-bit mailbox command: 1408 (5 * 256 + 128) writes 128 to register 5, and 1535 (5 *
        // 256 + 255) reads register 5, whose answer get(Contrast) then returns.
        return toCommand(value, command) && command8(command);
    case Backlight:
        if (!registers)
            break;
        // A 12-bit command: 8492 (2 * 4096 + 300) sets register 2 to 300, and 8191 (1 * 4096 +
        // 4095) reads register 1, so after power-up get(Backlight) returns 4096 + 358 = 4454.
        return toCommand(value, command) && command12(command);
    case Saturation:
        if (!registers)
            break;
        // On register models the whole-number command goes to the map, not the register file, into
        // the entry that resetRegisters sets to kDefaultExposure.
        if (!toCommand(value, command))
            return false;
        m_mapProperties[Saturation] = double(command);
        return true;
    case Pan:
        if (!std::isfinite(value))
            return false;
        m_mapProperties[Pan] = value;
        // A negative value pauses; a positive one resumes a paused stream and makes the next frame
        // due now, so the waiting read returns at once. 0 is only stored.
        if (value < 0) {
            m_bPaused = true;
        } else if (value > 0 && m_bPaused) {
            m_bPaused = false;
            m_nextFrame = m_fnNow();
            m_wake.notify_all();
        }
        return true;
    case OnePushWhiteBalance:
        // Accepted but ignored: nothing in the emulation acts on a one-push request.
        return true;
    case AutoExposureOn:
        m_mapProperties[AutoExposure] = 0.75;
        return true;
    case AutoExposureOff:
        m_mapProperties[AutoExposure] = 0.25;
        return true;
    case Brightness:
    case Gain:
    case WhiteBalanceBlueU:
    case Sharpness:
    case AutoExposure:
    case Gamma:
        break;
    default:
        return false;
    }
    // Plain properties arrive here through break; non-finite values are refused, so the map never
    // holds NaN or infinity.
    if (!std::isfinite(value))
        return false;
    m_mapProperties[property] = value;
    return true;
}

double VirtualCaptureDevice::get(int property)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A closed device answers 0 for every property.
    if (!m_bOpened)
        return 0.0;
    const bool registers = isRegisterModel(m_strDesignation);
    switch (property) {
    case FrameWidth:
        return m_mode.width;
    case FrameHeight:
        return m_mode.height;
    case FourCC:
        return fourccOf(m_mode.format);
    case Contrast:
        // Register models answer the last mailbox command, or, after a read command, the register
        // number combined with the value read.
        if (registers)
            return double(m_nLastCommand8);
        break;
    case Backlight:
        if (registers)
            return double(m_nLastCommand12);
        break;
    default:
        break;
    }
    // A property that was never set reads as 0.
    return m_mapProperties.value(property, 0.0);
}

bool VirtualCaptureDevice::readRawFrame(std::uint8_t* buffer, std::size_t capacity, int& length)
{
    length = 0;
    std::unique_lock<std::mutex> lock(m_mutex);
    // The deadline is fixed before any waiting, so by the device clock the whole call stays within
    // kReadTimeoutMs however often the wait wakes.
    const Clock::time_point deadline = m_fnNow() + std::chrono::milliseconds(kReadTimeoutMs);
    if (!m_bOpened) {
        // Nothing will come; a caller that loops on this must not spin.
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return false;
    }
    // Wait for the frame time; a pause, release, resolution change or unplug
    // wakes the wait early.
    while (true) {
        // Checked on every pass, because release or unplug can clear the flag while the wait has
        // the mutex released.
        if (!m_bOpened)
            return false;
        const Clock::time_point now = m_fnNow();
        // The loop ends only when a frame is due and the stream is not paused; an early or
        // spurious wake just goes round again.
        if (!m_bPaused && now >= m_nextFrame)
            break;
        if (now >= deadline)
            return false;
        // A paused device has no frame time, so it waits up to the deadline; otherwise the wait
        // ends at the frame time or the deadline, whichever comes first.
        const Clock::time_point until = m_bPaused ? deadline : std::min(deadline, m_nextFrame);
        m_fnWaitUntil(m_wake, lock, until);
    }
    // Mode and scene are copied under the lock, so the unlocked rendering below sees one
    // consistent setting even if set runs meanwhile.
    const CaptureMode mode = m_mode;
    const VirtualScene scene = m_scene;
    const auto sinceOpened = std::chrono::duration_cast<std::chrono::milliseconds>(m_fnNow() - m_opened);
    // A held step takes precedence over the time since opening.
    const int step = m_nHeldStep >= 0 ? m_nHeldStep : virtualSceneStepAt(scene, sinceOpened);
    // One frame period: at 30 fps this is 1/30 s, about 33.3 ms.
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / mode.fps));
    // Keep the rate steady, but do not burst to catch up after a stall.
    m_nextFrame = std::max(m_nextFrame + period, m_fnNow());
    lock.unlock();

    // The picture comes from the shared frame cache and is rendered without the device lock, so a
    // slow encode does not hold up set and get.
    const std::shared_ptr<const std::vector<std::uint8_t>> bytes =
        virtualSceneFrame(scene, step, mode.format, mode.width, mode.height);
    // An empty frame, one larger than capacity, or one whose size would overflow length is dropped
    // whole, and length stays 0.
    if (bytes->empty() || bytes->size() > capacity || bytes->size() > std::size_t(INT32_MAX))
        return false;
    std::memcpy(buffer, bytes->data(), bytes->size());
    length = int(bytes->size());
    return true;
}

void VirtualCaptureDevice::release()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Only the opened flag changes; designation, modes and properties stay. The notify wakes a
    // waiting readRawFrame, which then returns false.
    m_bOpened = false;
    m_wake.notify_all();
}

QString VirtualCaptureDevice::designation() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_strDesignation;
}

void VirtualCaptureDevice::setScene(VirtualScene scene)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_scene = scene;
}

void VirtualCaptureDevice::holdSceneStep(int step)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Any value below -1 counts as -1, which lets the scene run on.
    m_nHeldStep = std::max(-1, step);
}

VirtualScene VirtualCaptureDevice::scene() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_scene;
}

CaptureMode VirtualCaptureDevice::mode() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_mode;
}

int VirtualCaptureDevice::register8(int reg) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Register numbers out of range read as -1, a value that no register holds.
    return reg >= 0 && reg < int(m_aRegister8.size()) ? m_aRegister8[std::size_t(reg)] : -1;
}

int VirtualCaptureDevice::register12(int reg) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return reg >= 0 && reg < int(m_aRegister12.size()) ? m_aRegister12[std::size_t(reg)] : -1;
}

void VirtualCaptureDevice::presetRegister8(int reg, int value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Out-of-range registers and values outside 0..255 are ignored without notice; unlike
    // writeRegister8, this also changes the version registers.
    if (reg >= 0 && reg < int(m_aRegister8.size()) && value >= 0 && value <= 255)
        m_aRegister8[std::size_t(reg)] = value;
}

void VirtualCaptureDevice::unplug()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bOpened = false;
    m_wake.notify_all();
}

void VirtualCaptureDevice::setClock(TimeSource now, WaitUntil waitUntil)
{
    // Empty functions fall back to the steady clock and a plain wait_until on m_wake.
    if (!now)
        now = [] { return Clock::now(); };
    if (!waitUntil) {
        waitUntil = [](std::condition_variable& wake, std::unique_lock<std::mutex>& lock, Clock::time_point until) {
            wake.wait_until(lock, until);
        };
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_fnNow = std::move(now);
    m_fnWaitUntil = std::move(waitUntil);
}

void VirtualCaptureDevice::resetRegisters()
{
    // Runs with m_mutex held (from set) or from the constructor; any register not listed below
    // reads 0.
    m_aRegister8.fill(0);
    m_aRegister12.fill(0);
    m_aRegister8[0x01] = 64;  // auto-exposure target
    m_aRegister8[0x02] = 90;  // saturation
    m_aRegister8[0x03] = 14;  // sharpness
    m_aRegister8[0x04] = 200; // HDR
    m_aRegister8[0x05] = 125; // contrast
    // Version registers 0xFA..0xFD; the factory reset in writeRegister8 saves them around this
    // call, so a preset version survives it.
    m_aRegister8[0xFA] = 0;
    m_aRegister8[0xFB] = 0;
    m_aRegister8[0xFC] = kFirmwareVersion;
    m_aRegister8[0xFD] = 1;
    m_aRegister12[0] = kBalancedRed;
    m_aRegister12[1] = kBalancedBlue;
    m_aRegister12[2] = kBalancedGreen;
    m_aRegister12[3] = 960; // autofocus point, 1920 x 1080 pixels
    m_aRegister12[4] = 540;
    // The Saturation entry, which set fills on register models, returns to kDefaultExposure
    // together with the registers.
    m_mapProperties[Saturation] = kDefaultExposure;
}

void VirtualCaptureDevice::writeRegister8(int reg, int value)
{
    // Writes to 0xFA and above are ignored, which keeps the version registers fixed.
    if (reg >= kRegVersionFirst && reg != kRegFactoryReset)
        return; // firmware version: read only
    switch (reg) {
    case kRegWhiteBalance:
        // Writing 1 restores the balanced gains in 12-bit registers 0 to 2. The register itself is
        // never stored, so it keeps reading its earlier value (0 after a reset).
        if (value == 1) {
            m_aRegister12[0] = kBalancedRed;
            m_aRegister12[1] = kBalancedBlue;
            m_aRegister12[2] = kBalancedGreen;
        }
        return;
    case kRegFactoryReset:
        if (value == 1) {
            // The four version bytes are saved because resetRegisters rewrites 0xFA..0xFD; they
            // are copied back starting at 0xFA.
            const std::array<int, 4> version = {m_aRegister8[0xFA], m_aRegister8[0xFB], m_aRegister8[0xFC], m_aRegister8[0xFD]};
            resetRegisters();
            std::copy(version.begin(), version.end(), m_aRegister8.begin() + kRegVersionFirst);
        }
        return;
    // Focus steps are accepted but not stored, so these registers keep their old value.
    case kRegFocusAdd:
    case kRegFocusSub:
        return;
    default:
        m_aRegister8[std::size_t(reg)] = value;
    }
}

bool VirtualCaptureDevice::command8(long command)
{
    // Bits 8..15 pick the register and bits 0..7 the value; toCommand's 65535 limit keeps both
    // inside the 256-entry file.
    const int reg = int(command >> 8) & 0xFF;
    const int value = int(command & 0xFF);
    // Value 255 is the read request, so 255 can never be written by a command. After a reset,
    // reading register 5 gives 5 * 256 + 125 = 1405.
    if (value == 0xFF) {
        m_nLastCommand8 = (long(reg) << 8) | m_aRegister8[std::size_t(reg)];
        return true;
    }
    writeRegister8(reg, value);
    // A write echoes the command itself, even when writeRegister8 ignored it.
    m_nLastCommand8 = command;
    return true;
}

bool VirtualCaptureDevice::command12(long command)
{
    // Bits 12..15 pick one of the 16 registers and bits 0..11 the value; no 12-bit register is
    // read-only.
    const int reg = int(command >> 12) & 0x0F;
    const int value = int(command & 0xFFF);
    // 4095 is the read request and cannot be written.
    if (value == 0xFFF) {
        m_nLastCommand12 = (long(reg) << 12) | m_aRegister12[std::size_t(reg)];
        return true;
    }
    m_aRegister12[std::size_t(reg)] = value;
    m_nLastCommand12 = command;
    return true;
}

bool VirtualCaptureDevice::selectMode(int width, int height)
{
    // The first mode with a matching width or height is taken; a value of 0 matches nothing, which
    // is how the caller leaves one dimension free.
    for (const CaptureMode& m : m_listModes) {
        if ((width > 0 && m.width == width) || (height > 0 && m.height == height)) {
            // When the found mode's width differs from the current one it replaces it, the next
            // frame becomes due now, and a waiting read is woken so it delivers the new size.
            if (m.width != m_mode.width) {
                m_mode = m;
                m_nextFrame = m_fnNow();
                m_wake.notify_all();
            }
            return true;
        }
    }
    return false;
}
