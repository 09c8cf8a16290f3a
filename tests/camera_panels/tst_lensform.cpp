/*
 * Drives LensForm, the lens panel, against a ModelRig that holds the Q71LZ lens model over a
 * virtual capture device whose 8-bit registers the test presets. Each test calls openLens first,
 * then builds the panel, clicks or invokes its controls, and compares the encoded commands in
 * sent() with the expected list. A QSignalSpy on the hub's paintAFSIGNAL counts how often the
 * overlay is told to re-read the AF point. cleanup tears things down in order: panel, then the
 * hub's camera, then the rig, spy, poll interval and data folder.
 */
#include "LensForm.h"

#include "CallLogCamera.h"
#include "DueChecks.h"
#include "Globals.h"
#include "ItemLayer.h"
#include "MessagePassing.h"
#include "ModelRig.h"
#include "TestDataFolder.h"
#include "UVCCamera_Q71LZ.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <limits>
#include <memory>

namespace {

// An 8-bit register write or read as the register channel sends it on property 11.
double write8(int reg, int value) { return double(reg * 256 + value); }
// A read carries 255 in the value byte, so read8(0x14) is 20*256+255 = 5375. That differs from any
// write8 to the same register with a value below 255, e.g. write8(0x15, 2) = 21*256+2 = 5378.
double read8(int reg) { return double(reg * 256 + 255); }

// Calls back each time a widget is enabled or disabled, as it happens.
class EnabledChanges : public QObject
{
public:
    // The filter is installed on the widget, so the callback runs synchronously inside setEnabled,
    // before the code that changed the state goes on.
    EnabledChanges(QWidget* widget, std::function<void()> changed)
        : m_fnChanged(std::move(changed))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::EnabledChange)
            m_fnChanged();
        // Returns false so the widget still handles the change itself; the filter only observes.
        return false;
    }

private:
    // The callback may capture locals by reference, so this object must not outlive what it
    // captures.
    std::function<void()> m_fnChanged;
};

} // namespace

// The lens panel on the lens model over the virtual camera's register file:
// what each control writes and reads, the state it shows, the heat poll, and
// the overlay it tells to re-read the AF point.
class TestLensForm : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void textsInEveryLanguage_data();
    void textsInEveryLanguage();
    void scalesWithTheSizeIndex_data();
    void scalesWithTheSizeIndex();
    void builtFromTheCameraState_data();
    void builtFromTheCameraState();
    void controlsWriteTheirRegisters_data();
    void controlsWriteTheirRegisters();
    void modeButtons();
    void heldZoomButtons();
    void heatingState_data();
    void heatingState();
    void heatPollIsTimed();
    void overlayReadsTheAFPoint();
    void otherCameraOrNone_data();
    void otherCameraOrNone();

private:
    // The lens model with its lens registers preset, opened and read as the
    // chooser does, current in the hub; the register log emptied.
    void openLens(int area = 0, int mode = 0, int hot = 1);
    // Looks up a panel child by object name and type; gives nullptr when nothing matches both.
    template <class T>
    T* w(const QString& name) const
    {
        return m_panel->findChild<T*>(name);
    }
    // What the panel set on the device's Contrast property, in order: the register writes and
    // reads encoded by write8 and read8.
    QList<double> sent() const { return m_rig->device->setsOf(CaptureDevice::Contrast); }

    std::unique_ptr<TestDataFolder> m_data;
    // The hub singleton; not owned by the test.
    MessagePassing* m_hub = nullptr;
    // Owns the lens model and its device. It is reset in cleanup only after the hub has dropped
    // the camera.
    std::unique_ptr<ModelRig> m_rig;
    // Points into m_rig and is invalid once m_rig is reset.
    UVCCamera_Q71LZ* m_lens = nullptr;
    std::unique_ptr<LensForm> m_panel;
    // Created fresh in init, so each test counts only its own paint signals.
    std::unique_ptr<QSignalSpy> m_paint;
};

void TestLensForm::init()
{
    m_data = std::make_unique<TestDataFolder>();
    m_hub = MessagePassing::instance();
    // Size index the panels read when they size themselves; scalesWithTheSizeIndex overrides it
    // before building.
    g_nResolutionType = 10;
    m_hub->setLanguage(1);
    m_hub->setIsCameraMode(true);
    m_paint = std::make_unique<QSignalSpy>(m_hub, &MessagePassing::paintAFSIGNAL);
}

