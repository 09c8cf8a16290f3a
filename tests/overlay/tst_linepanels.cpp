// The line settings panel and the cross-line editor against the real overlay
// layer with its rulers, through the hub only.
#include "BaseCamera.h"
#include "CrossLineOverlay.h"
#include "CrossLineSetWidget.h"
#include "Globals.h"
#include "ItemLayer.h"
#include "LineForm.h"
#include "MeasureModule.h"
#include "MessagePassing.h"
#include "RulerSettings.h"
#include "Rulers.h"
#include "TQMeasureSys.h"
#include "SettingsFile.h"
#include "TestDataFolder.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// The view is half the 1920x1080 picture that init gives the layer in each direction, so one view
// pixel covers two picture pixels. That ratio is why a 10-pixel mouse move becomes a 20-pixel line
// move in editorFollowsAPressAndADrag.
constexpr int kViewW = 960;
constexpr int kViewH = 540;

// A camera that only reports a fixed frame size. Handing it to the hub lets the editor take its
// position ranges from the frame: 1080 for a horizontal line and 1920 for a vertical one in
// editorLoadsWithoutEcho.
class FrameCamera : public BaseCamera
{
public:
    explicit FrameCamera(QSize size)
        : m_size(size)
    {
    }
    QSize getFrameSize() override { return m_size; }

private:
    QSize m_size;
};

// The global position is mapped from the widget point. sendEvent delivers the event synchronously,
// so the overlay's handler has finished before the next assertion runs. By Qt convention, button
// is the button that changed and held is the state after the event.
void sendMouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Sends a press, a move to the midpoint, a move to the end and a release, with the right button
// held through both moves. The midpoint uses QPoint division, which rounds: (30,0) to (80,40)
// passes through (55,20).
void rightDrag(QWidget* widget, QPoint from, QPoint to)
{
    sendMouse(widget, QEvent::MouseButtonPress, from, Qt::RightButton, Qt::RightButton);
    sendMouse(widget, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::RightButton);
    sendMouse(widget, QEvent::MouseMove, to, Qt::NoButton, Qt::RightButton);
    sendMouse(widget, QEvent::MouseButtonRelease, to, Qt::RightButton, Qt::NoButton);
}

// A file as it stands once the rulers' writer has caught up.
QVariant stored(const QString& file, const QString& key)
{
    // Without the flush, the read could see the file before the rulers' pending writes have
    // landed.
    RulerSettings::flushWrites();
    return SettingsFile(file).value(key);
}

// Looks a widget up by object name across all descendants. qFatal stops the whole run rather than
// failing one test, so a renamed widget shows up as an abort naming the missing object.
template<typename T>
T* child(QWidget* parent, const char* name)
{
    T* found = parent->findChild<T*>(QLatin1String(name));
    if (!found)
        qFatal("no %s", name);
    return found;
}

// Answers the Delete All box when it opens; records what it showed.
struct BoxAnswer
{
    // The window title, text and button captions of the box the lambda found, kept so the test can
    // compare them after the click returns.
    QString title;
    QString text;
    QStringList buttons;
    // Set only when a QMessageBox was the active modal widget when the timer fired. The test
    // asserts it, which catches a click that opened no box.
    bool seen = false;

    // Must be called before the click that opens the box, because that click blocks in the box's
    // own event loop. The zero-delay timer then fires inside that loop. The lambda captures this,
    // so the BoxAnswer has to outlive the click, which a local in the test does.
    void answerWith(int choice) // 0 first button, 1 second, 2 Escape
    {
        QTimer::singleShot(0, [this, choice] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            seen = true;
            title = box->windowTitle();
            text = box->text();
            // Captions are collected in the order box->buttons() returns them, and that same order
            // is what choice 0 and choice 1 index into.
            for (QAbstractButton* b : box->buttons())
                buttons << b->text();
            // Escape goes through the box's escape handling rather than a button, so this row
            // shows whether dismissing the box counts as cancelling.
            if (choice == 2)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->buttons().value(choice)->click();
        });
    }
};

} // namespace

// Each slot runs between init and cleanup, so every test gets a fresh data folder, picture widget,
// overlay layer and side panel. Language 1 is English, and the image is twice the view size.
class TestLinePanels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void storedSettingsApplyAtConstruction_data();
    void storedSettingsApplyAtConstruction();
    void countsFollowTheOverlay();
    void deleteAllAsksFirst_data();
    void deleteAllAsksFirst();
    void changeOfResolutionClearsTheLines();
    void centreCrossBoxesRestoredAfterOneSecond_data();
    void centreCrossBoxesRestoredAfterOneSecond();
    void centreCrossShownCentredAndLocked();
    void textsFollowTheLanguage();

    void editorLoadsWithoutEcho();
    void editorSendsEveryEditWithAllValues();
    void editorDeleteAndDatum();
    void editorFollowsAPressAndADrag();
    void scaleBarDraggedAndKept();

