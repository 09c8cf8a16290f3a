#pragma once

#include "PanelHelpers.h"

#include <QList>
#include <QString>
#include <QWidget>

namespace Ui {
class ScaleSet;
}

// Calibration panel: current calibration, unit and decimals, starting a line
// or circle calibration, deleting one, and a lock. The calibrations belong to
// the engine; the panel only shows what the engine sends back.
class ScaleSet : public QWidget
{
    Q_OBJECT

public:
    explicit ScaleSet(QWidget* parent = nullptr);
    ~ScaleSet() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void btnClick();
    void comboIndexChanged(const QString& text);
    void sendScaleInfoSLOT(QList<QString> names, QString current);
    void setScaleUnitSLOT(QString unit, int count);
    void checkBoxToggled(bool checked);
    void changeLanguageSLOT(int language);

private:
    void adaptToResolution();
    void initTextMap();
    void setLockedControls(bool locked);
    void confirmDelete();

    Ui::ScaleSet* ui = nullptr;
    PanelHelpers::TextMap m_mapText;
};
