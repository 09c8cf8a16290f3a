/*
 * Maps model designations to their native modes and decoder formats, and converts between formats,
 * their four-character codes, names and frame sizes. Lookups compare designations exactly and
 * case-sensitively against one static table; an unknown designation gets no modes, no register
 * model status and the MJPEG format.
 */
#include "CaptureModes.h"

namespace {

struct ModelModes
{
    const char* designation;
    QList<CaptureMode> modes;
};

// Rates are nominal figures for the emulation; the 4K models run 5 below the
// rate their getFps reports at index 0.
const QList<ModelModes>& modelTable()
{
    static const QList<ModelModes> table = {
        {"Q31", {{1920, 1080, RawFormat::Mjpeg, 30.0}}},
        {"Q33", {{1920, 1080, RawFormat::Mjpeg, 30.0}}},
        {"Q41", {{4000, 3000, RawFormat::Mjpeg, 20.0}}},
        {"Q43", {{4096, 3072, RawFormat::Mjpeg, 20.0}}},
        {"Q47", {{4096, 4096, RawFormat::Mjpeg, 50.0}}},
        {"Q53", {{5472, 3648, RawFormat::Mjpeg, 50.0}}},
        {"Q57", {{2480, 2048, RawFormat::Nv12, 50.0}}},
        {"Q61", {{3072, 2048, RawFormat::Mjpeg, 50.0}}},
        {"Q71", {{3840, 2160, RawFormat::Yuyv, 25.0}, {1920, 1080, RawFormat::Yuyv, 30.0}}},
        {"Q71LZ", {{3840, 2160, RawFormat::Yuyv, 25.0}, {1920, 1080, RawFormat::Yuyv, 30.0}}},
        {"Q73", {{3840, 2160, RawFormat::Mjpeg, 25.0}, {1920, 1080, RawFormat::Mjpeg, 30.0}}},
        {"Q75", {{3840, 2160, RawFormat::Yuyv, 25.0}, {1920, 1080, RawFormat::Yuyv, 30.0}}},
    };
    return table;
}

} // namespace

QList<CaptureMode> captureModesFor(const QString& designation)
{
    // Linear scan with an exact match; the modes list is returned by value.
    for (const ModelModes& m : modelTable()) {
        if (designation == QLatin1String(m.designation))
            return m.modes;
    }
    return {};
}

RawFormat rawFormatFor(const QString& designation)
{
    if (designation == QLatin1String("Q71") || designation == QLatin1String("Q75")
        || designation == QLatin1String("Q71LZ"))
        return RawFormat::Yuyv;
    if (designation == QLatin1String("Q57"))
        return RawFormat::Nv12;
    return RawFormat::Mjpeg;
}

bool isRegisterModel(const QString& designation)
{
    // True only for designations with a table entry, apart from Q31.
    return !captureModesFor(designation).isEmpty() && designation != QLatin1String("Q31");
}

std::uint32_t fourccOf(RawFormat format)
{
    switch (format) {
    case RawFormat::Yuyv:
        return makeFourcc('Y', 'U', 'Y', 'V');
    case RawFormat::Nv12:
        return makeFourcc('N', 'V', '1', '2');
    case RawFormat::Mjpeg:
        // MJPEG breaks out to the final return, which also catches any other value.
        break;
    }
    return makeFourcc('M', 'J', 'P', 'G');
}

bool formatOfFourcc(std::uint32_t fourcc, RawFormat& format)
{
    // Each known format's code is compared in turn; on no match format is left untouched.
    for (RawFormat f : {RawFormat::Mjpeg, RawFormat::Yuyv, RawFormat::Nv12}) {
        if (fourccOf(f) == fourcc) {
            format = f;
            return true;
        }
    }
    return false;
}

std::size_t rawFrameBytes(RawFormat format, int width, int height)
{
    if (width <= 0 || height <= 0)
        return 0;
    // Widening before multiplying keeps large sizes from overflowing int. Example: 3840 x 2160
    // YUYV is 8294400 pixels times 2 = 16588800 bytes; 2480 x 2048 NV12 is 5079040 x 3 / 2 =
    // 7618560.
    const std::size_t pixels = std::size_t(width) * std::size_t(height);
    switch (format) {
    case RawFormat::Yuyv:
        return pixels * 2;
    case RawFormat::Nv12:
        return pixels * 3 / 2;
    case RawFormat::Mjpeg:
        break;
    }
    return 0;
}

const char* formatName(RawFormat format)
{
    switch (format) {
    case RawFormat::Yuyv:
        return "YUYV";
    case RawFormat::Nv12:
        return "NV12";
    case RawFormat::Mjpeg:
        break;
    }
    return "MJPEG";
}
