#include "AppFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <filesystem>
#include <system_error>

namespace {

std::filesystem::path systemPath(const QString& path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

// Creates path with the folders missing above it, one by one, and on failure
// names the folder that could not be made and the system's reason: QDir::mkpath
// keeps the reason to itself.
bool createFolder(const QString& path, QString* failed, QString* why)
{
    QStringList missing;
    for (QString folder = QDir::cleanPath(path);;) {
        const QFileInfo info(folder);
        if (info.exists() || info.isSymLink())
            break;
        missing.prepend(folder);
        const QString parent = info.path();
        if (parent == folder)
            break;
        folder = parent;
    }
    for (const QString& folder : qAsConst(missing)) {
        std::error_code error;
        std::filesystem::create_directory(systemPath(folder), error);
        if (error) {
            *failed = folder;
            // The code is errno here, the system's error number on Windows:
            // what qt_error_string words as Qt's own file errors do.
            *why = qt_error_string(error.value());
            return false;
        }
    }
    return true;
}

} // namespace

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
    QString failed;
    QString why;
    if (!createFolder(path, &failed, &why)) {
        const QString which = failed == QDir::cleanPath(path) ? QStringLiteral("it")
                                                               : QDir::toNativeSeparators(failed);
        return fail(QStringLiteral("%1 cannot be created (%2).").arg(which, why));
    }
    if (!QFileInfo(path).isDir())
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
