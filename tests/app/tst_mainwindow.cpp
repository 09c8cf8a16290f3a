/*
 * Tests MainWindow's camera detection from device names, its restart requests when a camera is
 * unplugged and plugged back in, its window structure, and how it drops the camera on close or on
 * destruction. detectCameras is static and is called with plain string lists. The other tests
 * build a real window, wait with QTRY for what it sets up after construction, and read the outcome
 * from the MessagePassing hub. The ZELTORA_VIRTUAL_CAMERA variable is set only by tests that need
 * a detected camera, and init and cleanup unset it. Cleanup also puts the language back to 0,
 * because languageFromSettings changes it on the shared hub.
 */
#include "BaseCamera.h"
#include "DeviceWatch.h"
#include "FrameForm.h"
#include "Globals.h"
#include "MainWidget.h"
#include "MainWindow.h"
#include "MessagePassing.h"
#include "MyWidget.h"
#include "TestDataFolder.h"
#include "UsbIdTable.h"

#include <QComboBox>
#include <QToolButton>
#include <QWindow>
#include <QSplitter>
#include <QtTest>

#include <memory>

// The main window: detection by the USB id table, restart on re-plug, and the
// one top-level window carrying the main widget over the picture area.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { m_base.reset(); }
    void init();
    void cleanup();

    void detection_data();
    void detection();
    void replugAsksForRestart_data();
    void replugAsksForRestart();
    void oneWindowWithChooserAndPictureUnderCentre();
    void closeButtonPausesAndDropsCamera_data();
    void closeButtonPausesAndDropsCamera();
    void destroyedWindowTakesItsCamera_data();
    void destroyedWindowTakesItsCamera();
    void languageFromSettings_data();
    void languageFromSettings();

private:
    std::unique_ptr<TestDataFolder> m_base;
    std::unique_ptr<TestDataFolder> m_folder;
};

namespace {
// Counts pause() calls, so the close test can see whether the window paused the current camera.
class PauseCountingCamera : public BaseCamera
{
public:
    void pause() override { ++m_nPauses; }
    int m_nPauses = 0;
};

QString deviceName(const QString& designation)
{
    // Builds a device name that carries the USB id of the given designation, in the form "Cam (usb
    // <id>) /dev/video0".
    return QStringLiteral("Cam (usb %1) /dev/video0").arg(usbIdForDesignation(designation));
}
} // namespace

void TestMainWindow::initTestCase()
{
    m_base = std::make_unique<TestDataFolder>();
    MessagePassing::instance();
}

void TestMainWindow::init()
{
    m_folder = std::make_unique<TestDataFolder>();
    g_nResolutionType = 10;
    qunsetenv("ZELTORA_VIRTUAL_CAMERA");
}

void TestMainWindow::cleanup()
{
    qunsetenv("ZELTORA_VIRTUAL_CAMERA");
    // languageFromSettings leaves the hub at the language its row loaded.
    MessagePassing::instance()->setLanguage(0);
    m_folder.reset();
}

void TestMainWindow::detection_data()
{
    QTest::addColumn<QStringList>("devices");
    QTest::addColumn<QStringList>("names");
    // The found names and, for each one, its position in the input list.
    QTest::addColumn<QList<int>>("indexes");
    QTest::newRow("none") << QStringList{} << QStringList{} << QList<int>{};
    // The index is 1 because it counts positions in the input list, not in the output.
    QTest::newRow("unknown left out") << QStringList{"Webcam (usb vid_0000&pid_0000)", deviceName("Q57")}
                                      << QStringList{"Q57"} << QList<int>{1};
    // "Other" at position 1 is skipped, and the indexes keep the input positions 0 and 2.
    QTest::newRow("two in listing order") << QStringList{deviceName("Q43"), "Other", deviceName("Q31")}
                                          << QStringList{"Q43", "Q31"} << QList<int>{0, 2};
    QTest::newRow("same model twice") << QStringList{deviceName("Q71"), deviceName("Q71")}
                                      << QStringList{"Q71", "Q71"} << QList<int>{0, 1};
    // Q71LZ's id comes first in the name, but Q31 is reported, so the result follows the order of
    // rows in the id table and not the order in the string.
    QTest::newRow("two ids in one name: earlier row")
        << QStringList{QStringLiteral("x %1 %2").arg(usbIdForDesignation("Q71LZ"), usbIdForDesignation("Q31"))}
        << QStringList{"Q31"} << QList<int>{0};
    // An upper-cased name matches no id, so the comparison is case-sensitive.
    QTest::newRow("other letter case not listed") << QStringList{deviceName("Q57").toUpper()} << QStringList{}
                                                  << QList<int>{};
}

