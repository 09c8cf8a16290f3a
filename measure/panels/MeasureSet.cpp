/*
 * Builds the measurement style panel and keeps its controls and the settings file in step. The
 * constructor runs in a fixed order: scale the widgets, set up the texts, fill the colour
 * swatches, restore the stored values with no handlers connected, then connect the handlers. After
 * that it applies the language, which refills the kept-lengths combo, and only then restores and
 * connects the mode and cursor-size combos. Each later change to a spin box, combo box or the show
 * radio sends a hub signal where one exists and writes one key through KeptSettings. A one-second
 * timer finally sends the cursor size. Font size is stored on a slightly different scale from the
 * one shown.
 */
#include "MeasureSet.h"
#include "ui_MeasureSet.h"

#include "AppFolder.h"
#include "Globals.h"
#include "MessagePassing.h"
#include "TextFit.h"

#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QPixmap>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

namespace {

// The style colour table: the stored and signalled value is the index.
const QColor kStyleColors[] = {QColor(255, 0, 0),   QColor(0, 0, 255),   QColor(0, 255, 0),
                               QColor(255, 255, 0), QColor(0, 255, 255), QColor(255, 0, 255)};

// Every key sits in the "MeasureSet" group, e.g. "MeasureSet/PenSize".
QString key(const char* name)
{
    return QStringLiteral("MeasureSet/") + QLatin1String(name);
}

// The stored font size 14 and 15 show one higher; the panel never stores 16.
int shownFontSize(int stored)
{
    if (stored == 14)
        return 15;
    if (stored == 15)
        return 16;
    return stored;
}

// Inverse of shownFontSize for the two shifted values: a stored 15 shows as 16, and a shown 16
// stores back as 15.
int storedFontSize(int shown)
{
    if (shown == 16)
        return 15;
    if (shown == 15)
        return 14;
    return shown;
}

} // namespace

// m_settings opens the file here, before readSettings needs it in the constructor body.
MeasureSet::MeasureSet(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::MeasureSet)
    , m_settings(settingsPath())
{
    ui->setupUi(this);
    adaptToResolution();
    PanelHelpers::setTitleLines({ui->widgetLeft, ui->widgetRight});
    initTextMap();
    for (QToolButton* button : {ui->btnSub_lineWidth, ui->btnAdd_lineWidth, ui->btnSub_fontSize, ui->btnAdd_fontSize,
                                ui->btnSubChiWidth, ui->btnAddChiWidth})
        connect(button, &QToolButton::clicked, this, &MeasureSet::btnClick);
    // The colour items must exist before readSettings, whose range check against count() would
    // otherwise send every stored colour to its default.
    fillColorCombos();

    // Restored before the handlers are connected, so restoring stores and sends nothing.
    readSettings();
    for (QSpinBox* spin : {ui->spinBox_lineWidth, ui->spinBox_fontSize, ui->spinBoxChiWidth})
        connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), this, &MeasureSet::spinBoxValueChanged);
    for (QComboBox* combo : {ui->combo_itemColor, ui->combo_fontColor, ui->comboChiColor, ui->comboLineSave})
        connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &MeasureSet::comboIndexChanged);
    // rBtnHide needs no handler: checking it unchecks rBtnShow.
    connect(ui->rBtnShow, &QRadioButton::toggled, this, &MeasureSet::rBtnShowToggled);
    MessagePassing* hub = MessagePassing::instance();
    connect(hub, &MessagePassing::changeLanguageSIGNAL, this, &MeasureSet::changeLanguageSLOT);
    // The refill of comboLineSave in here stores LineSave once more: the one write while building.
    changeLanguageSLOT(hub->language());

    // These two combos keep their default of 0 for a bad stored index. Each is connected only
    // after its index is set, so restoring them stores and sends nothing.
    const auto restoreIndex = [this](QComboBox* combo, const char* name) {
        const int stored = m_settings.intValue(key(name), 0);
        combo->setCurrentIndex(stored >= 0 && stored < combo->count() ? stored : 0);
        connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &MeasureSet::comboIndexChanged);
    };
    restoreIndex(ui->comboMode, "Mode");
    restoreIndex(ui->comboMouse, "MouseSize");

    // The timer is tied to this panel, so it does not fire if the panel is destroyed first.
    QTimer::singleShot(1000, this, &MeasureSet::oneSecondLater);
}

MeasureSet::~MeasureSet()
{
    delete ui;
}

QString MeasureSet::settingsPath()
{
    return appFolder() + QStringLiteral("/INI/MeasureSet.ini");
}

