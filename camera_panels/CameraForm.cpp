#include "CameraForm.h"
#include "DebugLog.h"
#include "ui_CameraForm.h"

#include "BaseCamera.h"
#include "ErrorBox.h"
#include "Globals.h"
#include "ImageFiles.h"
#include "MessagePassing.h"
#include "RecordRefusalBox.h"
#include "SettingsFile.h"

#include <QDateTime>
#include <QDebug>
#include <QEvent>
#include <QIcon>
#include <QInputDialog>
#include <QSettings>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>

namespace {

const char* const kSnapSettings = "./CameraSet.ini";
const char* const kVideoSettings = "./VideoSet.ini";
const char* const kStampFormat = "yyyyMMddhhmmsszzz";

int scaledRound(int value) { return qRound(float(value * g_nResolutionType) * 0.1f); }
int scaledTrunc(int value) { return int(float(value * g_nResolutionType) * 0.1f); }

// Settings files are edited by hand: a value that is not what its key holds
// (besides the unreadable ones SettingsFile already drops) reads as the key's default.
bool readBool(const QSettings& settings, const QString& key, bool fallback)
{
    const QVariant value = settings.value(key);
    if (value.type() == QVariant::Bool)
        return value.toBool();
    const QString text = value.toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("0"))
        return false;
    return fallback;
}

int readInt(const QSettings& settings, const QString& key, int fallback, int lowest, int highest)
{
    bool ok = false;
    const int value = settings.value(key).toString().trimmed().toInt(&ok);
    return ok && value >= lowest && value <= highest ? value : fallback;
}

// A name prefix that would leave the folder, or not make a file name, is
// taken as missing.
QString readPrefix(const QSettings& settings, const QString& key, const QString& fallback, const QString& stamp)
{
    const QVariant value = settings.value(key);
    if (value.type() != QVariant::String && value.isValid())
        return fallback;
    const QString prefix = value.isValid() ? value.toString() : fallback;
    return isPlainFileName(prefix + stamp) ? prefix : fallback;
}

} // namespace

CameraForm::CameraForm(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::CameraForm)
{
    ui->setupUi(this);
    adaptToResolution();
    initHoverText();

    for (QToolButton* button : {ui->btnPlay, ui->btnPause, ui->btnCamera, ui->btnVideo, ui->btnVideoStop, ui->btnAWB,
                                ui->btnAE}) {
        button->setText(QString());
        button->setAutoRaise(true);
        button->setIconSize(button->size());
        button->setIcon(QIcon(
            QStringLiteral(":/res/CameraForm/%1_%2.png").arg(button->objectName()).arg(g_nResolutionType)));
        button->installEventFilter(this);
    }
    ui->btnPlay->hide();
    ui->btnVideoStop->hide();

    connect(ui->btnPlay, &QToolButton::clicked, this, &CameraForm::btnPlayClick);
    connect(ui->btnPause, &QToolButton::clicked, this, &CameraForm::btnPauseClick);
    connect(ui->btnCamera, &QToolButton::clicked, this, &CameraForm::btnCameraClick);
    connect(ui->btnVideo, &QToolButton::clicked, this, &CameraForm::btnVideoClick);
    connect(ui->btnVideoStop, &QToolButton::clicked, this, &CameraForm::btnVideoStopClick);
    connect(ui->btnAWB, &QToolButton::clicked, this, &CameraForm::btnAWBClick);
    connect(ui->btnAE, &QToolButton::clicked, this, &CameraForm::btnAEClick);
    ui->btnAE->setCheckable(true);

    // Built before any camera and so before the recording settings panel: a
    // scanned code reaches GunReturnVideoSLOT first, which the toggling of a
    // recording by one scan relies on.
    MessagePassing* hub = MessagePassing::instance();
    connect(hub, &MessagePassing::changeLanguageSIGNAL, this, &CameraForm::changeLanguageSLOT);
    connect(hub, &MessagePassing::setVideoStateSIGNAL, this, &CameraForm::setVideoStateSLOT);
    connect(hub, &MessagePassing::stopVideoSIGNAL, this, &CameraForm::stopVideoSLOT);
    connect(hub, &MessagePassing::snapCtrlQSIGNAL, this, &CameraForm::snapCtrlQSLOT);
    connect(hub, &MessagePassing::setEditImageSIGNAL, this, &CameraForm::setEditImageSLOT);
    connect(hub, &MessagePassing::addIconCameraSIGNAL, this, &CameraForm::addIconCameraSLOT);
    connect(hub, &MessagePassing::removeIconCameraSIGNAL, this, &CameraForm::removeIconCameraSLOT);
    connect(hub, &MessagePassing::addIconAWBSIGNAL, this, &CameraForm::addIconAWBSLOT);
    connect(hub, &MessagePassing::removeIconAWBSIGNAL, this, &CameraForm::removeIconAWBSLOT);
    connect(hub, &MessagePassing::setIsCameraModeSIGNAL, this, &CameraForm::setIsCameraModeSLOT);
    connect(hub, &MessagePassing::GunReturnVideoSIGNAL, this, &CameraForm::GunReturnVideoSLOT);
    connect(hub, &MessagePassing::videoOpenFailedSIGNAL, this, &CameraForm::videoOpenFailedSLOT);

    m_listTimeColor << QColor(Qt::red) << QColor(Qt::blue) << QColor(Qt::green) << QColor(Qt::yellow)
                    << QColor(Qt::cyan) << QColor(Qt::magenta) << QColor(Qt::black) << QColor(Qt::lightGray);
}

