/*
 * Connects a panel of ten sliders, each with a minus/plus pair, and seven radio-button switch
 * groups to the hub's current camera. Operator actions flow out: a slider change reaches the
 * camera through sliderValueChanged, and a switch click reaches it through an apply method that
 * records the last state sent in an m_n* member. Hub signals drive refills, which read the
 * camera's parameter store by key with the touched controls' signals blocked, so nothing is sent
 * back. Sync and reset set every m_n* to -1 so the next state is sent. Saved parameter sets are
 * ini files in the working directory; they load one step per timer tick, and reset runs as a chain
 * of single shots.
 */
#include "CameraParaForm.h"
#include "DebugLog.h"
#include "ui_CameraParaForm.h"

#include "ArgsDialog.h"
#include "BaseCamera.h"
#include "ErrorBox.h"
#include "Globals.h"
#include "ImageFiles.h"
#include "MessagePassing.h"
#include "SettingsFile.h"
#include "TextFit.h"

#include <QButtonGroup>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

#include <vector>

namespace {

// Store entries: {minimum, maximum, value} for keys 0..9, {available, state}
// for 10..16. A shorter list counts as missing.
constexpr int kMin = 0;
constexpr int kMax = 1;
constexpr int kValue = 2;
// Switch indexes reuse positions 0 and 1 of a shorter entry, so they share values with kMin and
// kMax but read a different kind of entry.
constexpr int kAvailable = 0;
constexpr int kState = 1;

// The size checks make the at() calls that follow valid: a slider entry needs at least three
// elements and a switch entry at least two. Any extra elements are ignored.
bool isSliderEntry(const QList<int>& entry) { return entry.size() > kValue; }
bool isSwitchEntry(const QList<int>& entry) { return entry.size() > kState; }

// g_nResolutionType works as a factor in tenths, and the float product is truncated. For example,
// with 15 a size of 40 becomes int(40 * 15 * 0.1f) = 60, and with 10 sizes stay as they are.
int scaled(int size) { return int(float(size * g_nResolutionType) * 0.1f); }

// Row of each minus/plus pair, by id / 2: the green row's ids come last.
constexpr int kAddSubKeys[10] = {0, 1, 2, 3, 5, 6, 7, 8, 9, 4};

// Indexed by key 0..9 in the same order as m_mapSliders. Each name is the prefix of the ui objects
// <name>Slider, <name>Sub, <name>Add and <name>Edit. For example, key 4 gives GreenGainSub and
// GreenGainAdd, which get button ids 18 and 19 because key 4 sits in the last row of kAddSubKeys.
const char* const kSliderNames[10] = {"Exposure",   "AEBest",   "GlobalGain", "RedGain", "GreenGain",
                                      "BlueGain",   "Saturation", "Contrast",   "Sharpen", "HDR"};

QString setKey(int key) { return QString(QChar(key)); }

} // namespace

CameraParaForm::CameraParaForm(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::CameraParaForm)
{
    ui->setupUi(this);
    // Scaling runs before any text is set. initTexts only fills m_mapText; the texts are put on
    // the widgets and fitted by the changeLanguageSLOT call further down.
    scaleToScreen();
    initTexts();

    buildSwitchGroups();

    m_pGroupAddSub = new QButtonGroup(this);
    int id = 0;
    // Ids run 0..19 row by row: the even id of a pair is minus and the odd id is plus.
    // btnGroupAddSubClick relies on id / 2 being the row index into kAddSubKeys.
    for (int row = 0; row < 10; ++row) {
        const QString base = QLatin1String(kSliderNames[kAddSubKeys[row]]);
        m_pGroupAddSub->addButton(findChild<QToolButton*>(base + QLatin1String("Sub")), id++);
        m_pGroupAddSub->addButton(findChild<QToolButton*>(base + QLatin1String("Add")), id++);
    }
    connect(m_pGroupAddSub, &QButtonGroup::idClicked, this, &CameraParaForm::btnGroupAddSubClick);

    MessagePassing* hub = MessagePassing::instance();
    connect(hub, &MessagePassing::initImgEffectSIGNAL, this, &CameraParaForm::initImgEffectSLOT);
    connect(hub, &MessagePassing::changeLanguageSIGNAL, this, &CameraParaForm::changeLanguageSLOT);
    connect(hub, &MessagePassing::argsNewSIGNAL, this, &CameraParaForm::argsNewSLOT);
    connect(hub, &MessagePassing::argsDelSIGNAL, this, &CameraParaForm::argsDelSLOT);
    connect(hub, &MessagePassing::argsLoadSIGNAL, this, &CameraParaForm::argsLoadSLOT);
    connect(hub, &MessagePassing::setAEStateSIGNAL, this, &CameraParaForm::setAEStateSLOT);
    connect(hub, &MessagePassing::syncRGBGainSINGAL, this, &CameraParaForm::syncRGBGainSLOT);
    connect(hub, &MessagePassing::syncExposureSINGAL, this, &CameraParaForm::syncExposureSLOT);

    // Applied once here so the labels carry text before any language change arrives from the hub.
    changeLanguageSLOT(hub->language());

    m_mapSliders = {{0, ui->ExposureSlider},   {1, ui->AEBestSlider},     {2, ui->GlobalGainSlider},
                    {3, ui->RedGainSlider},    {4, ui->GreenGainSlider},  {5, ui->BlueGainSlider},
                    {6, ui->SaturationSlider}, {7, ui->ContrastSlider},   {8, ui->SharpenSlider},
                    {9, ui->HDRSlider}};
    // NoFocus keeps the keyboard from moving a slider. The qOverload picks the int overload,
    // because sliderValueChanged also has a QSlider* overload.
    for (QSlider* slider : qAsConst(m_mapSliders)) {
        slider->setFocusPolicy(Qt::NoFocus);
        connect(slider, &QSlider::valueChanged, this, qOverload<int>(&CameraParaForm::sliderValueChanged));
    }

    connect(ui->btnSync, &QToolButton::clicked, this, &CameraParaForm::btnSyncClick);
    connect(ui->btnArgs, &QToolButton::clicked, this, &CameraParaForm::btnArgsClick);
    connect(ui->btnReset, &QToolButton::clicked, this, &CameraParaForm::btnResetClick);

    // Only these models restore their defaults from the panel.
    static const QStringList resettable{QStringLiteral("UVCCamera_Q71"), QStringLiteral("UVCCamera_Q75"),
                                        QStringLiteral("UVCCamera_Q73"), QStringLiteral("UVCCamera_Q71LZ"),
                                        QStringLiteral("UVCCamera_Q57")};
    BaseCamera* camera = hub->camera();
    // Decided once, from the camera present at construction; a camera opened later does not change
    // the button's visibility here.
    ui->btnReset->setVisible(camera && resettable.contains(camera->typeName()));
    // Hidden until refillSwitches shows it for a camera whose hasShortExposure is true.
    ui->rbtnDerIvudi->hide();

    // Single shot, and restarted by argsLoadSLOT_1 after each step, so the steps of a load are
    // kArgsStepMs apart. argsLoadSLOT stops it to drop a pending step of an earlier load.
    m_pArgsTimer = new QTimer(this);
    m_pArgsTimer->setObjectName(QStringLiteral("argsStepTimer"));
    m_pArgsTimer->setSingleShot(true);
    m_pArgsTimer->setTimerType(Qt::PreciseTimer);
    m_pArgsTimer->setInterval(kArgsStepMs);
    connect(m_pArgsTimer, &QTimer::timeout, this, &CameraParaForm::argsLoadSLOT_1);
}

