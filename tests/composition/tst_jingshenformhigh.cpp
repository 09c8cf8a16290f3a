/*
 * Drives the real-time depth-of-field page on a Q71 subclass whose frame handler is called from a
 * short-lived std::thread, as a decoder would call it. Rendered focus-scene frames go through
 * onFrame, and the page's begin signal crosses threads, so tests pump events to deliver it.
 * phase() reduces the page's buttons, gain group and display timer to a named phase. phases()
 * replays comma-separated action scripts through act() and then compares that phase, whether the
 * camera still holds m_pJingShenHigh, and how often the page left. Other tests cover the growing
 * display, the gains and their ini file, language texts, the preview box's size limit, export and
 * teardown.
 */
#include "AppFolder.h"
#include "FocusScene.h"
#include "FusionExport.h"
#include "Globals.h"
#include "HistoryPaths.h"
#include "ImageConvert.h"
#include "JingShenFormHigh.h"
#include "MessagePassing.h"
#include "SweepFrames.h"
#include "TestDataFolder.h"
#include "UVCCamera_Q71.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileDialog>
#include <QGraphicsView>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <opencv2/imgproc.hpp>

#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// A Q71 that passes the camera check and streams nothing by itself: the
// tests hand frames to its real frame handler.
class Q71AtFirmware : public UVCCamera_Q71
{
public:
    explicit Q71AtFirmware(int version) { m_nFirmwareVersion = version; }
    // Matches the size the scene frames are rendered at, and labSize then shows "640x360".
    QSize getFrameSize() override { return {640, 360}; }
};

// The scene at a focus position as the camera hands it on (rendered once per
// position for the whole program).
const cv::Mat& rgbFrame(int position)
{
    // Returned by const reference with no copy; offer copies only the cv::Mat header, which shares
    // this pixel data.
    return sceneRgb(position, 640, 360);
}

} // namespace

// The real-time depth-of-field page on a Q71 whose frame handler the test
// drives from a decoder-like thread: the phases and their buttons, the two
// stops that must not wait for a worker that never ran, the display, the
// gains and their settings file, export, and leaving no sink behind.
class TestJingShenFormHigh : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void phases_data();
    void phases();
    void displayShowsTheGrowingPicture();
    void gainsFromSettings_data();
    void gainsFromSettings();
    void gainButtonsAndSliders();
    void textsFollowLanguage();
    void previewBoxLimit_data();
    void previewBoxLimit();
    void exportWhileFusingWaitsForTheWorker();
    void exportThatCannotBeWrittenShowsError();
    void destroyedPageLeavesNoSink();

private:
    template<typename T>
    T* child(const char* name) const
    {
        return m_form->findChild<T*>(QLatin1String(name));
    }
    QToolButton* button(const char* name) const { return child<QToolButton>(name); }
    void makeForm();
    // The page's phase as its buttons, gains and display timer show it.
    QString phase() const;
    // Atomic load of the camera's m_pJingShenHigh; the phases table expects it to be set from
    // start until close or an early stop.
    bool sinkSet() const { return m_camera->m_pJingShenHigh.load() != nullptr; }
    // A frame through the camera's frame handler on a thread of its own; the
    // begin signal it may raise is delivered unless deliver is false.
    void offer(int position, bool deliver = true);
    // Offers a frame to the fusing worker until it takes it: one that comes
    // while the worker holds its lock is lost, as a camera's would be.
    bool offerUntilTaken(int position);
    // The worker has ended and its finished() has reached the page.
    void settle();
    // The worker has measured its starting frame: it refuses frames until then.
    bool startMeasured() const;
    void act(const QString& action);
    void onModal(std::function<void(QWidget*)> f);
    // Runs f on the next message box once it is up (other dialogs are left alone).
    void onMessageBox(std::function<void(QMessageBox*)> f);

    std::unique_ptr<TestDataFolder> m_folder;
    std::unique_ptr<Q71AtFirmware> m_camera;
    std::unique_ptr<JingShenFormHigh> m_form;
    // Receives the page's graphics view when the page asks for it to be moved; cleanup destroys it
    // after the form.
    std::unique_ptr<QWidget> m_centre;
};

