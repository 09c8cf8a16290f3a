/*
 * Exercises the ScaleSet calibration panel through the MessagePassing hub, with one fresh panel
 * per test inside a temporary data folder. Tests emit hub messages the way the engine would, or
 * change the panel's child widgets found by object name, then check which hub signals come out.
 * CalibrationSpies counts every outgoing calibration signal at once, so a test can assert that
 * nothing else was sent. BoxAnswer answers the modal question box from a timer, because the delete
 * click blocks inside that box's event loop. Other tests cover the lock check box and its ini
 * file, language texts and hover hints, and the layout at resolution type 20.
 */
#include "ScaleSet.h"

#include "Globals.h"
#include "MessagePassing.h"
#include "TestDataFolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// Index 1 is "10x" and index 2 is "40x"; tests select entries by these indexes.
const QList<QString> kNames{QStringLiteral("default"), QStringLiteral("10x"), QStringLiteral("40x")};

// Every calibration signal the panel may raise, counted together.
class CalibrationSpies
{
public:
    // Each spy attaches when it is constructed, so only signals raised afterwards are counted;
    // tests create the spies after any setup messages they want left out.
    CalibrationSpies()
        : name(MessagePassing::instance(), &MessagePassing::setCurScaleNameSIGNAL)
        , unit(MessagePassing::instance(), &MessagePassing::scaleUnitChangedSIGNAL)
        , bits(MessagePassing::instance(), &MessagePassing::scaleBitsChangedSIGNAL)
        , del(MessagePassing::instance(), &MessagePassing::delScaleNameSIGNAL)
        , line(MessagePassing::instance(), &MessagePassing::startAddScaleSIGNAL)
        , circle(MessagePassing::instance(), &MessagePassing::startAddCircleScaleSIGNAL)
    {
    }
    // Comparing this sum with one spy's count proves that no other calibration signal went out.
    int total() const { return name.size() + unit.size() + bits.size() + del.size() + line.size() + circle.size(); }
    // The first argument of each recorded emission is the value the panel sent: a name, a unit or
    // a decimal count.
    QSignalSpy name, unit, bits, del, line, circle;
};

// Presses the button of the question box with this text once the box is up;
// records the box's title and text.
struct BoxAnswer
{
    // An empty press closes the box by reject without clicking any button.
    explicit BoxAnswer(const QString& press)
        : button(press)
    {
    }
    QString button;
    QString title;
    QString text;
    // Stays false if no message box ever becomes the active modal widget;
    // deleteDoesNothingOnDefault uses this to prove that no question was asked.
    bool seen = false;
    void arm()
    {
        // The timer fires inside the modal loop that the delete click starts, so it answers while
        // click() is still blocked; arm must therefore be called before the click.
        QTimer::singleShot(20, [this] { answer(); });
    }
    void answer()
    {
        // When the timer first fires, the box may not be up yet, or the active modal widget may
        // not be a message box.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            // Polling continues every 20 ms for as long as the object lives;
            // deleteDoesNothingOnDefault relies on the earlier arm still polling when its second
            // click opens a box.
            QTimer::singleShot(20, [this] { answer(); });
            return;
        }
        seen = true;
        title = box->windowTitle();
        text = box->text();
        if (button.isEmpty()) {
            box->reject();
            return;
        }
        // Buttons are matched by visible text, which is why the data rows give each label in its
        // language; a text that matches no button falls through to reject.
        for (QAbstractButton* b : box->buttons()) {
            if (b->text() == button) {
                b->click();
                return;
            }
        }
        box->reject();
    }
};

} // namespace

class TestScaleSet : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void buildingSendsNothing();
    void engineAnswersAreNotEchoed();
    void operatorChoicesGoToTheEngine();
    void choosingACalibrationRestoresItsUnitAndDecimals();
    void startButtons();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void deleteDoesNothingOnDefault();
    void lockDisablesAndPersists();
    void lockRestoredWithoutWriting();
    void languageSwitch_data();
    void languageSwitch();
    void sizeIndex20();

