/*
 * Tests the depth-of-field form against a camera that only records the snapshots it is asked for.
 * Each test builds a fresh data folder, puts that camera on the MessagePassing hub and shows a new
 * form. Frames are injected by emitting the hub's jingShenImageSIGNAL, and the helpers tie each
 * frame to the worker's startAutoFinish signal and to the growth of the camera's snapshot list, so
 * a test can step the capture chain one frame at a time. Modal dialogs are answered by polling
 * timers that are started before the button that opens them is clicked.
 */
#include "AppFolder.h"
#include "BaseCamera.h"
#include "CompositionCamera.h"
#include "FusionExport.h"
#include "Globals.h"
#include "HistoryPaths.h"
#include "JingShenForm.h"
#include "MessagePassing.h"
#include "SweepFrames.h"
#include "TestDataFolder.h"
#include "UVCCamera_Q71.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QGraphicsView>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// A camera of a chosen kind that only records the snapshots asked of it.
class SnapCamera : public BaseCamera
{
public:
    SnapCamera(const QString& type, bool net)
        : m_strType(type)
        , m_bNet(net)
    {
    }
    QString typeName() override { return m_strType; }
    bool isNetCamera() override { return m_bNet; }
    // Fixed size; the form shows it in labSize as "1024x768", and the export test expects a
    // picture of this size.
    QSize getFrameSize() override { return {1024, 768}; }
    // Keeps only the snapshot type and path and ignores the other arguments, so tests learn what
    // the form asked for without any capture happening.
    void snap(const QString& path, int type, bool, bool, const QColor&, int, int) override
    {
        m_listTypes << type;
        m_strPath = path;
    }
    // Grows by one for each snap call; its size is the capture counter that startSweep, deliver
    // and the pending-action tests wait on.
    QList<int> m_listTypes;
    QString m_strPath;

private:
    QString m_strType;
    bool m_bNet;
};

// Sets the firmware field directly, so cameraCheck can drive the camera check for each version: 5
// is refused with the upgrade message and 6 is accepted.
class Q71AtFirmware : public UVCCamera_Q71
{
public:
    explicit Q71AtFirmware(int version) { m_nFirmwareVersion = version; }
};

} // namespace

// The depth-of-field panel on a recording camera, fed the focus scene's
// frames through the hub as the snapshot writer would.
class TestJingShenForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void cameraCheck_data();
    void cameraCheck();
    void startShowsFirstFrameAndReadsContinue();
    void pendingActions_data();
    void pendingActions();
    void closeWhileIdleEndsTheChain();
    void resetBeginsNewSweep();
    void exportWritesPictureAndHistory();
    void exportThatCannotBeWrittenShowsError();

private:
    // Looks a widget up by object name; findChild returns nullptr when nothing has that name, so a
    // renamed widget surfaces as a null dereference in the test.
    template<typename T>
    T* child(const char* name) const
    {
        return m_form->findChild<T*>(QLatin1String(name));
    }
    QPushButton* button(const char* name) const { return child<QPushButton>(name); }
    // Starts the sweep and feeds the base frame; the panel then waits for its next capture.
    void startSweep();
    // Delivers a frame as the snapshot writer does, then waits for its result to be shown.
    void deliver(const QImage& frame);
    // Runs f on the next modal dialog once it is up.
    void onModal(std::function<void(QWidget*)> f);

    std::unique_ptr<TestDataFolder> m_folder;
    std::unique_ptr<SnapCamera> m_camera;
    std::unique_ptr<JingShenForm> m_form;
};

// Runs once before all tests, so the resolution type is set and the hub singleton exists before
// any form is built in init.
void TestJingShenForm::initTestCase()
{
    g_nResolutionType = 10;
    MessagePassing::instance();
}