CameraParaForm::~CameraParaForm()
{
    delete ui;
}

void CameraParaForm::buildSwitchGroups()
{
    // Each group uses id 0 for off, 1 for on and an optional id 2. The clicked id goes to the slot
    // as the requested state.
    const auto group = [this](QAbstractButton* id0, QAbstractButton* id1, QAbstractButton* id2,
                              void (CameraParaForm::*slot)(int)) {
        auto* g = new QButtonGroup(this);
        g->addButton(id0, 0);
        g->addButton(id1, 1);
        if (id2)
            g->addButton(id2, 2);
        connect(g, &QButtonGroup::idClicked, this, slot);
        return g;
    };
    m_pGroupMirr = group(ui->rbtnMirrSetClose, ui->rbtnMirrSetOpen, nullptr, &CameraParaForm::btnGroupMirrClick);
    m_pGroupFilp = group(ui->rbtnFilpSetClose, ui->rbtnFilpSetOpen, nullptr, &CameraParaForm::btnGroupFilpClick);
    m_pGroupBwMode = group(ui->rbtnBwModeClose, ui->rbtnBwModeOpen, nullptr, &CameraParaForm::btnGroupBwModeClick);
    m_pGroup3DNR = group(ui->rbtn3dClose, ui->rbtn3dOpen, nullptr, &CameraParaForm::btnGroup3DNRClick);
    m_pGroupExposure =
        group(ui->rbtnShortExposure, ui->rbtnLongExposure, nullptr, &CameraParaForm::btnGroupExposureClick);
    // Ids 0, 1 and 2 match the mode value stored under key 15 and written by argsNewSLOT.
    m_pGroupDerIvudi =
        group(ui->rbtDanTong, ui->rbtnDerIvudi, ui->rbtShengWu, &CameraParaForm::btnGroupDerIvudiClick);
    m_pGroupRmPurple =
        group(ui->rbtnRmPurpleClose, ui->rbtnRmPurpleOpen, nullptr, &CameraParaForm::btnGroupRmPurpleClick);
}

// Only the first call triggers a full read; every later call returns at once.
void CameraParaForm::syncOnce()
{
    if (m_bSynced)
        return;
    m_bSynced = true;
    btnSyncClick();
}

// Returns an empty string for a rejected name, and every caller treats empty as refusal. A name
// such as day gives ./Args_day.ini, which resolves against the process working directory.
QString CameraParaForm::argsFilePath(const QString& name)
{
    if (!isPlainFileName(name))
        return QString();
    const QString path = QStringLiteral("./Args_%1.ini").arg(name);
    // A plain name cannot leave the folder; checked all the same, since the
    // path is opened, written and removed.
    if (QFileInfo(path).absoluteDir() != QDir::current())
        return QString();
    return path;
}

// ---- sliders, minus and plus ----

