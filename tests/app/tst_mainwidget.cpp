/*
 * Tests the main widget on its own by looking up its children by object name and checking sizes,
 * texts, pictures, visibility and the layout file. Each test builds a fresh widget through make(),
 * which sets the global size index before construction. Language, camera and view mode live in the
 * MessagePassing singleton, and g_nResolutionType is a global, so init and cleanup put back
 * language 0, no camera and index 10 between tests. Timing matters: the layout file is read
 * kStartDelayMs after construction and the rate label is refreshed every kSecondMs, so tests
 * either wait past those timers with waitPastTimers or poll with QTRY.
 */
#include "BaseCamera.h"
#include "CustomSplitter.h"
#include "Globals.h"
#include "MainWidget.h"
#include "MessagePassing.h"
#include "MyWidget.h"
#include "TestDataFolder.h"
#include "TimerFence.h"

#include <QFile>
#include <QLabel>
#include <QScrollBar>
#include <QSettings>
#include <QSlider>
#include <QToolButton>
#include <QtTest>

#include <memory>

// The main widget on its own (no main window below it): form, scaling,
// languages, layout file, title bar and status strip.
class TestMainWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Drops the run-wide folder only after every test function and its cleanup have run.
    void cleanupTestCase() { m_base.reset(); }
    void init();
    void cleanup();

    void formHasItsWidgets();
    void scalesToSizeIndex_data();
    void scalesToSizeIndex();
    void languageSwitchChangesTexts_data();
    void languageSwitchChangesTexts();
    void toolButtonsShowPictureOfLanguage();
    void splittersRestoredFromLayoutFile();
    void layoutFileDefaultsWhenMissingOrCorrupt_data();
    void layoutFileDefaultsWhenMissingOrCorrupt();
    void handleReleaseSavesAllThree();
    void titleBarDragMovesTheWindow();
    void doubleClickInTitleBarOnlyGoesFullScreen();
    void statusStripFollowsViewMode();
    void frameRateShownWithOneDecimal();
    void hoverTextBoxCentredOnPoint();

private:
    // Builds a 1600x900 widget at the given size index; the default of 10 matches what init and
    // cleanup restore.
    std::unique_ptr<MainWidget> make(int sizeIndex = 10);
    // Recursive lookup by object name and type; gives null when the name or the type does not
    // match.
    template<typename T>
    T* child(QWidget* w, const char* name)
    {
        return w->findChild<T*>(QLatin1String(name));
    }

    // Lives for the whole run.
    std::unique_ptr<TestDataFolder> m_base;
    // Made fresh in init and dropped in cleanup, one per test function.
    std::unique_ptr<TestDataFolder> m_folder;
};

namespace {
// The main widget reads its layout file this long after it is made, and
// shows the frame rate again once a second.
constexpr int kStartDelayMs = 30;
// Waiting past this lets at least one rate refresh run.
constexpr int kSecondMs = 1000;

// A camera that reports a fixed frame rate.
class RateCamera : public BaseCamera
{
public:
    // A fixed 25 makes the one-decimal label text exactly "25.0" in frameRateShownWithOneDecimal.
    float getFps() override { return 25.0f; }
};
} // namespace

void TestMainWidget::initTestCase()
{
    m_base = std::make_unique<TestDataFolder>();
    // Creates the hub once, before the first widget is built.
    MessagePassing::instance();
}

void TestMainWidget::init()
{
    m_folder = std::make_unique<TestDataFolder>();
    // Reset every test, because make() and some tests change the global size index.
    g_nResolutionType = 10;
    // Tests switch the language on the shared hub, so each test starts again from language 0.
    MessagePassing::instance()->setLanguage(0);
}

void TestMainWidget::cleanup()
{
    // Cleared first, so the hub does not keep pointing at a camera that lived on a test's stack.
    MessagePassing::instance()->setCamera(nullptr);
    g_nResolutionType = 10;
    m_folder.reset();
}

std::unique_ptr<MainWidget> TestMainWidget::make(int sizeIndex)
{
    // Must be set before construction, because the widget reads the global while it builds its
    // form, as scalesToSizeIndex relies on.
    g_nResolutionType = sizeIndex;
    auto w = std::make_unique<MainWidget>();
    w->resize(1600, 900);
    return w;
}

