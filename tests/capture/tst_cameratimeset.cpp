/*
 * Tests the time-lapse panel against a camera that logs each call with its time, using real timers
 * and a test data folder as the working place for the ini files. init builds a shared scene for
 * every test: an English hub at size index 10, a logging camera, and a shown area that owns the
 * panel. The hub's busy and idle signals are written into the camera's log, so one log orders
 * clicks, shots and the tool bar state. runSeries clicks Snap and arms one due check per shot, and
 * the timing tests then read the log's timestamps relative to the click note.
 */
#include "CameraTimeSet.h"

#include "AppFolder.h"
#include "CallLogCamera.h"
#include "DueChecks.h"
#include "Globals.h"
#include "MessagePassing.h"
#include "PanelTestKit.h"
#include "TestDataFolder.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <memory>

// The time-lapse panel on a camera that logs its calls, with real timers:
// form and texts, "./CameraTimeSet.ini", the series' timing, names, progress
// and busy state, waits beyond one timer's range and a minute unit the test
// shortens.
class TestCameraTimeSet : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test and each data row, so no panel, camera or hub setting carries over
    // from one test to the next.
    void init();
    void cleanup();

    void formScalesWithTheSizeIndex_data();
    void formScalesWithTheSizeIndex();
    void textsFollowTheLanguage_data();
    void textsFollowTheLanguage();
    void storedAndHandEditedValues_data();
    void storedAndHandEditedValues();
    void changesAreWrittenAtOnce();
    void seriesTiming_data();
    void seriesTiming();
    void seriesNamesAndProgress();
    void snapshotSettingsDoNotApply();
    void secondSeriesInTheSameSecond();
    void waitsBeyondOneTimer();
    void aSlowShotDelaysNoOther();
    void languageChangeDuringASeries();
    void cameraGoneDuringASeries();
    void noCameraStartsNothing();

private:
    // Each call replaces m_panel; the earlier panel is still a child of m_area unless the test
    // deletes it.
    CameraTimeSet* newPanel();
    template<typename T>
    T* child(const char* name) const
    {
        // Searches the panel's children by object name at any depth and gives null when no child
        // has that name and type.
        return m_panel->findChild<T*>(QLatin1String(name));
    }
    // Sets the controls in the order given; each change reaches the panel at once, as
    // changesAreWrittenAtOnce shows.
    void set(int total, int interval, int intervalUnit, int delay, int delayUnit);
    // Clicks Snap and waits for the end of the series. Shot n is checked when
    // dueMs[n - 1] after the click is due; the shots that were not taken then
    // are kept in m_listLate.
    bool runSeries(int timeoutMs, const QList<qint64>& dueMs = {});
    QStringList shotNames() const;

    // Test data folder that holds CameraTimeSet.ini and CameraSet.ini, emptied in cleanup.
    std::unique_ptr<TestDataFolder> m_data;
    // The hub is a single instance shared by all tests and is not owned here.
    MessagePassing* m_hub = nullptr;
    // Owned by the test: cleanup takes it from the hub before deleting it.
    CallLogCamera* m_camera = nullptr;
    // Parent of every panel, so deleting the area deletes the panels too.
    std::unique_ptr<QWidget> m_area;
    CameraTimeSet* m_panel = nullptr;
    // Connections made on the shared hub, kept so that cleanup can undo them.
    QList<QMetaObject::Connection> m_listLinks;
    // Labels such as "shot 2" whose check found the shot neither taken nor next.
    QStringList m_listLate;
};

