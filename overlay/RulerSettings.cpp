/*
 * Reads and writes the rulers' ini files. Writes become jobs on one queue that a pool limited to
 * one thread carries out in order, each on a fresh settings object that is synced afterwards. open
 * and flushWrites block until the queue is empty, so a read sees every write queued before it. A
 * replacing job takes the place of a replacing job still waiting for the same file. Each read
 * helper first sets out to the fallback and keeps it when the key is missing (returning true) or
 * the value is unusable (returning false).
 */
#include "RulerSettings.h"

#include "SettingsFile.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QSettings>
#include <QThreadPool>
#include <QVariant>

#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace RulerSettings {

namespace {

// Positions beyond this are no picture's pixels.
constexpr double kMaxCoordinate = 1.0e7;

struct Job
{
    QString path;
    Change change;
    // When set, a newer job for the same file drops this one while it is still waiting.
    bool replacing = false;
};

// One queue, drained by one pool thread at a time. Standard locks, which
// thread checkers see through (Qt's own are out of their sight).
class Writer
{
public:
    Writer() { m_pool.setMaxThreadCount(1); }
    ~Writer() { flush(); }

    void post(Job job)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Only waiting jobs are replaced; a job already taken by drain is still carried out.
        if (job.replacing) {
            for (Job& waiting : m_queue) {
                if (waiting.replacing && waiting.path == job.path) {
                    waiting = std::move(job);
                    return;
                }
            }
        }
        m_queue.push_back(std::move(job));
        // m_bRunning keeps at most one drain task going; drain clears it under the same lock once
        // the queue is empty, so a later post starts a new drain.
        if (!m_bRunning) {
            m_bRunning = true;
            m_pool.start([this] { drain(); });
        }
    }

    void flush()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Waits for jobs posted from any thread, not only the caller's.
        m_idle.wait(lock, [this] { return !m_bRunning; });
    }

private:
    void drain()
    {
        for (;;) {
            Job job;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_queue.empty()) {
                    m_bRunning = false;
                    // Wakes every thread blocked in flush.
                    m_idle.notify_all();
                    return;
                }
                job = std::move(m_queue.front());
                m_queue.pop_front();
            }
            SettingsFile settings(job.path);
            job.change(settings);
            // QSettings writes through a temporary file: a failed write leaves the old file.
            settings.sync();
            if (settings.status() != QSettings::NoError)
                qWarning() << "[Rulers] cannot write" << job.path << settings.writeError();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_idle;
    std::deque<Job> m_queue;
    bool m_bRunning = false;
    QThreadPool m_pool;
};

Writer*& writerSlot()
{
    static Writer* writer = nullptr;
    return writer;
}

Writer& writer()
{
    Writer*& slot = writerSlot();
    if (!slot) {
        slot = new Writer;
        // Everything queued is written before the application goes.
        qAddPostRoutine([] {
            delete writerSlot();
            writerSlot() = nullptr;
        });
    }
    return *slot;
}

} // namespace

std::unique_ptr<QSettings> open(const QString& path)
{
    flushWrites();
    return std::make_unique<SettingsFile>(path);
}

void write(const QString& path, Change change, bool replacing)
{
    // The working folder may change before the writer gets to it.
    writer().post(Job{QFileInfo(path).absoluteFilePath(), std::move(change), replacing});
}

void flushWrites()
{
    // Before the first write the writer does not exist, and nothing is waited for.
    if (writerSlot())
        writerSlot()->flush();
}

bool readInt(const QSettings& settings, const QString& key, int fallback, int& out)
{
    out = fallback;
    // A missing key is no error: out keeps the fallback and true is returned.
    if (!settings.contains(key))
        return true;
    bool ok = false;
    const int value = settings.value(key).toInt(&ok);
    if (ok)
        out = value;
    return ok;
}

bool readFloat(const QSettings& settings, const QString& key, float fallback, float& out)
{
    out = fallback;
    if (!settings.contains(key))
        return true;
    bool ok = false;
    const double value = settings.value(key).toDouble(&ok);
    // NaN, infinity and values beyond 1e7 in either direction are rejected, leaving the fallback.
    if (!ok || !std::isfinite(value) || std::fabs(value) > kMaxCoordinate)
        return false;
    out = float(value);
    return true;
}

bool readPoint(const QSettings& settings, const QString& key, const QPointF& fallback, QPointF& out)
{
    out = fallback;
    if (!settings.contains(key))
        return true;
    const QVariant value = settings.value(key);
    const int type = value.userType();
    // Only stored points are accepted; a number or text under the key returns false.
    if (type != QMetaType::QPointF && type != QMetaType::QPoint)
        return false;
    const QPointF p = value.toPointF();
    if (!std::isfinite(p.x()) || !std::isfinite(p.y()) || std::fabs(p.x()) > kMaxCoordinate
        || std::fabs(p.y()) > kMaxCoordinate)
        return false;
    out = p;
    return true;
}

bool readBool(const QSettings& settings, const QString& key, bool fallback, bool& out)
{
    out = fallback;
    if (!settings.contains(key))
        return true;
    const QVariant value = settings.value(key);
    if (value.userType() == QMetaType::Bool) {
        out = value.toBool();
        return true;
    }
    // Text is trimmed and compared in lower case, e.g. " TRUE " gives true, while "yes" returns
    // false and keeps the fallback.
    const QString text = value.toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1")) {
        out = true;
        return true;
    }
    if (text == QLatin1String("false") || text == QLatin1String("0")) {
        out = false;
        return true;
    }
    return false;
}

} // namespace RulerSettings
