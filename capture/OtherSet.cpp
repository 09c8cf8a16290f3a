/*
 * Drives the Other Setting page. Stored settings are loaded before any signal is connected, and
 * goIn later shows the rows that suit the current camera. Fast Mode runs as a chain of 200 ms
 * single-shot timers. The flags m_bFastRunning and m_bFastRerun and the counter m_nFastGeneration
 * keep one chain at a time, and a toggle during a chain is replayed at its end. The stitching
 * page's 1080p requests and returns are recorded in m_bFenBianPending and m_nReturnsPending, and
 * answerPending answers them when a chain ends or stops early. The frame-rate choice is a separate
 * 500 ms chain guarded by m_bFpsRunning.
 */
#include "OtherSet.h"
#include "DebugLog.h"
#include "ui_OtherSet.h"

#include "BaseCamera.h"
#include "ErrorBox.h"
#include "Globals.h"
#include "MessagePassing.h"
#include "NetCamera.h"
#include "NetCameras.h"
#include "SettingsFile.h"
#include "TextFit.h"
#include "UVCCamera.h"

#include <QDebug>
#include <QDesktopServices>
#include <QHostAddress>
#include <QMessageBox>
#include <QPixmap>
#include <QSignalBlocker>
#include <QTimer>
#include <QUrl>

#include <limits>

using namespace CapturePanel;

namespace {

// A function-local static holds one opener for the whole process. It stays empty until
// setUrlOpener is called, and while it is empty btnSMBClick uses QDesktopServices.
OtherSet::UrlOpener& urlOpener()
{
    static OtherSet::UrlOpener opener;
    return opener;
}

// These two models get the 10/20 FPS list; goIn and comboFPSIndexChanged both check this.
bool hasFrameRateChoice(const QString& typeName)
{
    return typeName == QLatin1String("NetCamera_N41") || typeName == QLatin1String("NetCamera_Q73");
}

} // namespace

void OtherSet::setUrlOpener(UrlOpener opener)
{
    urlOpener() = std::move(opener);
}

OtherSet::OtherSet(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::OtherSet)
{
    ui->setupUi(this);
    adaptToResolution();
    setTitleLines(ui->widgetLeft, ui->widgetRight);

    {
        // Before the widgets are connected: loading neither writes the file
        // nor starts a Fast Mode sequence.
        SettingsFile settings(fileName());
        // The language index is read within 0 to 2, the three text columns, with 0 as the default.
        ui->comboName->setCurrentIndex(readInt(settings, QStringLiteral("language"), 0, 0, 2));
        // The bounds span all of int, so only zero leaves Fast Mode unchecked; any other stored
        // value checks it.
        const int resolution = readInt(settings, QStringLiteral("Resolution"), 0, std::numeric_limits<int>::min(),
                                       std::numeric_limits<int>::max());
        if (resolution != 0)
            ui->checkBoxFast->setChecked(true);
    }

    // The texts must be in the table before changeLanguageSLOT applies them.
    initTexts();
    connect(ui->comboName, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &OtherSet::comboIndexChanged);
    connect(ui->comboFPS, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &OtherSet::comboFPSIndexChanged);
    connect(ui->checkBoxFast, &QCheckBox::toggled, this, &OtherSet::checkBoxFastToggled);
    connect(ui->comboCameraList, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &OtherSet::comboCameraListIndexChanged);
    connect(ui->btnSMB, &QToolButton::clicked, this, &OtherSet::btnSMBClick);
    MessagePassing* hub = MessagePassing::instance();
    connect(hub, &MessagePassing::changeLanguageSIGNAL, this, &OtherSet::changeLanguageSLOT);
    connect(hub, &MessagePassing::setVideoStateSIGNAL, this, &OtherSet::setVideoStateSLOT);
    connect(hub, &MessagePassing::changeFenBianLv1080pSIGNAL, this, &OtherSet::changeFenBianLv1080pSLOT);
    connect(hub, &MessagePassing::changeFenBianLv1080pReturnSIGNAL, this, &OtherSet::changeFenBianLv1080pReturnSLOT);
    connect(hub, &MessagePassing::restartCameraSIGNAL, this, &OtherSet::restartCameraSLOT);
    changeLanguageSLOT(hub->language());

    ui->btnSMB->setIconSize(ui->btnSMB->size());
    // The icon file depends on g_nResolutionType. A missing resource gives a null pixmap, and the
    // button then gets no icon.
    const QPixmap share(QStringLiteral(":/res/btnSMB_%1.png").arg(g_nResolutionType));
    if (!share.isNull())
        ui->btnSMB->setIcon(QIcon(share.scaledToWidth(ui->btnSMB->width(), Qt::SmoothTransformation)));

    // These rows stay hidden until goIn decides which of them the current camera needs.
    ui->btnSMB->hide();
    ui->labFPS->hide();
    ui->comboFPS->hide();
    ui->checkBoxFast->hide();
}