void TestCameraTimeSet::init()
{
    m_data = std::make_unique<TestDataFolder>();
    QVERIFY(QDir().mkpath(QStringLiteral("Export")));
    m_hub = MessagePassing::instance();
    // Size index 10 is the base scale: a 24 px control stays 24 px, because 24 * 10 * 0.1 = 24.
    g_nResolutionType = 10;
    // Language 1 is English, as the "en" row of textsFollowTheLanguage shows.
    m_hub->setLanguage(1);
    // secondSeriesInTheSameSecond relies on this extension when it makes the first series' picture
    // file.
    m_hub->m_strImgType = QStringLiteral("jpg");
    m_camera = new CallLogCamera;
    m_hub->setCamera(m_camera);
    // The tool bar's busy state, in the camera's log.
    m_listLinks << connect(m_hub, &MessagePassing::addIconCameraSIGNAL, m_camera,
                           [this] { m_camera->note(QStringLiteral("busy")); })
                << connect(m_hub, &MessagePassing::removeIconCameraSIGNAL, m_camera,
                           [this] { m_camera->note(QStringLiteral("idle")); });
    // A shown parent lets the panel be shown and clicked and report its real size.
    m_area = std::make_unique<QWidget>();
    m_area->resize(600, 900);
    m_area->show();
}

void TestCameraTimeSet::cleanup()
{
    for (const QMetaObject::Connection& c : m_listLinks)
        disconnect(c);
    m_listLinks.clear();
    // The panel goes first, as a child of the area, before the camera it may call is taken from
    // the hub and deleted.
    m_area.reset();
    m_panel = nullptr;
    m_hub->setCamera(nullptr);
    delete m_camera;
    m_camera = nullptr;
    m_data.reset();
}

CameraTimeSet* TestCameraTimeSet::newPanel()
{
    m_panel = new CameraTimeSet(m_area.get());
    m_panel->show();
    return m_panel;
}

void TestCameraTimeSet::set(int total, int interval, int intervalUnit, int delay, int delayUnit)
{
    child<QSpinBox>("spinBoxTotal")->setValue(total);
    child<QSpinBox>("spinBoxInterval")->setValue(interval);
    child<QComboBox>("comboBoxInterval")->setCurrentIndex(intervalUnit);
    child<QSpinBox>("spinBoxDelay")->setValue(delay);
    child<QComboBox>("comboBoxDelay")->setCurrentIndex(delayUnit);
}

bool TestCameraTimeSet::runSeries(int timeoutMs, const QList<qint64>& dueMs)
{
    auto* button = child<QPushButton>("btnDelayShoot");
    // Restarting the clock and clearing the log makes each series' times and counts start from its
    // own click.
    m_camera->restartClock();
    m_camera->clear();
    // Noted before the click, so the note comes before any busy entry or shot in the log.
    m_camera->note(QStringLiteral("click"));
    QTest::mouseClick(button, Qt::LeftButton);
    // The series' clock starts within the click and counts whole
    // milliseconds: a wait ends less than a millisecond after its due time on
    // that clock, so a check armed after the click, a millisecond later than
    // due, comes after it. By then the shot has been taken, or the wait for
    // it is over and it goes next (a late shot before it held the thread).
    DueChecks due;
    // Null when the panel has no timer by that name; then only the count of shots can satisfy a
    // check.
    QTimer* wait = m_panel->findChild<QTimer*>(QStringLiteral("seriesTimer"));
    for (int n = 1; n <= dueMs.size(); ++n) {
        due.at(QStringLiteral("shot %1").arg(n), int(dueMs.at(n - 1)) + 1, [this, wait, n] {
            return m_camera->count(QStringLiteral("snap")) >= n
                || (wait && wait->isActive() && wait->remainingTime() == 0);
        });
    }
    // The series is over only when Snap is enabled again and every armed check has fired, or when
    // timeoutMs has passed.
    const bool ended = QTest::qWaitFor([button, &due] { return button->isEnabled() && due.allFired(); }, timeoutMs);
    m_listLate = due.missed();
    return ended;
}

QStringList TestCameraTimeSet::shotNames() const
{
    QStringList out;
    // The first argument of each snap call is the picture's path without its extension.
    for (const CallLogCamera::Call& c : m_camera->callsTo(QStringLiteral("snap")))
        out << c.args.at(0).toString();
    return out;
}

