#include "ImageFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QMutex>
#include <QSaveFile>
#include <QSet>

namespace {

// Names handed out and not yet written, as absolute file names with suffix.
QMutex g_reservedMutex;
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
    QImageWriter writer(&file, format.toLower());
    writer.setQuality(quality);
    if (!writer.write(image)) {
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
    return dot < 0 ? path : path.mid(dot + 1);
}

QString uniqueFileName(QString base, const QString& suffix)
{
    QMutexLocker lock(&g_reservedMutex);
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
