/*
 * Runs the stitching page: a chain of single camera snaps, each frame searched against the last
 * placed one (or against the whole canvas when tracking is lost), confirmed by two searches in a
 * row, then blended onto a growing canvas shown through PinJieCanvasItem. Control loops through
 * timers: scheduleSnap, delaySnapSLOT, pinJieImageSLOT, pinJieImageDelay, a search on m_thread or
 * a job, the finish slots, applyShiftVotes and placeFrameOnCanvas, and finally finishEvaluation,
 * which schedules the next snap or ends the chain. m_listCmd holds the standing mode at index 0
 * and one-shot commands after it. m_bInFlight, m_bAwaitingFrame and m_bEvaluating mark where the
 * chain is, so buttons queue work rather than start a second chain. Heavy work runs in runJob
 * threads whose done callbacks run on the GUI thread.
 */
#include "PinJieForm.h"
#include "DebugLog.h"
#include "ui_PinJieForm.h"

#include "AppFolder.h"
#include "BaseCamera.h"
#include "CompositionCamera.h"
#include "CompositionScale.h"
#include "ErrorBox.h"
#include "FlatField.h"
#include "ImageConvert.h"
#include "LiveView.h"
#include "Globals.h"
#include "ImageFiles.h"
#include "MessagePassing.h"
#include "PinJieCanvas.h"
#include "PinJieCanvasItem.h"
#include "SettingsFile.h"
#include "TextFit.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGraphicsEllipseItem>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPen>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <memory>

namespace {

// Pauses in ms: kPaceMs before each next step, kStillMs after a frame found not to have moved,
// kLongStillMs after each 13th such frame in a row, kShowCanvasMs before a new canvas is unfrozen,
// and kSwitchDelayMs after a camera mode switch.
constexpr int kPaceMs = 67;
constexpr int kStillMs = 201;
constexpr int kLongStillMs = 1340;
constexpr int kShowCanvasMs = 100;
constexpr int kSwitchDelayMs = 100;
// A frame or reference asked of the camera that has not come by then never
// will (the camera went away): the chain ends instead of waiting for ever.
constexpr int kFrameWatchMs = 20000;

// Indexed by the tip key of showTip and btnResetFunc; each path names both the resource copy under
// ":/res" and the installed file under appFolder().
const char* const kTipFiles[3] = {"/pinjie/green.png", "/pinjie/yellow.png", "/pinjie/red.png"};

QString settingsPath()
{
    // Relative, so it resolves against the process's current directory.
    return QStringLiteral("./PinJieForm.ini");
}

// A matrix over the picture's pixels (no copy); the picture must stay alive.
cv::Mat wrapRgb(const QImage& image)
{
    // Any other format gives an empty matrix, which callers treat as no picture.
    if (image.isNull() || image.format() != QImage::Format_RGB888)
        return cv::Mat();
    return cv::Mat(image.height(), image.width(), CV_8UC3, const_cast<uchar*>(image.constBits()),
                   size_t(image.bytesPerLine()));
}

// locateROI gives the sub-matrix's offset in the matrix it was cut from, so a crop starting 40
// columns and 10 rows into the canvas maps back to Rect(40, 10, w, h).
cv::Rect regionOf(const cv::Mat& sub)
{
    if (sub.empty())
        return cv::Rect();
    cv::Size whole;
    cv::Point offset;
    sub.locateROI(whole, offset);
    return cv::Rect(offset, sub.size());
}

} // namespace

// Carries one placement from the worker to the GUI thread: the canvas, which is a new matrix after
// growth, the tiles to swap in, and the frame size that the placed rectangle needs.
struct PinJieForm::PlaceOutcome
{
    pinjie::Placement placement;
    cv::Mat canvas;
    PinJieCanvasItem::Update update;
    bool hasUpdate = false;
    cv::Size frame;
};

PinJieForm::PinJieForm(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::PinJieForm)
{
    ui->setupUi(this);
    scaleUi();
    initTexts();

    connect(&m_thread, &ThreadPinJie::startFindFinish, this, &PinJieForm::startFindFinishSLOT);
    connect(&m_thread, &ThreadPinJie::startFindMaxFinish, this, &PinJieForm::startFindMaxFinishSLOT);

    MessagePassing* hub = MessagePassing::instance();
    {
        SettingsFile settings(settingsPath());
        ui->lineEditPath->setText(hub->imgPath(&settings));
        const bool precise = settings.value(QStringLiteral("isRbtn1"), true).toBool();
        ui->rbtn1->setChecked(precise);
        ui->rbtn2->setChecked(!precise);
    }

    connect(ui->rbtn1, &QRadioButton::toggled, this, &PinJieForm::rbtn1Toggled);
    connect(ui->btnPath, &QToolButton::clicked, this, &PinJieForm::btnPathClick);
    connect(ui->btnClose, &QToolButton::clicked, this, &PinJieForm::btnCloseClick);
    connect(ui->btnReset, &QToolButton::clicked, this, &PinJieForm::btnResetRealClick);
    connect(ui->btnExport, &QPushButton::clicked, this, &PinJieForm::btnExportClick);
    connect(ui->btnRestore, &QToolButton::clicked, this, &PinJieForm::setSceneScale);
    connect(ui->btnXiaoZheng, &QPushButton::clicked, this, &PinJieForm::btnXiaoZhengClick);
    connect(ui->btnPlay, &QToolButton::clicked, this, &PinJieForm::btnPlayClick);
    connect(ui->btnStop, &QToolButton::clicked, this, &PinJieForm::btnStopClick);
    connect(hub, &MessagePassing::pinJieImageSIGNAL, this, &PinJieForm::pinJieImageSLOT);
    connect(hub, &MessagePassing::pinJieYinYingImageSIGNAL, this, &PinJieForm::pinJieYinYingImageSLOT);
    connect(hub, &MessagePassing::changeLanguageSIGNAL, this, &PinJieForm::changeLanguageSLOT);
    connect(hub, &MessagePassing::changeFenBianLv1080pFinishSIGNAL, this,
            &PinJieForm::changeFenBianLv1080pFinishSLOT);
    connect(ui->graphicsView, &NoWheelGraphicsView::addSIGN, this, &PinJieForm::addSIGNSLOT);

    // The scene starts at the side of a new canvas for the chosen algorithm; placements and resets
    // resize it later.
    const int side = pinjie::canvasSide(precise());
    m_pScene = new QGraphicsScene(0, 0, side, side, this);
    QGraphicsView* view = ui->graphicsView;
    view->setScene(m_pScene);
    view->setInteractive(true);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setDragMode(QGraphicsView::ScrollHandDrag);
    view->setTransformationAnchor(QGraphicsView::AnchorUnderMouse);

    for (auto [label, file] : {std::pair<QLabel*, const char*>{ui->labOut, ":/res/PinJieForm/imgOut.png"},
                               std::pair<QLabel*, const char*>{ui->labIn, ":/res/PinJieForm/imgIn.png"}}) {
        const QPixmap picture(QString::fromLatin1(file));
        label->setText(QString());
        // Label pictures are scaled to their width times g_nResolutionType / 10.
        if (!picture.isNull())
            label->setPixmap(picture.scaledToWidth(int(picture.width() * g_nResolutionType * 0.1),
                                                   Qt::FastTransformation));
        // Clicks on the pictures pick the matching radio button in eventFilter.
        label->installEventFilter(this);
    }
    ui->rBtnOut->setChecked(true);
    ui->widget_5->installEventFilter(this);

    m_pFrameWatch = new QTimer(this);
    m_pFrameWatch->setSingleShot(true);
    m_pFrameWatch->setInterval(kFrameWatchMs);
    // When the frame asked for never comes, queued commands are dropped and the controls return,
    // so the page does not wait for ever.
    connect(m_pFrameWatch, &QTimer::timeout, this, [this] {
        if (m_bAwaitingFrame) {
            qWarning() << "[PinJie] no frame came; the chain ends";
            endChain();
            m_listCmd.clear();
            ui->btnPlay->show();
            ui->btnStop->hide();
            setControlsEnabled(true);
        }
    });
    m_pReferenceWatch = new QTimer(this);
    m_pReferenceWatch->setSingleShot(true);
    m_pReferenceWatch->setInterval(kFrameWatchMs);
    // A flat-field reference that never arrives only has to give Play back.
    connect(m_pReferenceWatch, &QTimer::timeout, this, [this] { ui->btnPlay->setEnabled(true); });

    changeLanguageSLOT(hub->language());

    ui->btnPlay->show();
    ui->btnStop->hide();
    ui->btnExport->setEnabled(false);
    setControlsEnabled(true);
}