void CameraParaForm::sliderValueChanged(int value)
{
    // Reached from operator drags and from any setValue without a blocker: plus/minus, the reset
    // chain and parameter-set loads. Refills block the slider, so they never get here.
    auto* slider = qobject_cast<QSlider*>(sender());
    BaseCamera* camera = MessagePassing::instance()->camera();
    if (!slider || !camera)
        return;
    // On the exposure slider the position is an index that only refreshes its text here. This path
    // returns before setParam.
    if (slider == ui->ExposureSlider) {
        ui->ExposureEdit->setText(camera->exposureToText(value, ui->rbtnLongExposure->isChecked(), true));
        return;
    }
    sliderValueChanged(slider);
    // A slider missing from the map gives -1, and nothing is sent.
    const int key = m_mapSliders.key(slider, -1);
    if (key >= 0)
        camera->setParam(key, value);
}

void CameraParaForm::sliderValueChanged(QSlider* slider)
{
    if (auto* field = qobject_cast<QLineEdit*>(valueField(slider)))
        field->setText(QString::number(slider->value()));
}

// Derives the field's name from the slider's, e.g. RedGainSlider becomes RedGainEdit. The caller's
// qobject_cast skips a field that is missing or is not a line edit.
QWidget* CameraParaForm::valueField(QSlider* slider) const
{
    QString name = slider->objectName();
    name.replace(QLatin1String("Slider"), QLatin1String("Edit"));
    return findChild<QWidget*>(name);
}

// Traced for id 7: row 3, which is key 3 (RedGain); the odd id means plus, so the value rises by
// one unless it is already at the maximum. The step goes through setValue, so valueChanged sends
// it on.
void CameraParaForm::btnGroupAddSubClick(int index)
{
    if (index < 0 || index > 19 || !MessagePassing::instance()->camera())
        return;
    QSlider* slider = m_mapSliders.value(kAddSubKeys[index / 2]);
    if (!slider)
        return;
    const int position = slider->value();
    if (index % 2 == 0) {
        if (position > slider->minimum())
            slider->setValue(position - 1);
    } else if (position < slider->maximum()) {
        slider->setValue(position + 1);
    }
}

// ---- switches ----

void CameraParaForm::btnGroupMirrClick(int b)
{
    // Clicking the state already applied sends nothing. After a sync or reset, -1 makes any click
    // differ.
    if (b != m_nMirr)
        applyMirr(b);
}

void CameraParaForm::btnGroupFilpClick(int b)
{
    if (b != m_nFilp)
        applyFilp(b);
}

void CameraParaForm::btnGroupBwModeClick(int b)
{
    if (b != m_nBwMode)
        applyBwMode(b);
}

void CameraParaForm::btnGroup3DNRClick(int b)
{
    if (b != m_n3DNR)
        apply3DNR(b);
}

void CameraParaForm::btnGroupExposureClick(int b)
{
    if (b != m_nExposureType)
        applyExposureType(b);
}

void CameraParaForm::btnGroupDerIvudiClick(int b)
{
    if (b != m_nCamMode)
        applyCamMode(b);
}

void CameraParaForm::btnGroupRmPurpleClick(int b)
{
    if (b != m_nRmPurple)
        applyRmPurple(b);
}

void CameraParaForm::applyMirr(int b)
{
    // The state is recorded only when a camera exists, so a click without a camera leaves m_n* as
    // it was and the same click retries later.
    if (BaseCamera* camera = MessagePassing::instance()->camera()) {
        m_nMirr = b;
        camera->setMirr(b);
    }
}

void CameraParaForm::applyFilp(int b)
{
    if (BaseCamera* camera = MessagePassing::instance()->camera()) {
        m_nFilp = b;
        camera->setFilp(b);
    }
}

void CameraParaForm::applyBwMode(int b)
{
    if (BaseCamera* camera = MessagePassing::instance()->camera()) {
        m_nBwMode = b;
        camera->setBwMode(b);
    }
}

void CameraParaForm::apply3DNR(int b)
{
    if (BaseCamera* camera = MessagePassing::instance()->camera()) {
        m_n3DNR = b;
        camera->set3DNR(b);
    }
}

void CameraParaForm::applyCamMode(int b)
{
    if (BaseCamera* camera = MessagePassing::instance()->camera()) {
        m_nCamMode = b;
        camera->setCamMode(b);
    }
}

void CameraParaForm::applyRmPurple(int b)
{
    if (BaseCamera* camera = MessagePassing::instance()->camera()) {
        m_nRmPurple = b;
        camera->setRmPurple(b);
    }
}

void CameraParaForm::applyExposureType(int b)
{
    BaseCamera* camera = MessagePassing::instance()->camera();
    if (!camera)
        return;
    m_nExposureType = b;
    camera->setExposureType(b);
    {
        // A position the new range clamps is not an exposure to send.
        const QSignalBlocker block(ui->ExposureSlider);
        // The slider's range depends on long or short exposure, so it is set again on each change
        // of type.
        camera->setLongExposureSliderRange(ui->ExposureSlider, b != 0);
    }
    // The camera settles on the new type before its exposure is read back.
    QTimer::singleShot(kExposureReadBackMs, Qt::PreciseTimer, this, &CameraParaForm::btnGroupExposureDelay);
}

// Also the tick of the auto-exposure poll through oneSecUpdate; a missing camera makes it a no-op.
void CameraParaForm::btnGroupExposureDelay()
{
    if (BaseCamera* camera = MessagePassing::instance()->camera())
        camera->syncExposure();
}

