/*
 * Exercises the measuring overlay layer through real mouse, wheel and signal traffic, checking
 * shapes in the measuring system's object store, rows sent on updateMeasureDataSignal, cursors,
 * INI files and grabbed pictures. init builds a fresh OverlayOverSpecimen before each slot and
 * cleanup tears it down, so each slot starts from the empty store that setUp leaves. Modal
 * questions are answered by ModalAnswers callbacks, scaleAnswer fills the calibration dialog, and
 * EdgeCamera or a virtual lens camera is set as the hub's camera where a slot needs one. The
 * overlay shows the picture at half size with y turned over: overlay (100, 100) lands on picture
 * (200, 880), x doubled and y as 1080 minus twice y.
 */
#include "BaseCamera.h"
#include "CLP2P.h"
#include "ItemLayer.h"
#include "MeasureModule.h"
#include "MessagePassing.h"
#include "SetScaleInfoDialog.h"
#include "TargetPicture.h"
#include "TestDataFolder.h"
#include "OverlayFixture.h"
#include "UVCCamera_Q71LZ.h"
#include "UsbModels.h"
#include "VirtualCaptureDevice.h"
#include "AppFolder.h"
#include "Globals.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

using namespace overlaytest;

namespace {

// The virtual camera of the lens model, whatever index the open routine asks for.
class VirtualLensDevice : public VirtualCaptureDevice
{
public:
    // Ignores the requested index and opens the Q71LZ model, so whatever index the open routine
    // tries, it reaches the same virtual camera.
    bool open(int) override { return openModel(QStringLiteral("Q71LZ")); }
};

// The lens model as the chooser opens it, on its virtual camera.
std::unique_ptr<UVCCamera> openVirtualLens()
{
    // The factory is installed only around this one open so that openUsbModel builds a
    // VirtualLensDevice; it is cleared two lines down, before any later camera open in the run.
    UVCCamera::setCaptureFactory([] { return std::make_unique<VirtualLensDevice>(); });
    // Index 0 and a null parent; the caller owns the result through the unique_ptr.
    std::unique_ptr<UVCCamera> camera(openUsbModel(QStringLiteral("Q71LZ"), 0, nullptr));
    UVCCamera::setCaptureFactory(nullptr);
    return camera;
}

// Snaps a point to the nearest multiple of 100 overlay pixels across, as if
// the picture had vertical edges there.
class EdgeCamera : public BaseCamera
{
public:
    // Worked: x 130 becomes 180 / 100 * 100 = 100 and x 370 becomes 420 / 100 * 100 = 400, so a
    // click rounds to the nearest hundred, halves going up; y is left as given.
    void findEdgePoint(int& x, int& /*y*/) override
    {
        ++calls;
        x = (x + 50) / 100 * 100;
    }
    // Counted so a test can prove the layer consulted the camera at all.
    int calls = 0;
};

// Builds a ModalAnswers callback for SetScaleInfoDialog; unitIndex and bits are combo-box indexes,
// not values, and length goes into the spin box before the confirm button is clicked.
std::function<void(QWidget*)> scaleAnswer(const QString& name, int unitIndex, int bits, double length)
{
    // Captures by value, so the callback outlives the call that built it. QVERIFY here returns
    // only from this lambda, leaving the fields untouched when another widget came up.
    return [=](QWidget* w) {
        auto* dialog = qobject_cast<SetScaleInfoDialog*>(w);
        QVERIFY(dialog);
        // Child widgets are found by object name, so the names used here must match the dialog's
        // exactly or findChild gives null.
        dialog->findChild<QLineEdit*>(QStringLiteral("nameLine"))->setText(name);
        dialog->findChild<QComboBox*>(QStringLiteral("unitBox"))->setCurrentIndex(unitIndex);
        dialog->findChild<QComboBox*>(QStringLiteral("bitsBox"))->setCurrentIndex(bits);
        dialog->findChild<QDoubleSpinBox*>(QStringLiteral("lenghtSpinBox"))->setValue(length);
        dialog->findChild<QPushButton*>(QStringLiteral("sureBtn"))->click();
    };
}

// A blank full-resolution picture for the snapshot relay.
QImage whitePicture()
{
    // 1920 x 1080 is the picture size the overlay maps to, so full-resolution snapshots can be
    // checked at picture coordinates.
    QImage white(1920, 1080, QImage::Format_RGB32);
    white.fill(Qt::white);
    return white;
}

} // namespace

// QtTest runs the slots in declaration order, each between init and cleanup; the data slots feed
// one row at a time to their test of the same name.
class TestItemLayer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void drawReadDragAndDeleteALength();
    void rightReleaseCancelsOrDropsTheTool();
    void lockedShapeIsSelectedButNotMoved();
    void calibrateByALineOfKnownLength();
    void calibrationDialogComesBackUntilStoredOrCancelled();
    void autoEdgeSnapsClicks();
    void toolMap_data();
    void toolMap();
    void deleteAllAsksFirst();
    void panIsClampedToTheParent();
    void afPointFollowsAClickOnlyForTheLensInCustomMode();
    void wheelStaysInTheLayer();
    void savedLinesWrittenAfterRelease();
    void savedLineRecordsCheckedBeforeUse_data();
    void savedLineRecordsCheckedBeforeUse();
    void snapshotAtFullResolutionCarriesTheOverlay();
    void snapshotAsDisplayedCarriesTheOverlay();
    void colourIndexesAndSettingsFile();
    void screenshotOverTheSpecimen();

private:
    void drawLength(QPoint a, QPoint b);
    void setLineSaving(bool on);
    // Shorthand for the measuring system's object container; usable only between init and cleanup,
    // while m_pLayer is set.
    CCLObjectContainer& store() { return m_pLayer->m_pMeasureSys->m_objContainer; }

    // Owns the layer and picture for one test; the two pointers below borrow from it and are reset
    // with it.
    OverlayOverSpecimen m_overlay;
    QLabel* m_pPicture = nullptr;
    ItemLayer* m_pLayer = nullptr;
};

