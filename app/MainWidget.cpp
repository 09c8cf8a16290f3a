/*
 * Builds and runs the main window's content. It scales the form to the resolution index
 * g_nResolutionType, in tenths. It hosts a sideways-scrolling tool bar, a side pane whose panels
 * are stacked by hand inside scrollContent, the snapshot history and the measure-data pane. Most
 * traffic with the rest of the program goes through the MessagePassing hub's signals and the
 * camera it holds. The picture widget is owned by MainWindow; this class moves it between its
 * home, a composition form's preview frame, and full screen, and keeps the overlay layer and
 * scroll bars aligned with it. Many steps run on short single-shot timers so that geometry settles
 * first.
 */
#include "MainWidget.h"
#include "DebugLog.h"
#include "SettingsFile.h"

#include "BaseCamera.h"
#include "CameraForm.h"
#include "CameraParaForm.h"
#include "PinJieForm.h"
#include "JingShenForm.h"
#include "JingShenFormHigh.h"
#include "CustomSplitter.h"
#include "FrameForm.h"
#include "Globals.h"
#include "IconWidget.h"
#include "InfoDialog.h"
#include "ItemLayer.h"
#include "CrossLineSetWidget.h"
#include "LineForm.h"
#include "MainWindow.h"
#include "MarkForm.h"
#include "MeasureDataForm.h"
#include "MeasureForm.h"
#include "MeasureSet.h"
#include "MessagePassing.h"
#include "NetCamera.h"
#include "Rulers.h"
#include "ScaleSet.h"
#include "CameraSet.h"
#include "CameraTimeSet.h"
#include "ImageReceiveForm.h"
#include "OtherSet.h"
#include "SnapHistory.h"
#include "SnapOpenSave.h"
#include "VideoSet.h"
#include "SnapshotSaveDialog.h"
#include "XlsSet.h"
#include "deviceForm.h"
#include "ui_MainWidget.h"

#include <QDebug>
#include <QFontMetrics>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QStyle>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The start delay postpones creating the layout file and restoring the splitters. The other delays
// let widgets take their new sizes before panels, zoom, full screen, modes or placement are
// fitted.
const int kStartDelayMs = 30;
const int kPanelFitDelayMs = 10;
const int kZoomDelayMs = 100;
const int kFullScreenDelayMs = 100;
const int kModeDelayMs = 10;
const int kPlaceDelayMs = 10;
// Anchor that zooms about the centre.
const QPoint kCentreAnchor(-10000, -10000);
const char* const kLayoutFile = "./MainWidget.ini";

// These are object names looked up with findChild, and also the stems of each button's icon file,
// suffixed with the language index.
const char* const kToolButtons[] = {"btnDevice", "btnArgs", "btnMeasure", "btnComposite", "btnLine", "btnSet"};

const QString kToolChosen = QStringLiteral("background-color:rgb(163, 163, 163);");
const QString kToolOther = QStringLiteral("background-color:rgb(100, 100, 100);");
const QString kTabChosen = QStringLiteral("background-color:rgb(210, 210, 210);");
const QString kTabOther = QStringLiteral("background-color:rgb(119, 120, 122);");

// Resolution index 10 gives 1.0 and 15 gives 1.5.
float sizeFactor()
{
    return g_nResolutionType * 0.1f;
}

// The side-panel area's width when its panels need no more.
int sidePanelAreaWidth()
{
    // Gives 274 at index 10 and 411 at index 15.
    return int(g_nResolutionType * 274 * 0.1);
}

// Position by n * 0.1, size by n and then 0.1, both rounded.
void scaleGeometry(QWidget* w, int n)
{
    // qRound rounds halves away from zero: x = 7 at n = 15 gives 10.5, which becomes 11.
    const QRect r = w->geometry();
    w->setGeometry(qRound(r.x() * n * 0.1), qRound(r.y() * n * 0.1), qRound(r.width() * n * 0.1),
                   qRound(r.height() * n * 0.1));
}

// Minimum and maximum are scaled together, so a height the form fixed stays fixed at its new
// value. int() truncates the result.
void scaleFixedHeight(QWidget* w, float k)
{
    w->setMinimumHeight(int(w->minimumHeight() * k));
    w->setMaximumHeight(int(w->maximumHeight() * k));
}

void scaleFixedWidth(QWidget* w, float k)
{
    w->setMinimumWidth(int(w->minimumWidth() * k));
    w->setMaximumWidth(int(w->maximumWidth() * k));
}

// The splitter's state from the layout file, restored only when the splitter
// takes it and it leaves the form's orientation and handle width alone.
void restoreSplitter(QSplitter* splitter, const QByteArray& state)
{
    // The form's own layout is captured before the attempt, so that a rejected stored state can be
    // undone completely.
    const QByteArray formState = splitter->saveState();
    const Qt::Orientation orientation = splitter->orientation();
    const int handleWidth = splitter->handleWidth();
    if (restoreSplitterState(splitter, state) && splitter->orientation() == orientation
        && splitter->handleWidth() == handleWidth)
        return;
    qWarning() << "[Layout] ignoring the stored state of" << splitter->objectName();
    splitter->setOrientation(orientation);
    splitter->setHandleWidth(handleWidth);
    splitter->restoreState(formState);
}

} // namespace