void TestMainWindow::detection()
{
    QFETCH(QStringList, devices);
    QFETCH(QStringList, names);
    QFETCH(QList<int>, indexes);
    QStringList gotNames;
    QList<int> gotIndexes;
    MainWindow::detectCameras(devices, &gotNames, &gotIndexes);
    QCOMPARE(gotNames, names);
    QCOMPARE(gotIndexes, indexes);
}

void TestMainWindow::replugAsksForRestart_data()
{
    // Each path carries a camera's USB id; the other path's id matches no camera.
    const QString a = QStringLiteral("usb#%1#1-2").arg(usbIdForDesignation("Q71"));
    const QString b = QStringLiteral("usb#%1#1-3").arg(usbIdForDesignation("Q43"));
    const QString other = QStringLiteral("usb#vid_0000&pid_0000#1-4");
    QTest::addColumn<QStringList>("events"); // "-path" removal, "+path" arrival
    QTest::addColumn<int>("restarts");
    QTest::newRow("same camera back") << QStringList{"-" + a, "+" + a} << 1;
    // B coming back on its own asks for nothing while A is still out.
    QTest::newRow("A, B out, B back") << QStringList{"-" + a, "-" + b, "+" + b} << 0;
    QTest::newRow("A, B out, B then A back") << QStringList{"-" + a, "-" + b, "+" + b, "+" + a} << 1;
    QTest::newRow("unknown device") << QStringList{"-" + other, "+" + other} << 0;
    // An upper-cased path is still tracked on removal, and its upper-cased return asks for a
    // restart.
    QTest::newRow("removal ignores case") << QStringList{"-" + a.toUpper(), "+" + a.toUpper()} << 1;
    // A lower-case return does not count as the return of an upper-cased removal.
    QTest::newRow("arrival compares case") << QStringList{"-" + a.toUpper(), "+" + a} << 0;
    // The second arrival adds no further restart.
    QTest::newRow("back twice restarts once") << QStringList{"-" + a, "+" + a, "+" + a} << 1;
}

void TestMainWindow::replugAsksForRestart()
{
    QFETCH(QStringList, events);
    QFETCH(int, restarts);
    MainWindow window;
    // The watcher may still be null just after construction, so the test waits until the window
    // has made it.
    QTRY_VERIFY(window.deviceWatch());
    QSignalSpy spy(MessagePassing::instance(), &MessagePassing::restartCameraSIGNAL);
    for (const QString& e : events) {
        // Strips the leading sign to leave the device path.
        const QString path = e.mid(1);
        if (e.startsWith(QLatin1Char('-')))
            window.deviceWatch()->deviceRemoved(path);
        else
            window.deviceWatch()->deviceArrived(path);
    }
    QCOMPARE(spy.count(), restarts);
}

void TestMainWindow::oneWindowWithChooserAndPictureUnderCentre()
{
    // Makes the chooser list the virtual camera.
    qputenv("ZELTORA_VIRTUAL_CAMERA", "Q71");
    MainWindow window;
    QCOMPARE(window.windowTitle(), QStringLiteral("ZELTORA"));
    QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
    MainWidget* main = window.mainWidget();
    QVERIFY(main);
    QCOMPARE(main->parentWidget(), &window);
    QVERIFY(!main->isWindow());
    QCOMPARE(window.frameForm()->parentWidget(), window.pictureWidget());
    // The application object routes wheel events over the frame by this name.
    QVERIFY(window.windowHandle());
    QCOMPARE(window.windowHandle()->objectName(), QStringLiteral("MianWidgetWindow"));

    // After detection the frame shows itself with the chooser listing the
    // virtual camera.
    QTRY_VERIFY(main->isVisible());
    QTRY_VERIFY(window.isVisible());
    auto* combo = main->findChild<QComboBox*>(QStringLiteral("comboBox"));
    QVERIFY(combo);
    QCOMPARE(combo->itemText(0), QStringLiteral("Q71"));
    QCOMPARE(main->geometry(), window.rect());
    QVERIFY(main->findChild<QWidget*>(QStringLiteral("itemLayer")));
    QVERIFY(main->findChild<QWidget*>(QStringLiteral("IconWidget")));
    // Only the main window is visible as a top-level window; the frame adds no window of its own.
    int topLevels = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        topLevels += w->isVisible() ? 1 : 0;
    QCOMPARE(topLevels, 1);

    // The picture widget lies exactly under the see-through centre, also
    // after a splitter moved.
    auto* centre = main->findChild<MyWidget*>(QStringLiteral("widget_center"));
    const auto underCentre = [&] {
        return window.pictureWidget()->geometry() == QRect(centre->positionInRoot(), centre->size());
    };
    QTRY_VERIFY(underCentre());
    auto* left = main->findChild<QSplitter*>(QStringLiteral("splitterLeft"));
    const QList<int> sizes = left->sizes();
    // Moves the left splitter by 120 pixels, and the picture must follow the centre to its new
    // place.
    left->setSizes({sizes.value(0) + 120, sizes.value(1) - 120});
    QTRY_VERIFY(underCentre());
    QCOMPARE(window.pictureWidget()->x(), centre->positionInRoot().x());
}

