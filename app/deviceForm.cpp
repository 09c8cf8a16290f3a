/*
 * Builds the camera chooser. The constructor scales the form to the screen size class, sets its
 * texts in the current language and loads the info picture. setCameraList fills the combo box with
 * USB and network entries, putting the last-used one first. A click on Open saves the chosen text
 * to deviceForm.ini, opens the entry through the USB or network factory and makes it the hub's
 * current camera; 500 ms later newCameraParaForm is emitted. Each resize rescales the info picture
 * to the image area.
 */
#include "deviceForm.h"
#include "SettingsFile.h"

#include "AppFolder.h"
#include "Globals.h"
#include "ImageConvert.h"
#include "ImageFiles.h"
#include "LensForm.h"
#include "MessagePassing.h"
#include "NetCamera.h"
#include "NetCameras.h"
#include "TextFit.h"
#include "UVCCamera.h"
#include "UsbCameraFactory.h"
#include "ui_deviceForm.h"

#include <QComboBox>
#include <QDebug>
#include <QMessageBox>
#include <QTimer>
#include <QToolButton>

namespace {

// Delay between a camera becoming current and the request for its panels.
const int kPanelsDelayMs = 500;
// The settings file is relative to the working folder; its key holds the combo text of the last
// opened camera.
const char* const kSettingsFile = "./deviceForm.ini";
const char* const kLastCameraKey = "LastCameraName";

// Item data of a combo-box entry: the position in the USB list, or for a
// network camera -1 - its discovery index. Entries of the same text stay apart.
int netEntry(int discoveryIndex)
{
    // Discovery index 0 maps to -1 and index 2 to -3. btnOpenClick reverses this with -1 -
    // position, so any negative value marks a network entry.
    return -1 - discoveryIndex;
}

} // namespace

deviceForm::deviceForm(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::deviceForm)
{
    ui->setupUi(this);
    // Scales the designer sizes before any text is placed.
    scaleToResolution();

    m_mapLanguage.insert(QStringLiteral("labName"),
                         {QStringLiteral("相机："), QStringLiteral("Camera:"), QStringLiteral("相機：")});
    m_mapLanguage.insert(QStringLiteral("btnOpen"), {QStringLiteral("打开"), QStringLiteral("Open"), QStringLiteral("打開")});
    connect(ui->btnOpen, &QToolButton::clicked, this, &deviceForm::btnOpenClick);
    connect(MessagePassing::instance(), &MessagePassing::changeLanguageSIGNAL, this, &deviceForm::changeLanguageSLOT);
    // Applies the current language once now; later changes arrive through the hub's signal.
    changeLanguageSLOT(MessagePassing::instance()->language());

    ui->labImg->setText(QString());
    // If this gives a null pixmap, resizeEvent collapses the image area to zero height.
    m_pixInfo = QPixmap::fromImage(pixmapReady(readPictureFile(appFolder() + QStringLiteral("/help/companyInfo.png"))));
}

deviceForm::~deviceForm()
{
    delete ui;
}

void deviceForm::scaleToResolution()
{
    // g_nResolutionType counts tenths. At 12 every size is multiplied by 1.2, so a 30 px maximum
    // height becomes 36 and a margin of 9 becomes 10 after truncation.
    const int g = g_nResolutionType;
    resize(qRound(width() * g * 0.1), qRound(height() * g * 0.1));
    const float k = g * 0.1f;
    MessagePassing* hub = MessagePassing::instance();
    for (QToolButton* b : findChildren<QToolButton*>()) {
        b->setMinimumHeight(int(b->minimumHeight() * k));
        b->setMaximumHeight(int(b->maximumHeight() * k));
        b->setStyleSheet(hub->toolButtonStyle());
    }
    for (QComboBox* c : findChildren<QComboBox*>()) {
        c->setMinimumHeight(int(c->minimumHeight() * k));
        c->setMaximumHeight(int(c->maximumHeight() * k));
        c->setStyleSheet(hub->comboBoxStyle());
    }
    for (QLayout* l : findChildren<QLayout*>()) {
        const QMargins m = l->contentsMargins();
        l->setContentsMargins(int(m.left() * k), int(m.top() * k), int(m.right() * k), int(m.bottom() * k));
        l->setSpacing(int(l->spacing() * k));
    }
}

void deviceForm::changeLanguageSLOT(int index)
{
    // Only 0, 1 and 2 select one of the three texts; any other value leaves the texts as they are.
    if (index < 0 || index > 2)
        return;
    // The lookup uses the object name, which matches the keys inserted in the constructor.
    ui->labName->setText(m_mapLanguage.value(ui->labName->objectName()).value(index));
    ui->btnOpen->setText(m_mapLanguage.value(ui->btnOpen->objectName()).value(index));
    TextFit::fitTexts(this);
}