void TestMainWidget::formHasItsWidgets()
{
    auto w = make();
    QCOMPARE(w->objectName(), QStringLiteral("MianWidget"));
    // Pairs of object name and class name. Because inherits() also accepts subclasses, a row
    // naming QWidget passes for any widget class.
    const char* rows[][2] = {
        {"widget_root", "QWidget"},       {"widget_top", "QWidget"},         {"labLogo", "QLabel"},
        {"label", "QLabel"},              {"btnInfo", "QToolButton"},        {"btnMin", "QToolButton"},
        {"btnBig", "QToolButton"},        {"btnSmall", "QToolButton"},       {"btnFullScreen", "QToolButton"},
        {"btnClose", "QToolButton"},      {"splitterLeft", "CustomSplitter"}, {"splitterRight", "CustomSplitter"},
        {"splitterCenter", "CustomSplitter"}, {"widgetLeftGrid", "QWidget"}, {"widgetBtn", "QWidget"},
        {"btnDevice", "QToolButton"},     {"btnSet", "QToolButton"},         {"widgetTab", "QWidget"},
        {"btnPinJie", "QToolButton"},     {"btnRongHeHigh", "QToolButton"},  {"scrollArea", "QScrollArea"},
        {"scrollContent", "QWidget"},     {"widgetTop", "QWidget"},          {"widget_center", "MyWidget"},
        {"scrollBarV", "QScrollBar"},     {"scrollBarH", "QScrollBar"},      {"widgetBottomGrid", "QWidget"},
        {"widgetRightGrid", "QWidget"},   {"widget_down", "QWidget"},        {"labRateName", "QLabel"},
        {"labRate", "QLabel"},            {"widgetCamBar", "QWidget"},       {"slider", "QSlider"},
        {"sliderEditImg", "QSlider"},     {"btnSacleOKEditImg", "QToolButton"}, {"labScale", "QLabel"},
        {"labGongSi", "QLabel"},
    };
    for (const auto& r : rows) {
        QWidget* found = w->findChild<QWidget*>(QLatin1String(r[0]));
        // The object name is used as the failure message, so a missing widget or one of the wrong
        // class is named in the output.
        QVERIFY2(found && found->inherits(r[1]), r[0]);
    }
    QCOMPARE(child<QLabel>(w.get(), "label")->text(), QStringLiteral("ZELTORA"));
    QVERIFY(child<QLabel>(w.get(), "labGongSi")->text().isEmpty());
    QVERIFY(!child<QLabel>(w.get(), "labLogo")->pixmap()->isNull());
}

void TestMainWidget::scalesToSizeIndex_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("titleHeight");
    QTest::addColumn<int>("statusHeight");
    QTest::addColumn<int>("columnWidth");
    QTest::addColumn<int>("toolButton");
    QTest::addColumn<QRect>("closeButton");
    // The values grow linearly with n: the title bar is 4n high, the status strip 3n, and the
    // column and tool buttons are 9n wide. The close button's rectangle is the n=10 one scaled by
    // n/10 and rounded to the nearest pixel: at 12, 132*1.2=158.4 gives 158 and 23*1.2=27.6 gives
    // 28.
    QTest::newRow("10") << 10 << 40 << 30 << 90 << 90 << QRect(132, 9, 23, 23);
    QTest::newRow("12") << 12 << 48 << 36 << 108 << 108 << QRect(158, 11, 28, 28);
    QTest::newRow("14") << 14 << 56 << 42 << 126 << 126 << QRect(185, 13, 32, 32);
    QTest::newRow("20") << 20 << 80 << 60 << 180 << 180 << QRect(264, 18, 46, 46);
}

