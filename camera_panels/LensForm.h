#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QWidget>

class QTimer;
class UVCCamera_Q71LZ;

namespace Ui {
class LensForm;
}

// The lens panel of the motorised-lens model, under the camera chooser's
// list: AF area, focus mode, focus steps, zoom while a button is held, and
// the lens heating with its state polled from the camera. Every slot works on
// the current camera only when it is the lens model and does nothing
// otherwise. After an AF area or focus mode change the overlay is told to
// re-read the AF point (the hub's paintAFSIGNAL).
class LensForm : public QWidget
{
    Q_OBJECT

public:
    explicit LensForm(QWidget* parent = nullptr);
    ~LensForm() override;

    static constexpr int kHeatPollMs = 60000;
    // The heat poll's interval for panels built from now on (tests shorten it).
    static void setHeatPollInterval(int ms);
    static int heatPollInterval();

private slots:
    void changeLanguageSLOT(int language);
    void rbtnCenterToggled(bool checked);
    void btnAutoOnceManualClick();
    // Kept for the digital zoom, which has no control on the panel.
    void checkBoxDigitalToggled(bool checked);
    void btnAddSubClick();
    void btnHotClick();
    void btnBigClick();
    void btnBigClickStop();
    void btnSmallClick();
    void btnSmallClickStop();
    void timeoutSLOT();

private:
    void scaleToScreen();
    void initTexts();
    // The current camera when it is the lens model, else null.
    static UVCCamera_Q71LZ* lensCamera();

    Ui::LensForm* ui = nullptr;
    QMap<QString, QStringList> m_mapText;
    // Heat-state poll; only when the panel was built for the lens model.
    QTimer* m_pTimer = nullptr;
};
