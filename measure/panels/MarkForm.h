#pragma once

#include "PanelHelpers.h"

#include <QWidget>

namespace Ui {
class MarkForm;
}

// Side panel of what circle and length labels show. Owns
// "./INI/MeasureData.ini": an operator's click stores one key and asks the
// overlay to repaint; the shapes read the file themselves.
class MarkForm : public QWidget
{
    Q_OBJECT

public:
    explicit MarkForm(QWidget* parent = nullptr);
    ~MarkForm() override;

private slots:
    void checkBoxRToggled(bool checked);
    void checkBoxDToggled(bool checked);
    void checkBoxP2PToggled(bool checked);
    void checkBoxP2PCenterToggled(bool checked);
    void changeLanguageSLOT(int language);

private:
    void adaptToResolution();
    void initTextMap();
    void store(const QString& key, bool checked);

    Ui::MarkForm* ui = nullptr;
    PanelHelpers::TextMap m_mapText;
    PanelHelpers::KeptSettings m_settings;
};
