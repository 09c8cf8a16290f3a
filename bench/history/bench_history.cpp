// bench_history: the photo column under load. A data folder with 120 history
// entries (4K JPEG pictures and their 528 x 297 thumbnails) and a 1920 x 1080
// window holding the panel; a 5 ms repeating timer stamps the GUI event loop.
// Measures a rebuild, then 100 4K snapshots arriving from a writer thread as
// the hub's addImageHistorySIGNAL, 20 ms apart. Prints the rebuild time, the
// time until an added picture shows, and last "history GUI stall ms: N.NN",
// the longest gap between two ticks; before it, the worst gap of each phase
// (an idle second first, as the baseline of a busy machine), and of the
// longest gap the GUI thread's CPU time and its time runnable without a
// processor. Runs headless unless a display is set.
#include "Globals.h"
#include "HistoryPictureLoader.h"
#include "MessagePassing.h"
#include "SnapHistory.h"
#include "SnapHistoryGrid.h"
#include "TargetPicture.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kEntries = 120;
constexpr int kAdds = 100;
constexpr int kAddPeriodMs = 20;

using Clock = std::chrono::steady_clock;

double msBetween(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

void pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool waitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        pause(2);
    }
    return true;
}

// The calling thread's CPU time in ms.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The time the thread that opened fd (its /proc/thread-self/schedstat) spent
// runnable but waiting for a processor, in ms; 0 where it is not offered.
// Read through one open file: the probe runs every 5 ms on the GUI thread.
double queuedMs(int fd)
{
    char text[128] = {};
    if (fd < 0 || ::pread(fd, text, sizeof text - 1, 0) <= 0)
        return 0;
    long long running = 0;
    long long queued = 0;
    if (std::sscanf(text, "%lld %lld", &running, &queued) != 2)
        return 0;
    return double(queued) / 1e6;
}

// The longest gap between two turns of the GUI event loop while armed, with
// what the GUI thread did in it: worked, or waited for a processor (a busy
// machine); the rest of the gap it slept or blocked.
class Stall : public QObject
{
public:
    Stall()
        : m_nSchedStat(::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC))
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const Clock::time_point now = Clock::now();
            const double cpu = threadCpuMs();
            const double queued = queuedMs(m_nSchedStat);
            if (m_bArmed)
            {
                const double gap = msBetween(m_last, now);
                if (gap > m_fWorst) {
                    m_fWorst = gap;
                    m_fWorstBusy = cpu - m_fLastCpu;
                    m_fWorstQueued = queued - m_fLastQueued;
                }
                m_fPhase = std::max(m_fPhase, gap);
            }
            m_last = now;
            m_fLastCpu = cpu;
            m_fLastQueued = queued;
        });
    }
    ~Stall()
    {
        if (m_nSchedStat >= 0)
            ::close(m_nSchedStat);
    }
    void start()
    {
        m_last = Clock::now();
        m_fLastCpu = threadCpuMs();
        m_fLastQueued = queuedMs(m_nSchedStat);
        m_bArmed = true;
        m_timer.start();
    }
    double worst() const { return m_fWorst; }
    double worstBusy() const { return m_fWorstBusy; }
    double worstQueued() const { return m_fWorstQueued; }
    // The worst gap so far, and a fresh count from now on.
    double phase()
    {
        const double w = m_fPhase;
        m_fPhase = 0;
        return w;
    }

private:
    QTimer m_timer;
    int m_nSchedStat = -1;
    Clock::time_point m_last;
    double m_fLastCpu = 0;
    double m_fLastQueued = 0;
    bool m_bArmed = false;
    double m_fWorst = 0;
    double m_fWorstBusy = 0;
    double m_fWorstQueued = 0;
    double m_fPhase = 0;
};

