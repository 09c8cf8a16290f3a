#pragma once

#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>

// What each USB model streams: its native sizes, the undecoded format the
// decoder expects for it, and the frame rate it runs at. Shared by the V4L2
// backend (format forced per model) and the virtual camera (emulation).
enum class RawFormat { Mjpeg, Yuyv, Nv12 };

struct CaptureMode
{
    int width = 0;
    int height = 0;
    RawFormat format = RawFormat::Mjpeg;
    double fps = 30.0;
};

// Native modes of a designation, the first being the one it opens at; empty
// for an unknown designation.
QList<CaptureMode> captureModesFor(const QString& designation);
// The format the decoder expects for the model: YUYV for Q71, Q75 and Q71LZ,
// NV12 for Q57, MJPEG for every other or unknown designation.
RawFormat rawFormatFor(const QString& designation);
// Every model but Q31 keeps its image settings in registers reached through
// properties 11, 12, 32 and 33.
bool isRegisterModel(const QString& designation);

// OpenCV / V4L2 four-character code of a format, and back (false when unknown).
std::uint32_t fourccOf(RawFormat format);
bool formatOfFourcc(std::uint32_t fourcc, RawFormat& format);
constexpr std::uint32_t makeFourcc(char a, char b, char c, char d)
{
    return std::uint32_t(std::uint8_t(a)) | (std::uint32_t(std::uint8_t(b)) << 8)
           | (std::uint32_t(std::uint8_t(c)) << 16) | (std::uint32_t(std::uint8_t(d)) << 24);
}
// Exact size of an uncompressed frame; 0 for MJPEG, whose size varies.
std::size_t rawFrameBytes(RawFormat format, int width, int height);
const char* formatName(RawFormat format);