void TestItemLayer::initTestCase()
{
    // Runs once before all slots, unlike init, which runs before each.
    installFontSubstitutions();
}

void TestItemLayer::init()
{
    // setUp must come first: the two pointers are read from the fixture it has just built.
    m_overlay.setUp();
    m_pLayer = m_overlay.layer;
    m_pPicture = m_overlay.picture();
}

void TestItemLayer::cleanup()
{
    // The pointers are nulled after teardown so the next test cannot reach the old layer through
    // them.
    m_overlay.tearDown();
    m_pLayer = nullptr;
    m_pPicture = nullptr;
}

void TestItemLayer::drawLength(QPoint a, QPoint b)
{
    // Tool index 0 selects the length type, TypeP2P as rightReleaseCancelsOrDropsTheTool checks,
    // so each call starts a fresh length even after the tool was dropped.
    MessagePassing::instance()->emitUseMeasureTool(0);
    // The first left click fixes the start; the moves through the midpoint to b let the layer
    // follow the drag before the second click fixes the end.
    QTest::mouseClick(m_pLayer, Qt::LeftButton, {}, a);
    moveMouse(m_pLayer, (a + b) / 2);
    moveMouse(m_pLayer, b);
    QTest::mouseClick(m_pLayer, Qt::LeftButton, {}, b);
}

void TestItemLayer::setLineSaving(bool on)
{
    // Same INI file the layer reads; the stored value is inverted, 0 turning saving on and 1,
    // which savedLinesWrittenAfterRelease treats as the default, turning it off.
    QSettings settings(appFolder() + QStringLiteral("/INI/MeasureSet.ini"), QSettings::IniFormat);
    settings.setValue(QStringLiteral("MeasureSet/LineSave"), on ? 0 : 1);
}

void TestItemLayer::drawReadDragAndDeleteALength()
{
    MessagePassing* hub = MessagePassing::instance();
    QSignalSpy rows(hub, &MessagePassing::updateMeasureDataSignal);

    // 300 overlay pixels at half size: 600 picture pixels, 600 mm by "default".
    drawLength(QPoint(100, 100), QPoint(400, 100));
    // The shape is in the store as soon as the second click lands.
    QCOMPARE(store().AllObjects().size(), 1);
    QVERIFY(!rows.isEmpty());
    // A first argument of -1 marks the row update after a finished shape; the drag below sends 0
    // instead.
    QCOMPARE(rows.last().at(0).toInt(), -1);
    QCOMPARE(rowValues(rows.last()).value(0), QStringLiteral("600.00"));
    CCLBaseObject* line = store().AllObjects().first();
    // Overlay y 100 becomes picture y 1080 - 200 = 880 on both ends.
    QCOMPARE(line->m_vecPoints.at(0), QPointF(200, 880));
    QCOMPARE(line->m_vecPoints.at(1), QPointF(800, 880));

    // A right click on empty ground drops the tool.
    QTest::mouseClick(m_pLayer, Qt::RightButton, {}, QPoint(600, 400));
    // Type 0 is no tool, so the right press below acts on shapes instead of drawing.
    QCOMPARE(store().m_nCurType, 0);

    // A right drag on the line's body moves it by 100 overlay pixels down and
    // shows that shape's row at the release.
    rows.clear();
    // Overlay (250, 100) lies on the line's body between its ends, so the press grabs the whole
    // shape and shows the move cursor.
    QTest::mousePress(m_pLayer, Qt::RightButton, {}, QPoint(250, 100));
    QCOMPARE(m_pLayer->cursor().shape(), Qt::SizeAllCursor);
    moveMouse(m_pLayer, QPoint(250, 150), Qt::RightButton);
    moveMouse(m_pLayer, QPoint(250, 200), Qt::RightButton);
    QTest::mouseRelease(m_pLayer, Qt::RightButton, {}, QPoint(250, 200));
    // Overlay y 200 is picture y 1080 - 400 = 680: the 100 overlay pixels down are 200 picture
    // pixels taken off y, since picture y grows upwards.
    QCOMPARE(line->m_vecPoints.at(0), QPointF(200, 680));
    QCOMPARE(line->m_vecPoints.at(1), QPointF(800, 680));
    QCOMPARE(m_pLayer->cursor().shape(), Qt::ArrowCursor);
    // One row update, sent at the release and not for each move.
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.last().at(0).toInt(), 0);
    QCOMPARE(rows.last().at(1).toInt(), 0);
    QCOMPARE(rowValues(rows.last()).value(0), QStringLiteral("600.00"));
    // Released, the shape is no longer selected.
    QVERIFY(!store().m_pSelObj);

    // "Cancel" keeps it, "Del" deletes it and rebuilds the table.
    {
        // While alive, ModalAnswers answers modal questions with its callbacks in order; a right
        // double-click on the moved line brings up the delete question.
        ModalAnswers answers({pressButton(QStringLiteral("Cancel"))});
        QTest::mouseDClick(m_pLayer, Qt::RightButton, {}, QPoint(250, 200));
        QCOMPARE(answers.shown, 1);
    }
    QCOMPARE(store().AllObjects().size(), 1);
    rows.clear();
    {
        ModalAnswers answers({pressButton(QStringLiteral("Del"))});
        QTest::mouseDClick(m_pLayer, Qt::RightButton, {}, QPoint(250, 200));
        QCOMPARE(answers.shown, 1);
    }
    // After Del the table is rebuilt with no rows at all.
    QCOMPARE(store().AllObjects().size(), 0);
    QVERIFY(!rows.isEmpty());
    QCOMPARE(rows.last().at(0).toInt(), -1);
    QVERIFY(rowValues(rows.last()).isEmpty());
    // The release after the question finds no deleted shape to use.
    QTest::mouseClick(m_pLayer, Qt::RightButton, {}, QPoint(250, 200));
    QCOMPARE(store().AllObjects().size(), 0);
}

