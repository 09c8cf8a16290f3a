#pragma once

#include "FusionPage.h"
#include "ThreadJingShenHigh.h"

class QSlider;
class QTimer;

namespace Ui {
class JingShenFormHigh;
}

// Side page of the real-time depth of field. Start makes the worker the
// camera's type-7 sink (through the main widget, which calls goin once it has
// moved the result view to the centre); the first frame begins the fusion,
// whose picture is shown every 33 ms. Stop and Continue pause and resume the
// worker; Reset starts over from the next frame; Export writes the shown
// picture into the image history. Reset, Close and Export pressed while the
// worker runs stop it first and finish in finishedSLOT.
//
// Phases: idle (Start), armed (sink set, no frame yet), fusing, stopped
// (Continue), resetting (1.1 s until the buttons return).
class JingShenFormHigh : public FusionPage
{
    Q_OBJECT

public:
    explicit JingShenFormHigh(QWidget* parent = nullptr);
    ~JingShenFormHigh() override;

    ThreadJingShenHigh& worker() { return m_thread; }
    bool displayRunning() const { return m_pTimer != nullptr; }
    // The picture the view shows now (empty before the first).
    QImage shownPicture() const;

public slots:
    void goin();
    void btnCloseClick();
    void btnStartClick();
    void btnStopClick();
    void finishedSLOT();
    void btnResetRealClick();
    void btnResetRealDelay();
    void btnResetClick();
    void btnExportClick();
    void snapJingShenBeginSLOT();
    void timeoutSLOT();
    void sliderValueChanged(int value);
    void sliderValueAdd();
    void sliderValueSub();

signals:
    void moveLabImgHigh(QGraphicsView* view);

private:
    void scaleUi();
    void dropDisplayTimer();
    // The slider and value box of the row of a gain's slider or ± button.
    QSlider* sliderOf(QObject* sender) const;

    Ui::JingShenFormHigh* ui = nullptr;
    ThreadJingShenHigh m_thread;
    QTimer* m_pTimer = nullptr;
    bool m_bClosePending = false;
    bool m_bResetPending = false;
    // The worker's picture version last shown: an unchanged picture is not copied again.
    int m_nShownVersion = -1;
};
