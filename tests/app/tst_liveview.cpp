#include "BaseCamera.h"
#include "CaptureDevices.h"
#include "Globals.h"
#include "ImageConvert.h"
#include "MainWidget.h"
#include "MainWindow.h"
#include "MyWidget.h"
#include "MessagePassing.h"
#include "TestDataFolder.h"
#include "UVCCamera.h"
#include "XvfbRun.h"
#ifdef ZELTORA_PROGRAM
#include "XClick.h"
#endif

#include <QComboBox>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

struct SpecimenCounts
{
    int samples = 0;
    int light = 0;
    int dark = 0;
    int background = 0;
    QString text() const
    {
        return QStringLiteral("light %1 dark %2 background %3 of %4").arg(light).arg(dark).arg(background).arg(samples);
    }
    // A light target with dark grid lines and marks, not the empty
    // background nor a black picture.
    bool looksLikeSpecimen() const
    {
        return light > samples / 5 && dark > samples / 200 && dark < samples / 2 && background < samples / 2;
    }
};

SpecimenCounts countPixels(const QImage& screen, const QRect& area)
{
    SpecimenCounts c;
    for (int y = area.top() + 4; y < area.bottom() - 4; y += 3) {
        for (int x = area.left() + 4; x < area.right() - 4; x += 3) {
            const QRgb p = screen.pixel(x, y);
            const int g = qGray(p);
            ++c.samples;
            c.light += g > 200 ? 1 : 0;
            c.dark += g < 80 ? 1 : 0;
            c.background += (qRed(p) == 96 && qGreen(p) == 96 && qBlue(p) == 96) ? 1 : 0;
        }
    }
    return c;
}

QImage grabScreen()
{
    return convertedImage(QGuiApplication::primaryScreen()->grabWindow(0).toImage(), QImage::Format_RGB32);
}

// The virtual camera's first 4K frame, rendered once per process, on a
// loaded machine (and in the sanitizer build).
constexpr int kFirstFrameMs = 60000;

QRect globalRect(QWidget* w)
{
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

} // namespace

// The whole frame on a real X server (Xvfb): start-up detection lists the
// virtual Q71, Open shows its live specimen under the see-through centre, and
// the frame rate in the status strip moves. Once in this process, once in the
// program itself. Leaves screenshots behind.
class TestLiveView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void openShowsLiveSpecimen();
    void programOpensVirtualCamera();

private:
    std::unique_ptr<TestDataFolder> m_folder;
};

void TestLiveView::initTestCase()
{
    m_folder = std::make_unique<TestDataFolder>();
    qputenv("ZELTORA_VIRTUAL_CAMERA", "Q71");
    MessagePassing::instance();
    // As main() does: the layout depends on both.
    const ResolutionChoice choice = resolutionForScreenWidth(QGuiApplication::primaryScreen()->geometry().width());
    g_nResolutionType = choice.sizeIndex;
    QFont font = QApplication::font();
    font.setPixelSize(choice.fontPixelSize);
    QApplication::setFont(font);
    UVCCamera::setCaptureFactory(&createCaptureDevice);
}

void TestLiveView::cleanupTestCase()
{
    UVCCamera::setCaptureFactory(nullptr);
    m_folder.reset();
}