CameraForm::~CameraForm()
{
    delete ui;
}

void CameraForm::adaptToResolution()
{
    resize(scaledRound(width()), scaledRound(height()));
    ui->widgetTop->setMinimumHeight(scaledTrunc(66));
    ui->widgetTop->setMaximumHeight(scaledTrunc(66));
    for (QToolButton* button : ui->widgetTop->findChildren<QToolButton*>()) {
        button->resize(scaledRound(button->width()), scaledRound(button->height()));
        button->move(scaledRound(button->x()), scaledRound(button->y()));
    }
}

void CameraForm::initHoverText()
{
    m_mapHoverText.insert(QStringLiteral("btnPlay"), {QStringLiteral("开始预览"), QStringLiteral("Play"), QStringLiteral("開始預覽")});
    m_mapHoverText.insert(QStringLiteral("btnPause"), {QStringLiteral("暂停预览"), QStringLiteral("Pasue"), QStringLiteral("暫停預覽")});
    m_mapHoverText.insert(QStringLiteral("btnCamera"),
                          {QStringLiteral("拍照(Ctrl+Q)"), QStringLiteral("Snap(Ctrl+Q)"), QStringLiteral("拍照(Ctrl+Q)")});
    m_mapHoverText.insert(QStringLiteral("btnVideo"), {QStringLiteral("开始录像"), QStringLiteral("Recording"), QStringLiteral("開始錄像")});
    m_mapHoverText.insert(QStringLiteral("btnVideoStop"),
                          {QStringLiteral("停止录像"), QStringLiteral("Recording Stop"), QStringLiteral("停止錄像")});
    m_mapHoverText.insert(QStringLiteral("btnAWB"), {QStringLiteral("白平衡"), QStringLiteral("AWB"), QStringLiteral("白平衡")});
    m_mapHoverText.insert(QStringLiteral("btnAE"), {QStringLiteral("自动曝光"), QStringLiteral("AE"), QStringLiteral("自動曝光")});
}

