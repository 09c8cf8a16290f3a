#pragma once

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <optional>

class QSettings;

// The templates that lay out the two measurement exports, as the export
// panel's editors store them, and the texts both exports share.
//
// Workbook templates: "./Template/List.ini" names the current one under
// "curKey" (default "default"); "./Template/<name>.ini" holds its positions as
// points (x = column, y = row, from 0). Report templates: "/WordTemplate/List.ini"
// and "/WordTemplate/<name>.ini" in the data folder, seven text fields under the
// one-character keys of codes 0 to 6 and "Logo", a picture file in that folder.
// A template name or logo that is not one plain file name is never opened: the
// template counts as missing.

// "Name" and the headings of the nine quantity kinds; language 0 Simplified
// Chinese, 1 English, any other Traditional Chinese.
QStringList measureHeadings(int language);

// A current workbook template. Each position is present when its key holds a
// point; (-1, -1) and other coordinates of -1 are kept as read, for the layout
// to judge.
struct WorkbookTemplate
{
    struct Caption
    {
        QString text;
        std::optional<QPoint> up;
        std::optional<QPoint> down;
    };

    // Empty when "curKey" named no usable file.
    QString name;
    std::optional<QPoint> chart;
    std::optional<QPoint> timeUp;
    std::optional<QPoint> timeDown;
    QList<Caption> captions;
};

// A position stored under key: present only when the key holds a point whose
// coordinates stay within kMaxTemplateCoordinate either way, so that offsets
// added to it can't overflow; anything else counts as missing (logged).
constexpr int kMaxTemplateCoordinate = 1 << 20;
std::optional<QPoint> templatePoint(const QSettings& settings, const QString& key);

// More captions than cells in a template's grid are not a template of ours.
constexpr int kMaxTemplateCaptions = 100 * 100;

// Reads the current workbook template. The built-in template "default" in
// English (language 1) always has the captions "Corporate:", "Product:",
// "Operator:" and "Date:", at the positions its file gives.
WorkbookTemplate readWorkbookTemplate(int language);

// A current report template.
struct ReportTemplate
{
    // Empty when "curKey" named no usable file.
    QString name;
    // Title, subtitle, four caption fields, summary.
    QStringList fields;
    // The logo's full path, or empty when the template names none or a name
    // that is not a plain file name.
    QString logoFile;
};

// Reads the current report template; the built-in "default" in English
// (language 1) has the fields "Tilte:", "Subtilte:", "Corporate:", "Product:",
// "Operator:", "Date:", "Summarize:" whatever its file holds.
ReportTemplate readReportTemplate(int language);
