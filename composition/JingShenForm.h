#pragma once

#include "ThreadJingShen.h"

#include <QImage>
#include <QMap>
#include <QStringList>
#include <QWidget>

class FusionPictureWriter;
class QFrame;
class QGraphicsPixmapItem;
class QGraphicsScene;
class QGraphicsView;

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
class JingShenForm : public QWidget
{
    Q_OBJECT

public:
    explicit JingShenForm(QWidget* parent = nullptr);
    ~JingShenForm() override;

    // For the main widget: the preview frame that takes the live picture, the
    // fused-picture view (at home here until the mode starts).
    QFrame* getFrame() const;
    QGraphicsView* graphicsView() const;
    void restoreGraphicsView();
    void alignButtons();

    int pendingAction() const { return m_nPending; }
    QImage shownPicture() const { return m_imgShow; }
    const ThreadJingShen& worker() const { return m_thread; }

public slots:
    void btnStartClick();
    void btnStopClick();
    void btnResetRealClick();
    void btnCloseClick();
    void btnPathClick();
    void btnExportClick();
    void delaySnapSLOT();
    void oneSecondDelay();
    void changeLanguageSLOT(int language);
    void jingShenImageSLOT(QImage frame);
    void startAutoFinishSLOT(QImage picture);
    void setSceneScale();

signals:
    void moveLabImg(QGraphicsView* view);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void scaleUi();
    void initTexts();
    void requestCapture();
    bool viewAtHome() const;
    void exportWritten(const QString& path, bool ok, const QString& reason);

    Ui::JingShenForm* ui = nullptr;
    QMap<QString, QStringList> m_mapText;
    QImage m_imgFrame;
    QImage m_imgShow;
    ThreadJingShen m_thread;
    bool m_bFirstFrame = true;
    int m_nPending = 0;
    QString m_strStartKey;
    QGraphicsScene* m_pScene = nullptr;
    QGraphicsPixmapItem* m_pPixmapItem = nullptr;
    FusionPictureWriter* m_pWriter = nullptr;
};
