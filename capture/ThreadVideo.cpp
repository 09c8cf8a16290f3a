#include "ThreadVideo.h"
#include "BatchThread.h"
#include "DebugLog.h"

#include "ImageFiles.h"
#include "MessagePassing.h"

#include <QDebug>
#include <QImage>
#include <QSize>
#include <QStorageInfo>
#include <QStringList>

#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include <chrono>
#include <climits>
#include <exception>
#include <thread>
#include <utility>

namespace {

constexpr qint64 kMiB = 1024 * 1024;
// A start needs more than this; a disk check at or below it asks for a stop.
constexpr int kLowSpaceMB = 100;
// A segment ends once the volume has lost more than this since its start.
constexpr int kSegmentSpaceMB = 1839;
constexpr int kSegmentPauseMs = 300;
// A late pass makes up at most this many missed periods, one second's worth:
// more than a busy machine keeps the loop waiting (up to 14 at load 25, the
// loop on two cores beside two busy loops), so such delays are all made up,
// while a stall of the whole machine (a suspend, swapping, a debugger) leaves
// a one-second still picture instead of a burst of repeats as long as the
// stall, written while new frames wait.
constexpr qint64 kMaxMissedPeriods = 30;

} // namespace

int freeDiskSpaceMB(const QString& path)
{
    QStringList parts = path.split(QLatin1Char('/'));
    parts.removeLast();
    const QString folder = parts.join(QLatin1Char('/'));
    if (folder.isEmpty())
        return 0;
    QStorageInfo storage;
    storage.setPath(folder);
    storage.refresh();
    // What this user may fill: blocks kept for root are not the operator's.
    const qint64 bytes = storage.isValid() ? storage.bytesAvailable() : -1;
    if (bytes <= 0)
        return 0;
    const qint64 mb = bytes / kMiB;
    return mb > qint64(INT_MAX) ? INT_MAX : int(mb);
}

ThreadVideo::ThreadVideo(QObject* parent)
    : VideoRecorder(parent)
    , m_freeSpace(&freeDiskSpaceMB)
{
}

ThreadVideo::~ThreadVideo()
{
    int recording = 1;
    m_nState.compare_exchange_strong(recording, 0);
    wait();
}

QString ThreadVideo::segmentFileName(const QString& path, int segment)
{
    if (segment == 0)
        return path + QStringLiteral(".mp4");
    return QStringLiteral("%1_%2").arg(path).arg(segment) + QStringLiteral(".mp4");
}

bool ThreadVideo::startRecord(const QString& path)
{
    m_strPath = path;
    m_nFourcc = cv::VideoWriter::fourcc('D', 'I', 'V', 'X');
    m_dFps = 30.0;
    // The folder first: one that is missing, not a folder or not ours to
    // write has no free space to measure, and reads as a full disk.
    m_strRefusal = accessFailureReason(segmentFileName(path, 0));
    if (m_strRefusal.isEmpty() && m_freeSpace(path) > kLowSpaceMB) {
        m_nState.store(-1);
        return true;
    }
    m_nState.store(-2);
    return false;
}

void ThreadVideo::reserveFrames(const QSize& frameSize)
{
    if (frameSize.width() <= 0 || frameSize.height() <= 0)
        return;
    // Written once here, so their pages are in before the first frame.
    const auto make = [&](cv::Mat& m) {
        m.create(frameSize.height(), frameSize.width(), CV_8UC3);
        m.setTo(cv::Scalar::all(0));
    };
    make(m_matIncoming);
    make(m_matTaken);
    {
        std::lock_guard<std::mutex> lock(m_mutexFrame);
        if (!m_bFrameNew)
            make(m_matFrame);
    }
    m_matScaled.create(kHeight, kWidth, CV_8UC3);
    m_matWrite.create(kHeight, kWidth, CV_8UC3);
}

