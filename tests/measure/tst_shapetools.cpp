/*
 * Drives the circle, angle, arc, lasso and sign-marker tools with real mouse events on the overlay
 * fixture's layer, then inspects the object store, the data rows sent through
 * updateMeasureDataSignal and grabbed pictures. The overlay is half the picture's size and flipped
 * in y, so an overlay move of (dx, dy) shows up in m_vecPoints as (2dx, -2dy). A right click on
 * empty ground ends a tool before any right drag, since the tests expect m_nCurType to be 0 by
 * then. A right double-click opens a confirmation whose answer ModalAnswers supplies.
 */
#include "CLSignMarker.h"
#include "Globals.h"
#include "ItemLayer.h"
#include "MeasureGeometry.h"
#include "MeasureModule.h"
#include "MessagePassing.h"
#include "OverlayFixture.h"

#include <QSettings>
#include <QtTest>

using namespace overlaytest;

namespace {

using Points = QList<QPoint>;

// Tool indexes of the measurement panel.
constexpr int kAngleTool = 3;
// Each index is passed to emitUseMeasureTool; the three sign tools make TypeSign1, TypeSign1 + 1
// and TypeSign1 + 2.
constexpr int kArcTool = 4;
constexpr int kCircleTool = 11;
constexpr int kSignTools[3] = {22, 23, 24};
constexpr int kLassoTool = 25;

// Picture rows and columns at half size: the ring's centre is at (480, 270),
// its outer edge 100 overlay pixels out, its inner edge 50.

int markerNumber(const CCLBaseObject* shape)
{
    // Returns -1 for any shape that is not a CLSignMarker.
    const auto* marker = dynamic_cast<const CLSignMarker*>(shape);
    return marker ? marker->m_nSignNo : -1;
}

} // namespace

// Each case works on a fresh overlay from init and tears it down in cleanup.
class TestShapeTools : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void toolDrawsListsDragsAndDeletesItsShape_data();
    void toolDrawsListsDragsAndDeletesItsShape();
    void circleLabelFollowsTheLabelPanel();
    void collinearClicksLeaveTheCircleWaiting();
    void aShortLassoDragLeavesNothing();
    void markersAreNumberedDraggedAndDeleted();

private:
    // Draws with the tool: clicks for the click tools, a drag through the
    // points for the lasso.
    void draw(int tool, const Points& points);
    CCLObjectContainer& store() { return m_overlay.store(); }
    QImage grab() { return m_overlay.picture()->grab().toImage(); }

    OverlayOverSpecimen m_overlay;
};

void TestShapeTools::initTestCase()
{
    installFontSubstitutions();
}

void TestShapeTools::init()
{
    m_overlay.setUp();
    reloadMeasureLabelSettings(); // this case's data folder
}

void TestShapeTools::cleanup()
{
    m_overlay.tearDown();
}

void TestShapeTools::draw(int tool, const Points& points)
{
    ItemLayer* layer = m_overlay.layer;
    MessagePassing::instance()->emitUseMeasureTool(tool);
    // The lasso is one left drag: press at the first point, moves with the button held through the
    // rest, release at the last.
    if (tool == kLassoTool) {
        QTest::mousePress(layer, Qt::LeftButton, {}, points.first());
        for (int i = 1; i < points.size(); ++i)
            moveMouse(layer, points.at(i), Qt::LeftButton);
        QTest::mouseRelease(layer, Qt::LeftButton, {}, points.last());
        return;
    }
    // Other tools get a move then a click at each point, so the layer sees the pointer there
    // before the press.
    for (const QPoint& p : points) {
        moveMouse(layer, p);
        QTest::mouseClick(layer, Qt::LeftButton, {}, p);
    }
}