void TestLensForm::cleanup()
{
    // The panel goes first, while the camera it was built for still exists.
    m_panel.reset();
    // The hub must drop the camera before the rig that owns it is destroyed.
    m_hub->setCamera(nullptr);
    m_rig.reset();
    m_paint.reset();
    // The poll period is static and heatPollIsTimed shortens it, so it is restored for later
    // tests.
    LensForm::setHeatPollInterval(LensForm::kHeatPollMs);
    m_data.reset();
}

void TestLensForm::openLens(int area, int mode, int hot)
{
    m_rig = std::make_unique<ModelRig>(QStringLiteral("Q71LZ"));
    m_lens = m_rig->as<UVCCamera_Q71LZ>();
    // Registers are preset before initWithVersion, so the model reads these values when it opens.
    VirtualCaptureDevice& device = m_rig->device->m_virtual;
    device.presetRegister8(0x14, area);
    device.presetRegister8(0x15, mode);
    device.presetRegister8(0x1B, hot);
    m_rig->initWithVersion(VirtualCaptureDevice::kFirmwareVersion);
    m_hub->setCamera(m_lens);
    // Drops the traffic from opening, so each test sees only what the panel sends.
    m_rig->device->m_listSets.clear();
}

void TestLensForm::textsInEveryLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("texts");
    const QStringList zh{"镜头设置", "对焦位置：", "焦距位置：", "变倍：", "中心", "点选", "自动聚焦", "一键聚焦",
                         "手动聚焦", "开启加热镜头控制器"};
    QTest::newRow("Simplified Chinese") << 0 << zh;
    QTest::newRow("English") << 1
                             << QStringList{"Lens Setting", "Position：", "Focus：", "Zooming：", "Center", "Custom",
                                            "Auto", "Once", "Manual", "Turn on the heating lens Controller"};
    QTest::newRow("Traditional Chinese") << 2
                                         << QStringList{"鏡頭設置", "對焦位置：", "焦距位置：", "變倍：", "中心", "點選",
                                                        "自動聚焦", "一鍵聚焦", "手動聚焦", "開啟加熱鏡頭控制器"};
    // Language 3 is outside the three tables and gets the Simplified Chinese texts.
    QTest::newRow("index 3 shows the first") << 3 << zh;
}

void TestLensForm::textsInEveryLanguage()
{
    QFETCH(int, language);
    QFETCH(QStringList, texts);
    openLens();
    // Set before construction, so this checks the texts as built.
    m_hub->setLanguage(language);
    m_panel = std::make_unique<LensForm>();
    // Same order as each row's texts column.
    const QStringList names{"labTitle", "labPos", "labFocus", "labFocus_2", "rbtnCenter",
                            "rbtnCustom", "btnAuto", "btnOnce", "btnManual", "btnHot"};
    for (int i = 0; i < names.size(); ++i) {
        QWidget* widget = m_panel->findChild<QWidget*>(names.at(i));
        QVERIFY2(widget, qPrintable(names.at(i)));
        // Labels and buttons are read through their own text(), so one list covers both kinds.
        const QString text = qobject_cast<QLabel*>(widget) ? qobject_cast<QLabel*>(widget)->text()
                                                           : qobject_cast<QAbstractButton*>(widget)->text();
        QCOMPARE(text, texts.at(i));
    }
    // A change while shown re-texts them; the icon buttons stay without text.
    m_panel->show();
    // With the panel shown, a language change re-texts it in place.
    m_hub->setLanguage(1);
    QCOMPARE(w<QToolButton>("btnHot")->text(), QStringLiteral("Turn on the heating lens Controller"));
    for (const char* name : {"btnAdd", "btnSub", "btnBig", "btnSmall"})
        QCOMPARE(w<QToolButton>(name)->text(), QString());
    // Without a lens camera the texts follow all the same.
    m_hub->setCamera(nullptr);
    // Traditional Chinese appears even with no camera behind the panel.
    m_hub->setLanguage(2);
    QCOMPARE(w<QLabel>("labTitle")->text(), QStringLiteral("鏡頭設置"));
}

