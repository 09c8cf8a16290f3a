#pragma once

#include "PanelHelpers.h"

#include <QColor>
#include <QList>
#include <QWidget>

namespace Ui {
class LineForm;
}

// "Line Setting" side panel: how many horizontal and vertical cross lines lie
// over the picture, the colour of new lines, hiding them all, the centre cross
// and its centre lock, and deleting every line. Holds no line of its own:
// each action leaves as a hub signal for the overlay layer, which answers
// with the line counts. Keeps "./LineFormSet.ini".
class LineForm : public QWidget
{
    Q_OBJECT

public:
    explicit LineForm(QWidget* parent = nullptr);
    ~LineForm() override;

    static QString SettingsFile();

private slots:
    void btnAddHClick();
    void btnSubHClick();
    void btnAddVClick();
    void btnSubVClick();
    void btnHOKClick();
    void btnVOKClick();
    void delAllCrossLine();
    void hideCheckToggled(bool on);
    void colorBoxIndexChanged(int index);
    void sendCrossLineInfoSLOT(int hor, int ver, QColor color);
    void checkBoxTenToggled(bool on);
    void checkBoxCenterToggled(bool on);
    // One second after construction: restores and connects the centre-cross boxes.
    void onesecondDelay();
    void changeLanguageSLOT(int language);
    void changeResolutionSLOT();

private:
    void scaleUi();
    void initTexts();
    void fillColorBox();
    // The colour of the combo's current item; red while it has none.
    QColor currentColor() const;
    void resetCounts();
    void writeSetting(const QString& key, const QVariant& value);

    Ui::LineForm* ui = nullptr;
    QList<QColor> m_listColor;
    PanelHelpers::TextMap m_mapText;
};
