#include "ImageHistory.h"
#include "ImageFiles.h"
#include "SettingsFile.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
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

// Deletes a thumbnail; true when none is there afterwards.
bool removeThumbnail(const QString& file)
{
    QFile::remove(file);
    const QFileInfo info(file);
    return !info.exists() && !info.isSymLink();
}

} // namespace

ImageHistory::ImageHistory(const QString& folder)
    : m_strFolder(folder)
    , m_strStoreFile(QDir::cleanPath(QFileInfo(folder + QStringLiteral("/ImageHistory.ini")).absoluteFilePath()))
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
    QHash<QString, int> keptNumber;
    for (int n : numbers) {
        const QVariant v = s.value(QString::number(n));
        if (v.type() != QVariant::String)
            continue;
        const QString p = v.toString();
        if (p.isEmpty())
            continue;
        // A repeat is what add() would have refused: the newest entry of a path
        // stays. When it has no thumbnail, the newest of its repeats' is the
        // picture's own; it moves under the kept number, which is higher and
        // free, and a thumbnail already there makes the rename fail.
        const auto repeat = keptNumber.constFind(p);
        if (repeat != keptNumber.constEnd()) {
            QFile::rename(thumbnailPath(n), thumbnailPath(*repeat));
            continue;
        }
        if (!entryHolds(p))
            continue;
        keptNumber.insert(p, n);
        kept.append({n, p});
        if (kept.size() >= kMaxEntries)
            break;
    }

    s.clear();
    m_listHistory.clear();
    QSet<int> numbered;
    int next = 0;
    for (auto it = kept.crbegin(); it != kept.crend(); ++it) {
        // New numbers never exceed old ones and grow strictly, so the thumbnail
        // at next never belongs to an entry still waiting to be moved. Where it
        // can't be deleted or the entry's own can't be moved (a read-only
        // folder), the entry keeps its number rather than show another picture.
        const int n = it->first == next || moveThumbnail(it->first, next) ? next : it->first;
        s.setValue(QString::number(n), it->second);
        m_listHistory.append(it->second);
        numbered.insert(n);
        next = n + 1;
    }
    m_nHistoryCount = next;

    // What is left under a number belongs to no entry now: it would show on a
    // later entry given that number.
    const QDir thumbnails(m_strFolder + QStringLiteral("/.scaleImage"));
    const QStringList names = thumbnails.entryList({QStringLiteral("*.jpg")}, QDir::Files | QDir::System);
    for (const QString& name : names) {
        int n = 0;
        if (entryNumber(name.chopped(4), &n) && !numbered.contains(n))
            QFile::remove(thumbnails.filePath(name));
    }

    s.setValue(QLatin1String(kTotalKey), m_nHistoryCount);
    syncLocked(nullptr);
}

bool ImageHistory::moveThumbnail(int from, int to) const
{
    if (!removeThumbnail(thumbnailPath(to)))
        return false;
    const QString own = thumbnailPath(from);
    const QFileInfo info(own);
    if (!info.exists() && !info.isSymLink())
        return true; // the entry has none to take along
    return QFile::rename(own, thumbnailPath(to));
}

int ImageHistory::freeNumberLocked() const
{
    int n = m_nHistoryCount;
    while (!removeThumbnail(thumbnailPath(n)))
        ++n;
    return n;
}

QString ImageHistory::writeLocked()
{
    SettingsFile& s = *m_pHistorySettings;
    const bool failedBefore = s.status() != QSettings::NoError;
    s.sync();
    if (s.status() == QSettings::NoError)
        return QString();
    if (!failedBefore || s.fileName().isEmpty())
        return s.writeError();
    // status() keeps the first error for the object's whole life. Another
    // object on the same file shares the changes this one could not write, and
    // its construction writes them: its status is this write's alone.
    const SettingsFile fresh(s.fileName());
    return fresh.writeError();
}

void ImageHistory::syncLocked(QString* storeFailure)
{
    const QString why = writeLocked();
    if (why.isEmpty()) {
        // The changes kept back are in the file now too; a later failure is news.
        m_bStoreFailureLogged = false;
        m_bStoreFailureTold = false;
        return;
    }
    // Said once: the next changes most likely fail the same way.
    if (!m_bStoreFailureLogged) {
        m_bStoreFailureLogged = true;
        qWarning().noquote() << "[History]" << m_strStoreFile << "cannot be written:" << why
                             << "- the pictures listed from now on are kept only until the program ends, unless a "
                                "later write succeeds";
    }
    if (storeFailure && !m_bStoreFailureTold) {
        m_bStoreFailureTold = true;
        *storeFailure = why;
    }
}

int ImageHistory::addLocked(const QString& path, int n, QString* storeFailure)
{
    m_pHistorySettings->setValue(QString::number(n), path);
    m_nHistoryCount = n + 1;
    m_pHistorySettings->setValue(QLatin1String(kTotalKey), m_nHistoryCount);
    syncLocked(storeFailure);
    m_listHistory.append(path);
    return n;
}

int ImageHistory::add(const QString& path, QString* storeFailure)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_listHistory.contains(path))
        return -1;
    return addLocked(path, freeNumberLocked(), storeFailure);
}

int ImageHistory::addWithThumbnail(const QString& path, const QImage& thumbnail, QString* failure,
                                   QString* storeFailure)
{
    // Encode outside the lock; only the number and the two writes need it.
    QString why;
    const QByteArray jpeg = thumbnail.isNull() ? QByteArray() : encodePicture(thumbnail, "jpg", 90, &why);

    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_listHistory.contains(path))
        return -1;
    // The number's old thumbnail is gone by now, so a failed write leaves none.
    const int n = freeNumberLocked();
    if (!thumbnail.isNull()) {
        const QString file = thumbnailPath(n);
        bool written = !jpeg.isEmpty();
        if (written) {
            QDir().mkpath(m_strFolder + QStringLiteral("/.scaleImage"));
            written = saveFileWhole(file, jpeg, &why);
        }
        if (written) {
            m_bThumbnailFailureTold = false;
        } else if (!m_bThumbnailFailureTold) {
            // Said once: the next pictures most likely fail the same way. A
            // missing thumbnail only costs the picture its preview: the entry stays.
            m_bThumbnailFailureTold = true;
            qWarning().noquote() << "[History]" << file << "cannot be written:" << why;
            if (failure)
                *failure = why;
        }
    }
    return addLocked(path, n, storeFailure);
}

bool ImageHistory::remove(int index, const QString& path, QString* storeFailure)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const QString key = QString::number(index);
    const bool had = m_pHistorySettings->contains(key);
    m_pHistorySettings->remove(key);
    syncLocked(storeFailure);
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
