/*
 * Makes a folder or a file fail writes in one of five ways. As root, each failure is a small tmpfs
 * mounted over the path or a read-only bind, kept inside a private mount namespace. Otherwise it
 * is a file-size limit or permission bits. The constructor mounts the tmpfs for every kind but
 * ReadOnlyFile, and arm() applies the failure or records in m_strWhy why it could not. disarm()
 * and the destructor undo limits, modes and mounts, and reason() derives the expected error from
 * the same kind and mount state.
 */
#include "FailingFolder.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace {

// Mounts made for a test stay inside its own process: a mount namespace of its
// own, made before main() while the process has one thread (every thread
// started later shares it), and private, so nothing shows outside.
bool makePrivateNamespace()
{
    // Without root, neither unshare nor mount can succeed, so neither is tried.
    if (::geteuid() != 0)
        return false;
    if (::unshare(CLONE_NEWNS) != 0)
        return false;
    // Making / private and recursive keeps mounts made later from propagating back to the parent
    // namespace.
    return ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// Runs during static initialization, before main starts any thread.
const bool g_privateMounts = makePrivateNamespace();

// One saved limit for the whole process, filled by arm() and restored by disarm().
rlimit g_oldFileSize = {};

void setMode(const QString& folder, mode_t folderMode, mode_t fileMode)
{
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        ::chmod(QFile::encodeName(folder + QLatin1Char('/') + name).constData(), fileMode);
    ::chmod(QFile::encodeName(folder).constData(), folderMode);
}

// Whether one system write of twice the room into a new file of folder stops
// part-way: some of it written, not all. The file is removed.
bool cutsShort(const QString& folder)
{
    const QByteArray probe = QFile::encodeName(folder + QStringLiteral("/.probe"));
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // With kNearlyFullRoom of 32768 the probe asks for 65536 bytes. A return of 32768 counts as
    // cut short, but 0, -1 or the full 65536 does not.
    const std::vector<char> block(2 * FailingFolder::kNearlyFullRoom, 'x');
    const ssize_t written = ::write(fd, block.data(), block.size());
    ::close(fd);
    ::unlink(probe.constData());
    return written > 0 && written < ssize_t(block.size());
}

} // namespace

FailingFolder::FailingFolder(Kind kind, const QString& path)
    : m_kind(kind)
    , m_strPath(path)
{
    if (g_privateMounts && kind != ReadOnlyFile) {
        // OutOfInodes caps the inode count at 64 on a 1 MB disk, so it runs out of names long
        // before it runs out of bytes.
        const char* size = kind == Full         ? "size=64k"
                           : kind == NearlyFull ? "size=256k"
                           : kind == OutOfInodes ? "size=1m,nr_inodes=64"
                                                 : "size=1m";
        // If the mount fails, m_bMounted stays false, and arm() takes the process-level route for
        // the kind.
        m_bMounted = ::mount("tmpfs", QFile::encodeName(path).constData(), "tmpfs", 0, size) == 0;
    }
}

FailingFolder::~FailingFolder()
{
    disarm();
    // MNT_DETACH unmounts even while files under the path are still open.
    if (m_bMounted)
        ::umount2(QFile::encodeName(m_strPath).constData(), MNT_DETACH);
}

