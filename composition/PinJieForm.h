#pragma once

#include "ThreadPinJie.h"

#include <QImage>
#include <QList>
#include <QMap>
#include <QPixmap>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include <opencv2/core.hpp>

#include <functional>
#include <map>
#include <memory>

class PinJieCanvasItem;
class QFrame;
class QGraphicsEllipseItem;
class QGraphicsPixmapItem;
class QGraphicsScene;
class QGraphicsView;
class QThread;
class QTimer;

namespace Ui {
class PinJieForm;
}

// What a frame taken from the camera does, by the command list (element 0 is
// the mode, further elements are one-shot commands, one per frame).
enum PinJieCommand
{
    CmdStop = 0,
    CmdTrack = 1,
    CmdRelocate = 3,
    CmdExport = 4,
    CmdResume = 5,
    CmdNewCanvas = 6,
};

// Side panel of the stitching mode. While the operator moves the stage it
// asks the camera for one 1080p frame after another (snapshot type 3), has
// ThreadPinJie measure how far each moved, places confirmed frames into a
// growing canvas shown in its view (which the main widget puts into the
// centre), relocates lost frames and exports the cropped canvas. It also takes
// the flat-field reference that evens out the frames' brightness.
//
// One capture chain at most: from a frame request until the chain ends, the
// request, the search and every worker job count as in flight; Stop, Play and
// Reset pressed meanwhile change the command list (or, while a search is
// being evaluated, the mode it will leave) and never start a second request.
class PinJieForm : public QWidget
{
    Q_OBJECT

public:
    explicit PinJieForm(QWidget* parent = nullptr);
    ~PinJieForm() override;

    // For the main widget.
    QWidget* getFrame() const;
    QGraphicsView* graphicsView() const;
    void beginStitching();
    void restoreGraphicsView();
    void alignButtons();

    // Copies the shipped tip pictures into the data folder's "pinjie" where missing.
    static bool installTipPictures();

    // State, for tests and the shell.
    QList<int> commands() const { return m_listCmd; }
    bool isChainInFlight() const { return m_bInFlight; }
    bool isEvaluating() const { return m_bEvaluating; }
    int frameIndex() const { return m_nFrameIndex; }
    const cv::Mat& canvas() const { return m_matCanvas; }
    const std::map<int, cv::Rect>& frameRects() const { return m_mapFrameRect; }
    PinJieCanvasItem* canvasItem() const { return m_pCanvasItem; }
    QGraphicsPixmapItem* tipItem() const { return m_pTipItem; }
    QGraphicsPixmapItem* lastItem() const { return m_pLastItem; }
    QGraphicsEllipseItem* markerItem() const { return m_pMarkerItem; }
    QGraphicsScene* scene() const { return m_pScene; }
    const ThreadPinJie& worker() const { return m_thread; }
    int storedVoteCount() const { return m_vecVoteStore.size(); }
    // How long a frame or reference asked of the camera is waited for before
    // the page gives it up (the camera went away); tests shorten it.
    void setWaitLimit(int ms);

    // The fast search's evaluation and the relocation's (also from tests with
    // crafted results): the frame must be the one received last.
    void applyShiftVotes(int result, int shiftX, int shiftY, const QVector<ShiftVote>& votes, const cv::Mat& frame,
                         const cv::Rect& rect);

public slots:
    void btnCloseClick();
    void btnResetRealClick();
    void btnResetClick();
    void btnResetClickDelay();
    void pinJieImageSLOT(QImage image);
    void pinJieImageDelay();
    void delaySnapSLOT();
    void btnResetFunc();
    void btnResetFuncDelay();
    void setSceneScale();
    void btnPathClick();
    void btnExportClick();
    void btnExportClickDelay();
    void btnXiaoZhengClick();
    void pinJieYinYingImageSLOT(QImage image);
    void btnPlayClick();
    void changeFenBianLv1080pFinishSLOT();
    void changeFenBianLv1080pFinishDelay();
    void btnStopClick();
    void changeLanguageSLOT(int language);
    void addSIGNSLOT(QPoint point);
    void startFindFinishSLOT();
    void startFindMaxFinishSLOT();
    void rbtn1Toggled(bool checked);

signals:
    void moveGraphicsView(QGraphicsView* view);

protected:
    // Fills m_mapTipPixmap, when empty, from the pictures the new canvas's job read.
    virtual void loadTipPixmaps();
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The tip pictures read by the last new canvas, scaled to its frame; null when unreadable.
    QMap<int, QImage> m_mapTipImages;

private:
    struct PlaceOutcome;

    void scaleUi();
    // The preview frame: as wide as its row, at most 896 px at size index 10, 16:9.
    void fitPreview();
    void initTexts();
    void setControlsEnabled(bool on);
    bool viewAtHome() const;
    bool precise() const;
    // The next frame request, ms later; the chain is in flight from here.
    void scheduleSnap(int ms);
    // The chain has ended: nothing requested, nothing running.
    void endChain();
    // A search's evaluation has ended: the pending mode applies, the next frame in ms.
    void finishEvaluation(int ms);
    void setMode(int mode);
    void frameLost();
    // Places the frame (on a worker) at rect.tl() - shift; done gets the position.
    void placeFrameOnCanvas(cv::Point shift, const QImage& frame, const cv::Rect& rect,
                            std::function<void(cv::Point)> done);
    void placeFinished(const PlaceOutcome& outcome, const QImage& frame, std::function<void(cv::Point)> done);
    void showTip(int key, cv::Point pos);
    void findMaxBySift();
    void exportTo(const cv::Mat& canvas, const cv::Rect& region);
    void exportDone();
    void showSizeError();
    // Runs work on a thread of its own, then done on this thread.
    void runJob(std::function<void()> work, std::function<void()> done);

    Ui::PinJieForm* ui = nullptr;
    QGraphicsScene* m_pScene = nullptr;
    cv::Mat m_matCanvas;
    PinJieCanvasItem* m_pCanvasItem = nullptr;
    QGraphicsPixmapItem* m_pTipItem = nullptr;
    QGraphicsPixmapItem* m_pLastItem = nullptr;
    QGraphicsEllipseItem* m_pMarkerItem = nullptr;
    QVector<ShiftVote> m_vecVoteStore;
    cv::Rect m_rectVoteStore; // the reference the stored votes were measured against
    int m_nMissCount = 0;
    int m_nStillCount = 0;
    int m_nFrameIndex = 0;
    QList<int> m_listCmd;
    std::map<int, cv::Rect> m_mapFrameRect;
    std::map<int, QPixmap> m_mapTipPixmap;
    QMap<QString, QStringList> m_mapText;
    ThreadPinJie m_thread;
    int m_nShiftX = 0;
    int m_nShiftY = 0;
    QVector<ShiftVote> m_vecVotes;
    int m_nResult = 0;
    cv::Rect m_rectSearch;
    cv::Mat m_matReference;
    cv::Mat m_matFrame;
    QImage m_imgFrame;
    QImage m_imgLastPlaced;
    bool m_bResume = false;

    bool m_bInFlight = false;     // a capture chain runs
    bool m_bAwaitingFrame = false; // a frame has been asked of the camera
    bool m_bEvaluating = false;   // a search, its placement or relocation runs
    int m_nRequestedMode = -1;    // Stop or Play pressed during an evaluation
    bool m_bSwitching = false;    // waiting for the camera's 1080p answer
    QTimer* m_pFrameWatch = nullptr;
    QTimer* m_pReferenceWatch = nullptr;
    QList<QThread*> m_listJobs;
};