OtherSet::~OtherSet()
{
    delete ui;
}

void OtherSet::adaptToResolution()
{
    scaleGeometry(this);
    ui->widgetTitle->setMaximumHeight(scaled(ui->widgetTitle->maximumHeight()));
    for (QWidget* w : ui->widgetContent->findChildren<QWidget*>()) {
        scaleGeometry(w);
        if (qobject_cast<QToolButton*>(w))
            scaleLimits(w);
    }
    scaleLayouts(this);

    MessagePassing* hub = MessagePassing::instance();
    for (QComboBox* w : findChildren<QComboBox*>()) {
        w->setStyleSheet(hub->comboBoxStyle());
        scaleLimits(w);
    }
    for (QCheckBox* w : findChildren<QCheckBox*>())
        w->setStyleSheet(hub->checkBoxStyle());
}

void OtherSet::initTexts()
{
    m_mapText.insert(QStringLiteral("labTitle"), {QStringLiteral("其他设置"), QStringLiteral("Other Setting"), QStringLiteral("其他設置")});
    m_mapText.insert(QStringLiteral("labLanguage"), {QStringLiteral("语言:"), QStringLiteral("Language:"), QStringLiteral("語言:")});
    m_mapText.insert(QStringLiteral("labCameraList"),
                     {QStringLiteral("相机列表:"), QStringLiteral("Camera List:"), QStringLiteral("相機列表:")});
    m_mapText.insert(QStringLiteral("checkBoxFast"), {QStringLiteral("快速模式"), QStringLiteral("Fast Mode"), QStringLiteral("快速模式")});
}

void OtherSet::goIn()
{
    BaseCamera* camera = MessagePassing::instance()->camera();
    if (!camera)
        return;
    const QString typeName = camera->typeName();
    if (camera->isNetCamera()) {
        ui->btnSMB->setVisible(typeName == QLatin1String("NetCamera_N41") || typeName == QLatin1String("NetCamera_N21")
                               || typeName == QLatin1String("NetCamera_Q73"));
        qCDebug(lcZeltora) << "OtherSet::goIn______" << typeName;
        {
            // Blocked so that rebuilding the list does not reach comboFPSIndexChanged and start a
            // frame-rate chain.
            const QSignalBlocker blocker(ui->comboFPS);
            if (hasFrameRateChoice(typeName)) {
                // Keeps the previous choice across rebuilds; on the first visit the index is -1
                // and becomes 0.
                int index = ui->comboFPS->currentIndex();
                if (index < 0 || index >= 2)
                    index = 0;
                ui->comboFPS->clear();
                ui->comboFPS->addItems({QStringLiteral("1080P10FPS"), QStringLiteral("1080P20FPS")});
                ui->comboFPS->setCurrentIndex(index);
                ui->labFPS->show();
                ui->comboFPS->show();
            } else {
                ui->labFPS->hide();
                ui->comboFPS->hide();
            }
        }
        {
            const QSignalBlocker blocker(ui->comboCameraList);
            // The index is read before clear, which resets it. When the IP list is empty, the
            // combo is left as it was.
            int index = ui->comboCameraList->currentIndex();
            if (!g_listNetCameraIp.isEmpty()) {
                ui->comboCameraList->clear();
                ui->comboCameraList->addItems(g_listNetCameraIp);
                if (index < 0 || index >= ui->comboCameraList->count())
                    index = 0;
                ui->comboCameraList->setCurrentIndex(index);
            }
        }
        ui->checkBoxFast->hide();
    } else {
        ui->btnSMB->hide();
        ui->labFPS->hide();
        ui->comboFPS->hide();
        ui->checkBoxFast->show();
        if (auto* usb = qobject_cast<UVCCamera*>(camera)) {
            // Blocked so that matching the box to the camera's size does not start a Fast Mode
            // sequence.
            const QSignalBlocker blocker(ui->checkBoxFast);
            ui->checkBoxFast->setChecked(usb->m_nResolutionIndex != 0);
        }
        // One-size models.
        if (typeName == QLatin1String("UVCCamera_Q31") || typeName == QLatin1String("UVCCamera_Q57"))
            ui->checkBoxFast->hide();
    }
    // The camera list is not offered: its row shows only before the first camera.
    ui->labCameraList->hide();
    ui->comboCameraList->hide();
}