private:
    LineForm* newLineForm();
    CrossLineSetWidget* newEditor();
    // A static_cast, so it relies on installRulers having placed a CrossLineOverlay behind
    // CrossLines().
    CrossLineOverlay* overlay() const { return static_cast<CrossLineOverlay*>(m_pLayer->m_pMeasureSys->CrossLines()); }
    // The overlay point of a horizontal line's anchor.
    QPoint viewOf(const CrossLine* line) const { return worldToWidget(line->Anchor()); }

    // Holds the settings files the tests write, such as LineFormSet.ini. It is reset last in
    // cleanup, after every widget has gone.
    std::unique_ptr<TestDataFolder> m_pFolder;
    // Owns the ItemLayer through Qt parenting. Resetting it deletes the layer that m_pLayer points
    // at.
    std::unique_ptr<QWidget> m_pPicture;
    std::unique_ptr<QWidget> m_pSide;
    // Must outlive the hub's use of it, which is why cleanup detaches it from the hub before
    // destroying it.
    std::unique_ptr<FrameCamera> m_pCamera;
    // Not owned here: it is cleared in cleanup once the picture widget has deleted it, and
    // reassigned when scaleBarDraggedAndKept rebuilds the picture.
    ItemLayer* m_pLayer = nullptr;
};

void TestLinePanels::initTestCase()
{
    // Run once before the first test rather than per test.
    installFontSubstitutions();
}

void TestLinePanels::init()
{
    // Created before any widget, so the files the panels read at construction come from this
    // test's folder.
    m_pFolder = std::make_unique<TestDataFolder>();
    g_nResolutionType = 10;
    // Language 1 is English, as the English rows of deleteAllAsksFirst and the first texts in
    // textsFollowTheLanguage show.
    MessagePassing::instance()->setLanguage(1);
    m_pPicture = std::make_unique<QWidget>();
    m_pPicture->setFixedSize(kViewW, kViewH);
    m_pLayer = new ItemLayer(m_pPicture.get());
    m_pLayer->m_nLayerIndex = 0;
    // The rulers are installed before InitMeasureSys, so the CrossLines() object that overlay()
    // casts is the CrossLineOverlay.
    installRulers(m_pLayer->m_pMeasureSys);
    m_pLayer->InitMeasureSys();
    m_pLayer->SetCurScaleName(m_pLayer->m_pMeasureSys->GetLastScaleName());
    // The layer is sized and then given matching view and image sizes. The 1920x1080 image in a
    // 960x540 view sets the factor of two that the mouse tests depend on.
    m_pLayer->resize(kViewW, kViewH);
    m_pLayer->SetViewSize(QSize(kViewW, kViewH));
    m_pLayer->SetImageSize(QSize(1920, 1080));
    m_pPicture->show();
    // The window must be exposed before mouse events and geometry checks are meaningful. A failure
    // here aborts the test before its body runs.
    QVERIFY(QTest::qWaitForWindowExposed(m_pPicture.get()));
    m_pSide = std::make_unique<QWidget>();
    m_pSide->resize(300, 600);
    // The side widget hosts the line form and the editor. Both are its children, so they are
    // deleted when it is reset.
    m_pSide->show();
}

void TestLinePanels::cleanup()
{
    // The hub's camera pointer is cleared before m_pCamera is destroyed, so the hub is never left
    // holding a deleted camera.
    MessagePassing::instance()->setCamera(nullptr);
    m_pSide.reset();
    m_pPicture.reset();
    m_pCamera.reset();
    m_pLayer = nullptr;
    m_pFolder.reset();
}

LineForm* TestLinePanels::newLineForm()
{
    // Parented to the side widget, so cleanup deletes it. It is shown so that isEnabled and
    // isChecked reflect a live widget.
    auto* form = new LineForm(m_pSide.get());
    form->show();
    return form;
}

CrossLineSetWidget* TestLinePanels::newEditor()
{
    auto* editor = new CrossLineSetWidget(m_pSide.get());
    // Placed below the form so the two panels do not overlap on the side widget.
    editor->move(0, 200);
    // Starts disabled, so a test can see that loading a line through setCrossLineData is what
    // enables it.
    editor->setEnabled(false);
    editor->show();
    return editor;
}

void TestLinePanels::storedSettingsApplyAtConstruction_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("color");
    QTest::addColumn<bool>("visible");
    // With no file, the form falls back to colour 0 and visible lines. The last three rows show
    // that an index of 6 (the combo holds six colours), a negative index and non-numeric text all
    // fall back the same way. "maybe" for isHide also leaves the lines visible.
    QTest::newRow("none") << QByteArray() << 0 << true;
    QTest::newRow("green, hidden") << QByteArray("colorIndex=2\nisHide=true\n") << 2 << false;
    QTest::newRow("magenta") << QByteArray("colorIndex=5\nisHide=false\n") << 5 << true;
    QTest::newRow("black is not offered") << QByteArray("colorIndex=6\n") << 0 << true;
    QTest::newRow("negative") << QByteArray("colorIndex=-1\n") << 0 << true;
    QTest::newRow("not numbers") << QByteArray("colorIndex=blue\nisHide=maybe\n") << 0 << true;
}