// ---- refills from the camera ----

bool CameraParaForm::longExposure() const
{
    // The checked state alone: the panel is refilled while hidden, and the
    // slider then has to carry the scale the operator will drag on.
    return ui->rbtnLongExposure->isChecked();
}

void CameraParaForm::btnSyncClick()
{
    // The -1 values make the next click or loaded state differ from the last one recorded, so it
    // reaches the camera even if it matches the old state.
    BaseCamera* camera = MessagePassing::instance()->camera();
    if (!camera)
        return;
    m_nMirr = m_nFilp = m_nBwMode = m_n3DNR = m_nExposureType = m_nCamMode = m_nRmPurple = -1;
    camera->readAllParams();
}

void CameraParaForm::initImgEffectSLOT()
{
    BaseCamera* camera = MessagePassing::instance()->camera();
    if (!camera)
        return;
    // Switches are refilled first, so the exposure type is settled before refillExposure reads
    // longExposure().
    refillSwitches(camera);
    for (auto it = m_mapSliders.cbegin(); it != m_mapSliders.cend(); ++it) {
        QSlider* slider = it.value();
        const QList<int> entry = camera->getParamList(it.key());
        if (!isSliderEntry(entry)) {
            // Blocked for good: a hidden slider never reaches the camera.
            slider->blockSignals(true);
            // Hides the rows widget_<2*key> and widget_<2*key+1> with two-digit numbers, e.g. key
            // 4 hides widget_08 and widget_09.
            hideSliderRows(it.key());
            continue;
        }
        const QSignalBlocker block(slider);
        // The range is set before the value, so the stored value is not clamped against the
        // previous camera's range.
        slider->setRange(entry.at(kMin), entry.at(kMax));
        if (slider == ui->ExposureSlider) {
            refillExposure(camera, entry);
        } else {
            slider->setValue(entry.at(kValue));
            sliderValueChanged(slider);
        }
    }
}

// Resets the range for the current scale first, so the index that exposureToIndex computes from
// the stored value lands inside it. The callers hold the slider blocked, so nothing is sent.
void CameraParaForm::refillExposure(BaseCamera* camera, const QList<int>& entry)
{
    const bool isLong = longExposure();
    camera->setLongExposureSliderRange(ui->ExposureSlider, isLong);
    const int position = camera->exposureToIndex(entry.at(kValue), isLong);
    ui->ExposureSlider->setValue(position);
    ui->ExposureEdit->setText(camera->exposureToText(position, isLong, false));
}

void CameraParaForm::hideSliderRows(int key)
{
    for (int row : {2 * key, 2 * key + 1}) {
        if (auto* w = findChild<QWidget*>(QStringLiteral("widget_%1").arg(row, 2, 10, QLatin1Char('0'))))
            w->hide();
    }
}

void CameraParaForm::refillSwitches(BaseCamera* camera)
{
    const QList<QButtonGroup*> groups{m_pGroupMirr,     m_pGroupFilp,     m_pGroupBwMode,  m_pGroup3DNR,
                                      m_pGroupExposure, m_pGroupDerIvudi, m_pGroupRmPurple};
    // Each QSignalBlocker restores its object's earlier blocked state when the vector is destroyed
    // at return. Until then, no group or button emits for the changes below.
    std::vector<QSignalBlocker> blockers;
    for (QButtonGroup* g : groups) {
        blockers.emplace_back(g);
        for (QAbstractButton* b : g->buttons())
            blockers.emplace_back(b);
    }

    // Defaults to off or short before the store is read. An entry present but 0 then leaves the
    // default. The camera-mode group is not in this list.
    for (QRadioButton* off : {ui->rbtnMirrSetClose, ui->rbtnFilpSetClose, ui->rbtnBwModeClose, ui->rbtn3dClose,
                              ui->rbtnShortExposure, ui->rbtnRmPurpleClose})
        off->setChecked(true);

    const struct {
        int key;
        QWidget* row;
        QRadioButton* on;
    } onOff[] = {{10, ui->widgetMirr, ui->rbtnMirrSetOpen},
                 {11, ui->widgetFilp, ui->rbtnFilpSetOpen},
                 {12, ui->widgetBw, ui->rbtnBwModeOpen},
                 {13, ui->widget3D, ui->rbtn3dOpen},
                 {14, ui->widgetLong, ui->rbtnLongExposure}};
    // Keys 10..14: a missing entry or available == 0 hides the row. Otherwise a nonzero state
    // checks the on button.
    for (const auto& s : onOff) {
        const QList<int> entry = camera->getParamList(s.key);
        if (!isSwitchEntry(entry) || entry.at(kAvailable) == 0)
            s.row->hide();
        else if (entry.at(kState) != 0)
            s.on->setChecked(true);
    }

    // Key 15 is the camera mode. Its state picks the button with that id; a state outside 0..2
    // finds no button and leaves the group as it was.
    const QList<int> mode = camera->getParamList(15);
    if (!isSwitchEntry(mode)) {
        ui->widgetDerIvudi->hide();
    } else {
        ui->rbtnDerIvudi->setVisible(camera->hasShortExposure());
        if (mode.at(kAvailable) != 0) {
            if (QAbstractButton* b = m_pGroupDerIvudi->button(mode.at(kState)))
                b->setChecked(true);
        } else {
            ui->widgetDerIvudi->hide();
        }
    }

    const QList<int> purple = camera->getParamList(16);
    if (!isSwitchEntry(purple) || purple.at(kAvailable) == 0)
        ui->widget_RmPurple->hide();
    else if (purple.at(kState) != 0)
        ui->rbtnRmPurpleOpen->setChecked(true);
}

