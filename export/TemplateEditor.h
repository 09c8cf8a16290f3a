#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class QScrollArea;
class QToolButton;
class XlsLineEdit;

// What the workbook and report template editors share: the list of templates
// at the left (one XlsLineEdit per name in the folder's list file), selecting,
// adding, deleting and renaming templates, and closing. Each editor shows and
// saves its own kind of template.
//
// File operations come first and the list follows only when they succeeded;
// a failure shows the "Error" box and leaves list, files and entries as they were.
class TemplateEditor : public QDialog
{
    Q_OBJECT

public:
    ~TemplateEditor() override;

    // The entries in list order, and the selected one (null when none).
    QList<XlsLineEdit*> entries() const { return m_listEntries; }
    XlsLineEdit* currentEntry() const { return m_pCurLineEdit; }
    QString folder() const { return m_strFolder; }

    // Entries are placed this far apart.
    static constexpr int kEntryHeight = 40;

public slots:
    // Escape closes the editor the same way as its close button.
    void reject() override;

protected slots:
    void btnAddTemplateClick();
    void btnSubTemplateClick();
    void btnReNameClick();
    void myMousePressEventSLOT();
    void myReturnPressedSLOT(QString typed);

protected:
    explicit TemplateEditor(QWidget* parent);

    // Called by the derived constructor once its form is built: the window,
    // the list from the folder's list file, and the current entry selected.
    void setUpList(const QString& folder, QScrollArea* listArea, QWidget* grid, QToolButton* add, QToolButton* del,
                   QToolButton* rename, QToolButton* save);

    // Shows the template of name; called whenever an entry is selected.
    virtual void loadTemplate(const QString& name) = 0;
    // Writes what a template created under language 1 holds in place of the
    // copied default's texts. False with the reason when file can't be written.
    virtual bool writeEnglishDefaults(const QString& file, QString* reason) = 0;
    // Raises the editor's close signal through the hub.
    virtual void emitClosed() = 0;

    // The information box of the editors: no parent, one OK button.
    static void showMessage(const QString& title, const QString& text);
    // The language's text of a three-language row.
    static QString textFor(const QStringList& texts);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    XlsLineEdit* addEntry(const QString& name);
    void placeEntries();
    void setTemplateButtons(bool enabled);
    void select(XlsLineEdit* entry);
    QString listFile() const;

    QString m_strFolder;
    QWidget* m_pGrid = nullptr;
    QToolButton* m_pBtnDel = nullptr;
    QToolButton* m_pBtnRename = nullptr;
    QToolButton* m_pBtnSave = nullptr;
    QList<XlsLineEdit*> m_listEntries;
    XlsLineEdit* m_pCurLineEdit = nullptr;
    bool m_bClosed = false;
};
