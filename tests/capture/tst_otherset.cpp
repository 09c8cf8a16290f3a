#include "OtherSet.h"

#include "CallLogCamera.h"
#include "DueChecks.h"
#include "FrameForm.h"
#include "Globals.h"
#include "MessagePassing.h"
#include "NetCamera.h"
#include "NetCameras.h"
#include "NetSim.h"
#include "PanelTestKit.h"
#include "TestDataFolder.h"
#include "UVCCamera.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QSignalSpy>
#include <QToolButton>
#include <QUrl>
#include <QtTest>

#include <memory>

namespace {

// A USB camera without a device that notes, on one clock, what the page asks
// of it and the hub signals the page raises.
class LoggedUsbCamera : public UVCCamera
{
public:
    // Starts the clock before connecting, so every logged time counts from construction until a
    // test restarts m_clock.
    explicit LoggedUsbCamera(const QString& type)
        : m_strType(type)
    {
        m_clock.start();
        MessagePassing* hub = MessagePassing::instance();
        for (auto signal : {&MessagePassing::ForceSliderSIGNAL, &MessagePassing::changeResolutionSIGNAL,
                            &MessagePassing::changeFenBianLv1080pFinishSIGNAL,
                            &MessagePassing::changeFenBianLv1080pReturnFinishSIGNAL}) {
            // Maps each hub signal to the short name the tests compare against. Any other signal
            // would be logged as "returned".
            const QString name = signal == &MessagePassing::ForceSliderSIGNAL           ? QStringLiteral("slider")
                : signal == &MessagePassing::changeResolutionSIGNAL                     ? QStringLiteral("resized")
                : signal == &MessagePassing::changeFenBianLv1080pFinishSIGNAL           ? QStringLiteral("finish")
                                                                                        : QStringLiteral("returned");
            // The camera is the connection's context, so the connections end when a
            // stack-allocated camera is destroyed.
            connect(hub, signal, this, [this, name] { note(name); });
        }
    }
    QString typeName() override { return m_strType; }
    // Keeps the index, as the page may read it back, and logs it as "size0" or "size1" for the
    // sequence comparisons.
    void setResolution(int index) override
    {
        m_nResolutionIndex = index;
        note(QStringLiteral("size%1").arg(index));
    }
    void play() override { note(QStringLiteral("play")); }
    void pause() override { note(QStringLiteral("pause")); }

    // Each entry is a name with the clock's milliseconds, in call order.
    void note(const QString& name) { m_listEvents << qMakePair(name, m_clock.elapsed()); }
    QStringList names() const
    {
        QStringList out;
        for (const auto& e : m_listEvents)
            out << e.first;
        return out;
    }
    // Gives the time of the first entry with that name, or -1 if it never happened.
    qint64 at(const QString& name) const
    {
        for (const auto& e : m_listEvents)
            if (e.first == name)
                return e.second;
        return -1;
    }
    int count(const QString& name) const { return names().count(name); }

    // The name typeName reports. The page picks its rows from it.
    QString m_strType;
    QElapsedTimer m_clock;
    // Shared log of camera calls and hub signals. Tests also read its size directly.
    QList<QPair<QString, qint64>> m_listEvents;
};

} // namespace

// The other settings page: texts and file, the rows per camera, the Fast Mode
// sequence with its timing, the stitching page's requests answered once each,
// the capture restart, the frame-rate chain, the camera list and the share
// button on the simulated network cameras.
class TestOtherSet : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void textsFollowTheLanguage_data();
    void textsFollowTheLanguage();
    void settingsAreLoadedQuietly_data();
    void settingsAreLoadedQuietly();
    void languageChoiceIsWrittenAtOnce();
    void rowsFollowTheCamera_data();
    void rowsFollowTheCamera();
    void fastModeSequence_data();
    void fastModeSequence();
    void stitchingAnsweredOnceEach_data();
    void stitchingAnsweredOnceEach();
    void stitchingWithoutCamera();
    void restartRunsTheSequence();
    void recordingDisablesControls();
    void frameRateChain();
    void cameraListSwitch();
    void shareButton_data();
    void shareButton();