void TestLinePanels::storedSettingsApplyAtConstruction()
{
    QFETCH(QByteArray, file);
    QFETCH(int, color);
    QFETCH(bool, visible);
    // The "[General]" header is QSettings' INI section for keys outside any group. The "none" row
    // writes no file at all.
    if (!file.isEmpty())
        QVERIFY(m_pFolder->write(QStringLiteral("LineFormSet.ini"), "[General]\n" + file));
    MessagePassing* hub = MessagePassing::instance();
    // The spies are attached before the form exists, so they count what its constructor emits:
    // exactly one colour, one visibility and one line-info signal.
    QSignalSpy colorSpy(hub, &MessagePassing::setLineColorSIGNAL);
    QSignalSpy visibleSpy(hub, &MessagePassing::setLineVisibleSIGNAL);
    QSignalSpy countSpy(hub, &MessagePassing::sendCrossLineInfoSIGNAL);
    LineForm* form = newLineForm();
    QCOMPARE(colorSpy.count(), 1);
    QCOMPARE(colorSpy.at(0).at(0).toInt(), color);
    QCOMPARE(visibleSpy.count(), 1);
    QCOMPARE(visibleSpy.at(0).at(0).toBool(), visible);
    QCOMPARE(countSpy.count(), 1);
    QCOMPARE(child<QComboBox>(form, "colorBox")->currentIndex(), color);
    QCOMPARE(child<QComboBox>(form, "colorBox")->count(), 6);
    QCOMPARE(child<QCheckBox>(form, "hideCheck")->isChecked(), !visible);
    // Restoring writes nothing back.
    RulerSettings::flushWrites();
    // The file exists afterwards only when the test wrote it. Applying stored settings at
    // construction never creates the file.
    QCOMPARE(QFile::exists(QStringLiteral("LineFormSet.ini")), !file.isEmpty());
    // The overlay took both.
    QCOMPARE(m_pLayer->m_pMeasureSys->m_bShowCrossLines, visible);
    // The colour index is looked up in g_colorTable. For example, the magenta row checks
    // g_colorTable[5].
    QCOMPARE(m_pLayer->m_pMeasureSys->GetLineColor(), g_colorTable[color]);
    QVERIFY(!child<QLabel>(form, "horizontalLabel")->pixmap()->isNull());
    QVERIFY(!child<QLabel>(form, "verticalLabel")->pixmap()->isNull());
}

void TestLinePanels::countsFollowTheOverlay()
{
    MessagePassing* hub = MessagePassing::instance();
    LineForm* form = newLineForm();
    CrossLineSetWidget* editor = newEditor();
    auto* number = child<QSpinBox>(form, "horizontalNumber");
    auto* plus = child<QToolButton>(form, "btnAddH");
    auto* minus = child<QToolButton>(form, "btnSubH");
    // Only OK sends setLineNum. The three plus clicks before it only raise the box, which is why
    // exactly one signal is counted.
    QSignalSpy lineNum(hub, &MessagePassing::setLineNumSIGNAL);
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(plus, Qt::LeftButton);
    QTest::mouseClick(child<QToolButton>(form, "btnHOK"), Qt::LeftButton);
    QCOMPARE(lineNum.count(), 1);
    // The arguments are the count and true for horizontal.
    QCOMPARE(lineNum.at(0), (QVariantList{3, true}));
    QCOMPARE(overlay()->LineCount(true), 3);
    // The panel only adds: the box cannot go below what was applied.
    QTest::mouseClick(minus, Qt::LeftButton);
    QCOMPARE(number->value(), 3);
    // Applying a count raises the box's minimum to that count, so minus cannot take it below 3.
    QCOMPARE(number->minimum(), 3);
    // An unchanged count is sent again and changes nothing.
    QTest::mouseClick(child<QToolButton>(form, "btnHOK"), Qt::LeftButton);
    QCOMPARE(lineNum.count(), 2);
    QCOMPARE(overlay()->LineCount(true), 3);
    // The box is set straight to 100; the plus click that follows leaves it at 100, so 100 is as
    // high as it goes.
    number->setValue(100);
    QTest::mouseClick(plus, Qt::LeftButton);
    QCOMPARE(number->value(), 100);

    auto* vertical = child<QSpinBox>(form, "verticalNumber");
    QTest::mouseClick(child<QToolButton>(form, "btnAddV"), Qt::LeftButton);
    QTest::mouseClick(child<QToolButton>(form, "btnAddV"), Qt::LeftButton);
    QTest::mouseClick(child<QToolButton>(form, "btnVOK"), Qt::LeftButton);
    QCOMPARE(overlay()->LineCount(false), 2);
    // Vertical lines keep their own count and minimum, independent of the horizontal box.
    QCOMPARE(vertical->minimum(), 2);

    // Deleting a line in the editor lowers the box and its minimum.
    CrossLine* line = overlay()->GetLine(1, false);
    hub->emitSetCrossLineData(1, false, line->m_fPos, 0.0f, line->m_color, true, false);
    QVERIFY(editor->isEnabled());
    QTest::mouseClick(child<QPushButton>(editor, "delBtn"), Qt::LeftButton);
    QCOMPARE(overlay()->LineCount(false), 1);
    QCOMPARE(vertical->value(), 1);
    QCOMPARE(vertical->minimum(), 1);
    // Deleting a vertical line leaves the horizontal box at 3.
    QCOMPARE(number->value(), 3);
}

