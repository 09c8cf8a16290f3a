/*
 * Drives the real-time depth-of-field page. Start arms the camera: goin attaches the worker to a
 * local UVC camera as its type-7 sink. The first frame then comes back through
 * snapJingShenBeginSLOT, which calls fuseStack and starts a timer that polls the worker's display
 * version. Stop pauses the worker. Reset, Close and Export pressed during a run first stop it;
 * finishedSLOT, tied to the thread's finished signal, reads the pending flags and disabled buttons
 * and completes the deferred action. The three gain sliders run from 0 to 255, are stored in an
 * ini file and become worker factors from 1 to 2.
 */
#include "JingShenFormHigh.h"
#include "ui_JingShenFormHigh.h"

#include "AppFolder.h"
#include "BaseCamera.h"
#include "CompositionCamera.h"
#include "CompositionScale.h"
#include "FusionExport.h"
#include "Globals.h"
#include "MessagePassing.h"
#include "SettingsFile.h"
#include "UVCCamera.h"

#include <QDebug>
#include <QGraphicsPixmapItem>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

namespace {

// Poll period in milliseconds of the display timer.
constexpr int kDisplayMs = 33;
// After a reset, the camera is re-armed after 1000 ms and the buttons come back 100 ms later.
constexpr int kRearmMs = 1000;
constexpr int kButtonsBackMs = 1100;
// A slider value v gives the factor v / 255 + 1, so 0 gives 1.0 and 255 gives 2.0.
constexpr int kGainMax = 255;

// Each name is the prefix of its row's widget names (Slider, Edit, Add, Sub) and also the key
// under which its value is stored.
const char* const kGainNames[] = {"Saturation", "Contrast", "Sharpen"};

QString settingsFile()
{
    // A relative path, so it is resolved against the current working directory.
    return QStringLiteral("./JingShenFormHigh.ini");
}

// A size limit scaled, the "no limit" value left alone.
int scaledLimit(int value)
{
    // QWIDGETSIZE_MAX means no limit; it is left unscaled so that it stays unlimited.
    return value >= QWIDGETSIZE_MAX ? value : scaledRound(value);
}

void scaleHeightLimits(QWidget* w)
{
    w->setMinimumHeight(scaledLimit(w->minimumHeight()));
    w->setMaximumHeight(scaledLimit(w->maximumHeight()));
}

// The gain (Saturation, Contrast, Sharpen) a widget of a gain row belongs to.
QString gainOf(const QObject* widget)
{
    // A null sender, as in a direct call, gives an empty name. Matching is by prefix, so
    // "ContrastAdd" gives "Contrast", and a name that matches no gain also gives an empty name.
    if (!widget)
        return QString();
    const QString name = widget->objectName();
    for (const char* gain : kGainNames)
        if (name.startsWith(QLatin1String(gain)))
            return QLatin1String(gain);
    return QString();
}

} // namespace