// Keys 3, 4 and 5 are the red, green and blue gains. They are blocked so the camera's own values
// are not sent back, but their text fields are still updated.
void CameraParaForm::syncRGBGainSLOT()
{
    BaseCamera* camera = MessagePassing::instance()->camera();
    if (!camera)
        return;
    for (int key : {3, 4, 5}) {
        const QList<int> entry = camera->getParamList(key);
        if (!isSliderEntry(entry))
            continue;
        QSlider* slider = m_mapSliders.value(key);
        const QSignalBlocker block(slider);
        slider->setValue(entry.at(kValue));
        qCDebug(lcZeltora) << "____syncRGBGainSLOT" << entry.at(kValue);
        sliderValueChanged(slider);
    }
}

void CameraParaForm::syncExposureSLOT()
{
    BaseCamera* camera = MessagePassing::instance()->camera();
    if (!camera)
        return;
    // Key 0 is exposure. A missing entry leaves slider and text untouched.
    const QList<int> entry = camera->getParamList(0);
    if (!isSliderEntry(entry))
        return;
    const QSignalBlocker block(ui->ExposureSlider);
    refillExposure(camera, entry);
}

// ---- auto-exposure lock ----

void CameraParaForm::setAEStateSLOT()
{
    if (!MessagePassing::instance()->camera())
        return;
    // While auto exposure is on, the exposure and global gain controls are disabled, and the
    // exposure is re-read on each kAERefreshMs tick.
    const bool on = MessagePassing::instance()->aeState();
    for (QWidget* w : {static_cast<QWidget*>(ui->ExposureSlider), static_cast<QWidget*>(ui->ExposureAdd),
                       static_cast<QWidget*>(ui->ExposureSub), static_cast<QWidget*>(ui->GlobalGainSlider),
                       static_cast<QWidget*>(ui->GlobalGainAdd), static_cast<QWidget*>(ui->GlobalGainSub)})
        w->setEnabled(!on);
    if (on) {
        // Created on first use and reused afterwards; stop() keeps it for the next time auto
        // exposure is switched on.
        if (!m_pAETimer) {
            m_pAETimer = new QTimer(this);
            m_pAETimer->setTimerType(Qt::PreciseTimer);
            m_pAETimer->setInterval(kAERefreshMs);
            connect(m_pAETimer, &QTimer::timeout, this, &CameraParaForm::oneSecUpdate);
        }
        m_pAETimer->start();
    } else if (m_pAETimer) {
        m_pAETimer->stop();
    }
}

void CameraParaForm::oneSecUpdate() { btnGroupExposureDelay(); }

// ---- reset ----

void CameraParaForm::btnResetClick()
{
    BaseCamera* camera = MessagePassing::instance()->camera();
    if (!camera)
        return;
    // The -1 values make each click() below differ from the recorded state, so the groups' slots
    // apply 0 even when the button was already checked.
    m_nMirr = m_nFilp = m_nBwMode = m_n3DNR = m_nExposureType = m_nCamMode = m_nRmPurple = -1;
    // As the operator would: through the groups, hidden rows included.
    ui->rbtnMirrSetClose->click();
    ui->rbtnFilpSetClose->click();
    ui->rbtnBwModeClose->click();
    // Short exposure goes through applyExposureType, which also narrows the slider range and
    // schedules its own read-back.
    ui->rbtnShortExposure->click();
    // On success the sliders are restored in three timed steps: gains after kResetFirstMs, then
    // picture settings and exposure each kResetStepMs later. Otherwise a full sync follows after
    // kResetSyncMs.
    if (camera->resetEffect()) {
        // The exposure entry is captured now and used by the last step instead of the store read
        // at that time.
        m_listResetExposure = camera->getParamList(0);
        QTimer::singleShot(kResetFirstMs, Qt::PreciseTimer, this, &CameraParaForm::btnResetDelay_01);
    } else {
        QTimer::singleShot(kResetSyncMs, Qt::PreciseTimer, this, &CameraParaForm::btnSyncClick);
    }
}

// No blocker, so a changed value flows through valueChanged to the camera. A value equal to the
// current position emits nothing.
void CameraParaForm::setSliderFromStore(BaseCamera* camera, int key)
{
    const QList<int> entry = camera->getParamList(key);
    if (isSliderEntry(entry))
        m_mapSliders.value(key)->setValue(entry.at(kValue));
}

void CameraParaForm::btnResetDelay_01()
{
    BaseCamera* camera = MessagePassing::instance()->camera();
    if (!camera)
        return;
    for (int key : {2, 3, 4, 5})
        setSliderFromStore(camera, key);
    QTimer::singleShot(kResetStepMs, Qt::PreciseTimer, this, &CameraParaForm::btnResetDelay_02);
}

void CameraParaForm::btnResetDelay_02()
{
    BaseCamera* camera = MessagePassing::instance()->camera();
    if (!camera)
        return;
    for (int key : {6, 7, 8, 9})
        setSliderFromStore(camera, key);
    QTimer::singleShot(kResetStepMs, Qt::PreciseTimer, this, &CameraParaForm::btnResetDelay_03);
}