void OtherSet::comboIndexChanged(int index)
{
    writeSetting(fileName(), QStringLiteral("language"), index);
    MessagePassing::instance()->setLanguage(index);
}

void OtherSet::changeLanguageSLOT(int language)
{
    applyTexts(this, m_mapText, language);
    TextFit::fitTexts(this);
}

// Fast Mode: stop and pause the USB capture, set the size after 200 ms, play
// after 400 ms, answer after 600 ms, give the box back after 800 ms.
void OtherSet::checkBoxFastToggled(bool)
{
    // A toggle during a sequence only marks a rerun; the box's checked state is read again when
    // the rerun starts.
    if (m_bFastRunning) {
        m_bFastRerun = true;
        return;
    }
    auto* usb = qobject_cast<UVCCamera*>(MessagePassing::instance()->camera());
    // With no USB camera the stitching page's waiting requests are still answered, but with no
    // answer of this page's own.
    if (!usb) {
        endSequenceEarly();
        return;
    }
    m_bFastRunning = true;
    m_bFastRerun = false;
    // Bumping the generation makes a step-4 timer left over from an earlier sequence do nothing.
    ++m_nFastGeneration;
    ui->checkBoxFast->setEnabled(false);
    usb->stopCapture();
    usb->pause();
    QTimer::singleShot(kFastStepMs, Qt::PreciseTimer, this, &OtherSet::checkBoxFastDelay_1);
}

void OtherSet::checkBoxFastDelay_1()
{
    MessagePassing* hub = MessagePassing::instance();
    BaseCamera* camera = hub->camera();
    if (!camera) {
        endSequenceEarly();
        return;
    }
    // The box is read at this step rather than taken from the toggle's argument, so the latest
    // state wins: 1 for Fast Mode, 0 for the full size.
    const int resolution = ui->checkBoxFast->isChecked() ? 1 : 0;
    camera->setResolution(resolution);
    // Stored so that the constructor restores Fast Mode on the next start.
    writeSetting(fileName(), QStringLiteral("Resolution"), resolution);
    hub->emitForceSlider();
    hub->emitChangeResolution();
    QTimer::singleShot(kFastStepMs, Qt::PreciseTimer, this, &OtherSet::checkBoxFastDelay_2);
}

void OtherSet::checkBoxFastDelay_2()
{
    BaseCamera* camera = MessagePassing::instance()->camera();
    if (!camera) {
        endSequenceEarly();
        return;
    }
    camera->play();
    QTimer::singleShot(kFastStepMs, Qt::PreciseTimer, this, &OtherSet::checkBoxFastDelay_3);
}

void OtherSet::checkBoxFastDelay_3()
{
    // Cleared before the rerun check because checkBoxFastToggled returns early while a sequence is
    // marked running.
    m_bFastRunning = false;
    // The box changed (or a restart came) while this one ran: once more,
    // and the answers wait for that one.
    if (m_bFastRerun) {
        checkBoxFastToggled(ui->checkBoxFast->isChecked());
        return;
    }
    answerPending(true);
    // For example, generation 3 is captured; a toggle in the next 200 ms makes it 4, so this timer
    // skips step 4 and the newer sequence enables the box itself.
    const int generation = m_nFastGeneration;
    QTimer::singleShot(kFastStepMs, Qt::PreciseTimer, this, [this, generation] {
        if (generation == m_nFastGeneration && !m_bFastRunning)
            checkBoxFastDelay_4();
    });
}