private:
    // Returns null when no child has that object name, so a renamed widget makes the test crash at
    // the dereference.
    template<typename T>
    T* child(const char* name)
    {
        return m_pPanel->findChild<T*>(QLatin1String(name));
    }
    // Declared before the panel, so on destruction the panel goes first even if cleanup is
    // skipped.
    std::unique_ptr<TestDataFolder> m_pFolder;
    std::unique_ptr<ScaleSet> m_pPanel;
};

// The folder, language 0 and resolution type 10 are all set before the panel is built, so its
// texts, layout and settings file start from known values.
void TestScaleSet::init()
{
    m_pFolder = std::make_unique<TestDataFolder>();
    g_nResolutionType = 10;
    MessagePassing::instance()->setLanguage(0);
    m_pPanel = std::make_unique<ScaleSet>();
}

void TestScaleSet::cleanup()
{
    // The panel is destroyed before its data folder is removed.
    m_pPanel.reset();
    g_nResolutionType = 10;
    m_pFolder.reset();
}

void TestScaleSet::buildingSendsNothing()
{
    // The spies exist before construction, so any signal raised while building would be counted.
    CalibrationSpies spies;
    // A second panel, built in the same folder; building it must not create ScaleSet.ini.
    ScaleSet panel;
    QCOMPARE(spies.total(), 0);
    auto* names = panel.findChild<QComboBox*>(QStringLiteral("combo_name"));
    QCOMPARE(names->count(), 0);
    // With no engine data, the unit defaults to "cm" and the decimals to "0".
    QCOMPARE(panel.findChild<QComboBox*>(QStringLiteral("combo_unit"))->currentText(), QStringLiteral("cm"));
    QCOMPARE(panel.findChild<QComboBox*>(QStringLiteral("combo_bit"))->currentText(), QStringLiteral("0"));
    QVERIFY(!QFileInfo::exists(m_pFolder->file(QStringLiteral("ScaleSet.ini"))));
}

void TestScaleSet::engineAnswersAreNotEchoed()
{
    CalibrationSpies spies;
    MessagePassing* hub = MessagePassing::instance();
    hub->emitSendScaleInfo(kNames, QStringLiteral("10x"));
    hub->emitSetScaleUnit(QStringLiteral("um"), 3);
    QCOMPARE(child<QComboBox>("combo_name")->count(), 3);
    QCOMPARE(child<QComboBox>("combo_name")->currentText(), QStringLiteral("10x"));
    QCOMPARE(child<QComboBox>("combo_unit")->currentText(), QStringLiteral("um"));
    QCOMPARE(child<QComboBox>("combo_bit")->currentIndex(), 3);

    // An unknown unit leaves the unit as it was; decimals out of range leave none current.
    hub->emitSetScaleUnit(QStringLiteral("m"), 7);
    QCOMPARE(child<QComboBox>("combo_unit")->currentText(), QStringLiteral("um"));
    QCOMPARE(child<QComboBox>("combo_bit")->currentIndex(), -1);
    // A current name missing from the list leaves nothing current.
    hub->emitSendScaleInfo(kNames, QStringLiteral("100x"));
    QCOMPARE(child<QComboBox>("combo_name")->currentIndex(), -1);
    // None of the engine messages, including the rejected ones, is echoed back as a signal.
    QCOMPARE(spies.total(), 0);
}

void TestScaleSet::operatorChoicesGoToTheEngine()
{
    MessagePassing* hub = MessagePassing::instance();
    // The list is sent before the spies exist, so this setup is not counted.
    hub->emitSendScaleInfo(kNames, QStringLiteral("default"));
    CalibrationSpies spies;
    child<QComboBox>("combo_unit")->setCurrentIndex(1);
    QCOMPARE(spies.unit.size(), 1);
    // Unit index 1 is expected to be "mm"; for decimals, index 4 sends 4, so index equals decimal
    // count.
    QCOMPARE(spies.unit.first().first().toString(), QStringLiteral("mm"));
    child<QComboBox>("combo_bit")->setCurrentIndex(4);
    QCOMPARE(spies.bits.size(), 1);
    QCOMPARE(spies.bits.first().first().toInt(), 4);
    child<QComboBox>("combo_name")->setCurrentIndex(2);
    QCOMPARE(spies.name.size(), 1);
    QCOMPARE(spies.name.first().first().toString(), QStringLiteral("40x"));
    // The entry already current sends nothing.
    child<QComboBox>("combo_name")->setCurrentIndex(2);
    // Three signals in total: one each for unit, decimals and name.
    QCOMPARE(spies.total(), 3);
}