QByteArray jpeg(const cv::Mat& bgr, int quality)
{
    std::vector<uchar> out;
    cv::imencode(".jpg", bgr, out, {cv::IMWRITE_JPEG_QUALITY, quality});
    return QByteArray(reinterpret_cast<const char*>(out.data()), int(out.size()));
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("ZELTORA_HOME", home.path().toLocal8Bit());
    QDir::setCurrent(home.path());
    QApplication app(argc, argv);
    g_nResolutionType = 10;

    // The data folder: 120 entries with 4K pictures and their thumbnails.
    const cv::Mat specimen4k = specimen::render(3840, 2160);
    cv::Mat thumb;
    cv::resize(specimen4k, thumb, cv::Size(528, 297), 0, 0, cv::INTER_AREA);
    const QByteArray pictureBytes = jpeg(specimen4k, 95);
    // The snapshot the writer hands over, made before any phase is measured:
    // a 24 MB copy into fresh memory is the bench's work, not the panel's, and
    // its first touch of every page took 100 to 300 ms of the GUI thread.
    const QImage picture4k =
        QImage(specimen4k.data, specimen4k.cols, specimen4k.rows, int(specimen4k.step), QImage::Format_BGR888).copy();
    const QByteArray thumbBytes = jpeg(thumb, 90);
    QDir().mkpath(QStringLiteral("pictures"));
    QDir().mkpath(QStringLiteral(".scaleImage"));
    {
        QSettings history(QStringLiteral("ImageHistory.ini"), QSettings::IniFormat);
        for (int i = 0; i < kEntries; ++i) {
            const QString picture = QDir::current().filePath(QStringLiteral("pictures/old%1.jpg").arg(i));
            if (!writeFile(picture, pictureBytes)
                || !writeFile(QStringLiteral(".scaleImage/%1.jpg").arg(i), thumbBytes)) {
                std::printf("cannot write the data folder\n");
                return 1;
            }
            history.setValue(QString::number(i), picture);
        }
        history.setValue(QStringLiteral("TotalCnt"), kEntries);
    }
    for (int i = 0; i < kAdds; ++i)
        writeFile(QStringLiteral("pictures/new%1.jpg").arg(i), pictureBytes);
    MessagePassing* hub = MessagePassing::instance();

    QWidget window;
    window.resize(1920, 1080);
    auto* column = new QWidget(&window);
    column->setGeometry(1920 - 300, 0, 300, 1080);
    auto* panel = new SnapHistory(column);
    window.show();
    pause(200);

    Stall stall;
    stall.start();
    pause(1000);
    const double idleStall = stall.phase();

    // Rebuild: the call on the GUI thread, then until every thumbnail shows.
    const Clock::time_point rebuildStart = Clock::now();
    panel->initHistory();
    const Clock::time_point rebuildReturned = Clock::now();
    const QList<SnapHistoryGrid*> tiles = panel->tiles();
    const bool shown = waitFor(
        [&tiles] {
            return std::all_of(tiles.begin(), tiles.end(), [](SnapHistoryGrid* t) {
                return t->imageLabel()->pixmap() && !t->imageLabel()->pixmap()->isNull();
            });
        },
        30000);
    const Clock::time_point rebuildShown = Clock::now();
    pause(100);
    const double rebuildStall = stall.phase();

    // 100 snapshots from a writer thread: the thumbnail and the entry, 20 ms apart.
    std::vector<Clock::time_point> recorded(kAdds);
    std::vector<double> showMs;
    std::mutex recordedMutex;
    int loaded = 0;
    QObject::connect(panel->pictureLoader(), &HistoryPictureLoader::pictureLoadedSIGNAL, &window,
                     [&](int job, QImage) {
                         const Clock::time_point now = Clock::now();
                         std::lock_guard<std::mutex> lock(recordedMutex);
                         if (job >= 0 && job < kAdds)
                             showMs.push_back(msBetween(recorded[std::size_t(job)], now));
                         ++loaded;
                     },
                     Qt::QueuedConnection);
    std::atomic<bool> writerDone{false};
    std::thread writer([&] {
        Clock::time_point next = Clock::now();
        for (int i = 0; i < kAdds; ++i) {
            std::this_thread::sleep_until(next);
            next += std::chrono::milliseconds(kAddPeriodMs);
            const QString path = QDir::current().filePath(QStringLiteral("pictures/new%1.jpg").arg(i));
            {
                std::lock_guard<std::mutex> lock(recordedMutex);
                recorded[std::size_t(i)] = Clock::now();
            }
            hub->addImageHistory(path, picture4k);
        }
        writerDone = true;
    });
    const bool added = waitFor([&] { return writerDone && loaded >= kAdds; }, 60000);
    writer.join();
    pause(100);
    const double addStall = stall.phase();
    const double worst = stall.worst();

    std::sort(showMs.begin(), showMs.end());
    const auto at = [&showMs](double q) {
        return showMs.empty() ? 0.0 : showMs[std::min(showMs.size() - 1, std::size_t(q * double(showMs.size())))];
    };
    std::printf("history rebuild ms: %.2f (%d tiles; every thumbnail shown after %.2f ms%s)\n",
                msBetween(rebuildStart, rebuildReturned), int(tiles.size()), msBetween(rebuildStart, rebuildShown),
                shown ? "" : ", not all shown");
    std::printf("history added picture shows ms: p50 %.2f p99 %.2f max %.2f (%d of %d added, %d tiles%s)\n", at(0.5),
                at(0.99), showMs.empty() ? 0.0 : showMs.back(), int(showMs.size()), kAdds, int(panel->tiles().size()),
                added ? "" : ", not all shown");
    std::printf("history stall by phase ms: idle %.2f, rebuild %.2f, adds %.2f\n", idleStall, rebuildStall, addStall);
    std::printf("history longest stall: GUI thread busy %.2f ms, queued for a processor %.2f ms\n", stall.worstBusy(),
                stall.worstQueued());
    std::printf("history GUI stall ms: %.2f\n", worst);
    return shown && added ? 0 : 1;
}
