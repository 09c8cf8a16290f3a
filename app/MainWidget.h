#pragma once

#include <QMap>
#include <QPoint>
#include <QSize>
#include <QStringList>
#include <QWidget>

class ItemLayer;
class QLabel;
class QSettings;
class QTimer;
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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void initLanguageMap();
    void scaleToResolution();
    void initToolButtons();
    void initTitleBar();
    void restoreSplitters();
    void btnWidgetBtnColorChange(QWidget* chosen);
    void btnPinJieRongHeColorChange(QWidget* chosen);
    // The main window's picture widget, which holds the picture area.
    QWidget* pictureWidget() const;

    Ui_MianWidget* ui = nullptr;
    QLabel* m_pTipLabel = nullptr;
    QMap<QString, QStringList> m_mapLanguage;
    QMap<int, ItemLayer*> m_mapItemLayer;
    bool m_bFullScreen = false;
    bool m_bMoving = false;
    QPoint m_pointPressCursor;
    QPoint m_pointPressWindow;
    QSize m_sizeNormal{0, 0};
    QWidget* m_pCurTab = nullptr;
    QSettings* m_pSettings = nullptr;
    QTimer* m_pSecondTimer = nullptr;
};
