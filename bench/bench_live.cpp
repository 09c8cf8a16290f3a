// The live picture as a user runs it: the real capture loop, decoders,
// UVCCamera and FrameForm in the main window (1920 x 1080 screen) on the
// virtual Q73 (4K MJPEG) and Q71 (4K YUYV), fitted and at 70 % zoom, 10 s
// each. Prints the process's CPU time per frame shown and its peak memory,
// beside decoding and converting the same frames to RGB24 on one thread with
// the FFmpeg API alone; the pictures the picture area made of them; the GUI
// thread's longest stall; and the time from start to the main window shown
// against bench_live_bare, a separate program that shows one QWidget and
// links Qt Widgets alone, with the shared libraries each has loaded by then.
// Run it on an X server (xvfb-run -a -s "-screen 0 1920x1080x24").

#include "AppFolder.h"
#include "LoadedLibraries.h"
#include "CaptureDevices.h"
#include "FrameForm.h"
#include "GlobalApplication.h"
#include "Globals.h"
#include "MainWidget.h"
#include "MainWindow.h"
#include "MessagePassing.h"
#include "TargetPicture.h"
#include "ThreaFFmpeg.h"
#include "UVCCamera.h"

#include <QComboBox>
#include <QDesktopWidget>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace {

constexpr int kSeconds = 10;

double cpuSeconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

long statusKiB(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = key;
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0)
            return std::stol(line.substr(prefix.size()));
    }
    return 0;
}

long peakKiB() { return statusKiB("VmHWM:"); }

// The calling thread's time runnable but waiting for a processor, in ms
// (the second figure of the kernel's schedstat); 0 where it is not offered.
double queuedMs()
{
    std::ifstream stat("/proc/thread-self/schedstat");
    long long running = 0;
    long long queued = 0;
    stat >> running >> queued;
    return double(queued) / 1e6;
}

void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The GUI thread waits in its event loop as in the program, never spinning.
void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void waitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        spin(10);
}

// Plain FFmpeg on one thread: decode (MJPEG) and convert to RGB24 at full size.
double referenceMs(RawFormat format, int width, int height)
{
    const auto frame = specimen::frame(format, width, height);
    if (!frame || frame->empty())
        return 0.0;
    std::vector<std::uint8_t> rgb(std::size_t(width) * height * 3);
    uint8_t* dst[4] = {rgb.data()};
    int dstStride[4] = {width * 3};
    SwsContext* sws = nullptr;
    const int rounds = 40;
    double used = 0.0;
    if (format == RawFormat::Mjpeg) {
        const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MJPEG);
        AVCodecContext* ctx = avcodec_alloc_context3(codec);
        ctx->thread_count = 1;
        avcodec_open2(ctx, codec, nullptr);
        AVPacket* packet = av_packet_alloc();
        AVFrame* decoded = av_frame_alloc();
        std::vector<std::uint8_t> data(frame->size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
        std::copy(frame->begin(), frame->end(), data.begin());
        const double start = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        for (int i = 0; i < rounds; ++i) {
            packet->data = data.data();
            packet->size = int(frame->size());
            avcodec_send_packet(ctx, packet);
            while (avcodec_receive_frame(ctx, decoded) == 0) {
                sws = sws_getCachedContext(sws, decoded->width, decoded->height, AVPixelFormat(decoded->format),
                                           width, height, AV_PIX_FMT_RGB24, SWS_BICUBIC, nullptr, nullptr, nullptr);
                sws_scale(sws, decoded->data, decoded->linesize, 0, decoded->height, dst, dstStride);
                av_frame_unref(decoded);
            }
        }
        used = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - start;
        av_frame_free(&decoded);
        av_packet_free(&packet);
        avcodec_free_context(&ctx);
    } else {
        const AVPixelFormat source = format == RawFormat::Yuyv ? AV_PIX_FMT_YUYV422 : AV_PIX_FMT_NV12;
        uint8_t* src[4] = {};
        int srcStride[4] = {};
        av_image_fill_arrays(src, srcStride, frame->data(), source, width, height, 1);
        sws = sws_getContext(width, height, source, width, height, AV_PIX_FMT_RGB24, SWS_BICUBIC, nullptr, nullptr,
                             nullptr);
        const double start = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        for (int i = 0; i < rounds; ++i)
            sws_scale(sws, src, srcStride, 0, height, dst, dstStride);
        used = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - start;
    }
    sws_freeContext(sws);
    return used * 1000.0 / rounds;
}

struct LiveFigures
{
    double cpuMs = 0.0;
    int frames = 0;
    int pictures = 0;
    long peakKiB = 0;
    qint64 stallMs = 0;
    // Of the longest stall: the GUI thread's CPU time, its time runnable
    // without a processor (woken or preempted on a busy machine), and its
    // waits (it blocked: the X server's reply, or the next timer) and
    // preemptions. The rest of the stall it slept.
    double stallBusyMs = 0.0;
    double stallQueuedMs = 0.0;
    long stallWaits = 0;
    long stallPreempted = 0;
};

