#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

class QFile;
class QFileDevice;

// No picture the program makes is larger on a side than the stitching canvas
// may grow; a file that claims more is not one of ours, nor a camera's.
constexpr int kMaxPictureSide = 21000;
// The most pixels a picture file may have to be decoded: four of the largest
// snapshot (7680 x 4320, 33 Mpx), rounded to 2^27 (134 Mpx, about 11585 x
// 11585). Decoded at 32 bits that is 512 MB, which an ordinary PC holds beside
// the program, and the view keeps a scaled copy too. A full 21000 x 21000
// canvas (441 Mpx, 1.7 GB decoded) is beyond it: stitched results larger than
// that are saved, but not opened again.
constexpr qint64 kMaxPicturePixels = qint64(1) << 27;

// Opens file (named, not open) for reading only when its name leads to a
// regular file: a FIFO, device or folder is refused at once, never waited on.
// On failure returns false with the system's reason in reason.
bool openRegularFile(QFile& file, QString* reason = nullptr);

// Every picture the program reads from disk goes through here. The file must
// be a regular file whose header names a size within kMaxPictureSide on each
// side and kMaxPicturePixels in all; only then is it decoded. shownSize
// decodes straight to the size it is shown at: (w, h) exactly, (w, 0) or
// (0, h) keeping the aspect; an invalid size decodes the whole picture.
// A null image when refused or unreadable, with the reason; every refusal but
// that of a missing file is logged with the file and the reason.
QImage readPictureFile(const QString& path, QSize shownSize = QSize(), QString* reason = nullptr);

// Why path can't be written now, in the system's words: a read-only file or
// disk, a folder without write permission, a missing folder, a full disk.
// Empty when the system sees nothing in the way.
QString writeFailureReason(const QString& path);
// The same, leaving out the disk's free space: what no room would mend.
QString accessFailureReason(const QString& path);

// Writes size bytes of data to file (open for writing) and flushes them. Qt
// names the reason of a failed write only when nothing at all was written: a
// write the disk cuts short part-way says "Unknown error". So the rest is
// written again, and the system's own refusal ("No space left on device") is
// the reason. On failure returns false with it; the caller drops the file.
bool writeWhole(QFileDevice& file, const char* data, qint64 size, QString* reason = nullptr);
bool writeWhole(QFileDevice& file, const QByteArray& bytes, QString* reason = nullptr);

// Copies the regular file from to a new file to, whole or not at all: a file
// already at to is left alone and refused ("The file exists."). On failure
// returns false with the system's reason; QFile::copy says only "Failure
// writing to the new file" when the disk fills.
bool copyFileWhole(const QString& from, const QString& to, QString* reason = nullptr);

// The picture as a file of format holds it ("jpg", "png", ...; quality as
// QImageWriter takes it, -1 = default), encoded in memory; empty on failure,
// with the encoder's reason.
QByteArray encodePicture(const QImage& image, const QByteArray& format, int quality, QString* reason = nullptr);

// Writes bytes as the file at path so that an existing file there is replaced
// only once they are all written; a failed write leaves no part of them.
// On failure returns false with the system's reason.
bool saveFileWhole(const QString& path, const QByteArray& bytes, QString* reason = nullptr);

// Writes a picture so that an existing file at path is replaced only once the
// new one is completely written. format is the file suffix ("jpg", "png",
// "bmp", "tiff", ...); quality as QImageWriter takes it (-1 = default).
// On failure returns false with the system's reason in errorText.
bool saveImageFile(const QImage& image, const QString& path, const QByteArray& format, int quality,
                   QString* errorText = nullptr);

// The text after the last "." of path (the whole path when it has none).
QString suffixOf(const QString& path);

// The name to write a new file under: base itself when no file base + suffix
// exists, else base + "_001", "_002" ... (at least three digits), the first
// whose file with the suffix does not exist. The result carries no suffix; the
// file's writer adds it. A name returned earlier in this run counts as taken
// until its file appears, so two requests before the first file is written
// (a recording writes its file only at its first frame) get two names.
QString uniqueFileName(QString base, const QString& suffix);

// Whether a name typed by the operator or read from a file can be used as one
// plain file name inside the intended folder: not empty, not "." or "..", no
// folder separator and no control character.
bool isPlainFileName(const QString& name);
