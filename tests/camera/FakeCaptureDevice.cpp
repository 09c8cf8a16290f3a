/*
 * Builds a test picture of four vertical colour bands with OpenCV and encodes it as MJPEG through
 * imencode, or as YUYV 4:2:2 or NV12 through swscale, then serves it through the CaptureDevice
 * calls. The constructor encodes one frame, and reads copy that cached frame. A width or height
 * write re-encodes it. A frame from queueFrames is delivered before the cached frame, and each
 * queued frame is used once. One mutex guards the frame, size, properties, write log and queue.
 * The flags and counters are atomics read without it. Property values and reads only take effect
 * after a successful open.
 */
#include "FakeCaptureDevice.h"

#include <QThread>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" {
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace {

cv::Mat patternRgb(int width, int height)
{
    cv::Mat rgb(height, width, CV_8UC3);
    for (int band = 0; band < 4; ++band) {
        const QColor c = FakeCaptureDevice::bandColour(band);
        // Integer division makes the bands tile the width exactly: for width 10 the bounds are 0,
        // 2, 5, 7, 10, giving widths 2, 3, 2, 3.
        const int x0 = width * band / 4;
        const int x1 = width * (band + 1) / 4;
        rgb(cv::Rect(x0, 0, x1 - x0, height)).setTo(cv::Scalar(c.red(), c.green(), c.blue()));
    }
    return rgb;
}

QByteArray convertRgb(const cv::Mat& rgb, AVPixelFormat format)
{
    const int w = rgb.cols;
    const int h = rgb.rows;
    // Alignment 1 packs the planes with no padding, so a 640x480 frame is 614400 bytes for YUYV
    // and 460800 for NV12.
    QByteArray out(av_image_get_buffer_size(format, w, h, 1), '\0');
    uint8_t* dst[4] = {};
    int dstStride[4] = {};
    av_image_fill_arrays(dst, dstStride, reinterpret_cast<uint8_t*>(out.data()), format, w, h, 1);
    // Source and destination have the same size, so the context only converts colour. It is made
    // and freed on every call.
    SwsContext* ctx = sws_getContext(w, h, AV_PIX_FMT_RGB24, w, h, format, SWS_BICUBIC, nullptr, nullptr, nullptr);
    // sws_scale reads four planes and strides whatever the format.
    const uint8_t* src[4] = {rgb.data, nullptr, nullptr, nullptr};
    // The Mat's own step is used as the stride, so any row padding in the source is honoured.
    const int srcStride[4] = {int(rgb.step), 0, 0, 0};
    sws_scale(ctx, src, srcStride, 0, h, dst, dstStride);
    sws_freeContext(ctx);
    return out;
}

} // namespace

FakeCaptureDevice::FakeCaptureDevice(Format format, int width, int height, int intervalMs)
    : m_nIntervalMs(intervalMs)
    , m_format(format)
    , m_size(width, height)
{
    m_frame = encode(width, height);
}

QColor FakeCaptureDevice::bandColour(int band)
{
    // The clamp maps an out-of-range index to the nearest band: -1 gives red and 5 gives white.
    static const QColor colours[4] = {QColor(220, 30, 30), QColor(30, 200, 40), QColor(30, 40, 210),
                                      QColor(235, 235, 235)};
    return colours[std::clamp(band, 0, 3)];
}

bool FakeCaptureDevice::showsBands(const uchar* rgb888, int width, int height, int bytesPerLine, int tolerance)
{
    for (int band = 0; band < 4; ++band) {
        const QColor c = bandColour(band);
        // Samples each band's centre, away from the borders where chroma subsampling and JPEG
        // blend neighbours. For width 640 that is x = 80, 240, 400, 560.
        const int x = width * (2 * band + 1) / 8;
        for (int y : {height / 4, 3 * height / 4}) {
            // The values are widened to size_t before multiplying, so a large row offset cannot
            // overflow int.
            const uchar* p = rgb888 + std::size_t(y) * std::size_t(bytesPerLine) + std::size_t(x) * 3;
            if (std::abs(p[0] - c.red()) > tolerance || std::abs(p[1] - c.green()) > tolerance
                || std::abs(p[2] - c.blue()) > tolerance)
                return false;
        }
    }
    return true;
}