void TestScaleSet::choosingACalibrationRestoresItsUnitAndDecimals()
{
    MessagePassing* hub = MessagePassing::instance();
    hub->emitSendScaleInfo(kNames, QStringLiteral("default"));
    hub->emitSetScaleUnit(QStringLiteral("mm"), 2);
    // A stand-in engine: a selection is answered at once with the stored unit and decimals.
    QObject engine;
    // Same thread, so this runs synchronously inside the panel's name signal, and the unit message
    // arrives while the panel is still handling the selection.
    connect(hub, &MessagePassing::setCurScaleNameSIGNAL, &engine, [hub](const QString& name) {
        if (name == QLatin1String("10x"))
            hub->emitSetScaleUnit(QStringLiteral("um"), 1);
    });
    CalibrationSpies spies;
    // These two manual changes give one unit and one decimals signal; selecting "10x" next
    // triggers the answer um/1.
    child<QComboBox>("combo_unit")->setCurrentIndex(4);
    child<QComboBox>("combo_bit")->setCurrentIndex(0);
    child<QComboBox>("combo_name")->setCurrentIndex(1);
    QCOMPARE(child<QComboBox>("combo_unit")->currentText(), QStringLiteral("um"));
    QCOMPARE(child<QComboBox>("combo_bit")->currentText(), QStringLiteral("1"));
    // The answer raised no unit or decimals signal of its own.
    QCOMPARE(spies.unit.size(), 1);
    QCOMPARE(spies.bits.size(), 1);
    QCOMPARE(spies.name.size(), 1);
}

void TestScaleSet::startButtons()
{
    CalibrationSpies spies;
    child<QToolButton>("btn_line")->click();
    // Each start button raises only its own signal, as the total of 2 confirms.
    QCOMPARE(spies.line.size(), 1);
    child<QToolButton>("btn_circle")->click();
    QCOMPARE(spies.circle.size(), 1);
    QCOMPARE(spies.total(), 2);
}

void TestScaleSet::deleteAsksFirst_data()
{
    // Each row gives the language index, the button text to press, the expected box title and
    // text, and whether a delete goes out.
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("press");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("deletes");
    QTest::newRow("zh-CN delete") << 0 << QStringLiteral("删除") << QStringLiteral("删除定标")
                                  << QStringLiteral("是否删除当前定标？") << true;
    QTest::newRow("en delete") << 1 << QStringLiteral("Del") << QStringLiteral("Del Scale")
                               << QStringLiteral("Del Current Scale？") << true;
    QTest::newRow("zh-TW delete") << 2 << QStringLiteral("刪除") << QStringLiteral("刪除定標")
                                  << QStringLiteral("是否刪除當前定標？") << true;
    QTest::newRow("en cancel") << 1 << QStringLiteral("Cancel") << QStringLiteral("Del Scale")
                               << QStringLiteral("Del Current Scale？") << false;
    // A null press closes the box, which must not delete.
    QTest::newRow("zh-CN closed") << 0 << QString() << QStringLiteral("删除定标")
                                  << QStringLiteral("是否删除当前定标？") << false;
}

