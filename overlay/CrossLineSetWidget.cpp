/*
 * Edits one cross line of the picture overlay through the message hub, and never touches the
 * overlay directly. setCrossLineDataSLOT fills the controls from the hub's data without echoing it
 * back. Each user edit updates the widget's copy of the line and sends all seven values with
 * sendLine. Delete and datum requests go out as their own hub signals. Constructor order matters:
 * scaling comes before the colour swatches are sized, and the text table is filled before the
 * first language pass reads it.
 */
#include "CrossLineSetWidget.h"
#include "DebugLog.h"
#include "ui_CrossLineSetWidget.h"

#include "BaseCamera.h"
#include "Globals.h"
#include "MeasureModule.h"
#include "MessagePassing.h"
#include "RulerPaint.h"
#include "TextFit.h"

#include <QComboBox>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QIcon>
#include <QLayout>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>

namespace {

MessagePassing* hub()
{
    return MessagePassing::instance();
}

QRect scaledRect(const QRect& r)
{
    using PanelHelpers::scaledRound;
    return QRect(scaledRound(r.x()), scaledRound(r.y()), scaledRound(r.width()), scaledRound(r.height()));
}

} // namespace

CrossLineSetWidget::CrossLineSetWidget(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::CrossLineSetWidget)
{
    ui->setupUi(this);
    // Helpers from PanelHelpers scale sizes; the text tables are kept by object name, so each
    // widget registered in initTexts must keep its object name.
    PanelHelpers::setTitleLines({ui->widgetLeft, ui->widgetRight});
    // Must run before fillColorBox, which sizes its swatches from the colour box's already scaled
    // size.
    scaleUi();
    initTexts();
    // The connections below are made after the box is filled, so filling it sends nothing to the
    // overlay.
    fillColorBox();
    // The unit the calibration panel shows; the overlay tells both when it changes.
    ui->unitLabel->setText(QStringLiteral("mm"));

    connect(ui->posSlider, &QSlider::valueChanged, this, &CrossLineSetWidget::centerPosChanged);
    connect(ui->angleSlider, &QSlider::valueChanged, this, &CrossLineSetWidget::angleValueChanged);
    connect(ui->colorBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CrossLineSetWidget::colorChanged);
    // Only the Show button is connected. Checking Hide unchecks Show in the exclusive pair, which
    // delivers false here, so one slot covers both buttons.
    connect(ui->showRadioBtn, &QRadioButton::toggled, this, &CrossLineSetWidget::scaleChanged);
    connect(ui->centerBtn, &QPushButton::clicked, this, &CrossLineSetWidget::moveCenterSlot);
    connect(ui->posMinus, &QToolButton::clicked, this, &CrossLineSetWidget::posMinusSlot);
    connect(ui->posPlus, &QToolButton::clicked, this, &CrossLineSetWidget::posPlusSlot);
    connect(ui->angleMinus, &QToolButton::clicked, this, &CrossLineSetWidget::angleMinusSlot);
    connect(ui->anglePlus, &QToolButton::clicked, this, &CrossLineSetWidget::anglePlusSlot);
    connect(ui->delBtn, &QPushButton::clicked, this, &CrossLineSetWidget::delBtnClicked);
    connect(ui->datumSetBtn, &QPushButton::clicked, this, &CrossLineSetWidget::datumSetBtnSlot);
    MessagePassing* h = hub();
    connect(h, &MessagePassing::changeLanguageSIGNAL, this, &CrossLineSetWidget::changeLanguageSLOT);
    connect(h, &MessagePassing::setCrossLineDataSIGNAL, this, &CrossLineSetWidget::setCrossLineDataSLOT);
    // This signal's extra int argument is dropped; both unit signals end in the same validity
    // check.
    connect(h, &MessagePassing::setScaleUnitSIGNAL, this, [this](QString unit, int) { setUnitSLOT(unit); });
    connect(h, &MessagePassing::scaleUnitChangedSIGNAL, this, &CrossLineSetWidget::setUnitSLOT);
    // Applies the hub's current language once, since the language signal only arrives on later
    // changes.
    changeLanguageSLOT(h->language());
}

CrossLineSetWidget::~CrossLineSetWidget()
{
    delete ui;
}