// Waits for the search thread and for each job still listed, since a QThread must not be destroyed
// while it runs.
PinJieForm::~PinJieForm()
{
    qCDebug(lcZeltora) << "~PinJieForm";
    delete ui;
    ui = nullptr;
    m_thread.wait();
    for (QThread* job : m_listJobs) {
        job->wait();
        delete job;
    }
}

// Copies the three tip pictures from resources into appFolder()/pinjie where they are missing and
// keeps existing files. Returns false if the folder cannot be made or any copy fails; the
// remaining files are still tried.
bool PinJieForm::installTipPictures()
{
    const QString folder = appFolder() + QStringLiteral("/pinjie");
    if (!QDir().mkpath(folder))
        return false;
    bool ok = true;
    for (const char* file : kTipFiles) {
        const QString target = appFolder() + QLatin1String(file);
        if (QFileInfo::exists(target))
            continue;
        const QString source = QStringLiteral(":/res") + QLatin1String(file);
        if (!QFile::copy(source, target)) {
            ok = false;
            continue;
        }
        // A copy of a resource file is read-only; this makes it writable by its owner.
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                          | QFileDevice::ReadOther);
    }
    return ok;
}

// One limit serves both the frame watch and the flat-field reference watch.
void PinJieForm::setWaitLimit(int ms)
{
    m_pFrameWatch->setInterval(ms);
    m_pReferenceWatch->setInterval(ms);
}

QWidget* PinJieForm::getFrame() const
{
    return ui->frame;
}

QGraphicsView* PinJieForm::graphicsView() const
{
    return ui->graphicsView;
}

bool PinJieForm::viewAtHome() const
{
    // At home the view sits in this page and stitching is not under way; moveGraphicsView takes it
    // elsewhere for stitching.
    return ui->graphicsView->parentWidget() == ui->widget_rigtht;
}

bool PinJieForm::precise() const
{
    return ui->rbtn1->isChecked();
}

void PinJieForm::restoreGraphicsView()
{
    ui->graphicsView->setParent(ui->widget_rigtht);
}

void PinJieForm::alignButtons()
{
    const QSize size = ui->btnPlay->parentWidget()->size();
    ui->btnPlay->resize(size);
    ui->btnStop->resize(size);
    // Level with btnReset, which lies in the holder's row: where that row is
    // taller than the buttons both sit lower in it.
    const int y = ui->btnReset->y() - ui->btnPlay->parentWidget()->y();
    ui->btnPlay->move(ui->btnPlay->x(), y);
    ui->btnStop->move(ui->btnStop->x(), y);
}

void PinJieForm::setControlsEnabled(bool on)
{
    // Play follows on; every other control stays disabled while the view is at home.
    const bool home = viewAtHome();
    ui->btnPlay->setEnabled(on);
    for (QWidget* w : {static_cast<QWidget*>(ui->btnReset), static_cast<QWidget*>(ui->btnExport),
                       static_cast<QWidget*>(ui->btnStop), static_cast<QWidget*>(ui->btnClose),
                       static_cast<QWidget*>(ui->btnRestore), ui->widget_10})
        w->setEnabled(home ? false : on);
}

void PinJieForm::setSceneScale()
{
    QGraphicsView* view = ui->graphicsView;
    const QRectF scene = m_pScene->sceneRect();
    view->resetTransform();
    if (scene.width() <= 0 || scene.height() <= 0)
        return;
    // Fits the whole scene into the view with the aspect kept: a 1000 x 800 view over a 5000 x
    // 5000 scene gives min(0.2, 0.16) = 0.16.
    const float s = qMin(float(view->width()) / float(scene.width()), float(view->height()) / float(scene.height()));
    view->scale(s, s);
}

void PinJieForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitPreview();
}

void PinJieForm::fitPreview()
{
    int w = ui->widget_5->width();
    // The width is capped at g_nResolutionType * 89.6 and the height is 9/16 of it: a width of 800
    // gives 450.
    const int most = int(g_nResolutionType * 896 * 0.1);
    if (w > most)
        w = most;
    const int h = int(w * 9 * 0.0625);
    // Nothing is set when the constraints already match, so repeated resize events change nothing.
    if (ui->frame->minimumSize() == QSize(0, h) && ui->frame->maximumSize() == QSize(w, h))
        return;
    // No width of its own: a box as wide as its row would widen the side pane.
    ui->frame->setMinimumSize(0, h);
    ui->frame->setMaximumSize(w, h);
    if (auto* picture = ui->frame->findChild<LiveView*>())
        picture->setPendingSize(w, h);
}

bool PinJieForm::eventFilter(QObject* watched, QEvent* event)
{
    // A page resized while hidden lays out its rows only when shown: the row's own size counts.
    if (watched == ui->widget_5 && event->type() == QEvent::Resize)
        fitPreview();
    // Also serves the preview labels watched since the constructor.
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == ui->labOut)
            ui->rBtnOut->setChecked(true);
        else if (watched == ui->labIn)
            ui->rBtnIn->setChecked(true);
    }
    return QWidget::eventFilter(watched, event);
}