void TestMainWidget::scalesToSizeIndex()
{
    QFETCH(int, n);
    QFETCH(int, titleHeight);
    QFETCH(int, statusHeight);
    QFETCH(int, columnWidth);
    QFETCH(int, toolButton);
    QFETCH(QRect, closeButton);
    auto w = make(n);
    QCOMPARE(child<QWidget>(w.get(), "widget_top")->maximumHeight(), titleHeight);
    // Equal minimum and maximum heights pin the title bar to exactly 4n.
    QCOMPARE(child<QWidget>(w.get(), "widget_top")->minimumHeight(), titleHeight);
    QCOMPARE(child<QWidget>(w.get(), "widget_down")->maximumHeight(), statusHeight);
    QCOMPARE(child<QWidget>(w.get(), "widgetBtn")->maximumWidth(), columnWidth);
    // These buttons show only an icon: there is no text, and the square icon is as wide as the
    // column.
    for (const char* name : {"btnDevice", "btnArgs", "btnMeasure", "btnComposite", "btnLine", "btnSet"}) {
        auto* b = child<QToolButton>(w.get(), name);
        QCOMPARE(b->minimumSize(), QSize(toolButton, toolButton));
        QCOMPARE(b->iconSize(), QSize(toolButton, toolButton));
        QVERIFY(b->text().isEmpty());
    }
    QCOMPARE(child<QWidget>(w.get(), "btnClose")->geometry(), closeButton);
    // The side-panel area's own; the photo column's panel has one too.
    QCOMPARE(child<QWidget>(child<QWidget>(w.get(), "widgetLeftGrid"), "scrollContent")->minimumWidth(),
             int(n * 274 * 0.1));
    // Every picture the frame names exists at this size index.
    for (const QString& pic : {QStringLiteral(":/res/top_%1.png"), QStringLiteral(":/res/bottom_%1.png"),
                               QStringLiteral(":/res/logoIcon_%1.png"), QStringLiteral(":/res/btnAdd_%1.png"),
                               QStringLiteral(":/res/btnSub_%1.png"), QStringLiteral(":/res/MainWindow/btnMin_%1.png"),
                               QStringLiteral(":/res/MainWindow/btnFullScreen_%1.png"),
                               QStringLiteral(":/res/MainWindow/btnClose_%1.png"),
                               QStringLiteral(":/res/MainWindow/btnInfo_%1.png"),
                               QStringLiteral(":/res/MainWindow/btnBig_%1.png"),
                               QStringLiteral(":/res/MainWindow/btnSmall_%1.png")})
        QVERIFY2(!QPixmap(pic.arg(n)).isNull(), qPrintable(pic.arg(n)));
    QVERIFY(!child<QToolButton>(w.get(), "btnScaleAdd")->icon().isNull());
    QVERIFY(child<QToolButton>(w.get(), "btnScaleAdd")->text().isEmpty());
}

void TestMainWidget::languageSwitchChangesTexts_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("fit");
    QTest::addColumn<QString>("scaling");
    QTest::addColumn<QString>("stitch");
    QTest::addColumn<QString>("mono");
    QTest::addColumn<QString>("meta");
    // One row per language index, 0 to 2, with the expected texts of the status strip, the fit
    // buttons and the fusion buttons.
    QTest::newRow("simplified") << 0 << "帧率:" << "窗口自适应" << "窗口缩放比例:" << "大图拼接" << "单筒融合" << "金相融合";
    QTest::newRow("english") << 1 << "FrameRate:" << "Auto Size" << "Scaling:" << "Stitch" << "Mono Fusion" << "Meta Fusion";
    QTest::newRow("traditional") << 2 << "幀率" << "窗口自適應" << "窗口縮放比例:" << "大圖拼接" << "單筒融合" << "金相融合";
}

void TestMainWidget::languageSwitchChangesTexts()
{
    QFETCH(int, language);
    QFETCH(QString, rate);
    QFETCH(QString, fit);
    QFETCH(QString, scaling);
    QFETCH(QString, stitch);
    QFETCH(QString, mono);
    QFETCH(QString, meta);
    auto w = make();
    // Start from another language, so that the switch has to change the texts.
    MessagePassing::instance()->setLanguage((language + 1) % 3);
    // For example, language 2 first switches to 0 and then back to 2.
    MessagePassing::instance()->setLanguage(language);
    QCOMPARE(child<QLabel>(w.get(), "labRateName")->text(), rate);
    QCOMPARE(child<QToolButton>(w.get(), "btnSacleOK")->text(), fit);
    QCOMPARE(child<QToolButton>(w.get(), "btnSacleOKEditImg")->text(), fit);
    QCOMPARE(child<QLabel>(w.get(), "labScaleName")->text(), scaling);
    QCOMPARE(child<QToolButton>(w.get(), "btnPinJie")->text(), stitch);
    QCOMPARE(child<QToolButton>(w.get(), "btnRongHe")->text(), mono);
    QCOMPARE(child<QToolButton>(w.get(), "btnRongHeHigh")->text(), meta);
    QCOMPARE(child<QLabel>(w.get(), "labImagSizeName")->text(),
             (QStringList{"尺寸", "Size", "尺寸"}).at(language));
}