void OtherSet::checkBoxFastDelay_4()
{
    // Not while recording: the size must not change under the recorder.
    if (!MessagePassing::instance()->videoState())
        ui->checkBoxFast->setEnabled(true);
}

void OtherSet::endSequenceEarly()
{
    m_bFastRunning = false;
    m_bFastRerun = false;
    answerPending(false);
}

// A waiting request is answered at once. Each waiting return gets its own answer 67 ms later, and
// with no returns waiting and no request, a sequence of its own still sends one. An early end
// (ownAnswer false) with nothing waiting sends nothing.
void OtherSet::answerPending(bool ownAnswer)
{
    MessagePassing* hub = MessagePassing::instance();
    const bool request = m_bFenBianPending;
    if (request) {
        m_bFenBianPending = false;
        hub->emitChangeFenBianLv1080pFinish();
    }
    // A sequence of its own (the operator's, a restart's) also ends with the
    // return's answer, on which the main widget fits the picture again.
    int answers = m_nReturnsPending;
    m_nReturnsPending = 0;
    if (answers == 0 && ownAnswer && !request)
        answers = 1;
    for (int i = 0; i < answers; ++i)
        QTimer::singleShot(kReturnAnswerMs, Qt::PreciseTimer, this, &OtherSet::changeFenBianLv1080pReturnDelay);
}

void OtherSet::changeFenBianLv1080pReturnDelay()
{
    MessagePassing::instance()->emitChangeFenBianLv1080pReturnFinish();
}

// Remembers whether Fast Mode was already on, so the later return knows whether to switch it back
// off.
void OtherSet::changeFenBianLv1080pSLOT()
{
    m_bFenBianPending = true;
    m_bFastBefore = ui->checkBoxFast->isChecked();
    // While a sequence runs, checking the box only marks a rerun. The request stays pending and
    // answerPending answers it at the end.
    if (m_bFastRunning) {
        // Answered at the end of the running sequence, at 1920 x 1080.
        if (!m_bFastBefore)
            ui->checkBoxFast->setChecked(true);
        return;
    }
    // Already at 1920 x 1080: the request is answered at once with no sequence.
    if (m_bFastBefore) {
        m_bFenBianPending = false;
        MessagePassing::instance()->emitChangeFenBianLv1080pFinish();
        return;
    }
    // The toggled signal starts a sequence, and its end answers the request.
    ui->checkBoxFast->setChecked(true);
}

void OtherSet::changeFenBianLv1080pReturnSLOT()
{
    // keep is true when the return changes nothing: Fast Mode was on before the request, or the
    // box is already unchecked.
    const bool keep = m_bFastBefore || !ui->checkBoxFast->isChecked();
    // Idle with nothing to undo: only the answer is sent, 67 ms later.
    if (!m_bFastRunning && keep) {
        QTimer::singleShot(kReturnAnswerMs, Qt::PreciseTimer, this, &OtherSet::changeFenBianLv1080pReturnDelay);
        return;
    }
    // Otherwise the return is counted and answered at the end of the running sequence. When the
    // box is unchecked, that is the sequence the unchecking starts or marks for a rerun.
    ++m_nReturnsPending;
    if (!keep)
        ui->checkBoxFast->setChecked(false);
}

void OtherSet::restartCameraSLOT()
{
    // A restart reruns the sequence with the box as it is; during a running sequence this only
    // marks a rerun.
    checkBoxFastToggled(ui->checkBoxFast->isChecked());
}

void OtherSet::setVideoStateSLOT(bool recording)
{
    // The frame-rate box stays disabled while its chain runs, even when recording stops.
    ui->comboFPS->setEnabled(!recording && !m_bFpsRunning);
    ui->comboCameraList->setEnabled(!recording);
    ui->checkBoxFast->setEnabled(!recording);
}

