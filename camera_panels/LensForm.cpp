/*
 * Drives the lens controls of the current camera when it is the lens model. The constructor builds
 * and scales the panel, shows the focus and heating state the camera already holds, and only then
 * connects the buttons, so each later click goes straight into the camera. Area and mode changes
 * are followed by a focus-state read and the hub's AF paint signal. Zoom runs between press and
 * release of Big or Small. A heat poll timer exists only when a lens camera was current at
 * construction, and it uses the file-wide interval as it stood then.
 */
#include "LensForm.h"
#include "ui_LensForm.h"

#include "Globals.h"
#include "MessagePassing.h"
#include "TextFit.h"
#include "UVCCamera_Q71LZ.h"

#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>

namespace {

// Copied into each new panel's timer at construction, so changing it later leaves timers already
// running untouched.
int s_nHeatPollMs = LensForm::kHeatPollMs;

// Scales a design size by g_nResolutionType tenths and truncates: size 49 with type 11 gives 539,
// then 53.9, then 53.
int lensTrunc(int size) { return int(float(size * g_nResolutionType) * 0.1f); }
// Same scaling but rounded: size 49 with type 11 gives 53.9, which rounds to 54 where lensTrunc
// gives 53.
int lensRound(int size) { return qRound(float(qRound(float(size * g_nResolutionType))) * 0.1f); }

} // namespace

// Only panels constructed after this call pick up the new interval.
void LensForm::setHeatPollInterval(int ms) { s_nHeatPollMs = ms; }
int LensForm::heatPollInterval() { return s_nHeatPollMs; }

LensForm::LensForm(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::LensForm)
{
    // Must come first: scaleToScreen reads the designer sizes that setupUi applies.
    ui->setupUi(this);
    const QString line = QStringLiteral("QWidget{background:url(:/res/MeasureForm/line.png);}");
    ui->widgetLeft->setStyleSheet(line);
    ui->widgetRight->setStyleSheet(line);
    scaleToScreen();
    initTexts();

    MessagePassing* hub = MessagePassing::instance();
    connect(hub, &MessagePassing::changeLanguageSIGNAL, this, &LensForm::changeLanguageSLOT);
    // Applies the current language at once; the slot also refits the texts to their widgets.
    changeLanguageSLOT(hub->language());

    // Checkable so the focus mode and heating state can be shown as a pressed button.
    for (QToolButton* b : {ui->btnAuto, ui->btnOnce, ui->btnManual, ui->btnHot})
        b->setCheckable(true);

    // The state read when the camera opened; setting it sends nothing, the
    // widgets are connected afterwards.
    if (UVCCamera_Q71LZ* lens = lensCamera()) {
        hub->emitPaintAF();
        ui->rbtnCenter->setChecked(lens->m_nAFArea == 0);
        ui->rbtnCustom->setChecked(lens->m_nAFArea != 0);
        // Mode codes match btnAutoOnceManualClick: 0 manual, 1 once, 2 auto. Only manual enables
        // the focus steps; any other value leaves all three unchecked and Add/Sub as designed.
        switch (lens->m_nFocusMode) {
        case 0:
            ui->btnManual->setChecked(true);
            ui->btnAdd->setEnabled(true);
            ui->btnSub->setEnabled(true);
            break;
        case 1:
            ui->btnOnce->setChecked(true);
            ui->btnAdd->setEnabled(false);
            ui->btnSub->setEnabled(false);
            break;
        case 2:
            ui->btnAuto->setChecked(true);
            ui->btnAdd->setEnabled(false);
            ui->btnSub->setEnabled(false);
            break;
        default:
            break;
        }
        // Same rule as timeoutSLOT: state 1 leaves the button enabled and unchecked, anything else
        // disables and checks it.
        ui->btnHot->setEnabled(lens->m_nHotState == 1);
        ui->btnHot->setChecked(lens->m_nHotState != 1);

        // Created only in this branch, so m_pTimer stays null for any other camera model.
        m_pTimer = new QTimer(this);
        m_pTimer->stop();
        m_pTimer->setTimerType(Qt::PreciseTimer);
        m_pTimer->setInterval(s_nHeatPollMs);
        connect(m_pTimer, &QTimer::timeout, this, &LensForm::timeoutSLOT);
        m_pTimer->start();
    }

    connect(ui->rbtnCenter, &QRadioButton::toggled, this, &LensForm::rbtnCenterToggled);
    connect(ui->btnAuto, &QToolButton::clicked, this, &LensForm::btnAutoOnceManualClick);
    connect(ui->btnOnce, &QToolButton::clicked, this, &LensForm::btnAutoOnceManualClick);
    connect(ui->btnManual, &QToolButton::clicked, this, &LensForm::btnAutoOnceManualClick);
    connect(ui->btnAdd, &QToolButton::clicked, this, &LensForm::btnAddSubClick);
    connect(ui->btnSub, &QToolButton::clicked, this, &LensForm::btnAddSubClick);
    connect(ui->btnHot, &QToolButton::clicked, this, &LensForm::btnHotClick);
    // Pressed and released instead of clicked, so the zoom runs only while the button is held
    // down.
    connect(ui->btnBig, &QToolButton::pressed, this, &LensForm::btnBigClick);
    connect(ui->btnBig, &QToolButton::released, this, &LensForm::btnBigClickStop);
    connect(ui->btnSmall, &QToolButton::pressed, this, &LensForm::btnSmallClick);
    connect(ui->btnSmall, &QToolButton::released, this, &LensForm::btnSmallClickStop);
}

