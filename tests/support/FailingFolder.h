#pragma once

#include <QString>

// A folder where writing fails the way a full or a read-only disk makes it
// fail. Run as root (where a small private tmpfs can be mounted) it is a real
// full or read-only file system: "No space left on device", "Read-only file
// system". Otherwise a full disk is a file-size limit of the process ("File
// too large") and a read-only one a folder without write permission
// ("Permission denied"). Files written between construction and arm() are
// there afterwards; arm() makes the folder fail, the destructor undoes it all.
class FailingFolder
{
public:
    // NearlyFull leaves kNearlyFullRoom bytes: a larger file is cut short
    // part-way, after some of it was written (the system's write returns less
    // than asked), and only the write after that fails with the reason.
    // OutOfInodes takes no new file or folder at all, as a disk whose inodes
    // are used up ("No space left on device"): only a disk mounted here can.
    // ReadOnlyFile is one file that takes no writes while its folder still
    // takes new files: as root a read-only mount of the file over itself
    // ("Read-only file system"), otherwise without write permission.
    enum Kind { Full, ReadOnly, NearlyFull, OutOfInodes, ReadOnlyFile };
    static constexpr int kNearlyFullRoom = 32 * 1024;

    // path: an existing empty folder; for ReadOnlyFile, an existing file.
    FailingFolder(Kind kind, const QString& path);
    ~FailingFolder();
    FailingFolder(const FailingFolder&) = delete;
    FailingFolder& operator=(const FailingFolder&) = delete;

    // False (with why()) where this machine can't make the failure.
    bool arm();
    QString why() const { return m_strWhy; }
    // The system's text for the failure a write meets once armed.
    QString reason() const;

private:
    void disarm();

    Kind m_kind;
    QString m_strPath;
    QString m_strWhy;
    bool m_bMounted = false;
    bool m_bArmed = false;
    bool m_bLimited = false;
};