// initLanguageMap must run before changeLanguageSLOT below. scaleToResolution must run before
// initToolBar, so that the tool bar's base height is the scaled one.
MainWidget::MainWidget(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui_MianWidget)
{
    ui->setupUi(this);
    initLanguageMap();
    scaleToResolution();

    // A 0x0 size means that no normal size has been recorded yet; btnBigSmallClick records one on
    // the first press of the small button.
    m_sizeNormal = QSize(0, 0);
    // This floating tooltip is placed and filled by bewriteTextUpdateSLOT, and stays hidden until
    // asked for.
    m_pTipLabel = new QLabel(this);
    m_pTipLabel->setAlignment(Qt::AlignCenter);
    m_pTipLabel->setFrameShape(QFrame::Box);
    m_pTipLabel->setAutoFillBackground(true);
    m_pTipLabel->setFocusPolicy(Qt::NoFocus);
    m_pTipLabel->hide();

    const int n = g_nResolutionType;
    // Each resolution index has its own background picture for the top and bottom strips.
    ui->widget_top->setStyleSheet(QStringLiteral("QWidget#widget_top{background:url(:/res/top_%1.png);}").arg(n));
    ui->widget_down->setStyleSheet(QStringLiteral("QWidget#widget_down{background:url(:/res/bottom_%1.png);}").arg(n));
    for (QSplitter* s : {static_cast<QSplitter*>(ui->splitterLeft), static_cast<QSplitter*>(ui->splitterRight),
                         static_cast<QSplitter*>(ui->splitterCenter)})
        s->setStyleSheet(QStringLiteral("QSplitter::handle#%1{background-color:rgb(30,30,30);}").arg(s->objectName()));

    initToolButtons();

    connect(ui->btnMin, &QToolButton::clicked, this, &MainWidget::btnMinClick);
    connect(ui->btnClose, &QToolButton::clicked, this, &MainWidget::btnCloseClick);
    connect(ui->btnInfo, &QToolButton::clicked, this, &MainWidget::btnInfoClick);

    initTitleBar();
    ui->btnBig->hide();
    // Null means that the composite page shows the stitching form, exactly as if that tab had been
    // chosen.
    m_pCurTab = nullptr;

    // Refreshes the frame-rate label once per second while a camera is set.
    m_pSecondTimer = new QTimer(this);
    m_pSecondTimer->setInterval(1000);
    connect(m_pSecondTimer, &QTimer::timeout, this, &MainWidget::oneSecondUpdate);
    m_pSecondTimer->start();

    MessagePassing* hub = MessagePassing::instance();
    connect(hub, &MessagePassing::bewriteTextUpdateSIGNAL, this, &MainWidget::bewriteTextUpdateSLOT);
    connect(hub, &MessagePassing::changeLanguageSIGNAL, this, &MainWidget::changeLanguageSLOT);
    connect(hub, &MessagePassing::clickBtnMinSIGNAL, this, &MainWidget::btnMinClick);
    connect(hub, &MessagePassing::setIsCameraModeSIGNAL, this, &MainWidget::setIsCameraModeSLOT);

    // Applies the hub's current language immediately, rather than waiting for the first change
    // signal.
    changeLanguageSLOT(hub->language());

    ui->labImagSize->hide();
    ui->labImagSizeName->hide();
    ui->labScaleEditImg->hide();

    // The title strip is watched so that dragging it moves the window; see eventFilter.
    ui->widget_top->installEventFilter(this);
    // The grids are placed by hand inside their panes: they follow every resize.
    for (QWidget* pane : {static_cast<QWidget*>(ui->splitterLeft), ui->widget_Center_Left, ui->widgetRight,
                          ui->widget_bottom})
        pane->installEventFilter(this);
    m_bMoving = false;
    connect(ui->widget_center, &MyWidget::posAndSizeChanged, this, &MainWidget::posAndSizeChangedSLOT);

    // Both tool-bar forms stay disabled until the first camera's panels are built in
    // newCameraParaFormSLOT.
    auto* cameraForm = new CameraForm;
    cameraForm->setEnabled(false);
    auto* openSave = new SnapOpenSave;
    openSave->setEnabled(false);
    initToolBar(cameraForm, openSave);

    auto* history = new SnapHistory(ui->widgetRightGrid);
    ui->verticalLayoutRight->addWidget(history);
    history->show();
    history->installEventFilter(this);
    // Must run after the history is in its layout, because the column width comes from the
    // history's size hint.
    fitPhotoColumn();

    auto* bottomLayout = new QVBoxLayout(ui->widgetBottomGrid);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    // Into the layout before it shows, so it never appears as a window of its own.
    auto* dataForm = new MeasureDataForm;
    bottomLayout->addWidget(dataForm);
    dataForm->show();

    // The composition tabs appear only on the composite page; btnWidgetBtnClick toggles them.
    ui->widgetTab->hide();

    // At the start, the device tool and the stitching tab are highlighted.
    btnWidgetBtnColorChange(ui->btnDevice);
    btnPinJieRongHeColorChange(ui->btnPinJie);
    ui->widgetCamBar->hide();
    ui->widgetImgBar->hide();

    // Zoom indexes run from 0 to 10, so QSlider clamps every step from the buttons or the wheel to
    // that range.
    for (QSlider* slider : {ui->slider, ui->sliderEditImg}) {
        slider->setRange(0, 10);
        slider->setPageStep(1);
    }
    // The live slider and its buttons are connected later, in initImageScaleIndexSLOT. The
    // edit-image controls just below are connected now.
    connect(hub, &MessagePassing::initImageScaleIndexSIGNAL, this, &MainWidget::initImageScaleIndexSLOT);
    connect(hub, &MessagePassing::ForceSliderSIGNAL, this, &MainWidget::ForceSliderSLOT);
    connect(hub, &MessagePassing::btnScaleOKSIGNAL, this, &MainWidget::btnScaleOKSLOT);
    connect(hub, &MessagePassing::wheelEventAddSIGNAL, this, &MainWidget::wheelEventAddSLOT);
    connect(hub, &MessagePassing::wheelEventSubSIGNAL, this, &MainWidget::wheelEventSubSLOT);
    connect(hub, &MessagePassing::setEditImageOKSIGNAL, this, &MainWidget::setEditImageOKSLOT);
    connect(hub, &MessagePassing::renewScrollBarSignal, this, &MainWidget::renewScrollBarSLOT);
    connect(hub, &MessagePassing::quitFullScreenSIGNAL, this, &MainWidget::quitFullScreenSLOT);
    connect(ui->sliderEditImg, &QSlider::valueChanged, this, &MainWidget::sliderEditImgValueChanged);
    connect(ui->btnScaleAddEditImg, &QToolButton::clicked, this, &MainWidget::btnScaleAddEditImgAddClick);
    connect(ui->btnScaleSubEditImg, &QToolButton::clicked, this, &MainWidget::btnScaleSubEditImgClick);
    connect(ui->btnSacleOKEditImg, &QToolButton::clicked, this, &MainWidget::btnSacleOKEditImgClick);
    connect(ui->scrollBarH, &QScrollBar::valueChanged, this, &MainWidget::scrollBarHValueChanged);
    connect(ui->scrollBarV, &QScrollBar::valueChanged, this, &MainWidget::scrollBarVValueChanged);
    connect(ui->btnFullScreen, &QToolButton::clicked, this, &MainWidget::btnFullScreenClick);
    connect(ui->btnSmall, &QToolButton::clicked, this, &MainWidget::btnBigSmallClick);
    connect(ui->btnBig, &QToolButton::clicked, this, &MainWidget::btnBigSmallClick);

    connect(ui->btnPinJie, &QToolButton::clicked, this, &MainWidget::btnPinJieClick);
    connect(ui->btnRongHe, &QToolButton::clicked, this, &MainWidget::btnRongHeClick);
    connect(ui->btnRongHeHigh, &QToolButton::clicked, this, &MainWidget::btnRongHeHighClick);
    connect(hub, &MessagePassing::goOutPinJieSIGNAL, this, &MainWidget::goOutPinJieSLOT);
    connect(hub, &MessagePassing::goOutJingShenSIGNAL, this, &MainWidget::goOutJingShenSLOT);
    connect(hub, &MessagePassing::goOutJingShenHighSIGNAL, this, &MainWidget::goOutJingShenHighSLOT);
    connect(hub, &MessagePassing::changeFenBianLv1080pReturnFinishSIGNAL, this,
            &MainWidget::changeFenBianLv1080pReturnFinishSLOT);
    connect(hub, &MessagePassing::saveImageByFileDialogSIGNAL, this, &MainWidget::saveImageByFileDialogSLOT);

    // The layout file and the stored splitter states are taken only after this delay, so
    // saveDataSLOT writes nothing before then.
    QTimer::singleShot(kStartDelayMs, this, &MainWidget::oneSecondDelay);
}

MainWidget::~MainWidget()
{
    // m_pSettings is still null if the widget dies within the start delay; deleting null does
    // nothing.
    delete m_pSettings;
    delete ui;
}

// Each key is a widget's object name. Its list holds the texts for language indexes 0, 1 and 2, in
// that order, as changeLanguageSLOT reads them.
QMap<QString, QStringList> MainWidget::languageTexts()
{
    return {
        {QStringLiteral("labRateName"), {QStringLiteral("帧率:"), QStringLiteral("FrameRate:"), QStringLiteral("幀率")}},
        {QStringLiteral("btnSacleOK"), {QStringLiteral("窗口自适应"), QStringLiteral("Auto Size"), QStringLiteral("窗口自適應")}},
        {QStringLiteral("labScaleName"),
         {QStringLiteral("窗口缩放比例:"), QStringLiteral("Scaling:"), QStringLiteral("窗口縮放比例:")}},
        {QStringLiteral("labImagSizeName"), {QStringLiteral("尺寸"), QStringLiteral("Size"), QStringLiteral("尺寸")}},
        {QStringLiteral("btnPinJie"), {QStringLiteral("大图拼接"), QStringLiteral("Stitch"), QStringLiteral("大圖拼接")}},
        {QStringLiteral("btnRongHe"), {QStringLiteral("单筒融合"), QStringLiteral("Mono Fusion"), QStringLiteral("單筒融合")}},
        {QStringLiteral("btnRongHeHigh"), {QStringLiteral("金相融合"), QStringLiteral("Meta Fusion"), QStringLiteral("金相融合")}},
    };
}

void MainWidget::initLanguageMap()
{
    m_mapLanguage = languageTexts();
}

