/*
 * Gives the capture panel's Open, Save, Save as and Auto Size buttons their icons and hover hints,
 * and turns their clicks into requests to the MessagePassing hub. Open hands the chosen file
 * straight to the hub as the edit image. Both saves send the hub a base path and an extension.
 * When the hub later raises imageModeSaveSIGNAL, m_bSaveAs, set by the last save click, decides
 * which file becomes the edit image. The hub's camera-mode signal enables the two save buttons
 * outside camera mode.
 */
#include "SnapOpenSave.h"
#include "ui_SnapOpenSave.h"

#include "CameraSet.h"
#include "Globals.h"
#include "MessagePassing.h"
#include "SettingsFile.h"

#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QPixmap>
#include <QRegularExpression>

using namespace CapturePanel;

namespace {

// Both file dialogs open in this folder, which the hub reads from the settings file that
// CameraSet::fileName names.
QString imageFolder()
{
    SettingsFile settings(CameraSet::fileName());
    return MessagePassing::instance()->imgPath(&settings);
}

} // namespace

SnapOpenSave::SnapOpenSave(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::SnapOpenSave)
{
    ui->setupUi(this);
    // This runs before the icons are made, because each icon is sized from its button's scaled
    // size.
    adaptToResolution();

    m_mapHoverText.insert(QStringLiteral("btnOpen"), {QStringLiteral("打开"), QStringLiteral("Open"), QStringLiteral("打開")});
    m_mapHoverText.insert(QStringLiteral("btnSave"), {QStringLiteral("保存"), QStringLiteral("Save"), QStringLiteral("保存")});
    m_mapHoverText.insert(QStringLiteral("btnSaveAs"), {QStringLiteral("另存为"), QStringLiteral("Save as"), QStringLiteral("另存為")});
    m_mapHoverText.insert(QStringLiteral("btnScaleOK"),
                          {QStringLiteral("窗口自适应"), QStringLiteral("Auto Size"), QStringLiteral("窗口自適應")});

    // Each icon file is chosen by the button's object name and g_nResolutionType; a missing file
    // leaves the button with no icon.
    for (QToolButton* button : {ui->btnOpen, ui->btnSave, ui->btnSaveAs, ui->btnScaleOK}) {
        button->setText(QString());
        button->setAutoRaise(true);
        button->setIconSize(button->size());
        const QPixmap picture(
            QStringLiteral(":/res/SnapOpenSave/%1_%2.png").arg(button->objectName()).arg(g_nResolutionType));
        if (!picture.isNull())
            button->setIcon(QIcon(picture.scaledToWidth(button->width(), Qt::SmoothTransformation)));
        // The buttons' own events reach eventFilter, which uses the object names in m_mapHoverText
        // to find each button's hint.
        button->installEventFilter(this);
    }

    connect(ui->btnOpen, &QToolButton::clicked, this, &SnapOpenSave::btnOpenClick);
    connect(ui->btnSave, &QToolButton::clicked, this, &SnapOpenSave::btnSaveClick);
    connect(ui->btnSaveAs, &QToolButton::clicked, this, &SnapOpenSave::btnSaveAsClick);
    connect(ui->btnScaleOK, &QToolButton::clicked, this, &SnapOpenSave::btnScaleOKClick);
    MessagePassing* hub = MessagePassing::instance();
    connect(hub, &MessagePassing::imageModeSaveSIGNAL, this, &SnapOpenSave::imageModeSaveSLOT);
    connect(hub, &MessagePassing::changeLanguageSIGNAL, this, &SnapOpenSave::changeLanguageSLOT);
    connect(hub, &MessagePassing::setIsCameraModeSIGNAL, this, &SnapOpenSave::setIsCameraModeSLOT);
    // Until the hub says otherwise, the panel counts as being in camera mode, so both save buttons
    // start disabled.
    setIsCameraModeSLOT(true);
}

SnapOpenSave::~SnapOpenSave()
{
    delete ui;
}

void SnapOpenSave::adaptToResolution()
{
    scaleGeometry(this);
    // Every descendant of widgetContent is scaled, not only its direct children.
    for (QWidget* child : ui->widgetContent->findChildren<QWidget*>())
        scaleGeometry(child);
}

