/*
 * A side panel that sets up and scales its widgets, restores the line colour and the hide state
 * from its ini file, and then turns each button, check box and combo change into a hub signal.
 * Changes the user should keep are also written back to the file through queued writes. The
 * overlay answers with line counts through sendCrossLineInfoSLOT, which become the spin boxes'
 * minimums, so a count cannot go below the lines already drawn. Order matters: stored values are
 * applied before their boxes are connected, so restoring writes nothing back. The centre-cross
 * boxes are restored and connected only when onesecondDelay runs.
 */
#include "LineForm.h"
#include "ui_LineForm.h"

#include "Globals.h"
#include "MessagePassing.h"
#include "RulerSettings.h"
#include "TextFit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QIcon>
#include <QLayout>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

namespace {

// Milliseconds from construction until onesecondDelay restores and connects the centre-cross check
// boxes.
constexpr int kRestoreDelayMs = 1000;

// Every signal of this panel goes out through the hub that MessagePassing::instance() returns,
// asked anew on each call.
MessagePassing* lineHub()
{
    return MessagePassing::instance();
}

} // namespace

LineForm::LineForm(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::LineForm)
{
    // setupUi must come first, because scaleUi and every later step work on the widgets it
    // creates.
    ui->setupUi(this);
    scaleUi();
    PanelHelpers::setTitleLines({ui->widgetLeft, ui->widgetRight});
    initTexts();
    fillColorBox();
    // The picture is chosen by resolution type, e.g. type 2 loads btnH_2.png.
    ui->horizontalLabel->setPixmap(QPixmap(QStringLiteral(":/res/LineForm/btnH_%1.png").arg(g_nResolutionType)));
    ui->verticalLabel->setPixmap(QPixmap(QStringLiteral(":/res/LineForm/btnV_%1.png").arg(g_nResolutionType)));

    // Restored before anything is connected, so restoring writes nothing back.
    {
        // open waits for queued writes first, so this read sees any value written just before.
        const std::unique_ptr<QSettings> settings = RulerSettings::open(SettingsFile());
        // A missing key leaves 0 and readInt returns true; an unreadable value returns false. Both
        // give red, and so does a stored 7, because the combo has only six items.
        int color = 0;
        // Only the six colours of the combo are stored; anything else is red.
        if (!RulerSettings::readInt(*settings, QStringLiteral("colorIndex"), 0, color) || color < 0
            || color >= m_listColor.size())
            color = 0;
        ui->colorBox->setCurrentIndex(color);
        // The combo is not connected yet, so the overlay is told the colour here directly.
        lineHub()->emitSetLineColor(color);
        bool hide = false;
        // The result is ignored: on an unreadable value readBool leaves the fallback, so the lines
        // stay shown.
        RulerSettings::readBool(*settings, QStringLiteral("isHide"), false, hide);
        ui->hideCheck->setChecked(hide);
        lineHub()->emitSetLineVisible(!hide);
    }

    connect(ui->btnAddH, &QToolButton::clicked, this, &LineForm::btnAddHClick);
    connect(ui->btnSubH, &QToolButton::clicked, this, &LineForm::btnSubHClick);
    connect(ui->btnAddV, &QToolButton::clicked, this, &LineForm::btnAddVClick);
    connect(ui->btnSubV, &QToolButton::clicked, this, &LineForm::btnSubVClick);
    connect(ui->btnHOK, &QToolButton::clicked, this, &LineForm::btnHOKClick);
    connect(ui->btnVOK, &QToolButton::clicked, this, &LineForm::btnVOKClick);
    connect(ui->delAllBtn, &QToolButton::clicked, this, &LineForm::delAllCrossLine);
    connect(ui->hideCheck, &QCheckBox::toggled, this, &LineForm::hideCheckToggled);
    // QOverload picks the int form of currentIndexChanged.
    connect(ui->colorBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &LineForm::colorBoxIndexChanged);
    MessagePassing* h = lineHub();
    connect(h, &MessagePassing::sendCrossLineInfoSIGNAL, this, &LineForm::sendCrossLineInfoSLOT);
    connect(h, &MessagePassing::changeLanguageSIGNAL, this, &LineForm::changeLanguageSLOT);
    connect(h, &MessagePassing::changeResolutionSIGNAL, this, &LineForm::changeResolutionSLOT);

    // Sets the texts once for the current language; later changes arrive through the signal.
    changeLanguageSLOT(h->language());
    // The overlay answers at once with the counts.
    h->emitGetCrossLineNum();
    // With this as context, the call is dropped if the form is destroyed before the second has
    // passed.
    QTimer::singleShot(kRestoreDelayMs, this, &LineForm::onesecondDelay);
}

