#pragma once

#include <QSize>
#include <QString>
#include <QThread>

#include <atomic>

class QImage;
class LiveFrameRef;

namespace cv {
class Mat;
}

// The recording thread as the camera drives it; the recorder itself fills it in.
// State, shared by the GUI thread, the decoder threads and the recording
// thread: -1 started and waiting for the first frame, 1 recording, 0 asked to
// stop, -2 finished (the file is closed; set by the recording thread last).
// A recorder's destructor reads the state before anything else (a recorder
// dropped by a frame thread is published to the GUI thread through it).
class VideoRecorder : public QThread
{
public:
    explicit VideoRecorder(QObject* parent = nullptr)
        : QThread(parent)
    {
    }

    // Stores the target path (without extension), sets the state to -1 and
    // answers whether more than 100 MiB are free there. Does not start the thread.
    virtual bool startRecord(const QString& path) = 0;
    // After startRecord answered false: why, in the system's words, when the
    // folder cannot take the file ("Not a directory", "Permission denied");
    // empty when the disk has too little room.
    virtual QString refusal() const { return QString(); }
    // After a successful start and before the first frame, on the thread that
    // started it: frames of this size are coming; a recorder may make its
    // buffers for them now.
    virtual void reserveFrames(const QSize& frameSize) { Q_UNUSED(frameSize) }
    // Keeps a copy of the frame for the recording loop. Called on a decoder
    // thread with the camera's frame lock held, so it must not wait long.
    virtual void setFrameMat(const cv::Mat& rgbFrame) = 0;
    // The same frame as the camera's pool holds it, any pixel format: a
    // recorder that answers true keeps a reference instead of a copy and makes
    // its picture from it on its own thread. Such a frame is never refilled
    // while referenced. False: the camera hands the whole RGB picture to
    // setFrameMat instead. Same thread and lock as setFrameMat.
    virtual bool setLiveFrame(const LiveFrameRef& frame)
    {
        Q_UNUSED(frame)
        return false;
    }
    // The same for a network camera's frame, a 24-bit picture whose bytes are
    // already in B, G, R order; called on the SDK's callback thread.
    virtual void setFrameImage(const QImage& bgrFrame) = 0;
    // Asks a recording (state 1) to stop (state 0); answers the state found,
    // which is left as it was unless it was 1. Any thread.
    virtual int askToStop()
    {
        int current = 1;
        m_nState.compare_exchange_strong(current, 0);
        return current;
    }

    std::atomic<int> m_nState{0};
};