void TestShapeTools::toolDrawsListsDragsAndDeletesItsShape_data()
{
    QTest::addColumn<int>("tool");
    QTest::addColumn<int>("type");
    QTest::addColumn<Points>("points");
    QTest::addColumn<QPoint>("body");
    QTest::addColumn<QString>("name");
    // Kinds missing from the map are expected to read "0.00".
    QTest::addColumn<QMap<int, QString>>("row");

    // Three clicks on the ring's outer edge: radius 200 picture pixels, 1 mm each.
    QTest::newRow("circle") << kCircleTool << int(TypeCircle) << Points{{380, 270}, {480, 170}, {580, 270}}
                            << QPoint(480, 370) << "Circle1"
                            << QMap<int, QString>{{KindRadius, "200.00"}, {KindDiameter, "400.00"},
                                                  {KindGirth, "1256.64"}, {KindArea, "125663.70"}};
    // A level line and one rising at 45 degrees to the right.
    QTest::newRow("angle") << kAngleTool << int(TypeAngle) << Points{{100, 480}, {250, 480}, {100, 530}, {200, 430}}
                           << QPoint(220, 481) << "Angle1" << QMap<int, QString>{{KindAngle, "45.00"}};
    // The upper half of the ring's inner edge.
    QTest::newRow("arc") << kArcTool << int(TypeArc) << Points{{430, 270}, {480, 220}, {530, 270}}
                         << QPoint(445, 235) << "Arc1"
                         << QMap<int, QString>{{KindRadian, "3.14"}, {KindRadius, "100.00"}};
    // A drag round a 100 x 80 box (200 x 160 picture pixels); the last point is the label's.
    Points drag;
    // The four loops walk the box clockwise in steps of 10, and the last loop includes y = 420, so
    // the path returns to its start.
    for (int x = 700; x < 800; x += 10)
        drag << QPoint(x, 420);
    for (int y = 420; y < 500; y += 10)
        drag << QPoint(800, y);
    for (int x = 800; x > 700; x -= 10)
        drag << QPoint(x, 500);
    for (int y = 500; y >= 420; y -= 10)
        drag << QPoint(700, y);
    // The box is 200 × 160 picture pixels: girth 2 × (200 + 160) = 720, area 32000.
    drag << QPoint(702, 418);
    QTest::newRow("lasso") << kLassoTool << int(TypeLasso) << drag << QPoint(755, 501) << "Lasso1"
                           << QMap<int, QString>{{KindGirth, "720.00"}, {KindArea, "32000.00"}};
}

void TestShapeTools::toolDrawsListsDragsAndDeletesItsShape()
{
    QFETCH(int, tool);
    QFETCH(int, type);
    QFETCH(Points, points);
    QFETCH(QPoint, body);
    QFETCH(QString, name);
    using Row = QMap<int, QString>;
    // The alias is needed because QFETCH cannot take a type name with a comma in it.
    QFETCH(Row, row);
    ItemLayer* layer = m_overlay.layer;
    MessagePassing* hub = MessagePassing::instance();
    QSignalSpy rows(hub, &MessagePassing::updateMeasureDataSignal);
    const QImage before = grab();

    draw(tool, points);
    QCOMPARE(store().AllObjects().size(), 1);
    CCLBaseObject* shape = store().AllObjects().first();
    QCOMPARE(shape->objectType, type);
    // The shape is finished, not still being drawn.
    QVERIFY(!layer->m_pMeasureSys->IsDrawing());

    // Its row in the data table.
    QVERIFY(!rows.isEmpty());
    // The row sent after drawing has -1 as its first argument; the row sent after a drag has 0.
    QCOMPARE(rows.last().at(0).toInt(), -1);
    QCOMPARE(rows.last().at(2).value<QList<QString>>(), QList<QString>{name});
    const QStringList values = rowValues(rows.last());
    QCOMPARE(values.size(), kDataRowSize);
    for (int kind = 0; kind < kDataRowSize; ++kind)
        QCOMPARE(values.at(kind), row.value(kind, QStringLiteral("0.00")));

    // Its label on the overlay: the label box, where no outline runs, changed.
    const QImage after = grab();
    int labelPixels = 0;
    int changed = 0;
    // The label is searched from the shape's last point, turned back into overlay coordinates.
    const QPoint anchor = worldToWidget(shape->m_vecPoints.last());
    for (int y = anchor.y() - 5; y < anchor.y() + 80; ++y) {
        for (int x = anchor.x() - 5; x < anchor.x() + 300; ++x) {
            const QPoint p(x, y);
            int index = -1;
            // Only label pixels count, here points where HitTestLabel gives 2 and neither the body
            // nor a handle is hit.
            if (!after.valid(p) || shape->HitTestLabel(p, index) != 2 || shape->HitTestBody(p) != 0
                || shape->HitTestPoint(p, index) != 0)
                continue;
            ++labelPixels;
            if (isRed(after.pixel(p)) && !isRed(before.pixel(p)))
                ++changed;
        }
    }
    // More than 30 label pixels must have turned red, or the label was not drawn.
    QVERIFY2(changed > 30, qPrintable(QStringLiteral("%1 of %2").arg(changed).arg(labelPixels)));

    // A right drag on its body moves it whole and lists its row.
    QTest::mouseClick(layer, Qt::RightButton, {}, QPoint(900, 30));
    // The right click on empty ground has dropped the tool, so the next right press grabs the
    // shape.
    QCOMPARE(store().m_nCurType, 0);
    const QVector<QPointF> placed = shape->m_vecPoints;
    rows.clear();
    QTest::mousePress(layer, Qt::RightButton, {}, body);
    // Pressing on the body gives the move-all cursor, unlike the pointing hand over a lasso
    // vertex.
    QCOMPARE(layer->cursor().shape(), Qt::SizeAllCursor);
    moveMouse(layer, body + QPoint(0, 20), Qt::RightButton);
    moveMouse(layer, body + QPoint(0, 40), Qt::RightButton);
    QTest::mouseRelease(layer, Qt::RightButton, {}, body + QPoint(0, 40));
    QCOMPARE(shape->m_vecPoints.size(), placed.size());
    // A 40-pixel move down the overlay is -80 in picture y for every point.
    for (int i = 0; i < placed.size(); ++i)
        QCOMPARE(shape->m_vecPoints.at(i), placed.at(i) + QPointF(0, -80));
    // The drag sends exactly one row, and its values equal the ones sent after drawing.
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.last().at(0).toInt(), 0);
    QCOMPARE(rowValues(rows.last()), values);

    // A right double-click deletes it once "Del" is pressed.
    const QPoint moved = body + QPoint(0, 40);
    {
        // Cancel keeps the shape, so it is still there to delete in the next step.
        ModalAnswers answers({pressButton(QStringLiteral("Cancel"))});
        QTest::mouseDClick(layer, Qt::RightButton, {}, moved);
        QCOMPARE(answers.shown, 1);
    }
    QCOMPARE(store().AllObjects().size(), 1);
    rows.clear();
    {
        ModalAnswers answers({pressButton(QStringLiteral("Del"))});
        QTest::mouseDClick(layer, Qt::RightButton, {}, moved);
        QCOMPARE(answers.shown, 1);
    }
    QVERIFY(store().AllObjects().isEmpty());
    QVERIFY(!rows.isEmpty());
    // After deletion the last row sent is empty.
    QVERIFY(rowValues(rows.last()).isEmpty());
    QTest::mouseClick(layer, Qt::RightButton, {}, moved);
}