void TestMainWidget::toolButtonsShowPictureOfLanguage()
{
    // At index 12 the tool buttons are 9*12 = 108 pixels, so the 108x108 pixmaps below are taken
    // at the buttons' own size.
    auto w = make(12);
    auto* device = child<QToolButton>(w.get(), "btnDevice");
    MessagePassing::instance()->setLanguage(1);
    const QImage english = device->icon().pixmap(108, 108).toImage();
    MessagePassing::instance()->setLanguage(2);
    const QImage traditional = device->icon().pixmap(108, 108).toImage();
    QVERIFY(!english.isNull() && !traditional.isNull());
    QVERIFY(english != traditional);
    // The picture file's suffix is the language index: traditional is 2, so the icon is
    // btnDevice_2.png.
    QCOMPARE(traditional, QIcon(QStringLiteral(":/res/btnDevice_2.png")).pixmap(108, 108).toImage());
}

void TestMainWidget::splittersRestoredFromLayoutFile()
{
    QByteArray left, right, centre;
    QList<int> leftSizes, centreSizes;
    {
        auto w = make();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        auto* s = child<CustomSplitter>(w.get(), "splitterLeft");
        // Without this wait the save below would write nothing, as handleReleaseSavesAllThree
        // shows for releases before the start-up delay.
        QVERIFY(waitPastTimers(kStartDelayMs)); // the start-up delay has run
        s->setSizes({500, 1100});
        child<CustomSplitter>(w.get(), "splitterCenter")->setSizes({300, 500});
        // Emitting the splitter's save signal directly stands in for a handle release and writes
        // all three states.
        emit s->saveDataSIGNAL();
        leftSizes = s->sizes();
        centreSizes = child<CustomSplitter>(w.get(), "splitterCenter")->sizes();
        // The states are captured inside the scope while the widget is still alive. The widget is
        // destroyed when the scope ends, so the second widget can only restore from the file.
        left = s->saveState();
        right = child<CustomSplitter>(w.get(), "splitterRight")->saveState();
        centre = child<CustomSplitter>(w.get(), "splitterCenter")->saveState();
    }
    // The file keeps one key per splitter, named after the splitter's object name.
    QSettings file(QStringLiteral("./MainWidget.ini"), QSettings::IniFormat);
    QCOMPARE(file.value("splitterLeft").toByteArray(), left);
    QCOMPARE(file.value("splitterRight").toByteArray(), right);
    QCOMPARE(file.value("splitterCenter").toByteArray(), centre);

    auto w = make();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // Restored to within the rounding of the splitter's own layout.
    QTRY_VERIFY(qAbs(child<CustomSplitter>(w.get(), "splitterLeft")->sizes().value(0) - leftSizes.value(0)) <= 2);
    QVERIFY(qAbs(child<CustomSplitter>(w.get(), "splitterCenter")->sizes().value(0) - centreSizes.value(0)) <= 2);
    // Makes sure the comparison above could not pass just by both widgets keeping their default
    // sizes.
    QVERIFY(leftSizes.value(0) > 400); // far from the default share
}

void TestMainWidget::layoutFileDefaultsWhenMissingOrCorrupt_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("leftRestored");
    // Empty content writes no file at all, because the test skips the write when the content is
    // empty.
    QTest::newRow("no file") << QByteArray() << false;
    QTest::newRow("garbage text") << QByteArray("\x01\x02 not an ini [[[\n=\n") << false;
    // The file has a right splitter but no splitterLeft key.
    QTest::newRow("only right and centre") << QByteArray("[General]\nsplitterRight=@ByteArray(\\0\\0\\0\\xff)\n") << false;
    // All three keys are present, but their bytes are not states that QSplitter::restoreState can
    // use.
    QTest::newRow("bad state bytes")
        << QByteArray("[General]\nsplitterLeft=@ByteArray(xyz)\nsplitterRight=@ByteArray(\\xff)\nsplitterCenter=junk\n")
        << true;
}