private:
    // Replaces the host, destroying any previous page. m_page stays valid until the next newPage
    // or cleanup.
    OtherSet* newPage();
    template<typename T>
    T* child(const char* name) const
    {
        return m_page->findChild<T*>(QLatin1String(name));
    }
    // The Fast Mode check box.
    QCheckBox* fast() const { return child<QCheckBox>("checkBoxFast"); }
    QString ini() const { return m_data->file(QStringLiteral("OtherSet.ini")); }
    // Like the photo page's helper, but index chooses which discovered camera to open. The frame
    // form is left owned by the host.
    NetCamera* openNetCamera(const QByteArray& list, int index = 0);

    std::unique_ptr<TestDataFolder> m_data;
    MessagePassing* m_hub = nullptr;
    std::unique_ptr<QWidget> m_area;
    OtherSet* m_page = nullptr;
};

// Recording is turned off too, because recording disables the page's controls.
void TestOtherSet::init()
{
    m_data = std::make_unique<TestDataFolder>();
    m_hub = MessagePassing::instance();
    g_nResolutionType = 10;
    m_hub->setLanguage(1);
    m_hub->setCamera(nullptr);
    m_hub->setVideoState(false);
}

// The URL opener and the global camera address and name lists are static state that would
// otherwise leak into the next slot.
void TestOtherSet::cleanup()
{
    m_hub->setCamera(nullptr);
    m_hub->setVideoState(false);
    m_area.reset();
    m_page = nullptr;
    OtherSet::setUrlOpener(nullptr);
    netsim_reset();
    qunsetenv("ZELTORA_SIM_NETCAMS");
    g_listNetCameraIp.clear();
    g_listNetCameraName.clear();
    m_data.reset();
}

OtherSet* TestOtherSet::newPage()
{
    m_area = std::make_unique<QWidget>();
    m_area->resize(600, 900);
    m_page = new OtherSet(m_area.get());
    m_area->show();
    return m_page;
}

NetCamera* TestOtherSet::openNetCamera(const QByteArray& list, int index)
{
    qputenv("ZELTORA_SIM_NETCAMS", list);
    netsim_reset();
    if (!discoverNetCameras())
        return nullptr;
    NetCamera* camera = createNetCamera(index, new FrameForm(m_area.get()));
    m_hub->setCamera(camera);
    return camera;
}

void TestOtherSet::textsFollowTheLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("texts"); // title, language, camera list, Fast Mode
    QTest::newRow("zh") << 0 << QStringList{"其他设置", "语言:", "相机列表:", "快速模式"};
    QTest::newRow("en") << 1 << QStringList{"Other Setting", "Language:", "Camera List:", "Fast Mode"};
    QTest::newRow("tw") << 2 << QStringList{"其他設置", "語言:", "相機列表:", "快速模式"};
}

// Size index 14 scales the page by 1.4. The FPS label and the three language names stay the same
// in every language.
void TestOtherSet::textsFollowTheLanguage()
{
    QFETCH(int, language);
    QFETCH(QStringList, texts);
    g_nResolutionType = 14;
    newPage();
    QCOMPARE(m_page->size(), QSize(383, 224));
    QCOMPARE(child<QWidget>("widgetTitle")->maximumHeight(), 56);
    m_hub->setLanguage(language);
    QCOMPARE(child<QLabel>("labTitle")->text(), texts.at(0));
    QCOMPARE(child<QLabel>("labLanguage")->text(), texts.at(1));
    QCOMPARE(child<QLabel>("labCameraList")->text(), texts.at(2));
    QCOMPARE(fast()->text(), texts.at(3));
    QCOMPARE(child<QLabel>("labFPS")->text(), QStringLiteral("FPS:"));
    auto* names = child<QComboBox>("comboName");
    QCOMPARE(names->count(), 3);
    QCOMPARE(names->itemText(0), QStringLiteral("中(简)"));
    QCOMPARE(names->itemText(1), QStringLiteral("En"));
    QCOMPARE(names->itemText(2), QStringLiteral("中(繁)"));
}