void TestLensForm::scalesWithTheSizeIndex_data()
{
    QTest::addColumn<int>("sizeIndex");
    QTest::addColumn<QSize>("panel");
    QTest::addColumn<int>("title");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("icon");
    // Sizes grow linearly with the index. The panel is 30x29 per unit (10 gives 300x290), rows 5
    // per unit, title and icons 4 per unit. Mode buttons are 2.4 per unit, truncated, so 14 gives
    // 33.6 -> 33.
    QTest::newRow("10") << 10 << QSize(300, 290) << 40 << 50 << 24 << 40;
    QTest::newRow("12") << 12 << QSize(360, 348) << 48 << 60 << 28 << 48;
    QTest::newRow("14") << 14 << QSize(420, 406) << 56 << 70 << 33 << 56;
    QTest::newRow("16") << 16 << QSize(480, 464) << 64 << 80 << 38 << 64;
    QTest::newRow("18") << 18 << QSize(540, 522) << 72 << 90 << 43 << 72;
    QTest::newRow("20") << 20 << QSize(600, 580) << 80 << 100 << 48 << 80;
}

void TestLensForm::scalesWithTheSizeIndex()
{
    QFETCH(int, sizeIndex);
    QFETCH(QSize, panel);
    QFETCH(int, title);
    QFETCH(int, row);
    QFETCH(int, mode);
    QFETCH(int, icon);
    g_nResolutionType = sizeIndex;
    openLens();
    m_panel = std::make_unique<LensForm>();
    QCOMPARE(m_panel->size(), panel);
    // The height is fixed: minimum and maximum both equal the panel height.
    QCOMPARE(m_panel->minimumHeight(), panel.height());
    QCOMPARE(m_panel->maximumHeight(), panel.height());
    QCOMPARE(w<QWidget>("widgetTitle")->maximumHeight(), title);
    QCOMPARE(w<QLabel>("labTitle")->maximumHeight(), 30);
    for (const char* name : {"widget00", "widget01", "widget02", "widget03", "widget04"}) {
        QCOMPARE(w<QWidget>(name)->minimumHeight(), row);
        QCOMPARE(w<QWidget>(name)->maximumHeight(), row);
    }
    for (const char* name : {"btnAuto", "btnOnce", "btnManual", "btnHot"}) {
        QCOMPARE(w<QToolButton>(name)->maximumHeight(), mode);
        QCOMPARE(w<QToolButton>(name)->styleSheet(), m_hub->toolButtonStyle());
        QVERIFY(w<QToolButton>(name)->isCheckable());
    }
    for (const char* name : {"btnAdd", "btnSub", "btnBig", "btnSmall"}) {
        auto* b = w<QToolButton>(name);
        QCOMPARE(b->minimumSize(), QSize(icon, icon));
        // Width may grow to 100 times the index while the height stays at the icon size. The icon
        // itself is always 100 wide.
        QCOMPARE(b->maximumSize(), QSize(100 * sizeIndex, icon));
        QCOMPARE(b->iconSize(), QSize(100, icon));
        QVERIFY(b->autoRaise());
        QVERIFY(!b->icon().isNull());
        // Each icon button has one picture per size index, named after the text that follows
        // "btn". For example, btnAdd at 10 is :/res/btnAdd_10.png.
        const QString picture = QStringLiteral(":/res/btn%1_%2.png")
                                    .arg(QString::fromLatin1(name).mid(3))
                                    .arg(sizeIndex);
        QVERIFY2(!QPixmap(picture).isNull(), qPrintable(picture));
    }
    QCOMPARE(w<QRadioButton>("rbtnCustom")->styleSheet(), m_hub->radioButtonStyle());
    QCOMPARE(w<QWidget>("widgetLeft")->styleSheet(),
             QStringLiteral("QWidget{background:url(:/res/MeasureForm/line.png);}"));
}

void TestLensForm::builtFromTheCameraState_data()
{
    QTest::addColumn<int>("area");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("hot");
    QTest::addColumn<QString>("checked");
    // A heating reading of 1 leaves the heating button enabled and unchecked; any other reading
    // disables and checks it.
    QTest::newRow("centre, manual, heating can start") << 0 << 0 << 1 << "btnManual";
    QTest::newRow("custom, once, heating runs") << 1 << 1 << 3 << "btnOnce";
    QTest::newRow("custom, auto, heating reads 0") << 1 << 2 << 0 << "btnAuto";
    // Any area other than 0 counts as custom. A mode outside 0 to 2 checks no mode button.
    QTest::newRow("area 7 counts as custom, mode 9 checks none") << 7 << 9 << 1 << "";
}