void TestJingShenForm::init()
{
    // Each test starts from a new TestDataFolder, which cleanup releases last, after the form and
    // camera.
    m_folder = std::make_unique<TestDataFolder>();
    // As the program's start leaves it.
    QDir().mkpath(appFolder() + QStringLiteral("/Export"));
    m_camera = std::make_unique<SnapCamera>(QStringLiteral("UVCCamera_Q75"), false);
    // The camera is put on the hub before the form is built; cameraCheck shows that the form's
    // start check sees whatever camera the hub holds.
    MessagePassing::instance()->setCamera(m_camera.get());
    // The assertions compare English texts such as "Start", "Continue" and "Error|", and those are
    // what this language produces.
    MessagePassing::instance()->setLanguage(1);
    m_form = std::make_unique<JingShenForm>();
    m_form->show();
}

void TestJingShenForm::cleanup()
{
    // The form goes first, then the hub's camera is cleared before the camera is freed, so the hub
    // never holds a pointer to a destroyed camera.
    m_form.reset();
    MessagePassing::instance()->setCamera(nullptr);
    m_camera.reset();
    m_folder.reset();
}

// The click that opens a dialog runs a nested event loop and does not return until the dialog
// closes, so a 20 ms timer must be started beforehand to find the modal widget. The timer stops
// and schedules its own deletion before calling f, so f runs once. If no modal ever appears, the
// timer keeps polling until the test object is destroyed.
void TestJingShenForm::onModal(std::function<void(QWidget*)> f)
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

// Start asks the camera for exactly one snapshot, and frame 0 is then delivered as the sweep's
// base.
void TestJingShenForm::startSweep()
{
    button("btnStart")->click();
    QTRY_COMPARE(m_camera->m_listTypes.size(), 1);
    deliver(sweepFrame(0));
}

// The capture count and whether pendingAction() is 1 are read before the emit, and the spy is made
// before it too, so a fast startAutoFinish is not missed. The test waits for the worker only if
// the frame made it busy, and expects one more snapshot only if the form was waiting for a capture
// when the frame came.
void TestJingShenForm::deliver(const QImage& frame)
{
    const int before = m_camera->m_listTypes.size();
    const bool waitsForCapture = m_form->pendingAction() == 1;
    QSignalSpy shown(&m_form->worker(), &ThreadJingShen::startAutoFinish);
    emit MessagePassing::instance()->jingShenImageSIGNAL(frame);
    if (m_form->worker().isBusy())
        QVERIFY(shown.wait(60000));
    if (waitsForCapture)
        QTRY_COMPARE(m_camera->m_listTypes.size(), before + 1);
}

// The firmware column matters only for real Q71 objects: -1 builds a plain SnapCamera that is
// merely named UVCCamera_Q71, and it is still refused with the upgrade message. An empty type
// means no camera at all. The "lower case" row shows that type names are matched case-sensitively.
void TestJingShenForm::cameraCheck_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("net");
    QTest::addColumn<int>("firmware");
    QTest::addColumn<QString>("message");
    const QString usbOnly = QStringLiteral("This camera does not support this feature,try again UVC camera.");
    const QString upgrade = QStringLiteral("Please upgrade the camera to the lastest version and try again!");
    const QString unsupported = QStringLiteral("This camera does not support this feature.");
    QTest::newRow("no camera") << QString() << false << 0 << usbOnly;
    QTest::newRow("network camera") << "NetCamera_Q71" << true << 0 << usbOnly;
    QTest::newRow("Q71 firmware 5") << "UVCCamera_Q71" << false << 5 << upgrade;
    QTest::newRow("Q71 firmware 6") << "UVCCamera_Q71" << false << 6 << QString();
    QTest::newRow("not really a Q71") << "UVCCamera_Q71" << false << -1 << upgrade;
    QTest::newRow("Q75") << "UVCCamera_Q75" << false << 0 << QString();
    QTest::newRow("Q57") << "UVCCamera_Q57" << false << 0 << QString();
    QTest::newRow("Q73") << "UVCCamera_Q73" << false << 0 << QString();
    QTest::newRow("Q31") << "UVCCamera_Q31" << false << 0 << unsupported;
    QTest::newRow("lower case") << "uvccamera_q75" << false << 0 << unsupported;
}

