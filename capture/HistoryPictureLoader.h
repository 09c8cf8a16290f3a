#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QString>

#include <condition_variable>
#include <mutex>
#include <thread>

class QLabel;

// Reads the pictures of tiles added while the program runs, on a thread of its
// own, decoding straight to the tile width (a 4K JPEG is decoded at a fraction
// of its size), so the GUI thread never decodes a full picture. Results come
// back queued and are set only on labels whose job is still pending and alive.
class HistoryPictureLoader : public QObject
{
    Q_OBJECT

public:
    explicit HistoryPictureLoader(QObject* parent = nullptr);
    // Ends the thread after the picture it is reading.
    ~HistoryPictureLoader() override;

    // Queues picturePath for label, scaled to the label's current width.
    void load(const QString& picturePath, QLabel* label);
    // The label's tile is being deleted: its picture is not set any more.
    void markRemoved(QLabel* label);
    // Jobs queued or on their way to the GUI thread.
    int pendingCount() const { return m_mapPending.size(); }

    // The picture decoded to width (aspect kept); a null image when it cannot be read.
    static QImage loadScaled(const QString& picturePath, int width);

signals:
    // Raised on the loader's thread; connected queued to pictureLoadedSLOT.
    void pictureLoadedSIGNAL(int job, QImage image);

private slots:
    void pictureLoadedSLOT(int job, QImage image);

private:
    struct Job
    {
        int id = 0;
        QString path;
        int width = 0;
    };
    void loop();

    // GUI thread only: job number to its label.
    QHash<int, QPointer<QLabel>> m_mapPending;
    int m_nNextJob = 0;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    QQueue<Job> m_queueJobs;
    bool m_bQuit = false;
    std::thread m_thread;
};