void TestLinePanels::deleteAllAsksFirst_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("choice");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<bool>("deleted");
    // In the rows, choice 0 clicks the first button, 1 the second and 2 presses Escape. Only
    // choosing Del deletes, so Cancel and Escape both leave the lines.
    const QStringList english{"Del", "Cancel"};
    QTest::newRow("English, Del") << 1 << 0 << "Del Lines" << "Del All Lines？" << english << true;
    QTest::newRow("English, Cancel") << 1 << 1 << "Del Lines" << "Del All Lines？" << english << false;
    QTest::newRow("English, Escape") << 1 << 2 << "Del Lines" << "Del All Lines？" << english << false;
    QTest::newRow("Simplified Chinese") << 0 << 0 << "删除刻度线" << "是否删除所有刻度线？"
                                        << QStringList{"删除", "取消"} << true;
    QTest::newRow("Traditional Chinese") << 2 << 1 << "刪除刻度線" << "是否刪除所有刻度線？"
                                         << QStringList{"刪除", "取消"} << false;
}

void TestLinePanels::deleteAllAsksFirst()
{
    QFETCH(int, language);
    QFETCH(int, choice);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(QStringList, buttons);
    QFETCH(bool, deleted);
    LineForm* form = newLineForm();
    MessagePassing* hub = MessagePassing::instance();
    // Four horizontal and two vertical lines are made through the hub. emitGetCrossLineNum then
    // makes the form refresh its boxes, which the check on the value of 4 confirms.
    hub->emitSetLineNum(4, true);
    hub->emitSetLineNum(2, false);
    hub->emitGetCrossLineNum();
    QCOMPARE(child<QSpinBox>(form, "horizontalNumber")->value(), 4);
    // The box takes the language current when it opens.
    hub->setLanguage(language);
    QSignalSpy removed(hub, &MessagePassing::removeAllLineSIGNAL);
    BoxAnswer answer;
    // Armed before the click, because mouseClick does not return until the box closes.
    answer.answerWith(choice);
    QTest::mouseClick(child<QToolButton>(form, "delAllBtn"), Qt::LeftButton);
    QVERIFY(answer.seen);
    QCOMPARE(answer.title, title);
    QCOMPARE(answer.text, text);
    QCOMPARE(answer.buttons, buttons);
    QCOMPARE(removed.count(), deleted ? 1 : 0);
    // Cancelling leaves both counts as they were, 4 and 2. Deleting empties both directions at
    // once.
    QCOMPARE(overlay()->LineCount(true), deleted ? 0 : 4);
    QCOMPARE(overlay()->LineCount(false), deleted ? 0 : 2);
    auto* number = child<QSpinBox>(form, "horizontalNumber");
    QCOMPARE(number->value(), deleted ? 0 : 4);
    // After Delete All the boxes' minimums drop to 0 together with their values.
    QCOMPARE(number->minimum(), deleted ? 0 : 4);
    QCOMPARE(child<QSpinBox>(form, "verticalNumber")->minimum(), deleted ? 0 : 2);
}

void TestLinePanels::changeOfResolutionClearsTheLines()
{
    // isTen=true makes the form restore a checked crosshair box. That restore happens about a
    // second after construction, which is why the check below waits up to five seconds.
    QVERIFY(m_pFolder->write(QStringLiteral("LineFormSet.ini"), "[General]\nisTen=true\n"));
    LineForm* form = newLineForm();
    MessagePassing* hub = MessagePassing::instance();
    hub->emitSetLineNum(3, true);
    hub->emitGetCrossLineNum();
    auto* ten = child<QCheckBox>(form, "checkBoxTen");
    QTRY_VERIFY_WITH_TIMEOUT(ten->isChecked(), 5000);
    // Attached after the restore, so it counts only what the change of resolution emits.
    QSignalSpy tenVisible(hub, &MessagePassing::setTenVisibleSIGNAL);
    // A change of resolution clears the horizontal lines, resets the box and its minimum to 0,
    // unchecks and disables the crosshair boxes, emits setTenVisible(false) once and stores isTen
    // as false.
    hub->emitChangeResolution();
    QCOMPARE(overlay()->LineCount(true), 0);
    QCOMPARE(child<QSpinBox>(form, "horizontalNumber")->value(), 0);
    QCOMPARE(child<QSpinBox>(form, "horizontalNumber")->minimum(), 0);
    QVERIFY(!ten->isChecked());
    QCOMPARE(tenVisible.count(), 1);
    QCOMPARE(tenVisible.at(0).at(0).toBool(), false);
    QVERIFY(!child<QCheckBox>(form, "checkBoxCenter")->isEnabled());
    QCOMPARE(stored(LineForm::SettingsFile(), QStringLiteral("isTen")).toBool(), false);
}

void TestLinePanels::centreCrossBoxesRestoredAfterOneSecond_data()
{
    QTest::addColumn<bool>("ten");
    QTest::addColumn<bool>("center");
    // In the third row, a stored centre flag without the crosshair restores the centre box checked
    // but disabled.
    QTest::newRow("both") << true << true;
    QTest::newRow("cross only") << true << false;
    QTest::newRow("centre stored without cross") << false << true;
    QTest::newRow("neither") << false << false;
}

