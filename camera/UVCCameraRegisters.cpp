// The register channel of UVCCamera: 8-bit commands on property 11, 12-bit
// commands on property 32, each read answered on a get after 1 ms.
#include "UVCCamera.h"

#include <QDebug>
#include <QThread>

#include <cmath>

namespace {

struct Field
{
    int property;
    int bits;  // width of the value field
    const char* name;
};

constexpr Field kField8{CaptureDevice::Contrast, 8, "8-bit"};
constexpr Field kField12{CaptureDevice::Backlight, 12, "12-bit"};
constexpr int kReadWaitMs = 1;

int marker(const Field& field) { return (1 << field.bits) - 1; }

// A command names one register: a multiple of the field size that fits the
// 16-bit control.
bool validCommand(const Field& field, int command)
{
    return command >= 0 && command <= 0xFFFF && (command & marker(field)) == 0;
}

QString hex(int value) { return QStringLiteral("0x%1").arg(value, 0, 16); }

bool writeField(CaptureDevice* capture, const Field& field, int command, int value)
{
    if (!validCommand(field, command) || value < 0 || value >= marker(field)) {
        qWarning() << "[Camera]" << field.name << "write refused: command" << hex(command) << "value" << value;
        return false;
    }
    if (!capture || !capture->isOpened()) {
        qWarning() << "[Camera]" << field.name << "write" << hex(command + value) << "without an open device";
        return false;
    }
    return capture->set(field.property, double(command + value));
}

// The answer holds the value in the field, and either nothing or the register
// number above it; anything else answers some other command or is noise.
bool readField(CaptureDevice* capture, const Field& field, int command, int& value)
{
    if (!validCommand(field, command)) {
        qWarning() << "[Camera]" << field.name << "read refused: command" << hex(command);
        return false;
    }
    if (!capture || !capture->isOpened()) {
        qWarning() << "[Camera]" << field.name << "read of" << hex(command) << "without an open device";
        return false;
    }
    capture->set(field.property, double(command + marker(field)));
    QThread::msleep(kReadWaitMs);
    const double answer = capture->get(field.property);
    if (!std::isfinite(answer) || answer < 0.0 || answer > 65535.0) {
        qWarning() << "[Camera]" << field.name << "read of" << hex(command) << "answered" << answer;
        return false;
    }
    const int whole = int(answer);
    const int high = whole >> field.bits;
    if (high != 0 && high != command >> field.bits) {
        qWarning() << "[Camera]" << field.name << "read of" << hex(command) << "answered" << hex(whole);
        return false;
    }
    value = whole & marker(field);
    return true;
}

} // namespace

bool UVCCamera::writeRegister8(int command, int value)
{
    return writeField(m_pCapture.get(), kField8, command, value);
}

bool UVCCamera::writeRegister12(int command, int value)
{
    return writeField(m_pCapture.get(), kField12, command, value);
}

bool UVCCamera::readRegister8(int command, int& value)
{
    return readField(m_pCapture.get(), kField8, command, value);
}

bool UVCCamera::readRegister12(int command, int& value)
{
    return readField(m_pCapture.get(), kField12, command, value);
}

int UVCCamera::readRegister8(int command)
{
    int value = -1;
    return readRegister8(command, value) ? value : -1;
}

int UVCCamera::readRegister12(int command)
{
    int value = -1;
    return readRegister12(command, value) ? value : -1;
}
