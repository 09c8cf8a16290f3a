// Streams a simulated network camera into a real NetCamera and FrameForm
// (offscreen): 1080p at 20 fps, then 4K at 10 fps. For each phase it prints
// the frames sent, shown and dropped, the time the SDK's thread spends per
// frame in the camera (fps query, copy, picture area scaling) and the memory
// allocations made on that thread while it does, counted by wrapping malloc.
#include "AppFolder.h"
#include "FrameForm.h"
#include "MessagePassing.h"
#include "NetCamera.h"
#include "NetCameras.h"
#include "NetSim.h"

#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>
#include <execinfo.h>
#include <unistd.h>

// --- allocation count on the frame thread ------------------------------------

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
}

namespace {
// Plain thread-local ints: no constructor, so reading them never allocates.
thread_local bool t_counting = false;
thread_local long t_allocations = 0;

int g_traced = 0;
inline void count()
{
    if (t_counting) {
        ++t_allocations;
        if (g_traced < 12 && getenv("BENCH_TRACE")) {
            ++g_traced;
            t_counting = false;
            void* frames[24];
            int n = backtrace(frames, 24);
            backtrace_symbols_fd(frames, n, 2);
            write(2, "----\n", 5);
            t_counting = true;
        }
    }
}
} // namespace

extern "C" {
void* malloc(size_t size)
{
    count();
    return __libc_malloc(size);
}
void* calloc(size_t n, size_t size)
{
    count();
    return __libc_calloc(n, size);
}
void* realloc(void* p, size_t size)
{
    count();
    return __libc_realloc(p, size);
}
void* memalign(size_t alignment, size_t size)
{
    count();
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size)
{
    count();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size)
{
    count();
    void* p = __libc_memalign(alignment, size);
    if (!p)
        return 12; // ENOMEM
    *out = p;
    return 0;
}
}

// --- frame thread hooks --------------------------------------------------------

namespace {

using Clock = std::chrono::steady_clock;

struct Phase
{
    // Filled on the frame thread; read after the stream stopped or under the
    // SDK's own ordering (hooks run on its one thread).
    std::vector<double> ms;
    long allocations = 0;
    int sent = 0;
    int skip = 0;  // first frames of a phase, not measured
    Clock::time_point start;
};

Phase* g_phase = nullptr;

void before(void*, unsigned)
{
    Phase* p = g_phase;
    if (!p)
        return;
    p->start = Clock::now();
    t_allocations = 0;
    t_counting = p->sent >= p->skip;
}

void after(void*, unsigned)
{
    Phase* p = g_phase;
    if (!p)
        return;
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - p->start).count();
    t_counting = false;
    if (p->sent >= p->skip && p->ms.size() < p->ms.capacity()) {
        p->ms.push_back(ms);  // capacity reserved: no allocation
        p->allocations += t_allocations;
    }
    ++p->sent;
}

double percentile(std::vector<double> v, double q)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    const std::size_t at = std::min(v.size() - 1, std::size_t(q * double(v.size() - 1) + 0.5));
    return v[at];
}

void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Result
{
    int sent = 0;
    int shown = 0;
    int measured = 0;
    long allocations = 0;
    double p50 = 0, p99 = 0, max = 0;
};

Result runPhase(NetCamera* camera, int resolution, int seconds)
{
    static Phase phases[2];
    Phase& phase = phases[resolution == 2 ? 1 : 0];
    phase.ms.reserve(std::size_t(seconds) * 40 + 16);
    phase.skip = 3;

    netsim_setFrameHooks(0, nullptr, nullptr, nullptr);
    g_phase = nullptr;
    camera->pause();
    camera->setResolution(resolution);
    const int shownBefore = camera->framesShown();
    g_phase = &phase;
    netsim_setFrameHooks(0, before, after, nullptr);
    camera->play();
    wait(seconds * 1000);
    // WF_LiveStop returns once the last callback has: the phase is complete.
    camera->pause();
    netsim_setFrameHooks(0, nullptr, nullptr, nullptr);
    g_phase = nullptr;

    Result r;
    r.sent = phase.sent;
    r.shown = camera->framesShown() - shownBefore;
    r.measured = int(phase.ms.size());
    r.allocations = phase.allocations;
    r.p50 = percentile(phase.ms, 0.50);
    r.p99 = percentile(phase.ms, 0.99);
    r.max = phase.ms.empty() ? 0.0 : *std::max_element(phase.ms.begin(), phase.ms.end());
    return r;
}

void print(const char* name, const Result& r)
{
    std::printf("%-12s sent %4d  shown %4d  dropped %3d  ms per frame p50 %6.2f  p99 %6.2f  max %6.2f  "
                "allocations %ld over %d frames\n",
                name, r.sent, r.shown, r.sent - r.shown, r.p50, r.p99, r.max, r.allocations, r.measured);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("ZELTORA_HOME", home.path().toUtf8());
    qputenv("ZELTORA_SIM_NETCAMS", "N41@127.0.0.2");
    QApplication app(argc, argv);
    QString error;
    if (!prepareAppFolder(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    MessagePassing::instance();
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;

    QWidget view;
    view.resize(1600, 900);
    auto* form = new FrameForm(&view);
    form->resize(1600, 900);
    view.show();

    discoverNetCameras();
    NetCamera* camera = createNetCamera(0, form);
    if (!camera) {
        std::fprintf(stderr, "no simulated camera\n");
        return 1;
    }
    std::printf("NetCamera N41 (simulated) into a 1600 x 900 FrameForm, %d s per phase\n", seconds);
    const Result hd = runPhase(camera, 1, seconds);
    print("1080p 20fps", hd);
    const Result uhd = runPhase(camera, 2, seconds);
    print("4K 10fps", uhd);
    const long allocations = hd.allocations + uhd.allocations;
    const int frames = hd.measured + uhd.measured;
    std::printf("allocations per frame: %g\n", frames ? double(allocations) / frames : 0.0);
    std::printf("network frame ms per 4K frame (p99): %.2f\n", uhd.p99);
    delete camera;
    return 0;
}
