#pragma once

#include <QString>
#include <QStringList>

// The two template folders of the exports and their list files, shared by the
// export panel and the two template editors. The workbook writer and the
// report writer read the same files (ExportTemplates).
//
// A list file holds "strList" (template names in display order) and "curKey"
// (the template the next export uses). A template name is the stem of its file
// in the folder, so only names that stay one plain file there are listed.
namespace templatefiles {

// "<data folder>/Template" and "<data folder>/WordTemplate".
QString workbookFolder();
QString reportFolder();
// "<folder>/List.ini".
QString listFile(const QString& folder);
// "<folder>/<name>.ini"; empty for a name that is no usable template name.
QString templateFile(const QString& folder, const QString& name);

// The built-in template that can be used and copied, never changed.
inline const QString kDefaultName = QStringLiteral("default");

// Whether name can be a listed template: one plain file name, and not the list file's stem.
bool isTemplateName(const QString& name);

struct TemplateList
{
    // Usable names in order; unusable and repeated ones are skipped (and logged).
    QStringList names;
    // "curKey", "default" when missing, empty when it holds no text.
    QString current;
};

// Reads a list file. A missing "strList", or one that holds no texts, is the
// one name "default"; an empty list stays empty.
TemplateList readTemplateList(const QString& listFile);

// Write one key and sync. False with the reason when the file could not be written.
bool writeTemplateNames(const QString& listFile, const QStringList& names, QString* reason);
bool writeCurrentTemplate(const QString& listFile, const QString& name, QString* reason);

// The name a rename gives: only ASCII letters and digits and other Unicode
// letters and numbers of the typed text, in order.
QString filteredTemplateName(const QString& typed);

// The first "template_N" (N from 1 up) neither listed nor present as a file in folder.
QString nextTemplateName(const QStringList& listed, const QString& folder);

// Copies the shipped default templates into the data folder where they are
// missing; files already there are never touched. False when one could not be
// placed (logged).
bool installDefaultTemplates();

} // namespace templatefiles