void CameraParaForm::btnResetDelay_03()
{
    BaseCamera* camera = MessagePassing::instance()->camera();
    if (!camera)
        return;
    // Back on the short scale, matching the short-exposure click of btnResetClick, before the
    // captured value is turned into a slider index.
    camera->setLongExposureSliderRange(ui->ExposureSlider, false);
    const QList<int> exposure = m_listResetExposure;
    if (isSliderEntry(exposure))
        ui->ExposureSlider->setValue(camera->exposureToIndex(exposure.at(kValue), false));
    setSliderFromStore(camera, 1);
}

// ---- parameter sets ----

void CameraParaForm::btnArgsClick()
{
    // exec() runs a local event loop until the dialog closes; the dialog is destroyed on return.
    ArgsDialog dialog(nullptr);
    dialog.exec();
}

void CameraParaForm::argsNewSLOT(QString name)
{
    if (!MessagePassing::instance()->camera())
        return;
    const QString path = argsFilePath(name);
    if (path.isEmpty()) {
        qWarning() << "[Args] not saved, the name is not a plain file name:" << name;
        return;
    }
    SettingsFile settings(path);
    // Stores slider positions, so exposure is saved as a slider index on the scale in use, not as
    // a camera value.
    for (auto it = m_mapSliders.cbegin(); it != m_mapSliders.cend(); ++it)
        settings.setValue(setKey(it.key()), it.value()->value());
    settings.setValue(setKey(10), ui->rbtnMirrSetOpen->isChecked());
    settings.setValue(setKey(11), ui->rbtnFilpSetOpen->isChecked());
    settings.setValue(setKey(12), ui->rbtnBwModeOpen->isChecked());
    settings.setValue(setKey(13), ui->rbtn3dOpen->isChecked());
    settings.setValue(setKey(14), ui->rbtnLongExposure->isChecked());
    // Stays 0 when no mode button is checked.
    int mode = 0;
    if (ui->rbtDanTong->isChecked())
        mode = 0;
    else if (ui->rbtnDerIvudi->isChecked())
        mode = 1;
    else if (ui->rbtShengWu->isChecked())
        mode = 2;
    settings.setValue(setKey(16), ui->rbtnRmPurpleOpen->isChecked());
    settings.setValue(setKey(15), mode);
    // sync() writes the file now, so the status check sees any write error. On failure the box
    // names the absolute path.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        showSaveFailedBox(nullptr, QFileInfo(path).absoluteFilePath(), settings.writeError());
}

void CameraParaForm::argsDelSLOT(QString name)
{
    const QString path = argsFilePath(name);
    if (path.isEmpty() || !MessagePassing::instance()->camera())
        return;
    // The result is ignored, so a missing file is not reported.
    QFile::remove(path);
}

void CameraParaForm::argsLoadSLOT(QString name)
{
    const QString path = argsFilePath(name);
    if (path.isEmpty() || !MessagePassing::instance()->camera())
        return;
    // A missing set would drive every control to zero: refuse it.
    if (!QFileInfo(path).isFile()) {
        showErrorBox(nullptr, languageText(QStringLiteral("参数文件不存在！"),
                                           QStringLiteral("The parameter file does not exist!"),
                                           QStringLiteral("參數文件不存在！")));
        return;
    }
    // Stopping the timer and dropping the old settings ends any load still running before the new
    // one starts.
    m_pArgsTimer->stop();
    m_pArgsSettings.reset();
    m_pArgsSettings = std::make_unique<SettingsFile>(path);
    m_listArgsSteps.clear();
    queueArgsSteps();
    // The first step runs at once; each later step waits kArgsStepMs. The eleven steps run at 0
    // through 10 ticks, and the tick after the last one releases the settings.
    argsLoadSLOT_1();
}

void CameraParaForm::argsLoadSLOT_1()
{
    // A camera gone mid-load ends the load.
    if (m_listArgsSteps.isEmpty() || !MessagePassing::instance()->camera()) {
        m_listArgsSteps.clear();
        m_pArgsSettings.reset();
        return;
    }
    // The step is taken off the list before it runs, so the list is shorter by one when the timer
    // restarts.
    const std::function<void()> step = m_listArgsSteps.takeFirst();
    step();
    m_pArgsTimer->start();
}

void CameraParaForm::queueArgsSteps()
{
    // Switches come first, including the exposure type (14), so the exposure slider has its range
    // before its index is set in the last step.
    for (int key : {10, 11, 12, 13, 14})
        m_listArgsSteps.append([this, key] { argsSwitchStep(key); });
    m_listArgsSteps.append([this] { argsCamModeStep(); });
    m_listArgsSteps.append([this] { argsSwitchStep(16); });
    // The gain group is queued twice, one tick apart.
    m_listArgsSteps.append([this] { argsSliderStep({2, 3, 4, 5}); });
    m_listArgsSteps.append([this] { argsSliderStep({2, 3, 4, 5}); });
    m_listArgsSteps.append([this] { argsSliderStep({6, 7, 8, 9}); });
    m_listArgsSteps.append([this] { argsSliderStep({0, 1}); });
}