void TestLensForm::builtFromTheCameraState()
{
    QFETCH(int, area);
    QFETCH(int, mode);
    QFETCH(int, hot);
    QFETCH(QString, checked);
    openLens(area, mode, hot);
    m_panel = std::make_unique<LensForm>();
    // Building sends nothing and reads nothing: the camera read its state when it opened.
    QCOMPARE(m_rig->device->m_listSets.size(), 0);
    // Building still tells the overlay once to re-read the AF point.
    QCOMPARE(m_paint->size(), 1);
    QCOMPARE(w<QRadioButton>("rbtnCenter")->isChecked(), area == 0);
    QCOMPARE(w<QRadioButton>("rbtnCustom")->isChecked(), area != 0);
    for (const char* name : {"btnAuto", "btnOnce", "btnManual"})
        QCOMPARE(w<QToolButton>(name)->isChecked(), checked == QLatin1String(name));
    // The focus step buttons are asserted only for known modes; for mode 9 their state is left
    // unchecked by the test.
    if (mode >= 0 && mode <= 2) {
        QCOMPARE(w<QToolButton>("btnAdd")->isEnabled(), mode == 0);
        QCOMPARE(w<QToolButton>("btnSub")->isEnabled(), mode == 0);
    }
    QCOMPARE(w<QToolButton>("btnHot")->isEnabled(), hot == 1);
    QCOMPARE(w<QToolButton>("btnHot")->isChecked(), hot != 1);
    // The heat poll is a QTimer child of the panel. It runs from construction with the default
    // period as a precise timer.
    auto* poll = m_panel->findChild<QTimer*>();
    QVERIFY(poll);
    QVERIFY(poll->isActive());
    QCOMPARE(poll->interval(), LensForm::kHeatPollMs);
    QCOMPARE(poll->timerType(), Qt::PreciseTimer);
}

void TestLensForm::controlsWriteTheirRegisters_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QList<double>>("commands");
    QTest::addColumn<int>("paints");
    // Choosing a focus area or mode writes its register, then reads back 0x14 and 0x15 and tells
    // the overlay once.
    QTest::newRow("custom point") << "rbtnCustom" << QList<double>{write8(0x14, 1), read8(0x14), read8(0x15)} << 1;
    QTest::newRow("auto") << "btnAuto" << QList<double>{write8(0x15, 2), read8(0x14), read8(0x15)} << 1;
    QTest::newRow("once") << "btnOnce" << QList<double>{write8(0x15, 1), read8(0x14), read8(0x15)} << 1;
    QTest::newRow("manual") << "btnManual" << QList<double>{write8(0x15, 0), read8(0x14), read8(0x15)} << 1;
    // A focus step is a single write of 1, with no read-back and no overlay message.
    QTest::newRow("focus forward") << "btnAdd" << QList<double>{write8(0x17, 1)} << 0;
    QTest::newRow("focus back") << "btnSub" << QList<double>{write8(0x18, 1)} << 0;
    // A click is a press and a release: 1 is written on press and 0 on release.
    QTest::newRow("zoom big") << "btnBig" << QList<double>{write8(0x19, 1), write8(0x19, 0)} << 0;
    QTest::newRow("zoom small") << "btnSmall" << QList<double>{write8(0x1A, 1), write8(0x1A, 0)} << 0;
    // Heating writes 1 to 0x1B and reads it back; the reading decides the button's state.
    QTest::newRow("heating") << "btnHot" << QList<double>{write8(0x1B, 1), read8(0x1B)} << 0;
    // The digital zoom slot has no widget here, so the test invokes it by name.
    QTest::newRow("digital zoom slot") << "checkBoxDigitalToggled" << QList<double>{write8(0x16, 1)} << 0;
}

void TestLensForm::controlsWriteTheirRegisters()
{
    QFETCH(QString, control);
    QFETCH(QList<double>, commands);
    QFETCH(int, paints);
    openLens();
    m_panel = std::make_unique<LensForm>();
    // Shown so that mouse clicks reach the buttons.
    m_panel->show();
    // Drops the overlay message sent at construction.
    m_paint->clear();
    if (control == QLatin1String("checkBoxDigitalToggled")) {
        // invokeMethod returns false when no slot of that name and argument type exists.
        QVERIFY(QMetaObject::invokeMethod(m_panel.get(), "checkBoxDigitalToggled", Q_ARG(bool, true)));
        // The virtual register itself must hold the value, not only the log.
        QCOMPARE(m_rig->device->m_virtual.register8(0x16), 1);
    } else {
        QTest::mouseClick(w<QAbstractButton>(control), Qt::LeftButton);
    }
    QCOMPARE(sent(), commands);
    QCOMPARE(m_paint->size(), paints);
    // For the area pair, m_nAFArea must follow the choice. Going back to the centre must write 0
    // with the same read-backs.
    if (control == QLatin1String("rbtnCustom")) {
        QCOMPARE(m_lens->m_nAFArea, 1);
        m_rig->device->m_listSets.clear();
        QTest::mouseClick(w<QRadioButton>("rbtnCenter"), Qt::LeftButton);
        QCOMPARE(sent(), (QList<double>{write8(0x14, 0), read8(0x14), read8(0x15)}));
        QCOMPARE(m_lens->m_nAFArea, 0);
    }
}

