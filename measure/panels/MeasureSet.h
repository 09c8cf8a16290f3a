#pragma once

#include "PanelHelpers.h"

#include <QWidget>

namespace Ui {
class MeasureSet;
}

// Side panel of the measurement style: line width, label font size and
// colours, label mode, scale bar, kept lengths and cursor size. Owns
// "/INI/MeasureSet.ini"; every change is stored at once and, but for the kept
// lengths, sent to the overlay through the hub. The controls are the state.
class MeasureSet : public QWidget
{
    Q_OBJECT

public:
    explicit MeasureSet(QWidget* parent = nullptr);
    ~MeasureSet() override;

    // The style file in the data folder.
    static QString settingsPath();

private slots:
    void btnClick();
    void spinBoxValueChanged(int value);
    void comboIndexChanged(int index);
    void changeLanguageSLOT(int language);
    void rBtnShowToggled(bool checked);
    // The overlay learns the cursor size only from here, once the panel is built.
    void oneSecondLater();

private:
    void initTextMap();
    void adaptToResolution();
    void fillColorCombos();
    void readSettings();
    void write(const char* key, const QVariant& value);

    Ui::MeasureSet* ui = nullptr;
    PanelHelpers::TextMap m_mapText;
    PanelHelpers::KeptSettings m_settings;
};