void ThreadVideo::setFrameMat(const cv::Mat& rgbFrame)
{
    if (rgbFrame.empty() || rgbFrame.type() != CV_8UC3)
        return;
    handOver(rgbFrame, false);
}

void ThreadVideo::setFrameImage(const QImage& bgrFrame)
{
    if (bgrFrame.isNull() || bgrFrame.depth() != 24)
        return;
    // A view of the picture's own bytes, rows as long as the picture has them.
    const cv::Mat view(bgrFrame.height(), bgrFrame.width(), CV_8UC3, const_cast<uchar*>(bgrFrame.constBits()),
                       std::size_t(bgrFrame.bytesPerLine()));
    handOver(view, true);
}

void ThreadVideo::handOver(const cv::Mat& frame, bool bgr)
{
    // The copy is outside the lock; a frame the loop has not taken yet is
    // replaced: the newest one wins.
    frame.copyTo(m_matIncoming);
    m_bIncomingBgr = bgr;
    LiveFrameRef replaced;
    {
        std::lock_guard<std::mutex> lock(m_mutexFrame);
        cv::swap(m_matIncoming, m_matFrame);
        std::swap(m_bIncomingBgr, m_bFrameBgr);
        std::swap(replaced, m_liveFrame);
        m_bFrameNew = true;
    }
}

bool ThreadVideo::setLiveFrame(const LiveFrameRef& frame)
{
    if (!frame)
        return false;
    // A reference, not a copy; one the loop has not taken goes back to its
    // pool outside this lock.
    LiveFrameRef replaced = frame;
    {
        std::lock_guard<std::mutex> lock(m_mutexFrame);
        std::swap(replaced, m_liveFrame);
        m_bFrameNew = true;
    }
    return true;
}

bool ThreadVideo::takeNewestFrame()
{
    {
        std::lock_guard<std::mutex> lock(m_mutexFrame);
        if (!m_bFrameNew)
            return false;
        if (m_liveFrame) {
            std::swap(m_liveFrame, m_liveTaken);
        } else {
            cv::swap(m_matFrame, m_matTaken);
            std::swap(m_bFrameBgr, m_bTakenBgr);
        }
        m_bFrameNew = false;
    }
    if (m_liveTaken) {
        // Converted and scaled in one pass; the frame goes back to its pool
        // right after, even when swscale refused it.
        if (m_matWrite.empty())
            m_matWrite = cv::Mat::zeros(kHeight, kWidth, CV_8UC3);
        const bool made =
            m_liveTaken->toRgb(m_sws, m_matWrite.data, int(m_matWrite.step), kWidth, kHeight, true);
        m_liveTaken.reset();
        return made;
    }
    if (m_bTakenBgr) {
        cv::resize(m_matTaken, m_matWrite, cv::Size(kWidth, kHeight), 0, 0, cv::INTER_LINEAR);
    } else {
        cv::resize(m_matTaken, m_matScaled, cv::Size(kWidth, kHeight), 0, 0, cv::INTER_LINEAR);
        cv::cvtColor(m_matScaled, m_matWrite, cv::COLOR_RGB2BGR);
    }
    return true;
}

void ThreadVideo::run()
{
    // Encoding is throughput work: the camera's frame thread, which hands
    // frames over against the clock, is not kept waiting by this loop or by
    // the encoder's own threads (they are started from here and inherit it).
    makeBatchThread();
    if (m_nState.load() > 0) {
        for (int segment = 0;; ++segment) {
            if (!recordSegment(segment))
                break;
            msleep(kSegmentPauseMs);
            if (m_nState.load() <= 0)
                break;
        }
    }
    quit();
    // The owner may discard the recorder from here on: nothing after this.
    m_nState.store(-2);
}