void TestJingShenFormHigh::initTestCase()
{
    g_nResolutionType = 10;
    MessagePassing::instance();
}

void TestJingShenFormHigh::init()
{
    m_folder = std::make_unique<TestDataFolder>();
    QDir().mkpath(appFolder() + QStringLiteral("/Export"));
    // Firmware 6 passes the camera check, as cameraCheck in the other test shows.
    m_camera = std::make_unique<Q71AtFirmware>(6);
    MessagePassing::instance()->setCamera(m_camera.get());
    MessagePassing::instance()->setLanguage(1);
    m_centre = std::make_unique<QWidget>();
    makeForm();
}

// The two connections reproduce what the main widget does: it reparents the view into m_centre and
// calls goin(), and the leave signal puts the view back. Tests that need other settings or another
// resolution call this again, which replaces and destroys the form built in init.
void TestJingShenFormHigh::makeForm()
{
    m_form = std::make_unique<JingShenFormHigh>();
    // What the main widget does with the page's request.
    connect(m_form.get(), &JingShenFormHigh::moveLabImgHigh, this, [this](QGraphicsView* view) {
        view->setParent(m_centre.get());
        m_form->goin();
    });
    connect(MessagePassing::instance(), &MessagePassing::goOutJingShenHighSIGNAL, m_form.get(),
            &JingShenFormHigh::restoreGraphicsView);
    m_form->show();
}

void TestJingShenFormHigh::cleanup()
{
    m_form.reset();
    MessagePassing::instance()->setCamera(nullptr);
    m_camera.reset();
    m_centre.reset();
    m_folder.reset();
}

// Each phase is a full conjunction of nine flags. Any other combination returns a string that
// lists all nine, so a failing QCOMPARE prints the actual state. isHidden reports an explicit hide
// whether or not the form itself is shown.
QString TestJingShenFormHigh::phase() const
{
    const QToolButton* start = button("btnStart");
    const QToolButton* stop = button("btnStop");
    const bool reset = button("btnReset")->isEnabled();
    const bool close = button("btnClose")->isEnabled();
    const bool exportOn = child<QPushButton>("btnExport")->isEnabled();
    const bool gains = child<QGroupBox>("groupBoxArgs")->isEnabled();
    const bool timer = m_form->displayRunning();
    const bool startShown = !start->isHidden();
    const bool stopShown = !stop->isHidden();
    const QString text = start->text();
    if (startShown && start->isEnabled() && text == QLatin1String("Start") && !stopShown && !reset && !close
        && !exportOn && !gains && !timer)
        return QStringLiteral("idle");
    if (!startShown && text == QLatin1String("Continue") && stopShown && !reset && !close && !exportOn && gains
        && !timer)
        return QStringLiteral("armed");
    if (!startShown && stopShown && stop->isEnabled() && reset && close && exportOn && gains && timer)
        return QStringLiteral("fusing");
    if (startShown && start->isEnabled() && text == QLatin1String("Continue") && !stopShown && reset && close
        && exportOn && gains && timer)
        return QStringLiteral("stopped");
    // In the resetting phase, Start and Stop are both disabled while the gains stay enabled and
    // the display timer is off.
    if (!start->isEnabled() && !stop->isEnabled() && !reset && !close && gains && !timer)
        return QStringLiteral("resetting");
    // Stopped before the first frame: nothing to reset or export, but Close works.
    if (startShown && start->isEnabled() && text == QLatin1String("Start") && !stopShown && !reset && close
        && !exportOn && !timer)
        return QStringLiteral("unarmed");
    return QStringLiteral("start %1%2 '%3' stop %4 reset %5 close %6 export %7 gains %8 timer %9")
        .arg(startShown).arg(start->isEnabled()).arg(text).arg(stopShown).arg(reset).arg(close).arg(exportOn)
        .arg(gains).arg(timer);
}

