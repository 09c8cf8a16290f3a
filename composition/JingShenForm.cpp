/*
 * Runs the focus-sweep panel as a chain of single captures. Each frame the camera delivers reaches
 * jingShenImageSLOT. The first frame of a sweep starts the worker's sweep and is shown directly;
 * each later frame is handed to the worker. The worker's startAutoFinish brings back the fused
 * picture, and startAutoFinishSLOT shows it and then acts on m_nPending: it asks for the next
 * capture, replays a button that was pressed while the worker was busy, or lets the chain end.
 * Each button handler that finds the worker busy only records its code and returns.
 */
#include "JingShenForm.h"
#include "ui_JingShenForm.h"

#include "AppFolder.h"
#include "BaseCamera.h"
#include "CompositionCamera.h"
#include "CompositionScale.h"
#include "FusionExport.h"
#include "Globals.h"
#include "MessagePassing.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtMath>

namespace {

// Delay in milliseconds from a shown result to the next snap request.
constexpr int kCaptureDelayMs = 67;

} // namespace

JingShenForm::JingShenForm(QWidget* parent)
    : FusionPage(parent)
    , ui(new Ui::JingShenForm)
{
    ui->setupUi(this);
    scaleUi();
    setUpPage(partsOf(ui), Qt::ScrollBarAlwaysOn);
    ui->lineEditPath->setText(fusionexport::exportFolder());

    connect(ui->btnClose, &QPushButton::clicked, this, &JingShenForm::btnCloseClick);
    connect(ui->btnStart, &QPushButton::clicked, this, &JingShenForm::btnStartClick);
    connect(ui->btnStop, &QPushButton::clicked, this, &JingShenForm::btnStopClick);
    connect(ui->btnReset, &QPushButton::clicked, this, &JingShenForm::btnResetRealClick);
    connect(ui->btnExport, &QPushButton::clicked, this, &JingShenForm::btnExportClick);
    MessagePassing* hub = MessagePassing::instance();
    connect(hub, &MessagePassing::jingShenImageSIGNAL, this, &JingShenForm::jingShenImageSLOT);
    changeLanguageSLOT(hub->language());
    // This connection drives the chain: each finished run comes back through startAutoFinishSLOT.
    connect(&m_thread, &ThreadJingShen::startAutoFinish, this, &JingShenForm::startAutoFinishSLOT);
}

JingShenForm::~JingShenForm()
{
    delete ui;
    // Blocks until the worker's run has ended, so the thread object is not destroyed while it
    // runs.
    m_thread.wait();
}

void JingShenForm::scaleUi()
{
    resize(roundStep(width()), roundStep(height()));
    ui->frame->setMinimumSize(roundStep(ui->frame->minimumWidth()), roundStep(ui->frame->minimumHeight()));
    ui->frame->setMaximumSize(roundStep(ui->frame->maximumWidth()), roundStep(ui->frame->maximumHeight()));
    for (QWidget* w : ui->widgetContent->findChildren<QWidget*>()) {
        w->resize(roundStep(w->width()), roundStep(w->height()));
        w->move(scaledRound(w->x()), scaledRound(w->y()));
    }
    for (QWidget* w : {ui->widget, static_cast<QWidget*>(ui->groupBox_2), ui->widget_4}) {
        w->setMaximumHeight(scaledTrunc(w->maximumHeight()));
        w->setMinimumHeight(scaledTrunc(w->minimumHeight()));
    }
    MessagePassing* hub = MessagePassing::instance();
    for (QToolButton* b : findChildren<QToolButton*>())
        b->setStyleSheet(hub->toolButtonStyle());
    for (QLineEdit* e : findChildren<QLineEdit*>())
        e->setStyleSheet(hub->lineEditStyle());
    for (QPushButton* b : findChildren<QPushButton*>())
        b->setStyleSheet(hub->pushButtonStyle());
    scaleLayouts(this);
}

void JingShenForm::requestCapture()
{
    // Because the timer is bound to this form, the snap is not requested if the form is gone
    // before it fires.
    QTimer::singleShot(kCaptureDelayMs, this, &JingShenForm::delaySnapSLOT);
}

void JingShenForm::btnStartClick()
{
    // While the worker is busy, code 4 makes startAutoFinishSLOT call this handler again after the
    // run; that second call re-enables the button.
    ui->btnStart->setEnabled(false);
    if (m_thread.isBusy()) {
        m_nPending = 4;
        return;
    }
    BaseCamera* camera = MessagePassing::instance()->camera();
    // Only at home must the camera pass checkCompositionCamera; a camera that fails leaves
    // everything as it was.
    if (viewAtHome() && !checkCompositionCamera(camera)) {
        ui->btnStart->setEnabled(true);
        return;
    }
    // Code 1 makes every result the worker brings back request the next capture.
    m_nPending = 1;
    ui->btnStart->setEnabled(true);
    ui->btnStart->hide();
    ui->btnStop->show();
    ui->btnExport->setEnabled(true);
    ui->btnClose->setEnabled(true);
    ui->btnReset->setEnabled(true);
    if (camera) {
        const QSize frame = camera->getFrameSize();
        // The scene is sized to the camera frame, so the fused pixmap fills it exactly.
        m_pScene->setSceneRect(0, 0, frame.width(), frame.height());
    }
    if (viewAtHome())
        emit moveLabImg(ui->graphicsView);
    requestCapture();
    m_strStartKey = QStringLiteral("_1");
    changeLanguageSLOT(MessagePassing::instance()->language());
}