// Frame rate of the two network models: pause, set the network resolution
// after 500 ms, play after 1000 ms. The choice waits for the chain's end.
void OtherSet::comboFPSIndexChanged(int)
{
    BaseCamera* camera = MessagePassing::instance()->camera();
    // Any other camera ignores the choice; the combo stays enabled and nothing is paused.
    if (!camera || !camera->isNetCamera() || !hasFrameRateChoice(camera->typeName()))
        return;
    m_bFpsRunning = true;
    ui->comboFPS->setEnabled(false);
    camera->pause();
    QTimer::singleShot(kFpsStepMs, Qt::PreciseTimer, this, &OtherSet::comboFPSDelay_1);
}

void OtherSet::comboFPSDelay_1()
{
    BaseCamera* camera = MessagePassing::instance()->camera();
    if (!camera || !camera->isNetCamera()) {
        endFpsChain();
        return;
    }
    // The combo index is passed as the resolution: 0 for the 10 FPS item, 1 for the 20 FPS item.
    camera->setResolution(ui->comboFPS->currentIndex());
    QTimer::singleShot(kFpsStepMs, Qt::PreciseTimer, this, &OtherSet::comboFPSDelay_2);
}

void OtherSet::comboFPSDelay_2()
{
    MessagePassing* hub = MessagePassing::instance();
    BaseCamera* camera = hub->camera();
    if (camera && camera->isNetCamera()) {
        camera->play();
        hub->emitForceSlider();
    }
    // The chain ends even if the camera has gone, so the combo is not left disabled.
    endFpsChain();
}

void OtherSet::endFpsChain()
{
    m_bFpsRunning = false;
    // Enabled again only when not recording.
    ui->comboFPS->setEnabled(!MessagePassing::instance()->videoState());
}

void OtherSet::comboCameraListIndexChanged(int index)
{
    MessagePassing* hub = MessagePassing::instance();
    BaseCamera* previous = hub->camera();
    // A negative index, or one beyond the IP list, leaves the current camera untouched.
    if (!previous || index < 0 || index >= g_listNetCameraIp.size())
        return;
    qCDebug(lcZeltora) << g_listNetCameraIp.at(index);
    // The new camera is created under the same parent as the one it replaces.
    QObject* pictureArea = previous->parent();
    previous->pause();
    // The hub holds no camera while the new one is being created.
    hub->setCamera(nullptr);
    BaseCamera* next = createNetCamera(index, pictureArea);
    if (!next) {
        // The previous camera stays current and plays again.
        qCDebug(lcZeltora) << "error";
        hub->setCamera(previous);
        previous->play();
        return;
    }
    hub->setCamera(next);
    // Refreshes the rows for the new camera's type before the slider is forced.
    goIn();
    hub->emitForceSlider();
}

void OtherSet::btnSMBClick()
{
    auto* camera = qobject_cast<NetCamera*>(MessagePassing::instance()->camera());
    if (!camera)
        return;
    // Only a plain IPv4 address becomes the share's host.
    QHostAddress address;
    // setAddress fails on host names, and IPv6 addresses are refused here. The URL uses the smb
    // scheme with this address as host and /share as path.
    bool opened = address.setAddress(camera->m_strIp) && address.protocol() == QAbstractSocket::IPv4Protocol;
    if (opened) {
        QUrl url;
        url.setScheme(QStringLiteral("smb"));
        url.setHost(address.toString());
        url.setPath(QStringLiteral("/share"));
        // When set, the test opener's result takes the place of the desktop's.
        opened = urlOpener() ? urlOpener()(url) : QDesktopServices::openUrl(url);
    }
    if (opened)
        return;
    // A bad address and a failed open both show this one message, in the current language.
    QMessageBox box(QMessageBox::Information, QStringLiteral("Error"),
                    languageText(QStringLiteral("打开失败，没有找到 SMB 服务器！"),
                                 QStringLiteral("Open failed , no SMB server found!"),
                                 QStringLiteral("打開失敗，沒有找到 SMB 服務器！")),
                    QMessageBox::Ok);
    // exec blocks here until OK is pressed; application modality keeps the other windows from
    // taking input meanwhile.
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

#include "moc_OtherSet.cpp"