void TestItemLayer::rightReleaseCancelsOrDropsTheTool()
{
    MessagePassing::instance()->emitUseMeasureTool(0);
    // A tool in use shows a bitmap cursor; without one the arrow comes back.
    QCOMPARE(m_pLayer->cursor().shape(), Qt::BitmapCursor);
    QTest::mouseClick(m_pLayer, Qt::LeftButton, {}, QPoint(100, 100));
    // One click starts a length and leaves it under way until the second.
    QVERIFY(m_pLayer->m_pMeasureSys->IsDrawing());
    // With a shape under way the right click cancels it; the tool stays.
    QTest::mouseClick(m_pLayer, Qt::RightButton, {}, QPoint(200, 200));
    QVERIFY(!m_pLayer->m_pMeasureSys->IsDrawing());
    // The tool type survives the cancel; only the half-drawn shape is thrown away.
    QCOMPARE(store().m_nCurType, int(TypeP2P));
    QCOMPARE(store().AllObjects().size(), 0);
    // With nothing under way it drops the tool.
    QTest::mouseClick(m_pLayer, Qt::RightButton, {}, QPoint(200, 200));
    QCOMPARE(store().m_nCurType, 0);
    QCOMPARE(m_pLayer->cursor().shape(), Qt::ArrowCursor);
    // A left double-click without a tool leaves full screen; with one it does not.
    QSignalSpy quit(MessagePassing::instance(), &MessagePassing::quitFullScreenSIGNAL);
    QTest::mouseDClick(m_pLayer, Qt::LeftButton, {}, QPoint(300, 300));
    // One signal for one double-click, since no tool was active after the drop above.
    QCOMPARE(quit.size(), 1);
    MessagePassing::instance()->emitUseMeasureTool(0);
    MessagePassing::instance()->emitSetMeasureMouseSize(1);
    // A new cursor size cancels the tool.
    QCOMPARE(store().m_nCurType, 0);
    // Tool 3 maps to type 8 in toolMap_data, so this double-click belongs to the tool and the
    // count stays at 1.
    MessagePassing::instance()->emitUseMeasureTool(3);
    QTest::mouseDClick(m_pLayer, Qt::LeftButton, {}, QPoint(300, 300));
    QCOMPARE(quit.size(), 1);
}

void TestItemLayer::lockedShapeIsSelectedButNotMoved()
{
    // Draws at picture y 880, then a right click on empty ground drops the tool so the press below
    // selects rather than draws.
    drawLength(QPoint(100, 100), QPoint(400, 100));
    QTest::mouseClick(m_pLayer, Qt::RightButton, {}, QPoint(600, 400));
    // Locks shapes in place; selection still works, moving does not.
    MessagePassing::instance()->emitSetIsCanMoveItem(false);
    CCLBaseObject* line = store().AllObjects().first();
    QTest::mousePress(m_pLayer, Qt::RightButton, {}, QPoint(250, 100));
    QCOMPARE(store().m_pSelObj, line);
    moveMouse(m_pLayer, QPoint(250, 200), Qt::RightButton);
    QTest::mouseRelease(m_pLayer, Qt::RightButton, {}, QPoint(250, 200));
    // Still the drawn position after the 100-pixel drag.
    QCOMPARE(line->m_vecPoints.at(0), QPointF(200, 880));
}

void TestItemLayer::calibrateByALineOfKnownLength()
{
    MessagePassing* hub = MessagePassing::instance();
    // Spies are made before the calibration so the unit, scale-list and row signals it sends are
    // all caught.
    QSignalSpy unit(hub, &MessagePassing::setScaleUnitSIGNAL);
    QSignalSpy names(hub, &MessagePassing::sendScaleInfoSIGNAL);
    QSignalSpy rows(hub, &MessagePassing::updateMeasureDataSignal);

    // Ten grid pitches of the specimen (1000 picture pixels) are 10000 um.
    hub->emitStartAddScale();
    {
        // Name grid, unit index 2, bits index 1, length 10000 over 500 overlay pixels, which are
        // 1000 picture pixels: 10 um per picture pixel.
        ModalAnswers answers({scaleAnswer(QStringLiteral("grid"), 2, 1, 10000.0)});
        // A calibration draws its reference line with two left clicks; the dialog appears at the
        // second.
        QTest::mouseClick(m_pLayer, Qt::LeftButton, {}, QPoint(230, 370));
        moveMouse(m_pLayer, QPoint(730, 370));
        QTest::mouseClick(m_pLayer, Qt::LeftButton, {}, QPoint(730, 370));
        QCOMPARE(answers.shown, 1);
    }
    QCOMPARE(m_pLayer->m_pMeasureSys->GetLastScaleName(), QStringLiteral("grid"));
    // Back in mode 1, the same mode a tool switches to in toolMap.
    QCOMPARE(m_pLayer->m_pMeasureSys->m_nMode, 1);
    QVERIFY(!unit.isEmpty());
    // Unit index 2 comes back as the name um, with 1 as the second argument.
    QCOMPARE(unit.last().at(0).toString(), QStringLiteral("um"));
    QCOMPARE(unit.last().at(1).toInt(), 1);
    QVERIFY(!names.isEmpty());
    // The first argument is the whole scale list, the second the scale now in use.
    QVERIFY(names.last().at(0).value<QList<QString>>().contains(QStringLiteral("grid")));
    QCOMPARE(names.last().at(1).toString(), QStringLiteral("grid"));

    // The ring's outer diameter, 400 picture pixels, reads 4000.0 um.
    rows.clear();
    // 200 overlay pixels are 400 picture pixels; at 10 um each that is 4000, shown with one
    // decimal where the uncalibrated rows above showed two.
    drawLength(QPoint(380, 270), QPoint(580, 270));
    QVERIFY(!rows.isEmpty());
    QCOMPARE(rowValues(rows.last()).value(0), QStringLiteral("4000.0"));
    CCLBaseObject* line = store().AllObjects().last();
    // With true, the value text is expected to carry the unit; on failure the message prints the
    // text itself.
    QVERIFY2(line->GetValueText(4000.0f, true).contains(QStringLiteral("um")),
             qPrintable(line->GetValueText(4000.0f, true)));
}

