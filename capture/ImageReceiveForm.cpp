/*
 * Builds the file-receiving page: it scales its widgets to the screen, fills a three-language text
 * table, loads the receive folder from the page's settings file and wires the three buttons and
 * the hub's language signal. The link state m_nLinkState (0, 1 or 2) selects which "labState_N"
 * text the state label shows. Every handler that changes the state calls changeLanguageSLOT
 * afterwards, so the label is rebuilt. Verify and Close take turns being enabled: Verify is
 * disabled only after receiving has started, and Close enables it again.
 */
#include "ImageReceiveForm.h"
#include "ui_ImageReceiveForm.h"

#include "BaseCamera.h"
#include "MessagePassing.h"
#include "SettingsFile.h"
#include "TextFit.h"

using namespace CapturePanel;

ImageReceiveForm::ImageReceiveForm(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::ImageReceiveForm)
{
    ui->setupUi(this);
    adaptToResolution();
    setTitleLines(ui->widgetLeft, ui->widgetRight);

    // Each entry is keyed by a widget's object name and holds its simplified Chinese, English and
    // traditional Chinese texts in that order; textAt picks one by the language value.
    auto add = [this](const char* name, const char* zh, const char* en, const char* tw) {
        m_mapText.insert(QString::fromLatin1(name), {QString::fromUtf8(zh), QString::fromUtf8(en), QString::fromUtf8(tw)});
    };
    add("labTitle", "文件接收", "Files receiving", "文件接收");
    add("label_2", "相机端拍照图片接收路径:", "Receiving path by camera:", "相機端拍照圖片接收路徑:");
    add("btnPath", "选择", "Select", "選擇");
    add("btnYZ", "验证", "Verify", "驗證");
    // The three labState keys are not widget names: changeLanguageSLOT builds them from
    // m_nLinkState and shows them on labState.
    add("labState_0", "未连接", "Not connect", "未連接");
    add("labState_1", "连接正常", "Connect normal", "連接正常");
    add("labState_2", "连接异常", "Connect error", "連接異常");
    add("btnCloseLink", "关闭传输", "Close", "關閉傳輸");

    MessagePassing* hub = MessagePassing::instance();
    {
        // The SettingsFile lives only in this block, so it is closed as soon as the stored folder
        // has been read.
        SettingsFile settings(fileName());
        ui->lineEditPath->setText(hub->imgPath(&settings));
    }
    connect(ui->btnPath, &QToolButton::clicked, this, &ImageReceiveForm::btnPathClick);
    connect(ui->btnYZ, &QPushButton::clicked, this, &ImageReceiveForm::btnYZClick);
    connect(ui->btnCloseLink, &QPushButton::clicked, this, &ImageReceiveForm::btnCloseLinkClick);
    connect(hub, &MessagePassing::changeLanguageSIGNAL, this, &ImageReceiveForm::changeLanguageSLOT);
    // The signal only covers later changes, so the current language is applied once here.
    changeLanguageSLOT(hub->language());
    ui->btnYZ->setEnabled(true);
    // Nothing is being received yet, so there is nothing to close.
    ui->btnCloseLink->setEnabled(false);
}

ImageReceiveForm::~ImageReceiveForm()
{
    delete ui;
}

void ImageReceiveForm::adaptToResolution()
{
    scaleGeometry(this);
    ui->widgetTitle->setMaximumHeight(scaled(ui->widgetTitle->maximumHeight()));
    // Only widgets inside widgetContent get their geometry scaled; the title only has its height
    // limits scaled.
    for (QWidget* w : ui->widgetContent->findChildren<QWidget*>())
        scaleGeometry(w);
    scaleLayouts(this);
    ui->labTitle->setMinimumHeight(scaled(ui->labTitle->minimumHeight()));
    ui->labTitle->setMaximumHeight(scaled(ui->labTitle->maximumHeight()));

    MessagePassing* hub = MessagePassing::instance();
    for (QLineEdit* w : findChildren<QLineEdit*>()) {
        w->setStyleSheet(hub->lineEditStyle());
        scaleLimits(w);
    }
    for (QToolButton* w : findChildren<QToolButton*>()) {
        w->setStyleSheet(hub->toolButtonStyle());
        scaleLimits(w);
    }
    for (QPushButton* w : findChildren<QPushButton*>()) {
        w->setStyleSheet(hub->pushButtonStyle());
        scaleLimits(w);
    }
}

void ImageReceiveForm::changeLanguageSLOT(int language)
{
    // labState is left out because its key depends on the link state. A name with no widget gives
    // null, which both casts reject, so it is skipped.
    for (const char* name : {"labTitle", "label_2", "btnPath", "btnYZ", "btnCloseLink"}) {
        const QString key = QString::fromLatin1(name);
        QWidget* w = findChild<QWidget*>(key);
        const QString text = textAt(m_mapText, key, language);
        if (auto* label = qobject_cast<QLabel*>(w))
            label->setText(text);
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            button->setText(text);
    }
    // For example, m_nLinkState 2 gives the key "labState_2", which is the connection-error text.
    ui->labState->setText(textAt(m_mapText, QStringLiteral("labState_%1").arg(m_nLinkState), language));
    TextFit::fitTexts(this);
}

void ImageReceiveForm::btnPathClick()
{
    const QString folder = chooseFolder(this);
    if (folder.isEmpty())
        return;
    // A transfer already running keeps the folder it was started with.
    ui->lineEditPath->setText(folder);
    // Written under the same key and file that the constructor reads through imgPath.
    writeSetting(fileName(), QStringLiteral("imgPath"), folder);
}

void ImageReceiveForm::btnYZClick()
{
    const QString folder = ui->lineEditPath->text();
    BaseCamera* camera = MessagePassing::instance()->camera();
    // Having no camera counts as a failure. The buttons stay as they were, so Verify can be
    // pressed again.
    if (camera && camera->startReceiveFile(folder)) {
        m_nLinkState = 1;
        ui->btnYZ->setEnabled(false);
        ui->btnCloseLink->setEnabled(true);
    } else {
        m_nLinkState = 2;
    }
    changeLanguageSLOT(MessagePassing::instance()->language());
}

void ImageReceiveForm::btnCloseLinkClick()
{
    // The page returns to state 0 and to Verify even when there is no camera to stop.
    if (BaseCamera* camera = MessagePassing::instance()->camera())
        camera->stopReceiveFile();
    ui->btnYZ->setEnabled(true);
    ui->btnCloseLink->setEnabled(false);
    m_nLinkState = 0;
    changeLanguageSLOT(MessagePassing::instance()->language());
}

#include "moc_ImageReceiveForm.cpp"