JingShenFormHigh::JingShenFormHigh(QWidget* parent)
    : FusionPage(parent)
    , ui(new Ui::JingShenFormHigh)
    , m_thread(this)
{
    ui->setupUi(this);
    scaleUi();
    addText(ui->groupBoxArgs, "融合参数", "Fusion Args", "融合參數");
    addText(ui->label_8, "饱和度", "Saturation", "飽和度");
    addText(ui->label_9, "对比度", "Contrast", "對比度");
    addText(ui->label_10, "清晰度", "Sharpness", "清晰度");
    setUpPage(partsOf(ui), Qt::ScrollBarAlwaysOff);
    {
        // The scope closes this settings object before the second one opens the same file further
        // down.
        SettingsFile settings(settingsFile());
        ui->lineEditPath->setText(MessagePassing::instance()->imgPath(&settings));
    }

    MessagePassing* hub = MessagePassing::instance();
    connect(hub, &MessagePassing::snapJingShenBeginSIGNAL, this, &JingShenFormHigh::snapJingShenBeginSLOT);
    connect(&m_thread, &QThread::finished, this, &JingShenFormHigh::finishedSLOT);
    connect(ui->btnClose, &QToolButton::clicked, this, &JingShenFormHigh::btnCloseClick);
    connect(ui->btnStart, &QToolButton::clicked, this, &JingShenFormHigh::btnStartClick);
    connect(ui->btnStop, &QToolButton::clicked, this, &JingShenFormHigh::btnStopClick);
    connect(ui->btnReset, &QToolButton::clicked, this, &JingShenFormHigh::btnResetRealClick);
    connect(ui->btnExport, &QPushButton::clicked, this, &JingShenFormHigh::btnExportClick);
    for (QSlider* slider : {ui->SaturationSlider, ui->ContrastSlider, ui->SharpenSlider})
        connect(slider, &QSlider::valueChanged, this, &JingShenFormHigh::sliderValueChanged);
    for (QToolButton* add : {ui->SaturationAdd, ui->ContrastAdd, ui->SharpenAdd})
        connect(add, &QToolButton::clicked, this, &JingShenFormHigh::sliderValueAdd);
    for (QToolButton* sub : {ui->SaturationSub, ui->ContrastSub, ui->SharpenSub})
        connect(sub, &QToolButton::clicked, this, &JingShenFormHigh::sliderValueSub);
    changeLanguageSLOT(hub->language());

    SettingsFile settings(settingsFile());
    for (const char* gain : kGainNames) {
        const QString name = QLatin1String(gain);
        // The box first shows 0. Setting a valid stored value on the slider fires
        // sliderValueChanged only if the value changes; that slot then updates the box, writes the
        // value back and sets the worker's gain.
        findChild<QLineEdit*>(name + QStringLiteral("Edit"))->setText(QStringLiteral("0"));
        // A stored value out of range or not a number is a bad record: the default stands.
        bool ok = false;
        // A missing key reads as 0 with ok true, so it passes the check.
        const int value = settings.value(name, 0).toInt(&ok);
        if (!ok || value < 0 || value > kGainMax) {
            qWarning() << "[Fusion]" << settings.fileName() << name << "ignored";
            continue;
        }
        findChild<QSlider*>(name + QStringLiteral("Slider"))->setValue(value);
    }
    // The gains stay unavailable until Start.
    ui->groupBoxArgs->setEnabled(false);
}

JingShenFormHigh::~JingShenFormHigh()
{
    // No decoder thread may call into the worker once it is gone.
    m_thread.detachAndClear();
    delete ui;
}

QImage JingShenFormHigh::shownPicture() const
{
    return m_pPixmapItem->pixmap().toImage();
}