void TestCameraTimeSet::formScalesWithTheSizeIndex_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QSize>("panel");
    QTest::addColumn<int>("row");
    QTest::newRow("10") << 10 << QSize(274, 175) << 30;
    QTest::newRow("16") << 16 << QSize(438, 280) << 48;
    // The fractional sizes are cut toward zero, e.g. width 274 * 1.8 = 493.2 gives 493 and a
    // control 24 * 18 * 0.1 = 43.2 gives 43.
    QTest::newRow("18 truncates") << 18 << QSize(493, 315) << 54;
}

void TestCameraTimeSet::formScalesWithTheSizeIndex()
{
    QFETCH(int, index);
    QFETCH(QSize, panel);
    QFETCH(int, row);
    g_nResolutionType = index;
    newPanel();
    QCOMPARE(m_panel->size(), panel);
    for (const char* name : {"widget_1", "widget_2", "widget_3", "widget_4"})
        QCOMPARE(child<QWidget>(name)->minimumHeight(), row);
    for (const char* name : {"spinBoxTotal", "comboBoxInterval", "comboBoxDelay", "btnDelayShoot"})
        QVERIFY2(child<QWidget>(name)->minimumHeight() == int(float(24 * index) * 0.1f), name);
    QCOMPARE(child<QPushButton>("btnDelayShoot")->styleSheet(), m_hub->pushButtonStyle());
    QCOMPARE(child<QSpinBox>("spinBoxTotal")->styleSheet(), m_hub->spinBoxStyle());
    for (const char* name : {"spinBoxTotal", "spinBoxInterval", "spinBoxDelay"}) {
        QCOMPARE(child<QSpinBox>(name)->minimum(), 1);
        QCOMPARE(child<QSpinBox>(name)->maximum(), 100000);
    }
    // Only the right alignment flag is checked; any vertical flag may be set with it.
    QVERIFY(child<QLabel>("labTotal")->alignment() & Qt::AlignRight);
    QCOMPARE(child<QProgressBar>("progressBar")->value(), 0);
}

void TestCameraTimeSet::textsFollowTheLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("units");
    const QStringList zhUnits{"分", "秒", "毫秒"};
    QTest::newRow("zh") << 0 << QStringList{"延时拍摄设置", "总张数:", "间隔时间:", "延时时间:", "延时拍摄"} << zhUnits;
    QTest::newRow("en") << 1 << QStringList{"Time-lapse Setting", "Total Frames:", "Interval Time:", "Delay Time:", "Snap"}
                        << QStringList{"Minute", "Second", "Millisecond"};
    QTest::newRow("tw") << 2 << QStringList{"延時拍攝設置", "總張數:", "間隔時間:", "延時時間:", "延時拍攝"} << zhUnits;
}

void TestCameraTimeSet::textsFollowTheLanguage()
{
    QFETCH(int, language);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, units);
    // The panel is built in another language, so the later setLanguage is a real change: 0 starts
    // in 1, 1 in 2, 2 in 0.
    m_hub->setLanguage((language + 1) % 3);
    newPanel();
    child<QComboBox>("comboBoxInterval")->setCurrentIndex(2);
    child<QComboBox>("comboBoxDelay")->setCurrentIndex(0);
    // Read after the unit changes are saved, so the comparison at the end shows what the language
    // change alone wrote.
    const QString before = kit::iniText(m_data->file(QStringLiteral("CameraTimeSet.ini")));
    m_hub->setLanguage(language);
    QStringList shown;
    for (const char* name : {"labTitle", "labTotal", "labInterval", "labDelay"})
        shown << child<QLabel>(name)->text();
    shown << child<QPushButton>("btnDelayShoot")->text();
    QCOMPARE(shown, texts);
    for (const char* name : {"comboBoxInterval", "comboBoxDelay"}) {
        auto* combo = child<QComboBox>(name);
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        QCOMPARE(items, units);
    }
    // Selections kept, nothing written.
    QCOMPARE(child<QComboBox>("comboBoxInterval")->currentIndex(), 2);
    QCOMPARE(child<QComboBox>("comboBoxDelay")->currentIndex(), 0);
    QCOMPARE(kit::iniText(m_data->file(QStringLiteral("CameraTimeSet.ini"))), before);
}

