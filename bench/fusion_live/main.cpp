// The real-time fusion worker fed the virtual camera's focus scene through
// feedFrame from a thread paced like a decoder: 1920 x 1080 at 30 fps for ten
// seconds (one focus cycle up and back), then 3840 x 2160 at 25 fps. Each
// frame comes as a camera gives it: the decoded frame (YUV 4:2:0, shared from
// a frame pool) with its RGB picture; the 1080p run is repeated without the
// shared frame, which the gate then copies. The owner's side starts the
// fusion from the first frame and copies the shown picture every 33 ms, as the
// page does. Prints the 99th percentile of the time a frame spends in
// feedFrame (the camera waits that long), the frame buffers made and where,
// and the worker's time per fused frame (making its picture included); the
// last line is the 1080p fusion time.

#include "FocusScene.h"
#include "LiveFrame.h"
#include "ScaleContext.h"
#include "ThreadJingShenHigh.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace {

using Clock = std::chrono::steady_clock;

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

double percentile99(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(double(values.size()) * 0.99))];
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Run
{
    int width = 0;
    int height = 0;
    int fps = 0;
    int seconds = 0;
    bool shared = true;
};

struct Figures
{
    double gateP99Ms = 0.0;
    double gateMaxMs = 0.0;
    double gateCpuP99Ms = 0.0;
    double fusionMs = 0.0;
    int offered = 0;
    int fused = 0;
    int buffersBefore = 0; // made before the first frame, as attaching to a camera does
    int buffersAfter = 0;  // made in all, once the stream has ended
    int refused = 0;
};

