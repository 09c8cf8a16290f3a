/*
 * Base dialog of the template editors, holding the list of templates at the left. A derived
 * constructor calls setUpList once its form exists. From then on each XlsLineEdit entry, placed
 * kEntryHeight apart in the grid, reports presses to myMousePressEventSLOT, which makes it current
 * and calls the derived loadTemplate, and reports finished renames to myReturnPressedSLOT. Add,
 * delete and rename change the file on disk first and the list file second, undo the file step
 * when the list cannot be written, and only then change the entries. Closing runs through
 * closeEvent, which raises the derived close signal once and deletes the dialog later.
 */
#include "TemplateEditor.h"

#include "ErrorBox.h"
#include "ImageFiles.h"
#include "MessagePassing.h"
#include "TemplateFiles.h"
#include "XlsLineEdit.h"

#include <QCloseEvent>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>

namespace {

// The text of the error box: what failed, the path in the platform's separators, and the reason,
// one per line.
QString fileOperationFailed(const QString& what, const QString& path, const QString& reason)
{
    return QStringLiteral("%1\n%2\n%3").arg(what, QDir::toNativeSeparators(path), reason);
}

} // namespace

TemplateEditor::TemplateEditor(QWidget* parent)
    : QDialog(parent)
{
}

TemplateEditor::~TemplateEditor() = default;

void TemplateEditor::setUpList(const QString& folder, QScrollArea* listArea, QWidget* grid, QToolButton* add,
                               QToolButton* del, QToolButton* rename, QToolButton* save)
{
    m_strFolder = folder;
    m_pGrid = grid;
    m_pBtnDel = del;
    m_pBtnRename = rename;
    m_pBtnSave = save;

    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("ZELTORA"));
    // Opens at the full available size of the primary screen; without a screen the form's own size
    // stays.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        resize(screen->availableGeometry().size());

    // The list scrolls: room for the scroll bar beside the 245-pixel entries.
    grid->setFixedWidth(245);
    listArea->setFixedWidth(245 + listArea->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    listArea->setStyleSheet(QStringLiteral("QScrollArea{background-color:rgb(250, 250, 250);}"));
    listArea->viewport()->setStyleSheet(QStringLiteral("background-color:rgb(250, 250, 250);"));

    connect(add, &QToolButton::clicked, this, &TemplateEditor::btnAddTemplateClick);
    connect(del, &QToolButton::clicked, this, &TemplateEditor::btnSubTemplateClick);
    connect(rename, &QToolButton::clicked, this, &TemplateEditor::btnReNameClick);

    const templatefiles::TemplateList list = templatefiles::readTemplateList(listFile());
    // indexOf gives -1 when curKey names no listed template, so the first entry is taken; e.g.
    // names a, b, c with curKey b start at index 1.
    const int start = qMax(0, list.names.indexOf(list.current));
    // Off until an entry is selected; with an empty list they stay off.
    setTemplateButtons(false);
    for (int i = 0; i < list.names.size(); ++i) {
        XlsLineEdit* entry = addEntry(list.names.at(i));
        // Emitting the entry's own signal runs myMousePressEventSLOT with the entry as sender, so
        // the start entry is selected and loaded like a pressed one.
        if (i == start)
            emit entry->myMousePressEvent();
    }
    // Installed after the entries exist, so from here on a release on the grid can end a rename.
    grid->installEventFilter(this);
}

QString TemplateEditor::listFile() const
{
    return templatefiles::listFile(m_strFolder);
}

XlsLineEdit* TemplateEditor::addEntry(const QString& name)
{
    auto* entry = new XlsLineEdit(m_pGrid);
    // Shown explicitly because a child created after its parent is visible would stay hidden.
    entry->show();
    entry->setText(name);
    m_listEntries.append(entry);
    // Placement and the grid's height follow list order; e.g. a third entry sits at y 80 and makes
    // the grid at least 120 pixels high.
    placeEntries();
    connect(entry, &XlsLineEdit::myMousePressEvent, this, &TemplateEditor::myMousePressEventSLOT);
    connect(entry, &XlsLineEdit::myReturnPressed, this, &TemplateEditor::myReturnPressedSLOT);
    return entry;
}

void TemplateEditor::placeEntries()
{
    for (int i = 0; i < m_listEntries.size(); ++i)
        m_listEntries.at(i)->move(0, i * kEntryHeight);
    m_pGrid->setMinimumHeight(m_listEntries.size() * kEntryHeight);
}