void JingShenFormHigh::scaleUi()
{
    resize(scaledRound(width()), scaledRound(height()));
    ui->frame->setMinimumSize(scaledRound(ui->frame->minimumWidth()), scaledRound(ui->frame->minimumHeight()));
    ui->frame->setMaximumSize(scaledRound(ui->frame->maximumWidth()), scaledRound(ui->frame->maximumHeight()));
    for (QWidget* w : ui->widgetContent->findChildren<QWidget*>()) {
        w->resize(scaledRound(w->width()), scaledRound(w->height()));
        w->move(scaledRound(w->x()), scaledRound(w->y()));
    }
    for (QWidget* w : {ui->widget, static_cast<QWidget*>(ui->groupBox_2), ui->widget_4})
        scaleHeightLimits(w);
    // The gain rows hold the scaled label, slider and ± buttons.
    for (QWidget* row : ui->groupBoxArgs->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        scaleHeightLimits(row);
    for (QLineEdit* e : findChildren<QLineEdit*>())
        scaleHeightLimits(e);
    for (QPushButton* b : findChildren<QPushButton*>())
        scaleHeightLimits(b);
    for (QLabel* l : findChildren<QLabel*>())
        scaleHeightLimits(l);
    for (QSlider* s : findChildren<QSlider*>())
        scaleHeightLimits(s);

    MessagePassing* hub = MessagePassing::instance();
    const QString index = QString::number(g_nResolutionType);
    // Add and Sub buttons become fixed-size icon buttons. The icon name carries the resolution
    // type; for example, type 2 gives ":/res/btnAdd_2.png". Every other tool button only gets
    // height limits and the tool style.
    for (QToolButton* b : findChildren<QToolButton*>()) {
        const QString name = b->objectName();
        const bool add = name.contains(QLatin1String("Add"));
        if (!add && !name.contains(QLatin1String("Sub"))) {
            scaleHeightLimits(b);
            b->setStyleSheet(hub->toolButtonStyle());
            continue;
        }
        const QSize size(scaledRound(b->minimumWidth()), scaledRound(b->minimumHeight()));
        b->setMinimumSize(size);
        b->setMaximumSize(size);
        b->resize(size);
        b->setText(QString());
        b->setAutoRaise(true);
        b->setIcon(QIcon(QStringLiteral(":/res/%1_%2.png").arg(add ? QStringLiteral("btnAdd") : QStringLiteral("btnSub"), index)));
        b->setIconSize(size);
    }
    for (QLineEdit* e : findChildren<QLineEdit*>())
        e->setStyleSheet(hub->lineEditStyle());
    for (QPushButton* b : findChildren<QPushButton*>())
        b->setStyleSheet(hub->pushButtonStyle());
    for (QSlider* s : findChildren<QSlider*>())
        s->setStyleSheet(hub->sliderStyle());
    scaleLayouts(this);
}

// --- the fusion's course ----------------------------------------------------

void JingShenFormHigh::btnStartClick()
{
    // Continue only resumes a fusion that has begun; otherwise the camera is armed again.
    if (m_strStartKey == QLatin1String("_1") && m_thread.startFusion()) {
        ui->btnStart->hide();
        ui->btnStop->show();
        ui->groupBoxArgs->setEnabled(true);
        return;
    }
    // When nothing can be resumed, Start arms anew. At home the camera is checked and the main
    // widget moves the view and calls goin; away from home goin runs directly.
    BaseCamera* camera = MessagePassing::instance()->camera();
    if (viewAtHome()) {
        if (!checkCompositionCamera(camera))
            return;
        emit moveLabImgHigh(ui->graphicsView);
    } else {
        goin();
    }
    if (camera) {
        const QSize frame = camera->getFrameSize();
        m_pScene->setSceneRect(0, 0, frame.width(), frame.height());
    }
    m_strStartKey = QStringLiteral("_1");
    changeLanguageSLOT(MessagePassing::instance()->language());
    ui->btnStart->hide();
    ui->btnStop->show();
    // Armed: nothing to leave from but Stop until the first frame (Close
    // may be open after a stop before the first frame).
    ui->btnClose->setEnabled(false);
    ui->groupBoxArgs->setEnabled(true);
}

void JingShenFormHigh::goin()
{
    // Only a local UVCCamera is attached; with any other camera, goin returns before attaching and
    // asks for no snapshot.
    auto* camera = qobject_cast<UVCCamera*>(MessagePassing::instance()->camera());
    if (!camera || camera->isNetCamera())
        return;
    // Any earlier sink is detached first, so the worker is attached to one camera at a time.
    m_thread.detachAndClear();
    m_thread.attachTo(camera);
    camera->snap(appFolder() + QStringLiteral("/jingshen"), 7, true, false, Qt::red, 0, 0);
}

void JingShenFormHigh::snapJingShenBeginSLOT()
{
    // An existing timer means the fusion has already begun, so a repeated begin signal does
    // nothing.
    if (m_pTimer)
        return;
    // The starting frame may be gone again (Stop, Close or a re-arm since the
    // frame came): then there is nothing to begin.
    const QSize size = m_thread.frameSize();
    if (!m_thread.fuseStack())
        return;
    ui->labSize->setText(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()));
    ui->btnClose->setEnabled(true);
    ui->btnReset->setEnabled(true);
    ui->btnExport->setEnabled(true);
    // With -1, the first tick shows whatever version the worker reports, unless the worker itself
    // reports -1.
    m_nShownVersion = -1;
    m_pTimer = new QTimer(this);
    m_pTimer->setInterval(kDisplayMs);
    connect(m_pTimer, &QTimer::timeout, this, &JingShenFormHigh::timeoutSLOT);
    m_pTimer->start();
}