void TestLiveView::openShowsLiveSpecimen()
{
    MainWindow window;
    MainWidget* main = window.mainWidget();
    QTRY_VERIFY(main->isVisible() && window.isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* combo = main->findChild<QComboBox*>(QStringLiteral("comboBox"));
    QVERIFY(combo && combo->count() >= 1);
    combo->setCurrentIndex(combo->findText(QStringLiteral("Q71")));
    QVERIFY(combo->currentIndex() >= 0);

    auto* rate = main->findChild<QLabel*>(QStringLiteral("labRate"));
    QCOMPARE(rate->text(), QStringLiteral("0"));
    auto* chooser = main->findChild<QWidget*>(QStringLiteral("deviceForm"));
    QTest::mouseClick(chooser->findChild<QToolButton*>(QStringLiteral("btnOpen")), Qt::LeftButton);
    BaseCamera* camera = MessagePassing::instance()->camera();
    QVERIFY(camera);
    // The camera panels are asked for: the overlay shows over the picture.
    QTRY_VERIFY(main->findChild<QWidget*>(QStringLiteral("itemLayer"))->isVisible());

    // The first 4K frame is rendered by the virtual camera before it is sent,
    // which on a busy machine takes seconds.
    QWidget* picture = window.pictureWidget();
    QVERIFY(picture->width() > 200 && picture->height() > 200);
    QImage screen;
    SpecimenCounts counts;
    QTRY_VERIFY2_WITH_TIMEOUT((counts = countPixels(screen = grabScreen(), globalRect(picture))).looksLikeSpecimen(),
                              qPrintable(counts.text()), kFirstFrameMs);
    const QString shot = QDir(QStringLiteral(ZELTORA_SHOT_DIR)).filePath(QStringLiteral("liveview.png"));
    QVERIFY(screen.save(shot));

    // The rate label leaves 0 and shows the measured rate. At its 4K size the
    // Q71 reports 5 above what it measures, so "5.0" alone means no frame yet.
    QTRY_VERIFY_WITH_TIMEOUT(rate->text().toDouble() > 6.0, 10000);
    QVERIFY(rate->text().contains(QLatin1Char('.')));
    qInfo() << "screenshot:" << shot << "rate" << rate->text();
}

void TestLiveView::programOpensVirtualCamera()
{
#ifndef ZELTORA_PROGRAM
    QSKIP("built without Xlib");
#else
    // The program lays itself out exactly as this process does on the same
    // screen with the same settings: a window of our own shows where to click,
    // and what the Open button looks like there once it is laid out.
    QRect open, rate, picture;
    QImage openLook;
    {
        MainWindow probe;
        QTRY_VERIFY(probe.mainWidget()->isVisible() && probe.isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(&probe));
        MainWidget* main = probe.mainWidget();
        auto* chooser = main->findChild<QWidget*>(QStringLiteral("deviceForm"));
        QVERIFY(chooser && chooser->parentWidget());
        // Laid out: the side pane has fitted the chooser to its width, and the
        // picture lies under the see-through centre.
        auto* centre = main->findChild<MyWidget*>(QStringLiteral("widget_center"));
        QTRY_VERIFY(chooser->isVisible() && chooser->width() == chooser->parentWidget()->width()
                    && probe.pictureWidget()->geometry() == QRect(centre->positionInRoot(), centre->size()));
        open = globalRect(chooser->findChild<QToolButton*>(QStringLiteral("btnOpen")));
        rate = globalRect(main->findChild<QLabel*>(QStringLiteral("labRate")));
        picture = globalRect(probe.pictureWidget());
        // Painted and handed to the X server before the screen is read back.
        probe.repaint();
        openLook = grabScreen().copy(open);
    }
    QTest::qWait(200);

    TestDataFolder home;
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZELTORA_HOME"), home.path());
    env.insert(QStringLiteral("ZELTORA_VIRTUAL_CAMERA"), QStringLiteral("Q71"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::SeparateChannels);
    program.start(QStringLiteral(ZELTORA_PROGRAM), QStringList());
    QVERIFY(program.waitForStarted());

    unsigned long window = 0;
    QTRY_VERIFY_WITH_TIMEOUT((window = findTopLevelWindow("ZELTORA")) != 0, 10000);
    // Clicked once the program shows its Open button where the probe did (the
    // time allowed only a guard: a sanitised start on a busy machine is slow).
    QTRY_VERIFY_WITH_TIMEOUT(grabScreen().copy(open) == openLook, 60000);
    const QImage before = grabScreen();
    QVERIFY(clickInWindow(window, open.center().x(), open.center().y()));

    // The live picture and a moving frame-rate label.
    QImage after;
    SpecimenCounts counts;
    QTRY_VERIFY2_WITH_TIMEOUT((counts = countPixels(after = grabScreen(), picture)).looksLikeSpecimen(),
                              qPrintable(counts.text()), kFirstFrameMs);
    // The label is refreshed once a second.
    QTRY_VERIFY_WITH_TIMEOUT(grabScreen().copy(rate) != before.copy(rate), 5000);
    after = grabScreen();
    const QString shot = QDir(QStringLiteral(ZELTORA_SHOT_DIR)).filePath(QStringLiteral("liveview_program.png"));
    QVERIFY(after.save(shot));
    qInfo() << "screenshot:" << shot;
    QCOMPARE(program.state(), QProcess::Running);
    program.kill();
    program.waitForFinished();
    program.readAllStandardOutput();
    const QByteArray errors = program.readAllStandardError();
    // No X error at start (focus asked for a window not yet shown, and the like).
    QVERIFY2(!errors.contains("XCB error"), errors.constData());

    QVERIFY2(countPixels(after, picture).looksLikeSpecimen(), qPrintable(countPixels(after, picture).text()));
    QVERIFY2(!countPixels(before, picture).looksLikeSpecimen(), "the picture was there before Open");
    QVERIFY2(before.copy(rate) != after.copy(rate), "the frame-rate label did not change");
#endif
}

// Runs itself under Xvfb when no X display is there.
int main(int argc, char** argv)
{
    const int xvfbRun = rerunUnderXvfb(argc, argv);
    if (xvfbRun >= 0)
        return xvfbRun;
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestLiveView test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_liveview.moc"
