/*
 * Reads the layout of the two measurement exports from settings files into WorkbookTemplate and
 * ReportTemplate values, and supplies the table headings per language. Both readers first take the
 * current template name from a list file through currentName, which refuses anything that is not a
 * plain file name, and only then open the named file. Positions pass through templatePoint, so a
 * wrong type or an out-of-range point reads as missing. For the built-in "default" template in
 * English the captions or fields are fixed texts instead of the file's.
 */
#include "ExportTemplates.h"

#include "AppFolder.h"
#include "ImageFiles.h"
#include "SettingsFile.h"

#include <QDebug>
#include <QSettings>
#include <QVariant>

#include <memory>

namespace {

const QString kDefaultName = QStringLiteral("default");

std::unique_ptr<QSettings> openSettings(const QString& path)
{
    // The SettingsFile is handed out as a plain QSettings, so the readers only use the base
    // interface.
    return std::make_unique<SettingsFile>(path);
}

// The "curKey" of a list file, or empty when it is no plain file name.
QString currentName(const QString& listFile)
{
    const auto list = openSettings(listFile);
    const QVariant value = list->value(QStringLiteral("curKey"), kDefaultName);
    // Only a string value is taken; any other type is treated as empty before the file-name check.
    const QString name = value.type() == QVariant::String ? value.toString() : QString();
    if (!isPlainFileName(name)) {
        qWarning() << "[Export] template name refused in" << listFile << ":" << value;
        return QString();
    }
    return name;
}

} // namespace

std::optional<QPoint> templatePoint(const QSettings& settings, const QString& key)
{
    const QVariant value = settings.value(key);
    // The value must already be a point; text that merely looks like coordinates counts as
    // missing.
    if (value.type() != QVariant::Point)
        return std::nullopt;
    const QPoint p = value.toPoint();
    // Widening to qint64 first lets qAbs handle the most negative int without overflow.
    if (qAbs(qint64(p.x())) > kMaxTemplateCoordinate || qAbs(qint64(p.y())) > kMaxTemplateCoordinate) {
        qWarning() << "[Export] template position" << key << "out of range:" << p;
        return std::nullopt;
    }
    return p;
}

QStringList measureHeadings(int language)
{
    switch (language) {
    case 0:
        return {QStringLiteral("名称"), QStringLiteral("距离"), QStringLiteral("周长"), QStringLiteral("面积"),
                QStringLiteral("角度"), QStringLiteral("弧度"), QStringLiteral("宽度"), QStringLiteral("高度"),
                QStringLiteral("半径"), QStringLiteral("直径")};
    case 1:
        return {QStringLiteral("Name"),  QStringLiteral("Lenght"), QStringLiteral("Girth"), QStringLiteral("Area"),
                QStringLiteral("Angle"), QStringLiteral("Radian"), QStringLiteral("Width"), QStringLiteral("Hight"),
                QStringLiteral("Radius"), QStringLiteral("Diameter")};
    default:
        return {QStringLiteral("名稱"), QStringLiteral("距離"), QStringLiteral("周長"), QStringLiteral("面積"),
                QStringLiteral("角度"), QStringLiteral("弧度"), QStringLiteral("寬度"), QStringLiteral("高度"),
                QStringLiteral("半徑"), QStringLiteral("直徑")};
    }
}

WorkbookTemplate readWorkbookTemplate(int language)
{
    WorkbookTemplate layout;
    // The workbook list path is relative, so it resolves against the process's working directory,
    // unlike the report folder below.
    layout.name = currentName(QStringLiteral("./Template/List.ini"));
    if (layout.name.isEmpty())
        return layout;
    const auto file = openSettings(QStringLiteral("./Template/%1.ini").arg(layout.name));
    layout.chart = templatePoint(*file, QStringLiteral("imagePos"));
    layout.timeUp = templatePoint(*file, QStringLiteral("timePos_UP"));
    layout.timeDown = templatePoint(*file, QStringLiteral("timePos_DOWN"));

    QStringList texts = file->value(QStringLiteral("strList")).toStringList();
    // The English default replaces the file's captions, but their positions are still read from
    // the file by index.
    if (layout.name == kDefaultName && language == 1)
        texts = QStringList{QStringLiteral("Corporate:"), QStringLiteral("Product:"), QStringLiteral("Operator:"),
                 QStringLiteral("Date:")};
    if (texts.size() > kMaxTemplateCaptions) {
        qWarning() << "[Export] only the first" << kMaxTemplateCaptions << "of" << texts.size() << "captions used";
        // Extra captions are cut off before the loop so an oversized list cannot produce as many
        // caption entries.
        texts = texts.mid(0, kMaxTemplateCaptions);
    }
    for (int k = 0; k < texts.size(); ++k) {
        WorkbookTemplate::Caption caption;
        caption.text = texts.at(k);
        // Caption k uses the keys pos_k_UP and pos_k_DOWN; either may be missing on its own.
        caption.up = templatePoint(*file, QStringLiteral("pos_%1_UP").arg(k));
        caption.down = templatePoint(*file, QStringLiteral("pos_%1_DOWN").arg(k));
        layout.captions.append(caption);
    }
    return layout;
}

ReportTemplate readReportTemplate(int language)
{
    ReportTemplate report;
    const QString folder = appFolder() + QStringLiteral("/WordTemplate/");
    report.name = currentName(folder + QStringLiteral("List.ini"));
    if (report.name == kDefaultName && language == 1) {
        report.fields = QStringList{QStringLiteral("Tilte:"),    QStringLiteral("Subtilte:"), QStringLiteral("Corporate:"),
                         QStringLiteral("Product:"),  QStringLiteral("Operator:"), QStringLiteral("Date:"),
                         QStringLiteral("Summarize:")};
    } else {
        // Seven empty fields are set up even when no template is found, so callers can always
        // index 0 to 6.
        for (int code = 0; code < 7; ++code)
            report.fields.append(QString());
    }
    if (report.name.isEmpty())
        return report;

    const auto file = openSettings(folder + report.name + QStringLiteral(".ini"));
    // The English default keeps its fixed fields; in every other case all seven are replaced, with
    // non-string values becoming empty.
    if (report.name != kDefaultName || language != 1) {
        // QSettings keeps these one-character keys as "%00" to "%06" in the file.
        for (int code = 0; code < 7; ++code) {
            const QVariant value = file->value(QString(QChar(code)));
            report.fields[code] = value.type() == QVariant::String ? value.toString() : QString();
        }
    }
    const QVariant logo = file->value(QStringLiteral("Logo"));
    const QString logoName = logo.type() == QVariant::String ? logo.toString() : QString();
    // The logo is joined to the template folder only when it is a plain file name; a refused
    // non-empty name is logged and no logo is used.
    if (isPlainFileName(logoName))
        report.logoFile = folder + logoName;
    else if (!logoName.isEmpty())
        qWarning() << "[Export] report logo refused:" << logoName;
    return report;
}
