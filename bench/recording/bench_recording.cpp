// bench_recording [--camera] [FOLDER]
//
// --camera: the recording as the program makes it. The virtual Q71 at
// 3840 x 2160 (YUYV, 25 frames a second) runs through UVCCamera, its decoders
// and frame path into a picture area (offscreen unless a display is set); the
// process's CPU time is measured for 5 s of live picture, then for 20 s of
// recording started and stopped through the camera's startRecord and
// stopRecord. Prints "live cpu-s per second: X", "recording cpu-s per second:
// Y" (the CPU while recording, less X), then last "recorded seconds vs wall
// seconds: R": the file's length as libavformat reads it, every picture
// decoded, over the time from startRecord to stopRecord.
//
// Without --camera: the recorder alone. One thread hands 3840 x 2160 RGB
// frames over through ThreadVideo::setFrameMat at 25 frames a second for
// 20 s, then the same frames as a camera's shared frames through setLiveFrame
// for 10 s. Prints p50/p99 of the setters, of one picture's conversion and of
// one encode, then the two files' lengths over their wall times.
//
// The files are kept in FOLDER when given, else removed with the temporary
// data folder the benchmark runs in.
#include "AppFolder.h"
#include "CaptureDevices.h"
#include "FrameForm.h"
#include "LiveFrame.h"
#include "SegmentWriter.h"
#include "TargetPicture.h"
#include "ThreadVideo.h"
#include "UVCCamera.h"
#include "UsbCameraFactory.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <opencv2/imgproc.hpp>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
}

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int kRecordMs = 20000;
constexpr int kSharedRecordMs = 10000;
constexpr int kLiveMs = 5000;
constexpr int kFeedPeriodUs = 40000;

using Clock = std::chrono::steady_clock;

struct Spread
{
    double p50 = 0;
    double p99 = 0;
};

Spread spread(std::vector<double> ms)
{
    if (ms.empty())
        return {};
    std::sort(ms.begin(), ms.end());
    const auto at = [&](double q) { return ms[std::min(ms.size() - 1, std::size_t(q * double(ms.size())))]; };
    return {at(0.50), at(0.99)};
}

double msSince(const Clock::time_point& start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Runs the event loop for ms: the picture area paints, the camera's queued
// calls arrive.
void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until done() or ms passed; whether done() came true.
bool spinUntil(const std::function<bool()>& done, int ms)
{
    const Clock::time_point start = Clock::now();
    while (!done()) {
        if (msSince(start) > ms)
            return false;
        spin(10);
    }
    return true;
}

// A file as a player finds it: its length, and its pictures, every one decoded.
struct ReadBack
{
    bool opened = false;
    double seconds = 0;
    int packets = 0;
    int decoded = 0;
    int width = 0;
    int height = 0;
};

ReadBack readBack(const QString& file)
{
    ReadBack r;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, file.toUtf8().constData(), nullptr, nullptr) < 0)
        return r;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    const int index = avformat_find_stream_info(format, nullptr) >= 0
        ? av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0)
        : -1;
    const AVCodec* decoder = index >= 0 ? avcodec_find_decoder(format->streams[index]->codecpar->codec_id) : nullptr;
    codec = decoder ? avcodec_alloc_context3(decoder) : nullptr;
    if (codec && avcodec_parameters_to_context(codec, format->streams[index]->codecpar) >= 0
        && avcodec_open2(codec, decoder, nullptr) >= 0) {
        r.opened = true;
        r.width = codec->width;
        r.height = codec->height;
        if (format->duration != AV_NOPTS_VALUE)
            r.seconds = double(format->duration) / AV_TIME_BASE;
        const auto receive = [&] {
            while (avcodec_receive_frame(codec, frame) == 0) {
                ++r.decoded;
                av_frame_unref(frame);
            }
        };
        while (av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == index) {
                ++r.packets;
                avcodec_send_packet(codec, packet);
                receive();
            }
            av_packet_unref(packet);
        }
        avcodec_send_packet(codec, nullptr);
        receive();
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
    return r;
}

