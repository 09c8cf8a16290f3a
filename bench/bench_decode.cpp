// Decode throughput of the live picture path: an undecoded stream fed as fast
// as the pipeline takes it through the USB camera's decode loop and decoders
// (1 and 4 per width) into the frame handler and the picture area, beside
// plain single-threaded libavcodec + swscale on the same frames. Also prints
// the GUI thread's longest stall while the streams run.

#include "AppFolder.h"
#include "FrameForm.h"
#include "ThreaFFmpeg.h"
#include "UVCCamera.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace {

constexpr int kSeconds = 3;

// A microscope-like scene: gradients, a grid, discs and some sensor noise, so
// that the JPEG carries as much detail as a camera's would.
cv::Mat scene(int width, int height)
{
    cv::Mat rgb(height, width, CV_8UC3);
    for (int y = 0; y < height; ++y) {
        auto* row = rgb.ptr<cv::Vec3b>(y);
        for (int x = 0; x < width; ++x)
            row[x] = cv::Vec3b(uchar(60 + 120 * x / width), uchar(80 + 100 * y / height), uchar(140));
    }
    for (int x = 0; x < width; x += width / 48)
        cv::line(rgb, {x, 0}, {x, height - 1}, cv::Scalar(20, 20, 20), 2);
    for (int y = 0; y < height; y += height / 27)
        cv::line(rgb, {0, y}, {width - 1, y}, cv::Scalar(20, 20, 20), 2);
    for (int i = 0; i < 40; ++i)
        cv::circle(rgb, {(i * 97) % width, (i * 61) % height}, height / 20 + i, cv::Scalar(230, 200, 40), 3);
    cv::Mat noise(rgb.size(), CV_8UC3);
    cv::randn(noise, cv::Scalar::all(0), cv::Scalar::all(6));
    cv::add(rgb, noise, rgb);
    return rgb;
}

QByteArray convert(const cv::Mat& rgb, AVPixelFormat format)
{
    QByteArray out(av_image_get_buffer_size(format, rgb.cols, rgb.rows, 1), '\0');
    uint8_t* dst[4] = {};
    int dstStride[4] = {};
    av_image_fill_arrays(dst, dstStride, reinterpret_cast<uint8_t*>(out.data()), format, rgb.cols, rgb.rows, 1);
    SwsContext* sws = sws_getContext(rgb.cols, rgb.rows, AV_PIX_FMT_RGB24, rgb.cols, rgb.rows, format, SWS_BICUBIC,
                                     nullptr, nullptr, nullptr);
    // sws_scale reads four planes and strides whatever the format.
    const uint8_t* src[4] = {rgb.data, nullptr, nullptr, nullptr};
    const int srcStride[4] = {int(rgb.step), 0, 0, 0};
    sws_scale(sws, src, srcStride, 0, rgb.rows, dst, dstStride);
    sws_freeContext(sws);
    return out;
}

// One frame with FFmpeg's MJPEG encoder at 4:2:2, at the quality of a UVC camera.
QByteArray encodeMjpeg(const cv::Mat& rgb)
{
    const QByteArray yuv = convert(rgb, AV_PIX_FMT_YUVJ422P);
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    ctx->width = rgb.cols;
    ctx->height = rgb.rows;
    ctx->pix_fmt = AV_PIX_FMT_YUVJ422P;
    ctx->time_base = {1, 30};
    ctx->flags |= AV_CODEC_FLAG_QSCALE;
    ctx->global_quality = FF_QP2LAMBDA * 4;
    QByteArray out;
    if (avcodec_open2(ctx, codec, nullptr) >= 0) {
        AVFrame* frame = av_frame_alloc();
        frame->format = ctx->pix_fmt;
        frame->width = ctx->width;
        frame->height = ctx->height;
        frame->quality = ctx->global_quality;
        av_image_fill_arrays(frame->data, frame->linesize, reinterpret_cast<const uint8_t*>(yuv.constData()),
                             ctx->pix_fmt, ctx->width, ctx->height, 1);
        AVPacket* packet = av_packet_alloc();
        if (avcodec_send_frame(ctx, frame) >= 0 && avcodec_receive_packet(ctx, packet) >= 0)
            out = QByteArray(reinterpret_cast<const char*>(packet->data), packet->size);
        av_packet_free(&packet);
        av_frame_free(&frame);
    }
    avcodec_free_context(&ctx);
    return out;
}