void TestShapeTools::circleLabelFollowsTheLabelPanel()
{
    draw(kCircleTool, {{380, 270}, {480, 170}, {580, 270}});
    CCLBaseObject* circle = store().AllObjects().first();
    // The label shows the first value multiplied by the scale rate.
    const float shown = circle->m_listValues.first() * circle->GetScaleRate();
    QCOMPARE(circle->GetValueText(shown, false), QStringLiteral("Circle1:R=200.00mm\nD=400.00mm"));
    // The panel writes the key, then asks for the refresh.
    QSettings ini(QStringLiteral("./INI/MeasureData.ini"), QSettings::IniFormat);
    ini.setValue(QStringLiteral("Circle/R"), false);
    ini.sync();
    // Writing the key alone changes nothing; the label follows it only after the refresh signal.
    QCOMPARE(circle->GetValueText(shown, false), QStringLiteral("Circle1:R=200.00mm\nD=400.00mm"));
    MessagePassing::instance()->emitTQFreashWholeSys();
    QCOMPARE(circle->GetValueText(shown, false), QStringLiteral("Circle1:D=400.00mm"));
    // The key is written back and refreshed so the stored setting ends as it began.
    ini.setValue(QStringLiteral("Circle/R"), true);
    ini.sync();
    MessagePassing::instance()->emitTQFreashWholeSys();
}

void TestShapeTools::collinearClicksLeaveTheCircleWaiting()
{
    ItemLayer* layer = m_overlay.layer;
    MessagePassing::instance()->emitUseMeasureTool(kCircleTool);
    QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(100, 300));
    // The second click repeats the first point.
    QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(100, 300));
    QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(200, 300));
    QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(300, 300));
    QVERIFY(store().AllObjects().isEmpty());
    QVERIFY(layer->m_pMeasureSys->IsDrawing());
    // Of the four clicks only two points are kept, and the collinear third point leaves the tool
    // waiting.
    QCOMPARE(store().m_pCurObj->m_vecPoints.size(), 2);
    QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(150, 350));
    QCOMPARE(store().AllObjects().size(), 1);
    // A radius of 100 fits only the kept points (100,300) and (200,300) with (150,350): centre
    // (150,300), radius 50 overlay pixels, which is 100 picture pixels.
    QCOMPARE(store().AllObjects().first()->m_listValues.first(), 100.0f);
}