void JingShenFormHigh::timeoutSLOT()
{
    const int version = m_thread.displayVersion();
    if (version == m_nShownVersion)
        return;
    const cv::Mat picture = m_thread.displayImage();
    // The version is recorded even for an empty picture, so that picture is not fetched again
    // until the version changes.
    m_nShownVersion = version;
    if (picture.empty())
        return;
    // The QImage only wraps the matrix bytes as RGB; QPixmap::fromImage copies them into the
    // pixmap.
    const QImage image(picture.data, picture.cols, picture.rows, int(picture.step), QImage::Format_RGB888);
    m_pPixmapItem->setPixmap(QPixmap::fromImage(image));
}

void JingShenFormHigh::dropDisplayTimer()
{
    if (!m_pTimer)
        return;
    m_pTimer->stop();
    // The pointer is cleared, so displayRunning reports false and the next begin creates a new
    // timer.
    m_pTimer->deleteLater();
    m_pTimer = nullptr;
}

void JingShenFormHigh::btnStopClick()
{
    if (!m_thread.isRunning()) {
        // No fusion has begun (armed, no frame yet): no worker will finish to
        // complete the stop, so it completes here and the next Start arms again.
        m_thread.detachAndClear();
        m_strStartKey.clear();
        changeLanguageSLOT(MessagePassing::instance()->language());
        ui->btnStop->setEnabled(true);
        ui->btnStop->hide();
        ui->btnStart->setEnabled(true);
        ui->btnStart->show();
        ui->btnReset->setEnabled(false);
        ui->btnExport->setEnabled(false);
        ui->btnClose->setEnabled(true);
        return;
    }
    // Stop stays disabled until finishedSLOT runs after the worker has stopped.
    ui->btnStop->setEnabled(false);
    m_thread.stopFusion();
}

void JingShenFormHigh::finishedSLOT()
{
    // Order matters. Reset (the real one) is flagged. Close and btnResetClick leave Reset
    // disabled, so btnResetClick runs, and if Close is pending it then calls btnCloseClick, which
    // finds the worker idle. Export leaves only Export disabled.
    ui->btnStop->setEnabled(true);
    ui->btnStart->show();
    ui->btnStop->hide();
    if (m_bResetPending)
        btnResetRealClick();
    else if (!ui->btnReset->isEnabled())
        btnResetClick();
    else if (!ui->btnExport->isEnabled())
        btnExportClick();
}

void JingShenFormHigh::btnResetRealClick()
{
    ui->btnReset->setEnabled(false);
    if (m_thread.isRunning()) {
        // finishedSLOT sees the flag and calls this handler again once the worker has stopped.
        m_bResetPending = true;
        btnStopClick();
        return;
    }
    m_bResetPending = false;
    // The buttons are locked while goin re-arms after 1 s, and they come back 100 ms later with
    // Stop shown, the armed state.
    m_thread.requestReset();
    ui->btnStart->setEnabled(false);
    ui->btnStop->setEnabled(false);
    ui->btnClose->setEnabled(false);
    dropDisplayTimer();
    QTimer::singleShot(kRearmMs, this, &JingShenFormHigh::goin);
    QTimer::singleShot(kButtonsBackMs, this, &JingShenFormHigh::btnResetRealDelay);
}

void JingShenFormHigh::btnResetRealDelay()
{
    ui->btnReset->setEnabled(true);
    ui->btnStart->setEnabled(true);
    ui->btnStop->setEnabled(true);
    ui->btnClose->setEnabled(true);
    ui->btnStart->hide();
    ui->btnStop->show();
}

