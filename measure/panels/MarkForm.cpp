/*
 * Shows the circle and point-to-point label choices. The check boxes are read from the kept
 * settings at construction, and each operator click writes one key and asks the whole measurement
 * system to repaint. Texts come from a map keyed by widget object name and are reapplied, then
 * fitted, whenever the hub changes language. Sizes, margins and spacing are scaled once by the
 * resolution type at construction.
 */
#include "MarkForm.h"
#include "ui_MarkForm.h"

#include "Globals.h"
#include "MessagePassing.h"
#include "TextFit.h"

#include <QCheckBox>
#include <QLayout>

namespace {

// All four keys live in this one file, which the shapes read as well.
const char* const kMarkDataFile = "./INI/MeasureData.ini";

} // namespace

MarkForm::MarkForm(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::MarkForm)
    , m_settings(QLatin1String(kMarkDataFile))
{
    ui->setupUi(this);
    adaptToResolution();
    PanelHelpers::setTitleLines({ui->widgetLeft, ui->widgetRight});
    initTextMap();

    // The same defaults as the shapes that read these keys. Set before the
    // clicks are connected, and only clicks store: building writes no file.
    ui->checkBox_r->setChecked(m_settings.value(QStringLiteral("Circle/R"), true).toBool());
    ui->checkBox_d->setChecked(m_settings.value(QStringLiteral("Circle/D"), true).toBool());
    connect(ui->checkBox_r, &QCheckBox::clicked, this, &MarkForm::checkBoxRToggled);
    connect(ui->checkBox_d, &QCheckBox::clicked, this, &MarkForm::checkBoxDToggled);
    // D and R both default to shown; the point-to-point pair defaults to P on and C off.
    ui->checkBoxP2P->setChecked(m_settings.value(QStringLiteral("P2P/P"), true).toBool());
    ui->checkBoxP2PCenter->setChecked(m_settings.value(QStringLiteral("P2P/C"), false).toBool());
    connect(ui->checkBoxP2P, &QCheckBox::clicked, this, &MarkForm::checkBoxP2PToggled);
    connect(ui->checkBoxP2PCenter, &QCheckBox::clicked, this, &MarkForm::checkBoxP2PCenterToggled);

    MessagePassing* hub = MessagePassing::instance();
    connect(hub, &MessagePassing::changeLanguageSIGNAL, this, &MarkForm::changeLanguageSLOT);
    // Called once directly so the texts are set before any language signal arrives.
    changeLanguageSLOT(hub->language());
}

MarkForm::~MarkForm()
{
    delete ui;
}

void MarkForm::adaptToResolution()
{
    using namespace PanelHelpers;
    resize(scaledTrunc(width()), scaledTrunc(height()));
    ui->widgetTitle->setMaximumHeight(scaledTrunc(ui->widgetTitle->maximumHeight()));
    // This page rounds sizes twice: once after the product, once after the tenth.
    const int n = g_nResolutionType;
    const auto twice = [n](int v) { return qRound(float(qRound(float(v * n))) * 0.1f); };
    // With n = 12, a 25-pixel height gives 300, then 30.
    for (QWidget* row : {ui->widgetCircle, ui->widgetP2P}) {
        for (QWidget* w : row->findChildren<QWidget*>()) {
            w->resize(twice(w->width()), twice(w->height()));
            w->move(scaledRound(w->x()), scaledRound(w->y()));
        }
    }
    // findChildren searches recursively, so every layout below the form, at any depth, gets scaled
    // margins and spacing.
    for (QLayout* layout : findChildren<QLayout*>()) {
        const QMargins m = layout->contentsMargins();
        layout->setContentsMargins(scaledTrunc(m.left()), scaledTrunc(m.top()), scaledTrunc(m.right()),
                                   scaledTrunc(m.bottom()));
        // A layout reports -1 when its spacing is inherited; that value is left alone rather than
        // scaled.
        if (layout->spacing() >= 0)
            layout->setSpacing(scaledTrunc(layout->spacing()));
    }
    // One shared style from the hub is applied to every check box on the form.
    const QString style = MessagePassing::instance()->checkBoxStyle();
    for (QCheckBox* box : findChildren<QCheckBox*>())
        box->setStyleSheet(style);
}

void MarkForm::initTextMap()
{
    // Keys are the widgets' object names, so changeLanguageSLOT looks them up by the same names.
    // Two widgets sharing a name would share texts.
    const auto add = [this](const QWidget* w, const char* zh, const char* en, const char* tw) {
        m_mapText.insert(w->objectName(), {QString::fromUtf8(zh), QString::fromUtf8(en), QString::fromUtf8(tw)});
    };
    add(ui->labTitle, "标注设置", "Mark Setting", "標註設置");
    add(ui->label_circle, "圆的标注：", "Circle:", "圓的標註：");
    add(ui->checkBox_d, "直径", "D", "直徑");
    add(ui->checkBox_r, "半径", "R", "半徑");
    add(ui->labP2P, "点间距:", "P2P:", "點間距:");
    add(ui->checkBoxP2P, "点间距", "P2P", "點間距");
    add(ui->checkBoxP2PCenter, "中点距", "P2C", "中點距");
}

void MarkForm::store(const QString& key, bool checked)
{
    // Synced before the repaint, so the shapes read the new choice. A failed
    // write is logged there and the choice still holds in this process.
    m_settings.write(key, checked);
    MessagePassing::instance()->emitTQFreashWholeSys();
}

void MarkForm::checkBoxRToggled(bool checked)
{
    // Each of the four slots maps its box to one fixed key, and the clicked state is the value
    // stored.
    store(QStringLiteral("Circle/R"), checked);
}

void MarkForm::checkBoxDToggled(bool checked)
{
    store(QStringLiteral("Circle/D"), checked);
}

void MarkForm::checkBoxP2PToggled(bool checked)
{
    store(QStringLiteral("P2P/P"), checked);
}

void MarkForm::checkBoxP2PCenterToggled(bool checked)
{
    store(QStringLiteral("P2P/C"), checked);
}

void MarkForm::changeLanguageSLOT(int language)
{
    // Each text is looked up by the same object name that initTextMap used as its key.
    ui->labTitle->setText(PanelHelpers::textAt(m_mapText, ui->labTitle->objectName(), language));
    ui->label_circle->setText(PanelHelpers::textAt(m_mapText, ui->label_circle->objectName(), language));
    ui->checkBox_d->setText(PanelHelpers::textAt(m_mapText, ui->checkBox_d->objectName(), language));
    ui->checkBox_r->setText(PanelHelpers::textAt(m_mapText, ui->checkBox_r->objectName(), language));
    ui->labP2P->setText(PanelHelpers::textAt(m_mapText, ui->labP2P->objectName(), language));
    ui->checkBoxP2P->setText(PanelHelpers::textAt(m_mapText, ui->checkBoxP2P->objectName(), language));
    ui->checkBoxP2PCenter->setText(PanelHelpers::textAt(m_mapText, ui->checkBoxP2PCenter->objectName(), language));
    TextFit::fitTexts(this);
}

#include "moc_MarkForm.cpp"
