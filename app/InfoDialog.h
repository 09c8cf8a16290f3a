#pragma once

#include <QDialog>

namespace Ui {
class InfoDialog;
}

// The about box: logo, software version, compatible systems, build date and,
// for models that report one, the camera's firmware version. Texts follow the
// language at construction.
class InfoDialog : public QDialog
{
    Q_OBJECT

public:
    static const char* const kSoftVersion;
    static const char* const kBuildDate;

    explicit InfoDialog(QWidget* parent = nullptr);
    ~InfoDialog() override;

private slots:
    // Opens the manual in the data folder when there is one.
    void btnHelpClick();
    void btnWebClick();

private:
    Ui::InfoDialog* ui = nullptr;
};