void printReadBack(const char* what, const ReadBack& r, double wall)
{
    std::printf("%s: %s%d x %d, %d pictures, %d decoded, %.3f s in %.3f s of wall time\n", what,
                r.opened ? "" : "(does not open) ", r.width, r.height, r.packets, r.decoded, r.seconds, wall);
}

// --- The recording as the program makes it ---------------------------------

int benchCamera(const QString& folder)
{
    QSettings(QStringLiteral("./OtherSet.ini"), QSettings::IniFormat).setValue(QStringLiteral("Resolution"), 0);
    qputenv("ZELTORA_VIRTUAL_CAMERA", "Q71");
    UVCCamera::setCaptureFactory(&createCaptureDevice);
    UVCCamera::setRecorderFactory([]() -> VideoRecorder* { return new ThreadVideo; });
    const QList<CaptureDeviceInfo> devices = CaptureDevices().devices();
    int index = -1;
    for (int i = 0; i < devices.size(); ++i) {
        if (devices[i].backend == CaptureDeviceInfo::Backend::Virtual)
            index = i;
    }
    if (index < 0) {
        std::fprintf(stderr, "bench_recording: no virtual Q71\n");
        return 1;
    }
    // The picture area at the size it has in a 1920 x 1080 window.
    QWidget view;
    view.resize(1600, 900);
    auto* frameForm = new FrameForm(&view);
    frameForm->resize(1600, 900);
    view.show();
    std::unique_ptr<UVCCamera> camera(createUsbCamera(QStringLiteral("Q71"), index, frameForm));
    if (!camera) {
        std::fprintf(stderr, "bench_recording: the virtual Q71 does not open\n");
        return 1;
    }
    camera->startCapture();
    if (!spinUntil([&] { return camera->getFps() > 20.0f; }, 20000)) {
        std::fprintf(stderr, "bench_recording: no live picture\n");
        return 1;
    }
    // The decoders settle, then the live picture alone.
    spin(2000);
    double cpu = cpuSeconds();
    Clock::time_point start = Clock::now();
    spin(kLiveMs);
    const double live = (cpuSeconds() - cpu) / (msSince(start) / 1000);
    const float liveFps = camera->getFps();

    const QString path = folder + QStringLiteral("/bench_camera");
    QFile::remove(ThreadVideo::segmentFileName(path, 0));
    cpu = cpuSeconds();
    start = Clock::now();
    if (!camera->startRecord(path)) {
        std::fprintf(stderr, "bench_recording: the recording was refused in %s\n", qPrintable(folder));
        return 1;
    }
    spin(kRecordMs);
    camera->stopRecord();
    const double wall = msSince(start) / 1000;
    const double recording = (cpuSeconds() - cpu) / wall - live;
    const float recordingFps = camera->getFps();
    if (!spinUntil([&] { return !camera->hasRecorder(); }, 60000)) {
        std::fprintf(stderr, "bench_recording: the recorder did not end\n");
        return 1;
    }
    const QSize size = camera->getFrameSize();
    camera->stopCapture();
    camera.reset();

    const ReadBack r = readBack(ThreadVideo::segmentFileName(path, 0));
    std::printf("virtual Q71, %d x %d YUYV: %.1f frames a second shown live, %.1f while recording\n",
                size.width(), size.height(), liveFps, recordingFps);
    printReadBack("file", r, wall);
    std::printf("live cpu-s per second: %.3f\n", live);
    std::printf("recording cpu-s per second: %.3f\n", recording);
    std::printf("recorded seconds vs wall seconds: %.3f\n", r.decoded == r.packets ? r.seconds / wall : 0.0);
    return r.opened && r.decoded == r.packets ? 0 : 1;
}

// --- The recorder alone ----------------------------------------------------

// The specimen in R, G, B, shifted a little per picture so the encoder has motion to code.
std::vector<cv::Mat> pictures(int width, int height, int count)
{
    cv::Mat rgb;
    cv::cvtColor(specimen::render(width, height), rgb, cv::COLOR_BGR2RGB);
    std::vector<cv::Mat> out;
    for (int i = 0; i < count; ++i) {
        cv::Mat shifted;
        const cv::Mat move = (cv::Mat_<double>(2, 3) << 1, 0, i * 7, 0, 1, i * 3);
        cv::warpAffine(rgb, shifted, move, rgb.size(), cv::INTER_NEAREST, cv::BORDER_REPLICATE);
        out.push_back(shifted);
    }
    return out;
}

