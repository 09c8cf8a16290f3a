#include "JingShenForm.h"
#include "ui_JingShenForm.h"

#include "AppFolder.h"
#include "BaseCamera.h"
#include "CompositionCamera.h"
#include "CompositionScale.h"
#include "ErrorBox.h"
#include "LiveView.h"
#include "FusionExport.h"
#include "Globals.h"
#include "MessagePassing.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <QToolButton>
#include <QtMath>

namespace {

constexpr int kCaptureDelayMs = 67;

int roundStep(int value)
{
    return qRound(value * g_nResolutionType * 0.1);
}

int scaledTrunc(int value)
{
    return int(float(value * g_nResolutionType) * 0.1f);
}

int scaledRound(int value)
{
    return qRound(float(value * g_nResolutionType) * 0.1f);
}

} // namespace

JingShenForm::JingShenForm(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::JingShenForm)
    , m_pWriter(new FusionPictureWriter(this))
{
    ui->setupUi(this);
    scaleUi();
    initTexts();
    ui->lineEditPath->setText(fusionexport::exportFolder());

    connect(ui->btnClose, &QPushButton::clicked, this, &JingShenForm::btnCloseClick);
    connect(ui->btnStart, &QPushButton::clicked, this, &JingShenForm::btnStartClick);
    connect(ui->btnStop, &QPushButton::clicked, this, &JingShenForm::btnStopClick);
    connect(ui->btnReset, &QPushButton::clicked, this, &JingShenForm::btnResetRealClick);
    connect(ui->btnPath, &QToolButton::clicked, this, &JingShenForm::btnPathClick);
    connect(ui->btnExport, &QPushButton::clicked, this, &JingShenForm::btnExportClick);
    MessagePassing* hub = MessagePassing::instance();
    connect(hub, &MessagePassing::jingShenImageSIGNAL, this, &JingShenForm::jingShenImageSLOT);
    connect(hub, &MessagePassing::changeLanguageSIGNAL, this, &JingShenForm::changeLanguageSLOT);
    changeLanguageSLOT(hub->language());
    connect(&m_thread, &ThreadJingShen::startAutoFinish, this, &JingShenForm::startAutoFinishSLOT);
    connect(m_pWriter, &FusionPictureWriter::written, this, &JingShenForm::exportWritten);
    QTimer::singleShot(100, this, &JingShenForm::oneSecondDelay);

    ui->btnStop->hide();
    ui->btnExport->setEnabled(false);
    ui->btnClose->setEnabled(false);
    ui->btnReset->setEnabled(false);

    m_pScene = new QGraphicsScene(this);
    ui->graphicsView->setScene(m_pScene);
    ui->graphicsView->setInteractive(true);
    ui->graphicsView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ui->graphicsView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ui->graphicsView->setDragMode(QGraphicsView::ScrollHandDrag);
    ui->graphicsView->setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    m_pScene->clear();
    m_pScene->setSceneRect(0, 0, 1920, 1080);
    m_pPixmapItem = m_pScene->addPixmap(QPixmap());
    m_pPixmapItem->setPos(0, 0);
    m_pPixmapItem->setZValue(0);
}

JingShenForm::~JingShenForm()
{
    delete ui;
    m_thread.wait();
}

QFrame* JingShenForm::getFrame() const
{
    return ui->frame;
}

QGraphicsView* JingShenForm::graphicsView() const
{
    return ui->graphicsView;
}

bool JingShenForm::viewAtHome() const
{
    return ui->graphicsView->parentWidget() == ui->widget_rigtht;
}

void JingShenForm::restoreGraphicsView()
{
    ui->graphicsView->setParent(ui->widget_rigtht);
}

void JingShenForm::alignButtons()
{
    const QSize size = ui->widget_7->size();
    ui->btnStart->resize(size);
    ui->btnStop->resize(size);
    ui->btnStart->move(ui->btnStart->x(), ui->btnReset->y());
    ui->btnStop->move(ui->btnStop->x(), ui->btnReset->y());
}

void JingShenForm::setSceneScale()
{
    QGraphicsView* view = ui->graphicsView;
    const QRectF scene = m_pScene->sceneRect();
    if (scene.width() <= 0 || scene.height() <= 0)
        return;
    const float sx = float(view->width()) / float(scene.width());
    const float sy = float(view->height()) / float(scene.height());
    const float s = qMin(sx, sy);
    view->resetTransform();
    view->scale(s, s);
}

void JingShenForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    int w = ui->widget_2->width();
    const int most = int(float(g_nResolutionType * 896) * 0.1f);
    if (w > most)
        w = most;
    if (w == ui->frame->minimumWidth())
        return;
    const int h = int(w * 9 * 0.0625);
    ui->frame->setMinimumSize(w, h);
    ui->frame->setMaximumSize(w, h);
    if (auto* picture = ui->frame->findChild<LiveView*>())
        picture->setPendingSize(w, h);
}