void TestCameraTimeSet::storedAndHandEditedValues_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QList<int>>("values"); // Total, Interval, Delay, IntervalIndex, DelayIndex
    // With no file the panel starts at 5 shots, an interval of 1, a delay of 1 and the second unit
    // for both.
    QTest::newRow("no file") << QByteArray() << QList<int>{5, 1, 1, 1, 1};
    QTest::newRow("stored") << QByteArray("[General]\nTotal=12\nInterval=30\nDelay=2\nIntervalIndex=0\nDelayIndex=2\n")
                            << QList<int>{12, 30, 2, 0, 2};
    QTest::newRow("held at the ends")
        << QByteArray("[General]\nTotal=0\nInterval=200000\nDelay=-4\n") << QList<int>{1, 100000, 1, 1, 1};
    QTest::newRow("junk") << QByteArray("[General]\nTotal=many\nInterval=99999999999\nDelay=@Variant(\\0\\0\\0\\x7f)\n"
                                        "IntervalIndex=x\nDelayIndex=1.5\n")
                          << QList<int>{5, 1, 1, 1, 1};
    QTest::newRow("unit without an item") << QByteArray("[General]\nIntervalIndex=7\nDelayIndex=-1\n")
                                          << QList<int>{5, 1, 1, -1, -1};
}

void TestCameraTimeSet::storedAndHandEditedValues()
{
    QFETCH(QByteArray, file);
    QFETCH(QList<int>, values);
    const QString ini = m_data->file(QStringLiteral("CameraTimeSet.ini"));
    // An empty row stands for no file at all, so nothing is written.
    if (!file.isEmpty())
        QVERIFY(m_data->write(QStringLiteral("CameraTimeSet.ini"), file));
    newPanel();
    QCOMPARE(child<QSpinBox>("spinBoxTotal")->value(), values.at(0));
    QCOMPARE(child<QSpinBox>("spinBoxInterval")->value(), values.at(1));
    QCOMPARE(child<QSpinBox>("spinBoxDelay")->value(), values.at(2));
    QCOMPARE(child<QComboBox>("comboBoxInterval")->currentIndex(), values.at(3));
    QCOMPARE(child<QComboBox>("comboBoxDelay")->currentIndex(), values.at(4));
    // Loading writes nothing.
    QCOMPARE(QFileInfo::exists(ini), !file.isEmpty());
    if (!file.isEmpty())
        QCOMPARE(kit::iniText(ini).toUtf8(), file);
}

void TestCameraTimeSet::changesAreWrittenAtOnce()
{
    newPanel();
    const QString ini = m_data->file(QStringLiteral("CameraTimeSet.ini"));
    // The other values are still the defaults, Total 5 and Interval 1.
    child<QSpinBox>("spinBoxDelay")->setValue(9);
    // All three counts, whichever changed.
    QCOMPARE(kit::iniValue(ini, QStringLiteral("Total")), QStringLiteral("5"));
    QCOMPARE(kit::iniValue(ini, QStringLiteral("Interval")), QStringLiteral("1"));
    QCOMPARE(kit::iniValue(ini, QStringLiteral("Delay")), QStringLiteral("9"));
    // The unit indexes are not written until a unit itself changes.
    QVERIFY(kit::iniValue(ini, QStringLiteral("IntervalIndex")).isNull());
    auto* total = child<QSpinBox>("spinBoxTotal");
    // The spin box clamps the value first, so the stored Total is 100000.
    total->setValue(250000);
    QCOMPARE(kit::iniValue(ini, QStringLiteral("Total")), QStringLiteral("100000"));
    child<QComboBox>("comboBoxInterval")->setCurrentIndex(0);
    QCOMPARE(kit::iniValue(ini, QStringLiteral("IntervalIndex")), QStringLiteral("0"));
    child<QComboBox>("comboBoxDelay")->setCurrentIndex(2);
    QCOMPARE(kit::iniValue(ini, QStringLiteral("DelayIndex")), QStringLiteral("2"));
}