void TestScaleSet::deleteAsksFirst()
{
    QFETCH(int, language);
    QFETCH(QString, press);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(bool, deletes);
    MessagePassing::instance()->setLanguage(language);
    // "40x" is current, so a confirmed delete must name it.
    MessagePassing::instance()->emitSendScaleInfo(kNames, QStringLiteral("40x"));
    CalibrationSpies spies;
    BoxAnswer answer(press);
    answer.arm();
    child<QToolButton>("btn_del")->click();
    // click() returns only after the timer has answered the box.
    QVERIFY(answer.seen);
    QCOMPARE(answer.title, title);
    QCOMPARE(answer.text, text);
    QCOMPARE(spies.del.size(), deletes ? 1 : 0);
    if (deletes)
        QCOMPARE(spies.del.first().first().toString(), QStringLiteral("40x"));
    // Equal counts mean the delete was the only signal raised.
    QCOMPARE(spies.total(), spies.del.size());
}

void TestScaleSet::deleteDoesNothingOnDefault()
{
    MessagePassing::instance()->emitSendScaleInfo(kNames, QStringLiteral("default"));
    CalibrationSpies spies;
    BoxAnswer answer(QStringLiteral("删除"));
    answer.arm();
    child<QToolButton>("btn_del")->click();
    // 100 ms covers five polling periods, giving a box time to appear; with "default" current,
    // none should.
    QTest::qWait(100);
    QVERIFY(!answer.seen);
    QCOMPARE(spies.total(), 0);

    // With no entry current the box comes and a confirmed delete names nothing.
    MessagePassing::instance()->emitSendScaleInfo(kNames, QStringLiteral("gone"));
    child<QToolButton>("btn_del")->click();
    QVERIFY(answer.seen);
    QCOMPARE(spies.del.size(), 1);
    // With nothing current, the delete carries an empty name.
    QVERIFY(spies.del.first().first().toString().isEmpty());
}

void TestScaleSet::lockDisablesAndPersists()
{
    MessagePassing::instance()->emitSendScaleInfo(kNames, QStringLiteral("default"));
    CalibrationSpies spies;
    child<QCheckBox>("checkBox_lock")->setChecked(true);
    for (const char* name : {"btn_line", "btn_circle", "btn_del", "combo_bit", "combo_unit"})
        QVERIFY2(!child<QWidget>(name)->isEnabled(), name);
    // The name list and the lock box itself stay usable while locked.
    QVERIFY(child<QComboBox>("combo_name")->isEnabled());
    QVERIFY(child<QCheckBox>("checkBox_lock")->isEnabled());
    QCOMPARE(spies.total(), 0);
    // Reads the file the panel writes into the test folder.
    QSettings settings(m_pFolder->file(QStringLiteral("ScaleSet.ini")), QSettings::IniFormat);
    QCOMPARE(settings.value(QStringLiteral("isLock")).toBool(), true);

    // Locked, the name list still switches calibrations.
    child<QComboBox>("combo_name")->setCurrentIndex(1);
    QCOMPARE(spies.name.size(), 1);

    child<QCheckBox>("checkBox_lock")->setChecked(false);
    for (const char* name : {"btn_line", "btn_circle", "btn_del", "combo_bit", "combo_unit"})
        QVERIFY2(child<QWidget>(name)->isEnabled(), name);
    // sync re-reads the file, because this QSettings object still holds the value it read earlier.
    settings.sync();
    QCOMPARE(settings.value(QStringLiteral("isLock")).toBool(), false);
}

void TestScaleSet::lockRestoredWithoutWriting()
{
    // The panel is destroyed so the next one is built from the prewritten ini.
    m_pPanel.reset();
    QVERIFY(m_pFolder->write(QStringLiteral("ScaleSet.ini"), "[General]\nisLock=true\n"));
    const QDateTime written = QFileInfo(m_pFolder->file(QStringLiteral("ScaleSet.ini"))).lastModified();
    // The pause makes any write by the new panel show up as a different modification time.
    QTest::qWait(20);
    m_pPanel = std::make_unique<ScaleSet>();
    QVERIFY(child<QCheckBox>("checkBox_lock")->isChecked());
    QVERIFY(!child<QWidget>("btn_line")->isEnabled());
    QVERIFY(!child<QWidget>("combo_unit")->isEnabled());
    // An unchanged modification time proves that restoring the lock did not rewrite the file.
    QCOMPARE(QFileInfo(m_pFolder->file(QStringLiteral("ScaleSet.ini"))).lastModified(), written);
}