void PinJieForm::scaleUi()
{
    // Sizes and positions of the whole form and its children go through roundStep; fixed heights
    // and minimum widths then go through scaledTrunc, while the frame and the listed rows get
    // their own treatment.
    resize(roundStep(width()), roundStep(height()));
    ui->widget_left->setMinimumWidth(roundStep(ui->widget_left->minimumWidth()));
    ui->frame->setMinimumSize(roundStep(ui->frame->minimumWidth()), roundStep(ui->frame->minimumHeight()));
    ui->frame->setMaximumSize(roundStep(ui->frame->maximumWidth()), roundStep(ui->frame->maximumHeight()));
    const QList<QWidget*> rows{ui->widget, ui->widget_10, ui->widget_4, ui->groupBox_2};
    for (QWidget* w : ui->widgetContent->findChildren<QWidget*>()) {
        w->resize(roundStep(w->width()), roundStep(w->height()));
        w->move(roundStep(w->x()), roundStep(w->y()));
        if (w == ui->frame || rows.contains(w))
            continue;
        // Buttons and fields of a fixed height grow with the size index.
        if (w->minimumHeight() > 0 && w->minimumHeight() == w->maximumHeight()) {
            w->setMinimumHeight(scaledTrunc(w->minimumHeight()));
            w->setMaximumHeight(w->minimumHeight());
        }
        if (w->minimumWidth() > 0)
            w->setMinimumWidth(scaledTrunc(w->minimumWidth()));
    }
    for (QWidget* w : rows) {
        w->setMaximumHeight(scaledTrunc(w->maximumHeight()));
        w->setMinimumHeight(scaledTrunc(w->minimumHeight()));
    }
    // The holder of the play and stop buttons is as tall as the reset button beside it.
    ui->widget_7->setMinimumHeight(scaledTrunc(ui->widget_7->minimumHeight()));
    MessagePassing* hub = MessagePassing::instance();
    for (QRadioButton* b : findChildren<QRadioButton*>())
        b->setStyleSheet(hub->radioButtonStyle());
    for (QLineEdit* e : findChildren<QLineEdit*>())
        e->setStyleSheet(hub->lineEditStyle());
    for (QToolButton* b : findChildren<QToolButton*>())
        b->setStyleSheet(hub->toolButtonStyle());
    for (QPushButton* b : findChildren<QPushButton*>())
        b->setStyleSheet(hub->pushButtonStyle());
    scaleLayouts(this);
}

void PinJieForm::initTexts()
{
    // Each entry maps an object name to its texts, listed in the order of the language number that
    // changeLanguageSLOT receives.
    auto add = [this](const char* name, const QString& zh, const QString& en, const QString& tw) {
        m_mapText[QLatin1String(name)] = QStringList{zh, en, tw};
    };
    add("btnXiaoZheng", QStringLiteral("平场校正"), QStringLiteral("Flat-field"), QStringLiteral("平場校正"));
    add("labR", QStringLiteral("算法选择："), QStringLiteral("Algorithm Selection："), QStringLiteral("算法選擇："));
    add("rbtn1", QStringLiteral("精准"), QStringLiteral("Precision"), QStringLiteral("精準"));
    add("rbtn2", QStringLiteral("快速"), QStringLiteral("Fast"), QStringLiteral("快速"));
    add("label", QStringLiteral("大图尺寸："), QStringLiteral("Size:"), QStringLiteral("大圖尺寸："));
    add("groupBox_2", QStringLiteral("保存图片"), QStringLiteral("Save Image"), QStringLiteral("保存圖片"));
    add("labPath", QStringLiteral("路径:"), QStringLiteral("Path:"), QStringLiteral("路徑:"));
    add("btnPath", QStringLiteral("选择"), QStringLiteral("Select"), QStringLiteral("選擇"));
    add("btnExport", QStringLiteral("导出"), QStringLiteral("Export"), QStringLiteral("導出"));
    add("btnPlay", QStringLiteral("开始"), QStringLiteral("Play"), QStringLiteral("開始"));
    add("btnStop", QStringLiteral("停止"), QStringLiteral("Stop"), QStringLiteral("停止"));
    add("btnReset", QStringLiteral("重置"), QStringLiteral("Reset"), QStringLiteral("重置"));
    add("btnRestore", QStringLiteral("还原场景"), QStringLiteral("Restore"), QStringLiteral("還原場景"));
    add("btnClose", QStringLiteral("退出"), QStringLiteral("Close"), QStringLiteral("退出"));
}

void PinJieForm::changeLanguageSLOT(int language)
{
    // Only language numbers 0 to 2 have texts; any other leaves the page unchanged.
    if (language < 0 || language > 2)
        return;
    for (auto it = m_mapText.cbegin(); it != m_mapText.cend(); ++it) {
        const QString text = it.value().value(language);
        // The object is looked up by name; a group box takes the text as its title, a label or
        // button as its text, and a name with no object is skipped.
        QObject* w = findChild<QObject*>(it.key());
        if (auto* box = qobject_cast<QGroupBox*>(w))
            box->setTitle(text);
        else if (auto* label = qobject_cast<QLabel*>(w))
            label->setText(text);
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            button->setText(text);
    }
    TextFit::fitTexts(this);
}

// ---- start, stop, reset, close ----

void PinJieForm::btnPlayClick()
{
    MessagePassing* hub = MessagePassing::instance();
    // From home, Play first switches the camera to 1080p; changeFenBianLv1080pFinishDelay then
    // moves the view away. This camera type gets no switch request, only the same delay by timer.
    if (viewAtHome()) {
        BaseCamera* camera = hub->camera();
        if (!checkCompositionCamera(camera))
            return;
        m_bSwitching = true;
        if (camera->typeName() == QLatin1String("UVCCamera_Q57"))
            QTimer::singleShot(kSwitchDelayMs, this, &PinJieForm::changeFenBianLv1080pFinishDelay);
        else
            hub->emitChangeFenBianLv1080p();
        return;
    }
    // A search being evaluated rewrites the standing mode itself, so the request waits in
    // m_nRequestedMode until finishEvaluation applies it.
    if (m_bEvaluating)
        m_nRequestedMode = CmdTrack;
    else if (m_listCmd.isEmpty())
        m_listCmd.append(CmdTrack);
    else
        m_listCmd[0] = CmdTrack;
    ui->btnPlay->hide();
    ui->btnStop->show();
    ui->btnXiaoZheng->setEnabled(false);
    // A chain still under way takes the new mode with its next frame.
    if (!m_bInFlight)
        scheduleSnap(kPaceMs);
}

void PinJieForm::changeFenBianLv1080pFinishSLOT()
{
    // Acts only on a switch this page asked for.
    if (m_bSwitching)
        QTimer::singleShot(kSwitchDelayMs, this, &PinJieForm::changeFenBianLv1080pFinishDelay);
}

void PinJieForm::changeFenBianLv1080pFinishDelay()
{
    if (!m_bSwitching)
        return;
    // Cleared first, so a second finish signal or timer does nothing.
    m_bSwitching = false;
    ui->btnXiaoZheng->setEnabled(false);
    emit moveGraphicsView(ui->graphicsView);
}