void TestCameraTimeSet::seriesTiming_data()
{
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("intervalUnit");
    QTest::addColumn<int>("delay");
    QTest::addColumn<int>("delayUnit");
    QTest::addColumn<qint64>("delayMs");
    QTest::addColumn<qint64>("intervalMs");
    QTest::newRow("milliseconds") << 3 << 150 << 2 << 100 << 2 << qint64(100) << qint64(150);
    QTest::newRow("a second, then milliseconds") << 2 << 200 << 2 << 1 << 1 << qint64(1000) << qint64(200);
    // With a minute shortened to 120 ms, a delay of 1 minute is 120 ms and an interval of 2
    // minutes is 240 ms.
    QTest::newRow("minutes of 120 ms") << 3 << 2 << 0 << 1 << 0 << qint64(120) << qint64(240);
    // Unit -1 means no item is selected; the counts are then taken as milliseconds.
    QTest::newRow("no unit counts as milliseconds") << 2 << 90 << -1 << 60 << -1 << qint64(60) << qint64(90);
    // With one shot the interval is never waited for, so its span is 0.
    QTest::newRow("a single shot") << 1 << 1 << 1 << 50 << 2 << qint64(50) << qint64(0);
}

void TestCameraTimeSet::seriesTiming()
{
    QFETCH(int, total);
    QFETCH(int, interval);
    QFETCH(int, intervalUnit);
    QFETCH(int, delay);
    QFETCH(int, delayUnit);
    QFETCH(qint64, delayMs);
    QFETCH(qint64, intervalMs);
    newPanel();
    // Makes minute units short enough to time in a test.
    m_panel->setMinuteUnit(120);
    set(total, interval, intervalUnit, delay, delayUnit);
    QSignalSpy progress(child<QProgressBar>("progressBar"), &QProgressBar::valueChanged);
    // Shot n is due at the delay plus n - 1 intervals after the click: never
    // early, taken when due, and no lateness carried into the next one.
    QList<qint64> dueMs;
    // For the "milliseconds" row this gives 100, 250 and 400 ms.
    for (int i = 0; i < total; ++i)
        dueMs << delayMs + i * intervalMs;
    QVERIFY(runSeries(60000, dueMs));
    QVERIFY2(m_listLate.isEmpty(), qPrintable(m_listLate.join(QStringLiteral(", "))));

    const QList<CallLogCamera::Call> shots = m_camera->callsTo(QStringLiteral("snap"));
    QCOMPARE(shots.size(), total);
    const double click = m_camera->first(QStringLiteral("click")).ms();
    for (int i = 0; i < total; ++i) {
        const double at = shots.at(i).ms() - click;
        // 2 ms of slack against the click note; dueMs itself stays exact.
        QVERIFY2(at >= double(dueMs.at(i)) - 2,
                 qPrintable(QStringLiteral("shot %1 at %2 ms, due at %3").arg(i + 1).arg(at).arg(dueMs.at(i))));
        const QVariantList args = shots.at(i).args;
        // Every shot is asked for with the same fixed arguments, whatever the panel's settings.
        QCOMPARE(args.at(1).toInt(), 10);
        QCOMPARE(args.at(2).toBool(), true);
        QCOMPARE(args.at(3).toBool(), false);
        QCOMPARE(args.at(4).value<QColor>(), QColor(Qt::red));
        QCOMPARE(args.at(5).toInt(), 0);
        QCOMPARE(args.at(6).toInt(), 0);
    }
    // Busy from the click until the last shot was asked for.
    QCOMPARE(m_camera->count(QStringLiteral("busy")), 1);
    QCOMPARE(m_camera->count(QStringLiteral("idle")), 1);
    // Busy is noted before the first shot, and idle no earlier than the last.
    QVERIFY(m_camera->first(QStringLiteral("busy")).nsecs < shots.first().nsecs);
    QVERIFY(m_camera->first(QStringLiteral("idle")).nsecs >= shots.last().nsecs);
    QCOMPARE(child<QProgressBar>("progressBar")->value(), 100);
    // The spy shows that 100 was emitted as the last change, not just set silently.
    QCOMPARE(progress.last().at(0).toInt(), 100);
}