Figures runOnce(const Run& run)
{
    // Each focus position rendered once, as a decoded frame in the pool and
    // the packed RGB picture the decoder makes of it.
    std::shared_ptr<LiveFramePool> pool = LiveFramePool::create(focusscene::kPositions);
    std::vector<LiveFrameRef> decoded;
    std::vector<cv::Mat> frames;
    ScaleContext toYuv;
    ScaleContext toRgb;
    for (int p = 0; p < focusscene::kPositions; ++p) {
        cv::Mat rgb;
        cv::cvtColor(focusscene::render(p, run.width, run.height).frame, rgb, cv::COLOR_BGR2RGB);
        LiveFrameRef frame = pool->take();
        frame->allocate(AV_PIX_FMT_YUV420P, run.width, run.height, LiveFrame::nextNumber());
        const std::uint8_t* source[4] = {rgb.data};
        const int stride[4] = {int(rgb.step[0])};
        sws_scale(toYuv.get(run.width, run.height, AV_PIX_FMT_RGB24, run.width, run.height, AV_PIX_FMT_YUV420P,
                            SWS_BICUBIC),
                  source, stride, 0, run.height, frame->filling()->data, frame->filling()->linesize);
        frame->toRgb(toRgb, rgb.data, int(rgb.step[0]), run.width, run.height);
        frames.push_back(rgb);
        decoded.push_back(run.shared ? frame : LiveFrameRef());
    }

    ThreadJingShenHigh worker;
    worker.prepareFrames(QSize(run.width, run.height), 1);
    const int buffersBefore = worker.buffersMade();
    worker.feedFrame(frames[0].data, run.width, run.height, decoded[0]);
    worker.fuseStack();

    const int total = run.fps * run.seconds;
    std::vector<double> gate;
    std::vector<double> gateCpu;
    gate.reserve(std::size_t(total));
    gateCpu.reserve(std::size_t(total));
    std::atomic<bool> done{false};
    std::thread decoder([&] {
        const auto start = Clock::now();
        const auto period = std::chrono::nanoseconds(1000000000LL / run.fps);
        for (int i = 0; i < total; ++i) {
            std::this_thread::sleep_until(start + period * i);
            const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
            const int position = focusscene::positionOfStep(int(elapsed.count() / focusscene::kStepMs));
            const cv::Mat& frame = frames[std::size_t(position)];
            const double c0 = threadCpuMs();
            const auto t0 = Clock::now();
            worker.feedFrame(frame.data, frame.cols, frame.rows, decoded[std::size_t(position)]);
            gate.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            gateCpu.push_back(threadCpuMs() - c0);
        }
        done.store(true);
    });
    // The page's display: a copy of the picture every 33 ms.
    while (!done.load()) {
        const cv::Mat shown = worker.displayImage();
        (void)shown;
        std::this_thread::sleep_for(std::chrono::milliseconds(33));
    }
    decoder.join();
    // Whatever was accepted is fused before the figures are taken.
    while (true) {
        worker.mutex().lock();
        const int waiting = worker.queuedFrames();
        worker.mutex().unlock();
        if (waiting == 0)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    worker.stopFusion();
    worker.wait();

    Figures f;
    f.gateP99Ms = percentile99(gate);
    f.gateMaxMs = *std::max_element(gate.begin(), gate.end());
    f.gateCpuP99Ms = percentile99(gateCpu);
    f.offered = int(gate.size());
    f.buffersBefore = buffersBefore;
    f.buffersAfter = worker.buffersMade();
    f.refused = worker.refusedFrames();
    f.fused = worker.fusedFrames();
    f.fusionMs = f.fused > 0 ? double(worker.fusionNanoseconds()) / 1e6 / f.fused : 0.0;
    return f;
}

// The gate's two parts alone, on an idle worker: the tile test and the copy of
// an accepted frame into a buffer already faulted in.
void gateParts(int width, int height)
{
    const cv::Mat frame = focusscene::render(focusscene::kPositions / 2, width, height).frame;
    cv::Mat target(frame.size(), frame.type(), cv::Scalar::all(0));
    livefusion::TileScratch scratch;
    std::vector<double> tiles;
    std::vector<double> tileMs;
    std::vector<double> copyMs;
    for (int i = 0; i < 200; ++i) {
        auto t0 = Clock::now();
        livefusion::tileSharpness(frame, tiles, scratch);
        tileMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        t0 = Clock::now();
        frame.copyTo(target);
        copyMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    std::printf("%dx%d gate parts alone, ms median / p99: tile test %.2f / %.2f, frame copy %.2f / %.2f\n", width,
                height, median(tileMs), percentile99(tileMs), median(copyMs), percentile99(copyMs));
}

} // namespace

int main(int argc, char** argv)
{
    // The hub keeps its files in the working folder: a private one, as main() makes it.
    QTemporaryDir home;
    qputenv("ZELTORA_HOME", home.path().toLocal8Bit());
    QDir::setCurrent(home.path());
    QCoreApplication app(argc, argv);

    gateParts(1920, 1080);
    const Figures hd = runOnce({1920, 1080, 30, 10});
    std::printf("1080p frames offered: %d, fused: %d, gate ms max: %.2f, gate thread-cpu ms p99: %.2f\n", hd.offered,
                hd.fused, hd.gateMaxMs, hd.gateCpuP99Ms);
    std::printf("1080p frame buffers made: %d before the first frame, %d in all; frames refused for want of one: %d\n",
                hd.buffersBefore, hd.buffersAfter, hd.refused);
    std::printf("live gate ms p99 per 1080p frame: %.2f\n", hd.gateP99Ms);
    const Figures copied = runOnce({1920, 1080, 30, 10, false});
    std::printf("1080p without the shared frame (copied on the gate): gate ms p99: %.2f, max: %.2f, buffers made in "
                "all: %d\n",
                copied.gateP99Ms, copied.gateMaxMs, copied.buffersAfter);
    const Figures uhd = runOnce({3840, 2160, 25, 10});
    std::printf("2160p frames offered: %d, fused: %d, gate ms p99: %.2f\n", uhd.offered, uhd.fused, uhd.gateP99Ms);
    std::printf("live fusion ms per 2160p frame: %.2f\n", uhd.fusionMs);
    std::printf("live fusion ms per 1080p frame: %.2f\n", hd.fusionMs);
    std::fflush(stdout);
    return 0;
}