void TestItemLayer::calibrationDialogComesBackUntilStoredOrCancelled()
{
    MessagePassing* hub = MessagePassing::instance();
    // Starts a calibration; the next two left clicks draw its reference line and open the dialog.
    hub->emitStartAddScale();
    {
        // Empty name, a length of 0 and the existing name "default" all bring
        // the dialog back; the fourth answer is stored.
        ModalAnswers answers({scaleAnswer(QString(), 1, 2, 5.0), scaleAnswer(QStringLiteral("a"), 1, 2, 0.0),
                              scaleAnswer(QStringLiteral("default"), 1, 2, 5.0),
                              scaleAnswer(QStringLiteral("a"), 1, 2, 5.0)});
        // 100 overlay, 200 picture pixels between the two clicks.
        QTest::mouseClick(m_pLayer, Qt::LeftButton, {}, QPoint(100, 100));
        QTest::mouseClick(m_pLayer, Qt::LeftButton, {}, QPoint(200, 100));
        // All four answers used: three refused with the dialog shown again, the fourth accepted.
        QCOMPARE(answers.shown, 4);
    }
    // The accepted scale becomes the last one.
    QCOMPARE(m_pLayer->m_pMeasureSys->GetLastScaleName(), QStringLiteral("a"));

    hub->emitStartAddScale();
    {
        // Cancel at the first showing ends the calibration with nothing stored.
        ModalAnswers answers({pressButton(QStringLiteral("Cancel"))});
        QTest::mouseClick(m_pLayer, Qt::LeftButton, {}, QPoint(100, 200));
        QTest::mouseClick(m_pLayer, Qt::LeftButton, {}, QPoint(300, 200));
        QCOMPARE(answers.shown, 1);
    }
    QStringList scales;
    m_pLayer->m_pMeasureSys->GetScaleNames(scales);
    // Only default and a, in creation order.
    QCOMPARE(scales, QStringList({QStringLiteral("default"), QStringLiteral("a")}));
    QCOMPARE(m_pLayer->m_pMeasureSys->m_nMode, 1);
    // Cancel leaves no reference line under way.
    QVERIFY(!m_pLayer->m_pMeasureSys->IsDrawing());
}

void TestItemLayer::autoEdgeSnapsClicks()
{
    MessagePassing* hub = MessagePassing::instance();
    // Without a camera the points stay.
    hub->emitSetAutoEdgeState(true);
    drawLength(QPoint(130, 100), QPoint(370, 100));
    // 130 and 370 overlay simply double to 260 and 740 picture.
    QCOMPARE(store().AllObjects().last()->m_vecPoints.at(0), QPointF(260, 880));
    QCOMPARE(store().AllObjects().last()->m_vecPoints.at(1), QPointF(740, 880));

    EdgeCamera camera;
    // From here the layer asks EdgeCamera about each click; it is a local, so the hub must drop it
    // before the slot ends.
    hub->setCamera(&camera);
    drawLength(QPoint(130, 200), QPoint(370, 200));
    QVERIFY(camera.calls > 0);
    // Snapped to overlay 100 and 400, picture 200 and 800; overlay y 200 gives 1080 - 400 = 680.
    QCOMPARE(store().AllObjects().last()->m_vecPoints.at(0), QPointF(200, 680));
    QCOMPARE(store().AllObjects().last()->m_vecPoints.at(1), QPointF(800, 680));

    // A calibration's first click is snapped too: 300 overlay pixels, 600 picture pixels.
    QSignalSpy unit(hub, &MessagePassing::setScaleUnitSIGNAL);
    hub->emitStartAddScale();
    {
        ModalAnswers answers({scaleAnswer(QStringLiteral("edges"), 1, 2, 6.0)});
        // 120 snaps to 100 and 390 to 400, 300 overlay pixels apart.
        QTest::mouseClick(m_pLayer, Qt::LeftButton, {}, QPoint(120, 300));
        QTest::mouseClick(m_pLayer, Qt::LeftButton, {}, QPoint(390, 300));
        QCOMPARE(answers.shown, 1);
    }
    float ratio = 0.0f;
    int bits = 0;
    QString unitName;
    float value = 0.0f;
    float distance = 0.0f;
    // The stored distance is in picture pixels: 600 here, against 540 for the unsnapped 270
    // overlay pixels.
    QVERIFY(m_pLayer->m_pMeasureSys->GetScaleRecord(QStringLiteral("edges"), bits, unitName, value, distance, ratio));
    QCOMPARE(distance, 600.0f);
    // Both go back so nothing set here reaches later slots through the hub.
    hub->emitSetAutoEdgeState(false);
    hub->setCamera(nullptr);
}

void TestItemLayer::toolMap_data()
{
    // Each row pairs an index sent as a tool with the current type expected after it.
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("type");
    // Button indexes 0 to 17 in order; 18 is not here because deleteAllAsksFirst shows it opens
    // the delete-all question.
    const int types[] = {1, 2, 3, 8, 9, 13, 14, 15, 18, 10, 16, 11, 7, 6, 4, 5, 30, 25};
    // 18 entries, one per button index.
    for (int i = 0; i < 18; ++i)
        QTest::addRow("button %d", i) << i << types[i];
    // Indexes 22 to 25 lie past the lock, unlock and auto-edge indexes and still set a type.
    QTest::newRow("sign 1") << 22 << 27;
    QTest::newRow("sign 2") << 23 << 28;
    QTest::newRow("sign 3") << 24 << 29;
    QTest::newRow("lasso") << 25 << 17;
    // No type: measure mode and the tool cursor only; the current type stays.
    QTest::newRow("lock") << 19 << 9;
    QTest::newRow("unlock") << 20 << 9;
    QTest::newRow("auto edge") << 21 << 9;
    QTest::newRow("26") << 26 << 9;
    // A negative index is treated like the indexes without a type.
    QTest::newRow("negative") << -1 << 9;
}