// Hands out the same undecoded frame at once, every time.
class StreamDevice : public CaptureDevice
{
public:
    explicit StreamDevice(QByteArray frame)
        : m_frame(std::move(frame))
    {
    }
    bool open(int) override { return true; }
    bool isOpened() const override { return true; }
    bool set(int, double) override { return true; }
    double get(int) override { return 0.0; }
    bool readRawFrame(std::uint8_t* buffer, std::size_t capacity, int& length) override
    {
        length = int(std::min(capacity, std::size_t(m_frame.size())));
        std::memcpy(buffer, m_frame.constData(), std::size_t(length));
        return true;
    }
    void release() override {}

private:
    const QByteArray m_frame;
};

class BenchCamera : public UVCCamera
{
public:
    BenchCamera(const QString& type, QObject* parent)
        : UVCCamera(parent)
        , m_strType(type)
    {
    }
    QString typeName() override { return m_strType; }
    void open(int width, int height) { openDevice(0, width, height, false, 0); }

private:
    QString m_strType;
};

// The GUI thread goes on painting and ticking meanwhile.
void runEventLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Frames per second through the camera's own decode loop and decoders.
double pipelineFps(FrameForm* frameForm, const QString& type, const QByteArray& frame, int width, int height,
                   int decoders)
{
    UVCCamera::setCaptureFactory([frame]() -> std::unique_ptr<CaptureDevice> {
        return std::make_unique<StreamDevice>(frame);
    });
    auto* camera = new BenchCamera(type, frameForm);
    camera->open(width, height);
    UVCCamera::setCaptureFactory(nullptr);
    camera->m_bPlaying.store(false);  // the loop idles until the limit is set
    camera->startCapture();
    camera->decoder()->setDecoderLimit(decoders);
    camera->m_bPlaying.store(true);

    // Warm-up: the decoders are created and set up.
    runEventLoop(500);
    const int startFrames = camera->decoder()->framesRead();
    QElapsedTimer clock;
    clock.start();
    runEventLoop(kSeconds * 1000);
    camera->m_bPlaying.store(false);
    const int frames = camera->decoder()->framesRead() - startFrames;
    const double secs = double(clock.elapsed()) / 1000.0;
    delete camera;  // waits for the frames under way
    return double(frames) / secs;
}

// The same frames decoded and converted one after another on one thread.
double referenceFps(const QByteArray& frame, AVPixelFormat rawFormat, int width, int height)
{
    std::vector<uint8_t> buffer(std::size_t(frame.size()) + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    std::memcpy(buffer.data(), frame.constData(), std::size_t(frame.size()));
    std::vector<uint8_t> rgb(std::size_t(width) * std::size_t(height) * 3);
    uint8_t* dst[1] = {rgb.data()};
    const int dstStride[1] = {width * 3};

    AVCodecContext* ctx = nullptr;
    if (rawFormat == AV_PIX_FMT_NONE) {
        const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MJPEG);
        ctx = avcodec_alloc_context3(codec);
        ctx->thread_count = 1;
        avcodec_open2(ctx, codec, nullptr);
    }
    AVPacket* packet = av_packet_alloc();
    AVFrame* decoded = av_frame_alloc();
    SwsContext* sws = nullptr;
    int frames = 0;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kSeconds * 1000) {
        if (ctx) {
            packet->data = buffer.data();
            packet->size = frame.size();
            if (avcodec_send_packet(ctx, packet) < 0)
                break;
            while (avcodec_receive_frame(ctx, decoded) == 0) {
                sws = sws_getCachedContext(sws, decoded->width, decoded->height, AVPixelFormat(decoded->format),
                                           width, height, AV_PIX_FMT_RGB24, SWS_BICUBIC, nullptr, nullptr, nullptr);
                sws_scale(sws, decoded->data, decoded->linesize, 0, decoded->height, dst, dstStride);
                av_frame_unref(decoded);
                ++frames;
            }
        } else {
            uint8_t* src[4] = {};
            int srcStride[4] = {};
            av_image_fill_arrays(src, srcStride, buffer.data(), rawFormat, width, height, 1);
            sws = sws_getCachedContext(sws, width, height, rawFormat, width, height, AV_PIX_FMT_RGB24, SWS_BICUBIC,
                                       nullptr, nullptr, nullptr);
            sws_scale(sws, src, srcStride, 0, height, dst, dstStride);
            ++frames;
        }
    }
    const double secs = double(clock.elapsed()) / 1000.0;
    sws_freeContext(sws);
    av_frame_free(&decoded);
    av_packet_free(&packet);
    avcodec_free_context(&ctx);
    return double(frames) / secs;
}

} // namespace