void TestJingShenForm::cameraCheck()
{
    QFETCH(QString, type);
    QFETCH(bool, net);
    QFETCH(int, firmware);
    QFETCH(QString, message);
    std::unique_ptr<BaseCamera> camera;
    // Q71 with a firmware of 0 or more gives the firmware subclass, any other non-empty type gives
    // a SnapCamera, and an empty type leaves a null pointer.
    if (type == QLatin1String("UVCCamera_Q71") && firmware >= 0)
        camera = std::make_unique<Q71AtFirmware>(firmware);
    else if (!type.isEmpty())
        camera = std::make_unique<SnapCamera>(type, net);
    MessagePassing::instance()->setCamera(camera.get());
    // The refusal text from the free function must match exactly what the form then shows after
    // "Error|", and it is empty when the camera is accepted.
    QCOMPARE(compositionCameraRefusal(camera.get()), message);

    QSignalSpy moved(m_form.get(), &JingShenForm::moveLabImg);
    QString shown;
    // The dialog handler is armed only when a refusal is expected; it records "title|text", or "?"
    // if the modal is not a message box, and closes it.
    if (!message.isEmpty()) {
        onModal([&shown](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            shown = box ? box->windowTitle() + QLatin1Char('|') + box->text() : QStringLiteral("?");
            w->close();
        });
    }
    button("btnStart")->click();
    // An accepted start emits moveLabImg once, shows Stop and relabels Start as Continue; a
    // refused one emits nothing, leaves Start enabled as "Start" and Close disabled.
    if (message.isEmpty()) {
        QCOMPARE(moved.count(), 1);
        QVERIFY(button("btnStop")->isVisible());
        QCOMPARE(button("btnStart")->text(), QStringLiteral("Continue"));
    } else {
        QCOMPARE(shown, QStringLiteral("Error|") + message);
        QCOMPARE(moved.count(), 0);
        QVERIFY(button("btnStart")->isVisible() && button("btnStart")->isEnabled());
        QCOMPARE(button("btnStart")->text(), QStringLiteral("Start"));
        QVERIFY(!button("btnClose")->isEnabled());
    }
    // Restored before the local camera goes out of scope at the end of this function, so the hub
    // is not left pointing at it.
    MessagePassing::instance()->setCamera(m_camera.get());
}

void TestJingShenForm::startShowsFirstFrameAndReadsContinue()
{
    // Before any sweep, export, close and reset are all disabled.
    QVERIFY(!button("btnExport")->isEnabled() && !button("btnClose")->isEnabled() && !button("btnReset")->isEnabled());
    startSweep();
    // The first snapshot request the form makes is of type 6.
    QCOMPARE(m_camera->m_listTypes.first(), 6);
    QCOMPARE(child<QLabel>("labSize")->text(), QStringLiteral("1024x768"));
    QCOMPARE(m_form->shownPicture(), sweepFrame(0));
    QCOMPARE(m_form->worker().frameCount(), 1);
    deliver(sweepFrame(1));
    QCOMPARE(m_form->worker().frameCount(), 2);
    QVERIFY(m_form->shownPicture() != sweepFrame(0));
}

// Each row gives the button pressed while the worker runs, the pendingAction() expected right
// after the press, the value expected once the run has ended, and whether the camera is asked for
// another capture; for example, stop gives 5 and then 7, with no new capture.
void TestJingShenForm::pendingActions_data()
{
    QTest::addColumn<QString>("pressed");
    QTest::addColumn<int>("pending");
    QTest::addColumn<int>("after");
    QTest::addColumn<bool>("capturesAgain");
    QTest::newRow("stop") << "btnStop" << 5 << 7 << false;
    QTest::newRow("close") << "btnClose" << 2 << 0 << false;
    QTest::newRow("start") << "btnStart" << 4 << 1 << true;
}

