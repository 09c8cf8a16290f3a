#pragma once

#include <QDialog>
#include <QStringList>

namespace Ui {
class SetTextDialog;
}

// The one-line text entry of the text tool, run at the mouse pointer.
class SetTextDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SetTextDialog(QWidget* parent = nullptr);
    ~SetTextDialog() override;

    QString GetText() const;
    void InitTexts();
    void SetLanguage(int language);

protected:
    // The plain widget handling: the window closes and a running dialog ends Rejected.
    void closeEvent(QCloseEvent* event) override;

private:
    Ui::SetTextDialog* ui = nullptr;
    QStringList m_listTextsCN;
    QStringList m_listTextsEN;
    QStringList m_listTextsTW;
};
