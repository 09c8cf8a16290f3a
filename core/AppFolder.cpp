#include "AppFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

QString appFolder()
{
    QString path = qEnvironmentVariable("ZELTORA_HOME");
    if (path.isEmpty())
        path = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    path = QDir::fromNativeSeparators(QDir(path).absolutePath());
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

bool prepareAppFolder(QString* errorMessage)
{
    const QString path = appFolder();
    auto fail = [&](const QString& why) {
        if (errorMessage)
            *errorMessage = QStringLiteral("Cannot use the data folder %1: %2").arg(QDir::toNativeSeparators(path), why);
        return false;
    };
    const QFileInfo info(path);
    if (info.exists() && !info.isDir())
        return fail(QStringLiteral("it is not a folder."));
    if (!QDir().mkpath(path))
        return fail(QStringLiteral("it cannot be created."));
    {
        // A folder that exists but takes no files is as bad as a missing one.
        QTemporaryFile probe(path + QStringLiteral("/.write_probe_XXXXXX"));
        if (!probe.open())
            return fail(probe.errorString());
    }
    if (!QDir::setCurrent(path))
        return fail(QStringLiteral("it cannot be made the working folder."));
    return true;
}