void TestLinePanels::centreCrossBoxesRestoredAfterOneSecond()
{
    QFETCH(bool, ten);
    QFETCH(bool, center);
    // Both flags are written as the strings true or false, the form QSettings reads back as
    // booleans.
    QVERIFY(m_pFolder->write(QStringLiteral("LineFormSet.ini"),
                             QStringLiteral("[General]\nisTen=%1\nisTenCenter=%2\n")
                                 .arg(ten ? "true" : "false", center ? "true" : "false")
                                 .toUtf8()));
    MessagePassing* hub = MessagePassing::instance();
    QSignalSpy tenVisible(hub, &MessagePassing::setTenVisibleSIGNAL);
    QSignalSpy tenCenter(hub, &MessagePassing::setTenCenterSIGNAL);
    // The clock starts before the form is constructed, so the elapsed time covers the whole delay
    // before the restore.
    QElapsedTimer clock;
    clock.start();
    LineForm* form = newLineForm();
    auto* tenBox = child<QCheckBox>(form, "checkBoxTen");
    auto* centerBox = child<QCheckBox>(form, "checkBoxCenter");
    // Until then the form's defaults, not connected.
    QVERIFY(!tenBox->isChecked());
    // Before the restore the form shows its own defaults: the crosshair is unchecked and the
    // centre box is enabled.
    QVERIFY(centerBox->isEnabled());
    QVERIFY(tenCenter.wait(5000));
    // Allows the restore to arrive up to 50 ms short of one second.
    QVERIFY(clock.elapsed() >= 950);
    QCOMPARE(tenCenter.count(), 1);
    QCOMPARE(tenCenter.at(0).at(0).toBool(), center);
    QCOMPARE(tenBox->isChecked(), ten);
    QCOMPARE(centerBox->isChecked(), center);
    QCOMPARE(centerBox->isEnabled(), ten);
    // The restore emits setTenCenter once with the stored value but no setTenVisible. It sets the
    // boxes and the layer's m_bTenCenter directly.
    QCOMPARE(tenVisible.count(), 0);
    QCOMPARE(m_pLayer->m_bTenCenter, center);
    // From now on the boxes act.
    tenBox->click();
    // After the restore a click on the crosshair box does emit, with the toggled value. The centre
    // box's enabled state follows the crosshair box.
    QCOMPARE(tenVisible.count(), 1);
    QCOMPARE(tenVisible.at(0).at(0).toBool(), !ten);
    QCOMPARE(centerBox->isEnabled(), !ten);
}

void TestLinePanels::centreCrossShownCentredAndLocked()
{
    // A 2592x1944 image puts the image centre at (1296,972), which the centre-box click below
    // moves the cross to.
    m_pLayer->SetImageSize(QSize(2592, 1944));
    MessagePassing* hub = MessagePassing::instance();
    // The form's restore, a second after it is made, connects its boxes.
    QSignalSpy tenCenter(hub, &MessagePassing::setTenCenterSIGNAL);
    LineForm* form = newLineForm();
    auto* tenBox = child<QCheckBox>(form, "checkBoxTen");
    auto* centerBox = child<QCheckBox>(form, "checkBoxCenter");
    // Waits for the one-second restore, since the boxes act only after it.
    QTRY_VERIFY_WITH_TIMEOUT(!tenCenter.isEmpty(), 5000);
    // Colour index 4 is sent as cyan. Turning the crosshair on emits setTenColorScale once with
    // that colour and true.
    child<QComboBox>(form, "colorBox")->setCurrentIndex(4);
    QSignalSpy colorScale(hub, &MessagePassing::setTenColorScaleSIGNAL);
    tenBox->click();
    QCOMPARE(colorScale.count(), 1);
    QCOMPARE(colorScale.at(0), (QVariantList{QColor(Qt::cyan), true}));
    TenCross* cross = overlay()->GetFirstTenCross();
    QVERIFY(cross);
    // Before centring, the cross is at (960,540), not at the image centre.
    QCOMPARE(cross->m_center, QPointF(960, 540));
    QVERIFY(cross->m_bVisible);
    QVERIFY(cross->m_bScale);
    QCOMPARE(cross->m_color, QColor(Qt::cyan));

    centerBox->click();
    QCOMPARE(cross->m_center, QPointF(1296, 972));
    // The new position is written under TEN_0_POS in the cross file as soon as the box is clicked.
    QCOMPARE(stored(CrossLineOverlay::TenCrossFile(), QStringLiteral("TEN_0_POS")).toPointF(), QPointF(1296, 972));
    // Locked: a drag does not move it.
    const QPoint at = worldToWidget(cross->m_center);
    rightDrag(m_pLayer, at + QPoint(30, 0), at + QPoint(80, 40));
    QCOMPARE(cross->m_center, QPointF(1296, 972));
    // Unlocked: it follows the mouse and is saved at the release.
    centerBox->click();
    // A drag of (50,40) view pixels with ratio 2592/960 = 2.7 gives 1296 + 135 = 1431 and 972 −
    // 108 = 864. Picture y falls as the mouse moves down.
    rightDrag(m_pLayer, at + QPoint(30, 0), at + QPoint(80, 40));
    const double ratio = 2592.0 / kViewW;
    QCOMPARE(cross->m_center, QPointF(1296 + 50 * ratio, 972 - 40 * ratio));
    QCOMPARE(stored(CrossLineOverlay::TenCrossFile(), QStringLiteral("TEN_0_POS")).toPointF(), cross->m_center);
    // Hidden, it stays in the file.
    tenBox->click();
    // Hiding clears m_bVisible but keeps the cross in the file, which still counts one cross under
    // TENSIZE.
    QVERIFY(!cross->m_bVisible);
    QCOMPARE(stored(CrossLineOverlay::TenCrossFile(), QStringLiteral("TENSIZE")).toInt(), 1);
}