// The thread is joined, so the handler has returned before events are pumped, and any begin signal
// it posted is already queued for the main thread. With deliver false, that signal stays queued
// until a later event pump; the "frame held" then "deliver" script relies on this.
void TestJingShenFormHigh::offer(int position, bool deliver)
{
    const cv::Mat frame = rgbFrame(position);
    // The references to frame and this stay valid because join follows before either goes out of
    // scope.
    std::thread decoder([&] { m_camera->onFrame(frame.data, frame.cols, frame.rows); });
    decoder.join();
    // A begin signal is posted by now.
    if (deliver)
        QCoreApplication::processEvents();
}

// A frame counts as taken once fusedFrames grows or tileHistory grows, with the latter read under
// the worker's mutex. The offer is retried every 20 ms for up to 30 s, and false is returned on
// timeout.
bool TestJingShenFormHigh::offerUntilTaken(int position)
{
    ThreadJingShenHigh& worker = m_form->worker();
    // A taken frame is queued with its tiles until fused, and counted once fused.
    const auto queuedTiles = [&worker] {
        std::lock_guard<std::mutex> lock(worker.mutex());
        return worker.tileHistory().size();
    };
    const int fused = worker.fusedFrames();
    const int tiles = queuedTiles();
    QDeadlineTimer deadline(30000);
    do {
        offer(position);
        if (worker.fusedFrames() > fused || queuedTiles() > tiles)
            return true;
        QTest::qWait(20);
    } while (!deadline.hasExpired());
    return false;
}

// Waits up to 20 s for the thread to end, then pumps events so the page handles the queued
// finished(); a failed QVERIFY here returns only from this helper.
void TestJingShenFormHigh::settle()
{
    QVERIFY(m_form->worker().wait(20000));
    QCoreApplication::processEvents();
}

// Read under the same mutex the worker uses, since the worker fills tileHistory from its own
// thread.
bool TestJingShenFormHigh::startMeasured() const
{
    ThreadJingShenHigh& worker = m_form->worker();
    std::lock_guard<std::mutex> lock(worker.mutex());
    return !worker.tileHistory().isEmpty();
}

void TestJingShenFormHigh::onModal(std::function<void(QWidget*)> f)
{
    auto* timer = new QTimer(this);
    timer->setInterval(20);
    connect(timer, &QTimer::timeout, this, [timer, f] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            f(w);
        }
    });
    timer->start();
}

// Unlike onModal, a file dialog that comes first is skipped and polling continues until a message
// box appears.
void TestJingShenFormHigh::onMessageBox(std::function<void(QMessageBox*)> f)
{
    auto* timer = new QTimer(this);
    timer->setInterval(20);
    connect(timer, &QTimer::timeout, this, [timer, f] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            f(box);
        }
    });
    timer->start();
}

// "frame" offers position 2, and any other action starting with "frame" offers position 5; "frame
// held" also keeps its begin signal queued. Unknown actions fail the test.
void TestJingShenFormHigh::act(const QString& action)
{
    if (action == QLatin1String("start")) {
        button("btnStart")->click();
    } else if (action.startsWith(QLatin1String("frame"))) {
        offer(action == QLatin1String("frame") ? 2 : 5, action != QLatin1String("frame held"));
    } else if (action == QLatin1String("deliver")) {
        QCoreApplication::processEvents();
    } else if (action == QLatin1String("begin again")) {
        emit MessagePassing::instance()->snapJingShenBeginSIGNAL();
    } else if (action == QLatin1String("stop")) {
        button("btnStop")->click();
        settle();
    } else if (action == QLatin1String("reset")) {
        button("btnReset")->click();
        settle();
    } else if (action == QLatin1String("re-armed")) {
        // Reset ends by capturing again: up to 5 s is allowed for Stop to become enabled, and the
        // camera must hold m_pJingShenHigh again.
        QTRY_VERIFY_WITH_TIMEOUT(button("btnStop")->isEnabled(), 5000);
        QVERIFY(sinkSet());
    } else if (action == QLatin1String("close")) {
        button("btnClose")->click();
        settle();
    } else if (action == QLatin1String("export cancelled")) {
        // The dialog is closed unanswered. settle then waits for the worker to end, because the
        // export test shows the dialog opens only once the worker has ended; finally no modal may
        // remain.
        onModal([](QWidget* w) { w->close(); });
        child<QPushButton>("btnExport")->click();
        settle();
        QTRY_VERIFY(!QApplication::activeModalWidget());
    } else {
        QFAIL(qPrintable(QStringLiteral("unknown action ") + action));
    }
}

