#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPoint>
#include <QSize>
#include <QStringList>
#include <QWidget>

class FrameForm;
class ItemLayer;
class QGraphicsView;
class QImage;
class QLabel;
class QScrollArea;
class SettingsFile;
class QTimer;
class SnapHistory;
class Ui_MianWidget;

// The visible frame of the program: title bar, tool column, side-panel area,
// camera strip, data table, photo column and status strip. A frameless child
// lying over the main window's central area; its centre "widget_center" paints
// nothing, so the picture area of the window below shows through, and it keeps
// that picture widget exactly under the centre.
class MainWidget : public QWidget
{
    Q_OBJECT

public:
    explicit MainWidget(QWidget* parent = nullptr);
    ~MainWidget() override;

    // Once, after start-up detection: shows the frame and builds the status
    // icons, the overlay and the camera chooser with the detected cameras.
    void initMainWidget(const QStringList& names, const QList<int>& indexes, QObject* cameraParent);

    // Texts per object name, indexed by the language.
    static QMap<QString, QStringList> languageTexts();

private slots:
    void changeLanguageSLOT(int index);
    void btnMinClick();
    void btnCloseClick();
    void btnInfoClick();
    void setIsCameraModeSLOT(bool cameraMode);
    void oneSecondUpdate();
    void bewriteTextUpdateSLOT(bool show, QPoint point, QString text);
    void posAndSizeChangedSLOT(int x, int y, int w, int h);
    // Start-up: restores the splitters from the layout file.
    void oneSecondDelay();
    void saveDataSLOT();
    void btnWidgetBtnClick();
    void btnWidgetBtnClickDelay();
    void newCameraParaFormSLOT();
    void btnPinJieClick();
    void btnRongHeClick();
    void btnRongHeHighClick();
    void moveGraphicsViewSLOT(QGraphicsView* view);
    void moveGraphicsViewDelay();
    void moveLabImgSLOT(QGraphicsView* view);
    void moveLabImgDelay();
    void moveLabImgHighSLOT(QGraphicsView* view);
    void moveLabImgHighDelay();
    void goOutPinJieSLOT();
    void goOutJingShenSLOT();
    void goOutJingShenHighSLOT();
    void changeFenBianLv1080pReturnFinishSLOT();

    void initImageScaleIndexSLOT(int index);
    void sliderValueChanged(int value);
    void sliderValueChangedForce();
    void sliderValueChangedDelay();
    void btnScaleAddClick();
    void btnScaleSubClick();
    void btnSacleOKClick();
    void ForceSliderSLOT();
    void btnScaleOKSLOT();
    void wheelEventAddSLOT(QPoint point);
    void wheelEventSubSLOT(QPoint point);
    void setEditImageOKSLOT();
    void sliderEditImgValueChanged(int index);
    void btnScaleAddEditImgAddClick();
    void btnScaleSubEditImgClick();
    void btnSacleOKEditImgClick();
    void scrollBarHValueChanged(int value);
    void scrollBarVValueChanged(int value);
    void renewScrollBarSLOT();
    void posAndSizeChangedDelay();
    void btnFullScreenClick();
    void btnFullScreenDelay();
    void quitFullScreenSLOT();
    void btnBigSmallClick();
    void btnBigSmallFunc(bool small);

    void saveImageByFileDialogSLOT(QImage image, QString selectFile, bool autoSave);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void initLanguageMap();
    void scaleToResolution();
    void initToolButtons();
    void initTitleBar();
    void restoreSplitters();
    // First sizes of the side pane when no layout was stored.
    void sizeLeftPane();
    void btnWidgetBtnColorChange(QWidget* chosen);
    void btnPinJieRongHeColorChange(QWidget* chosen);
    // The main window's picture widget, which holds the picture area.
    QWidget* pictureWidget() const;
    FrameForm* frameForm() const;
    // True while the picture area lies in its picture widget (no composition mode).
    bool pictureAtHome() const;
    // Puts the overlay exactly over the picture area.
    void alignOverlay();
    // Scroll ranges from the picture area's size against the centre.
    void setScrollRanges();
    void wheelStep(int step, QPoint point);
    void showScale(QLabel* label, float scale);
    // Shows the group of panels from top to bottom; false when a panel is missing.
    void showPanelGroup(const QList<QWidget*>& panels, int top);
    void fitScrollContent(int height);
    // The side pane at least as wide as its panels need; the photo column likewise.
    void setSidePanelWidth(int contentWidth);
    void fitPhotoColumn();
    // Puts the camera tool bar into a strip that scrolls sideways.
    void initToolBar(QWidget* cameraForm, QWidget* openSave);
    void fitToolBarHeight();
    // Fits the photo column to its pane and rebuilds its tiles.
    void initHistory();
    SnapHistory* snapHistory() const;
    // The common steps of entering and leaving a composition mode.
    void enterMode(QWidget* ownTab, QWidget* previewFrame, QGraphicsView* view);
    void letterboxPicture(QWidget* previewFrame);
    void leaveMode(bool showPicture);
    void restorePicture();
    // Fits a composition view lying in the centre to the centre.
    void fitCentreView(bool show);
    template<typename T>
    T* panel() const;
    template<typename T>
    T* panelOrNew();

    Ui_MianWidget* ui = nullptr;
    QLabel* m_pTipLabel = nullptr;
    QMap<QString, QStringList> m_mapLanguage;
    QMap<int, ItemLayer*> m_mapItemLayer;
    bool m_bFullScreen = false;
    bool m_bMoving = false;
    QPoint m_pointPressCursor;
    QPoint m_pointPressWindow;
    QSize m_sizeNormal{0, 0};
    // The splitters as they were when the small window was chosen.
    QList<QByteArray> m_listSplitterStates;
    bool m_bSizeLeftPane = false;
    QWidget* m_pCurTab = nullptr;
    bool m_bZoomConnected = false;
    SettingsFile* m_pSettings = nullptr;
    QTimer* m_pSecondTimer = nullptr;
    QScrollArea* m_pToolBarArea = nullptr;
    int m_nToolBarHeight = 0;
    bool m_bPanelFitPending = false;
};