void CrossLineSetWidget::scaleUi()
{
    using namespace PanelHelpers;
    // Each size below is replaced by its scaled value, so scaleUi must run only once per widget.
    resize(scaledTrunc(width()), scaledTrunc(height()));
    ui->widgetTitle->setMaximumHeight(scaledTrunc(40));
    for (QWidget* row : {ui->widget1, ui->widget2}) {
        row->setMinimumHeight(scaledTrunc(row->minimumHeight()));
        row->setMaximumHeight(scaledTrunc(row->maximumHeight()));
    }
    const QString sizeIndex = QString::number(g_nResolutionType);
    for (QToolButton* button : {ui->posMinus, ui->posPlus, ui->angleMinus, ui->anglePlus}) {
        button->setMinimumSize(scaledRound(button->minimumSize()));
        button->setMaximumSize(scaledRound(button->maximumSize()));
        // The icon depends only on the object name: names containing "Plus" get the add image, the
        // rest the subtract image, with the variant picked by g_nResolutionType.
        const bool plus = button->objectName().contains(QLatin1String("Plus"));
        button->setText(QString());
        button->setAutoRaise(true);
        button->resize(button->minimumSize());
        button->setIconSize(button->size());
        button->setIcon(QIcon(QStringLiteral(":/res/%1_%2.png")
                                  .arg(plus ? QStringLiteral("btnAdd") : QStringLiteral("btnSub"), sizeIndex)));
    }
    for (QWidget* w : {static_cast<QWidget*>(ui->widget1), static_cast<QWidget*>(ui->widget2),
                       static_cast<QWidget*>(ui->widget3), static_cast<QWidget*>(ui->widget4),
                       static_cast<QWidget*>(ui->colorBox), static_cast<QWidget*>(ui->showRadioBtn),
                       static_cast<QWidget*>(ui->hideRadioBtn), static_cast<QWidget*>(ui->centerBtn),
                       static_cast<QWidget*>(ui->delBtn)})
        w->setGeometry(scaledRect(w->geometry()));
    MessagePassing* h = hub();
    for (QPushButton* button : findChildren<QPushButton*>()) {
        button->setMinimumHeight(scaledTrunc(button->minimumHeight()));
        button->setMaximumHeight(scaledTrunc(button->maximumHeight()));
        button->setStyleSheet(h->pushButtonStyle());
    }
    for (QRadioButton* radio : findChildren<QRadioButton*>())
        radio->setStyleSheet(h->radioButtonStyle());
    for (QAbstractSpinBox* spin : findChildren<QAbstractSpinBox*>()) {
        spin->setMinimumHeight(scaledTrunc(spin->minimumHeight()));
        spin->setMaximumHeight(scaledTrunc(spin->maximumHeight()));
        spin->setStyleSheet(h->spinBoxStyle());
    }
    for (QSlider* slider : findChildren<QSlider*>()) {
        slider->setGeometry(scaledRect(slider->geometry()));
        slider->setMinimumHeight(scaledTrunc(slider->minimumHeight()));
        slider->setMaximumHeight(scaledTrunc(slider->maximumHeight()));
        slider->setStyleSheet(h->sliderStyle());
    }
    for (QComboBox* combo : findChildren<QComboBox*>()) {
        combo->setMinimumHeight(scaledTrunc(combo->minimumHeight()));
        combo->setMaximumHeight(scaledTrunc(combo->maximumHeight()));
        combo->setStyleSheet(h->comboBoxStyle());
    }
    for (QLayout* layout : findChildren<QLayout*>()) {
        const QMargins m = layout->contentsMargins();
        layout->setContentsMargins(scaledTrunc(m.left()), scaledTrunc(m.top()), scaledTrunc(m.right()),
                                   scaledTrunc(m.bottom()));
        // Grid layouts keep separate horizontal and vertical spacing. A negative spacing on other
        // layouts means none is set, and is left as it is.
        if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
            grid->setHorizontalSpacing(scaledTrunc(grid->horizontalSpacing()));
            grid->setVerticalSpacing(scaledTrunc(grid->verticalSpacing()));
        } else if (layout->spacing() >= 0) {
            layout->setSpacing(scaledTrunc(layout->spacing()));
        }
    }
}