void TestItemLayer::toolMap()
{
    QFETCH(int, index);
    QFETCH(int, type);
    // Tool 4 first, so there is a known current type for rows that set none.
    MessagePassing::instance()->emitUseMeasureTool(4);
    // A tool switches to measure mode, which starts without a type.
    if (type != TypeArc)
        m_pLayer->m_pMeasureSys->ChangeMode(0);
    MessagePassing::instance()->emitUseMeasureTool(index);
    // Whatever the type, every row expects measure mode and the tool cursor.
    QCOMPARE(store().m_nCurType, type);
    QCOMPARE(m_pLayer->m_pMeasureSys->m_nMode, 1);
    QCOMPARE(m_pLayer->cursor().shape(), Qt::BitmapCursor);
}

void TestItemLayer::deleteAllAsksFirst()
{
    // Saving on, so the deletion must also rewrite ECLP2P.ini.
    setLineSaving(true);
    drawLength(QPoint(100, 100), QPoint(400, 100));
    drawLength(QPoint(100, 300), QPoint(400, 300));
    QCOMPARE(store().AllObjects().size(), 2);
    {
        // Closing the question without pressing a button keeps both shapes.
        ModalAnswers answers({[](QWidget* w) { w->close(); }});
        // Tool index 18 is the delete-all request; it asks before acting.
        MessagePassing::instance()->emitUseMeasureTool(18);
        QCOMPARE(answers.shown, 1);
    }
    QCOMPARE(store().AllObjects().size(), 2);
    QSignalSpy rows(MessagePassing::instance(), &MessagePassing::updateMeasureDataSignal);
    {
        ModalAnswers answers({pressButton(QStringLiteral("Del"))});
        MessagePassing::instance()->emitUseMeasureTool(18);
        QCOMPARE(answers.shown, 1);
    }
    // Del removes every shape and drops the tool.
    QCOMPARE(store().AllObjects().size(), 0);
    QCOMPARE(store().m_nCurType, 0);
    QVERIFY(!rows.isEmpty());
    const QSettings saved(appFolder() + QStringLiteral("/INI/ECLP2P.ini"), QSettings::IniFormat);
    // The save after deleting rewrites total as 0.
    QCOMPARE(saved.value(QStringLiteral("total")).toInt(), 0);
}

void TestItemLayer::panIsClampedToTheParent()
{
    MessagePassing* hub = MessagePassing::instance();
    QSignalSpy scroll(hub, &MessagePassing::renewScrollBarSignal);
    // The target is fixed in screen coordinates before the press, because the layer moves during
    // the drag and its local coordinates move with it.
    const auto dragBy = [this](QPoint from, QPoint delta) {
        const QPoint globalTo = m_pLayer->mapToGlobal(from) + delta;
        QTest::mousePress(m_pLayer, Qt::LeftButton, {}, from);
        // With no tool a left press pans, shown by the closed hand.
        QCOMPARE(m_pLayer->cursor().shape(), Qt::ClosedHandCursor);
        // The drag as the window system delivers it, with the button held.
        const QPoint to = m_pLayer->mapFromGlobal(globalTo);
        // NoButton with LeftButton among the buttons is how Qt describes a move with the left
        // button held.
        QMouseEvent move(QEvent::MouseMove, to, globalTo, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_pLayer, &move);
        // Mapped after the move, so the release falls at the same screen point even when the layer
        // has moved.
        QTest::mouseRelease(m_pLayer, Qt::LeftButton, {}, m_pLayer->mapFromGlobal(globalTo));
        QCOMPARE(m_pLayer->cursor().shape(), Qt::ArrowCursor);
    };
    // Not larger than the parent: a click or a drag leaves it where it is.
    dragBy(QPoint(500, 200), QPoint(-100, -50));
    // Same size as the parent: nothing to pan.
    QCOMPARE(m_pLayer->pos(), QPoint(0, 0));

    // Wider only: pans sideways, never uncovering the parent's edge.
    m_pLayer->resize(1400, kViewH);
    // Width 1400 with the height unchanged.
    dragBy(QPoint(500, 200), QPoint(-100, -50));
    // Only x moves to -100; the -50 in y is dropped.
    QCOMPARE(m_pLayer->pos(), QPoint(-100, 0));
    dragBy(QPoint(500, 200), QPoint(-1000, 0));
    // Clamped: x goes no further left than kViewW - 1400, which keeps the right edge on the
    // parent's.
    QCOMPARE(m_pLayer->pos(), QPoint(kViewW - 1400, 0));
    dragBy(QPoint(500, 200), QPoint(2000, 30));
    // Clamped at 0 on the other side; the 30 in y is dropped again.
    QCOMPARE(m_pLayer->pos(), QPoint(0, 0));
    // Taller too: both axes.
    m_pLayer->resize(1400, 800);
    dragBy(QPoint(500, 200), QPoint(-100, -500));
    // x from 0 to -100; y of -500 is clamped to kViewH - 800.
    QCOMPARE(m_pLayer->pos(), QPoint(-100, kViewH - 800));
    // Without a camera only the layer moves.
    QCOMPARE(scroll.size(), 0);

    // With one, its picture area follows and the scroll bars are renewed.
    QWidget pictureArea;
    // The widget handed to the camera is the one checked below to follow the layer.
    BaseCamera camera(&pictureArea);
    hub->setCamera(&camera);
    dragBy(QPoint(500, 200), QPoint(50, 0));
    // -100 + 50 = -50 in x; y stays at its clamp.
    QCOMPARE(m_pLayer->pos(), QPoint(-50, kViewH - 800));
    QCOMPARE(pictureArea.pos(), m_pLayer->pos());
    // One renewal for one drag.
    QCOMPARE(scroll.size(), 1);
    hub->setCamera(nullptr);
}