void TestMainWindow::closeButtonPausesAndDropsCamera_data()
{
    QTest::addColumn<bool>("withCamera");
    QTest::newRow("camera current") << true;
    QTest::newRow("no camera") << false;
}

void TestMainWindow::closeButtonPausesAndDropsCamera()
{
    QFETCH(bool, withCamera);
    // Declared before the window, so the window is destroyed first and the camera is still alive
    // while that happens.
    PauseCountingCamera camera;
    MainWindow window;
    QTRY_VERIFY(window.mainWidget()->isVisible());
    if (withCamera)
        MessagePassing::instance()->setCamera(&camera);
    window.mainWidget()->findChild<QToolButton*>(QStringLiteral("btnClose"))->click();
    QVERIFY(!window.isVisible());
    QVERIFY(!MessagePassing::instance()->camera());
    // pause() is called only when a camera is current.
    QCOMPARE(camera.m_nPauses, withCamera ? 1 : 0);
}

void TestMainWindow::destroyedWindowTakesItsCamera_data()
{
    QTest::addColumn<bool>("ownCurrent");
    QTest::newRow("its camera current") << true;
    QTest::newRow("another camera current") << false;
}

// A window destroyed without its close button (a failed start, a test) takes
// its camera along: the hub must not hand the dead camera to the next window,
// whose layout timers ask for it.
void TestMainWindow::destroyedWindowTakesItsCamera()
{
    QFETCH(bool, ownCurrent);
    qputenv("ZELTORA_VIRTUAL_CAMERA", "Q71");
    MessagePassing* hub = MessagePassing::instance();
    PauseCountingCamera other;
    {
        MainWindow window;
        QTRY_VERIFY(window.mainWidget()->isVisible());
        // Owned by the picture area, as the chooser creates cameras.
        auto* own = new BaseCamera(window.frameForm());
        hub->setCamera(ownCurrent ? own : &other);
    }
    // The hub drops its camera only if that camera belonged to the destroyed window; a camera from
    // elsewhere stays set.
    QCOMPARE(hub->camera(), ownCurrent ? nullptr : &other);
    // Cleared, so the next window starts without any camera.
    hub->setCamera(nullptr);

    MainWindow next;
    MainWidget* main = next.mainWidget();
    QTRY_VERIFY(main->isVisible());
    auto* centre = main->findChild<MyWidget*>(QStringLiteral("widget_center"));
    // The next window's layout has to settle with no camera on the hub.
    QTRY_COMPARE(next.pictureWidget()->geometry(), QRect(centre->positionInRoot(), centre->size()));
    QVERIFY(!hub->camera());
}

void TestMainWindow::languageFromSettings_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<int>("language");
    QTest::newRow("english") << QByteArray("[General]\nlanguage=1\n") << 1;
    QTest::newRow("traditional") << QByteArray("[General]\nlanguage=2\n") << 2;
    // Both a value out of range and a value that is not a number fall back to language 0.
    QTest::newRow("out of range") << QByteArray("[General]\nlanguage=7\n") << 0;
    QTest::newRow("not a number") << QByteArray("[General]\nlanguage=abc\n") << 0;
}

void TestMainWindow::languageFromSettings()
{
    QFETCH(QByteArray, ini);
    QFETCH(int, language);
    // Written before the window is built and checked right after construction, so the language
    // must be read during construction.
    QVERIFY(m_folder->write(QStringLiteral("OtherSet.ini"), ini));
    MainWindow window;
    QCOMPARE(MessagePassing::instance()->language(), language);
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