// Fixed heights and widths are scaled by the factor, and title-bar and zoom-bar children are moved
// and resized by the index.
void MainWidget::scaleToResolution()
{
    const int n = g_nResolutionType;
    const float k = sizeFactor();
    for (QWidget* w : {ui->widget_top, ui->widget_down, ui->widgetTop, ui->widgetTab, ui->widgetH})
        scaleFixedHeight(w, k);
    for (QWidget* w : {ui->widgetBtn, ui->widgetV})
        scaleFixedWidth(w, k);
    // Only the minimum width is scaled here, so this widget may still grow beyond it.
    ui->widget_3->setMinimumWidth(int(ui->widget_3->minimumWidth() * k));

    for (QWidget* w : {static_cast<QWidget*>(ui->labLogo), static_cast<QWidget*>(ui->label),
                       static_cast<QWidget*>(ui->btnInfo), static_cast<QWidget*>(ui->btnMin),
                       static_cast<QWidget*>(ui->btnBig), static_cast<QWidget*>(ui->btnSmall),
                       static_cast<QWidget*>(ui->btnFullScreen), static_cast<QWidget*>(ui->btnClose)})
        scaleGeometry(w, n);

    for (QWidget* bar : {ui->widgetCamBar, ui->widgetImgBar}) {
        bar->setMinimumWidth(int(bar->minimumWidth() * k));
        // Only the bars' direct children are scaled; anything nested deeper keeps its form
        // geometry.
        for (QWidget* child : bar->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            scaleGeometry(child, n);
    }

    setSidePanelWidth(sidePanelAreaWidth());
    // The side pane cannot be dragged shut.
    ui->splitterLeft->setCollapsible(0, false);
    // The panels' texts may widen them after a language change.
    ui->scrollContent->installEventFilter(this);
    // Read after scaling, this is the tool bar's height without a scroll bar; fitToolBarHeight
    // adds the bar's height to it.
    m_nToolBarHeight = ui->widgetTop->maximumHeight();

    const struct {
        QToolButton* button;
        const char* picture;
    } zoomButtons[] = {{ui->btnScaleAdd, "btnAdd"},
                       {ui->btnScaleAddEditImg, "btnAdd"},
                       {ui->btnScaleSub, "btnSub"},
                       {ui->btnScaleSubEditImg, "btnSub"}};
    for (const auto& z : zoomButtons) {
        z.button->setText(QString());
        z.button->setAutoRaise(true);
        // The icon is sized to whatever size the button has at this point.
        z.button->setIconSize(z.button->size());
        z.button->setIcon(QIcon(QStringLiteral(":/res/%1_%2.png").arg(QLatin1String(z.picture)).arg(n)));
    }

    MessagePassing* hub = MessagePassing::instance();
    ui->btnSacleOK->setStyleSheet(hub->toolButtonStyle());
    ui->btnSacleOKEditImg->setStyleSheet(hub->toolButtonStyle());
    ui->slider->setStyleSheet(hub->sliderStyle());
    ui->sliderEditImg->setStyleSheet(hub->sliderStyle());
}

// The side pane is never narrower than its panels: on a small screen the
// splitter would otherwise squeeze it and cut the panels off.
void MainWidget::setSidePanelWidth(int contentWidth)
{
    // Returns the layout's left plus right margin, or 0 for a null layout.
    auto widthAround = [](const QLayout* layout) {
        const QMargins m = layout ? layout->contentsMargins() : QMargins();
        return m.left() + m.right();
    };
    ui->scrollContent->setMinimumWidth(contentWidth);
    // The pane's width is the sum of the button column, the grid's margins and spacing, the inner
    // widget's margins, both scroll-area frames, one scroll-bar width and the content. For
    // example, 90 + 0 + 6 + 0 + 2 + 17 + 274 = 389.
    const int paneWidth = ui->widgetBtn->minimumWidth() + widthAround(ui->widgetLeftGrid->layout())
                          + qMax(0, ui->widgetLeftGrid->layout()->spacing()) + widthAround(ui->widget_4->layout())
                          + 2 * ui->scrollArea->frameWidth()
                          + ui->scrollArea->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, ui->scrollArea)
                          + contentWidth;
    ui->widget_Center_Left->setMinimumWidth(paneWidth);
}

// The photo column keeps the width its title and frame need; its photos
// scroll where the column is narrower than they are.
void MainWidget::fitPhotoColumn()
{
    // Does nothing until the history widget exists as a direct child of the right grid.
    const SnapHistory* history = snapHistory();
    if (!history)
        return;
    const QMargins m = ui->verticalLayoutRight->contentsMargins();
    ui->widgetRight->setMinimumWidth(history->minimumSizeHint().width() + m.left() + m.right());
}

// Puts both forms side by side on one strip. With a form 600 wide and one 400 wide, the strip is
// 1000 wide and as tall as the taller form.
void MainWidget::initToolBar(QWidget* cameraForm, QWidget* openSave)
{
    auto* strip = new QWidget;
    strip->setObjectName(QStringLiteral("toolBarContent"));
    cameraForm->setParent(strip);
    openSave->setParent(strip);
    cameraForm->move(0, 0);
    openSave->move(cameraForm->width(), 0);
    strip->resize(cameraForm->width() + openSave->width(), qMax(cameraForm->height(), openSave->height()));

    // Where the centre is narrower than the tool bar, the bar scrolls sideways
    // and the strip grows by the scroll bar, so the buttons stay whole.
    auto* area = m_pToolBarArea = new QScrollArea(ui->widgetTop);
    area->setObjectName(QStringLiteral("toolBarArea"));
    area->setFrameShape(QFrame::NoFrame);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The strip takes the centre's width; it asks for none of its own.
    area->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    area->viewport()->setAutoFillBackground(false);
    area->setWidget(strip);
    strip->setAutoFillBackground(false);
    auto* layout = new QHBoxLayout(ui->widgetTop);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(area);
    // The scroll bar's show and hide events reach eventFilter, which refits the tool bar's height.
    area->horizontalScrollBar()->installEventFilter(this);
}

void MainWidget::fitToolBarHeight()
{
    const QScrollBar* bar = m_pToolBarArea->horizontalScrollBar();
    // The scroll bar's height counts only while it is shown inside the area. For example, 60 + 17
    // = 77 when it is shown, and 60 when it is not.
    const int height = m_nToolBarHeight + (bar->isVisibleTo(m_pToolBarArea) ? bar->sizeHint().height() : 0);
    ui->widgetTop->setMinimumHeight(height);
    ui->widgetTop->setMaximumHeight(height);
}

void MainWidget::initToolButtons()
{
    const int n = g_nResolutionType;
    const int language = MessagePassing::instance()->language();
    // The square side is 90 pixels scaled: 90 at index 10 and 135 at index 15.
    const QSize side(qRound(90 * n * 0.1), qRound(90 * n * 0.1));
    for (const char* name : kToolButtons) {
        auto* button = findChild<QToolButton*>(QLatin1String(name));
        button->setText(QString());
        button->setMinimumSize(side);
        button->setMaximumSize(side);
        button->setIconSize(side);
        button->setIcon(QIcon(QStringLiteral(":/res/%1_%2.png").arg(QLatin1String(name)).arg(language)));
        // This runs again on every language change; disconnecting first keeps exactly one
        // connection per button.
        disconnect(button, &QToolButton::clicked, this, &MainWidget::btnWidgetBtnClick);
        connect(button, &QToolButton::clicked, this, &MainWidget::btnWidgetBtnClick);
    }
}

void MainWidget::initTitleBar()
{
    const int n = g_nResolutionType;
    const QPixmap logo(QStringLiteral(":/res/logoIcon_%1.png").arg(n));
    if (!logo.isNull())
        ui->labLogo->setPixmap(logo.scaledToWidth(ui->labLogo->width(), Qt::SmoothTransformation));
    ui->label->setText(QStringLiteral("ZELTORA"));
    ui->labGongSi->setText(QString());

    const struct {
        QToolButton* button;
        const char* picture;
    } titleButtons[] = {{ui->btnMin, "btnMin"},   {ui->btnFullScreen, "btnFullScreen"}, {ui->btnClose, "btnClose"},
                        {ui->btnInfo, "btnInfo"}, {ui->btnBig, "btnBig"},               {ui->btnSmall, "btnSmall"}};
    for (const auto& t : titleButtons) {
        const QPixmap pix(QStringLiteral(":/res/MainWindow/%1_%2.png").arg(QLatin1String(t.picture)).arg(n));
        // A missing picture leaves the button with an empty icon. Otherwise the pixmap is scaled
        // to the button's width.
        t.button->setIcon(pix.isNull() ? QIcon() : QIcon(pix.scaledToWidth(t.button->width(), Qt::SmoothTransformation)));
        t.button->setIconSize(t.button->size());
    }
}

void MainWidget::changeLanguageSLOT(int index)
{
    // Indexes outside 0 to 2 are ignored entirely; the texts and tool-button icons stay as they
    // were.
    if (index < 0 || index > 2)
        return;
    for (QWidget* w : {static_cast<QWidget*>(ui->labRateName), static_cast<QWidget*>(ui->btnSacleOK),
                       static_cast<QWidget*>(ui->labScaleName), static_cast<QWidget*>(ui->labImagSizeName),
                       static_cast<QWidget*>(ui->btnPinJie), static_cast<QWidget*>(ui->btnRongHe),
                       static_cast<QWidget*>(ui->btnRongHeHigh)}) {
        // A missing key or a missing index yields an empty string, so that widget loses its text.
        const QString text = m_mapLanguage.value(w->objectName()).value(index);
        if (auto* label = qobject_cast<QLabel*>(w))
            label->setText(text);
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            button->setText(text);
    }
    // The edit-image auto-size button always mirrors the live one's text.
    ui->btnSacleOKEditImg->setText(ui->btnSacleOK->text());
    // Reloads the tool-button icons, which are drawn per language.
    initToolButtons();
}