void TestLinePanels::textsFollowTheLanguage()
{
    LineForm* form = newLineForm();
    CrossLineSetWidget* editor = newEditor();
    // init selected English, so both panels start with English texts.
    QCOMPARE(child<QLabel>(form, "labTitle")->text(), QStringLiteral("Line Setting"));
    QCOMPARE(child<QToolButton>(form, "btnVOK")->text(), QStringLiteral("OK"));
    QCOMPARE(child<QCheckBox>(form, "checkBoxTen")->text(), QStringLiteral("Crosshair Show"));
    QCOMPARE(child<QLabel>(editor, "labTitle")->text(), QStringLiteral("Selected Line"));
    QCOMPARE(child<QPushButton>(editor, "datumSetBtn")->text(), QStringLiteral("Ok"));
    QCOMPARE(child<QLabel>(editor, "posLabel")->text(), QStringLiteral("Coordinate"));
    // Switching the hub's language retranslates the form and the editor in place, without
    // rebuilding either of them.
    MessagePassing::instance()->setLanguage(0);
    QCOMPARE(child<QCheckBox>(form, "hideCheck")->text(), QStringLiteral("隐 藏"));
    QCOMPARE(child<QToolButton>(form, "btnVOK")->text(), QStringLiteral("确定"));
    QCOMPARE(child<QToolButton>(form, "delAllBtn")->text(), QStringLiteral("删除所有"));
    QCOMPARE(child<QLabel>(editor, "label_4")->text(), QStringLiteral("间隔"));
    MessagePassing::instance()->setLanguage(2);
    QCOMPARE(child<QLabel>(form, "labTitle")->text(), QStringLiteral("刻度線設置"));
    QCOMPARE(child<QCheckBox>(form, "checkBoxTen")->text(), QStringLiteral("十字刻度尺顯示"));
    QCOMPARE(child<QLabel>(editor, "labColorName")->text(), QStringLiteral("刻度線顏色"));
}

void TestLinePanels::editorLoadsWithoutEcho()
{
    MessagePassing* hub = MessagePassing::instance();
    CrossLineSetWidget* editor = newEditor();
    auto* slider = child<QSlider>(editor, "posSlider");
    auto* title = child<QLabel>(editor, "labTitle");
    // 99 is QSlider's default maximum, so no range has been set yet.
    QCOMPARE(slider->maximum(), 99);
    QSignalSpy info(hub, &MessagePassing::setCrossLineInfoSIGNAL);
    // No camera: the range stays.
    hub->emitSetCrossLineData(0, true, 50.0f, 0.0f, Qt::red, true, false);
    // Without a camera the data still loads and enables the editor, but the position range is left
    // at 99.
    QCOMPARE(slider->maximum(), 99);
    QVERIFY(editor->isEnabled());

    m_pCamera = std::make_unique<FrameCamera>(QSize(1920, 1080));
    hub->setCamera(m_pCamera.get());
    hub->emitSetCrossLineData(2, true, 100.7f, -0.5f, Qt::blue, true, true);
    // With the 1920x1080 camera, a horizontal line's range is the frame height, 1080. The slider
    // and the spin box get the same range.
    QCOMPARE(slider->maximum(), 1080);
    QCOMPARE(child<QSpinBox>(editor, "posSpinBox")->maximum(), 1080);
    // Fractions are dropped when shown: 100.7 shows as 100, and −0.5 shows as 0 in the angle spin
    // box.
    QCOMPARE(slider->value(), 100);
    QCOMPARE(child<QSpinBox>(editor, "posSpinBox")->value(), 100);
    QCOMPARE(child<QSlider>(editor, "angleSlider")->value(), 88);
    QCOMPARE(child<QSpinBox>(editor, "angleSpinBox")->value(), 0);
    // Blue selects index 1.
    QCOMPARE(child<QComboBox>(editor, "colorBox")->currentIndex(), 1);
    QVERIFY(child<QRadioButton>(editor, "showRadioBtn")->isChecked());
    // The title numbers lines from one: index 2 shows as Hor_3, and vertical index 4 as Ver_5.
    QCOMPARE(title->text(), QStringLiteral("Selected Line:Hor_3"));
    hub->emitSetCrossLineData(4, false, 5000.0f, 10.0f, QColor(1, 2, 3), true, false);
    // A vertical line's range is the frame width, 1920. A position of 5000 is clamped to it.
    QCOMPARE(slider->maximum(), 1920);
    QCOMPARE(slider->value(), 1920);
    // A colour that is not in the combo leaves the previous selection, index 1.
    QCOMPARE(child<QComboBox>(editor, "colorBox")->currentIndex(), 1);
    QVERIFY(child<QRadioButton>(editor, "hideRadioBtn")->isChecked());
    QCOMPARE(title->text(), QStringLiteral("Selected Line:Ver_5"));
    // Loading a line never echoes setCrossLineInfo back to the hub.
    QCOMPARE(info.count(), 0);
    // A change of language drops the line's number until the next load.
    MessagePassing::instance()->setLanguage(1);
    QCOMPARE(title->text(), QStringLiteral("Selected Line"));
}