bool CameraForm::eventFilter(QObject* watched, QEvent* event)
{
    auto* button = qobject_cast<QWidget*>(watched);
    if (button && m_mapHoverText.contains(button->objectName())) {
        // The language is read at each hover, so a change shows at the next one.
        const QStringList texts = m_mapHoverText.value(button->objectName());
        const int language = MessagePassing::instance()->language();
        const QString text = language >= 0 && language < texts.size() ? texts.at(language) : QString();
        switch (event->type()) {
        case QEvent::Enter:
        case QEvent::MouseButtonRelease:
            MessagePassing::instance()->emitBewriteTextUpdate(true, button->mapToGlobal(QPoint(button->width() / 2, 0)),
                                                              text);
            break;
        case QEvent::Leave:
            MessagePassing::instance()->emitBewriteTextUpdate(false, QPoint(0, 0), QString());
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CameraForm::syncAEState()
{
    BaseCamera* camera = MessagePassing::instance()->camera();
    if (!camera || !camera->isAutoExposure())
        return;
    const QSignalBlocker blocker(ui->btnAE);
    ui->btnAE->setChecked(true);
    MessagePassing::instance()->setAEState(true);
}

void CameraForm::btnPlayClick()
{
    ui->btnPlay->hide();
    ui->btnPause->show();
    MessagePassing* hub = MessagePassing::instance();
    if (BaseCamera* camera = hub->camera())
        camera->play();
    hub->setIsCameraMode(true);
    hub->emitPaintAF();
}

void CameraForm::btnPauseClick()
{
    ui->btnPlay->show();
    ui->btnPause->hide();
    if (BaseCamera* camera = MessagePassing::instance()->camera())
        camera->pause();
}

void CameraForm::btnCameraClick()
{
    MessagePassing* hub = MessagePassing::instance();
    BaseCamera* camera = hub->camera();
    if (!camera)
        return;
    SettingsFile settings{QString::fromLatin1(kSnapSettings)};
    const QString folder = hub->imgPath(&settings);
    const QString stamp = QDateTime::currentDateTime().toString(QLatin1String(kStampFormat));
    const QString prefix = readPrefix(settings, QStringLiteral("autoNameBegin"), QStringLiteral("img_"), stamp);
    const QString name =
        uniqueFileName(folder + QStringLiteral("/%1%2").arg(prefix, stamp), QLatin1Char('.') + hub->m_strImgType);

    const int type = readBool(settings, QStringLiteral("isSnapPC"), true) ? 0 : 1;
    const bool autoName = readBool(settings, QStringLiteral("isAutoName"), true);
    const bool timeSign = readBool(settings, QStringLiteral("isTimeSign"), false);
    const QColor colour = m_listTimeColor.at(readInt(settings, QStringLiteral("timeColorIndex"), 0, 0, 7));
    const int timePos = readInt(settings, QStringLiteral("timePosIndex"), 0, 0, 3);
    const int imgSize = readInt(settings, QStringLiteral("imgSize"), 1, 0, 2);

    // Marks the button busy until the writer is done, so neither a click nor
    // Ctrl+Q starts a second snapshot meanwhile.
    hub->emitAddIconCamera();
    camera->snap(name, type, autoName, timeSign, colour, timePos, imgSize);
}

void CameraForm::addIconCameraSLOT()
{
    const QSignalBlocker blocker(ui->btnCamera);
    ui->btnCamera->setCheckable(true);
    ui->btnCamera->setChecked(true);
    ui->btnCamera->setEnabled(false);
}

void CameraForm::removeIconCameraSLOT()
{
    const QSignalBlocker blocker(ui->btnCamera);
    ui->btnCamera->setCheckable(false);
    ui->btnCamera->setEnabled(true);
}

void CameraForm::btnVideoClick()
{
    MessagePassing* hub = MessagePassing::instance();
    if (!hub->camera())
        return;
    SettingsFile settings{QString::fromLatin1(kVideoSettings)};
    const bool autoName = readBool(settings, QStringLiteral("isAutoName"), true);
    const QString folder = hub->videoPath(&settings);
    const QString stamp = QDateTime::currentDateTime().toString(QLatin1String(kStampFormat));
    const QString prefix = readPrefix(settings, QStringLiteral("autoNameBegin"), QStringLiteral("video_"), stamp);

    QString fileName = prefix + stamp;
    if (!autoName && !askVideoName(fileName, &fileName))
        return;
    // The dialog ran an event loop: the camera may have gone meanwhile.
    BaseCamera* camera = hub->camera();
    if (!camera)
        return;
    QString name = folder + QLatin1Char('/') + fileName;
    qCDebug(lcZeltora) << "btnVideoClick" << name;
    name = uniqueFileName(name, QStringLiteral(".mp4"));

    // The recorder starts at the camera's next frame: a paused view would
    // never deliver one, so the view goes live first, as Play does.
    if (!ui->btnPlay->isHidden())
        btnPlayClick();
    if (camera->startRecord(name)) {
        hub->setVideoState(true);
        return;
    }
    showRecordRefusalBox(camera, name + QStringLiteral(".mp4"));
}

bool CameraForm::askVideoName(const QString& proposal, QString* name)
{
    QInputDialog dialog;
    dialog.setWindowTitle(QString());
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextEchoMode(QLineEdit::Normal);
    dialog.setLabelText(languageText(QStringLiteral("请输入录像名字："), QStringLiteral("Please input video Name："),
                                     QStringLiteral("請輸入錄像名字：")));
    dialog.setTextValue(proposal);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QString text = dialog.textValue();
    if (text.isEmpty())
        return false;
    // One file inside the video folder, never a path out of it.
    if (!isPlainFileName(text)) {
        showErrorBox(nullptr, languageText(QStringLiteral("名字不能作为文件名！"),
                                           QStringLiteral("The name cannot be used as a file name!"),
                                           QStringLiteral("名字不能作為文件名！")));
        return false;
    }
    *name = text;
    return true;
}

void CameraForm::btnVideoStopClick()
{
    {
        // Held down while the recording ends; the click itself unchecked it.
        const QSignalBlocker blocker(ui->btnVideoStop);
        ui->btnVideoStop->setChecked(true);
    }
    ui->btnVideoStop->setEnabled(false);
    qCDebug(lcZeltora) << "btnVideoStopClick";
    if (BaseCamera* camera = MessagePassing::instance()->camera())
        camera->stopRecord();
    // Qt makes shots of two seconds and more coarse; every step here is precise.
    QTimer::singleShot(kStopRecordMs, Qt::PreciseTimer, this, &CameraForm::btnVideoStopDelay);
}

void CameraForm::btnVideoStopDelay()
{
    MessagePassing::instance()->setVideoState(false);
}

void CameraForm::btnAWBClick()
{
    MessagePassing* hub = MessagePassing::instance();
    BaseCamera* camera = hub->camera();
    if (!camera)
        return;
    ui->btnAWB->setEnabled(false);
    hub->emitAddIconAWB();
    camera->doAWB();
    QTimer::singleShot(kAWBReleaseMs, Qt::PreciseTimer, this, &CameraForm::btnAWBClickDelay);
}

void CameraForm::addIconAWBSLOT()
{
    const QSignalBlocker blocker(ui->btnAWB);
    ui->btnAWB->setCheckable(true);
    ui->btnAWB->setChecked(true);
    ui->btnAWB->setEnabled(false);
}

void CameraForm::removeIconAWBSLOT()
{
    const QSignalBlocker blocker(ui->btnAWB);
    ui->btnAWB->setCheckable(false);
    ui->btnAWB->setEnabled(true);
}

void CameraForm::btnAWBClickDelay()
{
    ui->btnAWB->setEnabled(true);
    MessagePassing::instance()->emitRemoveIconAWB();
    QTimer::singleShot(kAWBSyncMs, Qt::PreciseTimer, this, &CameraForm::btnAWBClickDelay1);
}

void CameraForm::btnAWBClickDelay1()
{
    // The balanced gains, read back for the parameter panel.
    if (BaseCamera* camera = MessagePassing::instance()->camera())
        camera->syncRGBGain();
}

void CameraForm::btnAEClick()
{
    MessagePassing* hub = MessagePassing::instance();
    BaseCamera* camera = hub->camera();
    if (!camera)
        return;
    // The hub announces a switch-on before the camera switches, and a
    // switch-off only once the camera has switched.
    if (ui->btnAE->isChecked()) {
        hub->setAEState(true);
        camera->setAutoExposure(true);
    } else {
        camera->setAutoExposure(false);
        hub->setAEState(false);
    }
}

void CameraForm::changeLanguageSLOT(int)
{
    // No texts: hover hints read the language at each hover.
}

void CameraForm::setVideoStateSLOT(bool recording)
{
    if (recording) {
        ui->btnVideo->hide();
        ui->btnVideoStop->show();
        {
            const QSignalBlocker blocker(ui->btnVideoStop);
            ui->btnVideoStop->setCheckable(true);
            ui->btnVideoStop->setChecked(true);
        }
        for (QToolButton* button : {ui->btnPause, ui->btnPlay, ui->btnAWB, ui->btnAE})
            button->setEnabled(false);
        return;
    }
    ui->btnVideoStop->setEnabled(true);
    ui->btnVideo->show();
    ui->btnVideoStop->hide();
    for (QToolButton* button : {ui->btnPause, ui->btnPlay, ui->btnAWB, ui->btnAE})
        button->setEnabled(true);
}

void CameraForm::stopVideoSLOT()
{
    // The recorder's low-space request, in any view: the operator's own stop.
    if (!MessagePassing::instance()->videoState())
        return;
    // Said once, after the stop: a recording already being stopped (by the
    // operator, or by a request before) was not ended by this one.
    const bool ending = ui->btnVideoStop->isEnabled();
    btnVideoStopClick();
    if (ending)
        showLowSpaceBox();
}

void CameraForm::snapCtrlQSLOT()
{
    ui->btnCamera->click();
}

void CameraForm::setEditImageSLOT(QString)
{
    btnPauseClick();
    MessagePassing::instance()->setIsCameraMode(false);
    MessagePassing::instance()->emitPaintAF();
}

void CameraForm::setIsCameraModeSLOT(bool cameraMode)
{
    for (QToolButton* button : {ui->btnCamera, ui->btnVideo, ui->btnAWB, ui->btnAE})
        button->setEnabled(cameraMode);
    // A recording keeps its stop button over a still image: it must stay
    // stoppable while Play is disabled. One being stopped stays as it is.
    if (cameraMode || !MessagePassing::instance()->videoState())
        ui->btnVideoStop->setEnabled(cameraMode);
}

void CameraForm::GunReturnVideoSLOT(QString)
{
    // Runs before the recording settings panel's handler: a scan while
    // recording stops it, and the flag, still set for another second, keeps
    // that panel from starting a new one.
    if (MessagePassing::instance()->videoState())
        btnVideoStopClick();
}

void CameraForm::videoOpenFailedSLOT(QString file, QString reason)
{
    MessagePassing::instance()->setVideoState(false);
    showSaveFailedBox(nullptr, file, reason);
}

#include "moc_CameraForm.cpp"
