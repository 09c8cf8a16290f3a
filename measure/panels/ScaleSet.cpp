/*
 * Builds the scale (calibration) panel. Three buttons start a line scale or a circle scale, or
 * delete the current scale after a confirmation box. Three combos send the chosen scale name, unit
 * and precision through the hub. The lock box disables the editing controls and is kept in
 * ./ScaleSet.ini, restored before any handler is connected. When the hub pushes the scale list or
 * the unit and precision, the combos are updated with their signals blocked, so those updates do
 * not echo back as new choices.
 */
#include "ScaleSet.h"
#include "SettingsFile.h"
#include "ui_ScaleSet.h"

#include "ErrorBox.h"
#include "Globals.h"
#include "MessagePassing.h"
#include "TextFit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QIcon>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>

namespace {

const char* const kScaleSetFile = "./ScaleSet.ini";

} // namespace

ScaleSet::ScaleSet(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::ScaleSet)
{
    ui->setupUi(this);
    adaptToResolution();
    PanelHelpers::setTitleLines({ui->widgetLeft, ui->widgetRight});
    initTextMap();

    // Each button's current size doubles as its icon size.
    for (QToolButton* button : {ui->btn_line, ui->btn_circle, ui->btn_del}) {
        PanelHelpers::setButtonPicture(button, QStringLiteral("ScaleSet"), button->size());
        button->setAutoRaise(true);
        button->installEventFilter(this);
        connect(button, &QToolButton::clicked, this, &ScaleSet::btnClick);
    }

    // Restored before the check box is connected, so restoring writes nothing.
    SettingsFile settings{QLatin1String(kScaleSetFile)};
    // Defaults to unlocked when the key is missing.
    const bool locked = settings.value(QStringLiteral("isLock"), false).toBool();
    ui->checkBox_lock->setChecked(locked);
    // Called directly because checkBox_lock is not connected yet, and setChecked(false) on an
    // unchecked box emits nothing anyway.
    setLockedControls(locked);

    for (QComboBox* combo : {ui->combo_name, ui->combo_unit, ui->combo_bit}) {
        // This overload hands the slot the text of the new current item rather than its index.
        connect(combo, QOverload<const QString&>::of(&QComboBox::currentIndexChanged), this,
                &ScaleSet::comboIndexChanged);
    }
    connect(ui->checkBox_lock, &QCheckBox::toggled, this, &ScaleSet::checkBoxToggled);
    MessagePassing* hub = MessagePassing::instance();
    connect(hub, &MessagePassing::sendScaleInfoSIGNAL, this, &ScaleSet::sendScaleInfoSLOT);
    connect(hub, &MessagePassing::setScaleUnitSIGNAL, this, &ScaleSet::setScaleUnitSLOT);
    connect(hub, &MessagePassing::changeLanguageSIGNAL, this, &ScaleSet::changeLanguageSLOT);
    changeLanguageSLOT(hub->language());
}

ScaleSet::~ScaleSet()
{
    delete ui;
}

void ScaleSet::adaptToResolution()
{
    using namespace PanelHelpers;
    resize(scaledTrunc(width()), scaledTrunc(height()));
    ui->widgetTitle->setMaximumHeight(scaledTrunc(ui->widgetTitle->maximumHeight()));
    // The limits are scaled before scaleChildrenRounded, because resize() stays within them.
    for (QToolButton* button : {ui->btn_circle, ui->btn_line}) {
        button->setMinimumSize(scaledRound(button->minimumSize()));
        button->setMaximumSize(scaledRound(button->maximumSize()));
    }
    scaleChildrenRounded(ui->widgetContent);
    for (QLayout* layout : findChildren<QLayout*>()) {
        const QMargins m = layout->contentsMargins();
        layout->setContentsMargins(scaledTrunc(m.left()), scaledTrunc(m.top()), scaledTrunc(m.right()),
                                   scaledTrunc(m.bottom()));
        // A layout left at the style's spacing reports it, not -1; scaled all the same.
        if (layout->spacing() >= 0)
            layout->setSpacing(scaledTrunc(layout->spacing()));
    }
    MessagePassing* hub = MessagePassing::instance();
    for (QCheckBox* box : findChildren<QCheckBox*>())
        box->setStyleSheet(hub->checkBoxStyle());
    for (QComboBox* combo : findChildren<QComboBox*>()) {
        combo->setMinimumHeight(scaledTrunc(combo->minimumHeight()));
        combo->setMaximumHeight(scaledTrunc(combo->maximumHeight()));
        combo->setStyleSheet(hub->comboBoxStyle());
    }
}

void ScaleSet::initTextMap()
{
    const auto add = [this](const QWidget* w, const char* zh, const char* en, const char* tw) {
        m_mapText.insert(w->objectName(), {QString::fromUtf8(zh), QString::fromUtf8(en), QString::fromUtf8(tw)});
    };
    add(ui->labTitle, "定标设置", "Scale Setting", "定標設置");
    add(ui->lab_name, "选择列表:", "List:", "選擇列表:");
    add(ui->checkBox_lock, "锁定", "Lock", "鎖定");
    add(ui->lab_unit, "单位:", "Unit:", "單位:");
    add(ui->lab_bit, "精度:", "Prec:", "精度:");
    add(ui->btn_line, "线定标", "Line Scale", "線定標");
    add(ui->btn_circle, "直径圆定标", "Diameter Circular Scale", "直徑圓定標");
    add(ui->btn_del, "删除", "Del", "刪除");
}

