#pragma once

#include "LiveFrame.h"
#include "PictureScaler.h"
#include "ScaleContext.h"

#include <QImage>
#include <QRect>
#include <QSize>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

struct AVFrame;

// How one axis of the visible part of the picture maps back to the frame:
// frame pixels [frameBegin, frameEnd) make picture pixels [pictureBegin,
// pictureEnd), which cover the visible span. frameBegin is a multiple of the
// alignment (the chroma step), and both ends sit, where such a place is near,
// where frame and picture pixels meet exactly, so that the part comes out as
// the same part of the whole picture would.
struct CropSpan
{
    int frameBegin = 0;
    int frameEnd = 0;
    int pictureBegin = 0;
    int pictureEnd = 0;
};
CropSpan cropSpan(int visibleBegin, int visibleEnd, int pictureLength, int frameLength, int align);

// The live picture as the picture area shows it. Frames arrive from any
// thread and are shared, never copied; a thread of its own makes the picture
// from the newest one, only once the area has taken the last picture (so at
// most once per repaint), at the area's size, and only the part of it that
// can be seen: YUV frames are converted and scaled in one swscale pass,
// packed RGB frames scaled by a PictureScaler.
//
// Locks: its own lock guards the frame slot and the pictures and is held
// only to swap them; frames are released after it is let go. Callers hand
// frames in without holding a camera's frame lock.
class LivePicture
{
public:
    // What the area paints: the picture of the visible part (RGB32), where it
    // lies in the whole picture, and the size of the whole picture it was made for.
    struct Shown
    {
        QImage image;
        QRect placed;
        QSize picture;
    };

    LivePicture();
    // Stops the thread; a picture being made is finished first.
    ~LivePicture();
    LivePicture(const LivePicture&) = delete;
    LivePicture& operator=(const LivePicture&) = delete;

    // Any thread: the newest frame. A frame read before the one held is ignored.
    void takeFrame(LiveFrameRef frame);
    // Any thread: a copy of a packed 24-bit picture (still sources and tests).
    void takeImage(const QImage& image, bool blueFirst);
    // GUI thread: the size of the whole picture in the area, and its part
    // that can be seen (in the same coordinates).
    void setGeometry(QSize picture, QRect visible);
    // GUI thread, on the repaint tick: swaps a newly made picture into shown;
    // false when there is none.
    bool takeShown(Shown& shown);
    // Waits until the newest frame has been made at the current geometry
    // (tests and inspection). False on timeout.
    bool waitUntilMade(int timeoutMs);
    // Pictures made so far.
    int picturesMade() const;

private:
    void run();
    // Whether the newest frame or the geometry changed since the last picture begun.
    bool hasWork() const;
    void make(const LiveFrame& frame, QSize picture, QRect visible, Shown& out);
    void scaleYuv(const LiveFrame& frame, const CropSpan& x, const CropSpan& y, QImage& out);

    mutable std::mutex m_mutex;
    std::condition_variable m_condWork;
    std::condition_variable m_condMade;
    LiveFrameRef m_frame;
    quint64 m_nFrameVersion = 0;
    QSize m_sizePicture;
    QRect m_rectVisible;
    quint64 m_nGeometryVersion = 0;
    // Versions of the picture last begun.
    quint64 m_nMadeFrame = 0;
    quint64 m_nMadeGeometry = 0;
    bool m_bReady = false;  // m_ready waits for the tick
    bool m_bBusy = false;
    int m_nFlush = 0;  // waiters that want the newest picture even over a ready one
    bool m_bStop = false;
    int m_nMade = 0;
    Shown m_ready;

    // The maker thread's own.
    Shown m_back;
    PictureScaler m_scaler;
    ScaleContext m_sws;
    // Planar frames halved on the way when the picture is less than half the
    // frame; kept for the next frame.
    AVFrame* m_pHalf[2] = {};

    std::shared_ptr<LiveFramePool> m_pStills;
    std::thread m_thread;
};