void TestLensForm::modeButtons()
{
    // Custom area, manual mode, heating idle.
    openLens(1, 0, 1);
    m_panel = std::make_unique<LensForm>();
    m_panel->show();
    auto* autoButton = w<QToolButton>("btnAuto");
    QTest::mouseClick(autoButton, Qt::LeftButton);
    QVERIFY(autoButton->isChecked());
    QVERIFY(!w<QToolButton>("btnManual")->isChecked());
    // Auto is mode 2 in the model, matching write8(0x15, 2).
    QCOMPARE(m_lens->m_nFocusMode, 2);
    // In Auto no focus step can be sent.
    QVERIFY(!w<QToolButton>("btnAdd")->isEnabled());
    // Qt drops clicks on disabled buttons, so nothing may reach 0x17 or 0x18.
    QTest::mouseClick(w<QToolButton>("btnAdd"), Qt::LeftButton);
    QTest::mouseClick(w<QToolButton>("btnSub"), Qt::LeftButton);
    QVERIFY(!sent().contains(write8(0x17, 1)));
    QVERIFY(!sent().contains(write8(0x18, 1)));
    // The checked one again: sent again, still checked, the overlay told again.
    m_rig->device->m_listSets.clear();
    m_paint->clear();
    // Clicking the checked mode does not uncheck it.
    QTest::mouseClick(autoButton, Qt::LeftButton);
    QVERIFY(autoButton->isChecked());
    QCOMPARE(sent().first(), write8(0x15, 2));
    QCOMPARE(m_paint->size(), 1);
    // Back to Manual enables the steps.
    QTest::mouseClick(w<QToolButton>("btnManual"), Qt::LeftButton);
    QVERIFY(w<QToolButton>("btnAdd")->isEnabled());
    QVERIFY(w<QToolButton>("btnSub")->isEnabled());
    QVERIFY(!autoButton->isChecked());
}

