/*
 * Builds the measurement tool panel, a grid of up to 28 picture buttons named btn_0 to btn_27. The
 * constructor scales each button, gives it a picture and a hover hint, and routes its clicks to
 * btnClick, which reads the button's number from its object name. Buttons 19 and 20 set whether
 * items can be moved, 21 switches edge snapping, 26 and 27 take a picture through the hub's
 * camera, and every other number is passed to the hub as the tool to use. The lock and
 * edge-snapping states are kept in ./MeasureForm.ini and restored before the hub's signals are
 * connected. After that, the hub's signals keep the buttons in step with changes made elsewhere.
 */
#include "MeasureForm.h"
#include "SettingsFile.h"
#include "ui_MeasureForm.h"

#include "BaseCamera.h"
#include "Globals.h"
#include "MessagePassing.h"
#include "TextFit.h"

#include <QDateTime>
#include <QToolButton>

namespace {

const char* const kMeasureFormFile = "./MeasureForm.ini";
constexpr int kButtonCount = 28;
constexpr int kUnlockButton = 19; // shown while locked
constexpr int kLockButton = 20;   // shown while unlocked
constexpr int kAutoEdgeButton = 21;
constexpr int kScreenshotButton = 26;
constexpr int kGraphicButton = 27;

} // namespace

MeasureForm::MeasureForm(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::MeasureForm)
{
    ui->setupUi(this);
    adaptToResolution();
    PanelHelpers::setTitleLines({ui->widgetLeft, ui->widgetRight, ui->widgetLeft_2, ui->widgetRight_2});
    initTextMap();

    // A button number with no matching child is skipped, so the panel tolerates gaps in the
    // numbering.
    for (int i = 0; i < kButtonCount; ++i) {
        auto* button = findChild<QToolButton*>(QStringLiteral("btn_%1").arg(i));
        if (!button)
            continue;
        button->setText(QString());
        button->setAutoRaise(true);
        // The buttons are fixed squares; their maximum size is the size they show at.
        PanelHelpers::setButtonPicture(button, QStringLiteral("MeasureForm"), button->maximumSize());
        button->installEventFilter(this);
        connect(button, &QToolButton::clicked, this, &MeasureForm::btnClick);
    }
    // Being checkable, btn_21 has already flipped its checked state by the time clicked reaches
    // btnClick, which reads it there.
    ui->btn_21->setCheckable(true);

    // The states sent here don't come back: the hub is connected only afterwards.
    SettingsFile settings{QLatin1String(kMeasureFormFile)};
    // Both keys default to true when the file or the key is missing.
    const bool canMove = settings.value(QStringLiteral("isCanMoveItem"), true).toBool();
    ui->btn_19->setVisible(!canMove);
    ui->btn_20->setVisible(canMove);
    MessagePassing::instance()->emitSetIsCanMoveItem(canMove);
    // click() runs btnClick, so a stored true is sent and written back once more. A stored false
    // sends nothing, and the button stays unchecked.
    if (settings.value(QStringLiteral("isAutoEdge"), true).toBool())
        ui->btn_21->click();

    MessagePassing* hub = MessagePassing::instance();
    connect(hub, &MessagePassing::changeLanguageSIGNAL, this, &MeasureForm::changeLanguageSLOT);
    connect(hub, &MessagePassing::setAutoEdgeStateSIGNAL, this, &MeasureForm::setAutoEdgeStateSLOT);
    connect(hub, &MessagePassing::setIsCanMoveItemSIGNAL, this, &MeasureForm::setIsCanMoveItemSLOT);
    // Applies the current language at once, since the signal only reports later changes.
    changeLanguageSLOT(hub->language());
}

MeasureForm::~MeasureForm()
{
    delete ui;
}

// Every watched button goes through the hint first. The base filter never consumes the event, so
// the button still gets its clicks.
bool MeasureForm::eventFilter(QObject* watched, QEvent* event)
{
    PanelHelpers::hoverHint(watched, event, m_mapText);
    return QWidget::eventFilter(watched, event);
}

void MeasureForm::adaptToResolution()
{
    using namespace PanelHelpers;
    // Truncating scale, e.g. width 205 at size index 12 gives 205 × 12 × 0.1 = 246.
    resize(scaledTrunc(width()), scaledTrunc(height()));
    ui->widgetTitle->setMaximumHeight(scaledTrunc(ui->widgetTitle->maximumHeight()));
    scaleChildrenRounded(ui->widgetContent);
    // The button limits are scaled separately because resize() stays within a widget's minimum and
    // maximum size, and these buttons are fixed squares.
    for (QToolButton* button : findChildren<QToolButton*>()) {
        button->setMinimumSize(scaledRound(button->minimumSize()));
        button->setMaximumSize(scaledRound(button->maximumSize()));
    }
    for (QWidget* holder : {ui->widget, ui->widget_2, ui->widget_4, ui->widget_3}) {
        holder->setMinimumSize(scaledRound(holder->minimumSize()));
        holder->setMaximumSize(scaledRound(holder->maximumSize()));
    }
    // Buttons 19 and 20 share one place inside their holder.
    ui->btn_19->setGeometry(QRect(QPoint(0, 0), ui->btn_19->maximumSize()));
    ui->btn_20->setGeometry(QRect(QPoint(0, 0), ui->btn_20->maximumSize()));
}