void CrossLineSetWidget::initTexts()
{
    const auto add = [this](const QWidget* w, const char* zh, const char* en, const char* tw) {
        m_mapText.insert(w->objectName(), {QString::fromUtf8(zh), QString::fromUtf8(en), QString::fromUtf8(tw)});
    };
    add(ui->labTitle, "选中刻度线", "Selected Line", "選中刻度線");
    add(ui->posLabel, "位置", "Coordinate", "位置");
    add(ui->angleLabel, "角度", "Angle", "角度");
    add(ui->labColorName, "刻度线颜色", "Line Color", "刻度線顏色");
    add(ui->labShow, "刻度线显示", "Line Visible", "刻度線顯示");
    add(ui->showRadioBtn, "显示", "Show", "顯示");
    add(ui->hideRadioBtn, "隐藏", "Hide", "隱藏");
    add(ui->centerBtn, "居中", "Center", "居中");
    add(ui->delBtn, "删除", "Del", "刪除");
    add(ui->datumLineRadio, "基准线", "Base Line", "基準線");
    add(ui->datumSetBtn, "确定", "Ok", "確定");
    add(ui->label_4, "间隔", "Spacing", "間隔");
}

void CrossLineSetWidget::fillColorBox()
{
    m_listColor << Qt::red << Qt::blue << Qt::green << Qt::yellow << Qt::cyan << Qt::magenta;
    const QSize swatch = ui->colorBox->size();
    for (Qt::GlobalColor color : qAsConst(m_listColor)) {
        QPixmap pixmap(swatch);
        pixmap.fill(color);
        ui->colorBox->addItem(QIcon(pixmap), QString());
    }
    ui->colorBox->setIconSize(swatch);
    ui->colorBox->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
    ui->colorBox->setCurrentIndex(0);
}

// Called by the hub when a line is selected on the picture. Every control is set under a
// QSignalBlocker. Otherwise the value-changed slots would run sendLine and push the same values
// straight back to the overlay.
void CrossLineSetWidget::setCrossLineDataSLOT(int index, bool isHLine, float centerPos, float angle, QColor color,
                                              bool show, bool bScale)
{
    qCDebug(lcZeltora) << "CrossLineSetWidget::setCrossLineDataSLOT" << index << isHLine << centerPos << angle << color << show
             << bScale;
    m_nIndex = index;
    m_bIsHLine = isHLine;
    // Without a current camera the range of the last camera stays.
    if (BaseCamera* camera = hub()->camera()) {
        const QSize frame = camera->getFrameSize();
        // Horizontal lines move vertically, so their range is the frame height; vertical lines use
        // the width.
        const int maximum = isHLine ? frame.height() : frame.width();
        const QSignalBlocker block(ui->posSlider);
        ui->posSlider->setMaximum(maximum);
        ui->posSpinBox->setMaximum(maximum);
    }
    m_fCenterPos = centerPos;
    {
        const QSignalBlocker block(ui->posSlider);
        const int pos = RulerPaint::truncToInt(double(centerPos));
        ui->posSlider->setValue(pos);
        ui->posSpinBox->setValue(pos);
    }
    m_fAngle = angle;
    {
        const QSignalBlocker block(ui->angleSlider);
        // The angle slider starts at zero while angles go down to -89, so it holds angle + 89. For
        // example, 30° is stored as 119 and -89° as 0.
        ui->angleSlider->setValue(RulerPaint::truncToInt(double(angle) + 89.0));
        ui->angleSpinBox->setValue(RulerPaint::truncToInt(double(angle)));
    }
    m_color = color;
    {
        const QSignalBlocker block(ui->colorBox);
        for (int i = 0; i < m_listColor.size(); ++i) {
            // When no list colour matches, the box keeps its previous entry, while m_color still
            // holds the received colour.
            if (QColor(m_listColor.at(i)) == color) {
                ui->colorBox->setCurrentIndex(i);
                break;
            }
        }
    }
    m_bShow = show;
    m_bScale = bScale;
    {
        const QSignalBlocker blockShow(ui->showRadioBtn);
        const QSignalBlocker blockHide(ui->hideRadioBtn);
        // The Show/Hide pair reflects the tick-scale flag; the show flag is kept only to be sent
        // back unchanged.
        if (bScale)
            ui->showRadioBtn->setChecked(true);
        else
            ui->hideRadioBtn->setChecked(true);
    }
    // Re-enables the panel after delBtnClicked disabled it.
    setEnabled(true);
    ui->labTitle->setText(PanelHelpers::currentText(m_mapText, QStringLiteral("labTitle"))
                          + (isHLine ? QStringLiteral(":Hor_%1") : QStringLiteral(":Ver_%1")).arg(index + 1));
}