void JingShenForm::oneSecondDelay()
{
    ui->widgetContent->resize(ui->widgetContent->parentWidget()->size());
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

void JingShenForm::initTexts()
{
    m_mapText[QStringLiteral("label")] = QStringList{QStringLiteral("图像尺寸："), QStringLiteral("Size:"), QStringLiteral("圖像尺寸：")};
    m_mapText[QStringLiteral("groupBox_2")] = QStringList{QStringLiteral("保存图片"), QStringLiteral("Save Image"),
                                                QStringLiteral("保存圖片")};
    m_mapText[QStringLiteral("labPath")] = QStringList{QStringLiteral("路径:"), QStringLiteral("Path:"), QStringLiteral("路徑:")};
    m_mapText[QStringLiteral("btnPath")] = QStringList{QStringLiteral("选择"), QStringLiteral("Select"), QStringLiteral("選擇")};
    m_mapText[QStringLiteral("btnExport")] = QStringList{QStringLiteral("导出"), QStringLiteral("Export"), QStringLiteral("導出")};
    m_mapText[QStringLiteral("btnStart")] = QStringList{QStringLiteral("开始"), QStringLiteral("Start"), QStringLiteral("開始")};
    m_mapText[QStringLiteral("btnStart_1")] = QStringList{QStringLiteral("继续"), QStringLiteral("Continue"), QStringLiteral("繼續")};
    m_mapText[QStringLiteral("btnStop")] = QStringList{QStringLiteral("停止"), QStringLiteral("Stop"), QStringLiteral("停止")};
    m_mapText[QStringLiteral("btnClose")] = QStringList{QStringLiteral("退出"), QStringLiteral("Close"), QStringLiteral("退出")};
    m_mapText[QStringLiteral("labTips")] = QStringList{QStringLiteral("提示：建议从下向上移动"),
                                             QStringLiteral("Tip:Move from bottom to top"),
                                             QStringLiteral("提示：建議從下向上移動")};
    m_mapText[QStringLiteral("btnReset")] = QStringList{QStringLiteral("重置"), QStringLiteral("Reset"), QStringLiteral("重置")};
}

void JingShenForm::changeLanguageSLOT(int language)
{
    if (language < 0 || language > 2)
        return;
    auto text = [this, language](const QString& key) { return m_mapText.value(key).value(language); };
    ui->label->setText(text(QStringLiteral("label")));
    ui->groupBox_2->setTitle(text(QStringLiteral("groupBox_2")));
    ui->labPath->setText(text(QStringLiteral("labPath")));
    ui->btnPath->setText(text(QStringLiteral("btnPath")));
    ui->btnExport->setText(text(QStringLiteral("btnExport")));
    ui->btnStart->setText(text(QStringLiteral("btnStart") + m_strStartKey));
    ui->btnStop->setText(text(QStringLiteral("btnStop")));
    ui->btnClose->setText(text(QStringLiteral("btnClose")));
    ui->labTips->setText(text(QStringLiteral("labTips")));
    ui->btnReset->setText(text(QStringLiteral("btnReset")));
}

void JingShenForm::requestCapture()
{
    QTimer::singleShot(kCaptureDelayMs, this, &JingShenForm::delaySnapSLOT);
}

void JingShenForm::btnStartClick()
{
    ui->btnStart->setEnabled(false);
    if (m_thread.isBusy()) {
        m_nPending = 4;
        return;
    }
    BaseCamera* camera = MessagePassing::instance()->camera();
    if (viewAtHome() && !checkCompositionCamera(camera)) {
        ui->btnStart->setEnabled(true);
        return;
    }
    m_nPending = 1;
    ui->btnStart->setEnabled(true);
    ui->btnStart->hide();
    ui->btnStop->show();
    ui->btnExport->setEnabled(true);
    ui->btnClose->setEnabled(true);
    ui->btnReset->setEnabled(true);
    if (camera) {
        const QSize frame = camera->getFrameSize();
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
    m_imgFrame = frame;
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
    m_imgShow = picture.copy();
    m_pPixmapItem->setPixmap(QPixmap::fromImage(m_imgShow));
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
    m_nPending = 7;
    ui->btnStop->setEnabled(true);
    ui->btnStart->show();
    ui->btnStop->hide();
}

void JingShenForm::btnResetRealClick()
{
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

void JingShenForm::btnPathClick()
{
    const QString folder = fusionexport::chooseFolder(this);
    if (!folder.isEmpty())
        ui->lineEditPath->setText(folder);
}

void JingShenForm::btnExportClick()
{
    ui->btnExport->setEnabled(false);
    if (m_thread.isBusy()) {
        m_nPending = 3;
        return;
    }
    ui->btnExport->setEnabled(true);
    btnStopClick();
    const QString file = fusionexport::chooseFile(this);
    if (file.isEmpty() || m_imgShow.isNull())
        return;
    m_pWriter->write(m_imgShow, file);
}

void JingShenForm::exportWritten(const QString& path, bool ok, const QString& reason)
{
    if (!ok)
        showSaveFailedBox(this, path, reason);
}