bool FailingFolder::arm()
{
    const QByteArray path = QFile::encodeName(m_strPath);
    if (m_kind == ReadOnlyFile) {
        if (g_privateMounts) {
            // The file is bound over itself and then only that bind is remounted read-only, so the
            // folder's own mount still takes new files.
            m_bMounted = ::mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) == 0;
            m_bArmed = m_bMounted
                    && ::mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
            if (!m_bArmed)
                m_strWhy = QStringLiteral("the file cannot be mounted read-only over itself");
            return m_bArmed;
        }
        if (::geteuid() == 0) {
            m_strWhy = QStringLiteral("root writes into read-only files and nothing can be mounted here");
            return false;
        }
        m_bArmed = ::chmod(path.constData(), 0444) == 0;
        if (!m_bArmed)
            m_strWhy = QStringLiteral("the file cannot be made read-only");
        return m_bArmed;
    }
    if (m_kind == OutOfInodes) {
        if (!m_bMounted) {
            m_strWhy = QStringLiteral("only a disk mounted here runs out of inodes, and none can be mounted");
            return false;
        }
        // Empty files until the disk takes no more.
        for (int n = 0;; ++n) {
            const QByteArray filler = QFile::encodeName(m_strPath + QStringLiteral("/.filler%1").arg(n));
            const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd < 0) {
                // Only ENOSPC proves the inodes are used up; any other error leaves the folder
                // unarmed.
                m_bArmed = errno == ENOSPC;
                break;
            }
            ::close(fd);
        }
        if (!m_bArmed)
            m_strWhy = QStringLiteral("the small disk did not run out of inodes");
        return m_bArmed;
    }
    if (m_kind != ReadOnly && m_bMounted) {
        // Fill it up to the last byte.
        QFile filler(m_strPath + QStringLiteral("/.filler"));
        if (!filler.open(QIODevice::WriteOnly)) {
            m_strWhy = filler.errorString();
            return false;
        }
        const QByteArray block(4096, '\0');
        // Writes 4096-byte blocks until one comes back short or a flush fails, which on the small
        // tmpfs means the disk has no room left.
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        filler.close();
        if (m_kind == NearlyFull) {
            // Then give the room back.
            const qint64 filled = filler.size();
            // For example, a filler of 262144 bytes shrinks to 229376, which frees exactly
            // kNearlyFullRoom. cutsShort then checks that a 65536-byte write stops part-way.
            const bool freed = filled > kNearlyFullRoom && filler.resize(filled - kNearlyFullRoom);
            m_bArmed = freed && cutsShort(m_strPath);
            if (!m_bArmed)
                m_strWhy = QStringLiteral("the small disk does not cut a write short");
            return m_bArmed;
        }
        QFile probe(m_strPath + QStringLiteral("/.probe"));
        // QFile buffers its writes, so the flush is where a single byte either reaches the disk or
        // fails.
        const bool full = !probe.open(QIODevice::WriteOnly) || probe.write("x") != 1 || !probe.flush();
        probe.close();
        probe.remove();
        m_bArmed = full;
        if (!full)
            m_strWhy = QStringLiteral("the small disk did not fill");
        return full;
    }
    if (m_kind != ReadOnly) {
        // No regular file of this process may grow (beyond the room); the
        // signal would end it.
        ::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &g_oldFileSize);
        rlimit limit = g_oldFileSize;
        // Full allows no growth at all. NearlyFull lets a file reach 32768 bytes, where
        // cutsShort's 65536-byte write should stop.
        limit.rlim_cur = m_kind == NearlyFull ? kNearlyFullRoom : 0;
        m_bLimited = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
        // Full skips cutsShort, because under a zero limit no write can return a partial count.
        m_bArmed = m_bLimited && (m_kind == Full || cutsShort(m_strPath));
        if (!m_bLimited)
            m_strWhy = QStringLiteral("no file-size limit can be set");
        else if (!m_bArmed)
            m_strWhy = QStringLiteral("the file-size limit does not cut a write short");
        return m_bArmed;
    }
    if (m_bMounted) {
        // A read-only remount keeps the contents, so files written before arm() stay readable.
        m_bArmed = ::mount("tmpfs", path.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=1m") == 0;
        if (!m_bArmed)
            m_strWhy = QStringLiteral("the small disk cannot be made read-only");
        return m_bArmed;
    }
    if (::geteuid() == 0) {
        m_strWhy = QStringLiteral("root writes into read-only folders and no disk can be mounted here");
        return false;
    }
    setMode(m_strPath, 0555, 0444);
    m_bArmed = true;
    return true;
}

void FailingFolder::disarm()
{
    // A limit set is lifted even when it did not arm the folder.
    if (m_bLimited) {
        ::setrlimit(RLIMIT_FSIZE, &g_oldFileSize);
        m_bLimited = false;
    }
    // Full, NearlyFull and OutOfInodes on a tmpfs undo nothing here; the destructor's detach
    // removes the disk together with its fillers.
    if (!m_bArmed)
        return;
    m_bArmed = false;
    if (m_kind == ReadOnlyFile) {
        // A read-only bind is undone by the destructor's unmount, so only the permission route is
        // reverted here.
        if (!m_bMounted)
            ::chmod(QFile::encodeName(m_strPath).constData(), 0644);
    } else if (m_kind == ReadOnly && m_bMounted) {
        ::mount("tmpfs", QFile::encodeName(m_strPath).constData(), "tmpfs", MS_REMOUNT, "size=1m");
    } else if (m_kind == ReadOnly) {
        setMode(m_strPath, 0755, 0644);
    }
}

QString FailingFolder::reason() const
{
    if (m_kind == OutOfInodes)
        return qt_error_string(ENOSPC);
    if (m_kind == ReadOnlyFile)
        return qt_error_string(g_privateMounts ? EROFS : EACCES);
    // For example, NearlyFull meets ENOSPC on a mounted disk but EFBIG under the file-size limit.
    if (m_kind != ReadOnly)
        return qt_error_string(m_bMounted ? ENOSPC : EFBIG);
    return qt_error_string(m_bMounted ? EROFS : EACCES);
}
