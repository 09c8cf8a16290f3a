#pragma once

#include <QDialog>
#include <QStringList>

namespace Ui {
class SetScaleInfoDialog;
}

// Asks for the figures of a calibration just drawn: name, unit, decimals and
// the real length of the line or circle diameter. Validates nothing; the
// overlay shows a fresh dialog until the calibration store takes the values.
class SetScaleInfoDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SetScaleInfoDialog(QWidget* parent = nullptr);
    ~SetScaleInfoDialog() override;

    QString GetScaleName() const;
    QString GetScaleUnit() const;
    int GetScaleBits() const;
    double GetScaleLength() const;

    void InitTexts();
    void SetLanguage(int language);

protected:
    // Clicking into the length box clears it, so the length is typed afresh.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Ui::SetScaleInfoDialog* ui = nullptr;
    QStringList m_listTitles;
    QStringList m_listTextsCN;
    QStringList m_listTextsEN;
    QStringList m_listTextsTW;
};