void JingShenForm::delaySnapSLOT()
{
    // The camera may have gone since the request.
    if (BaseCamera* camera = MessagePassing::instance()->camera())
        camera->snap(appFolder() + QStringLiteral("/jingshen"), 6, true, false, Qt::red, 0, 0);
}

void JingShenForm::jingShenImageSLOT(QImage frame)
{
    // The worker reads its frame during the run: one frame at a time.
    if (m_thread.isBusy())
        return;
    // The frame is kept in a member because the worker reads it while its run goes on.
    m_imgFrame = frame;
    // The first frame after Start, Reset or Close, or after the chain went idle, begins a sweep
    // and is shown at once. Calling startAutoFinishSLOT with code 1 then requests the second
    // frame.
    if (m_bFirstFrame) {
        m_bFirstFrame = false;
        ui->labSize->setText(QStringLiteral("%1x%2").arg(frame.width()).arg(frame.height()));
        m_thread.beginSweep(m_imgFrame);
        startAutoFinishSLOT(frame);
    } else {
        m_thread.startFrame(m_imgFrame);
    }
}

void JingShenForm::startAutoFinishSLOT(QImage picture)
{
    // copy() gives the shown picture pixels of its own, apart from the picture the worker sent.
    m_imgShow = picture.copy();
    m_pPixmapItem->setPixmap(QPixmap::fromImage(m_imgShow));
    // Codes 2 to 5 replay the deferred button, which now finds the worker idle and completes. Code
    // 7 falls into default: the chain stops, but m_bFirstFrame stays false. A later Start
    // therefore sets code 1 and captures, and its frame continues the same sweep through
    // startFrame.
    switch (m_nPending) {
    case 0:
        // Idle: the chain ends here, and the next frame begins a new sweep.
        m_bFirstFrame = true;
        break;
    case 1:
        requestCapture();
        break;
    case 2:
        btnCloseClick();
        break;
    case 3:
        btnExportClick();
        break;
    case 4:
        btnStartClick();
        break;
    case 5:
        btnStopClick();
        break;
    default:
        break;
    }
}

void JingShenForm::btnStopClick()
{
    ui->btnStop->setEnabled(false);
    if (m_thread.isBusy()) {
        m_nPending = 5;
        return;
    }
    // Code 7 ends the chain at the next result without starting a new sweep.
    m_nPending = 7;
    ui->btnStop->setEnabled(true);
    ui->btnStart->show();
    ui->btnStop->hide();
}

void JingShenForm::btnResetRealClick()
{
    // If the worker is busy, its current run returns with code 1 and requests the capture itself,
    // and that frame then begins the new sweep.
    m_bFirstFrame = true;
    m_nPending = 1;
    ui->btnStart->setEnabled(true);
    ui->btnStop->setEnabled(true);
    ui->btnStart->hide();
    ui->btnStop->show();
    if (!m_thread.isBusy())
        requestCapture();
}

void JingShenForm::btnCloseClick()
{
    ui->btnClose->setEnabled(false);
    if (m_thread.isBusy()) {
        m_nPending = 2;
        return;
    }
    // Code 0 makes any run still due to report back end the chain and mark the next frame as a new
    // sweep.
    m_bFirstFrame = true;
    m_nPending = 0;
    ui->btnStart->setEnabled(true);
    ui->btnStart->show();
    ui->btnStop->setEnabled(true);
    ui->btnStop->hide();
    ui->btnExport->setEnabled(false);
    ui->btnClose->setEnabled(false);
    ui->btnReset->setEnabled(false);
    m_strStartKey.clear();
    changeLanguageSLOT(MessagePassing::instance()->language());
    MessagePassing::instance()->emitGoOutJingShen();
}

void JingShenForm::btnExportClick()
{
    // An export pressed while the worker is busy is deferred as code 3.
    ui->btnExport->setEnabled(false);
    if (m_thread.isBusy()) {
        m_nPending = 3;
        return;
    }
    ui->btnExport->setEnabled(true);
    // The capture chain is stopped (code 7) before the file dialog opens, so the shown picture
    // stays as it is.
    btnStopClick();
    const QString file = fusionexport::chooseFile(this);
    // A cancelled dialog, or a picture not yet shown, writes nothing.
    if (file.isEmpty() || m_imgShow.isNull())
        return;
    m_pWriter->write(m_imgShow, file);
}

#include "moc_JingShenForm.cpp"