void TestLinePanels::editorSendsEveryEditWithAllValues()
{
    MessagePassing* hub = MessagePassing::instance();
    m_pCamera = std::make_unique<FrameCamera>(QSize(1920, 1080));
    hub->setCamera(m_pCamera.get());
    CrossLineSetWidget* editor = newEditor();
    QSignalSpy info(hub, &MessagePassing::setCrossLineInfoSIGNAL);
    const auto last = [&] { return info.isEmpty() ? QVariantList() : info.last(); };
    // A colour the combo does not offer, so the tests can see it sent back untouched until a
    // colour is picked.
    const QColor stranger(1, 2, 3);
    hub->emitSetCrossLineData(1, true, 100.7f, -0.5f, stranger, false, false);

    // An angle edit sends the loaded position and colour unchanged.
    QTest::mouseClick(child<QToolButton>(editor, "anglePlus"), Qt::LeftButton);
    // Every edit sends all seven values. Here the loaded position of 100.7 and the unknown colour
    // go out as they were loaded.
    QCOMPARE(last(), (QVariantList{1, true, 100.7f, 0.0f, stranger, false, false}));
    QTest::mouseClick(child<QToolButton>(editor, "posPlus"), Qt::LeftButton);
    // The plus works from the shown 100, so the position sent becomes 101.0.
    QCOMPARE(last(), (QVariantList{1, true, 101.0f, 0.0f, stranger, false, false}));
    child<QRadioButton>(editor, "showRadioBtn")->click();
    // The radio buttons switch only the last value.
    QCOMPARE(last(), (QVariantList{1, true, 101.0f, 0.0f, stranger, false, true}));
    child<QRadioButton>(editor, "hideRadioBtn")->click();
    QCOMPARE(last(), (QVariantList{1, true, 101.0f, 0.0f, stranger, false, false}));
    child<QComboBox>(editor, "colorBox")->setCurrentIndex(3);
    // Index 3 sends yellow in place of the unknown colour.
    QCOMPARE(last(), (QVariantList{1, true, 101.0f, 0.0f, QColor(Qt::yellow), false, false}));
    QTest::mouseClick(child<QPushButton>(editor, "centerBtn"), Qt::LeftButton);
    // Centring uses half the frame height: 1080 / 2 = 540.
    QCOMPARE(last().at(2).toFloat(), 540.0f);
    const int sent = info.count();
    // Nothing changes, nothing is sent.
    QTest::mouseClick(child<QPushButton>(editor, "centerBtn"), Qt::LeftButton);
    child<QSlider>(editor, "posSlider")->setValue(1080);
    QTest::mouseClick(child<QToolButton>(editor, "posPlus"), Qt::LeftButton);
    // Of the three actions only the slider move to 1080 sends. A repeated centre and a plus at the
    // maximum change nothing.
    QCOMPARE(info.count(), sent + 1);
    child<QSlider>(editor, "angleSlider")->setValue(0);
    QTest::mouseClick(child<QToolButton>(editor, "angleMinus"), Qt::LeftButton);
    QCOMPARE(info.count(), sent + 2);
    // Moving the angle slider to 0 sends an angle of −89. The minus at that bottom end adds
    // nothing, so the count rises by two in all.
    QCOMPARE(last().at(3).toFloat(), -89.0f);
}

void TestLinePanels::editorDeleteAndDatum()
{
    MessagePassing* hub = MessagePassing::instance();
    hub->emitSetLineNum(3, true);
    CrossLineSetWidget* editor = newEditor();
    hub->emitSetCrossLineData(0, true, 547.0f, 0.0f, Qt::red, true, false);
    auto* datumOk = child<QPushButton>(editor, "datumSetBtn");
    auto* spacing = child<QDoubleSpinBox>(editor, "datumLineWidth");
    // The datum controls stay disabled until the datum radio button is chosen.
    QVERIFY(!datumOk->isEnabled());
    QVERIFY(!spacing->isEnabled());
    child<QRadioButton>(editor, "datumLineRadio")->click();
    QVERIFY(datumOk->isEnabled());
    QVERIFY(spacing->isEnabled());
    QSignalSpy datum(hub, &MessagePassing::setCrossLineDatumSIGNAL);
    // Spacing 0: the line becomes the datum, nothing moves.
    QTest::mouseClick(datumOk, Qt::LeftButton);
    // The datum signal carries the line index, the spacing and true for horizontal.
    QCOMPARE(datum.last(), (QVariantList{0, 0.0, true}));
    QCOMPARE(overlay()->DatumIndex(true), 0);
    QCOMPARE(overlay()->GetLine(1, true)->m_fPos, 562.0f);
    // The spacing is typed in the current unit: 20 mm at 1 mm per pixel.
    spacing->setValue(20.0);
    QTest::mouseClick(datumOk, Qt::LeftButton);
    QCOMPARE(overlay()->GetLine(1, true)->m_fPos, 567.0f);
    QCOMPARE(overlay()->GetLine(2, true)->m_fPos, 587.0f);

    // The unit beside it follows the calibration's.
    auto* unit = child<QLabel>(editor, "unitLabel");
    QCOMPARE(unit->text(), QStringLiteral("mm"));
    // The unit label follows both hub signals: the unit-change signal and setScaleUnit.
    hub->emitScaleUnitChanged(QStringLiteral("um"));
    QCOMPARE(unit->text(), QStringLiteral("um"));
    hub->emitSetScaleUnit(QStringLiteral("inch"), 3);
    QCOMPARE(unit->text(), QStringLiteral("inch"));

    QSignalSpy deleted(hub, &MessagePassing::delCrossLineSIGNAL);
    QTest::mouseClick(child<QPushButton>(editor, "delBtn"), Qt::LeftButton);
    // The delete signal carries the index and true for horizontal.
    QCOMPARE(deleted.last(), (QVariantList{0, true}));
    QVERIFY(!editor->isEnabled());
    // Deleting disables the editor but leaves the title on the deleted line. The datum is cleared.
    QCOMPARE(child<QLabel>(editor, "labTitle")->text(), QStringLiteral("Selected Line:Hor_1"));
    QCOMPARE(overlay()->LineCount(true), 2);
    QCOMPARE(overlay()->DatumIndex(true), -1);
}