void TestCameraTimeSet::seriesNamesAndProgress()
{
    QVERIFY(QDir().mkpath(QStringLiteral("pics")));
    const QString folder = m_data->file(QStringLiteral("pics"));
    // imgPath and autoNameBegin from CameraSet.ini decide the folder and the prefix of the series'
    // names.
    QVERIFY(m_data->write(QStringLiteral("CameraSet.ini"),
                          "[General]\nimgPath=" + folder.toUtf8() + "\nautoNameBegin=cell-\n"));
    newPanel();
    set(3, 40, 2, 1, 2);
    auto* bar = child<QProgressBar>("progressBar");
    QList<int> values;
    // Records every progress value in order, to check the steps and not just the end.
    connect(bar, &QProgressBar::valueChanged, this, [&values](int v) { values << v; });
    // Rows and button are off while the series runs.
    auto* button = child<QPushButton>("btnDelayShoot");
    // The stamp in the names has whole seconds, so it can fall up to a second before this moment;
    // hence the addSecs(-1) below.
    const QDateTime before = QDateTime::currentDateTime();
    QTest::mouseClick(button, Qt::LeftButton);
    for (const char* row : {"widget_1", "widget_2", "widget_3"})
        QVERIFY(!child<QWidget>(row)->isEnabled());
    QVERIFY(!button->isEnabled());
    // widget_4 stays enabled while the other rows are off.
    QVERIFY(child<QWidget>("widget_4")->isEnabled());
    // A second click does nothing while it runs.
    QMetaObject::invokeMethod(button, "click");
    QTRY_VERIFY(button->isEnabled());
    for (const char* row : {"widget_1", "widget_2", "widget_3"})
        QVERIFY(child<QWidget>(row)->isEnabled());

    const QStringList names = shotNames();
    QCOMPARE(names.size(), 3);
    // A name is the folder, the prefix, a 14-digit stamp and "_0000" followed by the shot number 1
    // to 3.
    const QRegularExpression pattern(QStringLiteral("^%1/cell-(\\d{14})_0000([123])$").arg(QRegularExpression::escape(folder)));
    const QRegularExpressionMatch first = pattern.match(names.first());
    QVERIFY2(first.hasMatch(), qPrintable(names.first()));
    const QDateTime start = QDateTime::fromString(first.captured(1), QStringLiteral("yyyyMMddhhmmss"));
    QVERIFY(start.isValid() && start >= before.addSecs(-1) && start <= QDateTime::currentDateTime());
    // All three shots share the first shot's stamp and differ only in their number.
    for (int n = 1; n <= 3; ++n)
        QCOMPARE(names.at(n - 1), QStringLiteral("%1/cell-%2_0000%3").arg(folder, first.captured(1)).arg(n));
    // 1/3 and 2/3 cut toward zero.
    QCOMPARE(values, (QList<int>{33, 66, 100}));
}

void TestCameraTimeSet::snapshotSettingsDoNotApply()
{
    // Manual names, a stamp and the camera side are the tool bar's; an
    // unusable prefix is not used.
    QVERIFY(m_data->write(QStringLiteral("CameraSet.ini"),
                          "[General]\nisAutoName=false\nisTimeSign=true\nisSnapPC=false\nimgSize=2\n"
                          "autoNameBegin=../x\n"));
    m_hub->m_strImgType = QStringLiteral("png");
    newPanel();
    set(1, 1, 2, 1, 2);
    QVERIFY(runSeries(5000));
    const QVariantList args = m_camera->last(QStringLiteral("snap")).args;
    // With the prefix refused and manual naming ignored, the picture goes under Export/Image in
    // the app folder with the "img_" prefix.
    QVERIFY2(args.at(0).toString().startsWith(appFolder() + QStringLiteral("/Export/Image/img_")),
             qPrintable(args.at(0).toString()));
    QCOMPARE(args.at(1).toInt(), 10);
    // Time stamp, camera side and size from CameraSet.ini leave these arguments at their fixed
    // values.
    QCOMPARE(args.at(3).toBool(), false);
    QCOMPARE(args.at(6).toInt(), 0);
}