LineForm::~LineForm()
{
    // Waits until the queued setting writes are on disk before the form goes away.
    RulerSettings::flushWrites();
    delete ui;
}

QString LineForm::SettingsFile()
{
    return QStringLiteral("./LineFormSet.ini");
}

void LineForm::scaleUi()
{
    using namespace PanelHelpers;
    resize(scaledTrunc(width()), scaledTrunc(height()));
    ui->widgetTitle->setMaximumHeight(scaledTrunc(40));
    const QString sizeIndex = QString::number(g_nResolutionType);
    for (QWidget* w : {static_cast<QWidget*>(ui->horizontalLabel), static_cast<QWidget*>(ui->verticalLabel),
                       static_cast<QWidget*>(ui->btnSubH), static_cast<QWidget*>(ui->btnAddH),
                       static_cast<QWidget*>(ui->btnSubV), static_cast<QWidget*>(ui->btnAddV)}) {
        w->setMinimumSize(scaledRound(w->minimumSize()));
        w->setMaximumSize(scaledRound(w->maximumSize()));
        auto* button = qobject_cast<QToolButton*>(w);
        if (!button)
            continue;
        // Only the plus and minus buttons lose their text and get an icon, e.g. btnAddH gets
        // ":/res/btnAdd_<type>.png". The two labels fail the cast and keep only their scaled
        // sizes.
        const bool add = button->objectName().contains(QLatin1String("Add"));
        if (!add && !button->objectName().contains(QLatin1String("Sub")))
            continue;
        button->setText(QString());
        button->setAutoRaise(true);
        button->resize(button->minimumSize());
        // The icon takes the button's whole size after the button is shrunk to its minimum.
        button->setIconSize(button->size());
        button->setIcon(QIcon(QStringLiteral(":/res/%1_%2.png")
                                  .arg(add ? QStringLiteral("btnAdd") : QStringLiteral("btnSub"), sizeIndex)));
    }
    MessagePassing* h = lineHub();
    for (QComboBox* combo : findChildren<QComboBox*>()) {
        combo->setMinimumHeight(scaledTrunc(combo->minimumHeight()));
        combo->setMaximumHeight(scaledTrunc(combo->maximumHeight()));
        combo->setStyleSheet(h->comboBoxStyle());
    }
    for (QCheckBox* box : {ui->checkBoxTen, ui->checkBoxCenter, ui->hideCheck})
        box->setStyleSheet(h->checkBoxStyle());
    for (QToolButton* button : {ui->delAllBtn, ui->btnHOK, ui->btnVOK}) {
        button->setMinimumHeight(scaledTrunc(button->minimumHeight()));
        button->setMaximumHeight(scaledTrunc(button->maximumHeight()));
        button->setStyleSheet(h->toolButtonStyle());
    }
    for (QSpinBox* spin : findChildren<QSpinBox*>()) {
        spin->setMinimumHeight(scaledTrunc(spin->minimumHeight()));
        spin->setMaximumHeight(scaledTrunc(spin->maximumHeight()));
        spin->setStyleSheet(h->spinBoxStyle());
    }
    for (QLayout* layout : findChildren<QLayout*>()) {
        const QMargins m = layout->contentsMargins();
        layout->setContentsMargins(scaledTrunc(m.left()), scaledTrunc(m.top()), scaledTrunc(m.right()),
                                   scaledTrunc(m.bottom()));
        // A negative spacing means the style's default; it is left as it is rather than scaled.
        if (layout->spacing() >= 0)
            layout->setSpacing(scaledTrunc(layout->spacing()));
    }
}

