#pragma once

#include "LiveFrame.h"
#include "RecordingPicture.h"
#include "VideoRecorder.h"

#include <QString>

#include <opencv2/core.hpp>

#include <functional>
#include <mutex>

class QImage;
struct AVFrame;

// Free space of the volume that holds the folder of path (the text before its
// last "/"), in whole MiB available to this user; 0 when the folder is not there.
int freeDiskSpaceMB(const QString& path);

// The recorder: writes the newest frame it was given, as YUV 4:2:0 at
// 1920 x 1080, into MP4 segments "path.mp4", "path_1.mp4", ... Its clock runs
// in periods of 1/30 s from a segment's start; once a period it looks for a
// frame handed over since its last look, and writes it stamped with the period
// in which it took it. A period without a new frame, or one the loop missed on
// a busy machine, adds nothing to the file: the frame before is shown longer.
// So a file lasts as long as the recording did, whatever the load.
// A camera creates it, arms it with startRecord, feeds it every frame and
// starts its thread at the first one (state -1 to 1); askToStop's state 0 ends
// the loop, which sets -2 as its very last step. The camera's frame thread
// only hands each frame over (a reference to its shared frame, or a copy into
// a buffer of the recorder's); the loop converts the newest one. Long
// recordings are split after 432000 periods or after the volume lost more than
// 1839 MiB, the next file opened 300 ms after the last one closed; at 100 MiB or less free the hub is asked to stop the recording
// once per disk check. Every file kept begins with a picture at period 0,
// however the segment ended; one that had no picture to write is removed and
// its name goes to the next. A file that cannot be written (a full disk) ends
// the recording, and the hub is told why.
class ThreadVideo : public VideoRecorder
{
public:
    using FreeSpaceSource = std::function<int(const QString& path)>;
    // The loop's clock in nanoseconds, and its wait until such a time.
    using ClockSource = std::function<qint64()>;
    using SleepUntil = std::function<void(qint64 ns)>;

    explicit ThreadVideo(QObject* parent = nullptr);
    // Waits for a loop still running (its file is finished first).
    ~ThreadVideo() override;

    // Arms the recorder (state -1) when its folder can take the file and more
    // than 100 MiB are free at path, else ends it (-2) and answers false.
    // path has no extension.
    bool startRecord(const QString& path) override;
    QString refusal() const override { return m_strRefusal; }
    // Notes when the stop was asked, so the file ends there however late the
    // loop sees it.
    int askToStop() override;
    // Makes the picture the loop converts into. The hand-over buffers of the
    // RGB setters are made at their first frame (of a new size).
    void reserveFrames(const QSize& frameSize) override;
    // The frame setters run on the camera's frame thread, one frame at a time,
    // and only copy the frame and hand it over.
    // An RGB picture of any size.
    void setFrameMat(const cv::Mat& rgbFrame) override;
    // A 24-bit picture already in B, G, R byte order.
    void setFrameImage(const QImage& bgrFrame) override;
    // The camera's shared frame, kept by reference; the loop converts and
    // scales it in one pass. Always true.
    bool setLiveFrame(const LiveFrameRef& frame) override;

    // Loop side, once per period: takes the frame handed over since the last
    // call, if any, and converts it into pictureToWrite(). False when none
    // came (or it could not be converted): the picture stays as it was.
    bool takeNewestFrame();
    // YUV 4:2:0 at 1920 x 1080, limited range; null until a frame was taken.
    const AVFrame* pictureToWrite() const { return m_bPictureMade ? m_pPicture : nullptr; }

    // Seams for tests; set before startRecord.
    void setFreeSpaceSource(FreeSpaceSource source) { m_freeSpace = std::move(source); }
    // Disk checks once per this many periods.
    void setCheckInterval(int periods) { m_nCheckFrames = periods > 0 ? periods : 1; }
    // A segment's length in periods.
    void setSegmentFrames(int periods) { m_nSegmentFrames = periods > 0 ? periods : 1; }
    void setClock(ClockSource now, SleepUntil sleepUntil);

    // The file of segment n: path.mp4, then path_1.mp4, path_2.mp4 ...
    static QString segmentFileName(const QString& path, int segment);

    static constexpr int kWidth = 1920;
    static constexpr int kHeight = 1080;

protected:
    void run() override;

private:
    // Kept: the file holds at least one picture. Empty: no frame could be
    // made into a picture, and the file is gone. Failed: it could not be
    // opened or written (reported to the hub), and the recording ends.
    enum class SegmentEnd { Kept, Empty, Failed };
    // Records one segment until a stop, its length or a drop of free space;
    // the recording's first begins at Record.
    SegmentEnd recordSegment(int segment, bool first);
    void handOver(const cv::Mat& frame, bool bgr);
    bool makePicture();
    void reportFileFailure(const QString& file, const QString& writerReason);

public:
    // The newest frame handed over, as it came (m_bFrameBgr: already B, G, R;
    // m_liveFrame set: a shared frame instead), and whether the loop has yet
    // to take it; guarded by m_mutexFrame.
    cv::Mat m_matFrame;
    bool m_bFrameBgr = false;
    LiveFrameRef m_liveFrame;
    bool m_bFrameNew = false;
    // The codec named by its four letters, D, I, V, X: MPEG-4 Part 2, which
    // MP4 files tag 'mp4v'.
    int m_nFourcc = 0;
    QString m_strPath;
    // Periods per second, and the files' time base.
    double m_dFps = 30.0;
    std::mutex m_mutexFrame;

private:
    // Three full-size buffers take turns, so neither side waits for the
    // other's copy or conversion: the setter copies into m_matIncoming and
    // swaps it with m_matFrame under the lock; the loop swaps a new
    // m_matFrame with m_matTaken and converts that outside the lock.
    cv::Mat m_matIncoming;
    bool m_bIncomingBgr = false;
    cv::Mat m_matTaken;
    bool m_bTakenBgr = false;
    // Loop side: the shared frame taken, held only while it is converted.
    LiveFrameRef m_liveTaken;
    RecordingPicture m_converter;
    // Loop side: the picture the encoder is given, and whether it holds one.
    AVFrame* m_pPicture = nullptr;
    bool m_bPictureMade = false;
    FreeSpaceSource m_freeSpace;
    ClockSource m_now;
    SleepUntil m_sleepUntil;
    // When startRecord armed the recorder and when askToStop was called, on
    // m_now's clock; -1 before.
    qint64 m_nArmedAt = -1;
    std::atomic<qint64> m_nStopAt{-1};
    QString m_strRefusal;
    int m_nCheckFrames = 1800;
    int m_nSegmentFrames = 432000;
};