void TestLinePanels::editorFollowsAPressAndADrag()
{
    MessagePassing* hub = MessagePassing::instance();
    m_pCamera = std::make_unique<FrameCamera>(QSize(1920, 1080));
    hub->setCamera(m_pCamera.get());
    hub->emitSetLineNum(2, true);
    CrossLineSetWidget* editor = newEditor();
    QSignalSpy info(hub, &MessagePassing::setCrossLineInfoSIGNAL);
    QSignalSpy data(hub, &MessagePassing::setCrossLineDataSIGNAL);
    CrossLine* line = overlay()->GetLine(1, true);
    const QPoint at(300, viewOf(line).y());
    sendMouse(m_pLayer, QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton);
    QCOMPARE(data.count(), 1);
    QCOMPARE(data.last().at(0).toInt(), 1);
    QVERIFY(editor->isEnabled());
    QCOMPARE(child<QSlider>(editor, "posSlider")->value(), 562);
    // 10 view pixels up are 20 picture pixels up; every step is written.
    sendMouse(m_pLayer, QEvent::MouseMove, at - QPoint(0, 10), Qt::NoButton, Qt::RightButton);
    // Moving up raises the position by two picture pixels per view pixel: 562 + 2 × 10 = 582.
    QCOMPARE(line->m_fPos, 582.0f);
    // Each move writes the position under the camera group in SINGLE_CROSSINFO.ini, so the value
    // is stored before the release.
    QCOMPARE(stored(QStringLiteral("SINGLE_CROSSINFO.ini"), QStringLiteral("Camera_0/HOR_1_POS")).toFloat(), 582.0f);
    QCOMPARE(child<QSlider>(editor, "posSlider")->value(), 582);
    sendMouse(m_pLayer, QEvent::MouseButtonRelease, at - QPoint(0, 10), Qt::RightButton, Qt::NoButton);
    // The editor only follows the drag and sends nothing back. The release clears the selection.
    QCOMPARE(info.count(), 0);
    QVERIFY(!overlay()->GetSelectedLine());

    // With the lines hidden nothing is hit.
    hub->emitSetLineVisible(false);
    // A press and release on the same row with the lines hidden, checked through the
    // setCrossLineData count.
    sendMouse(m_pLayer, QEvent::MouseButtonPress, QPoint(300, viewOf(line).y()), Qt::RightButton, Qt::RightButton);
    sendMouse(m_pLayer, QEvent::MouseButtonRelease, QPoint(300, viewOf(line).y()), Qt::RightButton, Qt::NoButton);
    QCOMPARE(data.count(), 2);
}

void TestLinePanels::scaleBarDraggedAndKept()
{
    // Reads the measurement style so the scale bar is placed at its centre of (200,60) picture
    // pixels.
    m_pLayer->GetScaleInfo();
    // Bar centre (200, 60) picture pixels: (100, 30) in the half-size view.
    rightDrag(m_pLayer, QPoint(100, 30), QPoint(150, 50));
    // The drag moves the bar by (50,20) view pixels, which is (100,40) picture pixels, so the
    // stored centre goes from (200,60) to (300,100).
    QCOMPARE(stored(QStringLiteral("CPlottingScale.ini"), QStringLiteral("pos")).toPointF(), QPointF(300, 100));

    // A new overlay reads it back when the measurement style is read.
    m_pPicture.reset();
    // Resetting the picture deletes the old layer. The new layer starts from the files the old one
    // left behind.
    m_pPicture = std::make_unique<QWidget>();
    auto* layer = new ItemLayer(m_pPicture.get());
    installRulers(layer->m_pMeasureSys);
    layer->InitMeasureSys();
    layer->resize(kViewW, kViewH);
    layer->SetViewSize(QSize(kViewW, kViewH));
    layer->SetImageSize(QSize(1920, 1080));
    layer->GetScaleInfo();
    // After GetScaleInfo, the bar is hit at its dragged view point (150,50) and no longer at the
    // old point (100,30).
    QVERIFY(layer->m_pMeasureSys->Drawing()->HitTestBar(QPoint(150, 50)));
    QVERIFY(!layer->m_pMeasureSys->Drawing()->HitTestBar(QPoint(100, 30)));
    // Pointed at the live layer, so overlay() and cleanup use the new one.
    m_pLayer = layer;
}

QTEST_MAIN(TestLinePanels)
#include "tst_linepanels.moc"