LensForm::~LensForm()
{
    delete ui;
}

UVCCamera_Q71LZ* LensForm::lensCamera()
{
    return qobject_cast<UVCCamera_Q71LZ*>(MessagePassing::instance()->camera());
}

void LensForm::scaleToScreen()
{
    setMaximumHeight(lensTrunc(maximumHeight()));
    setMinimumHeight(lensTrunc(minimumHeight()));
    resize(lensTrunc(width()), lensTrunc(height()));
    ui->widgetTitle->setMaximumHeight(lensTrunc(ui->widgetTitle->maximumHeight()));
    for (QWidget* row : {ui->widget00, ui->widget01, ui->widget02, ui->widget03, ui->widget04}) {
        row->setMinimumHeight(lensTrunc(row->minimumHeight()));
        row->setMaximumHeight(lensTrunc(row->maximumHeight()));
    }

    // Each entry lists two words looked for in the button's object name, the first one first.
    // btnAdd contains "Add", so it gets ":/res/btnAdd_<type>.png"; a name containing neither word
    // keeps its text.
    const struct {
        QToolButton* button;
        const char* first;
        const char* second;
    } icons[] = {{ui->btnAdd, "Add", "Sub"}, {ui->btnSub, "Add", "Sub"},
                 {ui->btnBig, "Big", "Small"}, {ui->btnSmall, "Big", "Small"}};
    for (const auto& i : icons) {
        QToolButton* b = i.button;
        b->setMinimumSize(lensRound(b->minimumWidth()), lensRound(b->minimumHeight()));
        b->setMaximumSize(lensRound(b->maximumWidth()), lensRound(b->maximumHeight()));
        const QString name = b->objectName();
        const QLatin1String first(i.first);
        const QLatin1String second(i.second);
        const QString picture = name.contains(first) ? QString(first) : name.contains(second) ? QString(second) : QString();
        if (picture.isEmpty())
            continue;
        b->setText(QString());
        b->setAutoRaise(true);
        b->setIconSize(b->size());
        b->setIcon(QIcon(QStringLiteral(":/res/btn%1_%2.png").arg(picture).arg(g_nResolutionType)));
    }

    // Every radio button on the panel takes the hub's shared style.
    for (QRadioButton* radio : findChildren<QRadioButton*>())
        radio->setStyleSheet(MessagePassing::instance()->radioButtonStyle());
    for (QToolButton* b : {ui->btnAuto, ui->btnOnce, ui->btnManual, ui->btnHot}) {
        b->setMinimumHeight(lensTrunc(b->minimumHeight()));
        b->setMaximumHeight(lensTrunc(b->maximumHeight()));
        b->setStyleSheet(MessagePassing::instance()->toolButtonStyle());
    }
}

void LensForm::initTexts()
{
    const auto add = [this](const char* name, const char* zh, const char* en, const char* tw) {
        m_mapText.insert(QString::fromLatin1(name), {QString::fromUtf8(zh), QString::fromUtf8(en), QString::fromUtf8(tw)});
    };
    add("labTitle", "镜头设置", "Lens Setting", "鏡頭設置");
    add("labPos", "对焦位置：", "Position：", "對焦位置：");
    add("rbtnCenter", "中心", "Center", "中心");
    add("rbtnCustom", "点选", "Custom", "點選");
    add("btnAuto", "自动聚焦", "Auto", "自動聚焦");
    add("btnOnce", "一键聚焦", "Once", "一鍵聚焦");
    add("btnManual", "手动聚焦", "Manual", "手動聚焦");
    add("labFocus", "焦距位置：", "Focus：", "焦距位置：");
    add("labFocus_2", "变倍：", "Zooming：", "變倍：");
    add("btnHot", "开启加热镜头控制器", "Turn on the heating lens Controller", "開啟加熱鏡頭控制器");
}