void TestItemLayer::afPointFollowsAClickOnlyForTheLensInCustomMode()
{
    std::unique_ptr<UVCCamera> camera = openVirtualLens();
    auto* lens = qobject_cast<UVCCamera_Q71LZ*>(camera.get());
    // capture on the virtual device must succeed before the frame size means anything.
    QVERIFY(lens && lens->capture());
    const QSize frame = lens->getFrameSize();
    QVERIFY(frame.width() > 0);
    // The layer shows the whole frame at half its width.
    m_pLayer->SetImageSize(frame);
    m_pLayer->resize(frame.width() / 2, frame.height() / 2);
    m_pLayer->SetViewSize(m_pLayer->size());
    // The settings under which a click sets the AF point; focus mode 0 below is the case where it
    // does not.
    lens->m_nAFArea = 1;
    lens->m_nFocusMode = 2;
    MessagePassing* hub = MessagePassing::instance();
    hub->setCamera(lens);
    // Whatever fails below, the hub never keeps the camera past its end.
    struct DropCamera
    {
        // Declared after camera, so it is destroyed first: the hub lets go of the lens before the
        // unique_ptr deletes it, also when a QVERIFY or QTRY macro returns early.
        ~DropCamera() { MessagePassing::instance()->setCamera(nullptr); }
    } dropCamera;
    // Has the layer paint the AF frame, checked by colour below.
    hub->emitPaintAF();

    // Overlay pixel (100, 50) is picture pixel (200, 100); read back 67 ms later.
    QTest::mouseClick(m_pLayer, Qt::LeftButton, {}, QPoint(100, 50));
    QTRY_COMPARE(QPoint(lens->m_nAFPointX, lens->m_nAFPointY), QPoint(200, 100));
    // The frame: 256 picture pixels in the 3840 x 2160 mode, 128 otherwise,
    // at half size around the point.
    const int half = (lens->m_nResolutionIndex == 0 ? 256 : 128) / 4;
    QTRY_VERIFY([&] {
        // The frame's side is strong green with limited red and little blue, sampled on the
        // click's row.
        const QRgb c = m_pLayer->grab().toImage().pixel(100 - half, 50);
        return qGreen(c) > 150 && qRed(c) < 160 && qBlue(c) < 80;
    }());

    // Manual focus, the still picture, or another camera: no AF point.
    const auto clickGivesNoPoint = [&] {
        QTest::mouseClick(m_pLayer, Qt::LeftButton, {}, QPoint(300, 300));
        // 120 ms covers the 67 ms read-back delay, so a point set by this click would be there by
        // now.
        QTest::qWait(120);
        // Reads the point directly; it must still be the one from the first click.
        lens->readAFPoint();
        QCOMPARE(QPoint(lens->m_nAFPointX, lens->m_nAFPointY), QPoint(200, 100));
    };
    lens->m_nFocusMode = 0;
    clickGivesNoPoint();
    lens->m_nFocusMode = 2;
    // Camera mode off, the still picture case.
    hub->setIsCameraMode(false);
    clickGivesNoPoint();
    hub->setIsCameraMode(true);
    BaseCamera other;
    hub->setCamera(&other);
    clickGivesNoPoint();
    hub->setCamera(nullptr);
}