void TestScaleSet::languageSwitch_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("hint");
    // Texts are in order: title, list label, lock box, unit label and decimals label.
    QTest::newRow("zh-CN") << 0 << QStringList{"定标设置", "选择列表:", "锁定", "单位:", "精度:"}
                           << QStringLiteral("直径圆定标");
    QTest::newRow("en") << 1 << QStringList{"Scale Setting", "List:", "Lock", "Unit:", "Prec:"}
                        << QStringLiteral("Diameter Circular Scale");
    QTest::newRow("zh-TW") << 2 << QStringList{"定標設置", "選擇列表:", "鎖定", "單位:", "精度:"}
                           << QStringLiteral("直徑圓定標");
}

void TestScaleSet::languageSwitch()
{
    QFETCH(int, language);
    QFETCH(QStringList, texts);
    QFETCH(QString, hint);
    MessagePassing::instance()->setLanguage(language);
    QCOMPARE(child<QLabel>("labTitle")->text(), texts.at(0));
    QCOMPARE(child<QLabel>("lab_name")->text(), texts.at(1));
    QCOMPARE(child<QCheckBox>("checkBox_lock")->text(), texts.at(2));
    QCOMPARE(child<QLabel>("lab_unit")->text(), texts.at(3));
    QCOMPARE(child<QLabel>("lab_bit")->text(), texts.at(4));

    // The panel is shown and exposed so that mapToGlobal gives real screen positions.
    m_pPanel->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pPanel.get()));
    QSignalSpy tip(MessagePassing::instance(), &MessagePassing::bewriteTextUpdateSIGNAL);
    auto* circle = child<QToolButton>("btn_circle");
    // The hint signal is expected to carry a show flag, the button's top centre in global
    // coordinates (x = width / 2, y = 0), and the hint text.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(circle, &enter);
    QCOMPARE(tip.size(), 1);
    QCOMPARE(tip.first().at(0).toBool(), true);
    QCOMPARE(tip.first().at(1).toPoint(), circle->mapToGlobal(QPoint(circle->width() / 2, 0)));
    QCOMPARE(tip.first().at(2).toString(), hint);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(circle, &leave);
    QCOMPARE(tip.last().at(0).toBool(), false);
    // Labels are not watched.
    QApplication::sendEvent(child<QLabel>("lab_unit"), &enter);
    QCOMPARE(tip.size(), 2);
}

void TestScaleSet::sizeIndex20()
{
    // Set before construction, since size depends on it; cleanup restores 10.
    g_nResolutionType = 20;
    ScaleSet panel;
    QCOMPARE(panel.size(), QSize(548, 360));
    QCOMPARE(panel.findChild<QWidget*>(QStringLiteral("widgetTitle"))->maximumHeight(), 80);
    for (const char* name : {"btn_line", "btn_circle"}) {
        auto* b = panel.findChild<QToolButton*>(QLatin1String(name));
        QCOMPARE(b->maximumSize(), QSize(100, 100));
        QVERIFY(!b->icon().isNull());
        // For example, ":/res/ScaleSet/btn_line_20.png" must load as a 100x100 image.
        QCOMPARE(QPixmap(QStringLiteral(":/res/ScaleSet/%1_20.png").arg(QLatin1String(name))).size(), QSize(100, 100));
    }
    auto* del = panel.findChild<QToolButton*>(QStringLiteral("btn_del"));
    QCOMPARE(del->geometry(), QRect(20, 30, 50, 50));
    QVERIFY(!del->icon().isNull());
    QCOMPARE(panel.findChild<QComboBox*>(QStringLiteral("combo_unit"))->maximumHeight(), 48);
    QCOMPARE(panel.findChild<QLayout*>(QStringLiteral("verticalLayout_5"))->contentsMargins(), QMargins(20, 0, 20, 4));
}

// Creates the QApplication that widgets need and runs each slot between init and cleanup; the moc
// include is needed because Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(TestScaleSet)
#include "tst_scaleset.moc"
