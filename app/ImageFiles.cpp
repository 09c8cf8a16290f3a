/*
 * Writes a picture through QSaveFile, so the target is replaced only when the commit succeeds, and
 * reports why a write failed through an optional text pointer. Also returns the part of a path
 * after its last dot.
 */
#include "ImageFiles.h"

#include <QImageWriter>
#include <QSaveFile>

bool saveImageFile(const QImage& image, const QString& path, const QByteArray& format, int quality, QString* errorText)
{
    auto fail = [&](const QString& why) {
        if (errorText)
            *errorText = why;
        return false;
    };
    if (image.isNull())
        return fail(QStringLiteral("empty picture"));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    // The format name is lowercased before QImageWriter picks a plugin.
    QImageWriter writer(&file, format.toLower());
    writer.setQuality(quality);
    if (!writer.write(image)) {
        // Cancelling leaves any existing target file as it was.
        file.cancelWriting();
        return fail(writer.errorString());
    }
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

QString suffixOf(const QString& path)
{
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    // With no dot the whole path comes back; "a.b.png" gives "png".
    return dot < 0 ? path : path.mid(dot + 1);
}