void TemplateEditor::setTemplateButtons(bool enabled)
{
    m_pBtnDel->setEnabled(enabled);
    m_pBtnRename->setEnabled(enabled);
    m_pBtnSave->setEnabled(enabled);
}

void TemplateEditor::myMousePressEventSLOT()
{
    // Only presses from entries count; any other sender does nothing.
    if (auto* entry = qobject_cast<XlsLineEdit*>(sender()))
        select(entry);
}

void TemplateEditor::select(XlsLineEdit* entry)
{
    // A rename still open on the previous entry is committed first.
    if (m_pCurLineEdit && m_pCurLineEdit != entry)
        m_pCurLineEdit->lineEditReturnPressed();
    // Only the chosen entry is loaded; all others are marked unselected.
    for (XlsLineEdit* e : qAsConst(m_listEntries)) {
        if (e == entry) {
            e->setSelected(true);
            loadTemplate(e->text());
        } else {
            e->setSelected(false);
        }
    }
    m_pCurLineEdit = entry;
    // The default template can be used but not deleted, renamed or saved, so those buttons are off
    // for it.
    setTemplateButtons(entry->text() != templatefiles::kDefaultName);
}

void TemplateEditor::btnAddTemplateClick()
{
    using namespace templatefiles;
    // Names come from the list file, not from the entries, so a name added to the file by
    // something else is not reused.
    QStringList names = readTemplateList(listFile()).names;
    const QString name = nextTemplateName(names, m_strFolder);
    const QString file = templateFile(m_strFolder, name);
    const QString source = templateFile(m_strFolder, kDefaultName);

    // The new file first; the list names it only once it is in place.
    QDir().mkpath(m_strFolder);
    // Without a default file nothing is copied; under language 1 writeEnglishDefaults still writes
    // its texts to the path, otherwise the list names a template with no file yet.
    if (QFileInfo::exists(source)) {
        // A regular file only: a FIFO would hold the copy, and the window with
        // it, until something wrote to it.
        QString why;
        if (!copyFileWhole(source, file, &why)) {
            showErrorBox(this, fileOperationFailed(textFor({QStringLiteral("无法创建模板："),
                                                            QStringLiteral("Cannot create the template:"),
                                                            QStringLiteral("無法創建模板：")}),
                                                   file, why));
            return;
        }
        // The copy gains owner read and write so the new template can be saved later.
        QFile::setPermissions(file, QFile::permissions(file) | QFile::WriteOwner | QFile::ReadOwner);
    }
    QString reason;
    // Under language 1 the copied texts are replaced by English ones; on failure the new file is
    // removed so no unlisted file stays.
    if (MessagePassing::instance()->language() == 1 && !writeEnglishDefaults(file, &reason)) {
        QFile::remove(file);
        showSaveFailedBox(this, file, reason);
        return;
    }
    names.append(name);
    // Written only after the file is in place; when it fails the new file is removed again.
    if (!writeTemplateNames(listFile(), names, &reason)) {
        QFile::remove(file);
        showSaveFailedBox(this, listFile(), reason);
        return;
    }
    // The entry appears and is selected only once both files are written.
    XlsLineEdit* entry = addEntry(name);
    emit entry->myMousePressEvent();
}

void TemplateEditor::btnSubTemplateClick()
{
    using namespace templatefiles;
    XlsLineEdit* entry = m_pCurLineEdit;
    // With nothing selected, or the default selected, nothing is deleted.
    if (!entry || entry->text() == kDefaultName)
        return;
    const QString name = entry->text();
    const QString file = templateFile(m_strFolder, name);

    // Moved aside, not removed, until the list no longer names it.
    QString aside;
    // templateFile is empty for an unusable name, so such a name only leaves the list.
    if (!file.isEmpty() && QFileInfo::exists(file)) {
        // e.g. template_2 moves to "<folder>/.template_2.deleted"; an older file of that name is
        // removed first because a rename onto an existing file fails.
        aside = QStringLiteral("%1/.%2.deleted").arg(m_strFolder, name);
        QFile::remove(aside);
        if (!QFile::rename(file, aside)) {
            showErrorBox(this, fileOperationFailed(textFor({QStringLiteral("无法删除模板："),
                                                            QStringLiteral("Cannot delete the template:"),
                                                            QStringLiteral("無法刪除模板：")}),
                                                   file, QFile(file).errorString()));
            return;
        }
    }
    QStringList names = readTemplateList(listFile()).names;
    names.removeOne(name);
    QString reason;
    if (!writeTemplateNames(listFile(), names, &reason)) {
        // The list still names the template, so its file goes back under its name.
        if (!aside.isEmpty())
            QFile::rename(aside, file);
        showSaveFailedBox(this, listFile(), reason);
        return;
    }
    if (!aside.isEmpty())
        QFile::remove(aside);

    m_listEntries.removeOne(entry);
    // Cleared before the delete so the next select does not commit a rename on the freed entry.
    m_pCurLineEdit = nullptr;
    delete entry;
    placeEntries();
    if (m_listEntries.isEmpty()) {
        setTemplateButtons(false);
        return;
    }
    // The first entry becomes current; with none left the buttons are off and nothing is loaded.
    emit m_listEntries.first()->myMousePressEvent();
}

