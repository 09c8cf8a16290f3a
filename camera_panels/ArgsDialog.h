#pragma once

#include <QDialog>
#include <QMap>
#include <QString>
#include <QStringList>

namespace Ui {
class ArgsDialog;
}

// The list of named parameter sets behind the parameter panel's Template
// button. It keeps only the names, in "./ArgsDialog.ini"; the sets themselves
// are saved, loaded and deleted by the parameter panel on the hub's signals.
// Built without parent for one modal run.
class ArgsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ArgsDialog(QWidget* parent = nullptr);
    ~ArgsDialog() override;

private slots:
    void changeLanguageSLOT(int language);
    void btnNewClicked();
    void btnDelClicked();
    void comboBoxNameChanged(int index);
    void btnSaveClicked();
    void btnLoadClicked();

private:
    void initTexts();
    void scaleToScreen();
    // Names read from the list file: each one plain file name, once.
    void loadNames();
    // Rewrites "List"; a failed write shows the Error box.
    void saveNames();
    // Save, Load and Del need a selected name.
    void updateButtons();

    Ui::ArgsDialog* ui = nullptr;
    QMap<QString, QStringList> m_mapText;
};
