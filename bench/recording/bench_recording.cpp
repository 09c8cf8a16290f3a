// bench_recording [FOLDER]: one thread feeds 3840 x 2160 RGB frames through
// ThreadVideo::setFrameMat at 25 frames per second, the 4K pace of the Q71
// family, while the recorder scales and writes for 20 s; the file is read back.
// The recorder's buffers are made first, as a camera's start makes them. Then
// 10 s more through setLiveFrame, the USB camera's own hand-over of its shared
// frames. Prints p50/p99 of the setters (4K and 1080p) and of one write,
// "recording fps 4K: N.NN", the frames in the file per second of the
// setFrameMat recording, then last "recorded seconds vs wall seconds: N.NNN",
// that recording's length at 30 fps over the wall time from its file's opening
// to the stop (the same for the shared frames on the line before).
// The file is kept in FOLDER when given, else removed with its temporary folder.
#include "LiveFrame.h"
#include "TargetPicture.h"
#include "ThreadVideo.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

namespace {

constexpr int kRecordMs = 20000;
constexpr int kSharedRecordMs = 10000;
constexpr int kFeedPeriodUs = 40000;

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

double msSince(const std::chrono::steady_clock::time_point& start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The setter alone on a recorder that does not run.
Spread setterAlone(const std::vector<cv::Mat>& frames, int calls)
{
    ThreadVideo recorder;
    recorder.reserveFrames(QSize(frames.front().cols, frames.front().rows));
    std::vector<double> ms;
    for (int i = 0; i < calls; ++i) {
        const auto start = std::chrono::steady_clock::now();
        recorder.setFrameMat(frames[std::size_t(i) % frames.size()]);
        ms.push_back(msSince(start));
    }
    return spread(ms);
}

// One write of a 1920 x 1080 frame with the recorder's writer settings.
Spread writes(const QString& file, const std::vector<cv::Mat>& frames, int calls)
{
    cv::VideoWriter writer(file.toStdString(), cv::CAP_FFMPEG, cv::VideoWriter::fourcc('D', 'I', 'V', 'X'), 30.0,
                           cv::Size(ThreadVideo::kWidth, ThreadVideo::kHeight), true);
    std::vector<double> ms;
    if (!writer.isOpened())
        return {};
    std::vector<cv::Mat> bgr(frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i)
        cv::cvtColor(frames[i], bgr[i], cv::COLOR_RGB2BGR);
    for (int i = 0; i < calls; ++i) {
        const auto start = std::chrono::steady_clock::now();
        writer.write(bgr[std::size_t(i) % bgr.size()]);
        ms.push_back(msSince(start));
    }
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

using Clock = std::chrono::steady_clock;

struct Recording
{
    std::vector<double> setterMs;
    double seconds = 0;
    Clock::time_point stopped;
};

// The recorder asks for free space as it is armed and again once its file is
// open, just before its clock starts: the second question marks the opening.
class OpeningClock
{
public:
    explicit OpeningClock(ThreadVideo& recorder)
    {
        recorder.setFreeSpaceSource([this](const QString& path) {
            if (++m_nAsked == 2)
                m_opened.store(Clock::now().time_since_epoch().count());
            return freeDiskSpaceMB(path);
        });
    }
    // Wall seconds from the file's opening to t.
    double secondsTo(const Clock::time_point& t) const
    {
        return std::chrono::duration<double>(t - Clock::time_point(Clock::duration(m_opened.load()))).count();
    }

private:
    std::atomic<int> m_nAsked{0};
    std::atomic<Clock::rep> m_opened{0};
};

// Frames in a file, counted by reading them; -1 when it does not open.
int framesIn(const QString& file)
{
    cv::VideoCapture capture(file.toStdString(), cv::CAP_FFMPEG);
    if (!capture.isOpened())
        return -1;
    int frames = 0;
    while (capture.grab())
        ++frames;
    return frames;
}

// The camera's frame path for ms: hand frame i over, then start the loop at
// the first frame; the recorder is armed at path.
Recording record(ThreadVideo& recorder, int ms, const std::function<void(std::size_t)>& give)
{
    Recording r;
    r.setterMs.reserve(std::size_t(ms * 1000 / kFeedPeriodUs + 10));
    std::atomic<bool> feeding{true};
    std::atomic<Clock::rep> recordingStart{0};
    std::thread feeder([&] {
        auto next = std::chrono::steady_clock::now();
        for (std::size_t i = 0; feeding.load(); ++i) {
            const auto start = std::chrono::steady_clock::now();
            give(i);
            r.setterMs.push_back(msSince(start));
            int armed = -1;
            if (recorder.m_nState.compare_exchange_strong(armed, 1)) {
                recordingStart.store(Clock::now().time_since_epoch().count());
                recorder.start(QThread::InheritPriority);
            }
            next += std::chrono::microseconds(kFeedPeriodUs);
            std::this_thread::sleep_until(next);
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(ms + 100));
    recorder.m_nState.store(0);
    r.stopped = Clock::now();
    r.seconds =
        std::chrono::duration<double>(r.stopped - Clock::time_point(Clock::duration(recordingStart.load()))).count();
    feeding.store(false);
    feeder.join();
    recorder.wait();
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir temporary;
    const QString folder = argc > 1 ? QDir(QString::fromLocal8Bit(argv[1])).absolutePath() : temporary.path();
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "bench_recording: cannot use %s\n", qPrintable(folder));
        return 1;
    }

    const std::vector<cv::Mat> frames4k = pictures(3840, 2160, 6);
    const std::vector<cv::Mat> frames1080 = pictures(1920, 1080, 6);
    const Spread set1080 = setterAlone(frames1080, 300);
    const Spread set4kAlone = setterAlone(frames4k, 100);
    const Spread write = writes(temporary.filePath(QStringLiteral("writes.mp4")), frames1080, 150);

    ThreadVideo recorder;
    const OpeningClock opening(recorder);
    const QString path = folder + QStringLiteral("/bench_recording");
    QFile::remove(path + QStringLiteral(".mp4"));
    if (!recorder.startRecord(path)) {
        std::fprintf(stderr, "bench_recording: not enough space in %s\n", qPrintable(folder));
        return 1;
    }
    recorder.reserveFrames(QSize(3840, 2160));
    const Recording copied =
        record(recorder, kRecordMs, [&](std::size_t i) { recorder.setFrameMat(frames4k[i % frames4k.size()]); });
    const std::vector<double>& set4k = copied.setterMs;
    const double seconds = copied.seconds;

    cv::VideoCapture capture((path + QStringLiteral(".mp4")).toStdString(), cv::CAP_FFMPEG);
    if (!capture.isOpened()) {
        std::fprintf(stderr, "bench_recording: the file does not read back\n");
        return 1;
    }
    int frames = 0;
    while (capture.grab())
        ++frames;
    const int width = int(capture.get(cv::CAP_PROP_FRAME_WIDTH));
    const int height = int(capture.get(cv::CAP_PROP_FRAME_HEIGHT));
    const double fps = capture.get(cv::CAP_PROP_FPS);

    // The USB camera's own path: its shared frames are kept, not copied.
    const std::shared_ptr<LiveFramePool> pool = LiveFramePool::create(int(frames4k.size()));
    const std::vector<LiveFrameRef> shared = sharedFrames(*pool, frames4k);
    Spread setterShared;
    ThreadVideo sharing;
    const OpeningClock sharingOpening(sharing);
    double sharedFileRatio = 0;
    const QString sharedPath = temporary.filePath(QStringLiteral("bench_recording_shared"));
    if (!shared.empty() && sharing.startRecord(sharedPath)) {
        sharing.reserveFrames(QSize(3840, 2160));
        const Recording r =
            record(sharing, kSharedRecordMs, [&](std::size_t i) { sharing.setLiveFrame(shared[i % shared.size()]); });
        setterShared = spread(r.setterMs);
        sharedFileRatio = framesIn(sharedPath + QStringLiteral(".mp4")) / 30.0 / sharingOpening.secondsTo(r.stopped);
    }

    const Spread setter4k = spread(set4k);
    std::printf("file: %s (%d x %d, %.2f fps nominal, %d frames in %.2f s of recording)\n",
                qPrintable(path + QStringLiteral(".mp4")), width, height, fps, frames, seconds);
    std::printf("setFrameMat 4K ms: p50 %.2f p99 %.2f (%zu calls at 25 fps, recorder running)\n", setter4k.p50,
                setter4k.p99, set4k.size());
    std::printf("setFrameMat 4K ms, recorder idle: p50 %.2f p99 %.2f\n", set4kAlone.p50, set4kAlone.p99);
    std::printf("setLiveFrame 4K ms (the USB camera's shared frame): p50 %.3f p99 %.3f, recorder running\n",
                setterShared.p50, setterShared.p99);
    std::printf("setFrameMat 1080p ms: p50 %.2f p99 %.2f\n", set1080.p50, set1080.p99);
    std::printf("write 1080p ms: p50 %.2f p99 %.2f\n", write.p50, write.p99);
    std::printf("recording fps 4K: %.2f\n", frames / seconds);
    std::printf("shared frames, recorded seconds vs wall seconds: %.3f\n", sharedFileRatio);
    const double wall = opening.secondsTo(copied.stopped);
    std::printf("recorded seconds vs wall seconds: %.3f (%d frames, %.2f s at 30 fps, in %.2f s from the file's opening "
                "to the stop)\n",
                frames / 30.0 / wall, frames, frames / 30.0, wall);
    return 0;
}