LiveFigures measureLive(MainWindow& window, int zoomIndex)
{
    MainWidget* main = window.mainWidget();
    auto* camera = dynamic_cast<UVCCamera*>(MessagePassing::instance()->camera());
    if (zoomIndex < 0)
        MessagePassing::instance()->emitBtnScaleOK();
    else
        main->findChild<QSlider*>(QStringLiteral("slider"))->setValue(zoomIndex);
    spin(2000); // settle: sizes, pool, caches

    qint64 stall = 0;
    double stallBusy = 0.0;
    double stallQueued = 0.0;
    long stallWaits = 0;
    long stallPreempted = 0;
    QElapsedTimer tick;
    tick.start();
    rusage before{};
    getrusage(RUSAGE_THREAD, &before);
    double cpuAtTick = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    double queuedAtTick = queuedMs();
    QTimer probe;
    probe.setInterval(5);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 late = tick.restart() - 5;
        const double cpu = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        const double queued = queuedMs();
        rusage now{};
        getrusage(RUSAGE_THREAD, &now);
        if (late > stall) {
            stall = late;
            stallBusy = (cpu - cpuAtTick) * 1000.0;
            stallQueued = queued - queuedAtTick;
            stallWaits = now.ru_nvcsw - before.ru_nvcsw;
            stallPreempted = now.ru_nivcsw - before.ru_nivcsw;
        }
        cpuAtTick = cpu;
        queuedAtTick = queued;
        before = now;
    });
    probe.start();
    resetPeak();
    const int readBefore = camera->decoder()->framesRead();
    const int madeBefore = window.frameForm()->picturesMade();
    const double cpuBefore = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    spin(kSeconds * 1000);
    LiveFigures f;
    f.frames = camera->decoder()->framesRead() - readBefore;
    f.pictures = window.frameForm()->picturesMade() - madeBefore;
    f.cpuMs = (cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpuBefore) * 1000.0 / std::max(1, f.frames);
    f.peakKiB = peakKiB();
    f.stallMs = stall;
    f.stallBusyMs = stallBusy;
    f.stallQueuedMs = stallQueued;
    f.stallWaits = stallWaits;
    f.stallPreempted = stallPreempted;
    probe.stop();
    return f;
}

bool openCamera(MainWindow& window, const QString& designation)
{
    MainWidget* main = window.mainWidget();
    waitFor([main] { return main->isVisible(); }, 5000);
    auto* combo = main->findChild<QComboBox*>(QStringLiteral("comboBox"));
    combo->setCurrentIndex(combo->findText(designation));
    if (combo->currentIndex() < 0)
        return false;
    auto* chooser = main->findChild<QWidget*>(QStringLiteral("deviceForm"));
    chooser->findChild<QToolButton*>(QStringLiteral("btnOpen"))->click();
    auto* camera = dynamic_cast<UVCCamera*>(MessagePassing::instance()->camera());
    if (!camera)
        return false;
    waitFor([camera] { return camera->decoder() && camera->decoder()->framesRead() > 5; }, 10000);
    return camera->decoder() && camera->decoder()->framesRead() > 5;
}

// The index of the zoom step nearest 70 %.
int zoomNear70(UVCCamera* camera)
{
    int best = 0;
    for (int i = 0; i < camera->m_listZoomScale.size(); ++i) {
        if (std::abs(camera->m_listZoomScale.at(i) - 0.7f) < std::abs(camera->m_listZoomScale.at(best) - 0.7f))
            best = i;
    }
    return best;
}

// Child: show the program's main window, say so with the number of shared
// libraries loaded, leave.
int startupChild(int argc, char** argv)
{
    useRasterOnly();
    GlobalApplication app(argc, argv);
    QString error;
    if (!prepareAppFolder(&error))
        return 1;
    installFontSubstitutions();
    MessagePassing::instance();
    const ResolutionChoice choice = resolutionForScreenWidth(QApplication::desktop()->screenGeometry(-1).width());
    g_nResolutionType = choice.sizeIndex;
    UVCCamera::setCaptureFactory(&createCaptureDevice);
    MainWindow window;
    waitFor([&] {
        return window.mainWidget()->isVisible() && window.windowHandle() && window.windowHandle()->isExposed();
    }, 10000);
    std::printf("shown %d\n", loadedLibraries());
    std::fflush(stdout);
    _exit(0);
}

struct Startup
{
    double ms = 0.0;
    int libraries = 0;
};

