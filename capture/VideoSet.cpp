/*
 * Builds the recording settings panel. The constructor scales the form and registers its
 * three-language texts. It then loads each row from the settings file and connects it, subscribes
 * to the hub's language and scanner signals, and applies the current language. A scanned code
 * starts a recording named after it in the hub's video folder. Nothing starts if a recording is
 * already running or there is no camera. The hub's recording state is set only when the camera
 * accepts the start.
 */
#include "VideoSet.h"
#include "DebugLog.h"
#include "ui_VideoSet.h"

#include "BaseCamera.h"
#include "ErrorBox.h"
#include "ImageFiles.h"
#include "MessagePassing.h"
#include "RecordRefusalBox.h"
#include "SettingsFile.h"
#include "TextFit.h"

#include <QDebug>

using namespace CapturePanel;

VideoSet::VideoSet(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::VideoSet)
{
    ui->setupUi(this);
    adaptToResolution();
    setTitleLines(ui->widgetLeft, ui->widgetRight);
    m_mapText.insert(QStringLiteral("labTitle"), {QStringLiteral("录像设置"), QStringLiteral("Video Setting"), QStringLiteral("錄像設置")});
    m_mapText.insert(QStringLiteral("labPath"),
                     {QStringLiteral("录像存储路径:"), QStringLiteral("Photo Path:"), QStringLiteral("錄像存儲路徑:")});
    addSharedRowTexts(m_mapText);

    MessagePassing* hub = MessagePassing::instance();
    // Each widget is loaded before it is connected: loading writes nothing
    // but the folder the hub repairs.
    SettingsFile settings(fileName());
    // The returned keeper is held in a member so that it lives exactly as long as the panel.
    m_pPrefixKeeper = setUpNameRows(this,
                                    {ui->rbtnAUTO, ui->rbtnHAND, ui->lineEditAuto, fileName(),
                                     QStringLiteral("video_"), QStringLiteral("20250101000000000")},
                                    settings);
    setUpScannerBox(ui->checkBoxGun, true, settings, fileName());
    ui->lineEditPath->setText(hub->videoPath(&settings));
    connectFolderRow(this, ui->btnPath, ui->lineEditPath, fileName(), QStringLiteral("videoPath"));

    connect(hub, &MessagePassing::changeLanguageSIGNAL, this, &VideoSet::changeLanguageSLOT);
    // After the tool bar's own receiver, which is built with the main widget:
    // a scan while recording stops it there and finds the flag set here.
    connect(hub, &MessagePassing::GunReturnVideoSIGNAL, this, &VideoSet::GunReturnVideoSLOT);
    // The connection above only delivers later changes, so the language already chosen is applied
    // once here.
    changeLanguageSLOT(hub->language());
}

VideoSet::~VideoSet()
{
    delete ui;
}

void VideoSet::adaptToResolution()
{
    adaptPanel(this, ui->widgetTitle, {ui->widget_1, ui->widget_3});
}

void VideoSet::GunReturnVideoSLOT(QString code)
{
    MessagePassing* hub = MessagePassing::instance();
    // While a recording runs, a scan starts nothing new here.
    if (hub->videoState())
        return;
    BaseCamera* camera = hub->camera();
    if (!camera)
        return;
    // The settings are read again at each scan, so a folder chosen after the panel was built is
    // used.
    SettingsFile settings(fileName());
    const QString folder = hub->videoPath(&settings);
    const QString name = uniqueFileName(folder + QStringLiteral("/%1").arg(code), QStringLiteral(".mp4"));
    qCDebug(lcZeltora) << "GunReturnVideoSLOT" << name;
    // The hub's state turns on only when the camera really started; on refusal the box names the
    // file with ".mp4" appended.
    if (camera->startRecord(name)) {
        hub->setVideoState(true);
        return;
    }
    showRecordRefusalBox(camera, name + QStringLiteral(".mp4"));
}

void VideoSet::changeLanguageSLOT(int language)
{
    applyTexts(this, m_mapText, language);
    TextFit::fitTexts(this);
}

#include "moc_VideoSet.cpp"
