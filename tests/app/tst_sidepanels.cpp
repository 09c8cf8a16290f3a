/*
 * Drives a whole main window with the virtual camera and checks the side panels of the tool
 * column: which panels each tool button shows, in what order and at what height, and how the
 * composite tabs switch between the stitching, fusion and high fusion forms. Each test gets a
 * fresh window from the fixture, and init waits for the device panel. Camera panels appear only
 * after openCamera, so most tests call it first. startMode enters a composition mode. The mode
 * tests then follow the frame form as it moves into the mode's preview frame and back to the
 * picture widget.
 */
#include "CaptureDevices.h"
#include "PinJieForm.h"
#include "FrameForm.h"
#include "JingShenForm.h"
#include "JingShenFormHigh.h"
#include "Globals.h"
#include "CrossLineSetWidget.h"
#include "LineForm.h"
#include "LiveWindow.h"
#include "ScaleSet.h"
#include "CameraSet.h"
#include "CameraTimeSet.h"
#include "ImageReceiveForm.h"
#include "OtherSet.h"
#include "VideoSet.h"
#include "TestDataFolder.h"
#include "TimerFence.h"
#include "UVCCamera.h"
#include "XlsSet.h"
#include "deviceForm.h"

#include <QGraphicsView>
#include <QPushButton>
#include <QScrollArea>

#include <QSettings>

#include <memory>

namespace {
// The main widget zooms this long after the slider moved.
constexpr int kZoomDelayMs = 100;
} // namespace

// The tool column's panel groups, the camera panels built at the first
// camera, and the three composition modes entering and leaving, with the
// virtual Q71 in a whole main window.
class TestSidePanels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void toolButtonsWaitForCamera();
    void cameraPanelsBuiltOnce();
    void groupsStackTheirPanels_data();
    void groupsStackTheirPanels();
    void compositeShowsFormOfChosenTab();
    void modeEntersAndLeaves_data();
    void modeEntersAndLeaves();
    void stitchingReturnsPictureAfterResolution();
    void letterboxInPreviewFrame();

private:
    // findChild searches every descendant of the main widget, so the first widget with this name
    // and type wins; it returns null when none matches.
    template<typename T>
    T* child(const char* name) const
    {
        return m_window->mainWidget()->findChild<T*>(QLatin1String(name));
    }
    // The side-panel area's own; the photo column's panel reuses the names.
    QWidget* sideArea() const { return child<QWidget>("widgetLeftGrid"); }
    // The container the side panels are parented to. Callers dereference the result without a
    // check, so the side area and its content must already exist.
    QWidget* scroll() const { return sideArea()->findChild<QWidget*>(QStringLiteral("scrollContent")); }
    template<typename T>
    T* panel() const
    {
        // Matches by type among direct children only, so a widget of the same class nested inside
        // a panel never counts. It returns null until the panel is built, which the tests use to
        // show that a panel was not created.
        return scroll()->findChild<T*>(QString(), Qt::FindDirectChildrenOnly);
    }
    // The shown direct children of the content, ordered top to bottom, so they can be compared to
    // an expected stacking order.
    QList<QWidget*> visiblePanels() const;
    void openCamera() { QVERIFY(openVirtualCamera(*m_window)); }
    // Starts the mode of the tab and waits until its view fills the centre.
    QWidget* startMode(const char* tab);
    // What a form's start and leave buttons do.
    static void startForm(QWidget* form);
    // Mono fusion is left through its close button; the stitching and high fusion forms are left
    // through btnCloseClick directly.
    static void leaveForm(QWidget* form);
    // Each composition form keeps its own view, and the cast picks the accessor. The stitching
    // form is the fallback case.
    static QGraphicsView* viewOf(QWidget* form);
    // The preview frame of a form. The frame form is reparented into it while that form's mode
    // runs.
    static QWidget* frameOf(QWidget* form);

    // Makes the windows and owns the data folder that cleanup drops.
    LiveWindowFixture m_live;
    // One window per test function, created in init and destroyed in cleanup.
    std::unique_ptr<MainWindow> m_window;
};

// Top offset of the first panel in most groups; the measure group starts at 0 instead.
const int kMargin = 5;

void TestSidePanels::initTestCase()
{
    m_live.initCase();
}

void TestSidePanels::cleanupTestCase()
{
    m_live.cleanupCase();
}

