#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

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