void TestJingShenFormHigh::phases_data()
{
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("sink");
    QTest::addColumn<int>("goOut");

    // Actions are split on commas, and an empty string gives no actions. For example,
    // "start,frame,stop" runs three actions and expects "stopped" with m_pJingShenHigh still set
    // and no leave.
    auto row = [](const char* name, const QString& actions, const char* expected, bool sink, int goOut) {
        QTest::newRow(name) << (actions.isEmpty() ? QStringList() : actions.split(QLatin1Char(',')))
                            << QString::fromLatin1(expected) << sink << goOut;
    };
    row("built", "", "idle", false, 0);
    row("start arms", "start", "armed", true, 0);
    row("first frame begins", "start,frame", "fusing", true, 0);
    row("second begin ignored", "start,frame,begin again,frame", "fusing", true, 0);
    row("stop", "start,frame,stop", "stopped", true, 0);
    row("continue", "start,frame,stop,start", "fusing", true, 0);
    row("reset while stopped", "start,frame,stop,reset", "resetting", true, 0);
    row("reset re-arms", "start,frame,stop,reset,re-armed,frame", "fusing", true, 0);
    row("reset while fusing", "start,frame,reset", "resetting", true, 0);
    row("close while fusing", "start,frame,close", "idle", false, 1);
    row("close while stopped", "start,frame,stop,close", "idle", false, 1);
    row("reset pressed twice", "start,frame,reset,reset", "resetting", true, 0);
    row("close pressed twice", "start,frame,close,close", "idle", false, 1);
    row("start after close", "start,frame,close,start,frame", "fusing", true, 1);
    row("export while fusing", "start,frame,export cancelled", "stopped", true, 0);
    // Mended: before the first frame no worker runs whose end would complete the stop.
    row("stop before first frame", "start,stop", "unarmed", false, 0);
    row("start again arms again", "start,stop,start", "armed", true, 0);
    row("and fuses", "start,stop,start,frame", "fusing", true, 0);
    row("close after early stop", "start,stop,close", "idle", false, 1);
    // The begin signal from the held frame is queued but reaches the page only after Stop, and the
    // page must stay unarmed.
    row("begin arriving after early stop", "start,frame held,stop,deliver", "unarmed", false, 0);
    row("frames after close begin nothing", "start,frame,close,frame", "idle", false, 1);
}

void TestJingShenFormHigh::phases()
{
    QFETCH(QStringList, actions);
    QFETCH(QString, expected);
    QFETCH(bool, sink);
    QFETCH(int, goOut);
    QSignalSpy left(MessagePassing::instance(), &MessagePassing::goOutJingShenHighSIGNAL);
    for (const QString& action : actions) {
        act(action.trimmed());
        // QVERIFY and QFAIL inside act return only from act, so the script stops here at the first
        // failure.
        if (QTest::currentTestFailed())
            return;
    }
    QCOMPARE(phase(), expected);
    QCOMPARE(sinkSet(), sink);
    QCOMPARE(left.count(), goOut);
    // Leaving puts the view home; a fusion that is shown came from a running worker.
    if (goOut > 0 && expected == QLatin1String("idle"))
        QCOMPARE(m_form->graphicsView()->parentWidget(), child<QWidget>("widget_rigtht"));
    if (expected == QLatin1String("fusing"))
        QVERIFY(m_form->worker().isRunning());
    // startKey is empty exactly in the idle and unarmed phases.
    QCOMPARE(m_form->startKey().isEmpty(), expected == QLatin1String("idle") || expected == QLatin1String("unarmed"));
}