void LensForm::changeLanguageSLOT(int language)
{
    // Out-of-range values fall back to 0. Indexes follow initTexts: 0 simplified Chinese, 1
    // English, 2 traditional Chinese.
    if (language < 0 || language > 2)
        language = 0;
    const auto text = [this, language](const char* name) { return m_mapText.value(QString::fromLatin1(name)).at(language); };
    ui->labTitle->setText(text("labTitle"));
    ui->labPos->setText(text("labPos"));
    ui->labFocus->setText(text("labFocus"));
    ui->labFocus_2->setText(text("labFocus_2"));
    ui->rbtnCenter->setText(text("rbtnCenter"));
    ui->rbtnCustom->setText(text("rbtnCustom"));
    ui->btnAuto->setText(text("btnAuto"));
    ui->btnOnce->setText(text("btnOnce"));
    ui->btnManual->setText(text("btnManual"));
    ui->btnHot->setText(text("btnHot"));
    TextFit::fitTexts(this);
}

void LensForm::rbtnCenterToggled(bool checked)
{
    UVCCamera_Q71LZ* lens = lensCamera();
    if (!lens)
        return;
    // Center checked sends area mode 0, unchecked sends 1. Picking Custom unchecks Center, so this
    // one slot covers both radios.
    lens->setAFAreaMode(checked ? 0 : 1);
    lens->readFocusState();
    MessagePassing::instance()->emitPaintAF();
}

void LensForm::btnAutoOnceManualClick()
{
    UVCCamera_Q71LZ* lens = lensCamera();
    if (!lens)
        return;
    // A checkable button toggles itself when clicked, so clicking the active mode again would
    // uncheck it. Clearing all three and re-checking the sender keeps exactly one checked.
    ui->btnAuto->setChecked(false);
    ui->btnOnce->setChecked(false);
    ui->btnManual->setChecked(false);
    QObject* from = sender();
    if (from == ui->btnManual) {
        lens->setFocusMode(0);
        ui->btnManual->setChecked(true);
        ui->btnAdd->setEnabled(true);
        ui->btnSub->setEnabled(true);
    } else if (from == ui->btnOnce) {
        lens->setFocusMode(1);
        ui->btnOnce->setChecked(true);
        ui->btnAdd->setEnabled(false);
        ui->btnSub->setEnabled(false);
    } else if (from == ui->btnAuto) {
        lens->setFocusMode(2);
        ui->btnAuto->setChecked(true);
        ui->btnAdd->setEnabled(false);
        ui->btnSub->setEnabled(false);
    }
    lens->readFocusState();
    MessagePassing::instance()->emitPaintAF();
}

void LensForm::checkBoxDigitalToggled(bool checked)
{
    if (UVCCamera_Q71LZ* lens = lensCamera())
        lens->setDigitalZoom(checked);
}

void LensForm::btnAddSubClick()
{
    UVCCamera_Q71LZ* lens = lensCamera();
    if (!lens)
        return;
    // One slot serves both buttons; the sender picks the direction.
    if (sender() == ui->btnAdd)
        lens->focusAdd();
    else if (sender() == ui->btnSub)
        lens->focusSub();
}

void LensForm::btnHotClick()
{
    UVCCamera_Q71LZ* lens = lensCamera();
    if (!lens)
        return;
    // Refreshes the button at once instead of waiting up to a poll interval, which defaults to 60
    // s.
    lens->startLensHeating();
    timeoutSLOT();
}

void LensForm::btnBigClick()
{
    if (UVCCamera_Q71LZ* lens = lensCamera())
        lens->zoomBigStart();
}

void LensForm::btnBigClickStop()
{
    if (UVCCamera_Q71LZ* lens = lensCamera())
        lens->zoomBigStop();
}

void LensForm::btnSmallClick()
{
    if (UVCCamera_Q71LZ* lens = lensCamera())
        lens->zoomSmallStart();
}

void LensForm::btnSmallClickStop()
{
    if (UVCCamera_Q71LZ* lens = lensCamera())
        lens->zoomSmallStop();
}

void LensForm::timeoutSLOT()
{
    UVCCamera_Q71LZ* lens = lensCamera();
    if (!lens)
        return;
    // The camera is asked for its heat state first; the check below uses m_nHotState.
    lens->readHeatState();
    // 1 means the heating can be switched on; anything else shows it running.
    const QSignalBlocker block(ui->btnHot);
    const bool canStart = lens->m_nHotState == 1;
    ui->btnHot->setEnabled(canStart);
    ui->btnHot->setChecked(!canStart);
}

#include "moc_LensForm.cpp"
