#include "ThreadVideo.h"
#include "BatchThread.h"
#include "DebugLog.h"

#include "ImageFiles.h"
#include "MessagePassing.h"
#include "SegmentWriter.h"

#include <QDebug>
#include <QImage>
#include <QSize>
#include <QStorageInfo>
#include <QStringList>

extern "C" {
#include <libavutil/frame.h>
}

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
// A first frame later than this after the start (a camera that stopped
// sending) begins the file itself, rather than a still picture that long.
constexpr qint64 kLatestStartNs = 1000000000;

qint64 steadyNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void sleepUntilSteady(qint64 ns)
{
    std::this_thread::sleep_until(std::chrono::steady_clock::time_point(std::chrono::nanoseconds(ns)));
}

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
    , m_now(&steadyNow)
    , m_sleepUntil(&sleepUntilSteady)
{
}

ThreadVideo::~ThreadVideo()
{
    askToStop();
    wait();
    av_frame_free(&m_pPicture);
}

void ThreadVideo::setClock(ClockSource now, SleepUntil sleepUntil)
{
    m_now = std::move(now);
    m_sleepUntil = std::move(sleepUntil);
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
    m_nFourcc = int(unsigned('D') | unsigned('I') << 8 | unsigned('V') << 16 | unsigned('X') << 24);
    m_dFps = 30.0;
    // The folder first: one that is missing, not a folder or not ours to
    // write has no free space to measure, and reads as a full disk.
    m_strRefusal = accessFailureReason(segmentFileName(path, 0));
    if (m_strRefusal.isEmpty() && m_freeSpace(path) > kLowSpaceMB) {
        // The recording's clock starts now, as it was asked for, not when the
        // next frame has come and the file is open: the file lasts from
        // Record to Stop.
        m_nArmedAt = m_now();
        m_nState.store(-1);
        return true;
    }
    m_nState.store(-2);
    return false;
}

int ThreadVideo::askToStop()
{
    // Only the first stop of a recording is noted, before the state shows it.
    if (m_nState.load() == 1) {
        qint64 unset = -1;
        m_nStopAt.compare_exchange_strong(unset, m_now());
    }
    return VideoRecorder::askToStop();
}

void ThreadVideo::reserveFrames(const QSize& frameSize)
{
    Q_UNUSED(frameSize)
    // Only the picture: the cameras hand their shared frames over, which the
    // loop converts as they are. Full-size copies for the RGB setters would
    // cost the caller (the GUI thread at a Record click) a quarter of a
    // second to fault in at 4K, for nothing; they are made at the first such
    // frame.
    makePicture();
}

bool ThreadVideo::makePicture()
{
    if (m_pPicture)
        return av_frame_make_writable(m_pPicture) >= 0;
    m_pPicture = av_frame_alloc();
    if (!m_pPicture)
        return false;
    m_pPicture->format = AV_PIX_FMT_YUV420P;
    m_pPicture->width = kWidth;
    m_pPicture->height = kHeight;
    if (av_frame_get_buffer(m_pPicture, 0) < 0) {
        av_frame_free(&m_pPicture);
        return false;
    }
    return true;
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
    // The encoder may still hold the last picture: a fresh buffer then.
    if (!makePicture()) {
        m_liveTaken.reset();
        return false;
    }
    bool made = false;
    if (m_liveTaken) {
        // Converted from the camera's own form; the frame goes back to its
        // pool right after.
        made = m_converter.make(m_liveTaken->av(), m_pPicture);
        m_liveTaken.reset();
    } else {
        made = m_converter.make(m_matTaken.data, int(m_matTaken.step), m_matTaken.cols, m_matTaken.rows, m_bTakenBgr,
                                m_pPicture);
    }
    m_bPictureMade = m_bPictureMade || made;
    return made;
}

void ThreadVideo::run()
{
    // Encoding is throughput work: the camera's frame thread, which hands
    // frames over against the clock, is not kept waiting by this loop.
    makeBatchThread();
    if (m_nState.load() > 0) {
        for (int segment = 0, attempt = 0;; ++attempt) {
            const SegmentEnd ended = recordSegment(segment, attempt == 0);
            if (ended == SegmentEnd::Failed)
                break;
            // A file removed for want of a picture leaves its name to the
            // next: the files of a recording are numbered without a gap.
            if (ended == SegmentEnd::Kept)
                ++segment;
            // On the loop's own clock, like its periods.
            m_sleepUntil(m_now() + qint64(kSegmentPauseMs) * 1000000);
            if (m_nState.load() <= 0)
                break;
        }
    }
    quit();
    // The owner may discard the recorder from here on: nothing after this.
    m_nState.store(-2);
}