void TestCameraTimeSet::secondSeriesInTheSameSecond()
{
    newPanel();
    // Both series start in the same second, however long each takes.
    m_panel->setClock([] { return QDateTime(QDate(2026, 5, 4), QTime(3, 2, 1)); });
    set(1, 1, 2, 1, 2);
    QVERIFY(runSeries(5000));
    const QString first = shotNames().value(0);
    QVERIFY2(QFileInfo(first).fileName().contains(QLatin1String("20260504030201")), qPrintable(first));
    // The writer has written the first series' picture.
    QVERIFY(QFile(first + QStringLiteral(".jpg")).open(QIODevice::WriteOnly));
    QVERIFY(runSeries(5000));
    // A base of its own.
    QCOMPARE(shotNames().value(0), first.chopped(6) + QStringLiteral("_001_00001"));
}

void TestCameraTimeSet::waitsBeyondOneTimer()
{
    newPanel();
    // 100000 minutes: the first timer runs the longest a timer can, the rest follows.
    set(2, 1, 1, 100000, 0);
    QTest::mouseClick(child<QPushButton>("btnDelayShoot"), Qt::LeftButton);
    QTimer* timer = m_panel->findChild<QTimer*>();
    QVERIFY(timer && timer->isActive());
    QCOMPARE(qint64(timer->interval()), CameraTimeSet::kMaxTimerMs);
    // Deleting the panel stops the long wait; the next newPanel takes its place in m_panel.
    delete m_panel;

    // The chain, with a short longest timer: 350 ms as 100 + 100 + 100 + 50.
    newPanel();
    // A 100 ms limit forces the chain: the 350 ms delay runs as 100, 100, 100 and 50 ms.
    m_panel->setLongestTimer(100);
    set(2, 230, 2, 350, 2);
    // The second shot is due at 350 + 230 = 580 ms.
    QVERIFY(runSeries(60000, {350, 580}));
    QVERIFY2(m_listLate.isEmpty(), qPrintable(m_listLate.join(QStringLiteral(", "))));
    const QList<CallLogCamera::Call> shots = m_camera->callsTo(QStringLiteral("snap"));
    QCOMPARE(shots.size(), 2);
    const double first = shots.at(0).ms() - m_camera->first(QStringLiteral("click")).ms();
    const double second = shots.at(1).ms() - m_camera->first(QStringLiteral("click")).ms();
    const QString text = QStringLiteral("%1 ms, %2 ms").arg(first).arg(second);
    QVERIFY2(first >= 348, qPrintable(text));
    QVERIFY2(second >= 578, qPrintable(text));
}

void TestCameraTimeSet::aSlowShotDelaysNoOther()
{
    newPanel();
    set(3, 500, 2, 100, 2);
    // The first shot holds the GUI thread for 900 ms, as a busy machine or a
    // slow step would: the second shot comes late, the third on time.
    connect(child<QProgressBar>("progressBar"), &QProgressBar::valueChanged, this, [](int value) {
        // Progress 33 is set after the first shot, so the sleep holds the thread just after it.
        if (value == 33)
            QThread::msleep(900);
    });
    // The third is taken when it is due, 1100 ms after the click.
    QVERIFY(runSeries(60000, {100, 600, 1100}));
    QVERIFY2(m_listLate.isEmpty(), qPrintable(m_listLate.join(QStringLiteral(", "))));
    const QList<CallLogCamera::Call> shots = m_camera->callsTo(QStringLiteral("snap"));
    QCOMPARE(shots.size(), 3);
    const double click = m_camera->first(QStringLiteral("click")).ms();
    const double second = shots.at(1).ms() - click;
    const double third = shots.at(2).ms() - click;
    // The second shot, due at 600 ms, is taken only when the thread is free, at about 100 + 900 =
    // 1000 ms.
    QVERIFY2(second >= 998, qPrintable(QString::number(second)));
    // The third keeps its own due time of 100 + 2 * 500 = 1100 ms instead of 500 ms after the late
    // second shot.
    QVERIFY2(third >= 1098, qPrintable(QString::number(third)));
}