void MainWidget::initMainWidget(const QStringList& names, const QList<int>& indexes, QObject* cameraParent)
{
    setVisible(true);

    // The icon strip is pinned to the centre area's top-right corner at the centre's current
    // width.
    auto* icons = new IconWidget(ui->widget_center);
    icons->move(ui->widget_center->width() - icons->width(), 0);
    icons->show();

    auto* layer = new ItemLayer(ui->widget_center);
    // Key 0 is the only key ever inserted; every lookup of the overlay layer in this class uses
    // it.
    layer->m_nLayerIndex = 0;
    installRulers(layer->m_pMeasureSys);
    layer->InitMeasureSys();
    layer->SetCurScaleName(layer->m_pMeasureSys->GetLastScaleName());
    layer->m_pMainWidget = this;
    layer->setObjectName(QStringLiteral("itemLayer"));
    layer->resize(ui->widget_center->size());
    layer->SetViewSize(ui->widget_center->size());
    // This is a placeholder size until alignOverlay sets the camera's frame size.
    layer->SetImageSize(QSize(1920, 1080));
    layer->move(0, 0);
    setOverlayWidget(layer);
    // The overlay stays hidden until the first camera's panels are built.
    layer->hide();
    m_mapItemLayer.insert(0, layer);

    auto* chooser = new deviceForm(ui->scrollContent);
    chooser->setCameraList(names, indexes, cameraParent);
    chooser->show();
    // The device chooser sits 5 scaled pixels below the top, which is 5 at index 10.
    chooser->move(0, int(g_nResolutionType * 5 * 0.1));
    chooser->resize(ui->scrollContent->width(), chooser->height());
    connect(chooser, &deviceForm::newCameraParaForm, this, &MainWidget::newCameraParaFormSLOT);
}

QWidget* MainWidget::pictureWidget() const
{
    // Returns null when the parent is not a MainWindow; every caller checks for that.
    auto* window = qobject_cast<MainWindow*>(parentWidget());
    return window ? window->pictureWidget() : nullptr;
}

void MainWidget::btnMinClick()
{
    window()->showMinimized();
}

void MainWidget::btnCloseClick()
{
    // The window is hidden before the camera is paused and dropped from the hub. The
    // network-camera SDK is released only after that, and the window is closed last.
    QWidget* top = window();
    if (top != this)
        top->hide();
    hide();
    MessagePassing* hub = MessagePassing::instance();
    if (BaseCamera* camera = hub->camera()) {
        camera->pause();
        hub->setCamera(nullptr);
        if (camera->isNetCamera())
            releaseNetCameraSdk();
    }
    top->close();
}

void MainWidget::btnInfoClick()
{
    // The dialog runs modally on the stack and is destroyed when it closes.
    InfoDialog dialog;
    dialog.exec();
}

void MainWidget::setIsCameraModeSLOT(bool cameraMode)
{
    // Live mode shows the frame rate and live zoom; image mode shows the image size and its own
    // zoom.
    ui->labRateName->setVisible(cameraMode);
    ui->labRate->setVisible(cameraMode);
    ui->labScale->setVisible(cameraMode);
    ui->labImagSizeName->setVisible(!cameraMode);
    ui->labImagSize->setVisible(!cameraMode);
    ui->labScaleEditImg->setVisible(!cameraMode);
}

void MainWidget::oneSecondUpdate()
{
    if (BaseCamera* camera = MessagePassing::instance()->camera())
        ui->labRate->setText(QString::number(double(camera->getFps()), 'f', 1));
}

void MainWidget::bewriteTextUpdateSLOT(bool show, QPoint point, QString text)
{
    if (!show) {
        m_pTipLabel->hide();
        return;
    }
    const QFontMetrics fm(font());
    // The label is the text's width plus 10 and the font's height plus 5, centred on the point.
    // Text 80 wide at height 16 gives 90 by 21, with its corner at the point minus (45, 10).
    const int w = fm.horizontalAdvance(text) + 10;
    const int h = fm.height() + 5;
    m_pTipLabel->setFixedSize(w, h);
    m_pTipLabel->setText(text);
    m_pTipLabel->move(mapFromGlobal(point) - QPoint(w / 2, h / 2));
    m_pTipLabel->raise();
    m_pTipLabel->show();
}

// Runs when the centre area moves or resizes. The picture follows the centre, panels and grids
// refit, and the history recentres its tiles; the zoom is refitted 10 ms later.
void MainWidget::posAndSizeChangedSLOT(int x, int y, int w, int h)
{
    if (QWidget* picture = pictureWidget()) {
        picture->resize(w, h);
        picture->move(x, y);
    }
    btnWidgetBtnClickDelay();
    ui->widgetLeftGrid->resize(ui->widget_Center_Left->size());
    ui->widgetRightGrid->resize(ui->widgetRight->size());
    ui->widgetBottomGrid->resize(ui->widget_bottom->size());
    if (SnapHistory* history = snapHistory())
        history->centerTiles();
    QTimer::singleShot(kPlaceDelayMs, this, &MainWidget::posAndSizeChangedDelay);
}

bool MainWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide) {
        // The tool bar's sideways scroll bar appearing or disappearing changes the strip's height.
        if (m_pToolBarArea && watched == m_pToolBarArea->horizontalScrollBar())
            fitToolBarHeight();
    }
    if (event->type() == QEvent::LayoutRequest) {
        // A panel's texts changed its width (a language, a state).
        if (watched == snapHistory())
            fitPhotoColumn();
        else if (watched->parent() == ui->scrollContent && !m_bPanelFitPending) {
            m_bPanelFitPending = true;
            QTimer::singleShot(0, this, &MainWidget::btnWidgetBtnClickDelay);
        }
    }
    if (event->type() == QEvent::Resize) {
        // At home the picture area fills its place by itself.
        FrameForm* picture = frameForm();
        // Only a picture that sits in a composition form's preview frame is letterboxed on resize.
        if (picture && watched == picture->parentWidget() && watched != pictureWidget())
            letterboxPicture(static_cast<QWidget*>(watched));
        if (watched == ui->scrollContent)
            btnWidgetBtnClickDelay();
        else if (watched == ui->splitterLeft)
            sizeLeftPane();
        else if (watched == ui->widget_Center_Left)
            ui->widgetLeftGrid->resize(ui->widget_Center_Left->size());
        else if (watched == ui->widgetRight)
            ui->widgetRightGrid->resize(ui->widgetRight->size());
        else if (watched == ui->widget_bottom)
            ui->widgetBottomGrid->resize(ui->widget_bottom->size());
    }
    if (watched == ui->widget_top) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (!m_bMoving) {
                // The press stores the cursor's global position and the window's position; a move
                // then places the window at its stored position plus the cursor's shift. With a
                // press at (100, 10), the window at (50, 50) and the cursor now at (130, 25), the
                // window moves to (80, 65).
                m_pointPressCursor = static_cast<QMouseEvent*>(event)->globalPos();
                m_pointPressWindow = window()->pos();
                m_bMoving = true;
            }
            break;
        case QEvent::MouseMove:
            if (m_bMoving) {
                const QPoint target = m_pointPressWindow
                                      + (static_cast<QMouseEvent*>(event)->globalPos() - m_pointPressCursor);
                // A move to the same place is skipped, so repeated mouse events at one spot do not
                // move the window again.
                if (target != window()->pos())
                    window()->move(target);
            }
            break;
        case QEvent::MouseButtonRelease:
            m_bMoving = false;
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MainWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The rectangle is the title strip's size placed at this widget's origin; a double-click
    // inside it enters full screen.
    if (QRect(0, 0, ui->widget_top->width(), ui->widget_top->height()).contains(event->localPos().toPoint()))
        ui->btnFullScreen->click();
}

void MainWidget::oneSecondDelay()
{
    // Splitter drags are saved from here on.
    for (CustomSplitter* s : {ui->splitterLeft, ui->splitterRight, ui->splitterCenter})
        connect(s, &CustomSplitter::saveDataSIGNAL, this, &MainWidget::saveDataSLOT);
    // The file name is the relative path in kLayoutFile.
    m_pSettings = new SettingsFile(QLatin1String(kLayoutFile));
    restoreSplitters();
}

