/*
 * Loads tile pictures away from the GUI thread. load runs on the GUI thread: it records the label
 * under a new job number and queues the path and width under the mutex. One worker thread, started
 * by the first load, decodes jobs in order and emits each result. pictureLoadedSLOT receives it
 * queued and sets the label only if the job is still pending and its QPointer is still alive. The
 * destructor sets the quit flag, drops the queued jobs and joins the worker.
 */
#include "HistoryPictureLoader.h"

#include "ImageFiles.h"

#include <QLabel>
#include <QPixmap>

HistoryPictureLoader::HistoryPictureLoader(QObject* parent)
    : QObject(parent)
{
    // Queued explicitly, because the signal is emitted on the worker thread while the label may be
    // touched only on the loader's own thread.
    connect(this, &HistoryPictureLoader::pictureLoadedSIGNAL, this, &HistoryPictureLoader::pictureLoadedSLOT,
            Qt::QueuedConnection);
}

HistoryPictureLoader::~HistoryPictureLoader()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bQuit = true;
        m_queueJobs.clear();
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void HistoryPictureLoader::load(const QString& picturePath, QLabel* label)
{
    const int id = m_nNextJob++;
    m_mapPending.insert(id, label);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queueJobs.enqueue({id, picturePath, label->width()});
    }
    // Started at the first picture: most runs add none.
    if (!m_thread.joinable())
        m_thread = std::thread(&HistoryPictureLoader::loop, this);
    m_wake.notify_one();
}

void HistoryPictureLoader::markRemoved(QLabel* label)
{
    for (auto it = m_mapPending.begin(); it != m_mapPending.end();) {
        if (it.value() == label)
            it = m_mapPending.erase(it);
        else
            ++it;
    }
}

QImage HistoryPictureLoader::loadScaled(const QString& picturePath, int width)
{
    return readPictureFile(picturePath, QSize(qMax(width, 0), 0));
}

void HistoryPictureLoader::loop()
{
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_bQuit || !m_queueJobs.isEmpty(); });
            if (m_bQuit)
                return;
            job = m_queueJobs.dequeue();
        }
        emit pictureLoadedSIGNAL(job.id, loadScaled(job.path, job.width));
    }
}

void HistoryPictureLoader::pictureLoadedSLOT(int job, QImage image)
{
    const QPointer<QLabel> label = m_mapPending.take(job);
    if (label)
        label->setPixmap(QPixmap::fromImage(image));
}

#include "moc_HistoryPictureLoader.cpp"