void TestOtherSet::settingsAreLoadedQuietly_data()
{
    QTest::addColumn<QByteArray>("file"); // null: none
    QTest::addColumn<int>("language");
    QTest::addColumn<bool>("ticked");
    QTest::newRow("no file") << QByteArray() << 0 << false;
    QTest::newRow("stored") << QByteArray("[General]\nlanguage=2\nResolution=1\n") << 2 << true;
    QTest::newRow("language out of range") << QByteArray("[General]\nlanguage=7\nResolution=0\n") << 0 << false;
    QTest::newRow("negative language") << QByteArray("[General]\nlanguage=-1\n") << 0 << false;
    QTest::newRow("text for numbers") << QByteArray("[General]\nlanguage=en\nResolution=fast\n") << 0 << false;
    // Any non-zero Resolution ticks the box. Out-of-range or non-numeric values fall back to
    // language 0 and an unticked box.
    QTest::newRow("any non-zero size") << QByteArray("[General]\nResolution=3\n") << 0 << true;
}

// Loading the ini must set the combo and box without side effects: no write, no language signal,
// no camera call, no sequence.
void TestOtherSet::settingsAreLoadedQuietly()
{
    QFETCH(QByteArray, file);
    QFETCH(int, language);
    QFETCH(bool, ticked);
    if (!file.isNull())
        QVERIFY(m_data->write(QStringLiteral("OtherSet.ini"), file));
    // The camera is current before construction, so a sequence started while loading would reach
    // it and be logged.
    LoggedUsbCamera camera(QStringLiteral("UVCCamera_Q71"));
    m_hub->setCamera(&camera);
    QSignalSpy languages(m_hub, &MessagePassing::changeLanguageSIGNAL);
    newPage();
    QCOMPARE(child<QComboBox>("comboName")->currentIndex(), language);
    QCOMPARE(fast()->isChecked(), ticked);
    // Loading wrote nothing and started no sequence.
    QTest::qWait(OtherSet::kFastStepMs + 50);
    QCOMPARE(QFileInfo::exists(ini()), !file.isNull());
    if (!file.isNull())
        QCOMPARE(kit::iniText(ini()).toUtf8(), file);
    QVERIFY(camera.names().isEmpty());
    QCOMPARE(languages.count(), 0);
    QVERIFY(!m_page->isFastModeRunning());
}

// A user's choice, unlike loading, writes the ini, updates the hub and emits one language signal
// straight away.
void TestOtherSet::languageChoiceIsWrittenAtOnce()
{
    newPage();
    QSignalSpy languages(m_hub, &MessagePassing::changeLanguageSIGNAL);
    child<QComboBox>("comboName")->setCurrentIndex(2);
    QCOMPARE(kit::iniValue(ini(), QStringLiteral("language")), QStringLiteral("2"));
    QCOMPARE(m_hub->language(), 2);
    QCOMPARE(languages.count(), 1);
    QCOMPARE(child<QLabel>("labTitle")->text(), QStringLiteral("其他設置"));
    child<QComboBox>("comboName")->setCurrentIndex(0);
    QCOMPARE(kit::iniValue(ini(), QStringLiteral("language")), QStringLiteral("0"));
    // The page keeps no other key.
    QVERIFY(!kit::iniText(ini()).contains(QLatin1String("FPS")));
}

void TestOtherSet::rowsFollowTheCamera_data()
{
    QTest::addColumn<QString>("type"); // "" for no camera
    QTest::addColumn<bool>("net");
    QTest::addColumn<int>("resolutionIndex");
    QTest::addColumn<QString>("shown"); // Fast Mode, share, frame rate, camera list: 1 shown
    // Digits in order: Fast Mode box, share button, frame-rate combo, camera list. Only Q71 USB
    // cameras get the box, and only some network types get share or frame rate.
    QTest::newRow("no camera") << "" << false << 0 << "0001";
    QTest::newRow("Q71 full size") << "UVCCamera_Q71" << false << 0 << "1000";
    QTest::newRow("Q71 fast") << "UVCCamera_Q71" << false << 1 << "1000";
    QTest::newRow("Q31 one size") << "UVCCamera_Q31" << false << 1 << "0000";
    QTest::newRow("Q57 one size") << "UVCCamera_Q57" << false << 0 << "0000";
    QTest::newRow("N41") << "NetCamera_N41" << true << 0 << "0110";
    QTest::newRow("Q73 network") << "NetCamera_Q73" << true << 0 << "0110";
    QTest::newRow("N21") << "NetCamera_N21" << true << 0 << "0100";
    QTest::newRow("N25") << "NetCamera_N25" << true << 0 << "0000";
}

