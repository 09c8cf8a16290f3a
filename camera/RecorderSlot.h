#pragma once

#include "BaseCamera.h"

#include <QSize>
#include <QString>

#include <functional>
#include <mutex>

class VideoRecorder;

// The recording a camera feeds, and the life of its recorder: created on a
// start, started by the first frame after it, dropped once its loop has
// ended. The USB and network cameras share it; the lock is the camera's
// frame lock, which the frame paths hold while they feed.
class RecorderSlot
{
public:
    using Factory = std::function<VideoRecorder*()>;
    using Refusal = BaseCamera::RecordRefusal;

    RecorderSlot() = default;
    RecorderSlot(const RecorderSlot&) = delete;
    RecorderSlot& operator=(const RecorderSlot&) = delete;
    // Deletes a recorder that is still there: call end() first for one that runs.
    ~RecorderSlot();

    // A new recorder for path; false while the last one is still there (its
    // file not yet closed), when there is none to make, or when its folder or
    // disk refuses. It makes its buffers for frames of frameSize before it is
    // fed. `who` names the camera in the log.
    bool start(std::mutex& lock, const Factory& factory, const QString& path, const QSize& frameSize,
               const char* who);
    // After start answered false, on its thread: the recorder's reason
    // (VideoRecorder::refusal) when its folder refused, else empty.
    QString refusal() const { return m_strRefusal; }
    // After start answered false, on its thread: which refusal it was.
    Refusal refusalKind() const { return m_eRefusal; }
    // Asks a recording to stop; one whose first frame never came goes at once.
    void stop(std::mutex& lock);
    // Finishes a recording in progress and waits for its file to close.
    void end(std::mutex& lock);

    // Under the lock: the recorder to hand a frame to, if any; then frameGiven().
    VideoRecorder* get() const { return m_pRecorder; }
    // Under the lock, after a frame was handed over: the first one starts the
    // recording loop, and a loop that has ended is dropped.
    void frameGiven();

private:
    void drop();

    VideoRecorder* m_pRecorder = nullptr;
    QString m_strRefusal;
    Refusal m_eRefusal = Refusal::NoRoom;
};
