#pragma once

#include <QDialog>
#include <QString>

namespace Ui {
class JudgetDialog;
}

// A small frameless dialog that asks for the name of a picture, a video or a
// file, or for a confirmation, by mode. The caller picks the mode, runs it
// modally and reads the typed name after it was accepted.
class JudgetDialog : public QDialog
{
    Q_OBJECT

public:
    explicit JudgetDialog(QWidget* parent = nullptr);
    ~JudgetDialog() override;

    // 0 picture name, 1 video name, 2 remove a picture, 3 file name, 4 switch
    // the algorithm. Any other mode changes nothing.
    void setMode(int mode);
    // As typed, without the suffix; the dialog does not judge it.
    QString inputText() const;

    // True for a name that is one plain file-name component: not empty, not
    // "." or "..", no separator, no control character and none of <>:"|?*.
    // A caller checks a typed name with it before joining it to a folder.
    static bool isPlainFileName(const QString& name);

signals:
    // Raised when OK is clicked, before the dialog closes.
    void btnOKClickSIGNAL();

private slots:
    void btnOKClickSLOT();

private:
    void adaptToResolution();

    Ui::JudgetDialog* ui = nullptr;
};