// The median of five starts of a program until it says "shown".
Startup startupOf(const QString& program, const QStringList& arguments, const QString& home,
                  const QByteArray& glIntegration)
{
    std::vector<double> times;
    Startup s;
    for (int i = 0; i < 5; ++i) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZELTORA_HOME"), home);
        // Bare Qt as it comes; the program sets its own platform choices.
        env.remove(QStringLiteral("QT_XCB_GL_INTEGRATION"));
        if (!glIntegration.isEmpty())
            env.insert(QStringLiteral("QT_XCB_GL_INTEGRATION"), QString::fromLocal8Bit(glIntegration));
        child.setProcessEnvironment(env);
        QElapsedTimer t;
        t.start();
        child.start(program, arguments);
        QByteArray said;
        while (child.waitForReadyRead(10000)) {
            said += child.readAllStandardOutput();
            if (said.contains('\n'))
                break;
        }
        times.push_back(double(t.nsecsElapsed()) / 1e6);
        const QList<QByteArray> words = said.trimmed().split(' ');
        if (words.size() == 2 && words.first() == "shown")
            s.libraries = words.last().toInt();
        child.waitForFinished(10000);
    }
    std::sort(times.begin(), times.end());
    s.ms = times[times.size() / 2];
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::string(argv[1]) == "--startup")
        return startupChild(argc, argv);

    QTemporaryDir home;
    qputenv("ZELTORA_HOME", home.path().toUtf8());
    qputenv("ZELTORA_VIRTUAL_CAMERA", "Q73,Q71");
    // The bare child below starts from the environment as it was.
    const QByteArray glIntegration = qgetenv("QT_XCB_GL_INTEGRATION");
    useRasterOnly();
    GlobalApplication app(argc, argv);
    QString error;
    if (!prepareAppFolder(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    installFontSubstitutions();

    const QString self = QCoreApplication::applicationFilePath();
    const QString bareQt = QCoreApplication::applicationDirPath() + QStringLiteral("/bench_live_bare");
    const Startup bare = startupOf(bareQt, {}, home.path(), glIntegration);
    const Startup program = startupOf(self, {QStringLiteral("--startup")}, home.path(), glIntegration);

    MessagePassing::instance();
    const ResolutionChoice choice = resolutionForScreenWidth(QApplication::desktop()->screenGeometry(-1).width());
    g_nResolutionType = choice.sizeIndex;
    QFont font = QApplication::font();
    font.setPixelSize(choice.fontPixelSize);
    QApplication::setFont(font);
    UVCCamera::setCaptureFactory(&createCaptureDevice);
    std::printf("screen %dx%d\n", QApplication::desktop()->screenGeometry(-1).width(),
                QApplication::desktop()->screenGeometry(-1).height());

    double worst = 0.0;
    qint64 worstStall = 0;
    long worstPeak = 0;
    struct Camera
    {
        const char* designation;
        RawFormat format;
    };
    for (const Camera& c : {Camera{"Q73", RawFormat::Mjpeg}, Camera{"Q71", RawFormat::Yuyv}}) {
        const double reference = referenceMs(c.format, 3840, 2160);
        MainWindow window;
        spin(500);
        const long before = statusKiB("VmRSS:");
        if (!openCamera(window, QString::fromLatin1(c.designation))) {
            std::printf("%s: the camera did not stream\n", c.designation);
            return 1;
        }
        auto* camera = dynamic_cast<UVCCamera*>(MessagePassing::instance()->camera());
        for (int zoom : {-1, zoomNear70(camera)}) {
            const LiveFigures f = measureLive(window, zoom);
            const QSize shown = window.frameForm()->size();
            std::printf("%s %s (picture %dx%d, %d frames in %d s, %d pictures made, %d decoders): cpu ms per frame: "
                        "%.2f reference: %.2f, longest GUI stall %lld ms (busy %.1f ms, queued %.1f ms, %ld waits, %ld preempted), peak memory %.0f MiB (before opening %.0f "
                        "MiB)\n",
                        c.designation, zoom < 0 ? "fit" : "70 %", shown.width(), shown.height(), f.frames, kSeconds,
                        f.pictures, camera->decoder()->decoderCount(camera->m_nWidth), f.cpuMs, reference,
                        static_cast<long long>(f.stallMs), f.stallBusyMs, f.stallQueuedMs, f.stallWaits, f.stallPreempted, double(f.peakKiB) / 1024.0, double(before) / 1024.0);
            std::fflush(stdout);
            worst = std::max(worst, reference > 0.0 ? f.cpuMs / reference : 0.0);
            worstStall = std::max(worstStall, f.stallMs);
            if (c.format == RawFormat::Mjpeg)
                worstPeak = std::max(worstPeak, f.peakKiB);
        }
        MessagePassing::instance()->setCamera(nullptr);
        spin(300);
    }
    std::printf("longest GUI stall: %lld ms\n", static_cast<long long>(worstStall));
    std::printf("peak memory streaming 4K MJPEG: %.0f MiB\n", double(worstPeak) / 1024.0);
    std::printf("start-up vs bare Qt: %.2f (%.0f ms vs %.0f ms; %d vs %d shared libraries loaded)\n",
                program.ms / bare.ms, program.ms, bare.ms, program.libraries, bare.libraries);
    std::printf("live cpu per frame vs decode reference: %.2f\n", worst);
    return 0;
}
