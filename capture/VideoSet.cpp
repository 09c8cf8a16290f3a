#include "VideoSet.h"
#include "DebugLog.h"
#include "ui_VideoSet.h"

#include "BaseCamera.h"
#include "ErrorBox.h"
#include "ImageFiles.h"
#include "MessagePassing.h"
#include "SettingsFile.h"
#include "TextFit.h"

#include <QDebug>
#include <QMessageBox>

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
    if (hub->videoState())
        return;
    BaseCamera* camera = hub->camera();
    if (!camera)
        return;
    SettingsFile settings(fileName());
    const QString folder = hub->videoPath(&settings);
    const QString name = uniqueFileName(folder + QStringLiteral("/%1").arg(code), QStringLiteral(".mp4"));
    qCDebug(lcZeltora) << "GunReturnVideoSLOT" << name;
    if (camera->startRecord(name)) {
        hub->setVideoState(true);
        return;
    }
    // A folder that cannot take the file is named with the system's reason;
    // the disk-space text is for too little room only.
    switch (camera->recordRefusalKind()) {
    case BaseCamera::RecordRefusal::Folder:
        showSaveFailedBox(nullptr, name + QStringLiteral(".mp4"), camera->recordRefusal());
        return;
    case BaseCamera::RecordRefusal::Busy:
        showErrorBox(nullptr, languageText(QStringLiteral("上一段录像仍在保存，请稍后再试。"),
                                           QStringLiteral("The last recording is still being saved, please try again in a moment."),
                                           QStringLiteral("上一段錄像仍在保存，請稍後再試。")));
        return;
    case BaseCamera::RecordRefusal::NoRecorder:
        showErrorBox(nullptr, languageText(QStringLiteral("此相机无法录像！"), QStringLiteral("This camera cannot record!"),
                                           QStringLiteral("此相機無法錄像！")));
        return;
    case BaseCamera::RecordRefusal::NoRoom:
        break;
    }
    QMessageBox box(QMessageBox::Information, QStringLiteral("Error"),
                    languageText(QStringLiteral("磁盘空间不足！"), QStringLiteral("not enough disk space!"),
                                 QStringLiteral("磁盤空間不足！")),
                    QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

void VideoSet::changeLanguageSLOT(int language)
{
    applyTexts(this, m_mapText, language);
    TextFit::fitTexts(this);
}

#include "moc_VideoSet.cpp"