ThreadVideo::SegmentEnd ThreadVideo::recordSegment(int segment, bool first)
{
    const QString file = segmentFileName(m_strPath, segment);
    const int periodsPerSecond = qMax(1, qRound(m_dFps));
    SegmentWriter writer;
    if (!writer.open(file, kWidth, kHeight, periodsPerSecond)) {
        reportFileFailure(file, writer.error());
        return SegmentEnd::Failed;
    }
    qCDebug(lcZeltora) << "[Video] recording" << file;

    const int startFree = m_freeSpace(m_strPath);
    // Period n of the file is the n-th 1/30 s of wall time from the start:
    // the first segment's when the recording was asked for, a later one's
    // here. Each look takes the newest frame and stamps it with the period it
    // is in, so a late look leaves the frame before on screen for the periods
    // it missed. The first picture opens the file, at period 0: there is no
    // older one to show.
    const qint64 opened = m_now();
    const bool armedJustBefore = first && m_nArmedAt >= 0 && opened - m_nArmedAt < kLatestStartNs;
    const qint64 start = armedJustBefore ? qMin(m_nArmedAt, opened) : opened;
    // In whole nanoseconds: period n begins at the first nanosecond of it,
    // and a look then is in period n, never n - 1.
    const qint64 second = 1000000000;
    const auto periodAt = [&](qint64 t) { return t > start ? (t - start) * periodsPerSecond / second : 0; };
    const auto periodStart = [&](qint64 n) { return start + (n * second + periodsPerSecond - 1) / periodsPerSecond; };
    // The last look that found the recording going on.
    qint64 running = start;
    qint64 nextCheck = m_nCheckFrames;
    // The periods the file lasts, once its end is known.
    qint64 end = 0;
    // The period of the last picture written; -1 before the first.
    qint64 lastWritten = -1;
    bool writeFailed = false;
    for (;;) {
        if (m_nState.load() <= 0) {
            // The stop came after that last look: its own time when it was
            // noted, and the periods begun until then are the file's.
            end = periodAt(qMax(running, m_nStopAt.load())) + 1;
            break;
        }
        const qint64 now = m_now();
        running = now;
        const qint64 period = periodAt(now);
        // A first look as late as this (a thread slow to start on a busy
        // machine) still gives the file its picture, below.
        if (period >= m_nSegmentFrames) {
            end = m_nSegmentFrames;
            break;
        }
        // One picture a period at most: a look that woke early waits.
        if (period <= lastWritten) {
            m_sleepUntil(periodStart(lastWritten + 1));
            continue;
        }
        // A file begins with a picture: the last one again when none is new.
        const bool fresh = takeNewestFrame();
        if ((fresh || lastWritten < 0) && pictureToWrite()) {
            if (!writer.write(m_pPicture, lastWritten < 0 ? 0 : period)) {
                writeFailed = true;
                end = period + 1;
                break;
            }
            lastWritten = period;
        }
        const qint64 begun = period + 1;
        // The length ends a segment before its disk check.
        if (begun >= m_nSegmentFrames) {
            end = m_nSegmentFrames;
            break;
        }
        // Once per interval of periods; a late look makes one check for all
        // it passed.
        if (begun >= nextCheck) {
            nextCheck = (begun / m_nCheckFrames + 1) * m_nCheckFrames;
            const int free = m_freeSpace(m_strPath);
            if (free <= kLowSpaceMB)
                MessagePassing::instance()->emitStopVideo();
            if (startFree - free > kSegmentSpaceMB) {
                end = begun;
                break;
            }
        }
        m_sleepUntil(periodStart(period + 1));
    }
    // However the segment ended before its first look wrote anything (a stop,
    // its length), a file begins with a picture: the newest one, at period 0.
    if (!writeFailed && lastWritten < 0) {
        takeNewestFrame();
        if (pictureToWrite() && !writer.write(m_pPicture, 0))
            writeFailed = true;
    }
    const bool closed = writer.close(end);
    if (writeFailed || !closed) {
        // What was written up to its last fragment stays readable.
        reportFileFailure(file, writer.error());
        return SegmentEnd::Failed;
    }
    if (writer.pictures() == 0) {
        // No frame could be made into a picture: the writer removed the file.
        qCDebug(lcZeltora) << "[Video] no picture for" << file << "in" << end << "periods";
        return SegmentEnd::Empty;
    }
    qCDebug(lcZeltora) << "[Video] finished" << file << writer.pictures() << "pictures in" << end << "periods";
    return SegmentEnd::Kept;
}

void ThreadVideo::reportFileFailure(const QString& file, const QString& writerReason)
{
    // The file system's answer for the same name names a missing or
    // read-only folder as the operator knows it; asked without opening, so a
    // file of that name stays as it is. A full disk shows in the writer's.
    QString reason = writeFailureReason(file);
    if (reason.isEmpty())
        reason = writerReason;
    if (reason.isEmpty())
        reason = QStringLiteral("the video encoder could not open it");
    qWarning() << "[Video] cannot write" << file << reason;
    MessagePassing::instance()->emitVideoOpenFailed(file, reason);
}