void TestCameraTimeSet::languageChangeDuringASeries()
{
    newPanel();
    set(3, 150, 2, 100, 2);
    // Changed by the first shot, so that two are still to come.
    connect(child<QProgressBar>("progressBar"), &QProgressBar::valueChanged, this, [this](int value) {
        if (value == 33) {
            // Two changes in a row, each retranslating the panel while two shots are still
            // pending.
            m_hub->setLanguage(0);
            m_hub->setLanguage(2);
        }
    });
    // The two still to come, when they are due.
    QVERIFY(runSeries(60000, {100, 250, 400}));
    QVERIFY2(m_listLate.isEmpty(), qPrintable(m_listLate.join(QStringLiteral(", "))));
    // Language 2 is in place, and the interval unit is still the millisecond item.
    QCOMPARE(child<QComboBox>("comboBoxInterval")->currentText(), QStringLiteral("毫秒"));
    const QList<CallLogCamera::Call> shots = m_camera->callsTo(QStringLiteral("snap"));
    QCOMPARE(shots.size(), 3);
    for (int i = 1; i < 3; ++i) {
        const double at = shots.at(i).ms() - m_camera->first(QStringLiteral("click")).ms();
        // The shots still to come are due at 250 and 400 ms, as if the language had not changed.
        const double due = 100 + i * 150;
        QVERIFY2(at >= due - 2, qPrintable(QString::number(at)));
    }
    QCOMPARE(child<QComboBox>("comboBoxDelay")->currentIndex(), 2);
}

void TestCameraTimeSet::cameraGoneDuringASeries()
{
    newPanel();
    set(3, 150, 2, 50, 2);
    // Gone right after the first shot, not whenever a poll next looks: on a
    // busy machine a poll came after the later shots too.
    connect(child<QProgressBar>("progressBar"), &QProgressBar::valueChanged, this, [this](int value) {
        if (value == 33)
            QTimer::singleShot(0, this, [this] { m_hub->setCamera(nullptr); });
    });
    QTest::mouseClick(child<QPushButton>("btnDelayShoot"), Qt::LeftButton);
    // The remaining shots are skipped; the series still ends and gives the button back.
    QTRY_VERIFY_WITH_TIMEOUT(child<QPushButton>("btnDelayShoot")->isEnabled(), 3000);
    // Only the shot taken before the camera went is in the log.
    QCOMPARE(m_camera->count(QStringLiteral("snap")), 1);
    QCOMPARE(m_camera->count(QStringLiteral("idle")), 1);
    // The bar is filled to 100 even though the last two shots were skipped.
    QCOMPARE(child<QProgressBar>("progressBar")->value(), 100);
}

void TestCameraTimeSet::noCameraStartsNothing()
{
    newPanel();
    // The camera is removed after the panel is built, so the check happens at the click.
    m_hub->setCamera(nullptr);
    QSignalSpy busy(m_hub, &MessagePassing::addIconCameraSIGNAL);
    QTest::mouseClick(child<QPushButton>("btnDelayShoot"), Qt::LeftButton);
    QVERIFY(child<QPushButton>("btnDelayShoot")->isEnabled());
    QCOMPARE(busy.count(), 0);
    // Snap stays enabled, no busy signal is sent and no series is running.
    QVERIFY(!m_panel->isRunning());
}

// Creates the application and runs each private slot, once per data row where there is one, with
// init before it and cleanup after it.
QTEST_MAIN(TestCameraTimeSet)
#include "tst_cameratimeset.moc"
