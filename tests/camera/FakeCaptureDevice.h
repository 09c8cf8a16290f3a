#pragma once

#include "CaptureDevice.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSize>

#include <atomic>
#include <mutex>

// A capture device without hardware: delivers a known picture (four vertical
// bands, red, green, blue, white) as MJPEG, YUYV 4:2:2 or NV12 at a steady
// pace, records every property write, and can fail, vanish or slip in frames
// of the test's choice.
class FakeCaptureDevice : public CaptureDevice
{
public:
    enum class Format { Mjpeg, Yuyv, Nv12 };

    FakeCaptureDevice(Format format, int width, int height, int intervalMs = 10);

    static QColor bandColour(int band);
    // Whether a packed RGB24 picture shows the four bands (each band checked
    // at two rows, within tolerance).
    static bool showsBands(const uchar* rgb888, int width, int height, int bytesPerLine, int tolerance = 24);

    bool open(int index) override;
    bool isOpened() const override { return m_bOpened.load(); }
    bool set(int property, double value) override;
    double get(int property) override;
    bool readRawFrame(std::uint8_t* buffer, std::size_t capacity, int& length) override;
    void release() override { m_bOpened.store(false); }

    // The undecoded frame of the pattern at a size, in this device's format.
    QByteArray encode(int width, int height) const;
    // Delivered next, before the pattern frames resume.
    void queueFrames(const QList<QByteArray>& frames);
    int queuedLeft() const;
    QList<QPair<int, double>> writes() const;

    std::atomic<bool> m_bOpenable{true};
    std::atomic<bool> m_bFailing{false};
    std::atomic<int> m_nReads{0};
    std::atomic<int> m_nIntervalMs;
    // How long a read takes after its frame is there, as copying a large raw
    // frame does on a busy machine.
    std::atomic<int> m_nCopyMs{0};
    std::atomic<int> m_nOpenedIndex{-1};

private:
    const Format m_format;
    std::atomic<bool> m_bOpened{false};
    mutable std::mutex m_mutex;
    QByteArray m_frame;
    QSize m_size;
    QMap<int, double> m_mapProperties;
    QList<QPair<int, double>> m_listWrites;
    QList<QByteArray> m_listQueued;
};
