#include "VideoSet.h"
#include "ui_VideoSet.h"

#include "BaseCamera.h"
#include "ErrorBox.h"
#include "ImageFiles.h"
#include "MessagePassing.h"
#include "SettingsFile.h"

#include <QDebug>
#include <QEvent>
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
    m_mapText.insert(QStringLiteral("rbtnAUTO"), {QStringLiteral("自动命名"), QStringLiteral("Auto"), QStringLiteral("自動命名")});
    m_mapText.insert(QStringLiteral("rbtnHAND"), {QStringLiteral("手动命名"), QStringLiteral("Manual"), QStringLiteral("手動命名")});
    m_mapText.insert(QStringLiteral("labPath"),
                     {QStringLiteral("录像存储路径:"), QStringLiteral("Photo Path:"), QStringLiteral("錄像存儲路徑:")});
    m_mapText.insert(QStringLiteral("btnPath"), {QStringLiteral("选择"), QStringLiteral("Select"), QStringLiteral("選擇")});
    m_mapText.insert(QStringLiteral("checkBoxGun"),
                     {QStringLiteral("扫码枪模式"), QStringLiteral("Gun Mode"), QStringLiteral("掃碼槍模式")});

    MessagePassing* hub = MessagePassing::instance();
    // Each widget is loaded before it is connected: loading writes nothing
    // but the folder the hub repairs.
    SettingsFile settings(fileName());
    const bool autoName = readBool(settings, QStringLiteral("isAutoName"), true);
    ui->rbtnAUTO->setChecked(autoName);
    ui->rbtnHAND->setChecked(!autoName);
    ui->lineEditAuto->setEnabled(autoName);
    connect(ui->rbtnAUTO, &QRadioButton::toggled, this, &VideoSet::rbtnAUTOToggle);

    ui->lineEditAuto->setText(readText(settings, QStringLiteral("autoNameBegin"), QStringLiteral("video_")));
    ui->lineEditAuto->installEventFilter(this);

    if (readBool(settings, QStringLiteral("isGunMode"), false)) {
        ui->checkBoxGun->setChecked(true);
        hub->setGunMode(2);
    }
    connect(ui->checkBoxGun, &QCheckBox::toggled, this, &VideoSet::checkBoxGunToggle);

    ui->lineEditPath->setText(hub->videoPath(&settings));

    connect(ui->btnPath, &QToolButton::clicked, this, &VideoSet::btnPathClick);
    connect(hub, &MessagePassing::changeLanguageSIGNAL, this, &VideoSet::changeLanguageSLOT);
    connect(hub, &MessagePassing::checkBoxGunToggleSIGNAL, this, &VideoSet::checkBoxGunToggleSLOT);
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
    scaleGeometry(this);
    ui->widgetTitle->setMaximumHeight(scaled(ui->widgetTitle->maximumHeight()));
    for (QWidget* row : {ui->widget_1, ui->widget_3}) {
        row->setMinimumHeight(scaled(row->minimumHeight()));
        scaleGeometry(row);
        for (QWidget* child : row->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            scaleGeometry(child);
    }
    scaleLayouts(this);

    MessagePassing* hub = MessagePassing::instance();
    for (QRadioButton* w : findChildren<QRadioButton*>())
        w->setStyleSheet(hub->radioButtonStyle());
    for (QCheckBox* w : findChildren<QCheckBox*>())
        w->setStyleSheet(hub->checkBoxStyle());
    for (QLineEdit* w : findChildren<QLineEdit*>()) {
        w->setStyleSheet(hub->lineEditStyle());
        scaleLimits(w);
    }
    for (QToolButton* w : findChildren<QToolButton*>()) {
        w->setStyleSheet(hub->toolButtonStyle());
        scaleLimits(w);
    }
}

void VideoSet::rbtnAUTOToggle(bool on)
{
    ui->lineEditAuto->setEnabled(on);
    writeSetting(fileName(), QStringLiteral("isAutoName"), on);
}

bool VideoSet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->lineEditAuto && event->type() == QEvent::FocusOut && ui->lineEditAuto->isEnabled()) {
        const QString prefix = ui->lineEditAuto->text();
        // As typed, untrimmed; a prefix that would not make a plain file name
        // is not kept, and the field goes back to the one in use.
        if (!prefix.isEmpty() && isPlainFileName(prefix + QStringLiteral("20250101000000000")))
            writeSetting(fileName(), QStringLiteral("autoNameBegin"), prefix);
        else if (!prefix.isEmpty())
            ui->lineEditAuto->setText(readText(SettingsFile(fileName()), QStringLiteral("autoNameBegin"),
                                               QStringLiteral("video_")));
    }
    return QWidget::eventFilter(watched, event);
}

void VideoSet::btnPathClick()
{
    const QString folder = chooseFolder(this);
    if (folder.isEmpty())
        return;
    ui->lineEditPath->setText(folder);
    writeSetting(fileName(), QStringLiteral("videoPath"), folder);
}

void VideoSet::checkBoxGunToggle(bool on)
{
    MessagePassing* hub = MessagePassing::instance();
    writeSetting(fileName(), QStringLiteral("isGunMode"), on);
    if (on) {
        hub->setGunMode(2);
        hub->emitCheckBoxGunToggle(true);
    } else {
        hub->setGunMode(0);
    }
}

void VideoSet::checkBoxGunToggleSLOT(bool videoScannerOn)
{
    if (videoScannerOn)
        return;
    writeSetting(fileName(), QStringLiteral("isGunMode"), false);
    const QSignalBlocker blocker(ui->checkBoxGun);
    ui->checkBoxGun->setChecked(false);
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
    qDebug() << "GunReturnVideoSLOT" << name;
    if (camera->startRecord(name)) {
        hub->setVideoState(true);
        return;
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
}
