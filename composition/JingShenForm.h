#pragma once

#include "FusionPage.h"
#include "ThreadJingShen.h"

#include <QImage>

namespace Ui {
class JingShenForm;
}

// Side panel of the focus-sweep mode. While the operator turns the focus it
// asks the camera for one frame at a time (snapshot type 6), 67 ms after the
// worker has shown the result of the previous one, has ThreadJingShen fuse
// it into the sweep and shows the fused picture in its view, which the main
// widget places in the centre. Export writes the shown picture as JPEG into
// the image history.
//
// m_nPending holds the capture state and the action deferred while the
// worker runs: 0 idle, 1 capturing, 2 close, 3 export, 4 start, 5 stop
// requested during a run, 7 stopped.
class JingShenForm : public FusionPage
{
    Q_OBJECT

public:
    explicit JingShenForm(QWidget* parent = nullptr);
    ~JingShenForm() override;

    int pendingAction() const { return m_nPending; }
    QImage shownPicture() const { return m_imgShow; }
    const ThreadJingShen& worker() const { return m_thread; }

public slots:
    void btnStartClick();
    void btnStopClick();
    void btnResetRealClick();
    void btnCloseClick();
    void btnExportClick();
    void delaySnapSLOT();
    void jingShenImageSLOT(QImage frame);
    void startAutoFinishSLOT(QImage picture);

signals:
    void moveLabImg(QGraphicsView* view);

private:
    void scaleUi();
    void requestCapture();

    Ui::JingShenForm* ui = nullptr;
    QImage m_imgFrame;
    QImage m_imgShow;
    ThreadJingShen m_thread;
    bool m_bFirstFrame = true;
    int m_nPending = 0;
};