void TestLensForm::heldZoomButtons()
{
    openLens();
    m_panel = std::make_unique<LensForm>();
    m_panel->show();
    // Waits until the window is exposed, so widget-to-global mapping is valid for the synthetic
    // moves.
    QVERIFY(QTest::qWaitForWindowExposed(m_panel.get()));
    auto* big = w<QToolButton>("btnBig");
    const QPoint inside = big->rect().center();
    const QPoint outside(-50, -50);
    // Sends a move with the left button held, as in a drag, straight to the button.
    const auto move = [big](const QPoint& to) {
        QMouseEvent event(QEvent::MouseMove, to, big->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(big, &event);
    };
    QTest::mousePress(big, Qt::LeftButton, {}, inside);
    QCOMPARE(sent(), QList<double>{write8(0x19, 1)});
    QCOMPARE(m_rig->device->m_virtual.register8(0x19), 1);
    // Off the held button the zoom stops; back on, it starts again.
    move(outside);
    // A second move while still outside must not send another stop; the log holds exactly one 0.
    move(outside + QPoint(-3, 0));
    QCOMPARE(sent(), (QList<double>{write8(0x19, 1), write8(0x19, 0)}));
    move(inside);
    // Moving back inside resumes with exactly one more write of 1.
    QCOMPARE(sent().size(), 3);
    QCOMPARE(sent().last(), write8(0x19, 1));
    QTest::mouseRelease(big, Qt::LeftButton, {}, inside);
    QCOMPARE(sent().last(), write8(0x19, 0));
    QCOMPARE(sent().size(), 4);
    QCOMPARE(m_rig->device->m_virtual.register8(0x19), 0);
}

void TestLensForm::heatingState_data()
{
    QTest::addColumn<double>("answer");  // what the camera answers to the read; NaN: the register as is
    QTest::addColumn<int>("reading");
    QTest::addColumn<bool>("enabled");
    // NaN rows leave the device answering with the register as preset. The other rows force a
    // reply that is not register 0x1B's; 0x1503 is 21*256+3, an answer from register 0x15.
    QTest::newRow("reads 1: can be switched on again") << std::numeric_limits<double>::quiet_NaN() << 1 << true;
    QTest::newRow("reads 3: heating") << std::numeric_limits<double>::quiet_NaN() << 3 << false;
    QTest::newRow("reads 0: heating") << std::numeric_limits<double>::quiet_NaN() << 0 << false;
    // After a bad answer the last good reading, 1 from openLens, stays, so the button stays
    // enabled whatever 0x1B now holds.
    QTest::newRow("garbage: the last reading stays") << -7.0 << 3 << true;
    QTest::newRow("another register's answer") << double(0x1503) << 3 << true;
    QTest::newRow("huge") << 1e15 << 3 << true;
}

void TestLensForm::heatingState()
{
    QFETCH(double, answer);
    QFETCH(int, reading);
    QFETCH(bool, enabled);
    openLens(0, 0, 1);
    m_panel = std::make_unique<LensForm>();
    m_panel->show();
    auto* hot = w<QToolButton>("btnHot");
    QVERIFY(hot->isEnabled());
    // The camera keeps its register after the command as the test sets it.
    if (!qIsNaN(answer))
        m_rig->device->m_mapAnswers[CaptureDevice::Contrast] = answer;
    m_rig->device->m_virtual.presetRegister8(0x1B, reading);
    if (!qIsNaN(answer))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("read of .* answered"));
    // A poll shows what the camera answers.
    QMetaObject::invokeMethod(m_panel.get(), "timeoutSLOT");
    QCOMPARE(hot->isEnabled(), enabled);
    // Enabled and checked are asserted to be opposite.
    QCOMPARE(hot->isChecked(), !enabled);
    m_rig->device->m_mapAnswers.clear();
    m_rig->device->m_listSets.clear();
    // Only an enabled button can be clicked. The click writes 1 and reads 0x1B back, and a reading
    // of 1 leaves the button enabled and unchecked even though Qt checked it on the click.
    if (enabled) {
        // A click checks the checkable button for a moment; the reading decides.
        m_rig->device->m_virtual.presetRegister8(0x1B, 1);
        QTest::mouseClick(hot, Qt::LeftButton);
        QCOMPARE(sent(), (QList<double>{write8(0x1B, 1), read8(0x1B)}));
        QVERIFY(hot->isEnabled());
        QVERIFY(!hot->isChecked());
    }
}

void TestLensForm::heatPollIsTimed()
{
    // A short period keeps the test quick; cleanup restores the default.
    LensForm::setHeatPollInterval(300);
    openLens(0, 0, 1);
    QElapsedTimer clock;
    clock.start();
    // The clock starts before the panel, so the times include the poll's start.
    m_panel = std::make_unique<LensForm>();
    // Each time the poll changes the button: when, and the lens reads made by then.
    QList<qint64> changedAt;
    QList<int> readsAt;
    // A poll when each period is due: the first finds the lens heating (the
    // button off and held down), the second frees the button again.
    DueChecks due;
    auto* hot = w<QToolButton>("btnHot");
    // Checked at 300 ms: passes once one change has happened with the button now checked, or once
    // two changes have happened.
    due.at("first poll", 300, [&changedAt, hot] {
        return changedAt.size() > 1 || (changedAt.size() == 1 && hot->isChecked());
    });
    // Checked 300 ms after the first check: both changes must be in by then.
    due.after("first poll", "second poll", 300, [&changedAt] { return changedAt.size() >= 2; });
    // The first poll must read 3, a heating value, so it disables the button.
    m_rig->device->m_virtual.presetRegister8(0x1B, 3);
    QVERIFY(hot->isEnabled());
    // Records each enabled change as it happens, then presets 1 so that the following poll enables
    // the button again.
    const EnabledChanges changes(hot, [&] {
        changedAt << clock.elapsed();
        readsAt << int(sent().count(read8(0x1B)));
        // The poll repeats: a later reading of 1 frees the button again.
        m_rig->device->m_virtual.presetRegister8(0x1B, 1);
    });
    // A generous timeout: the recorded times and DueChecks judge the timing, not this wait.
    QTRY_VERIFY_WITH_TIMEOUT(changedAt.size() >= 2 && due.allFired(), 30000);
    QVERIFY2(due.missed().isEmpty(), qPrintable(due.missed().join(", ")));
    // Never early; one read a poll.
    QVERIFY2(changedAt.at(0) >= 300, qPrintable(QStringLiteral("%1 ms").arg(changedAt.at(0))));
    QVERIFY2(changedAt.at(1) >= 600, qPrintable(QStringLiteral("%1 ms").arg(changedAt.at(1))));
    // One read of 0x1B by the first change and two by the second, so each poll reads once.
    QCOMPARE(readsAt, (QList<int>{1, 2}));
    QVERIFY(hot->isEnabled());
    QVERIFY(!hot->isChecked());
}