void MeasureForm::initTextMap()
{
    // Rows follow the button numbers, with columns in the TextMap language order. Rows 22 to 24
    // share one text.
    static const char* const texts[kButtonCount][3] = {
        {"点间距", "P2P", "點間距"},
        {"点线距", "P2L", "點線距"},
        {"线间距", "L2L", "線間距"},
        {"角度", "Angle", "角度"},
        {"弧度", "Arc", "弧度"},
        {"平行线", "Parallel", "平行線"},
        {"水平平行线", "Horizontal Parallel", "水平平行線"},
        {"垂直平行线", "Vertical Parallel", "垂直平行線"},
        {"折线", "Crease", "這線"},
        {"矩形", "Rect", "矩形"},
        {"多边形", "Polygon", "多邊形"},
        {"圆形(三点)", "Circle_3P", "圓形(三点)"},
        {"圆边距", "R2R", "圓邊距"},
        {"圆心距", "C2C", "圓心距"},
        {"点心距", "P2C", "點心距"},
        {"线心距", "L2C", "線心距"},
        {"注释", "Text", "注釋"},
        {"多点线距", "SP2L", "多點線距"},
        {"删除", "Del All", "刪除"},
        {"图元已锁定", "Lock", "圖元已鎖定"},
        {"图元未锁定", "UnLock", "圖元未鎖定"},
        {"自动寻边", "Auto Edge", "自動尋邊"},
        {"标记", "Sign", "標記"},
        {"标记", "Sign", "標記"},
        {"标记", "Sign", "標記"},
        {"套索", "Lasso", "套索"},
        {"图元截图", "Screenshot", "圖元截圖"},
        {"图元保存", "Save", "圖元保存"},
    };
    for (int i = 0; i < kButtonCount; ++i) {
        // The keys are the buttons' object names, which is what hoverHint looks up.
        m_mapText.insert(QStringLiteral("btn_%1").arg(i),
                         {QString::fromUtf8(texts[i][0]), QString::fromUtf8(texts[i][1]), QString::fromUtf8(texts[i][2])});
    }
    // The two titles are only relabelled by changeLanguageSLOT. They are not watched, so they
    // never raise a hint.
    m_mapText.insert(QStringLiteral("labTitle"),
                     {QStringLiteral("测量工具"), QStringLiteral("Measure Tools"), QStringLiteral("測量工具")});
    m_mapText.insert(QStringLiteral("labTitle_2"),
                     {QStringLiteral("测量功能"), QStringLiteral("Measure Function"), QStringLiteral("測量功能")});
}

void MeasureForm::btnClick()
{
    // sender() is null when the slot is called directly rather than through a signal.
    const QObject* button = sender();
    if (!button)
        return;
    bool ok = false;
    // "btn_21" yields the field "21", giving 21. A name without an underscore or number leaves ok
    // false, and the click is dropped.
    const int index = button->objectName().section(QLatin1Char('_'), 1, 1).toInt(&ok);
    if (!ok)
        return;

    MessagePassing* hub = MessagePassing::instance();
    SettingsFile settings{QLatin1String(kMeasureFormFile)};
    switch (index) {
    case kUnlockButton:
    case kLockButton: {
        // The unlock button is the one shown while locked, so clicking it makes items movable. The
        // two buttons swap only through setIsCanMoveItemSLOT.
        const bool canMove = index == kUnlockButton;
        hub->emitSetIsCanMoveItem(canMove);
        settings.setValue(QStringLiteral("isCanMoveItem"), canMove);
        settings.sync();
        break;
    }
    case kAutoEdgeButton: {
        const bool on = ui->btn_21->isChecked();
        hub->emitSetAutoEdgeState(on);
        settings.setValue(QStringLiteral("isAutoEdge"), on);
        settings.sync();
        break;
    }
    case kScreenshotButton:
    case kGraphicButton:
        snapMeasurePicture(index);
        break;
    default:
        // Numbers 0–18 and 22–25 reach here, including the delete-all button.
        hub->emitUseMeasureTool(index);
        break;
    }
}

void MeasureForm::snapMeasurePicture(int index)
{
    MessagePassing* hub = MessagePassing::instance();
    // Without a camera there is no frame to draw on; the busy mark would never
    // be cleared, so neither is sent.
    BaseCamera* camera = hub->camera();
    // The early return comes before the image folder is read, so nothing is created or sent.
    if (!camera)
        return;
    SettingsFile cameraSettings(QStringLiteral("./CameraSet.ini"));
    const QString folder = hub->imgPath(&cameraSettings);
    // Builds folder/screenshot_<timestamp> or folder/graphic_<timestamp>. The timestamp's
    // millisecond field keeps names apart unless two snaps fall in the same millisecond.
    const QString path = folder + QLatin1Char('/')
        + (index == kScreenshotButton ? QStringLiteral("screenshot_") : QStringLiteral("graphic_"))
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz"));
    hub->emitAddIconCamera();
    camera->snap(path, index == kScreenshotButton ? 8 : 9, true, false, Qt::red, 0, 0);
}

void MeasureForm::changeLanguageSLOT(int language)
{
    // Only the titles carry visible text, because the constructor cleared the button texts. Button
    // texts appear only in hints, read at hover time in the current language.
    ui->labTitle->setText(PanelHelpers::textAt(m_mapText, QStringLiteral("labTitle"), language));
    ui->labTitle_2->setText(PanelHelpers::textAt(m_mapText, QStringLiteral("labTitle_2"), language));
    TextFit::fitTexts(this);
}

void MeasureForm::setAutoEdgeStateSLOT(bool on)
{
    // setChecked never emits clicked, so btnClick does not run and nothing is stored. The blocker
    // also stops toggled from being emitted.
    const QSignalBlocker blocker(ui->btn_21);
    ui->btn_21->setChecked(on);
}

void MeasureForm::setIsCanMoveItemSLOT(bool canMove)
{
    // Mirrors the constructor: only the button that reverses the current state is visible.
    ui->btn_19->setVisible(!canMove);
    ui->btn_20->setVisible(canMove);
}

#include "moc_MeasureForm.cpp"