void PinJieForm::beginStitching()
{
    ui->btnPlay->hide();
    ui->btnStop->show();
    ui->btnExport->setEnabled(true);
    // Index 1 (NewCanvas) is taken by the next frame and builds the canvas; Track then stays as
    // the standing mode.
    m_listCmd = {CmdTrack, CmdNewCanvas};
    m_nFrameIndex = 0;
    if (m_bEvaluating)
        m_nRequestedMode = CmdTrack;
    if (!m_bInFlight)
        scheduleSnap(kPaceMs);
}

void PinJieForm::btnStopClick()
{
    // Stop becomes the standing mode; pinJieImageDelay on a lone Stop clears the list and ends the
    // chain. With no chain only the buttons change.
    if (!m_listCmd.isEmpty()) {
        // A search being evaluated sets the mode itself; the stop applies after it.
        if (m_bEvaluating)
            m_nRequestedMode = CmdStop;
        else
            m_listCmd[0] = CmdStop;
    }
    ui->btnPlay->show();
    ui->btnStop->hide();
}

void PinJieForm::btnResetRealClick()
{
    // Marks the reset as one that resumes tracking afterwards.
    m_bResume = true;
    btnResetClick();
}

void PinJieForm::btnResetClick()
{
    // Idle: the mode and NewCanvas are queued and the first snap starts now. Busy: the standing
    // mode is replaced and Resume, NewCanvas appended, so {Track} becomes {Stop, Resume,
    // NewCanvas}; the next frame takes Resume, the one after builds the canvas, and then the lone
    // Stop ends the chain.
    setControlsEnabled(false);
    const int mode = m_bResume ? CmdTrack : CmdStop;
    if (m_listCmd.isEmpty() && !m_bInFlight) {
        m_listCmd << mode << CmdNewCanvas;
        btnResetClickDelay();
        return;
    }
    if (m_listCmd.isEmpty())
        m_listCmd << mode;
    m_listCmd[0] = mode;
    if (m_bEvaluating)
        m_nRequestedMode = mode;
    m_listCmd << CmdResume << CmdNewCanvas;
}

void PinJieForm::btnResetClickDelay()
{
    m_nFrameIndex = 0;
    // m_bResume is consumed here, so only this one reset resumes.
    if (m_bResume) {
        m_bResume = false;
        ui->btnPlay->hide();
        ui->btnStop->show();
    } else {
        ui->btnPlay->show();
        ui->btnStop->hide();
    }
    ui->btnExport->setEnabled(false);
    scheduleSnap(kPaceMs);
}

void PinJieForm::btnCloseClick()
{
    MessagePassing::instance()->emitGoOutPinJie();
    ui->btnXiaoZheng->setEnabled(true);
    // Resets without setting m_bResume.
    btnResetClick();
}