void TestJingShenFormHigh::displayShowsTheGrowingPicture()
{
    act(QStringLiteral("start"));
    offer(0);
    QCOMPARE(child<QLabel>("labSize")->text(), QStringLiteral("640x360"));
    QCOMPARE(m_form->worker().frameSize(), QSize(640, 360));
    QTRY_VERIFY(!m_form->shownPicture().isNull());
    QCOMPARE(m_form->shownPicture().size(), QSize(640, 360));
    const QImage first = m_form->shownPicture();
    // The worker refuses frames until it has measured its start, so later positions are offered
    // only after that.
    QTRY_VERIFY(startMeasured());
    // Every remaining focus position must be taken and fused, so fusedFrames grows once per
    // position.
    for (int p = 1; p < focusscene::kPositions; ++p) {
        const int before = m_form->worker().fusedFrames();
        QVERIFY(offerUntilTaken(p));
        QTRY_VERIFY(m_form->worker().fusedFrames() > before);
    }
    // Shown within a display period of the last fused frame.
    const cv::Mat last = m_form->worker().displayImage();
    // The QImage is built over the Mat's own buffer, with its step as the bytes per line, and is
    // converted to the format of the first shown picture so the two can be compared.
    const QImage expected =
        convertedImage(QImage(last.data, last.cols, last.rows, int(last.step), QImage::Format_RGB888), first.format());
    // The display timer refreshes periodically, so the comparison is retried until the last fusion
    // is shown.
    QTRY_COMPARE(m_form->shownPicture(), expected);
    QVERIFY(m_form->shownPicture() != first);
}

// The gain is 1 + value/255: 100 gives about 1.392 and 255 gives 2.0. Values above 255, negative
// values and non-numbers leave the slider at 0 and the gain at 1.0.
void TestJingShenFormHigh::gainsFromSettings_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<int>("contrast");
    QTest::addColumn<float>("gain");
    QTest::newRow("none stored") << QByteArray() << 0 << 1.0f;
    QTest::newRow("100") << QByteArray("Contrast=100\n") << 100 << 100.0f / 255.0f + 1.0f;
    QTest::newRow("255") << QByteArray("Contrast=255\n") << 255 << 2.0f;
    QTest::newRow("above the range") << QByteArray("Contrast=300\n") << 0 << 1.0f;
    QTest::newRow("negative") << QByteArray("Contrast=-1\n") << 0 << 1.0f;
    QTest::newRow("not a number") << QByteArray("Contrast=abc\n") << 0 << 1.0f;
}

void TestJingShenFormHigh::gainsFromSettings()
{
    QFETCH(QByteArray, stored);
    QFETCH(int, contrast);
    QFETCH(float, gain);
    // The file is written before makeForm, so the new form reads it when it is built.
    QVERIFY(m_folder->write(QStringLiteral("JingShenFormHigh.ini"), "[General]\n" + stored));
    makeForm();
    QCOMPARE(child<QSlider>("ContrastSlider")->value(), contrast);
    QCOMPARE(child<QLineEdit>("ContrastEdit")->text(), QString::number(contrast));
    QCOMPARE(m_form->worker().gains().contrast, gain);
    QCOMPARE(m_form->worker().gains().sharpen, 1.0f);
    QCOMPARE(m_form->worker().gains().saturation, 1.0f);
    // The gain group stays disabled until a sweep starts.
    QVERIFY(!child<QGroupBox>("groupBoxArgs")->isEnabled());
}

