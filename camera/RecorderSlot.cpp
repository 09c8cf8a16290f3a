#include "RecorderSlot.h"

#include "VideoRecorder.h"

#include <QDebug>

RecorderSlot::~RecorderSlot() { delete m_pRecorder; }

bool RecorderSlot::start(std::mutex& lock, const Factory& factory, const QString& path, const QSize& frameSize,
                         const char* who)
{
    m_strRefusal.clear();
    {
        // A recording that ended while no frame came (paused) is dropped here,
        // so it does not refuse every later one.
        std::lock_guard<std::mutex> guard(lock);
        if (m_pRecorder && m_pRecorder->m_nState.load() == -2)
            drop();
        // Still recording, or its file still being closed: a second press of
        // Record soon after Stop finds it here.
        if (m_pRecorder) {
            m_eRefusal = Refusal::Busy;
            return false;
        }
    }
    VideoRecorder* recorder = factory ? factory() : nullptr;
    if (!recorder) {
        qWarning() << who << "no recorder available";
        m_eRefusal = Refusal::NoRecorder;
        return false;
    }
    // Outside the lock: it asks the disk for free space.
    if (!recorder->startRecord(path)) {
        m_strRefusal = recorder->refusal();
        m_eRefusal = m_strRefusal.isEmpty() ? Refusal::NoRoom : Refusal::Folder;
        delete recorder;
        return false;
    }
    // Outside the lock as well: the frames go on meanwhile.
    recorder->reserveFrames(frameSize);
    std::lock_guard<std::mutex> guard(lock);
    m_pRecorder = recorder;
    return true;
}

void RecorderSlot::stop(std::mutex& lock)
{
    std::lock_guard<std::mutex> guard(lock);
    if (!m_pRecorder)
        return;
    // Armed (-1) only changes under this lock: a recorder whose first frame
    // never came never ran, and goes at once instead of waiting for a frame
    // that may not come. Recording (1) is asked to stop; its loop may be
    // ending on its own (-2) meanwhile, which a plain store of 0 would undo.
    std::atomic<int>& state = m_pRecorder->m_nState;
    int current = state.load();
    if (current == -1) {
        state.store(-2);
        delete m_pRecorder;
        m_pRecorder = nullptr;
        return;
    }
    if (current == 1)
        current = m_pRecorder->askToStop();
    if (current == -2)
        drop();
}

void RecorderSlot::end(std::mutex& lock)
{
    VideoRecorder* recorder = nullptr;
    {
        std::lock_guard<std::mutex> guard(lock);
        recorder = m_pRecorder;
        m_pRecorder = nullptr;
    }
    if (!recorder)
        return;
    recorder->askToStop();
    recorder->wait();
    delete recorder;
}

void RecorderSlot::frameGiven()
{
    int state = m_pRecorder->m_nState.load();
    if (state == -1 && m_pRecorder->m_nState.compare_exchange_strong(state, 1))
        m_pRecorder->start(QThread::InheritPriority);
    else if (state == -2)
        drop();
}

void RecorderSlot::drop()
{
    // Deleted on its own (GUI) thread, and only once its thread has ended; a
    // recorder that never ran goes at once.
    VideoRecorder* recorder = m_pRecorder;
    m_pRecorder = nullptr;
    // The GUI thread gets it through Qt's event queue, whose locking the thread
    // checker cannot see: the state, already -2, is published again for the
    // recorder's destructor to read first, so our last use (a frame given on
    // this thread) is seen to come before its destruction.
    recorder->m_nState.store(-2, std::memory_order_release);
    QObject::connect(recorder, &QThread::finished, recorder, &QObject::deleteLater);
    if (!recorder->isRunning())
        recorder->deleteLater();
}