bool ThreadVideo::recordSegment(int segment)
{
    const QString file = segmentFileName(m_strPath, segment);
    cv::VideoWriter writer;
    try {
        writer.open(file.toUtf8().toStdString(), cv::CAP_FFMPEG, m_nFourcc, m_dFps, cv::Size(kWidth, kHeight), true);
    } catch (const cv::Exception& e) {
        qWarning() << "[Video] cannot open" << file << e.what();
    }
    if (!writer.isOpened()) {
        reportOpenFailure(file);
        return false;
    }
    qCDebug(lcZeltora) << "[Video] recording" << file;

    const int startFree = m_freeSpace(m_strPath);
    // Frame n of the segment fills period n of the wall clock from here, so
    // the file lasts as long as the recording did: a pass that comes a period
    // or more late writes the newest frame again for each period it missed.
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const double periodNs = 1e9 / m_dFps;
    const auto begunBy = [&](Clock::time_point t) {
        const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(t - start);
        return qint64(double(elapsed.count()) / periodNs) + 1;
    };
    int frames = 0;
    // Periods filled, or given up after a stall, since the start.
    qint64 periods = 0;
    // Periods to fill in this pass.
    qint64 target = 0;
    bool ended = false;
    bool stopped = false;
    Clock::time_point running = start;
    // Whether the recording goes on. A stop is seen some time after it came:
    // the periods begun until the last look that saw it going on are still
    // the recording's, none after.
    const auto goesOn = [&] {
        if (stopped)
            return false;
        if (m_nState.load() > 0) {
            running = Clock::now();
            return true;
        }
        stopped = true;
        target = begunBy(running);
        return false;
    };
    while (!ended) {
        if (goesOn()) {
            takeFrame();
            target = qMax(begunBy(Clock::now()), periods + 1);
        }
        while (!ended && periods < target) {
            if (target - periods > 1 + kMaxMissedPeriods)
                periods = target - 1 - kMaxMissedPeriods;
            writeFrame(writer);
            ++frames;
            ++periods;
            if (frames == m_nSegmentFrames) {
                ended = true;
                break;
            }
            if (frames % m_nCheckFrames == 0) {
                const int free = m_freeSpace(m_strPath);
                if (free <= kLowSpaceMB)
                    MessagePassing::instance()->emitStopVideo();
                if (startFree - free > kSegmentSpaceMB)
                    ended = true;
            }
            goesOn();
        }
        if (stopped)
            break;
        if (!ended)
            std::this_thread::sleep_until(start + std::chrono::nanoseconds(qRound64(double(periods) * periodNs)));
    }
    writer.release();
    qCDebug(lcZeltora) << "[Video] finished" << file << frames << "frames";
    return true;
}

void ThreadVideo::takeFrame()
{
    // The newest frame, or the last one again when none came since.
    try {
        takeNewestFrame();
    } catch (const cv::Exception& e) {
        qWarning() << "[Video] cannot scale the frame" << e.what();
    }
}

void ThreadVideo::writeFrame(cv::VideoWriter& writer)
{
    // The thread starts at a frame, so this is empty only when started by hand.
    if (m_matWrite.empty())
        return;
    try {
        if (m_frameWriter)
            m_frameWriter(m_matWrite);
        else
            writer.write(m_matWrite);
    } catch (const cv::Exception& e) {
        qCDebug(lcZeltora) << "opencv____error_0_" << e.what();
    } catch (const std::exception& e) {
        qCDebug(lcZeltora) << "opencv____error_1_" << e.what();
    } catch (...) {
        qCDebug(lcZeltora) << "opencv____error_2_";
    }
}

void ThreadVideo::reportOpenFailure(const QString& file)
{
    // The writer gives no reason; the file system's answer for the same name is
    // what the operator needs (a missing or read-only folder, a full disk).
    // Asked without opening: a file of that name stays as it is.
    QString reason = writeFailureReason(file);
    if (reason.isEmpty())
        reason = QStringLiteral("the video encoder could not open it");
    qWarning() << "[Video] cannot open" << file << reason;
    MessagePassing::instance()->emitVideoOpenFailed(file, reason);
}