QByteArray FakeCaptureDevice::encode(int width, int height) const
{
    const cv::Mat rgb = patternRgb(width, height);
    switch (m_format) {
    case Format::Mjpeg: {
        cv::Mat bgr;
        // imencode expects BGR order. Without this swap, the decoded red and blue bands would
        // trade places.
        cv::cvtColor(rgb, bgr, cv::COLOR_RGB2BGR);
        std::vector<uchar> jpeg;
        cv::imencode(".jpg", bgr, jpeg, {cv::IMWRITE_JPEG_QUALITY, 90});
        return QByteArray(reinterpret_cast<const char*>(jpeg.data()), int(jpeg.size()));
    }
    case Format::Yuyv:
        return convertRgb(rgb, AV_PIX_FMT_YUYV422);
    case Format::Nv12:
        return convertRgb(rgb, AV_PIX_FMT_NV12);
    }
    // Reached only if m_format holds a value outside the enum, and the result is then an empty
    // frame.
    return QByteArray();
}

bool FakeCaptureDevice::open(int index)
{
    m_nOpenedIndex.store(index);
    // The index is recorded even when the open fails. The open succeeds only while m_bOpenable is
    // set.
    m_bOpened.store(m_bOpenable.load());
    return m_bOpened.load();
}

bool FakeCaptureDevice::set(int property, double value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Logged before the open check, so writes made while closed still show in writes(), though
    // they return false and store nothing.
    m_listWrites.append(qMakePair(property, value));
    if (!m_bOpened.load())
        return false;
    m_mapProperties[property] = value;
    // A new size takes effect with the next frame, as on a real device.
    if (property == FrameWidth || property == FrameHeight) {
        // One dimension changes per call: at 640x480, FrameWidth 1280 gives 1280x480, then
        // FrameHeight 720 gives 1280x720. An unchanged or non-positive size keeps the old frame.
        const QSize size(property == FrameWidth ? int(value) : m_size.width(),
                         property == FrameHeight ? int(value) : m_size.height());
        if (size != m_size && size.width() > 0 && size.height() > 0) {
            m_size = size;
            m_frame = encode(size.width(), size.height());
        }
    }
    return true;
}

double FakeCaptureDevice::get(int property)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bOpened.load() ? m_mapProperties.value(property, 0.0) : 0.0;
}

bool FakeCaptureDevice::readRawFrame(std::uint8_t* buffer, std::size_t capacity, int& length)
{
    // Cleared first, so every false return reports zero bytes.
    length = 0;
    // No pacing is no sleep at all: even a zero sleep gives the thread up, and
    // a busy machine may be slow to give it back, which is pacing after all.
    if (const int ms = m_nIntervalMs.load(); ms > 0)
        QThread::msleep(ms);
    // Checked after the sleep, so a failing device keeps its pace.
    if (!m_bOpened.load() || m_bFailing.load())
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    const QByteArray frame = m_listQueued.isEmpty() ? m_frame : m_listQueued.takeFirst();
    const std::size_t n = std::min(capacity, std::size_t(frame.size()));
    std::memcpy(buffer, frame.constData(), n);
    length = int(n);
    // This delay runs with the mutex held, so set, queueFrames and the other locked calls wait
    // through it.
    if (const int ms = m_nCopyMs.load(); ms > 0)
        QThread::msleep(ms);
    // Counts every read that reached the copy, even one whose frame was empty and so returns
    // false.
    ++m_nReads;
    return length > 0;
}

void FakeCaptureDevice::queueFrames(const QList<QByteArray>& frames)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_listQueued.append(frames);
}

int FakeCaptureDevice::queuedLeft() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_listQueued.size();
}

QList<QPair<int, double>> FakeCaptureDevice::writes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_listWrites;
}