void MeasureSet::initTextMap()
{
    // The keys are object names, and changeLanguageSLOT finds its widgets by those same names.
    const auto add = [this](const QWidget* w, const char* zh, const char* en, const char* tw) {
        m_mapText.insert(w->objectName(), {QString::fromUtf8(zh), QString::fromUtf8(en), QString::fromUtf8(tw)});
    };
    add(ui->labTitle, "测量设置", "Measure Setting", "測量設置");
    add(ui->lab_lineWidth, "测量线宽：", "Line width:", "測量線寬：");
    add(ui->lab_fontSize, "测量字体：", "Font size:", "測量字體：");
    add(ui->lab_itemColor, "图元颜色：", "Graphics color:", "圖元顏色：");
    add(ui->labMode, "图元名称模式：", "Graphics Mode:", "圖元名稱模式：");
    add(ui->lab_fontColor, "字体颜色：", "Font color:", "字體顏色：");
    add(ui->labChi, "比例尺：", "Scale:", "比例尺：");
    add(ui->rBtnShow, "显示", "Show", "顯示");
    add(ui->rBtnHide, "隐藏", "Hide", "隱藏");
    add(ui->labChiWidth, "比例尺线宽：", "Scale width:", "比例尺線寬：");
    add(ui->labChiColor, "比例尺颜色：", "Scale color:", "比例尺顏色：");
    add(ui->labLineSave, "点间距自动保存：", "P2P Auto Save:", "點間距自動保存：");
    add(ui->labMouse, "鼠标大小：", "Mouse Size:", "鼠標大小：");
}

void MeasureSet::adaptToResolution()
{
    using namespace PanelHelpers;
    resize(scaledTrunc(width()), scaledTrunc(height()));
    ui->widgetTitle->setMaximumHeight(scaledTrunc(ui->widgetTitle->maximumHeight()));
    scaleChildrenRounded(ui->widgetContent);
    // The size index also picks the icon file, e.g. ":/res/btnAdd_12.png" at index 12.
    const int n = g_nResolutionType;
    for (QToolButton* button : {ui->btnSub_lineWidth, ui->btnSub_fontSize, ui->btnSubChiWidth, ui->btnAdd_lineWidth,
                                ui->btnAdd_fontSize, ui->btnAddChiWidth}) {
        button->setText(QString());
        button->setAutoRaise(true);
        button->setMinimumSize(scaledRound(button->minimumSize()));
        button->setMaximumSize(scaledRound(button->maximumSize()));
        // Changing the limits pulls the button's size inside them first, so the icon follows the
        // scaled size.
        button->setIconSize(button->size());
        // Each kind of button uses one shared picture, chosen by whether the object name starts
        // with "btnAdd".
        const QLatin1String picture(button->objectName().startsWith(QLatin1String("btnAdd")) ? "btnAdd" : "btnSub");
        button->setIcon(QIcon(QStringLiteral(":/res/%1_%2.png").arg(picture).arg(n)));
    }
    MessagePassing* hub = MessagePassing::instance();
    for (QRadioButton* radio : findChildren<QRadioButton*>())
        radio->setStyleSheet(hub->radioButtonStyle());
    for (QComboBox* combo : findChildren<QComboBox*>()) {
        combo->setMinimumHeight(scaledTrunc(combo->minimumHeight()));
        combo->setMaximumHeight(scaledTrunc(combo->maximumHeight()));
        combo->setStyleSheet(hub->comboBoxStyle());
    }
    for (QSpinBox* spin : findChildren<QSpinBox*>()) {
        spin->setMinimumHeight(scaledTrunc(spin->minimumHeight()));
        spin->setMaximumHeight(scaledTrunc(spin->maximumHeight()));
        spin->setStyleSheet(hub->spinBoxStyle());
    }
    for (QLayout* layout : findChildren<QLayout*>()) {
        const QMargins m = layout->contentsMargins();
        layout->setContentsMargins(scaledTrunc(m.left()), scaledTrunc(m.top()), scaledTrunc(m.right()),
                                   scaledTrunc(m.bottom()));
        if (layout->spacing() >= 0)
            layout->setSpacing(scaledTrunc(layout->spacing()));
    }
}

void MeasureSet::fillColorCombos()
{
    for (QComboBox* combo : {ui->combo_itemColor, ui->combo_fontColor, ui->comboChiColor}) {
        // The combo box's size before its first layout pass: a swatch as large as the box.
        const QSize size = combo->size();
        for (const QColor& color : kStyleColors) {
            QPixmap swatch(size);
            swatch.fill(color);
            combo->addItem(QIcon(swatch), QString());
        }
        combo->setIconSize(size);
        // The box sizes itself to its contents the first time it is shown, which includes the
        // swatch icons.
        combo->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
    }
}

void MeasureSet::readSettings()
{
    // Defaults are used when the file is new: pen size 1, font size 22 (shown unchanged), scale
    // width 1.
    ui->spinBox_lineWidth->setValue(m_settings.intValue(key("PenSize"), 1));
    ui->spinBox_fontSize->setValue(shownFontSize(m_settings.intValue(key("FontSize"), 22)));
    ui->spinBoxChiWidth->setValue(m_settings.intValue(key("ChiSize"), 1));
    // A stored index outside the items shows the key's default, never no selection.
    const auto setIndex = [this](QComboBox* combo, const char* name, int fallback) {
        // For example, a stored ItemColor of 9 against the six swatches selects 0.
        const int stored = m_settings.intValue(key(name), fallback);
        combo->setCurrentIndex(stored >= 0 && stored < combo->count() ? stored : fallback);
    };
    setIndex(ui->combo_itemColor, "ItemColor", 0);
    setIndex(ui->combo_fontColor, "FontColor", 0);
    setIndex(ui->comboChiColor, "ChiColor", 0);
    setIndex(ui->comboLineSave, "LineSave", 1);
    // Both radios are set explicitly, so a stored false leaves Hide checked rather than neither.
    const bool show = m_settings.value(key("scaleShow"), true).toBool();
    ui->rBtnShow->setChecked(show);
    ui->rBtnHide->setChecked(!show);
}