void CrossLineSetWidget::sendLine()
{
    // Always sends the whole line, so every field must hold the current values before this call.
    hub()->emitSetCrossLineInfo(m_nIndex, m_bIsHLine, m_fCenterPos, m_fAngle, m_color, m_bShow, m_bScale);
}

void CrossLineSetWidget::centerPosChanged(int value)
{
    // The spin box is not connected here, so mirroring the value into it causes no second send.
    m_fCenterPos = float(value);
    ui->posSpinBox->setValue(value);
    sendLine();
}

void CrossLineSetWidget::angleValueChanged(int value)
{
    // Reverses the +89 offset: slider 119 becomes 30°.
    m_fAngle = float(value - 89);
    ui->angleSpinBox->setValue(value - 89);
    sendLine();
}

void CrossLineSetWidget::colorChanged(int value)
{
    // Guards against the -1 index a combo box reports when it has no current item.
    if (value < 0 || value >= m_listColor.size())
        return;
    m_color = QColor(m_listColor.at(value));
    sendLine();
}

void CrossLineSetWidget::scaleChanged(bool checked)
{
    m_bScale = checked;
    sendLine();
}

void CrossLineSetWidget::moveCenterSlot()
{
    // With a 1920-pixel-wide frame, a vertical line goes to 960; the slider's valueChanged then
    // sends the line through centerPosChanged.
    ui->posSlider->setValue(ui->posSlider->maximum() / 2);
}

void CrossLineSetWidget::posMinusSlot()
{
    // QSlider clamps the value to its range and emits valueChanged only when the value changes. At
    // either end, a press therefore sends nothing.
    ui->posSlider->setValue(ui->posSlider->value() - 1);
}

void CrossLineSetWidget::posPlusSlot()
{
    ui->posSlider->setValue(ui->posSlider->value() + 1);
}

void CrossLineSetWidget::angleMinusSlot()
{
    ui->angleSlider->setValue(ui->angleSlider->value() - 1);
}

void CrossLineSetWidget::anglePlusSlot()
{
    ui->angleSlider->setValue(ui->angleSlider->value() + 1);
}

void CrossLineSetWidget::delBtnClicked()
{
    hub()->emitDelCrossLine(m_nIndex, m_bIsHLine);
    // Stays disabled until the hub selects another line, so edits can't go to a deleted index.
    setEnabled(false);
}

void CrossLineSetWidget::datumSetBtnSlot()
{
    // The spacing is read from the datum spin box, in the unit shown by unitLabel.
    hub()->emitSetCrossLineDatum(m_nIndex, ui->datumLineWidth->value(), m_bIsHLine);
}

void CrossLineSetWidget::changeLanguageSLOT(int language)
{
    using PanelHelpers::textAt;
    // This also replaces the title, dropping its ":Hor_n"/":Ver_n" suffix until the next line is
    // selected.
    const auto set = [&](auto* w) { w->setText(textAt(m_mapText, w->objectName(), language)); };
    set(ui->posLabel);
    set(ui->angleLabel);
    set(ui->showRadioBtn);
    set(ui->hideRadioBtn);
    set(ui->centerBtn);
    set(ui->delBtn);
    set(ui->datumLineRadio);
    set(ui->label_4);
    set(ui->datumSetBtn);
    set(ui->labColorName);
    set(ui->labShow);
    set(ui->labTitle);
    // Runs after all texts are set, since the new language changes their lengths.
    TextFit::fitTexts(this);
}

void CrossLineSetWidget::setUnitSLOT(const QString& unit)
{
    // Units that fail the check leave the previous label in place.
    if (isValidUnit(unit))
        ui->unitLabel->setText(unit);
}

#include "moc_CrossLineSetWidget.cpp"
