#include "ImageHistory.h"
#include "SettingsFile.h"

#include <QBuffer>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <utility>

namespace {

const char* const kTotalKey = "TotalCnt";

// An entry key is a plain non-negative decimal number; anything else is not ours.
bool entryNumber(const QString& key, int* number)
{
    if (key.isEmpty() || key.size() > 9)
        return false;
    for (const QChar c : key) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    if (key.size() > 1 && key.at(0) == QLatin1Char('0'))
        return false;
    *number = key.toInt();
    return true;
}

// Whether an entry still names a picture. While its folder can't be reached
// (a drive unplugged, a share away, the folder replaced by a file) nobody can
// tell: the entry stays. Only a folder that is there without the file drops it.
bool entryHolds(const QString& path)
{
    const QFileInfo file(path);
    if (!QFileInfo(file.absolutePath()).isDir())
        return true;
    return file.isFile();
}

} // namespace

ImageHistory::ImageHistory(const QString& folder)
    : m_strFolder(folder)
    , m_pHistorySettings(std::make_unique<SettingsFile>(folder + QStringLiteral("/ImageHistory.ini")))
{
    // Every change syncs under the lock on the thread that made it. Left on the
    // creating thread, the settings object would also sync from there on its own
    // posted update: on the GUI thread, writing the file while a writer thread
    // changes the same object.
    m_pHistorySettings->moveToThread(nullptr);
}

ImageHistory::~ImageHistory() = default;

QString ImageHistory::thumbnailPath(int index) const
{
    return m_strFolder + QStringLiteral("/.scaleImage/%1.jpg").arg(index);
}

void ImageHistory::compact()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QSettings& s = *m_pHistorySettings;

    // Walk the keys that are really there rather than 0 .. TotalCnt - 1: a
    // hand-edited count may be negative, huge or not a number at all.
    QList<int> numbers;
    for (const QString& key : s.childKeys()) {
        int n = 0;
        if (entryNumber(key, &n))
            numbers << n;
    }
    std::sort(numbers.begin(), numbers.end(), std::greater<int>());

    QList<std::pair<int, QString>> kept; // newest first
    QSet<QString> listed;
    for (int n : numbers) {
        const QVariant v = s.value(QString::number(n));
        if (v.type() != QVariant::String)
            continue;
        const QString p = v.toString();
        // A repeat is what add() would have refused: the newest entry of a path
        // stays, with its own thumbnail.
        if (p.isEmpty() || listed.contains(p) || !entryHolds(p))
            continue;
        listed.insert(p);
        kept.append({n, p});
        if (kept.size() >= kMaxEntries)
            break;
    }

    s.clear();
    m_nHistoryCount = 0;
    m_listHistory.clear();
    for (auto it = kept.crbegin(); it != kept.crend(); ++it) {
        const int n = m_nHistoryCount;
        if (it->first != n) {
            // New numbers never exceed old ones and grow strictly, so the thumbnail
            // at n never belongs to an entry still waiting to be moved.
            QFile::remove(thumbnailPath(n));
            QFile::rename(thumbnailPath(it->first), thumbnailPath(n));
        }
        s.setValue(QString::number(n), it->second);
        ++m_nHistoryCount;
        m_listHistory.append(it->second);
    }
    s.setValue(QLatin1String(kTotalKey), m_nHistoryCount);
    syncLocked();
}

void ImageHistory::syncLocked()
{
    m_pHistorySettings->sync();
    const QString why = m_pHistorySettings->writeError();
    // Said once: every later entry of the session fails the same way.
    if (why.isEmpty() || m_bWriteFailureLogged)
        return;
    m_bWriteFailureLogged = true;
    qWarning().noquote() << "[History]" << m_strFolder + QStringLiteral("/ImageHistory.ini")
                         << "cannot be written:" << why << "- this session's pictures are listed only until the program ends";
}

int ImageHistory::addLocked(const QString& path)
{
    if (m_listHistory.contains(path))
        return -1;
    const int n = m_nHistoryCount;
    m_pHistorySettings->setValue(QString::number(n), path);
    ++m_nHistoryCount;
    m_pHistorySettings->setValue(QLatin1String(kTotalKey), m_nHistoryCount);
    syncLocked();
    m_listHistory.append(path);
    return n;
}

int ImageHistory::add(const QString& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return addLocked(path);
}

int ImageHistory::addWithThumbnail(const QString& path, const QImage& thumbnail)
{
    // Encode outside the lock; only the number and the two writes need it.
    QByteArray jpeg;
    if (!thumbnail.isNull()) {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        thumbnail.save(&buffer, "JPG", 90);
    }

    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_listHistory.contains(path))
        return -1;
    if (!jpeg.isEmpty()) {
        QDir().mkpath(m_strFolder + QStringLiteral("/.scaleImage"));
        QSaveFile file(thumbnailPath(m_nHistoryCount));
        // A missing thumbnail only costs the picture its preview: the entry stays.
        if (file.open(QIODevice::WriteOnly) && file.write(jpeg) == jpeg.size())
            file.commit();
    }
    return addLocked(path);
}

bool ImageHistory::remove(int index, const QString& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const QString key = QString::number(index);
    const bool had = m_pHistorySettings->contains(key);
    m_pHistorySettings->remove(key);
    syncLocked();
    m_listHistory.removeOne(path);
    return had;
}

int ImageHistory::count() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nHistoryCount;
}

QString ImageHistory::path(int index) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pHistorySettings->value(QString::number(index)).toString();
}

QStringList ImageHistory::paths() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_listHistory;
}