bool ScaleSet::eventFilter(QObject* watched, QEvent* event)
{
    PanelHelpers::hoverHint(watched, event, m_mapText);
    return QWidget::eventFilter(watched, event);
}

void ScaleSet::comboIndexChanged(const QString& text)
{
    MessagePassing* hub = MessagePassing::instance();
    const QObject* combo = sender();
    if (combo == ui->combo_name)
        hub->emitSetCurScaleName(text);
    else if (combo == ui->combo_unit)
        hub->emitScaleUnitChanged(text);
    else if (combo == ui->combo_bit)
        hub->emitScaleBitsChanged(text.toInt());
}

void ScaleSet::sendScaleInfoSLOT(QList<QString> names, QString current)
{
    // Without the blocker, refilling the list would send every intermediate name back as the
    // current scale.
    const QSignalBlocker blocker(ui->combo_name);
    ui->combo_name->clear();
    ui->combo_name->addItems(names);
    // A current name missing from the list gives -1, leaving nothing selected.
    ui->combo_name->setCurrentIndex(names.indexOf(current));
}

void ScaleSet::setScaleUnitSLOT(QString unit, int count)
{
    const QSignalBlocker unitBlocker(ui->combo_unit);
    const QSignalBlocker bitBlocker(ui->combo_bit);
    // An unknown unit leaves the previous selection in place.
    const int unitIndex = ui->combo_unit->findText(unit, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (unitIndex >= 0)
        ui->combo_unit->setCurrentIndex(unitIndex);
    // A precision outside the items clears the selection instead.
    ui->combo_bit->setCurrentIndex(count >= 0 && count < ui->combo_bit->count() ? count : -1);
}

void ScaleSet::checkBoxToggled(bool checked)
{
    setLockedControls(checked);
    // Written on every toggle, and read back only by the constructor.
    SettingsFile settings{QLatin1String(kScaleSetFile)};
    settings.setValue(QStringLiteral("isLock"), checked);
    settings.sync();
}

void ScaleSet::setLockedControls(bool locked)
{
    // combo_name is not in the list, so the current scale can still be switched while locked.
    for (QWidget* w : {static_cast<QWidget*>(ui->btn_line), static_cast<QWidget*>(ui->btn_circle),
                       static_cast<QWidget*>(ui->btn_del), static_cast<QWidget*>(ui->combo_bit),
                       static_cast<QWidget*>(ui->combo_unit)})
        w->setEnabled(!locked);
}

void ScaleSet::btnClick()
{
    const QObject* button = sender();
    MessagePassing* hub = MessagePassing::instance();
    if (button == ui->btn_line)
        hub->emitStartAddScale();
    else if (button == ui->btn_circle)
        hub->emitStartAddCircleScale();
    else if (button == ui->btn_del)
        confirmDelete();
}

void ScaleSet::confirmDelete()
{
    // The first entry is always the engine's built-in "default".
    if (ui->combo_name->currentIndex() == 0)
        return;
    QMessageBox box;
    box.setWindowIcon(QIcon(QStringLiteral(":/res/null.png")));
    box.setIcon(QMessageBox::NoIcon);
    box.setWindowModality(Qt::ApplicationModal);
    box.setWindowTitle(languageText(QStringLiteral("删除定标"), QStringLiteral("Del Scale"), QStringLiteral("刪除定標")));
    box.setText(languageText(QStringLiteral("是否删除当前定标？"), QStringLiteral("Del Current Scale？"),
                             QStringLiteral("是否刪除當前定標？")));
    QPushButton* del =
        box.addButton(languageText(QStringLiteral("删除"), QStringLiteral("Del"), QStringLiteral("刪除")),
                      QMessageBox::AcceptRole);
    box.addButton(languageText(QStringLiteral("取消"), QStringLiteral("Cancel"), QStringLiteral("取消")),
                  QMessageBox::RejectRole);
    // Placed at fixed screen coordinates rather than centred on the panel.
    box.move(760, 460);
    box.exec();
    // Cancel, or closing the box, leaves the scale in place. Only the Delete button sends the
    // name.
    if (box.clickedButton() == del)
        MessagePassing::instance()->emitDelScaleName(ui->combo_name->currentText());
}

void ScaleSet::changeLanguageSLOT(int language)
{
    // Only labels and the check box get visible text here. The button texts serve solely as hover
    // hints.
    ui->labTitle->setText(PanelHelpers::textAt(m_mapText, ui->labTitle->objectName(), language));
    ui->lab_name->setText(PanelHelpers::textAt(m_mapText, ui->lab_name->objectName(), language));
    ui->checkBox_lock->setText(PanelHelpers::textAt(m_mapText, ui->checkBox_lock->objectName(), language));
    ui->lab_unit->setText(PanelHelpers::textAt(m_mapText, ui->lab_unit->objectName(), language));
    ui->lab_bit->setText(PanelHelpers::textAt(m_mapText, ui->lab_bit->objectName(), language));
    TextFit::fitTexts(this);
}

#include "moc_ScaleSet.cpp"
