#include "ImageFiles.h"

#include "ImageConvert.h"

#include <QBuffer>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>
#include <QSet>
#include <QStorageInfo>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <mutex>

namespace {

bool failWith(QString* reason, const QString& why)
{
    if (reason)
        *reason = why;
    return false;
}

// The size to decode a picture of size at, for readPictureFile's shownSize.
QSize decodeSize(QSize size, QSize shown)
{
    if (shown.width() > 0 && shown.height() > 0)
        return shown;
    if (shown.width() > 0)
        return QSize(shown.width(), qMax(1, qRound(double(size.height()) * shown.width() / size.width())));
    if (shown.height() > 0)
        return QSize(qMax(1, qRound(double(size.width()) * shown.height() / size.height())), shown.height());
    return QSize();
}

QImage readChecked(const QString& path, QSize shownSize, QString* reason)
{
    QFile file(path);
    if (!openRegularFile(file, reason))
        return QImage();
    if (file.size() == 0) {
        failWith(reason, QStringLiteral("empty file"));
        return QImage();
    }
    QImageReader reader(&file);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) {
        failWith(reason, reader.error() != QImageReader::UnknownError
                             ? reader.errorString()
                             : QStringLiteral("no picture size in the file's header"));
        return QImage();
    }
    if (size.width() > kMaxPictureSide || size.height() > kMaxPictureSide) {
        failWith(reason, QStringLiteral("the picture claims %1 x %2 pixels, more than %3 on a side")
                             .arg(size.width())
                             .arg(size.height())
                             .arg(kMaxPictureSide));
        return QImage();
    }
    if (qint64(size.width()) * size.height() > kMaxPicturePixels) {
        failWith(reason, QStringLiteral("the picture claims %1 x %2 pixels, more than the %3 pixels a picture may have")
                             .arg(size.width())
                             .arg(size.height())
                             .arg(kMaxPicturePixels));
        return QImage();
    }
    const QSize scaled = decodeSize(size, shownSize);
    // Qt's readers finish a scaled read with a smooth QImage::scaled, which
    // waits on Qt's thread pool (ImageConvert.h). The JPEG decoder is asked
    // only for a size its DCT scaling gives exactly; the rest is scaled here.
    if (scaled.isValid() && scaled != size && reader.format() == "jpeg") {
        for (int d : {8, 4, 2}) {
            if (size.width() % d == 0 && size.height() % d == 0 && size.width() / d >= scaled.width()
                && size.height() / d >= scaled.height()) {
                reader.setScaledSize(size / d);
                break;
            }
        }
    }
    QImage image = reader.read();
    if (image.isNull()) {
        failWith(reason, reader.errorString());
        return image;
    }
    if (scaled.isValid() && image.size() != scaled)
        image = smoothScaledImage(image, scaled);
    return image;
}

// Names handed out and not yet written, as absolute file names with suffix.
std::mutex g_reservedMutex;
QSet<QString> g_reserved;

// Taken when the file exists or when the name was handed out and its file
// has not appeared yet; an appeared file takes over from the reservation.
bool isTaken(const QString& candidate, const QString& suffix)
{
    const QString file = candidate + suffix;
    const QString key = QFileInfo(file).absoluteFilePath();
    if (QFile::exists(file)) {
        g_reserved.remove(key);
        return true;
    }
    return g_reserved.contains(key);
}

} // namespace

bool openRegularFile(QFile& file, QString* reason)
{
#ifdef Q_OS_UNIX
    // Without O_NONBLOCK, opening a FIFO for reading waits for a writer. The
    // type is taken from the opened file itself, so nothing can be swapped in
    // between the check and the read.
    const int fd = ::open(QFile::encodeName(file.fileName()).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return failWith(reason, qt_error_string(errno));
    struct stat info = {};
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        return failWith(reason, qt_error_string(error));
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return failWith(reason, S_ISDIR(info.st_mode) ? QStringLiteral("a folder, not a file")
                                                      : QStringLiteral("not a regular file"));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return failWith(reason, file.errorString());
    }
    return true;
#else
    const QFileInfo info(file.fileName());
    if (info.exists() && !info.isFile())
        return failWith(reason, info.isDir() ? QStringLiteral("a folder, not a file") : QStringLiteral("not a regular file"));
    if (!file.open(QIODevice::ReadOnly))
        return failWith(reason, file.errorString());
    return true;
#endif
}

QImage readPictureFile(const QString& path, QSize shownSize, QString* reason)
{
    QString why;
    QImage image = readChecked(path, shownSize, &why);
    if (image.isNull()) {
        // A missing file is the caller's to report: many are optional.
        if (QFileInfo::exists(path))
            qWarning().noquote() << "[Picture]" << path << "not read:" << why;
        if (reason)
            *reason = why;
    }
    return image;
}

