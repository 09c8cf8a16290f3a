/*
 * Loads history thumbnails on a worker thread and sets each finished picture on its tile's label
 * on the GUI thread. A job's index is its position in both m_listThumbPath and m_listLabel, so the
 * two lists grow together. Each result carries the run counter from when its job was read, and
 * removed jobs are skipped on both sides. As a result, stale or deleted tiles never receive a
 * picture.
 */
#include "ThreadHistory.h"

#include "ImageFiles.h"

#include <QLabel>
#include <QPixmap>

ThreadHistory::ThreadHistory(QObject* parent)
    : QThread(parent)
{
    // The loader object lives on the GUI thread, so the slot runs there.
    connect(this, &ThreadHistory::thumbnailLoadedSIGNAL, this, &ThreadHistory::thumbnailLoadedSLOT,
            Qt::QueuedConnection);
}

ThreadHistory::~ThreadHistory()
{
    // stop only ends the loop after the job in hand, so wait blocks until that job is finished.
    stop();
    wait();
}

void ThreadHistory::addThumbnail(const QString& thumbPath, QLabel* label)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Only the first label sets the width; every later job is scaled to that same width.
        if (m_nWidth < 0)
            m_nWidth = label->width();
        m_listThumbPath.append(thumbPath);
    }
    // The label list is outside the lock because only the GUI thread touches it.
    m_listLabel.append(label);
}

void ThreadHistory::markRemoved(QLabel* label)
{
    int job = -1;
    // A label that was never queued leaves job at -1, and no job has that index.
    for (int i = 0; i < m_listLabel.size(); ++i) {
        if (m_listLabel.at(i) == label) {
            job = i;
            break;
        }
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_listRemoved.append(job);
}

void ThreadHistory::reset()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_nWidth = -1;
        m_listThumbPath.clear();
        m_listRemoved.clear();
        // Results still queued from the previous run carry the old counter, so thumbnailLoadedSLOT
        // drops them.
        ++m_nRun;
    }
    m_listLabel.clear();
    m_bRun = true;
}

void ThreadHistory::stop()
{
    m_bRun = false;
}

QImage ThreadHistory::loadScaled(const QString& thumbPath, int width)
{
    // With no job queued the width is still -1, so it is clamped to 0 here.
    return readPictureFile(thumbPath, QSize(qMax(width, 0), 0));
}

bool ThreadHistory::isRemoved(int job) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_listRemoved.contains(job);
}

void ThreadHistory::run()
{
    for (int job = 0;; ++job) {
        QString path;
        int width = 0;
        int run = 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (job >= m_listThumbPath.size())
                break;
            path = m_listThumbPath.at(job);
            width = m_nWidth;
            run = m_nRun;
        }
        // A job removed before it is read is never loaded; the counter still advances past it.
        if (!isRemoved(job))
            emit thumbnailLoadedSIGNAL(run, job, loadScaled(path, width));
        if (!m_bRun)
            break;
    }
}

void ThreadHistory::thumbnailLoadedSLOT(int run, int job, QImage image)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (run != m_nRun)
            return;
    }
    if (isRemoved(job) || job < 0 || job >= m_listLabel.size())
        return;
    // The QPointer is null if the label has already been destroyed, so nothing is set.
    if (QLabel* label = m_listLabel.at(job))
        label->setPixmap(QPixmap::fromImage(image));
}

#include "moc_ThreadHistory.cpp"