void MainWidget::restoreSplitters()
{
    const QByteArray left = m_pSettings->value(QStringLiteral("splitterLeft")).toByteArray();
    // A stored left splitter stands for a stored layout, and all three splitters are then
    // restored. Without one, the stretch factors depend on whether the resolution index is 10.
    if (!left.isEmpty()) {
        restoreSplitter(ui->splitterLeft, left);
        restoreSplitter(ui->splitterRight, m_pSettings->value(QStringLiteral("splitterRight")).toByteArray());
        restoreSplitter(ui->splitterCenter, m_pSettings->value(QStringLiteral("splitterCenter")).toByteArray());
        return;
    }
    const bool base = g_nResolutionType == 10;
    ui->splitterLeft->setStretchFactor(0, base ? 18 : 31);
    ui->splitterLeft->setStretchFactor(1, 100);
    // The splitter scales the sizes it was first laid out with: once it has the
    // window's width, the side pane takes its stretch, never under its panels' width.
    m_bSizeLeftPane = true;
    sizeLeftPane();
    ui->splitterRight->setStretchFactor(0, 100);
    ui->splitterRight->setStretchFactor(1, base ? 16 : 28);
    ui->splitterCenter->setStretchFactor(0, 100);
    ui->splitterCenter->setStretchFactor(1, base ? 112 : 190);
}

void MainWidget::sizeLeftPane()
{
    const int total = ui->splitterLeft->width() - ui->splitterLeft->handleWidth();
    if (!m_bSizeLeftPane || total <= ui->widget_Center_Left->minimumWidth())
        return;
    // The pane is sized only once per arming, so that later user drags are kept.
    m_bSizeLeftPane = false;
    const int stretch = g_nResolutionType == 10 ? 18 : 31;
    // The left share is stretch/(stretch+100) of the free width, but never below the panels'
    // minimum. With a total of 1900 and stretch 18, the share is 1900*18/118 = 289; a minimum of
    // 389 wins, leaving 1511 on the right.
    const int left = qMax(ui->widget_Center_Left->minimumWidth(), total * stretch / (stretch + 100));
    ui->splitterLeft->setSizes({left, total - left});
}

void MainWidget::saveDataSLOT()
{
    // Writes are dropped until oneSecondDelay has created the settings.
    if (!m_pSettings)
        return;
    m_pSettings->setValue(QStringLiteral("splitterLeft"), ui->splitterLeft->saveState());
    m_pSettings->setValue(QStringLiteral("splitterRight"), ui->splitterRight->saveState());
    m_pSettings->setValue(QStringLiteral("splitterCenter"), ui->splitterCenter->saveState());
    // Syncs after every drag, so the file holds the last layout even if the program ends abruptly.
    m_pSettings->sync();
    if (m_pSettings->status() != QSettings::NoError)
        qWarning() << "[Layout] cannot write" << kLayoutFile << m_pSettings->writeError();
}

void MainWidget::btnWidgetBtnColorChange(QWidget* chosen)
{
    for (const char* name : kToolButtons) {
        auto* button = findChild<QToolButton*>(QLatin1String(name));
        // Only the chosen button gets the light background; every other tool button, or all of
        // them when chosen is not among them, gets the dark one.
        button->setStyleSheet(button == chosen ? kToolChosen : kToolOther);
    }
}

void MainWidget::btnPinJieRongHeColorChange(QWidget* chosen)
{
    for (QToolButton* tab : {ui->btnPinJie, ui->btnRongHe, ui->btnRongHeHigh})
        tab->setStyleSheet(tab == chosen ? kTabChosen : kTabOther);
}

