#include "CaptureDevices.h"
#include "CustomSplitter.h"
#include "Globals.h"
#include "LiveWindow.h"
#include "MainWidget.h"
#include "MainWindow.h"
#include "MessagePassing.h"
#include "SettingsFile.h"
#include "TestDataFolder.h"
#include "TestGroup.h"
#include "UVCCamera.h"

#include <QAbstractButton>
#include <QDir>
#include <QFrame>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitterHandle>
#include <QStandardPaths>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <memory>

// The whole window on a real X server at three screen sizes: every side panel
// shows whole (no button cut off, no horizontal scroll bar), and restoring the
// window size after the small window gives back the layout of a start; the
// composition pages leave the picture area the room the other pages leave it,
// maximised and in the small window, in every language, and each opens at
// the top of the pane.
// main() runs this program once per size under Xvfb.
class TestWindowLayout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void panelsShowWholeAndRestoreKeepsTheLayout();
    void compositionPagesKeepTheWindowsLayout();

private:
    void checkPanelsWhole(MainWidget* main, const QString& page);
    void checkButtonsReachable(MainWidget* main, const QString& page);
    void shot(const QString& name);

    std::unique_ptr<TestDataFolder> m_base;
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

QWidget* part(MainWidget* main, const char* name)
{
    return main->findChild<QWidget*>(QLatin1String(name));
}

// The side pane's scroll area; the photo column's panel uses the same names.
QScrollArea* sideArea(MainWidget* main)
{
    return part(main, "widgetLeftGrid")->findChild<QScrollArea*>(QStringLiteral("scrollArea"));
}

// Shows a page of the side pane (a tab of the composition page first) and
// waits until the pane has fitted its panels to its width.
void showPage(MainWidget* main, const char* button, const char* tab = nullptr)
{
    if (tab)
        main->findChild<QToolButton*>(QLatin1String(tab))->click();
    main->findChild<QToolButton*>(QLatin1String(button))->click();
    QWidget* content = sideArea(main)->widget();
    QTRY_VERIFY(std::all_of(content->children().cbegin(), content->children().cend(), [content](QObject* o) {
        auto* w = qobject_cast<QWidget*>(o);
        return !w || !w->isVisible() || w->width() == content->width();
    }));
    // The window settles in a few rounds of layout after a page change.
    QTest::qWait(300);
}

} // namespace

void TestWindowLayout::initTestCase()
{
    m_base = std::make_unique<TestDataFolder>();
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
}

void TestWindowLayout::cleanupTestCase()
{
    UVCCamera::setCaptureFactory(nullptr);
    m_base.reset();
}

// Each case starts without the splitters another one stored.
void TestWindowLayout::init()
{
    m_folder = std::make_unique<TestDataFolder>();
    // The camera's 1080p mode keeps the sanitised run short.
    SettingsFile(QStringLiteral("./OtherSet.ini")).setValue(QStringLiteral("Resolution"), 1);
}

void TestWindowLayout::cleanup()
{
    MessagePassing::instance()->setLanguage(0);
    MessagePassing::instance()->setCamera(nullptr);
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

// Every visible button of the shown panels can be scrolled into the visible
// part of the side pane, and then lies whole inside it.
void TestWindowLayout::checkButtonsReachable(MainWidget* main, const QString& page)
{
    QScrollArea* area = sideArea(main);
    const QRect view = globalRect(area->viewport());
    for (QWidget* panel : area->widget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!panel->isVisible())
            continue;
        for (QAbstractButton* button : panel->findChildren<QAbstractButton*>()) {
            if (!button->isVisibleTo(panel))
                continue;
            area->ensureWidgetVisible(button, 0, 0);
            const QRect r = globalRect(button);
            QVERIFY2(view.contains(r),
                     qPrintable(QStringLiteral("%1: %2 \"%3\" at (%4, %5) %6 x %7 outside (%8, %9) %10 x %11")
                                    .arg(page, button->objectName(), button->text())
                                    .arg(r.x())
                                    .arg(r.y())
                                    .arg(r.width())
                                    .arg(r.height())
                                    .arg(view.x())
                                    .arg(view.y())
                                    .arg(view.width())
                                    .arg(view.height())));
        }
    }
    area->verticalScrollBar()->setValue(0);
}