void TestJingShenFormHigh::gainButtonsAndSliders()
{
    // The gains open with the fusion.
    act(QStringLiteral("start"));
    QSlider* sharpen = child<QSlider>("SharpenSlider");
    // 255 gives a sharpen gain of 2.0. Add at the maximum leaves the value at 255, and Sub then
    // gives 254. Saturation Sub at 0 stays at 0, and Add then gives 1, a gain of 1 + 1/255.
    sharpen->setValue(255);
    QCOMPARE(m_form->worker().gains().sharpen, 2.0f);
    QCOMPARE(child<QLineEdit>("SharpenEdit")->text(), QStringLiteral("255"));
    button("SharpenAdd")->click();
    QCOMPARE(sharpen->value(), 255);
    button("SharpenSub")->click();
    QCOMPARE(sharpen->value(), 254);
    button("SaturationSub")->click();
    QCOMPARE(child<QSlider>("SaturationSlider")->value(), 0);
    button("SaturationAdd")->click();
    QCOMPARE(m_form->worker().gains().saturation, 1.0f / 255.0f + 1.0f);
    QCOMPARE(m_form->worker().gains().contrast, 1.0f);
    // Every step is in the file at once.
    QSettings file(QStringLiteral("./JingShenFormHigh.ini"), QSettings::IniFormat);
    QCOMPARE(file.value(QStringLiteral("Sharpen")).toInt(), 254);
    QCOMPARE(file.value(QStringLiteral("Saturation")).toInt(), 1);
    // Contrast was never touched, so its gain stays 1.0 and no key is written for it.
    QVERIFY(!file.contains(QStringLiteral("Contrast")));
    // The ± buttons carry their icons instead of text.
    QVERIFY(button("SharpenAdd")->text().isEmpty() && !button("SharpenAdd")->icon().isNull());
}

void TestJingShenFormHigh::textsFollowLanguage()
{
    MessagePassing* hub = MessagePassing::instance();
    QCOMPARE(child<QGroupBox>("groupBoxArgs")->title(), QStringLiteral("Fusion Args"));
    QCOMPARE(child<QLabel>("label_10")->text(), QStringLiteral("Sharpness"));
    act(QStringLiteral("start"));
    // Languages 0 and 2 give the two Chinese text sets checked below; 1 is set again at the end.
    emit hub->changeLanguageSIGNAL(0);
    QCOMPARE(button("btnStart")->text(), QStringLiteral("继续"));
    QCOMPARE(child<QLabel>("labTips")->text(), QStringLiteral("提示：建议从下向上移动"));
    emit hub->changeLanguageSIGNAL(2);
    QCOMPARE(child<QGroupBox>("groupBoxArgs")->title(), QStringLiteral("融合參數"));
    QCOMPARE(button("btnClose")->text(), QStringLiteral("退出"));
    emit hub->changeLanguageSIGNAL(1);
}

void TestJingShenFormHigh::previewBoxLimit_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QSize>("most");
    // Index 20 allows twice the box of index 10 in each direction, 1792x1008 against 896x504.
    QTest::newRow("index 10") << 10 << QSize(896, 504);
    QTest::newRow("index 20") << 20 << QSize(1792, 1008);
}

void TestJingShenFormHigh::previewBoxLimit()
{
    QFETCH(int, index);
    QFETCH(QSize, most);
    g_nResolutionType = index;
    makeForm();
    // The page is widened to 4000 so that width does not limit the box; the box then grows until
    // it reaches its maximum, which qWaitFor polls for.
    m_form->resize(4000, m_form->height());
    auto* frame = child<QFrame>("frame");
    const bool reached = QTest::qWaitFor([&] { return frame->size() == most; });
    // Pending layout requests are flushed before the maximum size is read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QSize largest = frame->maximumSize();
    // What the page's rows need, the box's among them.
    const int least = child<QWidget>("widgetContent")->minimumSizeHint().width();
    // Restored before any check, because a failed QVERIFY returns at once and would otherwise
    // leave this index for the tests that follow.
    g_nResolutionType = 10;
    QVERIFY2(reached, qPrintable(QStringLiteral("%1 x %2").arg(frame->width()).arg(frame->height())));
    QCOMPARE(largest, most);
    // The box asks for no width of its own.
    QVERIFY(least < most.width());
}