// A button pressed while the worker runs waits for the run's result.
void TestJingShenForm::pendingActions()
{
    QFETCH(QString, pressed);
    QFETCH(int, pending);
    QFETCH(int, after);
    QFETCH(bool, capturesAgain);
    // For the start row, Stop is pressed first so that Start is shown again as Continue, with
    // pendingAction() 7 before the frame.
    startSweep();
    if (pressed == QLatin1String("btnStart")) {
        // Start is pressed again after a stop, as Continue.
        button("btnStop")->click();
        QCOMPARE(m_form->pendingAction(), 7);
    }
    QSignalSpy goOut(MessagePassing::instance(), &MessagePassing::goOutJingShenSIGNAL);
    QSignalSpy shown(&m_form->worker(), &ThreadJingShen::startAutoFinish);
    const int captures = m_camera->m_listTypes.size();
    // Emitted directly rather than through deliver, so the button press below lands while the
    // worker is still busy with this frame.
    emit MessagePassing::instance()->jingShenImageSIGNAL(sweepFrame(1));
    QVERIFY(m_form->worker().isBusy());
    const QByteArray name = pressed.toLatin1();
    QPushButton* b = button(name.constData());
    b->click();
    QCOMPARE(m_form->pendingAction(), pending);
    QVERIFY(!b->isEnabled());
    // A frame arriving now is not processed.
    emit MessagePassing::instance()->jingShenImageSIGNAL(sweepFrame(2));
    QVERIFY(shown.wait(60000));
    QCOMPARE(m_form->pendingAction(), after);
    QCOMPARE(m_form->worker().frameCount(), 2);
    // Only Close makes the panel leave through goOutJingShenSIGNAL.
    QCOMPARE(goOut.count(), pressed == QLatin1String("btnClose") ? 1 : 0);
    if (capturesAgain) {
        QTRY_COMPARE(m_camera->m_listTypes.size(), captures + 1);
        QVERIFY(button("btnStop")->isVisible());
    } else {
        // Waits 200 ms so that a stray capture request would have time to show before the count is
        // checked.
        QTest::qWait(200);
        QCOMPARE(m_camera->m_listTypes.size(), captures);
        QVERIFY(button("btnStart")->isVisible() && button("btnStart")->isEnabled());
    }
    QCOMPARE(button("btnStart")->text(), pressed == QLatin1String("btnClose") ? QStringLiteral("Start")
                                                                              : QStringLiteral("Continue"));
}

void TestJingShenForm::closeWhileIdleEndsTheChain()
{
    startSweep();
    button("btnStop")->click();
    button("btnClose")->click();
    // With no worker running, Close takes effect at once and pendingAction() is 0 without waiting
    // for any run.
    QCOMPARE(m_form->pendingAction(), 0);
    // A frame already asked for arrives: shown, but nothing more is asked of the camera.
    const int captures = m_camera->m_listTypes.size();
    deliver(sweepFrame(1));
    QTest::qWait(200);
    QCOMPARE(m_camera->m_listTypes.size(), captures);
    QVERIFY(!button("btnExport")->isEnabled() && !button("btnReset")->isEnabled());
}

// Reset after a stop asks for a new capture right away, and the frame that follows replaces the
// sweep: frameCount drops from 2 to 1 and the shown picture is frame 3 itself.
void TestJingShenForm::resetBeginsNewSweep()
{
    startSweep();
    deliver(sweepFrame(1));
    QCOMPARE(m_form->worker().frameCount(), 2);
    button("btnStop")->click();
    const int captures = m_camera->m_listTypes.size();
    // Reset while stopped restarts capturing; the next frame is a new base.
    button("btnReset")->click();
    QTRY_COMPARE(m_camera->m_listTypes.size(), captures + 1);
    QVERIFY(button("btnStop")->isVisible());
    deliver(sweepFrame(3));
    QCOMPARE(m_form->worker().frameCount(), 1);
    QCOMPARE(m_form->shownPicture(), sweepFrame(3));
}

