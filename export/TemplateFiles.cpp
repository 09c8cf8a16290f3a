/*
 * Paths, names and list files of the two template folders. Every read and write of a list file
 * opens a SettingsFile afresh. readTemplateList cleans the stored names and curKey, while
 * writeTemplateNames and writeCurrentTemplate each go through writeKey, which syncs and reports
 * the write error. installDefaultTemplates registers the bundled resources, then installOne copies
 * each built-in default in only where nothing stands at its path.
 */
#include "TemplateFiles.h"

#include "AppFolder.h"
#include "ImageFiles.h"
#include "SettingsFile.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QVariant>

// Outside any namespace, as the resource initialiser requires.
static void initDefaultTemplateResources()
{
    Q_INIT_RESOURCE(DefaultTemplates);
}

namespace templatefiles {

namespace {

// A template of this stem would share the list file's path, so isTemplateName refuses it.
const QString kListStem = QStringLiteral("List");

bool writeKey(const QString& listFile, const QString& key, const QVariant& value, QString* reason)
{
    SettingsFile settings(listFile);
    settings.setValue(key, value);
    settings.sync();
    // An empty writeError after sync means the key reached the file.
    const QString why = settings.writeError();
    if (why.isEmpty())
        return true;
    qWarning() << "[Export] cannot write" << key << "to" << listFile << why;
    if (reason)
        *reason = why;
    return false;
}

bool installOne(const QString& resource, const QString& target)
{
    const QFileInfo info(target);
    // isSymLink catches a link to nothing, which exists() misses; whatever is there is kept, and
    // only a regular file counts as installed.
    if (info.exists() || info.isSymLink()) {
        // Whatever is there stays; only something other than a file is worth a word.
        if (!info.isFile())
            qWarning() << "[Export] no default template can be placed at" << target;
        return info.isFile();
    }
    if (!QDir().mkpath(QFileInfo(target).absolutePath())) {
        qWarning() << "[Export] cannot create the folder of" << target;
        return false;
    }
    // QFile::copy writes a temporary file and renames it, so no half copy remains.
    if (!QFile::copy(resource, target)) {
        qWarning() << "[Export] cannot place the default template" << target;
        return false;
    }
    // Resource copies come read-only; the operator's copies of the folder must not.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return true;
}

} // namespace

QString workbookFolder()
{
    return appFolder() + QStringLiteral("/Template");
}

QString reportFolder()
{
    return appFolder() + QStringLiteral("/WordTemplate");
}

QString listFile(const QString& folder)
{
    return folder + QLatin1Char('/') + kListStem + QStringLiteral(".ini");
}

QString templateFile(const QString& folder, const QString& name)
{
    // Empty instead of a path, so callers can test isEmpty before touching the disk.
    if (!isTemplateName(name))
        return QString();
    return folder + QLatin1Char('/') + name + QStringLiteral(".ini");
}

bool isTemplateName(const QString& name)
{
    return isPlainFileName(name) && name != kListStem;
}

TemplateList readTemplateList(const QString& listFile)
{
    const SettingsFile settings(listFile);
    TemplateList list;

    QStringList stored{kDefaultName};
    const QVariant names = settings.value(QStringLiteral("strList"));
    // A single string reads as a one-name list; a value of any other type keeps the one name
    // default.
    if (names.type() == QVariant::String || names.type() == QVariant::StringList)
        stored = names.toStringList();
    else if (settings.contains(QStringLiteral("strList")) && !names.isValid())
        stored.clear(); // an empty list is written as no value
    QSet<QString> seen;
    for (const QString& name : qAsConst(stored)) {
        // Duplicates keep their first place; e.g. a, b, a, List reads as a, b.
        if (!isTemplateName(name) || seen.contains(name)) {
            qWarning() << "[Export] template list" << listFile << "entry skipped:" << name;
            continue;
        }
        seen.insert(name);
        list.names.append(name);
    }

    const QVariant current = settings.value(QStringLiteral("curKey"), kDefaultName);
    // A curKey of any other type, such as a list, gives an empty current.
    list.current = current.type() == QVariant::String ? current.toString() : QString();
    return list;
}

bool writeTemplateNames(const QString& listFile, const QStringList& names, QString* reason)
{
    return writeKey(listFile, QStringLiteral("strList"), names, reason);
}

bool writeCurrentTemplate(const QString& listFile, const QString& name, QString* reason)
{
    return writeKey(listFile, QStringLiteral("curKey"), name, reason);
}

QString filteredTemplateName(const QString& typed)
{
    QString name;
    // Walks code points, so a letter outside the basic plane is kept whole rather than as two
    // halves.
    for (const uint c : typed.toUcs4()) {
        const bool ascii = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        // ASCII punctuation and spaces are dropped, as are non-ASCII characters that are no letter
        // or number.
        if (ascii || (c > 0x7f && QChar::isLetterOrNumber(c)))
            name.append(QString::fromUcs4(&c, 1));
    }
    return name;
}

QString nextTemplateName(const QStringList& listed, const QString& folder)
{
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("template_%1").arg(n);
        // e.g. with template_1 listed and template_2.ini on disk the result is template_3.
        if (!listed.contains(name) && !QFileInfo::exists(templateFile(folder, name)))
            return name;
    }
}

bool installDefaultTemplates()
{
    // Registered before installOne reads the resource paths.
    initDefaultTemplateResources();
    const bool workbook = installOne(QStringLiteral(":/templates/workbook/default.ini"),
                                     templateFile(workbookFolder(), kDefaultName));
    // Computed separately, so the report default is tried even when the workbook default fails.
    const bool report =
        installOne(QStringLiteral(":/templates/report/default.ini"), templateFile(reportFolder(), kDefaultName));
    return workbook && report;
}

} // namespace templatefiles