void PinJieForm::rbtn1Toggled(bool checked)
{
    QMessageBox box(QMessageBox::Question, QString(),
                    languageText(QStringLiteral("切换算法需要重置图像，请确认是否切换？"),
                                 QStringLiteral("Switch algorithm requires reset the image, please confirm?"),
                                 QStringLiteral("切換算法需要重置圖像，請確認是否切換？")),
                    QMessageBox::Ok | QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    // On confirmation the choice is saved, the tip pictures are dropped so they are read again at
    // the new frame size, and the canvas is reset with tracking resumed.
    if (box.exec() == QMessageBox::Ok) {
        SettingsFile settings(settingsPath());
        settings.setValue(QStringLiteral("isRbtn1"), checked);
        settings.sync();
        m_mapTipPixmap.clear();
        m_mapTipImages.clear();
        m_bResume = true;
        btnResetClick();
        return;
    }
    // Signals are blocked so undoing the toggle does not run this slot and ask again.
    const QSignalBlocker b1(ui->rbtn1);
    const QSignalBlocker b2(ui->rbtn2);
    ui->rbtn1->setChecked(!checked);
    ui->rbtn2->setChecked(checked);
}

// ---- the capture chain ----

void PinJieForm::scheduleSnap(int ms)
{
    // In flight from scheduling on, so buttons pressed during the pause queue their commands
    // instead of starting another chain.
    m_bInFlight = true;
    QTimer::singleShot(ms, this, &PinJieForm::delaySnapSLOT);
}

void PinJieForm::endChain()
{
    m_bInFlight = false;
    m_bAwaitingFrame = false;
    m_pFrameWatch->stop();
}

void PinJieForm::delaySnapSLOT()
{
    BaseCamera* camera = MessagePassing::instance()->camera();
    // The camera is read anew for each snap.
    if (!camera) {
        // Gone since the chain began: nothing can come.
        endChain();
        m_listCmd.clear();
        ui->btnPlay->show();
        ui->btnStop->hide();
        setControlsEnabled(true);
        return;
    }
    m_bInFlight = true;
    m_bAwaitingFrame = true;
    m_pFrameWatch->start();
    // Each frame is asked under its own frame index; the watch started above ends the chain if no
    // reply comes.
    camera->snap(appFolder() + QStringLiteral("/pinjie/%1").arg(m_nFrameIndex), 3, true, false, Qt::red, 0, 0);
}

void PinJieForm::pinJieImageSLOT(QImage image)
{
    // Only the frame asked for: a late one after the chain ended is dropped.
    if (!m_bAwaitingFrame)
        return;
    m_bAwaitingFrame = false;
    m_pFrameWatch->stop();
    // A null frame still moves the chain on; pinJieImageDelay then skips the search and snaps
    // again.
    if (image.isNull()) {
        m_imgFrame = QImage();
        QTimer::singleShot(kPaceMs, this, &PinJieForm::pinJieImageDelay);
        return;
    }
    // A precise-mode RGB888 frame is used as it is; otherwise a job converts it, and fast mode
    // also halves its width.
    if (precise() && image.format() == QImage::Format_RGB888) {
        m_imgFrame = image;
        QTimer::singleShot(kPaceMs, this, &PinJieForm::pinJieImageDelay);
        return;
    }
    const bool half = !precise();
    // Written by the worker and read only in the done callback, after the thread has finished.
    auto result = std::make_shared<QImage>();
    runJob(
        [image, half, result] {
            const QImage out = half ? smoothScaledToWidth(image, image.width() / 2) : image;
            *result = convertedImage(out, QImage::Format_RGB888);
        },
        [this, result] {
            m_imgFrame = *result;
            QTimer::singleShot(kPaceMs, this, &PinJieForm::pinJieImageDelay);
        });
}

void PinJieForm::pinJieImageDelay()
{
    // With one entry, that standing mode applies and only a Stop is cleared; with more, index 1 is
    // removed as a one-shot command and index 0 stays; an empty list means Stop. Example: {Track,
    // NewCanvas} runs NewCanvas and leaves {Track}.
    int a = CmdStop;
    if (m_listCmd.size() == 1) {
        a = m_listCmd.first();
        if (a == CmdStop)
            m_listCmd.clear();
    } else if (m_listCmd.size() > 1) {
        a = m_listCmd.takeAt(1);
    }
    qCDebug(lcZeltora) << "pinJieImageDelay___" << a;

    // The rectangle of the last placed frame, stored under the index before the current one.
    const auto last = m_mapFrameRect.find(m_nFrameIndex - 1);
    const bool haveCanvas = last != m_mapFrameRect.end() && !m_matCanvas.empty() && m_pTipItem;
    // The mode is left in place, so the search is tried again with the next frame.
    if ((a == CmdTrack || a == CmdRelocate) && (m_imgFrame.isNull() || !haveCanvas)) {
        // Nothing to search against (or nothing received): try the next frame.
        scheduleSnap(kPaceMs);
        return;
    }
    switch (a) {
    case CmdTrack: {
        m_bEvaluating = true;
        // The search looks for the frame near the last placed one. The wrapped headers point into
        // m_imgLastPlaced and m_imgFrame, which stay alive as members while the thread reads them.
        m_rectSearch = last->second;
        m_vecVotes.clear();
        // Reported as result 0, which counts as a miss.
        if (m_imgLastPlaced.size() != m_imgFrame.size()) {
            // Another frame size (the camera changed mode): no shift can be measured.
            applyShiftVotes(0, 0, 0, {}, cv::Mat(), m_rectSearch);
            return;
        }
        m_matReference = wrapRgb(m_imgLastPlaced);
        m_matFrame = wrapRgb(m_imgFrame);
        // false means no search started, so the next frame is taken.
        if (!m_thread.startFind(m_matReference, m_matFrame, precise(), m_nShiftX, m_nShiftY, m_vecVotes))
            finishEvaluation(kPaceMs);
        break;
    }
    case CmdRelocate: {
        m_bEvaluating = true;
        m_matFrame = wrapRgb(m_imgFrame);
        // Only the size of the last frame matters here; the search runs over the whole canvas.
        m_rectSearch = cv::Rect(0, 0, last->second.width, last->second.height);
        m_vecVotes.clear();
        if (m_matFrame.cols >= m_matCanvas.cols || m_matFrame.rows >= m_matCanvas.rows
            || m_imgFrame.size() != m_imgLastPlaced.size()) {
            setMode(CmdRelocate);
            finishEvaluation(kPaceMs);
            return;
        }
        if (!m_thread.startFindMax(m_matCanvas, m_matFrame, precise(), m_rectSearch, m_nShiftX, m_nShiftY,
                                   m_vecVotes))
            finishEvaluation(kPaceMs);
        break;
    }
    case CmdExport:
        btnExportClickDelay();
        break;
    case CmdResume:
        btnResetClickDelay();
        break;
    case CmdNewCanvas:
        btnResetFunc();
        break;
    default:
        // Stop and any unknown command end the chain.
        endChain();
        break;
    }
}

void PinJieForm::setMode(int mode)
{
    // Only the standing mode at index 0 changes; an empty list (stopped) stays empty.
    if (!m_listCmd.isEmpty())
        m_listCmd[0] = mode;
}

void PinJieForm::finishEvaluation(int ms)
{
    m_bEvaluating = false;
    // A mode requested during the evaluation overrides what the evaluation set.
    if (m_nRequestedMode >= 0) {
        setMode(m_nRequestedMode);
        m_nRequestedMode = -1;
    }
    // An empty list means a Stop was taken, so no further snap is asked.
    if (m_listCmd.isEmpty())
        endChain();
    else
        scheduleSnap(ms);
}

void PinJieForm::startFindFinishSLOT()
{
    const ShiftSearch r = m_thread.lastResult();
    m_nResult = r.result;
    m_nShiftX = r.shiftX;
    m_nShiftY = r.shiftY;
    m_vecVotes = r.votes;
    // The frame and search rectangle are the ones this search started with, kept in members.
    applyShiftVotes(m_nResult, m_nShiftX, m_nShiftY, m_vecVotes, m_matFrame, m_rectSearch);
}

void PinJieForm::showTip(int key, cv::Point pos)
{
    if (!m_pTipItem)
        return;
    const auto it = m_mapTipPixmap.find(key);
    // A key with no picture shows an empty pixmap at that place.
    m_pTipItem->setPixmap(it != m_mapTipPixmap.end() ? it->second : QPixmap());
    m_pTipItem->setPos(pos.x, pos.y);
    m_pTipItem->show();
}

void PinJieForm::frameLost()
{
    m_nMissCount = 0;
    // The tip stays where it is but shows picture 2, and the following frames search the whole
    // canvas.
    showTip(2, cv::Point(int(m_pTipItem ? m_pTipItem->x() : 0), int(m_pTipItem ? m_pTipItem->y() : 0)));
    setMode(CmdRelocate);
}

void PinJieForm::applyShiftVotes(int result, int shiftX, int shiftY, const QVector<ShiftVote>& votes,
                                 const cv::Mat& frame, const cv::Rect& rect)
{
    Q_UNUSED(frame)
    m_bEvaluating = true;
    if (!m_pTipItem) {
        finishEvaluation(kPaceMs);
        return;
    }
    // Result 2 means no movement: the tip hides and the pace slows to 201 ms, and each 13th still
    // frame in a row waits 1340 ms instead.
    if (result == 2) {
        m_nMissCount = 0;
        m_pTipItem->hide();
        if (++m_nStillCount > 12) {
            m_nStillCount = 0;
            finishEvaluation(kLongStillMs);
        } else {
            finishEvaluation(kStillMs);
        }
        return;
    }
    // Any result other than 2 or 3 is a miss; the 13th miss in a row switches to relocation.
    if (result != 3) {
        m_nStillCount = 0;
        if (++m_nMissCount > 12)
            frameLost();
        finishEvaluation(kPaceMs);
        return;
    }
    // Votes measured against another reference confirm nothing.
    if (!m_vecVoteStore.isEmpty() && rect != m_rectVoteStore)
        m_vecVoteStore.clear();
    const cv::Point shift(shiftX, shiftY);
    // The first shift of a pair is only stored and shown, at rect.tl - shift: a rect at (1200,
    // 1300) with shift (15, -4) shows the tip at (1185, 1304).
    if (m_vecVoteStore.isEmpty()) {
        m_vecVoteStore = votes;
        m_rectVoteStore = rect;
        showTip(0, rect.tl() - shift);
        finishEvaluation(kPaceMs);
        return;
    }
    cv::Point mean;
    const bool confirmed = pinjie::confirmShift(m_vecVoteStore, votes, &mean);
    // Cleared either way, so each placement needs a fresh pair of agreeing searches.
    m_vecVoteStore.clear();
    if (!confirmed) {
        showTip(0, rect.tl() - shift);
        finishEvaluation(kPaceMs);
        return;
    }
    m_nMissCount = 0;
    m_nStillCount = 0;
    // The mean of the merged votes is placed; the done callback shows the tip there and returns to
    // tracking.
    placeFrameOnCanvas(mean, m_imgFrame, rect, [this](cv::Point pos) {
        showTip(0, pos);
        if (m_pLastItem)
            m_pLastItem->setPos(pos.x, pos.y);
        setMode(CmdTrack);
        finishEvaluation(kPaceMs);
    });
}

void PinJieForm::placeFrameOnCanvas(cv::Point shift, const QImage& frame, const cv::Rect& rect,
                                    std::function<void(cv::Point)> done)
{
    const cv::Point pos = rect.tl() - shift;
    MessagePassing* hub = MessagePassing::instance();
    // The blend weights of the chosen algorithm, held by the hub.
    const cv::Mat mask = precise() ? hub->m_matPinJieMask : hub->m_matPinJieMask2;
    // A header copy shares the canvas pixels, so the worker writes into the very matrix the item
    // shows; growth instead gives the worker a new matrix.
    const cv::Mat canvas = m_matCanvas;
    const QImage picture = frame;
    auto outcome = std::make_shared<PlaceOutcome>();
    // The worker writes into the canvas: the view paints from its tiles meanwhile.
    m_pCanvasItem->setFrozen(true);
    runJob(
        [canvas, picture, mask, pos, outcome] {
            const cv::Mat f = wrapRgb(picture);
            if (f.empty())
                return;
            cv::Mat weights = mask;
            // A mask of another size or type is replaced by all ones.
            if (weights.size() != f.size() || weights.type() != CV_32FC1)
                weights = cv::Mat::ones(f.size(), CV_32FC1); // no mask for this size: the frame as it is
            cv::Mat c = canvas;
            outcome->frame = f.size();
            outcome->placement = pinjie::placeFrame(c, f, weights, pos);
            const pinjie::Placement& p = outcome->placement;
            // Growth needs every tile of the new matrix; an in-place placement needs only those
            // under the frame; a refused growth with nothing placed sends none.
            if (p.grew) {
                outcome->update = PinJieCanvasItem::prepareAll(c);
                outcome->hasUpdate = true;
            } else if (p.placed) {
                outcome->update = PinJieCanvasItem::prepareRegion(c, cv::Rect(p.pos, f.size()));
                outcome->hasUpdate = true;
            }
            outcome->canvas = c;
        },
        [this, outcome, done, picture] {
            placeFinished(*outcome, picture, done);
        });
}

void PinJieForm::placeFinished(const PlaceOutcome& outcome, const QImage& frame,
                               std::function<void(cv::Point)> done)
{
    const pinjie::Placement& p = outcome.placement;
    // With no canvas item (the scene was cleared meanwhile) only done runs.
    if (!m_pCanvasItem) {
        done(p.pos);
        return;
    }
    if (p.grew) {
        // The item takes the new matrix's header before the whole update of that size is applied.
        m_matCanvas = outcome.canvas;
        m_pCanvasItem->setCanvas(m_matCanvas);
        m_pScene->setSceneRect(0, 0, m_matCanvas.cols, m_matCanvas.rows);
        m_pCanvasItem->setPos(0, 0);
    }
    if (outcome.hasUpdate)
        m_pCanvasItem->applyUpdate(outcome.update);
    // Canvas pixels are read again only after the new tiles are in.
    m_pCanvasItem->setFrozen(false);

    // Growth on the left or top moved the old content: everything tied to it moves along.
    const cv::Point offset = p.offset;
    // Growth on the left or top shifts every stored position: an offset of (300, 0) moves a
    // rectangle at x 100 to x 400.
    if (offset != cv::Point()) {
        for (auto& entry : m_mapFrameRect)
            entry.second += offset;
        m_rectSearch += offset;
        m_rectVoteStore += offset;
        const QPointF by(offset.x, offset.y);
        for (QGraphicsItem* item : {static_cast<QGraphicsItem*>(m_pTipItem), static_cast<QGraphicsItem*>(m_pLastItem),
                                    static_cast<QGraphicsItem*>(m_pMarkerItem)})
            if (item)
                item->setPos(item->pos() + by);
    }
    if (p.tooLarge)
        showSizeError();
    if (p.placed) {
        // The placed rectangle is stored under the current index, and this frame becomes the
        // reference of the next track search.
        const cv::Rect placed(p.pos, outcome.frame);
        m_mapFrameRect[m_nFrameIndex] = placed;
        ++m_nFrameIndex;
        m_imgLastPlaced = frame;
        ui->labSize->setText(QStringLiteral("%1x%2").arg(m_matCanvas.cols).arg(m_matCanvas.rows));
        ui->btnExport->setEnabled(true);
        if (m_pMarkerItem && m_pMarkerItem->isVisible()) {
            const int px = int(m_pMarkerItem->x());
            const int py = int(m_pMarkerItem->y());
            // The marker's position is its centre, so it hides once a placed frame covers that
            // point.
            if (placed.contains(cv::Point(px, py)))
                m_pMarkerItem->hide();
        }
    }
    if (p.grew || p.placed)
        setSceneScale();
    done(p.pos);
}

void PinJieForm::showSizeError()
{
    showErrorBox(nullptr, languageText(QStringLiteral("超过最大支持尺寸！"),
                                       QStringLiteral("Exceeding the maximum support size!"),
                                       QStringLiteral("超過最大支持尺寸！")));
}

void PinJieForm::startFindMaxFinishSLOT()
{
    const ShiftSearch r = m_thread.lastResult();
    m_nResult = r.result;
    m_vecVotes = r.votes;
    // Result 3 with a vote mean and a non-empty rectangle is placed at once; anything else falls
    // back to SIFT.
    if (r.result == 3) {
        cv::Point shift;
        // Fewer than one vote in the best share is no location.
        if (pinjie::relocationShift(r.votes, &shift) && r.rect.width > 0 && r.rect.height > 0) {
            m_nShiftX = shift.x;
            m_nShiftY = shift.y;
            m_rectSearch = r.rect;
            placeFrameOnCanvas(shift, m_imgFrame, m_rectSearch, [this](cv::Point pos) {
                showTip(0, pos);
                if (m_pLastItem)
                    m_pLastItem->setPos(pos.x, pos.y);
                setMode(CmdTrack);
                finishEvaluation(kPaceMs);
            });
            return;
        }
    }
    findMaxBySift();
}

void PinJieForm::findMaxBySift()
{
    struct Found
    {
        bool ok = false;
        cv::Point topLeft;
        cv::Rect rect;
        cv::Mat region;
    };
    auto found = std::make_shared<Found>();
    const cv::Mat canvas = m_matCanvas;
    const QImage frame = m_imgFrame;
    runJob(
        [canvas, frame, found] {
            const cv::Mat f = wrapRgb(frame);
            // The frame must be smaller than the canvas in both directions.
            if (f.empty() || canvas.empty() || f.cols >= canvas.cols || f.rows >= canvas.rows)
                return;
            cv::Point tl;
            if (!pinjie::findBySift(canvas, f, &tl))
                return;
            int x = tl.x;
            int y = tl.y;
            // Clamped so the rectangle lies inside the canvas with at least one pixel to spare at
            // the right and bottom: a canvas 2500 wide, a frame 1280 wide and x 1300 give x 2500 -
            // 1280 - 1 = 1219.
            if (x < 0)
                x = 0;
            else if (x + f.cols >= canvas.cols)
                x = canvas.cols - f.cols - 1;
            if (y < 0)
                y = 0;
            else if (y + f.rows >= canvas.rows)
                y = canvas.rows - f.rows - 1;
            found->ok = true;
            found->topLeft = tl;
            found->rect = cv::Rect(x, y, f.cols, f.rows);
            // Cloned so later canvas writes cannot change the reference while the search runs.
            found->region = canvas(found->rect).clone();
        },
        [this, found] {
            // Stays Relocate so a failed confirmation keeps relocating; a confirmed shift in
            // applyShiftVotes sets Track.
            setMode(CmdRelocate);
            if (!found->ok) {
                finishEvaluation(kPaceMs);
                return;
            }
            // The marker goes to SIFT's own top-left; the search works from the clamped rectangle.
            if (m_pLastItem)
                m_pLastItem->setPos(found->topLeft.x, found->topLeft.y);
            m_rectSearch = found->rect;
            m_matReference = found->region;
            m_matFrame = wrapRgb(m_imgFrame);
            m_vecVotes.clear();
            // An ordinary search against the found region; its finish goes through
            // startFindFinishSLOT to applyShiftVotes, which still needs two agreeing searches.
            if (!m_thread.startFind(m_matReference, m_matFrame, precise(), m_nShiftX, m_nShiftY, m_vecVotes))
                finishEvaluation(kPaceMs);
        });
}

// ---- new canvas ----

void PinJieForm::btnResetFunc()
{
    if (m_imgFrame.isNull()) {
        // Nothing to build from: the next frame builds it.
        m_listCmd.insert(qMin(1, m_listCmd.size()), CmdNewCanvas);
        scheduleSnap(kPaceMs);
        return;
    }
    const int side = pinjie::canvasSide(precise());
    const QImage frame = m_imgFrame;
    const bool needTips = m_mapTipPixmap.empty();
    const QString folder = appFolder();
    struct Built
    {
        cv::Mat canvas;
        cv::Rect rect;
        PinJieCanvasItem::Update update;
        QMap<int, QImage> tips;
    };
    auto built = std::make_shared<Built>();
    runJob(
        [side, frame, needTips, folder, built] {
            const cv::Mat f = wrapRgb(frame);
            built->canvas = cv::Mat::zeros(side, side, CV_8UC3);
            // The frame is centred with integer halves and clipped to the canvas: side 5000 and a
            // 1920 x 1080 frame give (1540, 1960, 1920, 1080). Only the frame's top-left part of
            // the clipped size is copied.
            built->rect = pinjie::centredRect(built->canvas.size(), f.size()) & cv::Rect(0, 0, side, side);
            f(cv::Rect(0, 0, built->rect.width, built->rect.height)).copyTo(built->canvas(built->rect));
            built->update = PinJieCanvasItem::prepareAll(built->canvas);
            if (needTips) {
                // Made ready here: the GUI thread's QPixmap::fromImage has
                // nothing to convert.
                for (int key = 0; key < 3; ++key) {
                    // Tips are read at the frame's size, so they cover a frame exactly.
                    built->tips[key] =
                        pixmapReady(readPictureFile(folder + QLatin1String(kTipFiles[key]), frame.size()));
                }
            }
        },
        [this, side, frame, needTips, built] {
            // Clearing the scene deletes every item, so each item pointer is reset before new
            // items are made.
            m_pScene->clear();
            m_pCanvasItem = nullptr;
            m_pTipItem = nullptr;
            m_pLastItem = nullptr;
            m_pMarkerItem = nullptr;
            m_pScene->setSceneRect(0, 0, side, side);
            ui->labSize->setText(QStringLiteral("%1x%2").arg(side).arg(side));
            m_imgLastPlaced = frame;
            m_matCanvas = built->canvas;
            m_mapFrameRect.clear();
            // The first frame's rectangle is stored under the current index, and the index moves
            // on as after a placement.
            m_mapFrameRect[m_nFrameIndex] = built->rect;
            ++m_nFrameIndex;
            m_vecVoteStore.clear();
            if (needTips)
                m_mapTipImages = built->tips;
            loadTipPixmaps();

            m_pCanvasItem = new PinJieCanvasItem;
            m_pCanvasItem->setPos(0, 0);
            m_pCanvasItem->setZValue(0);
            m_pCanvasItem->setCanvas(m_matCanvas);
            // Frozen until btnResetFuncDelay, so the first paints use only the tiles of the whole
            // update.
            m_pCanvasItem->setFrozen(true); // shown by btnResetFuncDelay
            m_pScene->addItem(m_pCanvasItem);
            m_pCanvasItem->applyUpdate(built->update);
            auto tip = [this](int key) {
                const auto it = m_mapTipPixmap.find(key);
                return it != m_mapTipPixmap.end() ? it->second : QPixmap();
            };
            // All items share Z value 0, so they stack in the order added: canvas, last-frame tip,
            // current tip, marker.
            m_pLastItem = m_pScene->addPixmap(tip(1));
            m_pLastItem->setPos(built->rect.x, built->rect.y);
            m_pLastItem->setZValue(0);
            m_pTipItem = m_pScene->addPixmap(tip(0));
            m_pTipItem->setPos(built->rect.x, built->rect.y);
            m_pTipItem->setZValue(0);
            // A circle of radius 100 centred on the item's position, drawn with a 20-pixel
            // half-transparent red pen.
            m_pMarkerItem = m_pScene->addEllipse(-100, -100, 200, 200, QPen(QColor(255, 0, 0, 128), 20), Qt::NoBrush);
            m_pMarkerItem->setPos(0, 0);
            m_pMarkerItem->setZValue(0);
            m_pMarkerItem->hide();
            // Drops the job's reference; m_matCanvas keeps the pixels.
            built->canvas.release();
            m_pScene->clearSelection();
            setSceneScale();
            QTimer::singleShot(kShowCanvasMs, this, &PinJieForm::btnResetFuncDelay);
        });
}

void PinJieForm::loadTipPixmaps()
{
    // Pixmaps are made only once per set of tip pictures; a missing picture gives a null pixmap.
    if (!m_mapTipPixmap.empty())
        return;
    for (int key = 0; key < 3; ++key) {
        const QImage tip = m_mapTipImages.value(key);
        m_mapTipPixmap[key] = tip.isNull() ? QPixmap() : QPixmap::fromImage(tip);
    }
}

void PinJieForm::btnResetFuncDelay()
{
    if (m_pCanvasItem)
        m_pCanvasItem->setFrozen(false);
    // Controls return and the chain restarts with a snap once the canvas shows.
    setControlsEnabled(true);
    ui->btnExport->setEnabled(false);
    scheduleSnap(kPaceMs);
}

void PinJieForm::addSIGNSLOT(QPoint point)
{
    if (!m_pMarkerItem)
        return;
    // The click point is in view coordinates; the marker is placed in scene coordinates.
    m_pMarkerItem->setPos(ui->graphicsView->mapToScene(point));
    m_pMarkerItem->show();
}

// ---- export ----

void PinJieForm::btnPathClick()
{
    QFileDialog dialog(this, QString(), QString(), QString());
    dialog.setFileMode(QFileDialog::Directory);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString folder = dialog.selectedFiles().first();
    ui->lineEditPath->setText(folder);
    SettingsFile settings(settingsPath());
    // Stored under "imgPath", which exportTo reads back as its starting folder.
    settings.setValue(QStringLiteral("imgPath"), folder);
    settings.sync();
}

void PinJieForm::btnExportClick()
{
    setControlsEnabled(false);
    // Idle: export at once. Busy: Export is queued as a one-shot command and runs when the next
    // frame arrives.
    if (m_listCmd.isEmpty() && !m_bInFlight) {
        btnExportClickDelay();
        return;
    }
    if (m_listCmd.isEmpty())
        m_listCmd << CmdStop; // the frame still coming ends the chain after the export
    m_listCmd << CmdExport;
}

void PinJieForm::btnExportClickDelay()
{
    // Marked in flight so buttons pressed meanwhile queue their commands; exportDone restarts the
    // chain.
    m_bInFlight = true;
    const cv::Mat canvas = m_matCanvas;
    const bool inner = ui->rBtnIn->isChecked();
    auto region = std::make_shared<cv::Rect>();
    runJob([canvas, inner, region] {
        if (!canvas.empty())
            *region = regionOf(pinjie::exportRegion(canvas, inner));
    },
           [this, canvas, region] {
               // An empty canvas or crop gives an empty region and an error message instead of a
               // dialog.
               if (region->empty()) {
                   showErrorBox(nullptr, languageText(QStringLiteral("没有可导出的图像。"),
                                                      QStringLiteral("There is no picture to export."),
                                                      QStringLiteral("沒有可導出的圖像。")));
                   exportDone();
                   return;
               }
               exportTo(canvas, *region);
           });
}

void PinJieForm::exportTo(const cv::Mat& canvas, const cv::Rect& region)
{
    QString folder;
    {
        SettingsFile settings(settingsPath());
        folder = MessagePassing::instance()->imgPath(&settings);
    }
    QFileDialog dialog(this, QStringLiteral("保存文件"), folder, QStringLiteral("JPG(*.jpg)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The dialog starts at the saved folder with the name max.jpg.
    dialog.selectFile(folder + QStringLiteral("/max.jpg"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        exportDone();
        return;
    }
    const QString file = dialog.selectedFiles().first();
    struct Written
    {
        bool ok = false;
        QString reason;
    };
    auto written = std::make_shared<Written>();
    // A header into the region, with no copy; the captured canvas header keeps its pixels alive
    // for the worker.
    const cv::Mat picture = canvas(region);
    runJob(
        [picture, file, written] {
            // Wraps the region with the canvas's row step, written as JPEG at quality 100.
            const QImage image(picture.data, picture.cols, picture.rows, int(picture.step), QImage::Format_RGB888);
            written->ok = saveImageFile(image, file, "jpg", 100, &written->reason);
            // Only a picture that is really there enters the history.
            if (written->ok)
                MessagePassing::instance()->addImageHistory(file, image);
        },
        [this, file, written] {
            if (!written->ok)
                showSaveFailedBox(nullptr, file, written->reason);
            exportDone();
        });
}

void PinJieForm::exportDone()
{
    setControlsEnabled(true);
    // Always snaps again; when the list is empty, pinJieImageDelay ends the chain on that frame.
    scheduleSnap(kPaceMs);
}

// ---- flat field ----

void PinJieForm::btnXiaoZhengClick()
{
    BaseCamera* camera = MessagePassing::instance()->camera();
    // A reference comes only from a USB camera the stitching can use.
    if (!checkCompositionCamera(camera))
        return;
    // Play stays disabled until the reference arrives or its watch runs out.
    ui->btnPlay->setEnabled(false);
    // The old reference file is removed before a new one is asked for.
    QFile::remove(appFolder() + QStringLiteral("/pinjie/YinYing") + QStringLiteral(".bmp"));
    m_pReferenceWatch->start();
    camera->snap(appFolder() + QStringLiteral("/pinjie/YinYing"), 4, true, false, Qt::red, 0, 0);
}

void PinJieForm::pinJieYinYingImageSLOT(QImage image)
{
    m_pReferenceWatch->stop();
    if (image.isNull()) {
        ui->btnPlay->setEnabled(true);
        return;
    }
    const QString path = appFolder() + QStringLiteral("/pinjie/YinYingData.bmp");
    struct Gain
    {
        bool ok = false;
        QString reason;
        cv::Mat map;
    };
    auto gain = std::make_shared<Gain>();
    // The gain is computed and written on a worker; the map is armed only when the file was
    // written.
    runJob(
        [image, path, gain] {
            const QImage rgb = convertedImage(image, QImage::Format_RGB888);
            const cv::Mat bytes = FlatField::gainBytes(wrapRgb(rgb));
            if (bytes.empty()) {
                gain->reason = QStringLiteral("empty reference");
                return;
            }
            gain->ok = FlatField::writeGainPicture(bytes, path, &gain->reason);
            if (gain->ok)
                gain->map = FlatField::gainFromGrey(bytes);
        },
        [this, path, gain] {
            if (!gain->ok) {
                showSaveFailedBox(nullptr, path, gain->reason);
            } else {
                MessagePassing::instance()->armYinYing(gain->map);
                QMessageBox box(QMessageBox::Information, QStringLiteral("Finish"),
                                languageText(QStringLiteral("平场校正已完成！"), QStringLiteral("Flat-field finish!"),
                                             QStringLiteral("平場校正已完成！")),
                                QMessageBox::Ok);
                box.setWindowModality(Qt::ApplicationModal);
                box.exec();
            }
            // Play returns on every path.
            ui->btnPlay->setEnabled(true);
        });
}

// ---- jobs ----

void PinJieForm::runJob(std::function<void()> work, std::function<void()> done)
{
    // work runs on a new thread. finished is connected with this as context, so done runs on the
    // GUI thread after work has returned; the list lets the destructor wait for jobs still
    // running.
    QThread* job = QThread::create(std::move(work));
    m_listJobs.append(job);
    connect(job, &QThread::finished, this, [this, job, done] {
        m_listJobs.removeOne(job);
        job->deleteLater();
        done();
    });
    job->start();
}

#include "moc_PinJieForm.cpp"