QString accessFailureReason(const QString& path)
{
    const QFileInfo info(path);
    const QFileInfo folder(info.absolutePath());
    if (!info.exists() && folder.exists() && !folder.isDir())
        return qt_error_string(ENOTDIR);
#ifdef Q_OS_UNIX
    const QString target = info.exists() ? info.absoluteFilePath() : info.absolutePath();
    if (::access(QFile::encodeName(target).constData(), W_OK) != 0)
        return qt_error_string(errno);
#endif
    return QString();
}

QString writeFailureReason(const QString& path)
{
    const QString why = accessFailureReason(path);
    if (!why.isEmpty())
        return why;
    const QStorageInfo storage(QFileInfo(path).absolutePath());
    if (storage.isValid() && storage.bytesAvailable() == 0)
        return qt_error_string(ENOSPC);
    return QString();
}

bool writeWhole(QFileDevice& file, const char* data, qint64 size, QString* reason)
{
    for (qint64 done = 0; done < size;) {
        const qint64 written = file.write(data + done, size - done);
        if (written <= 0)
            return failWith(reason, file.errorString());
        done += written;
    }
    // What Qt buffered meets the disk here, and is cut short the same way: a
    // flush that wrote part of it keeps the rest for the next one.
    for (qint64 left = file.bytesToWrite(); !file.flush();) {
        const qint64 now = file.bytesToWrite();
        if (now == 0 || now >= left)
            return failWith(reason, file.errorString());
        left = now;
    }
    return true;
}

bool writeWhole(QFileDevice& file, const QByteArray& bytes, QString* reason)
{
    return writeWhole(file, bytes.constData(), bytes.size(), reason);
}

bool copyFileWhole(const QString& from, const QString& to, QString* reason)
{
    QFile source(from);
    if (!openRegularFile(source, reason))
        return false;
    if (QFileInfo::exists(to) || QFileInfo(to).isSymLink())
        return failWith(reason, QStringLiteral("The file exists."));
    QSaveFile target(to);
    if (!target.open(QIODevice::WriteOnly)) {
        const QString why = writeFailureReason(to);
        return failWith(reason, why.isEmpty() ? target.errorString() : why);
    }
    QByteArray block(256 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 read = source.read(block.data(), block.size());
        if (read < 0)
            return failWith(reason, source.errorString());
        if (read == 0)
            break;
        if (!writeWhole(target, block.constData(), read, reason))
            return false;
    }
    if (!target.commit())
        return failWith(reason, target.errorString());
    return true;
}

QByteArray encodePicture(const QImage& image, const QByteArray& format, int quality, QString* reason)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format.toLower());
    writer.setQuality(quality);
    if (!writer.write(writableImage(image, format))) {
        failWith(reason, writer.errorString());
        return QByteArray();
    }
    return bytes;
}

bool saveImageFile(const QImage& image, const QString& path, const QByteArray& format, int quality, QString* errorText)
{
    auto fail = [&](const QString& why) {
        if (errorText)
            *errorText = why;
        return false;
    };
    if (image.isNull())
        return fail(QStringLiteral("empty picture"));
    // Encoded in memory first: an encoder whose device fails midway says only
    // "Unknown error" (and the PNG one leaves its row buffer behind), while the
    // file's own write names the reason ("No space left on device").
    QString why;
    const QByteArray bytes = encodePicture(image, format, quality, &why);
    if (bytes.isEmpty())
        return fail(why);
    return saveFileWhole(path, bytes, errorText);
}

bool saveFileWhole(const QString& path, const QByteArray& bytes, QString* reason)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        // "Existing file ... is not writable" says what, not why.
        const QString why = writeFailureReason(path);
        return failWith(reason, why.isEmpty() ? file.errorString() : why);
    }
    if (!writeWhole(file, bytes, reason)) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        return failWith(reason, file.errorString());
    return true;
}

QString suffixOf(const QString& path)
{
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? path : path.mid(dot + 1);
}

QString uniqueFileName(QString base, const QString& suffix)
{
    std::lock_guard<std::mutex> lock(g_reservedMutex);
    QString name = base;
    for (int i = 1; isTaken(name, suffix); ++i)
        name = base + QStringLiteral("_%1").arg(i, 3, 10, QLatin1Char('0'));
    g_reserved.insert(QFileInfo(name + suffix).absoluteFilePath());
    return name;
}

bool isPlainFileName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}