int main(int argc, char** argv)
{
    // The picture area starts the hub, whose history and export folders go
    // into the data folder: one of its own, made the working folder as the
    // program's main does, so nothing is left where the benchmark started.
    QTemporaryDir home;
    qputenv("ZELTORA_HOME", QFile::encodeName(home.path()));
    QApplication app(argc, argv);
    QString error;
    if (!home.isValid() || !prepareAppFolder(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(home.isValid() ? error : home.errorString()));
        return 1;
    }
    av_log_set_level(AV_LOG_ERROR);

    // The picture area as the program shows it, repainting every 35 ms.
    QWidget view;
    view.resize(1280, 720);
    auto* frameForm = new FrameForm(&view);
    frameForm->resize(1280, 720);
    view.show();

    // The GUI thread's longest gap between two 2 ms ticks.
    qint64 longestStall = 0;
    QElapsedTimer tick;
    tick.start();
    QTimer stallTimer;
    stallTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&stallTimer, &QTimer::timeout, [&] {
        longestStall = std::max(longestStall, tick.restart());
    });
    stallTimer.start(2);

    std::printf("decode throughput, frames/s, %d s per figure, %d threads available\n", kSeconds,
                QThread::idealThreadCount());
    struct Stream
    {
        const char* name;
        QString type;
        int width;
        int height;
        AVPixelFormat raw;  // AV_PIX_FMT_NONE: MJPEG
    };
    const Stream streams[] = {
        {"1920x1080 MJPEG 4:2:2", QStringLiteral("UVCCamera_Q33"), 1920, 1080, AV_PIX_FMT_NONE},
        {"1920x1080 YUYV", QStringLiteral("UVCCamera_Q71"), 1920, 1080, AV_PIX_FMT_YUYV422},
        {"3840x2160 MJPEG 4:2:2", QStringLiteral("UVCCamera_Q73"), 3840, 2160, AV_PIX_FMT_NONE},
    };
    double speedup4k = 0.0;
    qint64 overallStall = 0;
    for (const Stream& s : streams) {
        const cv::Mat rgb = scene(s.width, s.height);
        const QByteArray frame = s.raw == AV_PIX_FMT_NONE ? encodeMjpeg(rgb) : convert(rgb, s.raw);
        if (frame.isEmpty()) {
            std::printf("%s: could not build the stream\n", s.name);
            return 1;
        }
        const double reference = referenceFps(frame, s.raw, s.width, s.height);
        tick.restart();
        longestStall = 0;
        const double one = pipelineFps(frameForm, s.type, frame, s.width, s.height, 1);
        const double four = pipelineFps(frameForm, s.type, frame, s.width, s.height, 4);
        std::printf("%-22s %7.1f KiB/frame  reference %7.1f  1 decoder %7.1f  4 decoders %7.1f  (GUI stall %lld ms)\n",
                    s.name, double(frame.size()) / 1024.0, reference, one, four, static_cast<long long>(longestStall));
        overallStall = std::max(overallStall, longestStall);
        if (s.width == 3840)
            speedup4k = reference > 0.0 ? four / reference : 0.0;
    }
    std::printf("GUI thread longest stall while streaming: %lld ms\n", static_cast<long long>(overallStall));
    std::printf("speedup 4 decoders vs reference: %.2f\n", speedup4k);
    return 0;
}
