#include "CaptureDevices.h"
#include "CustomSplitter.h"
#include "Globals.h"
#include "LiveWindow.h"
#include "MainWidget.h"
#include "MainWindow.h"
#include "MessagePassing.h"
#include "SettingsFile.h"
#include "TestDataFolder.h"
#include "UVCCamera.h"

#include <QAbstractButton>
#include <QDir>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QtTest>

#include <cstdio>
#include <memory>

// The whole window on a real X server at three screen sizes: every side panel
// shows whole (no button cut off, no horizontal scroll bar), and restoring the
// window size after the small window gives back the layout of a start.
// main() runs this program once per size under Xvfb.
class TestWindowLayout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void panelsShowWholeAndRestoreKeepsTheLayout();

private:
    void checkPanelsWhole(MainWidget* main, const QString& page);
    void shot(const QString& name);

    std::unique_ptr<TestDataFolder> m_folder;
    QString m_strScreen;
};

namespace {

QRect globalRect(const QWidget* w)
{
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

QList<int> sizesOf(MainWidget* main, const char* name)
{
    return main->findChild<CustomSplitter*>(QLatin1String(name))->sizes();
}

} // namespace

void TestWindowLayout::initTestCase()
{
    m_folder = std::make_unique<TestDataFolder>();
    qputenv("ZELTORA_VIRTUAL_CAMERA", "Q71");
    MessagePassing::instance();
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    m_strScreen = QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height());
    // As main() does.
    const ResolutionChoice choice = resolutionForScreenWidth(screen.width());
    g_nResolutionType = choice.sizeIndex;
    QFont font = QApplication::font();
    font.setPixelSize(choice.fontPixelSize);
    QApplication::setFont(font);
    UVCCamera::setCaptureFactory(&createCaptureDevice);
    // The camera's 1080p mode keeps the sanitised run short.
    SettingsFile(QStringLiteral("./OtherSet.ini")).setValue(QStringLiteral("Resolution"), 1);
}

void TestWindowLayout::cleanupTestCase()
{
    MessagePassing::instance()->setCamera(nullptr);
    UVCCamera::setCaptureFactory(nullptr);
    m_folder.reset();
}

void TestWindowLayout::shot(const QString& name)
{
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    const QString path =
        QDir(QStringLiteral(ZELTORA_SHOT_DIR)).filePath(QStringLiteral("layout_%1_%2.png").arg(m_strScreen, name));
    QVERIFY(screen.save(path));
    qInfo() << "screenshot:" << path;
}

// Every visible button of the page's panels lies inside the visible part of the
// side pane, which scrolls only up and down.
void TestWindowLayout::checkPanelsWhole(MainWidget* main, const QString& page)
{
    // The side pane's own; the photo column's panel uses the same names.
    QWidget* side = main->findChild<QWidget*>(QStringLiteral("widgetLeftGrid"));
    QVERIFY(side);
    auto* area = side->findChild<QScrollArea*>(QStringLiteral("scrollArea"));
    QVERIFY(area);
    QVERIFY2(!area->horizontalScrollBar()->isVisible(), qPrintable(page + " scrolls sideways"));
    const QRect view = globalRect(area->viewport());
    QVERIFY2(view.right() <= globalRect(main).right(), qPrintable(page));
    auto* content = side->findChild<QWidget*>(QStringLiteral("scrollContent"));
    int panels = 0;
    for (QWidget* panel : content->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!panel->isVisible())
            continue;
        ++panels;
        QVERIFY2(globalRect(panel).left() >= view.left() && globalRect(panel).right() <= view.right(),
                 qPrintable(page + ": " + panel->metaObject()->className() + " is wider than the pane"));
        for (QAbstractButton* button : panel->findChildren<QAbstractButton*>()) {
            if (!button->isVisibleTo(panel) || button->width() < 2)
                continue;
            const QRect r = globalRect(button);
            QVERIFY2(r.left() >= view.left() && r.right() <= view.right(),
                     qPrintable(QStringLiteral("%1: %2 \"%3\" at %4..%5 outside %6..%7")
                                    .arg(page, button->objectName(), button->text())
                                    .arg(r.left())
                                    .arg(r.right())
                                    .arg(view.left())
                                    .arg(view.right())));
        }
    }
    QVERIFY2(panels > 0, qPrintable(page));
}