void TestShapeTools::aShortLassoDragLeavesNothing()
{
    ItemLayer* layer = m_overlay.layer;
    QSignalSpy rows(MessagePassing::instance(), &MessagePassing::updateMeasureDataSignal);
    const QImage before = grab();
    // A press and release, and a drag of three points: neither encloses anything.
    for (const Points& drag : {Points{{600, 450}}, Points{{600, 450}, {650, 450}, {650, 500}}}) {
        draw(kLassoTool, drag);
        QVERIFY(store().AllObjects().isEmpty());
        // A failed lasso also clears the in-progress shape's points and stops drawing.
        QVERIFY(store().m_pCurObj->m_vecPoints.isEmpty());
        QVERIFY(!layer->m_pMeasureSys->IsDrawing());
    }
    // No data row is sent for either failed drag.
    QVERIFY(rows.isEmpty());
    // Its rubber band was repainted away.
    const QImage after = grab();
    // Both points lie on the three-point path, and they must have their earlier colour again.
    for (const QPoint& p : {QPoint(625, 450), QPoint(650, 475)})
        QCOMPARE(isRed(after.pixel(p)), isRed(before.pixel(p)));
    // The tool stays: the next drag draws a lasso.
    draw(kLassoTool, {{600, 450}, {650, 450}, {650, 500}, {600, 500}, {600, 452}});
    QCOMPARE(store().AllObjects().size(), 1);
    CCLBaseObject* lasso = store().AllObjects().first();
    QCOMPARE(lasso->objectType, int(TypeLasso));
    // Grabbed by a vertex it moves whole; no single vertex moves.
    QTest::mouseClick(layer, Qt::RightButton, {}, QPoint(900, 30));
    const QVector<QPointF> placed = lasso->m_vecPoints;
    QTest::mousePress(layer, Qt::RightButton, {}, QPoint(650, 450));
    // A vertex shows the pointing hand, yet the whole lasso moves: 10 overlay pixels right is +20
    // in picture x for every point.
    QCOMPARE(layer->cursor().shape(), Qt::PointingHandCursor);
    moveMouse(layer, QPoint(660, 450), Qt::RightButton);
    QTest::mouseRelease(layer, Qt::RightButton, {}, QPoint(660, 450));
    for (int i = 0; i < placed.size(); ++i)
        QCOMPARE(lasso->m_vecPoints.at(i), placed.at(i) + QPointF(20, 0));
}

void TestShapeTools::markersAreNumberedDraggedAndDeleted()
{
    ItemLayer* layer = m_overlay.layer;
    QSignalSpy rows(MessagePassing::instance(), &MessagePassing::updateMeasureDataSignal);
    const Points at{{150, 120}, {250, 120}, {350, 120}};
    for (int i = 0; i < 3; ++i)
        draw(kSignTools[i], {at.at(i)});
    QCOMPARE(store().AllObjects().size(), 3);
    for (int i = 0; i < 3; ++i) {
        // Markers are stored in the order drawn and numbered from 1.
        QCOMPARE(store().AllObjects().at(i)->objectType, int(TypeSign1) + i);
        QCOMPARE(markerNumber(store().AllObjects().at(i)), i + 1);
    }
    // No data rows.
    QVERIFY(!rows.isEmpty());
    QVERIFY(rowValues(rows.last()).isEmpty());
    const QImage shot = grab();
    // Distance from the centre to each outline's right edge in overlay pixels.
    const int rightEdge[3] = {15, 19, 15}; // circle, diamond, square
    for (int i = 0; i < 3; ++i) {
        QVERIFY(redNear(shot, at.at(i) + QPoint(rightEdge[i], 0), 2)); // the outline
        QVERIFY(redNear(shot, at.at(i), 4));                             // the number
        // Nothing red 6 pixels beyond the outline, so the outline is no larger than expected.
        QVERIFY(!redNear(shot, at.at(i) + QPoint(rightEdge[i] + 6, 0), 2));
    }

    QTest::mouseClick(layer, Qt::RightButton, {}, QPoint(900, 30));
    CCLBaseObject* second = store().AllObjects().at(1);
    // Grabbed 2 pixels off centre and moved 50 down; the marker keeps that offset and ends 50
    // below where it started.
    QTest::mousePress(layer, Qt::RightButton, {}, at.at(1) + QPoint(2, 2));
    moveMouse(layer, at.at(1) + QPoint(2, 52), Qt::RightButton);
    QTest::mouseRelease(layer, Qt::RightButton, {}, at.at(1) + QPoint(2, 52));
    QCOMPARE(worldToWidget(second->m_vecPoints.first()), at.at(1) + QPoint(0, 50));

    {
        ModalAnswers answers({pressButton(QStringLiteral("Del"))});
        // Deletes the first marker.
        QTest::mouseDClick(layer, Qt::RightButton, {}, at.at(0));
        QCOMPARE(answers.shown, 1);
    }
    QCOMPARE(store().AllObjects().size(), 2);
    // Numbers are not renumbered: the next marker repeats the last one's.
    draw(kSignTools[0], {{450, 120}});
    QCOMPARE(markerNumber(store().AllObjects().last()), 3);
}

QTEST_MAIN(TestShapeTools)
#include "tst_shapetools.moc"