// A missing, empty or non-numeric value gives 0, as does a load with no settings open. For
// example, " 37 " gives 37 and "abc" gives 0.
int CameraParaForm::argsInt(int key) const
{
    if (!m_pArgsSettings)
        return 0;
    bool ok = false;
    const int value = m_pArgsSettings->value(setKey(key)).toString().trimmed().toInt(&ok);
    return ok ? value : 0;
}

// Only "true" in any case, or a nonzero integer, counts as on. "false", "", "yes" and "0" are all
// off.
bool CameraParaForm::argsBool(int key) const
{
    if (!m_pArgsSettings)
        return false;
    const QString text = m_pArgsSettings->value(setKey(key)).toString().trimmed().toLower();
    if (text == QLatin1String("true"))
        return true;
    bool ok = false;
    const int number = text.toInt(&ok);
    return ok && number != 0;
}

// Finds the row for key. Key 15 and any key not listed do nothing here; the camera mode has its
// own step.
void CameraParaForm::argsSwitchStep(int key)
{
    const struct {
        int key;
        int* last;
        void (CameraParaForm::*apply)(int);
        QRadioButton* on;
        QRadioButton* off;
    } switches[] = {{10, &m_nMirr, &CameraParaForm::applyMirr, ui->rbtnMirrSetOpen, ui->rbtnMirrSetClose},
                    {11, &m_nFilp, &CameraParaForm::applyFilp, ui->rbtnFilpSetOpen, ui->rbtnFilpSetClose},
                    {12, &m_nBwMode, &CameraParaForm::applyBwMode, ui->rbtnBwModeOpen, ui->rbtnBwModeClose},
                    {13, &m_n3DNR, &CameraParaForm::apply3DNR, ui->rbtn3dOpen, ui->rbtn3dClose},
                    {14, &m_nExposureType, &CameraParaForm::applyExposureType, ui->rbtnLongExposure,
                     ui->rbtnShortExposure},
                    {16, &m_nRmPurple, &CameraParaForm::applyRmPurple, ui->rbtnRmPurpleOpen, ui->rbtnRmPurpleClose}};
    for (const auto& s : switches) {
        if (s.key != key)
            continue;
        const int state = argsBool(key) ? 1 : 0;
        if (state != *s.last)
            (this->*s.apply)(state);
        // The buttons are blocked while checked, so only the apply call above reaches the camera.
        const QSignalBlocker blockOn(s.on);
        const QSignalBlocker blockOff(s.off);
        (state == 1 ? s.on : s.off)->setChecked(true);
    }
}

void CameraParaForm::argsCamModeStep()
{
    const int mode = argsInt(15);
    const QSignalBlocker a(ui->rbtDanTong);
    const QSignalBlocker b(ui->rbtnDerIvudi);
    const QSignalBlocker c(ui->rbtShengWu);
    // A missing value reads as 0 and selects id 0. A number outside 0..2 leaves the group and the
    // camera untouched.
    QAbstractButton* button = mode >= 0 && mode <= 2 ? m_pGroupDerIvudi->button(mode) : nullptr;
    if (!button)
        return;
    button->setChecked(true);
    // Applied even when the mode row or its button is hidden.
    if (m_nCamMode != mode)
        applyCamMode(mode);
}

void CameraParaForm::argsSliderStep(const QList<int>& keys)
{
    if (!MessagePassing::instance()->camera())
        return;
    for (int key : keys)
        m_mapSliders.value(key)->setValue(argsInt(key));
}

// ---- texts and size ----

void CameraParaForm::changeLanguageSLOT(int language)
{
    // Any value outside 0..2 falls back to index 0, the first text of each triple.
    if (language < 0 || language > 2)
        language = 0;
    for (auto it = m_mapText.cbegin(); it != m_mapText.cend(); ++it) {
        // Names that find no widget, or that find neither a label nor a button, are skipped.
        QWidget* w = findChild<QWidget*>(it.key());
        if (auto* label = qobject_cast<QLabel*>(w))
            label->setText(it.value().at(language));
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            button->setText(it.value().at(language));
    }
    TextFit::fitTexts(this);
}