void TestLensForm::overlayReadsTheAFPoint()
{
    // Custom area with manual mode, so no point is read until the mode changes.
    openLens(1, 0, 1);
    // The overlay exists before the clicks, so it is there to answer the paint signal with the AF
    // point reads.
    ItemLayer overlay;
    m_panel = std::make_unique<LensForm>();
    m_panel->show();
    m_rig->device->m_listSets.clear();
    // Custom area and a focus mode other than Manual: the overlay reads the point.
    QTest::mouseClick(w<QToolButton>("btnAuto"), Qt::LeftButton);
    const QList<double> reads12 = m_rig->device->setsOf(CaptureDevice::Backlight);
    // Two reads with their low 12 bits all set, like read8's 255: 3*4096+4095 = 16383 and
    // 4*4096+4095 = 20479.
    QCOMPARE(reads12, (QList<double>{3 * 4096 + 4095, 4 * 4096 + 4095}));
    QCOMPARE(m_lens->m_nAFPointX, 2 * 960);  // at index 0, in pixels of the 4K picture
    QCOMPARE(m_lens->m_nAFPointY, 2 * 540);
    // Back to Manual: no point to read.
    m_rig->device->m_listSets.clear();
    QTest::mouseClick(w<QToolButton>("btnManual"), Qt::LeftButton);
    QCOMPARE(m_rig->device->setsOf(CaptureDevice::Backlight), QList<double>());
}

void TestLensForm::otherCameraOrNone_data()
{
    QTest::addColumn<bool>("another");
    QTest::newRow("another camera") << true;
    QTest::newRow("no camera") << false;
}

void TestLensForm::otherCameraOrNone()
{
    QFETCH(bool, another);
    openLens();
    CallLogCamera other(QStringLiteral("UVCCamera_Q71"));
    // The lens model stays alive in m_rig, but the hub's camera is another type or none.
    m_hub->setCamera(another ? static_cast<BaseCamera*>(&other) : nullptr);
    m_panel = std::make_unique<LensForm>();
    m_panel->show();
    // Built for another camera: form defaults, no poll.
    QVERIFY(!m_panel->findChild<QTimer*>());
    QVERIFY(w<QRadioButton>("rbtnCenter")->isChecked());
    QVERIFY(w<QToolButton>("btnHot")->isEnabled());
    // Even with the lens model's object alive, nothing reaches it.
    QTest::mouseClick(w<QRadioButton>("rbtnCustom"), Qt::LeftButton);
    for (const char* name : {"btnAuto", "btnOnce", "btnManual", "btnAdd", "btnSub", "btnBig", "btnSmall", "btnHot"})
        QTest::mouseClick(w<QToolButton>(name), Qt::LeftButton);
    QMetaObject::invokeMethod(m_panel.get(), "timeoutSLOT");
    QMetaObject::invokeMethod(m_panel.get(), "checkBoxDigitalToggled", Q_ARG(bool, true));
    // No register traffic, no overlay message and no calls on the other camera.
    QCOMPARE(m_rig->device->m_listSets.size(), 0);
    QCOMPARE(m_paint->size(), 0);
    QCOMPARE(other.names(), QStringList());
    // Only what Qt does by itself: the exclusive pair and the check marks.
    QVERIFY(w<QRadioButton>("rbtnCustom")->isChecked());
    QVERIFY(w<QToolButton>("btnHot")->isChecked());
    QVERIFY(w<QToolButton>("btnHot")->isEnabled());
    // The panel is destroyed while the local camera it was built for still exists.
    m_panel.reset();
}

QTEST_MAIN(TestLensForm)
#include "tst_lensform.moc"