void deviceForm::setCameraList(const QStringList& names, const QList<int>& indexes, QObject* cameraParent)
{
    m_listCameraName = names;
    m_listCameraIndex = indexes;
    // A name without its index cannot be opened: keep the pairs only.
    while (m_listCameraIndex.size() < m_listCameraName.size())
        m_listCameraName.removeLast();
    m_pCameraParent = cameraParent;

    QStringList entries = m_listCameraName;
    QList<int> data;
    // USB entries carry 0..n-1, their shared position in m_listCameraName and m_listCameraIndex.
    for (int i = 0; i < m_listCameraName.size(); ++i)
        data << i;
    for (int i = 0; i < g_listNetCameraName.size(); ++i) {
        entries << g_listNetCameraName.at(i);
        data << netEntry(i);
    }

    const SettingsFile settings{QLatin1String(kSettingsFile)};
    const QString last = settings.value(QLatin1String(kLastCameraKey)).toString();
    // at is -1 when no name was saved or the name is no longer listed, and 0 when it is first
    // already. Texts and data move together: with USB A and B and network N saved last, the
    // entries become N, A, B with data -1, 0, 1. With duplicate texts, the first match moves.
    const int at = last.isEmpty() ? -1 : entries.indexOf(last);
    if (at > 0) {
        entries.move(at, 0);
        data.move(at, 0);
    }

    // Items are appended after any that are already present.
    for (int i = 0; i < entries.size(); ++i)
        ui->comboBox->insertItem(ui->comboBox->count(), entries.at(i), data.at(i));
}

void deviceForm::btnOpenClick()
{
    // With nothing listed, the click is ignored and the button stays enabled.
    if (m_listCameraName.isEmpty() && g_listNetCameraName.isEmpty())
        return;
    // Disabled before anything is opened, so a second click cannot open another camera.
    ui->btnOpen->setEnabled(false);

    const QString text = ui->comboBox->currentText();
    SettingsFile settings{QLatin1String(kSettingsFile)};
    // The text is saved before opening, so it is remembered even if the camera then fails.
    settings.setValue(QLatin1String(kLastCameraKey), text);
    settings.sync();
    // A failed write only logs a warning; the opening continues.
    if (settings.status() != QSettings::NoError)
        qWarning() << "[Camera] cannot write" << kSettingsFile << settings.writeError();

    const QVariant entry = ui->comboBox->currentData();
    if (!entry.isValid())
        return;
    const int position = entry.toInt();
    if (position < 0) {
        // A null result leaves no camera current, and no panels are requested.
        BaseCamera* camera = createNetCamera(-1 - position, m_pCameraParent);
        if (!camera)
            return;
        MessagePassing::instance()->setCamera(camera);
    } else if (!openUsbCamera(position)) {
        return;
    }
    // Reached only after a camera became current.
    QTimer::singleShot(kPanelsDelayMs, this, &deviceForm::oneSecondDelay);
}

bool deviceForm::openUsbCamera(int position)
{
    // An out-of-range position opens nothing and makes no camera current.
    if (position >= m_listCameraName.size())
        return false;
    const QString designation = m_listCameraName.at(position);
    const int captureIndex = m_listCameraIndex.at(position);
    // Null when the designation has no capture modes.
    UVCCamera* camera = createUsbCamera(designation, captureIndex, m_pCameraParent);
    if (!camera) {
        showError("不支持的相机型号：%1", "Unsupported camera model: %1", "不支持的相機型號：%1", designation);
        return false;
    }
    // The camera becomes current before capture starts. A device that did not open only shows an
    // error and still returns true, so the panels follow.
    MessagePassing::instance()->setCamera(camera);
    camera->startCapture();
    if (!camera->capture() || !camera->capture()->isOpened())
        showError("相机打开失败：%1", "The camera could not be opened: %1", "相機打開失敗：%1", designation);
    // Only this designation gets the lens panel.
    if (designation == QLatin1String("Q71LZ"))
        addLensForm();
    return true;
}

void deviceForm::showError(const char* zh, const char* en, const char* tw, const QString& arg) const
{
    const int language = MessagePassing::instance()->language();
    // Language 1 picks the second text, 2 the third, and any other value the first; %1 is replaced
    // by arg.
    const char* text = language == 1 ? en : language == 2 ? tw : zh;
    QMessageBox::critical(nullptr, QStringLiteral("Error"), QString::fromUtf8(text).arg(arg));
}

void deviceForm::oneSecondDelay()
{
    // Runs once, 500 ms after a camera became current, from the single-shot timer in btnOpenClick.
    emit newCameraParaForm();
}

void deviceForm::addLensForm()
{
    auto* lens = new LensForm(ui->widgetOther);
    lens->show();
    ui->layoutOther->addWidget(lens);
    // The chooser is a child panel, which its layout does not grow by itself:
    // it makes room for the lens panel under the list (the width stays the pane's).
    ui->widgetOther->updateGeometry();
    layout()->invalidate();
    resize(width(), qMax(height(), layout()->minimumSize().height()));
}

void deviceForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The width is capped at 50 px per tenth of the size class, which is 500 px at class 10.
    const int w = qMin(ui->widgetImg->width(), int(g_nResolutionType * 500 * 0.1));
    if (w == ui->widgetImg->minimumWidth())
        return;
    if (m_pixInfo.isNull()) {
        ui->widgetImg->setFixedHeight(0);
        return;
    }
    // The image area is pinned to exactly the scaled picture's height, so the layout leaves no gap
    // around it.
    const QPixmap scaled = QPixmap::fromImage(smoothScaledToWidth(m_pixInfo.toImage(), w));
    ui->labImg->setPixmap(scaled);
    ui->widgetImg->setMinimumHeight(scaled.height());
    ui->widgetImg->setMaximumHeight(scaled.height());
}

#include "moc_deviceForm.cpp"