void LineForm::initTexts()
{
    // Stores the three texts in the order Chinese, English, traditional Chinese, keyed by object
    // name; changeLanguageSLOT looks them up by name and language index.
    const auto add = [this](const QWidget* w, const char* zh, const char* en, const char* tw) {
        m_mapText.insert(w->objectName(), {QString::fromUtf8(zh), QString::fromUtf8(en), QString::fromUtf8(tw)});
    };
    add(ui->labTitle, "刻度线设置", "Line Setting", "刻度線設置");
    add(ui->btnHOK, "确定", "OK", "確定");
    add(ui->delAllBtn, "删除所有", "Delete All", "刪除所有");
    add(ui->hideCheck, "隐 藏", "Hide", "隱藏");
    add(ui->checkBoxTen, "十字刻度尺显示", "Crosshair Show", "十字刻度尺顯示");
    add(ui->checkBoxCenter, "居中", "Center", "居中");
}

void LineForm::fillColorBox()
{
    // The list order gives the indices that are stored as colorIndex and sent with
    // emitSetLineColor. Index 0 is red, the fallback everywhere.
    m_listColor << QColor(Qt::red) << QColor(Qt::blue) << QColor(Qt::green) << QColor(Qt::yellow)
                << QColor(Qt::cyan) << QColor(Qt::magenta);
    // Each item is a plain colour swatch as large as the combo at this point, after scaleUi, with
    // no text.
    const QSize swatch = ui->colorBox->size();
    for (const QColor& color : qAsConst(m_listColor)) {
        QPixmap pixmap(swatch);
        pixmap.fill(color);
        ui->colorBox->addItem(QIcon(pixmap), QString());
    }
    ui->colorBox->setIconSize(swatch);
    ui->colorBox->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
}

QColor LineForm::currentColor() const
{
    return m_listColor.value(ui->colorBox->currentIndex(), QColor(Qt::red));
}

void LineForm::writeSetting(const QString& key, const QVariant& value)
{
    RulerSettings::write(SettingsFile(), [key, value](QSettings& file) { file.setValue(key, value); });
}

void LineForm::btnAddHClick()
{
    // setValue keeps the value inside the spin box's range, so minus at the minimum does nothing.
    ui->horizontalNumber->setValue(ui->horizontalNumber->value() + 1);
}

void LineForm::btnSubHClick()
{
    ui->horizontalNumber->setValue(ui->horizontalNumber->value() - 1);
}

void LineForm::btnAddVClick()
{
    ui->verticalNumber->setValue(ui->verticalNumber->value() + 1);
}

void LineForm::btnSubVClick()
{
    ui->verticalNumber->setValue(ui->verticalNumber->value() - 1);
}

void LineForm::btnHOKClick()
{
    QSpinBox* box = ui->horizontalNumber;
    box->setEnabled(false);
    // true marks the horizontal count; btnVOKClick sends false.
    lineHub()->emitSetLineNum(box->value(), true);
    // Once applied, the count becomes the floor, e.g. after applying 3 the minus button stops at
    // 3. Only resetCounts lowers the floor again.
    box->setMinimum(box->value());
    box->setEnabled(true);
}

void LineForm::btnVOKClick()
{
    QSpinBox* box = ui->verticalNumber;
    box->setEnabled(false);
    lineHub()->emitSetLineNum(box->value(), false);
    box->setMinimum(box->value());
    box->setEnabled(true);
}

void LineForm::resetCounts()
{
    // The minimum is cleared first; otherwise setValue(0) would be clamped up to the old minimum.
    for (QSpinBox* box : {ui->horizontalNumber, ui->verticalNumber}) {
        box->setMinimum(0);
        box->setValue(0);
    }
}