void JingShenFormHigh::btnResetClick()
{
    ui->btnReset->setEnabled(false);
    if (m_thread.isRunning()) {
        btnStopClick();
        return;
    }
    m_thread.requestReset();
    ui->btnReset->setEnabled(true);
    ui->btnStart->setEnabled(true);
    ui->btnStop->setEnabled(true);
    ui->btnStart->show();
    ui->btnStop->hide();
    // With the key cleared, the next Start arms anew instead of resuming.
    m_strStartKey.clear();
    changeLanguageSLOT(MessagePassing::instance()->language());
    dropDisplayTimer();
    if (m_bClosePending)
        btnCloseClick();
}

void JingShenFormHigh::btnCloseClick()
{
    // Close during a run stops the worker first. finishedSLOT finds Reset disabled and goes
    // through btnResetClick, which calls btnCloseClick because m_bClosePending is set.
    if (m_thread.isRunning()) {
        ui->btnReset->setEnabled(false);
        m_bClosePending = true;
        btnStopClick();
        return;
    }
    // Leaving the page leaves no camera feeding it.
    m_thread.detachAndClear();
    // On the deferred path, btnResetClick has already reset the worker, cleared the key and
    // dropped the timer.
    if (!m_bClosePending) {
        m_thread.requestReset();
        m_strStartKey.clear();
        changeLanguageSLOT(MessagePassing::instance()->language());
        dropDisplayTimer();
    }
    ui->btnClose->setEnabled(false);
    ui->btnReset->setEnabled(false);
    ui->btnExport->setEnabled(false);
    ui->btnStart->setEnabled(true);
    ui->btnStop->setEnabled(true);
    ui->btnStart->show();
    ui->btnStop->hide();
    ui->groupBoxArgs->setEnabled(false);
    m_strStartKey.clear();
    m_bClosePending = false;
    MessagePassing::instance()->emitGoOutJingShenHigh();
}

// --- export -----------------------------------------------------------------

void JingShenFormHigh::btnExportClick()
{
    ui->btnExport->setEnabled(false);
    // finishedSLOT sees Export disabled and calls this handler again once the worker has stopped.
    if (m_thread.isRunning()) {
        btnStopClick();
        return;
    }
    ui->btnStart->show();
    ui->btnStop->hide();
    ui->btnExport->setEnabled(true);
    const QString file = fusionexport::chooseFile(this);
    if (file.isEmpty())
        return;
    const cv::Mat picture = m_thread.displayImage();
    // A cancelled dialog, or no fused picture yet, writes nothing.
    if (picture.empty())
        return;
    // The writer gets pixels of its own; the encoding happens on its thread.
    const QImage image =
        QImage(picture.data, picture.cols, picture.rows, int(picture.step), QImage::Format_RGB888).copy();
    m_pWriter->write(image, file);
}

// --- gains ------------------------------------------------------------------

QSlider* JingShenFormHigh::sliderOf(QObject* sender) const
{
    const QString gain = gainOf(sender);
    return gain.isEmpty() ? nullptr : findChild<QSlider*>(gain + QStringLiteral("Slider"));
}

void JingShenFormHigh::sliderValueChanged(int value)
{
    const QString gain = gainOf(sender());
    if (gain.isEmpty())
        return;
    findChild<QLineEdit*>(gain + QStringLiteral("Edit"))->setText(QString::number(value));
    SettingsFile settings(settingsFile());
    settings.setValue(gain, value);
    // Every change is written at once, including each ± step and each value the constructor sets.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        qWarning() << "[Fusion] cannot write" << settingsFile() << settings.writeError();
    // For example, 51 gives 51 / 255 + 1 = 1.2.
    const float factor = float(value) / float(kGainMax) + 1.0f;
    if (gain == QLatin1String("Saturation"))
        m_thread.setSaturation(factor);
    else if (gain == QLatin1String("Contrast"))
        m_thread.setContrast(factor);
    else
        m_thread.setSharpen(factor);
}

void JingShenFormHigh::sliderValueAdd()
{
    if (QSlider* slider = sliderOf(sender()))
        slider->setValue(slider->value() + 1);
}

void JingShenFormHigh::sliderValueSub()
{
    if (QSlider* slider = sliderOf(sender()))
        slider->setValue(slider->value() - 1);
}

#include "moc_JingShenFormHigh.cpp"