void CameraParaForm::initTexts()
{
    // Each listed object name gets the same three texts, in zh, en, zh-TW order.
    const auto add = [this](const QStringList& names, const char* zh, const char* en, const char* tw) {
        for (const QString& name : names)
            m_mapText.insert(name, {QString::fromUtf8(zh), QString::fromUtf8(en), QString::fromUtf8(tw)});
    };
    add({"label_3"}, "曝光值", "Exposure", "曝光值");
    add({"label_4"}, "最佳亮度", "AE Light", "最佳亮度");
    add({"label_5"}, "增益", "Gain", "增益");
    add({"label_6"}, "红增益", "R Gain", "紅增益");
    add({"labelGreen"}, "绿增益", "G Gain", "綠增益");
    add({"label_7"}, "蓝增益", "B Gain", "藍增益");
    add({"label_8"}, "饱和度", "Saturation", "飽和度");
    add({"label_9"}, "对比度", "Contrast", "對比度");
    add({"label_10"}, "清晰度", "Sharpness", "清晰度");
    add({"label_11"}, "消反光", "HDR", "消反光");
    add({"labMirr"}, "水平翻转", "Horizontal", "水平翻轉");
    add({"labFilp"}, "垂直翻转", "Vertical", "垂直翻轉");
    add({"labBwMode"}, "黑白模式", "BW Mode", "黑白模式");
    add({"lab3DNR"}, "3D去噪", "3D NR", "3D去噪");
    add({"labExposure"}, "曝光", "Exp Type", "曝光");
    add({"labRmPurple"}, "去紫边", "Rm Purple", "去紫邊");
    add({"labCamMode"}, "相机模式", "Mode", "相機模式");
    add({"rbtnMirrSetOpen", "rbtnFilpSetOpen", "rbtnBwModeOpen", "rbtn3dOpen", "rbtnRmPurpleOpen"}, "开", "Open", "開");
    add({"rbtnMirrSetClose", "rbtnFilpSetClose", "rbtnBwModeClose", "rbtn3dClose", "rbtnRmPurpleClose"}, "关", "Close",
        "關");
    add({"rbtnLongExposure"}, "长曝光", "Long", "長曝光");
    add({"rbtnShortExposure"}, "短曝光", "Short", "短曝光");
    add({"rbtDanTong"}, "体式金相", "Meta", "體式金相");
    add({"rbtnDerIvudi"}, "金相", "Meta", "金相");
    add({"rbtShengWu"}, "生物", "Living", "生物");
    add({"btnSync"}, "同步参数", "Sync", "同步參數");
    add({"btnArgs"}, "参数模版", "Template", "參數模板");
    add({"btnReset"}, "恢复出厂设置", "Restore", "恢復出廠設置");
}

void CameraParaForm::scaleToScreen()
{
    resize(scaled(width()), scaled(height()));

    // A maximum of QWIDGETSIZE_MAX means unbounded and is kept, not scaled.
    const auto scaleHeights = [](QWidget* w) {
        w->setMinimumHeight(scaled(w->minimumHeight()));
        if (w->maximumHeight() < QWIDGETSIZE_MAX)
            w->setMaximumHeight(scaled(w->maximumHeight()));
    };
    const auto scaleGeometry = [](QWidget* w) {
        const QRect g = w->geometry();
        w->setGeometry(scaled(g.x()), scaled(g.y()), scaled(g.width()), scaled(g.height()));
    };

    // The twenty parameter rows, the seven switch rows and the button area.
    for (QWidget* row : findChildren<QWidget*>()) {
        const QString name = row->objectName();
        // Only plain QWidget containers pass the exact metaObject check; subclasses such as labels
        // and buttons are scaled by their own loops below.
        if (row->metaObject() != &QWidget::staticMetaObject)
            continue;
        if (name.startsWith(QLatin1String("widget")))
            scaleHeights(row);
    }
    for (QLabel* label : findChildren<QLabel*>()) {
        scaleGeometry(label);
        label->setMinimumWidth(scaled(label->minimumWidth()));
    }
    for (QToolButton* button : findChildren<QToolButton*>()) {
        const QString name = button->objectName();
        // The plus and minus buttons lose their text and get an icon from :/res/btnAdd_<n>.png or
        // :/res/btnSub_<n>.png, where n is the resolution factor.
        const bool plus = name.contains(QLatin1String("Add"));
        const bool minus = name.contains(QLatin1String("Sub"));
        if (plus || minus) {
            scaleGeometry(button);
            button->setMinimumSize(scaled(button->minimumWidth()), scaled(button->minimumHeight()));
            button->setMaximumSize(scaled(button->maximumWidth()), scaled(button->maximumHeight()));
            button->setIconSize(QSize(scaled(button->iconSize().width()), scaled(button->iconSize().height())));
            button->setText(QString());
            button->setIcon(QIcon(QStringLiteral(":/res/%1_%2.png")
                                      .arg(plus ? QLatin1String("btnAdd") : QLatin1String("btnSub"))
                                      .arg(g_nResolutionType)));
        } else {
            scaleHeights(button);
            button->setStyleSheet(MessagePassing::instance()->toolButtonStyle());
        }
    }
    for (QLineEdit* field : findChildren<QLineEdit*>()) {
        field->setMaximumWidth(scaled(field->maximumWidth()));
        scaleHeights(field);
        field->setStyleSheet(MessagePassing::instance()->lineEditStyle());
    }
    for (QSlider* slider : findChildren<QSlider*>()) {
        scaleHeights(slider);
        slider->setStyleSheet(MessagePassing::instance()->sliderStyle());
    }
    for (QRadioButton* radio : findChildren<QRadioButton*>())
        radio->setStyleSheet(MessagePassing::instance()->radioButtonStyle());

    // Every layout's margins are scaled, and its spacing too unless the spacing is -1.
    for (QLayout* layout : findChildren<QLayout*>()) {
        const QMargins m = layout->contentsMargins();
        layout->setContentsMargins(scaled(m.left()), scaled(m.top()), scaled(m.right()), scaled(m.bottom()));
        // A spacing the form leaves to the style (-1) stays so.
        if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
            if (grid->horizontalSpacing() >= 0)
                grid->setHorizontalSpacing(scaled(grid->horizontalSpacing()));
            if (grid->verticalSpacing() >= 0)
                grid->setVerticalSpacing(scaled(grid->verticalSpacing()));
        } else if (layout->spacing() >= 0) {
            layout->setSpacing(scaled(layout->spacing()));
        }
    }
}

#include "moc_CameraParaForm.cpp"
