#include "BaseCamera.h"
#include "CaptureDevices.h"
#include "Globals.h"
#include "MainWidget.h"
#include "MainWindow.h"
#include "MessagePassing.h"
#include "TestDataFolder.h"
#include "UVCCamera.h"

#include <QComboBox>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QToolButton>
#include <QtTest>

#include <memory>

// The whole frame on a real X server (Xvfb): start-up detection lists the
// virtual Q71, Open shows its live specimen under the see-through centre, and
// the frame rate in the status strip moves. Leaves a screenshot behind.
class TestLiveView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void openShowsLiveSpecimen();

private:
    std::unique_ptr<TestDataFolder> m_folder;
};

void TestLiveView::initTestCase()
{
    m_folder = std::make_unique<TestDataFolder>();
    qputenv("ZELTORA_VIRTUAL_CAMERA", "Q71");
    MessagePassing::instance();
    g_nResolutionType = resolutionForScreenWidth(QGuiApplication::primaryScreen()->geometry().width()).sizeIndex;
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
    QTest::mouseClick(main->findChild<QToolButton*>(QStringLiteral("btnOpen")), Qt::LeftButton);
    BaseCamera* camera = MessagePassing::instance()->camera();
    QVERIFY(camera);
    // The camera panels are asked for: the overlay shows over the picture.
    QTRY_VERIFY(main->findChild<QWidget*>(QStringLiteral("itemLayer"))->isVisible());

    // The rate label leaves 0 and keeps being refreshed with the measured rate.
    QTRY_VERIFY_WITH_TIMEOUT(rate->text().toDouble() > 1.0, 5000);
    const QString first = rate->text();
    QTest::qWait(2200);
    QVERIFY(rate->text().toDouble() > 1.0);
    QVERIFY(rate->text().contains(QLatin1Char('.')));

    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    const QString shot = QDir(QStringLiteral(ZELTORA_SHOT_DIR)).filePath(QStringLiteral("liveview.png"));
    QVERIFY(screen.save(shot));
    qInfo() << "screenshot:" << shot << "rate" << first << "->" << rate->text();

    // The picture area under the centre shows the specimen (a light target
    // with dark grid lines and marks), not the empty background nor black.
    QWidget* picture = window.pictureWidget();
    const QRect area(picture->mapTo(&window, QPoint(0, 0)) + window.geometry().topLeft(), picture->size());
    QVERIFY(area.width() > 200 && area.height() > 200);
    int samples = 0, light = 0, dark = 0, background = 0;
    for (int y = area.top() + 4; y < area.bottom() - 4; y += 3) {
        for (int x = area.left() + 4; x < area.right() - 4; x += 3) {
            const QRgb c = screen.pixel(x, y);
            const int g = qGray(c);
            ++samples;
            light += g > 200 ? 1 : 0;
            dark += g < 80 ? 1 : 0;
            background += (qRed(c) == 96 && qGreen(c) == 96 && qBlue(c) == 96) ? 1 : 0;
        }
    }
    const QString counts = QStringLiteral("light %1 dark %2 background %3 of %4").arg(light).arg(dark).arg(background).arg(samples);
    QVERIFY2(light > samples / 5, qPrintable(counts));
    QVERIFY2(dark > samples / 200 && dark < samples / 2, qPrintable(counts));
    QVERIFY2(background < samples / 2, qPrintable(counts));

    MessagePassing::instance()->setCamera(nullptr);
}

// Runs itself under Xvfb when no X display is there.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") || qgetenv("QT_QPA_PLATFORM") == "offscreen") {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
        if (xvfb.isEmpty()) {
            std::printf("SKIP: no X display and no xvfb-run\n");
            return 0;
        }
        QStringList args{QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1920x1080x24"),
                         QString::fromLocal8Bit(argv[0])};
        for (int i = 1; i < argc; ++i)
            args << QString::fromLocal8Bit(argv[i]);
        qputenv("QT_QPA_PLATFORM", "xcb");
        QProcess run;
        run.setProcessChannelMode(QProcess::ForwardedChannels);
        run.start(xvfb, args);
        if (!run.waitForFinished(120000))
            return 1;
        return run.exitStatus() == QProcess::NormalExit ? run.exitCode() : 1;
    }
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestLiveView test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_liveview.moc"
