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
