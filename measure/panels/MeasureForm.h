#pragma once

#include "PanelHelpers.h"

#include <QWidget>

namespace Ui {
class MeasureForm;
}

// Side panel of measurement tools: picks the overlay's next tool, deletes all
// items, locks or unlocks them, switches edge snapping and takes the two
// measurement pictures. Keeps no measurement state; everything leaves through the hub.
class MeasureForm : public QWidget
{
    Q_OBJECT

public:
    explicit MeasureForm(QWidget* parent = nullptr);
    ~MeasureForm() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void btnClick();
    void changeLanguageSLOT(int language);
    void setAutoEdgeStateSLOT(bool on);
    void setIsCanMoveItemSLOT(bool canMove);

private:
    void adaptToResolution();
    void initTextMap();
    void snapMeasurePicture(int index);

    Ui::MeasureForm* ui = nullptr;
    PanelHelpers::TextMap m_mapText;
};