void TestJingShenFormHigh::exportWhileFusingWaitsForTheWorker()
{
    act(QStringLiteral("start"));
    offer(0);
    // The worker measures the start picture first; a busy checker's build
    // takes seconds for both.
    QTRY_VERIFY_WITH_TIMEOUT(startMeasured(), 30000);
    QVERIFY(offerUntilTaken(4));
    QTRY_VERIFY_WITH_TIMEOUT(m_form->worker().fusedFrames() >= 1, 30000);
    MessagePassing* hub = MessagePassing::instance();
    const int before = hub->imageHistoryCount();
    const HistoryPaths added(hub);
    QString proposed;
    onModal([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        QVERIFY(dialog);
        // The dialog opens only once the worker has ended.
        QVERIFY(!m_form->worker().isRunning());
        proposed = dialog->selectedFiles().value(0);
        QMetaObject::invokeMethod(dialog, "done", Qt::QueuedConnection, Q_ARG(int, QDialog::Accepted));
    });
    child<QPushButton>("btnExport")->click();
    // Right after the click, export is disabled; the history entry is awaited with QTRY because
    // the dialog and the write come only after the worker ends.
    QVERIFY(!child<QPushButton>("btnExport")->isEnabled());
    QTRY_COMPARE(added.count(), 1);
    QCOMPARE(QFileInfo(proposed).fileName(), QStringLiteral("CompositeImage.jpg"));
    QCOMPARE(QFileInfo(proposed).absolutePath(), QFileInfo(fusionexport::exportFolder()).absoluteFilePath());
    QCOMPARE(added.first(), proposed);
    QCOMPARE(hub->imageHistoryCount(), before + 1);
    QImageReader reader(proposed);
    QCOMPARE(reader.format(), QByteArray("jpeg"));
    QCOMPARE(reader.size(), QSize(640, 360));
    QCOMPARE(QImage(QStringLiteral("./.scaleImage/%1.jpg").arg(before)).size(), QSize(528, 297));
    // After the export the page is left in the stopped phase.
    QCOMPARE(phase(), QStringLiteral("stopped"));
}

void TestJingShenFormHigh::exportThatCannotBeWrittenShowsError()
{
    act(QStringLiteral("start"));
    offer(0);
    // Stopped first, so no worker runs during this export.
    act(QStringLiteral("stop"));
    MessagePassing* hub = MessagePassing::instance();
    const int before = hub->imageHistoryCount();
    QSignalSpy added(hub, &MessagePassing::addImageHistorySIGNAL);
    // A folder where the picture should go: no writer can replace it.
    const QString target = fusionexport::exportFolder() + QStringLiteral("/CompositeImage.jpg");
    QVERIFY(QDir().mkpath(target));
    QString error;
    // The two pollers run at once: onModal accepts the file dialog, and onMessageBox skips it and
    // waits for the error box.
    onModal([](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        QVERIFY(dialog);
        QMetaObject::invokeMethod(dialog, "done", Qt::QueuedConnection, Q_ARG(int, QDialog::Accepted));
    });
    onMessageBox([&error](QMessageBox* box) {
        error = box->windowTitle() + QLatin1Char('|') + box->text();
        box->close();
    });
    child<QPushButton>("btnExport")->click();
    QTRY_VERIFY(error.startsWith(QStringLiteral("Error|")));
    QVERIFY(error.contains(QStringLiteral("CompositeImage.jpg")));
    QCOMPARE(added.count(), 0);
    QCOMPARE(hub->imageHistoryCount(), before);
}

void TestJingShenFormHigh::destroyedPageLeavesNoSink()
{
    act(QStringLiteral("start"));
    QVERIFY(sinkSet());
    offer(0);
    // The page is destroyed while its worker is running, and that must clear the camera's
    // m_pJingShenHigh.
    QVERIFY(m_form->worker().isRunning());
    m_form.reset();
    QVERIFY(!sinkSet());
    // The camera goes on delivering frames to nobody.
    offer(3, false);
}

QTEST_MAIN(TestJingShenFormHigh)
#include "tst_jingshenformhigh.moc"