// goIn lays out the rows for the current camera without toggling the box or touching a network
// camera.
void TestOtherSet::rowsFollowTheCamera()
{
    QFETCH(QString, type);
    QFETCH(bool, net);
    QFETCH(int, resolutionIndex);
    QFETCH(QString, shown);
    // Two addresses, so a filled camera list has exactly 2 entries.
    g_listNetCameraIp = QStringList{QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.3")};
    newPage();
    std::unique_ptr<BaseCamera> camera;
    if (net) {
        // A call-logging camera whose isNetCamera answers true stands in for the network types.
        auto* c = new CallLogCamera(type);
        c->setResult(QStringLiteral("isNetCamera"), true);
        camera.reset(c);
    } else if (!type.isEmpty()) {
        auto* c = new LoggedUsbCamera(type);
        c->m_nResolutionIndex = resolutionIndex;
        camera.reset(c);
    }
    m_hub->setCamera(camera.get());
    // Spied after construction, so any toggle caused by goIn would be counted.
    QSignalSpy toggles(fast(), &QCheckBox::toggled);
    m_page->goIn();
    auto visible = [this] {
        return QString::number(int(fast()->isVisible())) + QString::number(int(child<QWidget>("btnSMB")->isVisible()))
            + QString::number(int(child<QWidget>("comboFPS")->isVisible()))
            + QString::number(int(child<QWidget>("comboCameraList")->isVisible()));
    };
    QCOMPARE(visible(), shown);
    QCOMPARE(child<QWidget>("labFPS")->isVisible(), child<QWidget>("comboFPS")->isVisible());
    QCOMPARE(child<QWidget>("labCameraList")->isVisible(), child<QWidget>("comboCameraList")->isVisible());
    if (!net && !type.isEmpty())
        QCOMPARE(fast()->isChecked(), resolutionIndex != 0);
    QCOMPARE(toggles.count(), 0);
    if (net) {
        // The list is filled (though not offered); the frame rate keeps its choice.
        QCOMPARE(child<QComboBox>("comboCameraList")->count(), 2);
        auto* fps = child<QComboBox>("comboFPS");
        if (fps->isVisible()) {
            QCOMPARE(fps->itemText(0), QStringLiteral("1080P10FPS"));
            QCOMPARE(fps->itemText(1), QStringLiteral("1080P20FPS"));
            {
                // Blocked so the choice starts no frame-rate chain. The second goIn must keep the
                // choice and not refill the combo.
                const QSignalBlocker blocker(fps);
                fps->setCurrentIndex(1);
            }
            m_page->goIn();
            QCOMPARE(fps->currentIndex(), 1);
            QCOMPARE(fps->count(), 2);
        }
        auto* c = static_cast<CallLogCamera*>(camera.get());
        QCOMPARE(c->count(QStringLiteral("pause")) + c->count(QStringLiteral("setResolution")), 0);
    }
    m_hub->setCamera(nullptr);
}

void TestOtherSet::fastModeSequence_data()
{
    QTest::addColumn<bool>("tick");
    QTest::newRow("tick") << true;
    QTest::newRow("untick") << false;
}

// Toggling the box runs pause, size, play, then the return answer, then the box comes back, each
// on its timer. The new size is written to the ini.
void TestOtherSet::fastModeSequence()
{
    QFETCH(bool, tick);
    // The untick case starts from a stored Resolution=1, so the box begins ticked.
    if (!tick)
        QVERIFY(m_data->write(QStringLiteral("OtherSet.ini"), "[General]\nResolution=1\n"));
    LoggedUsbCamera camera(QStringLiteral("UVCCamera_Q71"));
    camera.m_nResolutionIndex = tick ? 0 : 1;
    m_hub->setCamera(&camera);
    newPage();
    m_page->goIn();
    QCOMPARE(fast()->isChecked(), !tick);
    // Times are measured from the toggle, not from the camera's construction.
    camera.m_clock.restart();
    const QString size = tick ? QStringLiteral("size1") : QStringLiteral("size0");
    fast()->setChecked(tick);
    // 200 ms steps; the answer 67 ms after the fourth; the box back after 800 ms:
    // each step taken when it is due.
    DueChecks due;
    const int step = OtherSet::kFastStepMs;
    due.at(size, step, [&camera, size] { return camera.count(size) == 1; });
    due.after(size, QStringLiteral("play"), step, [&camera] { return camera.count(QStringLiteral("play")) == 1; });
    due.after(QStringLiteral("play"), QStringLiteral("sequence end"), step,
              [this] { return !m_page->isFastModeRunning(); });
    due.after(QStringLiteral("sequence end"), QStringLiteral("returned"), OtherSet::kReturnAnswerMs,
              [&camera] { return camera.count(QStringLiteral("returned")) == 1; });
    due.after(QStringLiteral("sequence end"), QStringLiteral("box back"), step, [this] { return fast()->isEnabled(); });
    QVERIFY(!fast()->isEnabled());
    // Only the pause runs synchronously on the toggle. Everything else waits for timers.
    QCOMPARE(camera.names(), QStringList{QStringLiteral("pause")});
    QTRY_VERIFY_WITH_TIMEOUT(fast()->isEnabled(), 30000);
    const qint64 enabledAt = camera.m_clock.elapsed();
    QCOMPARE(camera.names(),
             (QStringList{QStringLiteral("pause"), size, QStringLiteral("slider"), QStringLiteral("resized"),
                          QStringLiteral("play"), QStringLiteral("returned")}));
    QCOMPARE(kit::iniValue(ini(), QStringLiteral("Resolution")), tick ? QStringLiteral("1") : QStringLiteral("0"));
    // Never early.
    auto notEarly = [](qint64 at, int want) { return at >= want - 2; };
    QVERIFY2(notEarly(camera.at(size), 200), qPrintable(QString::number(camera.at(size))));
    QVERIFY2(notEarly(camera.at(QStringLiteral("play")), 400), qPrintable(QString::number(camera.at(QStringLiteral("play")))));
    QVERIFY2(notEarly(camera.at(QStringLiteral("returned")), 667), qPrintable(QString::number(camera.at(QStringLiteral("returned")))));
    QVERIFY2(notEarly(enabledAt, 800), qPrintable(QString::number(enabledAt)));
    QVERIFY(camera.at(QStringLiteral("returned")) < enabledAt);
    QTRY_VERIFY_WITH_TIMEOUT(due.allFired(), 30000);
    QVERIFY2(due.missed().isEmpty(), qPrintable(due.missed().join(QStringLiteral(", "))));
    QVERIFY(!m_page->isFastModeRunning());
    m_hub->setCamera(nullptr);
}

void TestOtherSet::stitchingAnsweredOnceEach_data()
{
    QTest::addColumn<bool>("fastBefore");
    QTest::addColumn<bool>("returnEarly"); // the return comes while the request's sequence still runs
    QTest::newRow("fast already") << true << false;
    QTest::newRow("full size") << false << false;
    QTest::newRow("full size, quick return") << false << true;
}

// A stitching request and its return each get exactly one answer, and the box and size end as they
// were.
void TestOtherSet::stitchingAnsweredOnceEach()
{
    QFETCH(bool, fastBefore);
    QFETCH(bool, returnEarly);
    if (fastBefore)
        QVERIFY(m_data->write(QStringLiteral("OtherSet.ini"), "[General]\nResolution=1\n"));
    LoggedUsbCamera camera(QStringLiteral("UVCCamera_Q71"));
    // fastBefore matches the stored Resolution=1, so page and camera agree at the start.
    camera.m_nResolutionIndex = fastBefore ? 1 : 0;
    m_hub->setCamera(&camera);
    newPage();
    m_page->goIn();

    m_hub->emitChangeFenBianLv1080p();
    if (fastBefore) {
        // Answered at once; nothing asked of the camera.
        QCOMPARE(camera.names(), QStringList{QStringLiteral("finish")});
    } else {
        // A full-size request ticks the box and runs the sequence to the fast size, answering
        // finish once.
        QVERIFY(fast()->isChecked());
        QTRY_COMPARE_WITH_TIMEOUT(camera.count(QStringLiteral("finish")), 1, 5000);
        QCOMPARE(camera.m_nResolutionIndex, 1);
        // The return answer belongs to the return request, not to the sequence.
        QCOMPARE(camera.count(QStringLiteral("returned")), 0);
        if (!returnEarly)
            QTRY_VERIFY_WITH_TIMEOUT(fast()->isEnabled(), 5000);
    }
    // Used below to show that an already fast camera logs only the "returned" answer.
    const int eventsBefore = camera.m_listEvents.size();
    m_hub->emitChangeFenBianLv1080pReturn();
    QTRY_COMPARE_WITH_TIMEOUT(camera.count(QStringLiteral("returned")), 1, 5000);
    // The return restores full size through its own sequence before the box is given back.
    QTRY_VERIFY_WITH_TIMEOUT(fast()->isEnabled() && !m_page->isFastModeRunning(), 5000);
    // Long enough for a second answer to show.
    QTest::qWait(OtherSet::kFastStepMs * 2);
    QCOMPARE(camera.count(QStringLiteral("finish")), 1);
    QCOMPARE(camera.count(QStringLiteral("returned")), 1);
    QCOMPARE(fast()->isChecked(), fastBefore);
    QCOMPARE(camera.m_nResolutionIndex, fastBefore ? 1 : 0);
    QCOMPARE(kit::iniValue(ini(), QStringLiteral("Resolution")), fastBefore ? QStringLiteral("1") : QStringLiteral("0"));
    if (fastBefore)
        QCOMPARE(camera.m_listEvents.size(), eventsBefore + 1);
    m_hub->setCamera(nullptr);
}

// Without a USB camera, requests are answered directly. If the camera goes during a sequence, the
// sequence stops after one finish and no return.
void TestOtherSet::stitchingWithoutCamera()
{
    // No USB camera: the requests are answered all the same, each once.
    newPage();
    QSignalSpy finish(m_hub, &MessagePassing::changeFenBianLv1080pFinishSIGNAL);
    QSignalSpy returned(m_hub, &MessagePassing::changeFenBianLv1080pReturnFinishSIGNAL);
    m_hub->emitChangeFenBianLv1080p();
    QTRY_COMPARE(finish.count(), 1);
    m_hub->emitChangeFenBianLv1080pReturn();
    QTRY_COMPARE(returned.count(), 1);

    // The camera goes away in the middle of the sequence.
    LoggedUsbCamera camera(QStringLiteral("UVCCamera_Q71"));
    m_hub->setCamera(&camera);
    // Unticks and waits out any sequence, so the next request starts at full size and runs a
    // sequence.
    fast()->setChecked(false);
    QTRY_VERIFY_WITH_TIMEOUT(fast()->isEnabled(), 5000);
    finish.clear();
    returned.clear();
    m_hub->emitChangeFenBianLv1080p();
    QVERIFY(m_page->isFastModeRunning());
    // Removed while the sequence runs. The page still sends finish once and stops.
    m_hub->setCamera(nullptr);
    QTRY_COMPARE(finish.count(), 1);
    QVERIFY(!m_page->isFastModeRunning());
    QTest::qWait(OtherSet::kFastStepMs * 2);
    QCOMPARE(finish.count(), 1);
    QCOMPARE(returned.count(), 0);
}

// The restart signal reruns the sequence at the current size and keeps the box ticked. A network
// camera is ignored.
void TestOtherSet::restartRunsTheSequence()
{
    QVERIFY(m_data->write(QStringLiteral("OtherSet.ini"), "[General]\nResolution=1\n"));
    LoggedUsbCamera camera(QStringLiteral("UVCCamera_Q71"));
    camera.m_nResolutionIndex = 1;
    m_hub->setCamera(&camera);
    newPage();
    m_page->goIn();
    emit m_hub->restartCameraSIGNAL();
    QTRY_VERIFY_WITH_TIMEOUT(camera.count(QStringLiteral("returned")) == 1 && fast()->isEnabled(), 5000);
    QCOMPARE(camera.names(),
             (QStringList{QStringLiteral("pause"), QStringLiteral("size1"), QStringLiteral("slider"),
                          QStringLiteral("resized"), QStringLiteral("play"), QStringLiteral("returned")}));
    QVERIFY(fast()->isChecked());

    // With a network camera nothing happens.
    auto* net = new CallLogCamera(QStringLiteral("NetCamera_N41"));
    net->setResult(QStringLiteral("isNetCamera"), true);
    std::unique_ptr<CallLogCamera> owner(net);
    m_hub->setCamera(net);
    QSignalSpy returned(m_hub, &MessagePassing::changeFenBianLv1080pReturnFinishSIGNAL);
    emit m_hub->restartCameraSIGNAL();
    // One step plus a margin, long enough for a sequence's first step to show.
    QTest::qWait(OtherSet::kFastStepMs + 100);
    QVERIFY(net->calls().isEmpty());
    QCOMPARE(returned.count(), 0);
    QVERIFY(fast()->isEnabled());
    m_hub->setCamera(nullptr);
}

// While recording, the three controls are disabled, and a sequence ending meanwhile does not
// enable the box.
void TestOtherSet::recordingDisablesControls()
{
    LoggedUsbCamera camera(QStringLiteral("UVCCamera_Q71"));
    m_hub->setCamera(&camera);
    newPage();
    m_page->goIn();
    m_hub->setVideoState(true);
    for (const char* name : {"comboFPS", "comboCameraList", "checkBoxFast"})
        QVERIFY2(!child<QWidget>(name)->isEnabled(), name);
    // A sequence ending while recording leaves the box disabled: the step
    // that gives the box back was armed with the answer's timer, and a check
    // armed after the answer, as long, comes after that step.
    emit m_hub->restartCameraSIGNAL();
    QTRY_COMPARE_WITH_TIMEOUT(camera.count(QStringLiteral("returned")), 1, 30000);
    DueChecks due;
    // Due one step after the answer, so it runs after the step that would give the box back.
    due.at(QStringLiteral("box step"), OtherSet::kFastStepMs, [this] { return !fast()->isEnabled(); });
    QTRY_VERIFY_WITH_TIMEOUT(due.allFired(), 30000);
    QVERIFY2(due.missed().isEmpty(), qPrintable(due.missed().join(QStringLiteral(", "))));
    m_hub->setVideoState(false);
    for (const char* name : {"comboFPS", "comboCameraList", "checkBoxFast"})
        QVERIFY2(child<QWidget>(name)->isEnabled(), name);
    m_hub->setCamera(nullptr);
}

// Choosing a frame rate on an N41 pauses the camera at once, resizes after one FPS step, then
// plays and enables the combo after a second step. It emits one slider signal and writes nothing.
void TestOtherSet::frameRateChain()
{
    newPage();
    NetCamera* camera = openNetCamera("N41@127.0.0.2");
    QVERIFY(camera);
    m_page->goIn();
    auto* fps = child<QComboBox>("comboFPS");
    QVERIFY(fps->isVisible());
    // The simulator starts at resolution 0 and playing.
    QCOMPARE(netsim_resolution(0), 0);
    QVERIFY(netsim_isLive(0));
    QElapsedTimer clock;
    clock.start();
    QSignalSpy slider(m_hub, &MessagePassing::ForceSliderSIGNAL);
    fps->setCurrentIndex(1);
    // Resized 500 ms after the choice, the chain's end 500 ms later: each when due.
    DueChecks due;
    // Worked times with the 500 ms step: resized at 500, chain end at 1000.
    due.at(QStringLiteral("resized"), OtherSet::kFpsStepMs, [] { return netsim_resolution(0) == 1; });
    due.after(QStringLiteral("resized"), QStringLiteral("ended"), OtherSet::kFpsStepMs,
              [fps] { return fps->isEnabled(); });
    // Paused at once; the choice waits for the chain's end.
    QVERIFY(!netsim_isLive(0));
    QVERIFY(!fps->isEnabled());
    QVERIFY(m_page->isFpsRunning());
    QTRY_COMPARE_WITH_TIMEOUT(netsim_resolution(0), 1, 30000);
    const qint64 resized = clock.elapsed();
    QTRY_VERIFY_WITH_TIMEOUT(fps->isEnabled(), 30000);
    const qint64 ended = clock.elapsed();
    // Never early.
    const QString text = QStringLiteral("resized %1 ms, ended %2 ms").arg(resized).arg(ended);
    // A 2 ms rounding margin, as in the Fast Mode check.
    QVERIFY2(resized >= 498, qPrintable(text));
    QVERIFY2(ended >= 998, qPrintable(text));
    QTRY_VERIFY_WITH_TIMEOUT(due.allFired(), 30000);
    QVERIFY2(due.missed().isEmpty(), qPrintable(due.missed().join(QStringLiteral(", "))));
    QVERIFY(netsim_isLive(0));
    QCOMPARE(slider.count(), 1);
    QVERIFY(!m_page->isFpsRunning());
    // Not stored.
    QVERIFY(!kit::iniText(ini()).contains(QLatin1String("FPS")));
    m_hub->setCamera(nullptr);
}

// The hidden camera list still switches cameras. A failed initialisation shows one box and keeps
// the old camera current and live.
void TestOtherSet::cameraListSwitch()
{
    newPage();
    NetCamera* first = openNetCamera("N41@127.0.0.2,N21@127.0.0.3");
    QVERIFY(first);
    QCOMPARE(g_listNetCameraIp.size(), 2);
    m_page->goIn();
    auto* list = child<QComboBox>("comboCameraList");
    QVERIFY(!list->isVisible());
    QCOMPARE(list->count(), 2);

    // A failed switch keeps the previous camera current and playing.
    netsim_setResult("WF_InitCameraSingle", 1);
    ModalScript script;
    script.expectBox();
    script.arm();
    list->setCurrentIndex(1);
    QTRY_VERIFY(script.done());
    QCOMPARE(m_hub->camera(), first);
    QVERIFY(netsim_isLive(0));

    netsim_clearResult("WF_InitCameraSingle");
    {
        // Resets the selection silently, so the next setCurrentIndex(1) is a real change that
        // switches.
        const QSignalBlocker blocker(list);
        list->setCurrentIndex(0);
    }
    list->setCurrentIndex(1);
    auto* next = qobject_cast<NetCamera*>(m_hub->camera());
    QVERIFY(next && next != first);
    QCOMPARE(next->m_strIp, QStringLiteral("127.0.0.3"));
    // goIn for the new one: N21 has the share but no frame-rate row.
    QVERIFY(child<QWidget>("btnSMB")->isVisible());
    QVERIFY(!child<QWidget>("comboFPS")->isVisible());
    m_hub->setCamera(nullptr);
}

void TestOtherSet::shareButton_data()
{
    QTest::addColumn<QString>("ip");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QString>("url"); // "" when no URL may be opened
    QTest::addColumn<bool>("errorBox");
    // ip "" keeps the camera's own address, and "<empty>" clears it. Only a plain IPv4 address
    // becomes a URL. Anything else, or a refused open, shows the error box.
    QTest::newRow("opened") << "" << true << "smb://127.0.0.2/share" << false;
    QTest::newRow("refused") << "" << false << "smb://127.0.0.2/share" << true;
    QTest::newRow("not an address") << "127.0.0.2/../../etc" << true << "" << true;
    QTest::newRow("IPv6") << "::1" << true << "" << true;
    QTest::newRow("empty") << "<empty>" << true << "" << true;
}

// The share button builds an smb URL from the camera address and hands it to the injected opener.
void TestOtherSet::shareButton()
{
    QFETCH(QString, ip);
    QFETCH(bool, opens);
    QFETCH(QString, url);
    QFETCH(bool, errorBox);
    newPage();
    NetCamera* camera = openNetCamera("Q73@127.0.0.2");
    QVERIFY(camera);
    m_page->goIn();
    auto* share = child<QToolButton>("btnSMB");
    QVERIFY(share->isVisible());
    QVERIFY(!share->icon().isNull());
    if (!ip.isEmpty())
        camera->m_strIp = ip == QLatin1String("<empty>") ? QString() : ip;
    QStringList opened;
    // Records each URL instead of opening it and answers with the row's success flag. cleanup
    // removes it.
    OtherSet::setUrlOpener([&opened, opens](const QUrl& u) {
        opened << u.toString();
        return opens;
    });
    // English, so the error box's title and text match the expected strings.
    m_hub->setLanguage(1);
    ModalScript script;
    if (errorBox)
        script.expectBox();
    script.arm();
    QTest::mouseClick(share, Qt::LeftButton);
    QTRY_VERIFY(script.done());
    QCOMPARE(opened, url.isEmpty() ? QStringList() : QStringList{url});
    if (errorBox) {
        QCOMPARE(script.seen.size(), 1);
        QCOMPARE(script.seen.at(0).title, QStringLiteral("Error"));
        QCOMPARE(script.seen.at(0).text, QStringLiteral("Open failed , no SMB server found!"));
    }
    m_hub->setCamera(nullptr);
}

QTEST_MAIN(TestOtherSet)
#include "tst_otherset.moc"
