#pragma once

#include "LiveFrame.h"
#include "ScaleContext.h"
#include "VideoRecorder.h"

#include <QString>

#include <opencv2/core.hpp>

#include <functional>
#include <mutex>

class QImage;

namespace cv {
class VideoWriter;
}

// Free space of the volume that holds the folder of path (the text before its
// last "/"), in whole MiB available to this user; 0 when the folder is not there.
int freeDiskSpaceMB(const QString& path);

// The recorder: writes the newest frame it was given, scaled to 1920 x 1080,
// once per 1/30 s of wall time into MP4 segments "path.mp4", "path_1.mp4", ...
// (a late pass writes it again for each period it missed, up to one second's
// worth, so a file plays as long as it was recorded). A camera
// creates it, arms it with startRecord, feeds it every frame and starts its
// thread at the first one (state -1 to 1); stopRecord's state 0 ends the loop,
// which sets -2 as its very last step. The camera's frame thread only hands
// each frame over (a reference to its shared frame, or a copy into a buffer of
// the recorder's); the loop scales the newest one. Long recordings are split after 432000
// frames or after the volume lost more than 1839 MiB; at 100 MiB or less free
// the hub is asked to stop the recording once per disk check.
class ThreadVideo : public VideoRecorder
{
public:
    using FreeSpaceSource = std::function<int(const QString& path)>;
    using FrameWriter = std::function<void(const cv::Mat& bgrFrame)>;

    explicit ThreadVideo(QObject* parent = nullptr);
    // Waits for a loop still running (its file is finished first).
    ~ThreadVideo() override;

    // Arms the recorder (state -1) when its folder can take the file and more
    // than 100 MiB are free at path, else ends it (-2) and answers false.
    // path has no extension.
    bool startRecord(const QString& path) override;
    QString refusal() const override { return m_strRefusal; }
    // Makes the hand-over buffers for frames of this size, and touches them,
    // so that the frame thread neither allocates nor faults pages in. Before
    // the first frame; a frame of another size resizes them once.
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
    // call, if any, and scales it into frameToWrite(). False when none came,
    // so the last one is written again.
    bool takeNewestFrame();
    // B, G, R at 1920 x 1080; empty until a frame was taken.
    const cv::Mat& frameToWrite() const { return m_matWrite; }

    // Seams for tests; set before startRecord.
    void setFreeSpaceSource(FreeSpaceSource source) { m_freeSpace = std::move(source); }
    void setCheckInterval(int frames) { m_nCheckFrames = frames > 0 ? frames : 1; }
    void setSegmentFrames(int frames) { m_nSegmentFrames = frames > 0 ? frames : 1; }
    // Takes each frame instead of the file's encoder (the file stays empty):
    // the loop's timing without the encoder's cost, which a slow machine adds.
    void setFrameWriter(FrameWriter writer) { m_frameWriter = std::move(writer); }

    // The file of segment n: path.mp4, then path_1.mp4, path_2.mp4 ...
    static QString segmentFileName(const QString& path, int segment);

    static constexpr int kWidth = 1920;
    static constexpr int kHeight = 1080;

protected:
    void run() override;

private:
    // Records one segment until a stop, its length or a drop of free space.
    // False when its file could not be opened (reported to the hub).
    bool recordSegment(int segment);
    void handOver(const cv::Mat& frame, bool bgr);
    void takeFrame();
    void writeFrame(cv::VideoWriter& writer);
    void reportOpenFailure(const QString& file);

public:
    // The newest frame handed over, as it came (m_bFrameBgr: already B, G, R;
    // m_liveFrame set: a shared frame instead), and whether the loop has yet
    // to take it; guarded by m_mutexFrame.
    cv::Mat m_matFrame;
    bool m_bFrameBgr = false;
    LiveFrameRef m_liveFrame;
    bool m_bFrameNew = false;
    int m_nFourcc = 0;
    QString m_strPath;
    double m_dFps = 30.0;
    std::mutex m_mutexFrame;

private:
    // Three full-size buffers take turns, so neither side waits for the
    // other's copy or scaling: the setter copies into m_matIncoming and swaps
    // it with m_matFrame under the lock; the loop swaps a new m_matFrame with
    // m_matTaken and scales that outside the lock.
    cv::Mat m_matIncoming;
    bool m_bIncomingBgr = false;
    cv::Mat m_matTaken;
    bool m_bTakenBgr = false;
    // Loop side: the shared frame taken, held only while it is converted.
    LiveFrameRef m_liveTaken;
    ScaleContext m_sws;
    // Loop side: the scaled frame, and the one being encoded.
    cv::Mat m_matScaled;
    cv::Mat m_matWrite;
    FrameWriter m_frameWriter;
    FreeSpaceSource m_freeSpace;
    QString m_strRefusal;
    int m_nCheckFrames = 1800;
    int m_nSegmentFrames = 432000;
};