void TestSidePanels::init()
{
    m_window = m_live.newWindow();
    QTRY_VERIFY(m_window->mainWidget()->isVisible());
    // The device panel is the one panel present before any camera opens, so its existence shows
    // the side area is built.
    QTRY_VERIFY(panel<deviceForm>());
}

void TestSidePanels::cleanup()
{
    // The hub is a singleton that outlives the window, so its camera is cleared first and the next
    // test starts with none.
    MessagePassing::instance()->setCamera(nullptr);
    m_window.reset();
    // Dropped after the window that used it.
    m_live.m_folder.reset();
}

QList<QWidget*> TestSidePanels::visiblePanels() const
{
    QList<QWidget*> shown;
    for (QWidget* w : scroll()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (w->isVisible())
            shown << w;
    // Sorting by y makes the list follow the on-screen stacking rather than the order the panels
    // were created in.
    std::sort(shown.begin(), shown.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
    return shown;
}

void TestSidePanels::toolButtonsWaitForCamera()
{
    // With no camera open, the measure button changes nothing: its style stays the same, no
    // ScaleSet is made, and only the device panel shows.
    const QString before = child<QToolButton>("btnMeasure")->styleSheet();
    child<QToolButton>("btnMeasure")->click();
    QCOMPARE(child<QToolButton>("btnMeasure")->styleSheet(), before);
    QVERIFY(!panel<ScaleSet>());
    QCOMPARE(visiblePanels(), QList<QWidget*>{panel<deviceForm>()});
}

void TestSidePanels::cameraPanelsBuiltOnce()
{
    openCamera();
    // Opening the camera builds the settings panels hidden, and the cross-line panel hidden and
    // disabled.
    QVERIFY(panel<CameraSet>() && !panel<CameraSet>()->isVisible());
    QVERIFY(panel<VideoSet>() && panel<OtherSet>() && panel<ScaleSet>());
    QVERIFY(!panel<CrossLineSetWidget>()->isVisible() && !panel<CrossLineSetWidget>()->isEnabled());
    QVERIFY(child<QWidget>("itemLayer")->isVisible());
    const int before = scroll()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size();
    // A repeated build request adds nothing.
    emit panel<deviceForm>()->newCameraParaForm();
    QCOMPARE(scroll()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size(), before);
    // Exactly one parameter form exists after the repeated request.
    QCOMPARE(scroll()->findChildren<CameraParaForm*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
}

void TestSidePanels::groupsStackTheirPanels_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("classes");
    QTest::addColumn<int>("firstY");
    QTest::addColumn<bool>("tabs");
    // Each row gives a tool button, the panel classes expected from top to bottom, the y of the
    // first panel, and whether the composite tab strip shows.
    QTest::newRow("device") << "btnDevice" << QStringList{"deviceForm"} << kMargin << false;
    QTest::newRow("parameters") << "btnArgs" << QStringList{"CameraParaForm"} << kMargin << false;
    // The measure group is the one that starts at y 0 rather than at kMargin.
    QTest::newRow("measure") << "btnMeasure" << QStringList{"ScaleSet", "MeasureForm", "MeasureSet", "MarkForm"} << 0
                             << false;
    QTest::newRow("composite") << "btnComposite" << QStringList{"PinJieForm"} << kMargin << true;
    QTest::newRow("lines") << "btnLine" << QStringList{"LineForm", "CrossLineSetWidget"} << kMargin << false;
    QTest::newRow("settings USB") << "btnSet"
                                  << QStringList{"CameraSet", "CameraTimeSet", "VideoSet", "XlsSet", "OtherSet"}
                                  << kMargin << false;
}

void TestSidePanels::groupsStackTheirPanels()
{
    QFETCH(QString, button);
    QFETCH(QStringList, classes);
    QFETCH(int, firstY);
    QFETCH(bool, tabs);
    openCamera();
    auto* tool = m_window->mainWidget()->findChild<QToolButton*>(button);
    // Twice: the second click finds the panels the first one created.
    tool->click();
    tool->click();
    // The chosen button turns the lighter grey.
    QCOMPARE(tool->styleSheet(), QStringLiteral("background-color:rgb(163, 163, 163);"));
    // Checks some other button for the darker grey: btnSet when the row tests btnDevice, otherwise
    // btnDevice, so the check never lands on the chosen one.
    QCOMPARE(child<QToolButton>("btnDevice" == button ? "btnSet" : "btnDevice")->styleSheet(),
             QStringLiteral("background-color:rgb(100, 100, 100);"));
    QCOMPARE(child<QWidget>("widgetTab")->isVisible(), tabs);

    const QList<QWidget*> shown = visiblePanels();
    QStringList names;
    // Panels stack without gaps. Each starts where the one above ends: with kMargin 5 and heights
    // 100 and 60, the y values are 5 and 105.
    int y = firstY;
    int height = 0;
    for (QWidget* w : shown) {
        names << QString::fromLatin1(w->metaObject()->className());
        QCOMPARE(w->pos(), QPoint(0, y));
        y += w->height();
        height += w->height();
    }
    QCOMPARE(names, classes);
    // The image receive panel, if it was ever built, belongs to none of these groups.
    QVERIFY(!panel<ImageReceiveForm>() || !panel<ImageReceiveForm>()->isVisible());

    // Scrolls only when the group is taller than the area less its reserve.
    const int visible = int(sideArea()->findChild<QScrollArea*>(QStringLiteral("scrollArea"))->height() - 20.0f);
    // For example, an area 600 high gives a visible height of 580. A group 700 high sets the
    // minimum to 700 and scrolls; a group 400 high sets it to 580.
    QCOMPARE(scroll()->minimumHeight(), height > visible ? height : visible);
    // 10 ms later the panels take the area's width.
    QTRY_VERIFY(std::all_of(shown.begin(), shown.end(), [this](QWidget* w) { return w->width() == scroll()->width(); }));
}

void TestSidePanels::compositeShowsFormOfChosenTab()
{
    openCamera();
    // The composite group opens on the stitching tab.
    child<QToolButton>("btnComposite")->click();
    QVERIFY(panel<PinJieForm>()->isVisible());
    QCOMPARE(child<QToolButton>("btnPinJie")->styleSheet(), QStringLiteral("background-color:rgb(210, 210, 210);"));
    child<QToolButton>("btnRongHe")->click();
    // Switching the tab swaps the panel and moves the highlight to the chosen tab.
    QCOMPARE(visiblePanels(), QList<QWidget*>{panel<JingShenForm>()});
    QCOMPARE(child<QToolButton>("btnPinJie")->styleSheet(), QStringLiteral("background-color:rgb(119, 120, 122);"));
    QCOMPARE(child<QToolButton>("btnRongHe")->styleSheet(), QStringLiteral("background-color:rgb(210, 210, 210);"));
    child<QToolButton>("btnDevice")->click();
    child<QToolButton>("btnComposite")->click();
    // Leaving for another group and coming back keeps the last chosen tab, placed at the margin.
    QCOMPARE(visiblePanels(), QList<QWidget*>{panel<JingShenForm>()});
    QCOMPARE(panel<JingShenForm>()->pos(), QPoint(0, kMargin));
    // The high fusion form is made at its first tab click, once.
    child<QToolButton>("btnRongHeHigh")->click();
    child<QToolButton>("btnRongHeHigh")->click();
    QCOMPARE(scroll()->findChildren<JingShenFormHigh*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
    QCOMPARE(visiblePanels(), QList<QWidget*>{panel<JingShenFormHigh>()});
    child<QToolButton>("btnPinJie")->click();
    // The stitching tab brings its form back as the only panel shown.
    QCOMPARE(visiblePanels(), QList<QWidget*>{panel<PinJieForm>()});
}

void TestSidePanels::startForm(QWidget* form)
{
    // Each form's start control has its own name and widget type: a push button for mono fusion,
    // tool buttons for the other two. Any other widget is ignored.
    if (auto* fusion = qobject_cast<JingShenForm*>(form))
        fusion->findChild<QPushButton*>(QStringLiteral("btnStart"))->click();
    else if (auto* stitching = qobject_cast<PinJieForm*>(form))
        stitching->findChild<QToolButton*>(QStringLiteral("btnPlay"))->click();
    else if (auto* fusionHigh = qobject_cast<JingShenFormHigh*>(form))
        fusionHigh->findChild<QToolButton*>(QStringLiteral("btnStart"))->click();
}

void TestSidePanels::leaveForm(QWidget* form)
{
    if (auto* fusion = qobject_cast<JingShenForm*>(form))
        fusion->findChild<QPushButton*>(QStringLiteral("btnClose"))->click();
    else if (auto* stitching = qobject_cast<PinJieForm*>(form))
        stitching->btnCloseClick();
    else if (auto* fusionHigh = qobject_cast<JingShenFormHigh*>(form))
        fusionHigh->btnCloseClick();
}

QGraphicsView* TestSidePanels::viewOf(QWidget* form)
{
    if (auto* fusion = qobject_cast<JingShenForm*>(form))
        return fusion->graphicsView();
    if (auto* fusionHigh = qobject_cast<JingShenFormHigh*>(form))
        return fusionHigh->graphicsView();
    return qobject_cast<PinJieForm*>(form)->graphicsView();
}

QWidget* TestSidePanels::frameOf(QWidget* form)
{
    if (auto* fusion = qobject_cast<JingShenForm*>(form))
        return fusion->getFrame();
    if (auto* fusionHigh = qobject_cast<JingShenFormHigh*>(form))
        return fusionHigh->getFrame();
    return qobject_cast<PinJieForm*>(form)->getFrame();
}

// Returns null at the first step that fails, so the caller's QVERIFY reports the failure instead
// of a crash.
QWidget* TestSidePanels::startMode(const char* tab)
{
    child<QToolButton>("btnComposite")->click();
    child<QToolButton>(tab)->click();
    // value(0) gives null when no panel is shown.
    QWidget* form = visiblePanels().value(0);
    if (!form)
        return nullptr;
    // Pressed once the panel has its place and width, as the operator would.
    if (!QTest::qWaitFor([&] { return form->width() == scroll()->width(); }, 3000))
        return nullptr;
    startForm(form);
    QWidget* centre = child<QWidget>("widget_center");
    QGraphicsView* view = viewOf(form);
    // Waits up to 3 s for the form's view to move into the centre widget, show, and cover it
    // exactly.
    if (!QTest::qWaitFor([&] {
            return view->parentWidget() == centre && view->isVisible()
                   && view->geometry() == QRect(QPoint(0, 0), centre->size());
        }, 3000))
        return nullptr;
    return form;
}

void TestSidePanels::modeEntersAndLeaves_data()
{
    QTest::addColumn<QString>("tab");
    QTest::newRow("mono fusion") << "btnRongHe";
    QTest::newRow("high fusion") << "btnRongHeHigh";
    QTest::newRow("stitching") << "btnPinJie";
}

void TestSidePanels::modeEntersAndLeaves()
{
    QFETCH(QString, tab);
    openCamera();
    // Holds the Latin-1 bytes while startMode uses the const char* taken from them.
    const QByteArray tabName = tab.toLatin1();
    QWidget* form = startMode(tabName.constData());
    QVERIFY(form);
    FrameForm* picture = m_window->frameForm();
    // While a mode runs, the picture lives in the form's preview frame.
    QCOMPARE(picture->parentWidget(), frameOf(form));
    QVERIFY(picture->isVisible());
    QVERIFY(!child<QWidget>("itemLayer")->isVisible());
    // The surrounding panes hide while the mode runs.
    for (const char* name : {"widgetRight", "widget_bottom", "widgetTop", "widgetH", "widgetV"})
        QVERIFY2(!child<QWidget>(name)->isVisible(), name);
    QVERIFY(!child<QWidget>("btnFullScreen")->isEnabled());
    QVERIFY(!child<QWidget>("widgetBtn")->isEnabled());
    // Only the tab of the running mode stays enabled.
    for (const char* other : {"btnPinJie", "btnRongHe", "btnRongHeHigh"})
        QCOMPARE(child<QWidget>(other)->isEnabled(), tab == QLatin1String(other));

    // The wheel moves the live slider but the preview keeps its size.
    const QSize preview = picture->size();
    MessagePassing::instance()->emitWheelEventAdd(QPoint(3, 3));
    // Waits past the zoom delay, so any zoom the wheel scheduled would already have resized the
    // preview.
    QVERIFY(waitPastTimers(kZoomDelayMs));
    QCOMPARE(picture->size(), preview);

    leaveForm(form);

    QTRY_VERIFY(child<QWidget>("btnFullScreen")->isEnabled());
    // Leaving returns the picture to the picture widget.
    QCOMPARE(picture->parentWidget(), m_window->pictureWidget());
    QVERIFY(picture->isVisible());
    QVERIFY(child<QWidget>("itemLayer")->isVisible());
    // The view goes back inside its form.
    QVERIFY(form->isAncestorOf(viewOf(form)));
    QVERIFY(child<QWidget>("widgetBtn")->isEnabled());
    for (const char* name : {"widgetRight", "widget_bottom", "widgetTop", "widgetH", "widgetV"})
        QVERIFY2(child<QWidget>(name)->isVisible(), name);
    for (const char* name : {"btnPinJie", "btnRongHe", "btnRongHeHigh"})
        QVERIFY2(child<QWidget>(name)->isEnabled(), name);
    // Fitted at home with the overlay over it again.
    BaseCamera* camera = MessagePassing::instance()->camera();
    // The slider returns to the camera's zoom index, and the picture fits inside the picture
    // widget with the overlay over it.
    QTRY_COMPARE(child<QSlider>("slider")->value(), camera->getZoomIndex());
    QTRY_VERIFY(QRect(QPoint(0, 0), m_window->pictureWidget()->size()).contains(picture->geometry()));
    QTRY_COMPARE(child<QWidget>("itemLayer")->geometry(), picture->geometry());
}

void TestSidePanels::stitchingReturnsPictureAfterResolution()
{
    openCamera();
    auto* form = qobject_cast<PinJieForm*>(startMode("btnPinJie"));
    QVERIFY(form);
    MessagePassing* hub = MessagePassing::instance();
    // The spies are connected before the close, so no emission is missed.
    QSignalSpy returnAsked(hub, &MessagePassing::changeFenBianLv1080pReturnSIGNAL);
    QSignalSpy returned(hub, &MessagePassing::changeFenBianLv1080pReturnFinishSIGNAL);
    form->btnCloseClick();
    // Closing the stitching mode asks once for the return to 1080p.
    QCOMPARE(returnAsked.count(), 1);
    // Until the resolution is back the picture stays hidden at home.
    QCOMPARE(m_window->frameForm()->parentWidget(), m_window->pictureWidget());
    QVERIFY(!m_window->frameForm()->isVisible());
    QVERIFY(!child<QWidget>("btnFullScreen")->isEnabled());
    // The finish signal shows the picture again and re-enables full screen.
    QTRY_COMPARE(returned.count(), 1);
    QVERIFY(m_window->frameForm()->isVisible());
    QVERIFY(child<QWidget>("btnFullScreen")->isEnabled());
}

void TestSidePanels::letterboxInPreviewFrame()
{
    openCamera();
    child<QToolButton>("btnComposite")->click();
    auto* form = panel<PinJieForm>();
    QVERIFY(QTest::qWaitFor([&] { return form->width() == scroll()->width(); }, 3000));
    startForm(form);
    FrameForm* picture = m_window->frameForm();
    QTRY_COMPARE(picture->parentWidget(), form->getFrame());
    const QSize frame = MessagePassing::instance()->camera()->getFrameSize();
    // The virtual Q71 is expected at 1920 x 1080 here.
    QCOMPARE(frame, QSize(1920, 1080));
    // Letterboxed into the preview frame as it stands: the side pane may still
    // widen to its page once the page has been laid out, and the picture follows.
    const auto letterbox = [&] {
        const QSize preview = form->getFrame()->size();
        // For example, a 960 x 720 frame gives s = min(0.5, 0.667) = 0.5. The picture is then 960
        // x 540, placed at (0, 90).
        const float s = qMin(float(preview.width()) / frame.width(), float(preview.height()) / frame.height());
        const QSize size(int(frame.width() * s), int(frame.height() * s));
        return QRect(QPoint((preview.width() - size.width()) / 2, (preview.height() - size.height()) / 2), size);
    };
    // Retried because letterbox() reads the frame size again on each try, following the pane as it
    // widens.
    QTRY_COMPARE(picture->geometry(), letterbox());
    QVERIFY(picture->width() > 0);
    form->btnCloseClick();
    // After the close the picture shows again.
    QTRY_VERIFY(picture->isVisible());
}

QTEST_MAIN(TestSidePanels)
#include "tst_sidepanels.moc"