void MeasureSet::write(const char* name, const QVariant& value)
{
    // A failed write is logged there; the choice has been sent and holds for the session.
    m_settings.write(key(name), value);
}

void MeasureSet::btnClick()
{
    const QObject* button = sender();
    // Each button maps to the spin box it steps and the direction of the step.
    const struct {
        const QToolButton* button;
        QSpinBox* spin;
        int step;
    } steps[] = {
        {ui->btnAdd_lineWidth, ui->spinBox_lineWidth, 1}, {ui->btnSub_lineWidth, ui->spinBox_lineWidth, -1},
        {ui->btnAdd_fontSize, ui->spinBox_fontSize, 1},   {ui->btnSub_fontSize, ui->spinBox_fontSize, -1},
        {ui->btnAddChiWidth, ui->spinBoxChiWidth, 1},     {ui->btnSubChiWidth, ui->spinBoxChiWidth, -1},
    };
    for (const auto& s : steps) {
        // The spin box keeps its range: at a bound nothing changes and nothing follows.
        if (s.button == button)
            s.spin->setValue(s.spin->value() + s.step);
    }
}

void MeasureSet::spinBoxValueChanged(int value)
{
    MessagePassing* hub = MessagePassing::instance();
    const QObject* spin = sender();
    // The receiving spin box is identified by sender(), so one slot serves all three.
    if (spin == ui->spinBox_lineWidth) {
        hub->emitSetMeasurePenSize(value);
        write("PenSize", value);
    } else if (spin == ui->spinBox_fontSize) {
        // The overlay receives the stored value, not the shown one: a shown 16 is sent and written
        // as 15.
        const int stored = storedFontSize(value);
        write("FontSize", stored);
        hub->emitSetMeasureFontSize(stored);
    } else if (spin == ui->spinBoxChiWidth) {
        hub->emitSetMeasureChiSize(value);
        write("ChiSize", value);
    }
}

void MeasureSet::comboIndexChanged(int index)
{
    // A combo box that lost its selection has no choice to store or send.
    if (index < 0)
        return;
    MessagePassing* hub = MessagePassing::instance();
    const QObject* combo = sender();
    if (combo == ui->combo_itemColor) {
        hub->emitSetMeasureItemColor(index);
        write("ItemColor", index);
    } else if (combo == ui->combo_fontColor) {
        hub->emitSetMeasureFontColor(index);
        write("FontColor", index);
    } else if (combo == ui->comboChiColor) {
        hub->emitSetMeasureChiColor(index);
        write("ChiColor", index);
    } else if (combo == ui->comboMode) {
        hub->emitSetMeasureMode(index);
        write("Mode", index);
    } else if (combo == ui->comboLineSave) {
        // The overlay reads this one from the file when it saves or restores lengths.
        write("LineSave", index);
    } else if (combo == ui->comboMouse) {
        hub->emitSetMeasureMouseSize(index);
        write("MouseSize", index);
    }
}

void MeasureSet::rBtnShowToggled(bool checked)
{
    // toggled fires on uncheck as well, so checking Hide sends and stores false.
    MessagePassing::instance()->emitSetPlottingScalVisible(checked);
    write("scaleShow", checked);
}

void MeasureSet::changeLanguageSLOT(int language)
{
    // Labels are tried before buttons, so the two radio buttons get their text through the
    // QAbstractButton branch.
    for (auto it = m_mapText.cbegin(); it != m_mapText.cend(); ++it) {
        const QString text = PanelHelpers::textAt(m_mapText, it.key(), language);
        if (auto* label = findChild<QLabel*>(it.key()))
            label->setText(text);
        else if (auto* button = findChild<QAbstractButton*>(it.key()))
            button->setText(text);
    }

    // Refilled with its signals blocked, then the remembered index set with them
    // live: any index but the first is stored again.
    const int index = ui->comboLineSave->currentIndex();
    {
        const QSignalBlocker blocker(ui->comboLineSave);
        ui->comboLineSave->clear();
        // Language 1 is English in the TextMap order. Every other value gets the Simplified
        // Chinese pair.
        if (language == 1)
            ui->comboLineSave->addItems({QStringLiteral("YES"), QStringLiteral("NO")});
        else
            ui->comboLineSave->addItems({QStringLiteral("保存"), QStringLiteral("不保存")});
    }
    // If the combo was empty, index is -1. Setting it clears the selection that addItems made, and
    // the handler ignores -1.
    ui->comboLineSave->setCurrentIndex(index);
    TextFit::fitTexts(this);
}

void MeasureSet::oneSecondLater()
{
    // Sends -1 if the combo has no selection.
    MessagePassing::instance()->emitSetMeasureMouseSize(ui->comboMouse->currentIndex());
}

#include "moc_MeasureSet.cpp"