void TestMainWidget::layoutFileDefaultsWhenMissingOrCorrupt()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, leftRestored);
    Q_UNUSED(leftRestored);
    if (!content.isEmpty())
        QVERIFY(m_folder->write(QStringLiteral("MainWidget.ini"), content));
    auto w = make();
    auto* left = child<CustomSplitter>(w.get(), "splitterLeft");
    auto* centre = child<CustomSplitter>(w.get(), "splitterCenter");
    // Read before showing and before the file is read, so that any change made by the restore
    // shows up in the comparison below.
    const int handle = centre->handleWidth();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QVERIFY(waitPastTimers(kStartDelayMs)); // the file has been read
    // The form's splitters survive: orientation and handle width as built, all
    // panes still there and visible.
    QCOMPARE(left->orientation(), Qt::Horizontal);
    QCOMPARE(centre->orientation(), Qt::Vertical);
    QCOMPARE(centre->handleWidth(), handle);
    QCOMPARE(left->count(), 2);
    QVERIFY(left->sizes().value(1) > 0);
    // A bad state must not collapse a pane to zero.
    QVERIFY(centre->sizes().value(0) > 0);
}

void TestMainWidget::handleReleaseSavesAllThree()
{
    auto w = make();
    auto* centre = child<CustomSplitter>(w.get(), "splitterCenter");
    // In a QSplitter handle 0 is always hidden, so handle 1 is the first real handle, the one
    // between the two panes.
    QSplitterHandle* handle = centre->handle(1);
    // Before the start-up delay a release saves nothing: its timer cannot have
    // run, however long getting here took, as no event loop has run since.
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(2, 2));
    QVERIFY(!QFile::exists(QStringLiteral("./MainWidget.ini")));
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // Pressing and releasing at the same point leaves the sizes as they were, so only the save is
    // tested.
    auto pressAndRelease = [handle] {
        QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(2, 2));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(2, 2));
    };
    // Once the delay has passed, a release saves.
    QTRY_VERIFY((pressAndRelease(), QFile::exists(QStringLiteral("./MainWidget.ini"))));
    // The spy is set up only after the file exists, so it counts exactly the one release that
    // follows.
    QSignalSpy saved(centre, &CustomSplitter::saveDataSIGNAL);
    pressAndRelease();
    QCOMPARE(saved.count(), 1);
    QSettings file(QStringLiteral("./MainWidget.ini"), QSettings::IniFormat);
    // Exactly one key per splitter and nothing else.
    QCOMPARE(file.childKeys().size(), 3);
    QCOMPARE(file.value("splitterCenter").toByteArray(), centre->saveState());
}