void MainWidget::btnWidgetBtnClick()
{
    // Before the first camera the side panels stay as they are.
    if (!ui->scrollContent->findChild<CameraParaForm*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    // The group is decided by comparing this sender with the tool buttons.
    auto* button = qobject_cast<QWidget*>(sender());
    btnWidgetBtnColorChange(button);
    for (QWidget* child : ui->scrollContent->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        child->hide();
    ui->widgetTab->setVisible(button == ui->btnComposite);

    const int margin = int(g_nResolutionType * 5 * 0.1);
    int top = margin;
    QList<QWidget*> group;
    if (button == ui->btnDevice) {
        group << panel<deviceForm>();
    } else if (button == ui->btnArgs) {
        group << panel<CameraParaForm>();
    } else if (button == ui->btnMeasure) {
        // The measuring page starts at the top edge; every other page starts one scaled margin
        // down.
        top = 0;
        group << panelOrNew<ScaleSet>() << panelOrNew<MeasureForm>() << panelOrNew<MeasureSet>()
              << panelOrNew<MarkForm>();
    } else if (button == ui->btnComposite) {
        // The current tab picks the form. The stitching form is created here on demand; the fusion
        // forms are created only by their tab clicks.
        if (!m_pCurTab || m_pCurTab == ui->btnPinJie) {
            auto* form = panel<PinJieForm>();
            if (!form) {
                form = new PinJieForm(ui->scrollContent);
                connect(form, &PinJieForm::moveGraphicsView, this, &MainWidget::moveGraphicsViewSLOT);
            }
            group << form;
        } else if (m_pCurTab == ui->btnRongHe) {
            group << panel<JingShenForm>();
        } else {
            group << panel<JingShenFormHigh>();
        }
        // When the tab's form has not been created yet, all panels stay hidden and nothing is
        // placed.
        if (!group.first())
            return;
    } else if (button == ui->btnLine) {
        group << panelOrNew<LineForm>() << panelOrNew<CrossLineSetWidget>();
    } else if (button == ui->btnSet) {
        group << panelOrNew<CameraSet>();
        BaseCamera* camera = MessagePassing::instance()->camera();
        // The image-receive panel appears only for a network camera.
        if (camera && camera->isNetCamera())
            group << panelOrNew<ImageReceiveForm>();
        group << panelOrNew<CameraTimeSet>() << panelOrNew<VideoSet>() << panelOrNew<XlsSet>()
              << panelOrNew<OtherSet>();
    }
    // This drops panels that panel<T>() did not find, such as the device or parameter form.
    group.removeAll(nullptr);
    showPanelGroup(group, top);
}

template<typename T>
T* MainWidget::panel() const
{
    // Only direct children are searched, and the first match is returned.
    return ui->scrollContent->findChild<T*>(QString(), Qt::FindDirectChildrenOnly);
}

template<typename T>
T* MainWidget::panelOrNew()
{
    if (T* found = panel<T>())
        return found;
    // Created as a hidden child of the scrolled content; showPanelGroup shows it.
    return new T(ui->scrollContent);
}

void MainWidget::showPanelGroup(const QList<QWidget*>& panels, int top)
{
    // A page opens at its top, not where the page before was scrolled to.
    ui->scrollArea->verticalScrollBar()->setValue(0);
    int y = top;
    int height = 0;
    for (QWidget* p : panels) {
        // Panels are stacked from top downward. With heights 200 and 150 and top 5, they sit at y
        // = 5 and y = 205, and the height passed on is 350, which does not include the top margin.
        p->move(0, y);
        p->show();
        y += p->height();
        height += p->height();
    }
    fitScrollContent(height);
    // Widths are fitted once the panels have laid themselves out.
    QTimer::singleShot(kPanelFitDelayMs, this, &MainWidget::btnWidgetBtnClickDelay);
}

void MainWidget::fitScrollContent(int height)
{
    // The content is at least as tall as the visible area minus a scaled reserve. At index 10 and
    // an area 600 tall, 350 of panels gives a minimum of 580.
    const float reserve = g_nResolutionType * 20 * 0.1f;
    const float visible = ui->scrollArea->height() - reserve;
    ui->scrollContent->setMinimumHeight(height > visible ? height : int(visible));
}

// The pane is as wide as the widest panel it shows needs (their texts differ
// by language and size index), and every panel as wide as the pane.
void MainWidget::btnWidgetBtnClickDelay()
{
    // The flag is cleared first so that a layout request raised during this fit can queue another.
    m_bPanelFitPending = false;
    QList<QWidget*> shown;
    int widest = 0;
    for (QWidget* child : ui->scrollContent->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!child->isVisible())
            continue;
        shown << child;
        // Each panel asks for its minimum width or its minimum size hint, whichever is larger.
        widest = qMax(widest, qMax(child->minimumWidth(), child->minimumSizeHint().width()));
        // This lets a panel's later layout requests reach eventFilter. Installing the filter again
        // does not add a second one.
        child->installEventFilter(this);
    }
    setSidePanelWidth(qMax(sidePanelAreaWidth(), widest));
    // Until the pane has grown, the panels are wider than the area and scroll.
    const int width = qMax(ui->scrollContent->width(), widest);
    for (QWidget* child : qAsConst(shown)) {
        child->resize(width, child->height());
        // The composition forms lay out their buttons again for the new width.
        if (auto* stitching = qobject_cast<PinJieForm*>(child))
            stitching->alignButtons();
        else if (auto* fusion = qobject_cast<JingShenForm*>(child))
            fusion->alignButtons();
        else if (auto* fusionHigh = qobject_cast<JingShenFormHigh*>(child))
            fusionHigh->alignButtons();
    }
}

void MainWidget::newCameraParaFormSLOT()
{
    // The camera panels are built for the first camera only; the history is
    // rebuilt for every camera.
    if (panel<CameraParaForm>()) {
        initHistory();
        return;
    }
    auto* para = new CameraParaForm(ui->scrollContent);
    para->syncOnce();
    para->hide();

    auto* cameraSet = new CameraSet(ui->scrollContent);
    cameraSet->updateForCamera();
    cameraSet->hide();
    (new VideoSet(ui->scrollContent))->hide();
    auto* otherSet = new OtherSet(ui->scrollContent);
    otherSet->goIn();
    otherSet->hide();
    (new ScaleSet(ui->scrollContent))->hide();
    auto* lineEditor = new CrossLineSetWidget(ui->scrollContent);
    lineEditor->hide();
    // The line editor is created disabled.
    lineEditor->setEnabled(false);

    // Shows the measuring overlay now that a camera's scale data can be loaded.
    if (ItemLayer* layer = m_mapItemLayer.value(0)) {
        layer->GetScaleInfo();
        layer->show();
    }
    if (auto* cameraForm = ui->widgetTop->findChild<CameraForm*>()) {
        cameraForm->setEnabled(true);
        cameraForm->syncAEState();
    }
    if (auto* openSave = ui->widgetTop->findChild<SnapOpenSave*>())
        openSave->setEnabled(true);
    initHistory();
}

void MainWidget::initHistory()
{
    // The grid takes the pane's size before the history lays out its tiles.
    ui->widgetRightGrid->resize(ui->widgetRight->size());
    if (SnapHistory* history = snapHistory())
        history->initHistory();
}

SnapHistory* MainWidget::snapHistory() const
{
    return ui->widgetRightGrid->findChild<SnapHistory*>(QString(), Qt::FindDirectChildrenOnly);
}

void MainWidget::btnPinJieClick()
{
    btnPinJieRongHeColorChange(ui->btnPinJie);
    m_pCurTab = ui->btnPinJie;
    for (QWidget* child : ui->scrollContent->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        child->hide();
    // The stitching form is shown only if btnWidgetBtnClick has already created it.
    if (auto* form = panel<PinJieForm>())
        showPanelGroup({form}, int(g_nResolutionType * 5 * 0.1));
}

void MainWidget::btnRongHeClick()
{
    btnPinJieRongHeColorChange(ui->btnRongHe);
    m_pCurTab = ui->btnRongHe;
    for (QWidget* child : ui->scrollContent->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        child->hide();
    auto* form = panel<JingShenForm>();
    // Created once with its signal connected; later clicks reuse it without connecting again.
    if (!form) {
        form = new JingShenForm(ui->scrollContent);
        connect(form, &JingShenForm::moveLabImg, this, &MainWidget::moveLabImgSLOT);
    }
    showPanelGroup({form}, int(g_nResolutionType * 5 * 0.1));
}

void MainWidget::btnRongHeHighClick()
{
    btnPinJieRongHeColorChange(ui->btnRongHeHigh);
    m_pCurTab = ui->btnRongHeHigh;
    for (QWidget* child : ui->scrollContent->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        child->hide();
    auto* form = panel<JingShenFormHigh>();
    if (!form) {
        form = new JingShenFormHigh(ui->scrollContent);
        connect(form, &JingShenFormHigh::moveLabImgHigh, this, &MainWidget::moveLabImgHighSLOT);
    }
    showPanelGroup({form}, int(g_nResolutionType * 5 * 0.1));
}

void MainWidget::enterMode(QWidget* ownTab, QWidget* previewFrame, QGraphicsView* view)
{
    // Full screen is blocked during a mode; each way out of a mode enables it again.
    ui->btnFullScreen->setEnabled(false);
    FrameForm* picture = frameForm();
    if (picture)
        picture->hide();
    if (ItemLayer* layer = m_mapItemLayer.value(0))
        layer->hide();
    for (QWidget* w : {ui->widgetRight, ui->widget_bottom, ui->widgetTop, ui->widgetH, ui->widgetV})
        w->hide();
    ui->widgetBtn->setEnabled(false);
    // Only the mode's own tab stays clickable.
    for (QToolButton* tab : {ui->btnPinJie, ui->btnRongHe, ui->btnRongHeHigh})
        tab->setEnabled(tab == ownTab);

    // The live picture letterboxed in the form's preview frame, and again
    // whenever the frame resizes (the side pane fits its page after it shows).
    if (picture && previewFrame) {
        // setParent leaves the picture hidden, hence the show() that follows. The view is shown
        // later by fitCentreView(true).
        picture->setParent(previewFrame);
        letterboxPicture(previewFrame);
        // From now on every resize of the frame letterboxes the picture again, through
        // eventFilter.
        previewFrame->installEventFilter(this);
        picture->show();
    }
    view->setParent(ui->widget_center);
    view->raise();
}

void MainWidget::letterboxPicture(QWidget* previewFrame)
{
    FrameForm* picture = frameForm();
    if (!picture || picture->parentWidget() != previewFrame)
        return;
    BaseCamera* camera = MessagePassing::instance()->camera();
    const QSize frame = camera ? camera->getFrameSize() : QSize();
    // There is nothing to fit without a camera or with an empty frame size.
    if (frame.width() <= 0 || frame.height() <= 0)
        return;
    const float sx = float(previewFrame->width()) / float(frame.width());
    const float sy = float(previewFrame->height()) / float(frame.height());
    // The smaller ratio fits the whole frame. With a 1920 by 1080 frame in a 400 by 300 preview,
    // the ratios are 0.208 and 0.278, so the picture is 400 by 225 and sits 37 pixels down.
    const float s = sx < sy ? sx : sy;
    const int w = int(float(frame.width()) * s);
    const int h = int(float(frame.height()) * s);
    picture->resize(w, h);
    picture->move((previewFrame->width() - w) / 2, (previewFrame->height() - h) / 2);
}

void MainWidget::moveGraphicsViewSLOT(QGraphicsView* view)
{
    auto* form = panel<PinJieForm>();
    if (!view || !form)
        return;
    MessagePassing* hub = MessagePassing::instance();
    if (BaseCamera* cam = hub->camera())
        hub->initPinJieData(cam->getFrameSize(), cam->getBlendSize());
    enterMode(ui->btnPinJie, form->getFrame(), view);
    QTimer::singleShot(kModeDelayMs, this, &MainWidget::moveGraphicsViewDelay);
}

void MainWidget::moveGraphicsViewDelay()
{
    // The view is fitted to the centre only after the delay, once the panes hidden by enterMode
    // have given up their room.
    fitCentreView(true);
    if (auto* form = panel<PinJieForm>())
        form->beginStitching();
}

void MainWidget::moveLabImgSLOT(QGraphicsView* view)
{
    auto* form = panel<JingShenForm>();
    if (!view || !form)
        return;
    enterMode(ui->btnRongHe, form->getFrame(), view);
    QTimer::singleShot(kModeDelayMs, this, &MainWidget::moveLabImgDelay);
}

void MainWidget::moveLabImgDelay()
{
    // The view is sized while still hidden, so that setSceneScale works from its final size; it is
    // shown afterwards.
    fitCentreView(false);
    if (auto* form = panel<JingShenForm>())
        form->setSceneScale();
    fitCentreView(true);
}

void MainWidget::moveLabImgHighSLOT(QGraphicsView* view)
{
    auto* form = panel<JingShenFormHigh>();
    if (!view || !form)
        return;
    enterMode(ui->btnRongHeHigh, form->getFrame(), view);
    form->goin();
    QTimer::singleShot(kModeDelayMs, this, &MainWidget::moveLabImgHighDelay);
}

void MainWidget::moveLabImgHighDelay()
{
    fitCentreView(false);
    if (auto* form = panel<JingShenFormHigh>())
        form->setSceneScale();
    fitCentreView(true);
}

void MainWidget::leaveMode(bool showPicture)
{
    for (QWidget* w : {ui->widgetRight, ui->widget_bottom, ui->widgetTop, ui->widgetH, ui->widgetV})
        w->show();
    ui->widgetBtn->setEnabled(true);
    for (QToolButton* tab : {ui->btnPinJie, ui->btnRongHe, ui->btnRongHeHigh})
        tab->setEnabled(true);
    if (FrameForm* picture = frameForm()) {
        if (QWidget* home = pictureWidget())
            picture->setParent(home);
        // Back home, the picture fills the centre from its origin.
        picture->resize(ui->widget_center->size());
        picture->move(0, 0);
    }
    // Stitching passes false: its picture returns only once the camera reports its resolution
    // restored.
    if (showPicture)
        restorePicture();
}

// The picture is home again: overlay back on it and the live zoom fitted.
void MainWidget::restorePicture()
{
    if (FrameForm* picture = frameForm())
        picture->show();
    if (ItemLayer* layer = m_mapItemLayer.value(0))
        layer->show();
    // The click reaches btnSacleOKClick only after initImageScaleIndexSLOT has connected it.
    ui->btnSacleOK->click();
    // The zoom is applied at once, not after kZoomDelayMs.
    sliderValueChangedDelay();
}

void MainWidget::goOutJingShenSLOT()
{
    leaveMode(true);
    if (auto* form = panel<JingShenForm>())
        form->restoreGraphicsView();
    // Full screen is enabled again only after the view has been handed back to the form.
    ui->btnFullScreen->setEnabled(true);
}

void MainWidget::goOutJingShenHighSLOT()
{
    leaveMode(true);
    if (auto* form = panel<JingShenFormHigh>())
        form->restoreGraphicsView();
    ui->btnFullScreen->setEnabled(true);
}

void MainWidget::goOutPinJieSLOT()
{
    // The live picture returns once the camera is back from the stitching resolution.
    leaveMode(false);
    if (auto* form = panel<PinJieForm>())
        form->restoreGraphicsView();
    // changeFenBianLv1080pReturnFinishSLOT answers this and restores the picture.
    MessagePassing::instance()->emitChangeFenBianLv1080pReturn();
}

void MainWidget::changeFenBianLv1080pReturnFinishSLOT()
{
    restorePicture();
    ui->btnFullScreen->setEnabled(true);
}

void MainWidget::fitCentreView(bool show)
{
    // Only the first direct QGraphicsView child of the centre is fitted.
    auto* view = ui->widget_center->findChild<QGraphicsView*>(QString(), Qt::FindDirectChildrenOnly);
    if (!view)
        return;
    view->move(0, 0);
    view->resize(ui->widget_center->size());
    if (show)
        view->show();
}

FrameForm* MainWidget::frameForm() const
{
    auto* window = qobject_cast<MainWindow*>(parentWidget());
    return window ? window->frameForm() : nullptr;
}

bool MainWidget::pictureAtHome() const
{
    const FrameForm* picture = frameForm();
    // False without a MainWindow parent or while the picture sits in a preview frame.
    return picture && picture->parentWidget() && picture->parentWidget() == pictureWidget();
}

void MainWidget::showScale(QLabel* label, float scale)
{
    // A scale of 1.25 shows as "125%".
    label->setText(QString::number(double(scale) * 100.0, 'f', 0) + QLatin1Char('%'));
}

void MainWidget::alignOverlay()
{
    ItemLayer* layer = m_mapItemLayer.value(0);
    FrameForm* picture = frameForm();
    if (!layer || !picture)
        return;
    // The overlay copies the picture's position and size, so its drawings line up with the image.
    layer->move(picture->pos());
    layer->resize(picture->size());
    layer->SetViewSize(picture->size());
    if (BaseCamera* camera = MessagePassing::instance()->camera())
        layer->SetImageSize(camera->getFrameSize());
    layer->update();
}

void MainWidget::setScrollRanges()
{
    FrameForm* picture = frameForm();
    if (!picture)
        return;
    {
        // A range that clamps the value must not move the picture: the
        // values follow from the picture's position just below.
        const QSignalBlocker blockH(ui->scrollBarH);
        const QSignalBlocker blockV(ui->scrollBarV);
        // The range is how far the picture overhangs the centre. A picture 2400 wide in a centre
        // 1600 wide gives 0 to 800; a smaller picture gives 0 to 0.
        ui->scrollBarH->setRange(0, qMax(0, picture->width() - ui->widget_center->width()));
        ui->scrollBarV->setRange(0, qMax(0, picture->height() - ui->widget_center->height()));
    }
    // The hub relays this to renewScrollBarSLOT, which sets the values.
    MessagePassing::instance()->emitRenewScrollBar();
}

void MainWidget::renewScrollBarSLOT()
{
    FrameForm* picture = frameForm();
    if (!picture)
        return;
    const QSignalBlocker blockH(ui->scrollBarH);
    const QSignalBlocker blockV(ui->scrollBarV);
    // The picture sits at a negative offset when it is scrolled, so x = -300 gives the value 300.
    ui->scrollBarH->setValue(qAbs(picture->x()));
    ui->scrollBarV->setValue(qAbs(picture->y()));
}

void MainWidget::scrollBarHValueChanged(int value)
{
    ItemLayer* layer = m_mapItemLayer.value(0);
    if (!layer)
        return;
    // The overlay moves on every change. The picture follows it only while a camera is set.
    layer->move(-value, layer->y());
    if (MessagePassing::instance()->camera())
        if (FrameForm* picture = frameForm())
            picture->move(layer->pos());
}

void MainWidget::scrollBarVValueChanged(int value)
{
    ItemLayer* layer = m_mapItemLayer.value(0);
    if (!layer)
        return;
    layer->move(layer->x(), -value);
    if (MessagePassing::instance()->camera())
        if (FrameForm* picture = frameForm())
            picture->move(layer->pos());
}

void MainWidget::initImageScaleIndexSLOT(int index)
{
    // This runs before the connections below exist, so the first call zooms only through the
    // explicit force.
    ui->slider->setValue(index);
    sliderValueChangedForce();
    if (m_bZoomConnected)
        return;
    m_bZoomConnected = true;
    connect(ui->slider, &QSlider::valueChanged, this, &MainWidget::sliderValueChanged);
    connect(ui->btnScaleAdd, &QToolButton::clicked, this, &MainWidget::btnScaleAddClick);
    connect(ui->btnScaleSub, &QToolButton::clicked, this, &MainWidget::btnScaleSubClick);
    connect(ui->btnSacleOK, &QToolButton::clicked, this, &MainWidget::btnSacleOKClick);
}

void MainWidget::sliderValueChanged(int /*value*/)
{
    sliderValueChangedForce();
}

void MainWidget::sliderValueChangedForce()
{
    // The zoom waits 100 ms and is skipped in full screen or while the picture is away. Each
    // change queues its own timer, and each one reads the slider at the moment it fires.
    if (pictureAtHome() && !m_bFullScreen)
        QTimer::singleShot(kZoomDelayMs, this, &MainWidget::sliderValueChangedDelay);
}

void MainWidget::sliderValueChangedDelay()
{
    BaseCamera* camera = MessagePassing::instance()->camera();
    // A zoom asked for at home is dropped when the picture has left meanwhile
    // (into a composition page's preview, where it is letterboxed instead).
    if (!camera || !pictureAtHome())
        return;
    // zoomTo returns the resulting scale, which is shown as a percentage.
    showScale(ui->labScale, camera->zoomTo(ui->slider->value(), kCentreAnchor));
    alignOverlay();
    setScrollRanges();
}

void MainWidget::btnScaleAddClick()
{
    ui->slider->setValue(ui->slider->value() + 1);
}

void MainWidget::btnScaleSubClick()
{
    ui->slider->setValue(ui->slider->value() - 1);
}

void MainWidget::btnSacleOKClick()
{
    BaseCamera* camera = MessagePassing::instance()->camera();
    if (!camera)
        return;
    {
        // The slider moves silently to the camera's fitting index, then exactly one zoom is forced
        // even if the index did not change.
        const QSignalBlocker block(ui->slider);
        ui->slider->setValue(camera->getZoomIndex());
    }
    sliderValueChangedForce();
}

void MainWidget::ForceSliderSLOT()
{
    BaseCamera* camera = MessagePassing::instance()->camera();
    if (!camera)
        return;
    // Either way, one delayed zoom follows; the slider is first moved to the camera's index when
    // they differ.
    if (ui->slider->value() == camera->getZoomIndex())
        sliderValueChangedForce();
    else
        btnSacleOKClick();
}

void MainWidget::btnScaleOKSLOT()
{
    // The auto-fit button that matches the current mode is the one clicked.
    if (MessagePassing::instance()->isCameraMode())
        ui->btnSacleOK->click();
    else
        ui->btnSacleOKEditImg->click();
}

void MainWidget::wheelEventAddSLOT(QPoint point)
{
    qCDebug(lcZeltora) << "wheelEventAddSLOT" << point;
    wheelStep(1, point);
}

void MainWidget::wheelEventSubSLOT(QPoint point)
{
    qCDebug(lcZeltora) << "wheelEventSubSLOT" << point;
    wheelStep(-1, point);
}

void MainWidget::wheelStep(int step, QPoint point)
{
    MessagePassing* hub = MessagePassing::instance();
    if (hub->isCameraMode()) {
        {
            const QSignalBlocker block(ui->slider);
            // The slider moves with signals blocked, so the zoom happens here at once, about the
            // wheel point, and not after the delay. At 10, a further step stays 10.
            ui->slider->setValue(ui->slider->value() + step);
        }
        BaseCamera* camera = hub->camera();
        // Away from home, in full screen or without a camera, only the slider moves.
        if (!pictureAtHome() || m_bFullScreen || !camera)
            return;
        showScale(ui->labScale, camera->zoomTo(ui->slider->value(), point));
    } else {
        {
            const QSignalBlocker block(ui->sliderEditImg);
            ui->sliderEditImg->setValue(ui->sliderEditImg->value() + step);
        }
        FrameForm* picture = frameForm();
        if (!picture)
            return;
        showScale(ui->labScaleEditImg, picture->zoomEditImage(ui->sliderEditImg->value(), point));
    }
    alignOverlay();
    setScrollRanges();
}

void MainWidget::setEditImageOKSLOT()
{
    FrameForm* picture = frameForm();
    if (!picture || !picture->isEditImageLoaded())
        return;
    const QSize size = picture->editImageSize();
    // The label shows the size in parentheses, such as "(4000x3000)".
    ui->labImagSize->setText(QStringLiteral("(%1x%2)").arg(size.width()).arg(size.height()));
    const int fit = picture->fitScaleIndex();
    // setValue emits only on a real change, hence the direct call when the index is unchanged.
    if (ui->sliderEditImg->value() == fit)
        sliderEditImgValueChanged(fit); // a new picture at the same index still needs placing
    else
        ui->sliderEditImg->setValue(fit);
    if (ItemLayer* layer = m_mapItemLayer.value(0))
        layer->show();
}

// An edit-image zoom is immediate and always anchored at the centre.
void MainWidget::sliderEditImgValueChanged(int index)
{
    FrameForm* picture = frameForm();
    if (!picture)
        return;
    showScale(ui->labScaleEditImg, picture->zoomEditImage(index, kCentreAnchor));
    alignOverlay();
    setScrollRanges();
}

void MainWidget::btnScaleAddEditImgAddClick()
{
    ui->sliderEditImg->setValue(ui->sliderEditImg->value() + 1);
}

void MainWidget::btnScaleSubEditImgClick()
{
    ui->sliderEditImg->setValue(ui->sliderEditImg->value() - 1);
}

void MainWidget::btnSacleOKEditImgClick()
{
    FrameForm* picture = frameForm();
    if (!picture)
        return;
    {
        const QSignalBlocker block(ui->sliderEditImg);
        ui->sliderEditImg->setValue(picture->fitScaleIndex());
    }
    sliderEditImgValueChanged(ui->sliderEditImg->value());
}

void MainWidget::posAndSizeChangedDelay()
{
    if (BaseCamera* camera = MessagePassing::instance()->camera()) {
        // The zoom list is rebuilt for the new centre size before the fitting index is applied.
        camera->initZoomList();
        ui->btnSacleOK->click();
    }
    fitCentreView(true);
}

void MainWidget::btnFullScreenClick()
{
    // The flag is set first, so zooms asked for meanwhile are skipped and btnFullScreenDelay knows
    // that full screen is still on.
    m_bFullScreen = true;
    QWidget* top = window();
    top->showFullScreen();
    // When this is not the top-level window, it takes the window's full-screen size.
    if (top != this)
        resize(top->size());
    for (QWidget* w : {ui->widget_top, ui->widget_down, ui->widget_Center_Left, ui->widgetRight, ui->widgetTop,
                       ui->widget_bottom, ui->widgetH, ui->widgetV})
        w->hide();
    QTimer::singleShot(kFullScreenDelayMs, this, &MainWidget::btnFullScreenDelay);
}

void MainWidget::btnFullScreenDelay()
{
    // Full screen may have been left within the delay.
    if (!m_bFullScreen)
        return;
    if (BaseCamera* camera = MessagePassing::instance()->camera()) {
        camera->fitToScreen();
        alignOverlay();
    }
}

void MainWidget::quitFullScreenSLOT()
{
    if (!m_bFullScreen)
        return;
    m_bFullScreen = false;
    QWidget* top = window();
    top->showMaximized();
    if (top != this)
        resize(top->size());
    for (QWidget* w : {ui->widget_top, ui->widget_down, ui->widget_Center_Left, ui->widgetRight, ui->widgetTop,
                       ui->widget_bottom, ui->widgetH, ui->widgetV})
        w->show();
    ui->btnSmall->show();
    // Leaving full screen always shows the small button, as the maximised window is the large
    // size.
    ui->btnBig->hide();
    if (BaseCamera* camera = MessagePassing::instance()->camera()) {
        camera->initZoomList();
        // Refits the zoom for the restored centre, the same way ForceSliderSLOT does.
        if (ui->slider->value() == camera->getZoomIndex())
            sliderValueChangedForce();
        else
            btnSacleOKClick();
    }
    move(0, 0);
}

void MainWidget::btnBigSmallClick()
{
    if (sender() == ui->btnSmall) {
        // The normal size is recorded on the first press only; the splitter states are saved on
        // every press.
        if (m_sizeNormal == QSize(0, 0))
            m_sizeNormal = size();
        m_listSplitterStates = {ui->splitterLeft->saveState(), ui->splitterRight->saveState(),
                                ui->splitterCenter->saveState()};
        ui->btnSmall->hide();
        ui->btnBig->show();
        btnBigSmallFunc(true);
    } else {
        ui->btnSmall->show();
        ui->btnBig->hide();
        btnBigSmallFunc(false);
    }
}

void MainWidget::btnBigSmallFunc(bool small)
{
    QWidget* top = window();
    // A maximised window would keep its size.
    if (top->isMaximized())
        top->setWindowState(top->windowState() & ~Qt::WindowMaximized);
    if (small) {
        // The small window is 1024 by 768 scaled, which is 1536 by 1152 at index 15, centred on
        // the primary screen's free area. A 1920 by 1080 area at index 10 puts it at (448, 156).
        const int w = int(g_nResolutionType * 1024 * 0.1f);
        const int h = int(g_nResolutionType * 768 * 0.1f);
        top->resize(w, h);
        resize(w, h);
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QSize available = screen ? screen->availableGeometry().size() : QSize(w, h);
        top->move((available.width() - w) / 2, (available.height() - h) / 2);
    } else {
        // Returning to normal uses the recorded size and places the window at the origin.
        top->resize(m_sizeNormal);
        resize(m_sizeNormal);
        top->move(0, 0);
    }
    if (top != this)
        move(0, 0);
    if (!small) {
        // Back to the layout of a start: the splitters as stored, else as they
        // were before the small window squeezed them.
        if (layout())
            layout()->activate();
        // Stored splitter states take precedence; otherwise the three states saved before
        // shrinking are used.
        if (m_pSettings && m_pSettings->contains(QStringLiteral("splitterLeft"))) {
            restoreSplitters();
        } else if (m_listSplitterStates.size() == 3) {
            restoreSplitter(ui->splitterLeft, m_listSplitterStates.at(0));
            restoreSplitter(ui->splitterRight, m_listSplitterStates.at(1));
            restoreSplitter(ui->splitterCenter, m_listSplitterStates.at(2));
        }
    }
    if (BaseCamera* camera = MessagePassing::instance()->camera()) {
        // The zoom list and fit follow the new centre size.
        camera->initZoomList();
        btnSacleOKClick();
    }
    fitCentreView(true);
}

void MainWidget::saveImageByFileDialogSLOT(QImage image, QString selectFile, bool autoSave)
{
    saveSnapshotPicture(image, selectFile, autoSave);
}

#include "moc_MainWidget.cpp"
