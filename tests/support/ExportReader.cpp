#include "ExportReader.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QProcess>

QJsonObject readExport(const QString& kind, const QString& file, QString* error)
{
    QProcess reader;
    // The first python3 on PATH may not see Debian's packages.
    reader.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(ZELTORA_EXPORT_READER), kind, file});
    if (!reader.waitForFinished(120000) || reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0) {
        *error = QStringLiteral("reader failed (%1): %2")
                     .arg(reader.errorString(), QString::fromUtf8(reader.readAllStandardError()));
        return {};
    }
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(reader.readAllStandardOutput(), &parse);
    if (!doc.isObject()) {
        *error = QStringLiteral("reader output not JSON: ") + parse.errorString();
        return {};
    }
    return doc.object();
}
