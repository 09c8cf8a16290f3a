#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>

class SettingsFile;

// The list of saved pictures in "ImageHistory.ini" (newest last) with one
// thumbnail per entry in ".scaleImage/<number>.jpg". Every operation runs whole
// under the store's lock: snapshot writers add entries from their own threads.
//
// Every change writes the file. When it can't be written, the change stays
// listed for the session (and goes into the file with the next write that
// succeeds). The first failure after a success, or after the start, is logged;
// the first one of a change that asks (storeFailure) gives it the system's
// reason, to tell the user; later ones give none until a write succeeds.
class ImageHistory
{
public:
    static constexpr int kMaxEntries = 100;

    // folder holds "ImageHistory.ini" and ".scaleImage"; the program passes ".".
    explicit ImageHistory(const QString& folder = QStringLiteral("."));
    ~ImageHistory();

    // Keeps the newest entries whose files still exist or whose folders can't
    // be reached now, each path once (its newest entry, as add() refuses
    // repeats; with the newest thumbnail among its entries), renumbers them
    // from 0 and moves their thumbnails along. An entry whose thumbnail can't
    // be moved keeps its number. Thumbnails of no kept entry are deleted.
    // Run once before anything else.
    void compact();

    // Appends path unless it is already listed; returns the new entry's number or -1.
    int add(const QString& path, QString* storeFailure = nullptr);
    // Reserves the next number, writes the thumbnail under it and then the entry,
    // all under the lock, so concurrent writers can't swap thumbnails.
    // Returns the number, or -1 when the path is already listed (nothing written).
    // A thumbnail that can't be written whole leaves none: the entry is kept
    // without one. failure then gets the system's reason, for the caller to
    // tell the user, unless the thumbnail before failed too (told already).
    int addWithThumbnail(const QString& path, const QImage& thumbnail, QString* failure = nullptr,
                         QString* storeFailure = nullptr);
    // Removes entry index; returns false when it was not there.
    bool remove(int index, const QString& path, QString* storeFailure = nullptr);

    int count() const;
    QString path(int index) const;
    QStringList paths() const;

    QString thumbnailPath(int index) const;
    // The absolute name of "ImageHistory.ini", as the store writes it.
    QString storeFile() const { return m_strStoreFile; }

private:
    // Records path under n, which freeNumberLocked() gave.
    int addLocked(const QString& path, int n, QString* storeFailure);
    // The number the next entry gets: the count, or past it while a number's
    // old thumbnail (of an entry dropped or removed before) can't be deleted,
    // so that no entry shows another's picture.
    int freeNumberLocked() const;
    // Moves the thumbnail of entry from to number to, whose own thumbnail
    // belongs to no kept entry and goes first. False when to still holds a
    // thumbnail or from's could not be moved (from's is then where it was).
    bool moveThumbnail(int from, int to) const;
    // Writes the changes not in the file yet; returns why they could not be
    // written, or nothing once they are.
    QString writeLocked();
    // Writes the file; logs and tells a failure as the class says.
    void syncLocked(QString* storeFailure);

    QString m_strFolder;
    QString m_strStoreFile;
    bool m_bStoreFailureLogged = false;
    bool m_bStoreFailureTold = false;
    bool m_bThumbnailFailureTold = false;
    std::unique_ptr<SettingsFile> m_pHistorySettings;
    int m_nHistoryCount = 0;
    QStringList m_listHistory;
    mutable std::mutex m_mutex;
};