void TestWindowLayout::panelsShowWholeAndRestoreKeepsTheLayout()
{
    MessagePassing::instance()->setIsCameraMode(true);
    MainWindow window;
    QVERIFY(openVirtualCamera(window));
    MainWidget* main = window.mainWidget();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    showPage(main, "btnDevice");
    checkPanelsWhole(main, QStringLiteral("device"));
    shot(QStringLiteral("device"));
    showPage(main, "btnArgs");
    checkPanelsWhole(main, QStringLiteral("camera"));
    showPage(main, "btnMeasure");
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

// The composition pages (stitching and the two fusion pages) take no more of
// the window than the other pages do: their preview box follows the pane and
// never widens it. Maximised and in the small window, in every language, the
// picture area is as wide as on the other pages, the photo column keeps its
// width, the pane's buttons can be reached, and no splitter handle crosses
// the pane's tabs; each page opens at the top of the pane, however far the
// page before was scrolled; and a window made small on such a page shrinks
// the pane too.
void TestWindowLayout::compositionPagesKeepTheWindowsLayout()
{
    MessagePassing* hub = MessagePassing::instance();
    hub->setIsCameraMode(true);
    MainWindow window;
    QVERIFY(openVirtualCamera(window));
    MainWidget* main = window.mainWidget();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    QWidget* picture = part(main, "widget_center");
    QWidget* pane = part(main, "widget_Center_Left");
    QWidget* photos = part(main, "widgetRight");
    const QList<QWidget*> tabs{part(main, "btnPinJie"), part(main, "btnRongHe"), part(main, "btnRongHeHigh")};
    QSplitterHandle* handle = main->findChild<CustomSplitter*>(QStringLiteral("splitterLeft"))->handle(1);
    const struct
    {
        const char* button;
        const char* name;
    } others[] = {{"btnDevice", "camera"}, {"btnArgs", "parameters"}, {"btnMeasure", "measure"},
                  {"btnLine", "lines"},    {"btnSet", "settings"}};
    const struct
    {
        const char* tab;
        const char* name;
    } compositions[] = {{"btnPinJie", "stitch"}, {"btnRongHe", "mono fusion"}, {"btnRongHeHigh", "meta fusion"}};
    const char* const languages[] = {"zh", "en", "tw"};

    for (const bool small : {false, true}) {
        if (small) {
            // Made small on a composition page: the pane must shrink with the window.
            showPage(main, "btnComposite", "btnRongHeHigh");
            main->findChild<QToolButton*>(QStringLiteral("btnSmall"))->click();
            QTRY_VERIFY(window.width() < screen.width());
        } else {
            QCOMPARE(window.size(), screen);
        }
        for (int language = 0; language < 3; ++language) {
            hub->setLanguage(language);
            const QString where = QStringLiteral("%1 x %2 %3 %4")
                                      .arg(window.width())
                                      .arg(window.height())
                                      .arg(QLatin1String(small ? "small" : "maximised"), QLatin1String(languages[language]));
            // The room the other pages leave the picture. Their texts make
            // them differ by up to 15 % (English in the small window); a page
            // whose preview took over the pane leaves the picture half of it.
            int narrowest = window.width();
            for (const auto& other : others) {
                showPage(main, other.button);
                narrowest = qMin(narrowest, picture->width());
            }
            for (const auto& page : compositions) {
                // Left scrolled down on the page before: the page opens at its top.
                QScrollBar* scroll = sideArea(main)->verticalScrollBar();
                scroll->setValue(scroll->maximum());
                showPage(main, "btnComposite", page.tab);
                const QString name = where + QLatin1Char(' ') + QLatin1String(page.name);
                qInfo().noquote() << name << "picture area" << picture->width() << "(other pages" << narrowest
                                  << ") side pane" << pane->width();
                QVERIFY2(picture->width() >= narrowest * 85 / 100,
                         qPrintable(QStringLiteral("%1: picture area %2 wide, %3 on the other pages")
                                        .arg(name)
                                        .arg(picture->width())
                                        .arg(narrowest)));
                QVERIFY2(globalRect(pane).right() < globalRect(picture).left()
                             && pane->width() < window.width() / 2,
                         qPrintable(QStringLiteral("%1: side pane %2 wide in a window %3 wide")
                                        .arg(name)
                                        .arg(pane->width())
                                        .arg(window.width())));
                // The preview box follows the pane, 16:9, and never widens it:
                // without the box the pane is as wide.
                QWidget* shown = nullptr;
                for (QWidget* w : sideArea(main)->widget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
                    if (w->isVisible())
                        shown = w;
                QVERIFY(shown);
                auto* content = shown->findChild<QWidget*>(QStringLiteral("widgetContent"));
                QVERIFY(content);
                QWidget* first = content->findChild<QWidget*>(QStringLiteral("widget"), Qt::FindDirectChildrenOnly);
                QVERIFY(first);
                QVERIFY2(globalRect(sideArea(main)->viewport()).contains(globalRect(first)),
                         qPrintable(QStringLiteral("%1: opens scrolled down by %2").arg(name).arg(scroll->value())));
                auto* preview = shown->findChild<QFrame*>(QStringLiteral("frame"));
                QVERIFY(preview);
                QVERIFY2(globalRect(sideArea(main)->viewport()).contains(globalRect(preview)),
                         qPrintable(name + QStringLiteral(": preview box outside the pane")));
                QVERIFY2(preview->width() > 0 && qAbs(preview->height() - preview->width() * 9 / 16) <= 1,
                         qPrintable(name + QStringLiteral(": preview box not 16:9")));
                if (language == 1)
                    shot(QStringLiteral("%1_%2").arg(QLatin1String(small ? "small" : "maximised"),
                                                      QString::fromLatin1(page.tab)));
                const int paneWidth = pane->width();
                const QSize box = preview->size();
                preview->hide();
                QTest::qWait(300);
                QCOMPARE(pane->width(), paneWidth);
                preview->show();
                QTRY_COMPARE(preview->size(), box);
                QCOMPARE(pane->width(), paneWidth);
                QVERIFY2(photos->isVisible() && photos->width() >= photos->minimumWidth()
                             && globalRect(photos).right() <= globalRect(main).right(),
                         qPrintable(name + QStringLiteral(": photo column cut")));
                for (QWidget* tab : tabs)
                    QVERIFY2(!globalRect(tab).intersects(globalRect(handle))
                                 && globalRect(pane).contains(globalRect(tab)),
                             qPrintable(QStringLiteral("%1: tab %2 crossed or cut").arg(name, tab->objectName())));
                checkPanelsWhole(main, name);
                checkButtonsReachable(main, name);
            }
        }
    }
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
        // As the program starts: without the window system's OpenGL.
        useRasterOnly();
        int failed = 0;
        for (const char* size : {"1366x768", "1920x1080", "3840x2160"}) {
            QStringList args{QStringLiteral("-a"), QStringLiteral("-s"),
                             QStringLiteral("-screen 0 %1x24").arg(QLatin1String(size))};
            args << testSelfCommand(argv[0]);
            for (int i = 1; i < argc; ++i)
                args << QString::fromLocal8Bit(argv[i]);
            QProcess run;
            run.setProcessChannelMode(QProcess::ForwardedChannels);
            run.start(xvfb, args);
            // No limit of its own: ctest's bounds the three runs together.
            if (!run.waitForFinished(-1) || run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0)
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
