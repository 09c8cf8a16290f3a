#pragma once

#include <QImage>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <mutex>

class QLabel;

// Loads the thumbnails of the history tiles off the GUI thread. The panel
// queues one job per tile while the loader is stopped, starts it, and the
// loader reads and scales each thumbnail in order. It never touches a widget:
// each picture goes back to the GUI thread through a queued signal, where it is
// set on its label unless the tile was removed meanwhile or is gone.
class ThreadHistory : public QThread
{
    Q_OBJECT

public:
    explicit ThreadHistory(QObject* parent = nullptr);
    // Stops and waits: the thread must end before its lists go.
    ~ThreadHistory() override;

    // Queues a job; only while the loader is stopped. The first job's label
    // sets the width every thumbnail is scaled to.
    void addThumbnail(const QString& thumbPath, QLabel* label);
    // The tile of label is being deleted: its picture must not be set any more.
    void markRemoved(QLabel* label);
    // Empties the jobs for a new run; only while the loader is stopped.
    // Results of earlier runs still on their way are dropped.
    void reset();
    // The loop ends after the job it is on.
    void stop();

    // The thumbnail scaled to width (aspect kept); a null image when it cannot be read.
    static QImage loadScaled(const QString& thumbPath, int width);

signals:
    // Raised on the loader's thread; connected queued to thumbnailLoadedSLOT.
    void thumbnailLoadedSIGNAL(int run, int job, QImage image);

protected:
    void run() override;

private slots:
    void thumbnailLoadedSLOT(int run, int job, QImage image);

private:
    bool isRemoved(int job) const;

    // Written by the GUI thread while stopped, read by the loop: both under m_mutex,
    // as is the removed list, which the GUI thread writes while the loop runs.
    QStringList m_listThumbPath;
    QList<int> m_listRemoved;
    int m_nWidth = -1;
    int m_nRun = 0;
    mutable std::mutex m_mutex;
    std::atomic<bool> m_bRun{true};
    // GUI thread only.
    QList<QPointer<QLabel>> m_listLabel;
};