void TemplateEditor::btnReNameClick()
{
    // Without a current entry nothing happens.
    if (m_pCurLineEdit)
        m_pCurLineEdit->startEdit();
}

void TemplateEditor::myReturnPressedSLOT(QString typed)
{
    using namespace templatefiles;
    auto* entry = qobject_cast<XlsLineEdit*>(sender());
    if (!entry)
        return;
    const QString oldName = entry->text();
    // e.g. typed "Report 2!" becomes "Report2".
    const QString newName = filteredTemplateName(typed);
    QStringList names = readTemplateList(listFile()).names;
    const int index = names.indexOf(oldName);
    // Refused without a word: nothing usable typed, a name taken, or the list
    // no longer holds the old name (changed behind the editor's back).
    if (oldName == kDefaultName || !isTemplateName(newName) || names.contains(newName) || index < 0)
        return;

    const QString oldFile = templateFile(m_strFolder, oldName);
    const QString newFile = templateFile(m_strFolder, newName);
    const QString what = textFor({QStringLiteral("无法重命名模板："), QStringLiteral("Cannot rename the template:"),
                                  QStringLiteral("無法重命名模板：")});
    // exists() is false for a link whose target is gone, so isSymLink refuses such a link too.
    if (QFileInfo::exists(newFile) || QFileInfo(newFile).isSymLink()) {
        showErrorBox(this, fileOperationFailed(what, newFile, QStringLiteral("The file exists.")));
        return;
    }
    const bool hadFile = QFileInfo::exists(oldFile);
    if (hadFile) {
        QFile old(oldFile);
        if (!old.rename(newFile)) {
            showErrorBox(this, fileOperationFailed(what, oldFile, old.errorString()));
            return;
        }
    }
    // The new name takes the old one's place, so the list order stays.
    names[index] = newName;
    QString reason;
    if (!writeTemplateNames(listFile(), names, &reason)) {
        // Undoes the file rename when the list cannot be written.
        if (hadFile)
            QFile::rename(newFile, oldFile);
        showSaveFailedBox(this, listFile(), reason);
        return;
    }
    // The entry shows the new name only after both steps succeeded; on every refusal or failure it
    // keeps the old text.
    entry->setText(newName);
}

bool TemplateEditor::eventFilter(QObject* watched, QEvent* event)
{
    // A release on the list outside the entry being edited ends the edit.
    if (watched == m_pGrid && event->type() == QEvent::MouseButtonRelease && m_pCurLineEdit) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // mouse->pos() is in the grid's coordinates, the same as the entries' geometry, since they
        // are its children.
        if (!m_pCurLineEdit->geometry().contains(mouse->pos()))
            m_pCurLineEdit->lineEditReturnPressed();
    }
    // The event always goes on; the filter never swallows it.
    return QDialog::eventFilter(watched, event);
}

void TemplateEditor::reject()
{
    // Escape thus goes through closeEvent like the close button.
    close();
}

void TemplateEditor::closeEvent(QCloseEvent* event)
{
    // A second close event, e.g. one arriving before the deferred delete, raises the signal only
    // once.
    if (!m_bClosed) {
        m_bClosed = true;
        emitClosed();
        deleteLater();
    }
    event->accept();
}

void TemplateEditor::showMessage(const QString& title, const QString& text)
{
    // Blocks in exec until OK; application modal so no other window takes input meanwhile.
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

QString TemplateEditor::textFor(const QStringList& texts)
{
    const int language = MessagePassing::instance()->language();
    // Index 0, 1 or 2 follows the language; an unknown language, e.g. 5, falls back to the first
    // text, and an empty row gives an empty string.
    return texts.value(language >= 0 && language < texts.size() ? language : 0);
}

#include "moc_TemplateEditor.cpp"