void TestJingShenForm::exportWritesPictureAndHistory()
{
    startSweep();
    deliver(sweepFrame(1));
    MessagePassing* hub = MessagePassing::instance();
    const int before = hub->imageHistoryCount();
    // The export must add exactly one history entry, and it must equal the path the dialog
    // proposed.
    const HistoryPaths added(hub);
    // The dialog proposes a folder read from imgPath in ./JingShenForm.ini; the test checks that
    // this folder exists and that the proposed CompositeImage.jpg lies directly in it.
    const QString folder = QSettings(QStringLiteral("./JingShenForm.ini"), QSettings::IniFormat).value("imgPath").toString();
    QVERIFY(QFileInfo(folder).isDir());
    QString proposed, filter;
    onModal([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        QVERIFY(dialog);
        proposed = dialog->selectedFiles().value(0);
        filter = dialog->nameFilters().join(QLatin1Char(';'));
        // done is queued so that the dialog is accepted on a later turn of its own event loop,
        // after this handler has returned.
        QMetaObject::invokeMethod(dialog, "done", Qt::QueuedConnection, Q_ARG(int, QDialog::Accepted));
    });
    button("btnExport")->click();
    QCOMPARE(QFileInfo(proposed).fileName(), QStringLiteral("CompositeImage.jpg"));
    QCOMPARE(QFileInfo(proposed).absolutePath(), QFileInfo(folder).absoluteFilePath());
    QCOMPARE(filter, QStringLiteral("JPG(*.jpg)"));
    // Export stops the capture chain.
    QCOMPARE(m_form->pendingAction(), 7);
    QTRY_COMPARE(added.count(), 1);
    QCOMPARE(added.first(), proposed);
    QCOMPARE(hub->imageHistoryCount(), before + 1);
    QImageReader reader(proposed);
    QCOMPARE(reader.format(), QByteArray("jpeg"));
    QCOMPARE(reader.size(), QSize(1024, 768));
    // The thumbnail is named by the history count taken before the export and is sized 528x297.
    QCOMPARE(QImage(QStringLiteral("./.scaleImage/%1.jpg").arg(before)).size(), QSize(528, 297));
}

void TestJingShenForm::exportThatCannotBeWrittenShowsError()
{
    startSweep();
    MessagePassing* hub = MessagePassing::instance();
    const int before = hub->imageHistoryCount();
    QSignalSpy added(hub, &MessagePassing::addImageHistorySIGNAL);
    // A folder where the picture should go: no writer can replace it, not even root.
    const QString target = fusionexport::exportFolder() + QStringLiteral("/CompositeImage.jpg");
    QVERIFY(QDir().mkpath(target));
    onModal([](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        QVERIFY(dialog);
        QMetaObject::invokeMethod(dialog, "done", Qt::QueuedConnection, Q_ARG(int, QDialog::Accepted));
    });
    QString error;
    // A separate timer is needed because onModal would catch the file dialog first; this one
    // ignores any modal that is not a QMessageBox and keeps polling until the error box appears.
    auto* watch = new QTimer(this);
    watch->setInterval(20);
    connect(watch, &QTimer::timeout, this, [watch, &error] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            watch->stop();
            watch->deleteLater();
            error = box->windowTitle() + QLatin1Char('|') + box->text();
            box->close();
        }
    });
    watch->start();
    button("btnExport")->click();
    QTRY_VERIFY(error.startsWith(QStringLiteral("Error|")));
    QVERIFY(error.contains(QStringLiteral("CompositeImage.jpg")));
    // A failed write adds no history entry and leaves the blocking directory in place.
    QCOMPARE(added.count(), 0);
    QCOMPARE(hub->imageHistoryCount(), before);
    QVERIFY(QFileInfo(target).isDir());
}

QTEST_MAIN(TestJingShenForm)
#include "tst_jingshenform.moc"