void TestMainWidget::titleBarDragMovesTheWindow()
{
    // A plain top-level window with the widget inside it, so the test can check that the drag
    // moves the parent window and not the widget.
    QWidget window;
    window.resize(1600, 900);
    window.move(100, 100);
    g_nResolutionType = 10;
    // Owned by the window and deleted with it, so make() and its unique_ptr are not used here.
    auto* w = new MainWidget(&window);
    w->setGeometry(window.rect());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QPoint start = window.pos();
    QWidget* top = child<QWidget>(w, "widget_top");
    QTest::mousePress(top, Qt::LeftButton, {}, QPoint(400, 10));
    // A move with the left button held, built by hand and sent straight to the title bar.
    QMouseEvent move(QEvent::MouseMove, QPointF(430, 25), top->mapToGlobal(QPoint(430, 25)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(top, &move);
    QTest::mouseRelease(top, Qt::LeftButton, {}, QPoint(430, 25));
    // The pointer moved from (400, 10) to (430, 25), so the window should move by (30, 15).
    QTRY_COMPARE(window.pos(), start + QPoint(30, 15));
    QCOMPARE(w->pos(), QPoint(0, 0));

    // A press elsewhere does not drag.
    const QPoint after = window.pos();
    QWidget* down = child<QWidget>(w, "widget_down");
    // The same gesture on the status strip must leave the window where it was.
    QTest::mousePress(down, Qt::LeftButton, {}, QPoint(400, 10));
    QMouseEvent move2(QEvent::MouseMove, QPointF(480, 40), down->mapToGlobal(QPoint(480, 40)), Qt::NoButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(down, &move2);
    QTest::mouseRelease(down, Qt::LeftButton, {}, QPoint(480, 40));
    QCOMPARE(window.pos(), after);
}

void TestMainWidget::doubleClickInTitleBarOnlyGoesFullScreen()
{
    auto w = make(12);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QSignalSpy full(child<QToolButton>(w.get(), "btnFullScreen"), &QToolButton::clicked);
    // At index 12 the title bar is 48 pixels high (4n), so a double-click at y 47 falls inside it
    // and one at y 49 falls below it.
    QTest::mouseDClick(w.get(), Qt::LeftButton, {}, QPoint(700, 47));
    QCOMPARE(full.count(), 1);
    QTest::mouseDClick(w.get(), Qt::LeftButton, {}, QPoint(700, 49));
    QCOMPARE(full.count(), 1);
}

void TestMainWidget::statusStripFollowsViewMode()
{
    auto w = make();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    const auto visible = [&](const char* name) { return child<QWidget>(w.get(), name)->isVisible(); };
    QVERIFY(visible("labRateName") && visible("labRate") && visible("labScale"));
    QVERIFY(!visible("labImagSizeName") && !visible("labImagSize") && !visible("labScaleEditImg"));
    // Visibility is checked without QTRY, so the mode switch must show and hide the labels at
    // once.
    MessagePassing::instance()->setIsCameraMode(false);
    QVERIFY(!visible("labRateName") && !visible("labRate") && !visible("labScale"));
    QVERIFY(visible("labImagSizeName") && visible("labImagSize") && visible("labScaleEditImg"));
    // Switched back because cleanup does not reset the view mode on the shared hub.
    MessagePassing::instance()->setIsCameraMode(true);
    QVERIFY(visible("labRateName") && !visible("labImagSize"));
}

void TestMainWidget::frameRateShownWithOneDecimal()
{
    auto w = make();
    auto* rate = child<QLabel>(w.get(), "labRate");
    // A full refresh period passes with no camera, and the label must keep its start text.
    QVERIFY(waitPastTimers(kSecondMs));
    QCOMPARE(rate->text(), QStringLiteral("0")); // no camera: unchanged
    RateCamera camera;
    MessagePassing::instance()->setCamera(&camera);
    // The timeout is longer than one refresh period, so at least one refresh reads the camera's
    // 25.
    QTRY_COMPARE_WITH_TIMEOUT(rate->text(), QStringLiteral("25.0"), 1500);
    // Removed before the stack camera goes out of scope.
    MessagePassing::instance()->setCamera(nullptr);
}

void TestMainWidget::hoverTextBoxCentredOnPoint()
{
    auto w = make();
    w->move(0, 0);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    const QString text = QStringLiteral("Snapshot");
    const QPoint global = w->mapToGlobal(QPoint(500, 300));
    // A global point is sent, and the label is expected to be placed around the matching local
    // point (500, 300).
    MessagePassing::instance()->emitBewriteTextUpdate(true, global, text);
    QLabel* tip = nullptr;
    // Only direct children are searched, and the tip is found by its text.
    for (QLabel* l : w->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
        if (l->text() == text)
            tip = l;
    QVERIFY(tip);
    const QFontMetrics fm(w->font());
    const QSize size(fm.horizontalAdvance(text) + 10, fm.height() + 5);
    QCOMPARE(tip->size(), size);
    // For example, a text 60 wide and 16 high gives a 70x21 box at (465, 290).
    QCOMPARE(tip->pos(), QPoint(500 - size.width() / 2, 300 - size.height() / 2));
    QVERIFY(tip->isVisible());
    // The same label is hidden, not deleted.
    MessagePassing::instance()->emitBewriteTextUpdate(false, global, text);
    QVERIFY(!tip->isVisible());
}

QTEST_MAIN(TestMainWidget)
#include "tst_mainwidget.moc"