// The setter alone on a recorder that does not run, and the loop's
// conversion of what it handed over.
void setterAlone(const std::vector<cv::Mat>& frames, int calls, Spread* set, Spread* convert)
{
    ThreadVideo recorder;
    recorder.reserveFrames(QSize(frames.front().cols, frames.front().rows));
    std::vector<double> setMs;
    std::vector<double> convertMs;
    for (int i = 0; i < calls; ++i) {
        Clock::time_point start = Clock::now();
        recorder.setFrameMat(frames[std::size_t(i) % frames.size()]);
        setMs.push_back(msSince(start));
        start = Clock::now();
        recorder.takeNewestFrame();
        convertMs.push_back(msSince(start));
    }
    *set = spread(setMs);
    *convert = spread(convertMs);
}

// One encode of a 1920 x 1080 picture as the recorder writes it.
Spread encodes(const QString& file, const std::vector<cv::Mat>& frames, int calls)
{
    ThreadVideo converter;
    SegmentWriter writer;
    if (!writer.open(file, ThreadVideo::kWidth, ThreadVideo::kHeight, 30))
        return {};
    std::vector<double> ms;
    for (int i = 0; i < calls; ++i) {
        converter.setFrameMat(frames[std::size_t(i) % frames.size()]);
        converter.takeNewestFrame();
        AVFrame* picture = const_cast<AVFrame*>(converter.pictureToWrite());
        const Clock::time_point start = Clock::now();
        writer.write(picture, i);
        ms.push_back(msSince(start));
    }
    writer.close(calls);
    return spread(ms);
}

// Frames of a camera's pool holding the pictures, made before the recording
// as a running stream has them.
std::vector<LiveFrameRef> sharedFrames(LiveFramePool& pool, const std::vector<cv::Mat>& rgb)
{
    std::vector<LiveFrameRef> out;
    for (const cv::Mat& picture : rgb) {
        LiveFrameRef frame = pool.take();
        if (!frame)
            break;
        QImage& image = frame->packed(picture.cols, picture.rows, false, LiveFrame::nextNumber());
        for (int y = 0; y < picture.rows; ++y)
            std::memcpy(image.scanLine(y), picture.ptr(y), std::size_t(picture.cols) * 3);
        out.push_back(std::move(frame));
    }
    return out;
}

struct Recording
{
    std::vector<double> setterMs;
    double wall = 0;
};

