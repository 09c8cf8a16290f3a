#pragma once

#include "PanelHelpers.h"

#include <QColor>
#include <QList>
#include <QWidget>

namespace Ui {
class CrossLineSetWidget;
}

// Edits the cross line last pressed, dragged or double-clicked on the
// picture: position and angle on sliders, colour, tick scale; deletes it or
// makes it the datum of its direction with a spacing for the lines after it.
// Keeps only a copy of the line's values; every edit goes back to the
// overlay at once with all seven of them.
class CrossLineSetWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CrossLineSetWidget(QWidget* parent = nullptr);
    ~CrossLineSetWidget() override;

private slots:
    void setCrossLineDataSLOT(int index, bool isHLine, float centerPos, float angle, QColor color, bool show,
                              bool bScale);
    void centerPosChanged(int value);
    void angleValueChanged(int value);
    void colorChanged(int value);
    void scaleChanged(bool checked);
    void moveCenterSlot();
    void posMinusSlot();
    void posPlusSlot();
    void angleMinusSlot();
    void anglePlusSlot();
    void delBtnClicked();
    void datumSetBtnSlot();
    void changeLanguageSLOT(int language);
    // The unit in which the spacing is typed.
    void setUnitSLOT(const QString& unit);

private:
    void scaleUi();
    void initTexts();
    void fillColorBox();
    void sendLine();

    Ui::CrossLineSetWidget* ui = nullptr;
    QList<Qt::GlobalColor> m_listColor;
    PanelHelpers::TextMap m_mapText;
    int m_nIndex = -1;
    bool m_bIsHLine = true;
    float m_fCenterPos = 0.0f;
    float m_fAngle = 0.0f;
    QColor m_color;
    bool m_bShow = true;
    bool m_bScale = false;
};