void LineForm::delAllCrossLine()
{
    // Rows follow the language index: Chinese, English, traditional Chinese. Columns hold title,
    // question, confirm and cancel.
    static const char* const kTexts[3][4] = {
        {"删除刻度线", "是否删除所有刻度线？", "删除", "取消"},
        {"Del Lines", "Del All Lines？", "Del", "Cancel"},
        {"刪除刻度線", "是否刪除所有刻度線？", "刪除", "取消"},
    };
    // An out-of-range language is clamped, e.g. 5 gives row 2.
    const int language = qBound(0, lineHub()->language(), 2);
    QMessageBox box;
    box.setWindowTitle(QString::fromUtf8(kTexts[language][0]));
    box.setText(QString::fromUtf8(kTexts[language][1]));
    QPushButton* confirm = box.addButton(QString::fromUtf8(kTexts[language][2]), QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(QString::fromUtf8(kTexts[language][3]), QMessageBox::RejectRole);
    box.setEscapeButton(cancel);
    box.exec();
    // Escape, closing the window and the cancel button all leave clickedButton different from
    // confirm, so nothing is deleted.
    if (box.clickedButton() != confirm)
        return;
    lineHub()->emitRemoveAllLine();
    resetCounts();
}

void LineForm::hideCheckToggled(bool on)
{
    // The box means hidden, the signal means visible, hence the negation.
    lineHub()->emitSetLineVisible(!on);
    writeSetting(QStringLiteral("isHide"), on);
}

void LineForm::colorBoxIndexChanged(int index)
{
    lineHub()->emitSetLineColor(index);
    writeSetting(QStringLiteral("colorIndex"), index);
}

void LineForm::sendCrossLineInfoSLOT(int hor, int ver, QColor /*color*/)
{
    // Each minimum is set before its value, so a lower count from the overlay is not clamped up to
    // the old floor, e.g. a floor of 5 and a reported 2 give 2.
    ui->horizontalNumber->setMinimum(hor);
    ui->horizontalNumber->setValue(hor);
    ui->verticalNumber->setMinimum(ver);
    ui->verticalNumber->setValue(ver);
}

void LineForm::checkBoxTenToggled(bool on)
{
    lineHub()->emitSetTenVisible(on);
    // The cross takes the colour of new lines and shows its scale, shown or hidden.
    lineHub()->emitSetTenColorScale(currentColor(), true);
    writeSetting(QStringLiteral("isTen"), on);
    // The centre lock only makes sense while the cross is shown.
    ui->checkBoxCenter->setEnabled(on);
}

void LineForm::checkBoxCenterToggled(bool on)
{
    lineHub()->emitSetTenCenter(on);
    writeSetting(QStringLiteral("isTenCenter"), on);
}

void LineForm::onesecondDelay()
{
    bool ten = false;
    bool center = false;
    {
        // Read in the delay, after any writes that were queued meanwhile.
        const std::unique_ptr<QSettings> settings = RulerSettings::open(SettingsFile());
        RulerSettings::readBool(*settings, QStringLiteral("isTen"), false, ten);
        RulerSettings::readBool(*settings, QStringLiteral("isTenCenter"), false, center);
    }
    ui->checkBoxTen->setChecked(ten);
    ui->checkBoxCenter->setChecked(center);
    // The lock is sent even while the cross is hidden, so it is already in place when the cross is
    // turned on.
    lineHub()->emitSetTenCenter(center);
    ui->checkBoxCenter->setEnabled(ten);
    // Connected last: restoring the boxes neither writes nor shows the cross.
    connect(ui->checkBoxTen, &QCheckBox::toggled, this, &LineForm::checkBoxTenToggled);
    connect(ui->checkBoxCenter, &QCheckBox::toggled, this, &LineForm::checkBoxCenterToggled);
}

void LineForm::changeLanguageSLOT(int language)
{
    using PanelHelpers::textAt;
    ui->labTitle->setText(textAt(m_mapText, QStringLiteral("labTitle"), language));
    ui->btnHOK->setText(textAt(m_mapText, QStringLiteral("btnHOK"), language));
    // The vertical OK button has no text entry of its own and shares the horizontal one.
    ui->btnVOK->setText(textAt(m_mapText, QStringLiteral("btnHOK"), language));
    ui->delAllBtn->setText(textAt(m_mapText, QStringLiteral("delAllBtn"), language));
    ui->hideCheck->setText(textAt(m_mapText, QStringLiteral("hideCheck"), language));
    ui->checkBoxTen->setText(textAt(m_mapText, QStringLiteral("checkBoxTen"), language));
    ui->checkBoxCenter->setText(textAt(m_mapText, QStringLiteral("checkBoxCenter"), language));
    // Run after all texts are set, since their lengths differ in each language.
    TextFit::fitTexts(this);
}

void LineForm::changeResolutionSLOT()
{
    // A new resolution drops all lines and zeroes the counts. Unchecking the cross box hides the
    // cross and stores false only if the box was checked and onesecondDelay has already connected
    // it.
    lineHub()->emitRemoveAllLine();
    resetCounts();
    ui->checkBoxTen->setChecked(false);
}

#include "moc_LineForm.cpp"