// The camera's frame path for ms: the recorder is armed at path (Record),
// frame i is handed over every 40 ms, and the first one starts the loop. The
// wall time runs from Record to the stop. False when the start was refused.
bool record(ThreadVideo& recorder, const QString& path, int ms, const std::function<void(std::size_t)>& give,
            Recording* r)
{
    r->setterMs.reserve(std::size_t(ms * 1000 / kFeedPeriodUs + 10));
    const Clock::time_point armed = Clock::now();
    if (!recorder.startRecord(path))
        return false;
    recorder.reserveFrames(QSize(3840, 2160));
    std::atomic<bool> feeding{true};
    std::thread feeder([&] {
        auto next = Clock::now();
        for (std::size_t i = 0; feeding.load(); ++i) {
            const auto start = Clock::now();
            give(i);
            r->setterMs.push_back(msSince(start));
            int waiting = -1;
            if (recorder.m_nState.compare_exchange_strong(waiting, 1))
                recorder.start(QThread::InheritPriority);
            next += std::chrono::microseconds(kFeedPeriodUs);
            std::this_thread::sleep_until(next);
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    recorder.askToStop();
    r->wall = std::chrono::duration<double>(Clock::now() - armed).count();
    feeding.store(false);
    feeder.join();
    recorder.wait();
    return true;
}

int benchRecorder(const QString& folder)
{
    const std::vector<cv::Mat> frames4k = pictures(3840, 2160, 6);
    const std::vector<cv::Mat> frames1080 = pictures(1920, 1080, 6);
    Spread set1080, convert1080, set4kAlone, convert4k;
    setterAlone(frames1080, 300, &set1080, &convert1080);
    setterAlone(frames4k, 100, &set4kAlone, &convert4k);
    const Spread encode = encodes(folder + QStringLiteral("/encodes.mp4"), frames1080, 150);

    ThreadVideo recorder;
    const QString path = folder + QStringLiteral("/bench_recording");
    QFile::remove(ThreadVideo::segmentFileName(path, 0));
    Recording copied;
    if (!record(recorder, path, kRecordMs, [&](std::size_t i) { recorder.setFrameMat(frames4k[i % frames4k.size()]); },
                &copied)) {
        std::fprintf(stderr, "bench_recording: not enough space in %s\n", qPrintable(folder));
        return 1;
    }
    const ReadBack copiedFile = readBack(ThreadVideo::segmentFileName(path, 0));

    // The USB camera's own path: its shared frames are kept, not copied.
    const std::shared_ptr<LiveFramePool> pool = LiveFramePool::create(int(frames4k.size()));
    const std::vector<LiveFrameRef> shared = sharedFrames(*pool, frames4k);
    ThreadVideo sharing;
    const QString sharedPath = folder + QStringLiteral("/bench_recording_shared");
    Recording sharedRecording;
    ReadBack sharedFile;
    if (!shared.empty()
        && record(sharing, sharedPath, kSharedRecordMs,
                  [&](std::size_t i) { sharing.setLiveFrame(shared[i % shared.size()]); }, &sharedRecording))
        sharedFile = readBack(ThreadVideo::segmentFileName(sharedPath, 0));

    const Spread setter4k = spread(copied.setterMs);
    const Spread setterShared = spread(sharedRecording.setterMs);
    std::printf("setFrameMat 4K ms: p50 %.2f p99 %.2f (%zu calls at 25 fps, recorder running)\n", setter4k.p50,
                setter4k.p99, copied.setterMs.size());
    std::printf("setFrameMat 4K ms, recorder idle: p50 %.2f p99 %.2f\n", set4kAlone.p50, set4kAlone.p99);
    std::printf("setLiveFrame 4K ms (the USB camera's shared frame): p50 %.3f p99 %.3f, recorder running\n",
                setterShared.p50, setterShared.p99);
    std::printf("setFrameMat 1080p ms: p50 %.2f p99 %.2f\n", set1080.p50, set1080.p99);
    std::printf("picture from RGB ms: 4K p50 %.2f p99 %.2f, 1080p p50 %.2f p99 %.2f\n", convert4k.p50, convert4k.p99,
                convert1080.p50, convert1080.p99);
    std::printf("encode 1080p ms: p50 %.2f p99 %.2f\n", encode.p50, encode.p99);
    printReadBack("file, copied frames", copiedFile, copied.wall);
    printReadBack("file, shared frames", sharedFile, sharedRecording.wall);
    std::printf("shared frames, recorded seconds vs wall seconds: %.3f\n",
                sharedRecording.wall > 0 ? sharedFile.seconds / sharedRecording.wall : 0.0);
    std::printf("recorded seconds vs wall seconds: %.3f\n", copied.wall > 0 ? copiedFile.seconds / copied.wall : 0.0);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // The picture area paints offscreen unless a display is asked for.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    bool camera = false;
    QString folder;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--camera"))
            camera = true;
        else
            folder = QDir(arg).absolutePath();
    }
    // A data folder of its own, made the working folder as the program does:
    // nothing is left where the benchmark was started.
    QTemporaryDir home;
    qputenv("ZELTORA_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    QString error;
    if (!home.isValid() || !prepareAppFolder(&error)) {
        std::fprintf(stderr, "bench_recording: no data folder: %s\n", qPrintable(error));
        return 1;
    }
    if (folder.isEmpty())
        folder = home.path();
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "bench_recording: cannot use %s\n", qPrintable(folder));
        return 1;
    }
    return camera ? benchCamera(folder) : benchRecorder(folder);
}