void TestWindowLayout::panelsShowWholeAndRestoreKeepsTheLayout()
{
    MessagePassing::instance()->setIsCameraMode(true);
    MainWindow window;
    QVERIFY(openVirtualCamera(window));
    MainWidget* main = window.mainWidget();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    auto page = [main](const char* button) {
        main->findChild<QToolButton*>(QLatin1String(button))->click();
        QTest::qWait(300); // the pane places its panels after a short delay of its own
    };
    page("btnDevice");
    checkPanelsWhole(main, QStringLiteral("device"));
    shot(QStringLiteral("device"));
    page("btnArgs");
    checkPanelsWhole(main, QStringLiteral("camera"));
    page("btnMeasure");
    checkPanelsWhole(main, QStringLiteral("measure"));
    shot(QStringLiteral("measure"));

    const QList<int> left = sizesOf(main, "splitterLeft");
    const QList<int> right = sizesOf(main, "splitterRight");
    const QList<int> centre = sizesOf(main, "splitterCenter");
    QWidget* grid = main->findChild<QWidget*>(QStringLiteral("widgetLeftGrid"));
    QWidget* bottomGrid = main->findChild<QWidget*>(QStringLiteral("widgetBottomGrid"));
    const QSize gridSize = grid->size();
    const QSize bottomSize = bottomGrid->size();

    // Small window, then its size restored.
    main->findChild<QToolButton*>(QStringLiteral("btnSmall"))->click();
    QTRY_VERIFY(window.width() < QGuiApplication::primaryScreen()->geometry().width());
    QTest::qWait(300);
    main->findChild<QToolButton*>(QStringLiteral("btnBig"))->click();
    QTRY_COMPARE(window.size(), QGuiApplication::primaryScreen()->availableGeometry().size());
    QTRY_COMPARE(sizesOf(main, "splitterLeft"), left);
    QTRY_COMPARE(sizesOf(main, "splitterRight"), right);
    QTRY_COMPARE(sizesOf(main, "splitterCenter"), centre);
    QTRY_COMPARE(grid->size(), gridSize);
    QTRY_COMPARE(bottomGrid->size(), bottomSize);
    QCOMPARE(grid->size(), main->findChild<QWidget*>(QStringLiteral("widget_Center_Left"))->size());
    QCOMPARE(bottomGrid->size(), main->findChild<QWidget*>(QStringLiteral("widget_bottom"))->size());
    QTest::qWait(300);
    checkPanelsWhole(main, QStringLiteral("measure after restore"));
    shot(QStringLiteral("restored"));
}

// Runs itself under Xvfb once per screen size when no X display is there.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") || qgetenv("QT_QPA_PLATFORM") == "offscreen") {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
        if (xvfb.isEmpty()) {
            std::printf("SKIP: no X display and no xvfb-run\n");
            return 0;
        }
        qputenv("QT_QPA_PLATFORM", "xcb");
        int failed = 0;
        for (const char* size : {"1366x768", "1920x1080", "3840x2160"}) {
            QStringList args{QStringLiteral("-a"), QStringLiteral("-s"),
                             QStringLiteral("-screen 0 %1x24").arg(QLatin1String(size)),
                             QString::fromLocal8Bit(argv[0])};
            for (int i = 1; i < argc; ++i)
                args << QString::fromLocal8Bit(argv[i]);
            QProcess run;
            run.setProcessChannelMode(QProcess::ForwardedChannels);
            run.start(xvfb, args);
            if (!run.waitForFinished(240000) || run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0)
                ++failed;
        }
        return failed;
    }
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestWindowLayout test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowlayout.moc"