bool SnapOpenSave::eventFilter(QObject* watched, QEvent* event)
{
    auto* button = qobject_cast<QWidget*>(watched);
    if (button && m_mapHoverText.contains(button->objectName())) {
        // The language is read at each hover.
        MessagePassing* hub = MessagePassing::instance();
        const QString text = textAt(m_mapHoverText, button->objectName(), hub->language());
        switch (event->type()) {
        case QEvent::Enter:
        case QEvent::MouseButtonRelease:
            // The hint is anchored at the top centre of the button, in global coordinates; a
            // release shows it again after the click.
            hub->emitBewriteTextUpdate(true, button->mapToGlobal(QPoint(button->width() / 2, 0)), text);
            break;
        case QEvent::Leave:
            hub->emitBewriteTextUpdate(false, QPoint(0, 0), QString());
            break;
        default:
            break;
        }
    }
    // Returning the base class's answer lets every event go on to the button.
    return QWidget::eventFilter(watched, event);
}

void SnapOpenSave::splitPath(const QString& path, QString* base, QString* extension)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    // Only a dot after the last slash counts. For "/img/x.png", base is "/img/x" and extension
    // "png"; for "/a.b/pic", the dot is inside a folder name, so the whole path is the base.
    if (dot > slash) {
        *base = path.left(dot);
        *extension = path.mid(dot + 1);
    } else {
        *base = path;
        extension->clear();
    }
}

void SnapOpenSave::btnOpenClick()
{
    QFileDialog dialog(this, QStringLiteral("打开"), imageFolder(), QStringLiteral("图片文件(*.jpg *.png *.bmp *.tiff)"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setWindowModality(Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    MessagePassing::instance()->setEditImage(dialog.selectedFiles().first());
}

void SnapOpenSave::btnSaveClick()
{
    m_bSaveAs = false;
    MessagePassing* hub = MessagePassing::instance();
    QString base;
    QString extension;
    splitPath(hub->editImage(), &base, &extension);
    // Saves over the current edit image, with the same mode value that Save as sends.
    hub->emitSnapImageMode(base, extension, 5);
}

void SnapOpenSave::btnSaveAsClick()
{
    m_bSaveAs = true;
    QFileDialog dialog(this, QStringLiteral("另存为"), imageFolder(),
                       QStringLiteral("jpg(*.jpg);; png(*.png);; bmp(*.bmp);; tiff(*.tiff)"));
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setWindowModality(Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    QString path = dialog.selectedFiles().first();
    QString base;
    QString extension;
    splitPath(path, &base, &extension);
    // A name typed without an extension takes the chosen filter's.
    if (extension.isEmpty()) {
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("\\*\\.(\\w+)")).match(dialog.selectedNameFilter());
        // For a filter such as "png(*.png)" this captures "png"; a filter that does not match
        // falls back to jpg. The base still has no extension, so base plus extension names the
        // same file as path.
        extension = m.hasMatch() ? m.captured(1) : QStringLiteral("jpg");
        path = base + QLatin1Char('.') + extension;
    }
    m_strSaveAsPath = path;
    // m_strSaveAsPath must be set before this request, because the hub's answer in
    // imageModeSaveSLOT reads it.
    MessagePassing::instance()->emitSnapImageMode(base, extension, 5);
}

void SnapOpenSave::btnScaleOKClick()
{
    MessagePassing::instance()->emitBtnScaleOK();
}

void SnapOpenSave::imageModeSaveSLOT()
{
    MessagePassing* hub = MessagePassing::instance();
    // An empty Save as path leaves the edit image as it was.
    if (m_bSaveAs) {
        if (!m_strSaveAsPath.isEmpty())
            hub->setEditImage(m_strSaveAsPath);
    } else {
        // Every receiver reloads the saved file, now with the overlay in it.
        hub->setEditImage(hub->editImage());
    }
}

void SnapOpenSave::changeLanguageSLOT(int)
{
    // The strip shows no text; hover hints pick the language as they show.
}

void SnapOpenSave::setIsCameraModeSLOT(bool cameraMode)
{
    ui->btnSave->setEnabled(!cameraMode);
    ui->btnSaveAs->setEnabled(!cameraMode);
}

#include "moc_SnapOpenSave.cpp"