void TestItemLayer::wheelStaysInTheLayer()
{
    // A vertical wheel of one notch, 120, at overlay (10, 10).
    QWheelEvent wheel(QPointF(10, 10), m_pLayer->mapToGlobal(QPoint(10, 10)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(m_pLayer, &wheel);
    // Accepted by the layer, so Qt does not pass it on to the parent.
    QVERIFY(wheel.isAccepted());
}

void TestItemLayer::savedLinesWrittenAfterRelease()
{
    const QString path = appFolder() + QStringLiteral("/INI/ECLP2P.ini");
    // "LineSave" 1 (the default): nothing written.
    drawLength(QPoint(100, 100), QPoint(400, 100));
    // Saving is off by default, so the file is not created at all.
    QVERIFY(!QFileInfo::exists(path));

    // The first line is still in the store and is written along with the second.
    setLineSaving(true);
    drawLength(QPoint(100, 300), QPoint(400, 300));
    // An angle is not a length line and is not saved.
    MessagePassing::instance()->emitUseMeasureTool(3);
    // With the angle tool chosen and nothing under way, this right click drops the tool; the file
    // is read after this release.
    QTest::mouseClick(m_pLayer, Qt::RightButton, {}, QPoint(600, 400));
    QSettings saved(path, QSettings::IniFormat);
    // Two records: both length lines, none for the angle tool.
    QCOMPARE(saved.value(QStringLiteral("total")).toInt(), 2);
    const QStringList second = saved.value(QStringLiteral("ECLP2P_1")).toStringList();
    // Twelve entries per record.
    QCOMPARE(second.size(), 12);
    // Item colour 0, text colour 0, pen 1, then three points: (200, 480), (800, 480) and the end
    // again, 480 being 1080 - 2 * 300 for overlay y 300.
    QCOMPARE(second.mid(0, 9), QStringList({"0", "0", "1", "200", "480", "800", "480", "800", "480"}));
    QCOMPARE(second.at(9), QStringLiteral("0"));
    QCOMPARE(second.at(10), QStringLiteral("1"));

    // Six significant digits.
    store().AllObjects().first()->m_vecPoints[0] = QPointF(1234.5678, 10);
    m_pLayer->saveECLP2PData();
    // sync rereads the file the layer wrote after this QSettings was opened.
    saved.sync();
    // 1234.5678 to six significant digits is 1234.57.
    QCOMPARE(saved.value(QStringLiteral("ECLP2P_0")).toStringList().at(3), QStringLiteral("1234.57"));
}

void TestItemLayer::savedLineRecordsCheckedBeforeUse_data()
{
    QTest::addColumn<QString>("total");
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<int>("lines");

    // A valid record: item colour 1, text colour 2, pen 3, points (10, 20), (110, 20), (110, 20),
    // sub-mode 1, language 0, sequence 7.
    const QStringList full{"1", "2", "3", "10", "20", "110", "20", "110", "20", "1", "0", "7"};
    // The first nine alone are accepted, the trailing three being optional.
    const QStringList nine = full.mid(0, 9);
    // The full record with one entry replaced.
    const auto with = [&full](int at, const char* entry) {
        QStringList record = full;
        record[at] = QLatin1String(entry);
        return record;
    };
    const QStringList badColour = with(0, "6");
    // -1 is none of the six colour indexes, yet the record is kept, unlike 6.
    const QStringList otherColour = with(0, "-1");
    const QStringList nan = with(4, "nan");
    const QStringList word = with(5, "x");
    const QStringList pen = with(2, "0");
    const QStringList sub = with(9, "5");
    const QStringList language = with(10, "9");

    QTest::newRow("full record") << "1" << QStringList{full.join(',')} << 1;
    QTest::newRow("nine entries") << "1" << QStringList{nine.join(',')} << 1;
    QTest::newRow("colour of none of the six") << "1" << QStringList{otherColour.join(',')} << 1;
    QTest::newRow("colour index 6") << "1" << QStringList{badColour.join(',')} << 0;
    // Ten or five entries are refused; among these rows only nine or twelve pass.
    QTest::newRow("ten entries") << "1" << QStringList{full.mid(0, 10).join(',')} << 0;
    QTest::newRow("short") << "1" << QStringList{full.mid(0, 5).join(',')} << 0;
    QTest::newRow("nan coordinate") << "1" << QStringList{nan.join(',')} << 0;
    QTest::newRow("word coordinate") << "1" << QStringList{word.join(',')} << 0;
    QTest::newRow("pen width 0") << "1" << QStringList{pen.join(',')} << 0;
    QTest::newRow("sub-mode 5") << "1" << QStringList{sub.join(',')} << 0;
    QTest::newRow("language 9") << "1" << QStringList{language.join(',')} << 0;
    // Records 0 and 2 load; the nan one between them is skipped without stopping the loop.
    QTest::newRow("bad one skipped, good ones kept")
        << "3" << QStringList{full.join(','), nan.join(','), nine.join(',')} << 2;
    // A total above the record count reads the records that exist.
    QTest::newRow("total beyond the records") << "5" << QStringList{full.join(',')} << 1;
    // Negative, huge or non-numeric totals load nothing even with a good record present.
    QTest::newRow("negative total") << "-4" << QStringList{full.join(',')} << 0;
    QTest::newRow("huge total") << "2147483647" << QStringList{full.join(',')} << 0;
    QTest::newRow("total not a number") << "many" << QStringList{full.join(',')} << 0;
}

void TestItemLayer::savedLineRecordsCheckedBeforeUse()
{
    QFETCH(QString, total);
    QFETCH(QStringList, records);
    QFETCH(int, lines);
    setLineSaving(true);
    // The file is written by hand; QSettings reads an unquoted comma list back as a string list,
    // the form the layer saves.
    QByteArray text = "[General]\ntotal=" + total.toUtf8() + "\n";
    for (int i = 0; i < records.size(); ++i)
        text += "ECLP2P_" + QByteArray::number(i) + "=" + records.at(i).toUtf8() + "\n";
    QVERIFY(m_overlay.folder().write(QStringLiteral("INI/ECLP2P.ini"), text));

    QSignalSpy rows(MessagePassing::instance(), &MessagePassing::updateMeasureDataSignal);
    // Loading sends a row update with -1 first even when nothing was kept.
    m_pLayer->readECLP2PData();
    QCOMPARE(store().AllObjects().size(), lines);
    QVERIFY(!rows.isEmpty());
    QCOMPARE(rows.last().at(0).toInt(), -1);
    if (lines == 0)
        return;
    CCLBaseObject* line = store().AllObjects().first();
    QCOMPARE(line->objectType, int(TypeP2P));
    // Three points, the third repeating the second as in saved records.
    QCOMPARE(line->m_vecPoints.size(), 3);
    QCOMPARE(line->m_vecPoints.at(0), QPointF(10, 20));
    QCOMPARE(line->m_vecPoints.at(1), QPointF(110, 20));
    QCOMPARE(line->m_nPenWidth, 3);
    QVERIFY(std::isfinite(line->m_listValues.value(0)));
    // 110 - 10 = 100 picture pixels at the default one unit per pixel, as 600.00 for 600 pixels
    // showed.
    QCOMPARE(line->m_listValues.value(0), 100.0f);
    // Only the full record carries the trailing entries checked here.
    if (QByteArray(QTest::currentDataTag()) == "full record") {
        QCOMPARE(line->m_colorItem, QColor(Qt::blue));
        QCOMPARE(line->m_colorText, QColor(Qt::green));
        QCOMPARE(line->subMode, 1);
        QCOMPARE(line->sequenceNumber, 7);
        QCOMPARE(line->m_strName, QStringLiteral("熔深"));
    }
}

void TestItemLayer::snapshotAtFullResolutionCarriesTheOverlay()
{
    // Line at picture y 880 from x 200 to 800.
    drawLength(QPoint(100, 100), QPoint(400, 100));
    // The operator's still picture at full resolution goes through the relay
    // (type 5) and comes back with the overlay painted at picture scale.
    const QString still = m_overlay.folder().file(QStringLiteral("still.png"));
    QVERIFY(whitePicture().save(still));
    QString path = m_overlay.folder().file(QStringLiteral("out"));
    // Type 5 with the saved still; path is passed by reference and comes back with .png added.
    QVERIFY(MessagePassing::instance()->postProcessSnapshot(path, 5, still));
    QCOMPARE(path, m_overlay.folder().file(QStringLiteral("out.png")));
    QImage saved;
    // Retried, since the file may be written after the call returns.
    QTRY_VERIFY(saved.load(path));
    QCOMPARE(saved.size(), QSize(1920, 1080));
    // Picture pixels (200, 200) to (800, 200), top-left origin.
    QVERIFY(redNear(saved, QPoint(500, 200)));
    QVERIFY(redNear(saved, QPoint(250, 200)));
    // No red within 4 pixels well below the line.
    QVERIFY(!redNear(saved, QPoint(500, 600), 4));
    // The view mapping is back for the screen.
    QCOMPARE(worldToWidget(QPointF(200, 880)), QPoint(100, 100));
}

void TestItemLayer::snapshotAsDisplayedCarriesTheOverlay()
{
    drawLength(QPoint(100, 100), QPoint(400, 100));
    // Type 8 hands its picture on this signal instead of writing the file.
    QSignalSpy handed(MessagePassing::instance(), &MessagePassing::saveImageByFileDialogSIGNAL);
    const QString written = m_overlay.folder().file(QStringLiteral("frame.png"));
    QVERIFY(whitePicture().save(written));
    QString path = m_overlay.folder().file(QStringLiteral("shot"));
    QVERIFY(MessagePassing::instance()->postProcessSnapshot(path, 8, written));
    // It arrives later, so it is waited for.
    QTRY_COMPARE(handed.size(), 1);
    // Type 8: the picture as displayed, at the layer's size.
    const QImage shot = handed.first().at(0).value<QImage>();
    // Layer size, not 1920 x 1080.
    QCOMPARE(shot.size(), QSize(kViewW, kViewH));
    // Overlay (250, 100) lies on the line as shown, (250, 300) well away from it.
    QVERIFY(redNear(shot, QPoint(250, 100)));
    QVERIFY(!redNear(shot, QPoint(250, 300), 4));
}

void TestItemLayer::colourIndexesAndSettingsFile()
{
    // The settings file is created with its four defaults.
    const QSettings created(appFolder() + QStringLiteral("/INI/MeasureSet.ini"), QSettings::IniFormat);
    // Read right after setUp, before the test writes anything; each of the four is expected at its
    // default.
    QCOMPARE(created.value(QStringLiteral("MeasureSet/PenSize")).toInt(), 1);
    QCOMPARE(created.value(QStringLiteral("MeasureSet/FontSize")).toInt(), 22);
    QCOMPARE(created.value(QStringLiteral("MeasureSet/ItemColor")).toInt(), 0);
    QCOMPARE(created.value(QStringLiteral("MeasureSet/FontColor")).toInt(), 0);

    MessagePassing* hub = MessagePassing::instance();
    hub->emitSetMeasureItemColor(1);
    // Item colour index 1 is blue, as in the saved-record test.
    QCOMPARE(m_pLayer->m_pMeasureSys->m_colorItem, QColor(Qt::blue));
    // Outside the six: ignored.
    hub->emitSetMeasureItemColor(6);
    // Both ignored, the colour stays blue.
    hub->emitSetMeasureItemColor(-1);
    QCOMPARE(m_pLayer->m_pMeasureSys->m_colorItem, QColor(Qt::blue));
    // Neither index 6 nor 7 moves the line colour from black.
    hub->emitSetLineColor(6);
    QCOMPARE(m_pLayer->m_pMeasureSys->GetLineColor(), QColor(Qt::black));
    hub->emitSetLineColor(7);
    QCOMPARE(m_pLayer->m_pMeasureSys->GetLineColor(), QColor(Qt::black));
    hub->emitSetMeasureMode(2);
    // labelMode is shared state that the mode signal writes.
    QCOMPARE(labelMode, 2);
}

void TestItemLayer::screenshotOverTheSpecimen()
{
    MessagePassing* hub = MessagePassing::instance();
    // Font size 16 for the text in the grabbed picture.
    hub->emitSetMeasureFontSize(16);
    hub->emitStartAddScale();
    {
        // 10 units over 500 overlay pixels, 1000 picture pixels: 0.01 per picture pixel.
        ModalAnswers answers({scaleAnswer(QStringLiteral("grid"), 1, 2, 10.0)});
        QTest::mouseClick(m_pLayer, Qt::LeftButton, {}, QPoint(230, 420));
        QTest::mouseClick(m_pLayer, Qt::LeftButton, {}, QPoint(730, 420));
        QCOMPARE(answers.shown, 1);
    }
    // The ring's outer diameter, the square's side and a dot's diameter.
    drawLength(QPoint(380, 270), QPoint(580, 270));
    drawLength(QPoint(630, 220), QPoint(630, 320));
    drawLength(QPoint(155, 120), QPoint(205, 120));
    // The calibration line itself, drawn as a length over the grid.
    drawLength(QPoint(230, 420), QPoint(730, 420));
    // Drops the tool so no shape is left under way.
    QTest::mouseClick(m_pLayer, Qt::RightButton, {}, QPoint(900, 500));

    QSignalSpy rows(hub, &MessagePassing::updateMeasureDataSignal);
    // Reselecting grid sends a fresh row update for all four shapes; the spy is made just before,
    // so rows.last() is that update.
    m_pLayer->SetCurScaleName(QStringLiteral("grid"));
    const QStringList values = rowValues(rows.last());
    QCOMPARE(values.value(0 * kDataRowSize), QStringLiteral("4.00"));
    QCOMPARE(values.value(1 * kDataRowSize), QStringLiteral("2.00"));
    QCOMPARE(values.value(3 * kDataRowSize), QStringLiteral("10.00"));

    // Grabs the picture widget, so the specimen and overlay are saved together.
    const QImage shot = m_pPicture->grab().toImage();
    // Saved beside the test binary, with its path logged for a person to look at.
    const QString file = QCoreApplication::applicationDirPath() + QStringLiteral("/overlay_screenshot.png");
    QVERIFY(shot.save(file));
    qInfo() << "screenshot:" << file;
    // Overlay (480, 270) is the middle of the ring's line from 380 to 580.
    QVERIFY(redNear(shot, QPoint(480, 270)));
}

// With QtWidgets included, QTEST_MAIN builds the QApplication the layer's widgets need and runs
// every private slot.
QTEST_MAIN(TestItemLayer)
#include "tst_itemlayer.moc"
