/*
 * Checks the point-to-line distance shape. The first two clicks lay a reference line and the third
 * is the measured point. The shape then holds a fourth point at the measured click, which anchors
 * the label, and one computed point, the foot of the perpendicular. Data-driven slots fetch a row,
 * build the shape from its clicks, and compare the stored points, the distance and the exported
 * row. Other slots probe whether a click or drag is allowed against the picture size, typed
 * distances, hit kinds at overlay positions, and what is painted and repainted. Every slot runs
 * between init and cleanup, which set up and tear down the shared ShapeEnvironment.
 */
#include "CLP2L.h"
#include "MeasureGeometry.h"
#include "ShapeFixture.h"

#include <QtTest>

#include <cmath>

using namespace shapetest;

class TestCLP2L : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void distanceAndFoot_data();
    void distanceAndFoot();
    void measuredPointNeedsItsFootInThePicture_data();
    void measuredPointNeedsItsFootInThePicture();
    void dragsKeepTheFootInThePicture_data();
    void dragsKeepTheFootInThePicture();
    void typedDistance_data();
    void typedDistance();
    void hitTests_data();
    void hitTests();
    void paintsExtensionToTheFootAndLabel();
    void rubberBandFollowsTheCursor();

private:
    // Shared measuring environment, armed by init and released by cleanup around every slot.
    ShapeEnvironment m_env;
};

void TestCLP2L::init()
{
    m_env.setUp();
}

void TestCLP2L::cleanup()
{
    m_env.tearDown();
}

// Each row gives three clicks, the expected distance and the expected foot. Tracing the slanted
// row: the line (0,0)-(3,4) has length 5, and the point (0,5) projects at t = (0·3 + 5·4)/25 =
// 0.8. The foot is therefore (2.4, 3.2) and the distance is |3·5 − 4·0|/5 = 3.
void TestCLP2L::distanceAndFoot_data()
{
    QTest::addColumn<QVector<QPointF>>("clicks");
    QTest::addColumn<float>("distance");
    QTest::addColumn<QPointF>("foot");
    QTest::newRow("level line") << QVector<QPointF>{{0, 0}, {100, 0}, {30, 40}} << 40.0f << QPointF(30, 0);
    QTest::newRow("slanted") << QVector<QPointF>{{0, 0}, {3, 4}, {0, 5}} << 3.0f << QPointF(2.4, 3.2);
    // The foot lies past (10, 0), so the reference counts as the whole line through the clicks,
    // not just the segment between them.
    QTest::newRow("foot beyond the second point") << QVector<QPointF>{{0, 0}, {10, 0}, {50, -7}} << 7.0f
                                                  << QPointF(50, 0);
    // An x difference of 0.00005 is below 0.0001, so the line is expected to be taken as vertical
    // through the first click's x. That gives the foot (10, 40) and the distance 25 − 10 = 15.
    QTest::newRow("upright within 0.0001") << QVector<QPointF>{{10, 0}, {10.00005, 90}, {25, 40}} << 15.0f
                                           << QPointF(10, 40);
    // In the same way, a y difference below 0.0001 makes the line level at y = 20, so the foot is
    // (25, 20) and the distance is 32 − 20 = 12.
    QTest::newRow("level within 0.0001") << QVector<QPointF>{{0, 20}, {90, 20.00005}, {25, 32}} << 12.0f
                                         << QPointF(25, 20);
    // Two identical clicks give no direction, and the row expects the vertical through that spot.
    // The foot takes the point's y (30) and the distance is 14 − 10 = 4.
    QTest::newRow("reference of one spot: the upright through it")
        << QVector<QPointF>{{10, 10}, {10, 10}, {14, 30}} << 4.0f << QPointF(10, 30);
    QTest::newRow("point on the line") << QVector<QPointF>{{0, 0}, {100, 0}, {40, 0}} << 0.0f << QPointF(40, 0);
}

void TestCLP2L::distanceAndFoot()
{
    QFETCH(QVector<QPointF>, clicks);
    QFETCH(float, distance);
    QFETCH(QPointF, foot);
    auto shape = clicked<CLP2L>(clicks);
    // Three clicks leave four stored points: the two line ends, the measured point, and its copy
    // at index 3.
    QCOMPARE(shape->m_vecPoints.size(), 4);
    QCOMPARE(shape->m_vecPoints.at(3), clicks.at(2)); // the label starts at the measured point
    // The foot is the single computed point.
    QCOMPARE(shape->m_vecCalcPoints.size(), 1);
    QVERIFY(near(shape->m_vecCalcPoints.first(), foot));
    QVERIFY(std::fabs(shape->m_listValues.first() - distance) < 1e-4f);
    QList<float> rows;
    shape->AppendDataRows(rows);
    // The same distance must also reach the KindLength column of the exported data row.
    QVERIFY(std::fabs(rows.at(KindLength) - distance) < 1e-4f);
}

// A row is accepted when the foot lands in the whole-pixel part of the 1920.7 width. So x 0 and x
// 1920 are taken, while −0.5 and 1920.5 are refused.
void TestCLP2L::measuredPointNeedsItsFootInThePicture_data()
{
    QTest::addColumn<QPointF>("click");
    QTest::addColumn<bool>("taken");
    // Reference line level at y = 10, from x 100 to 200; the picture is 1920.7 wide.
    QTest::newRow("foot inside") << QPointF(150, 300) << true;
    QTest::newRow("foot left of the picture") << QPointF(-0.5, 300) << false;
    QTest::newRow("foot on the left edge") << QPointF(0, 300) << true;
    QTest::newRow("foot on the right edge") << QPointF(1920, 300) << true;
    QTest::newRow("foot past the whole pixels") << QPointF(1920.5, 300) << false;
    // Only the foot is judged: (600, 5000) is far below the picture, but its foot on y = 10 is
    // (600, 10), which is inside.
    QTest::newRow("point itself outside, foot inside") << QPointF(600, 5000) << true;
}

void TestCLP2L::measuredPointNeedsItsFootInThePicture()
{
    QFETCH(QPointF, click);
    QFETCH(bool, taken);
    setMeasureImageSize(1920.7f, 1080.7f);
    CLP2L shape;
    // With no points yet, even a click outside the picture is accepted; this call only asks and
    // adds nothing.
    QVERIFY(shape.CanAddPoint(QPointF(-50, -50))); // the line's own clicks are free
    shape.AddPoint(QPointF(100, 10));
    shape.AddPoint(QPointF(200, 10));
    QCOMPARE(shape.CanAddPoint(click), taken);
    // Upright line at the top edge: the foot's y is what counts.
    CLP2L upright;
    upright.AddPoint(QPointF(50, 1000));
    upright.AddPoint(QPointF(50, 1050));
    // On the vertical line x = 50 the foot of (600, y) is (50, y), so only y decides. A y of 1080
    // fits within the whole pixels of the 1080.7 height, but 1080.5 does not.
    QVERIFY(upright.CanAddPoint(QPointF(600, 1080)));
    QVERIFY(!upright.CanAddPoint(QPointF(600, 1080.5)));
}

// Tracing index 1 moved to (120, −90): the direction is (20, −100) and t = (100·20 +
// 990·(−100))/10400 ≈ −9.33. The foot is then about (−86.5, 942.7), left of the picture. Moving
// index 0 to (100, 30) instead puts the foot near (103.0, 29.7), which is inside.
void TestCLP2L::dragsKeepTheFootInThePicture_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<bool>("allowed");
    // Line (100, 10)-(300, 10), point (200, 1000).
    QTest::newRow("point along, foot inside") << 2 << QPointF(900, 50) << true;
    QTest::newRow("point past the left") << 2 << QPointF(-3, 50) << false;
    QTest::newRow("line end tilts the foot out") << 1 << QPointF(120, -90) << false;
    QTest::newRow("line end keeps it in") << 0 << QPointF(100, 30) << true;
    // Index 3, the label anchor, may go anywhere, even outside the picture. Indices 4 and −1 name
    // no point and are refused.
    QTest::newRow("anchor anywhere") << 3 << QPointF(-500, -500) << true;
    QTest::newRow("no such point") << 4 << QPointF(10, 10) << false;
    QTest::newRow("negative index") << -1 << QPointF(10, 10) << false;
}

void TestCLP2L::dragsKeepTheFootInThePicture()
{
    QFETCH(int, index);
    QFETCH(QPointF, to);
    QFETCH(bool, allowed);
    auto shape = clicked<CLP2L>({{100, 10}, {300, 10}, {200, 1000}});
    // CanMovePoint and MovePoint must give the same answer, and a refused move must leave every
    // stored point untouched.
    QCOMPARE(shape->CanMovePoint(to, index), allowed);
    const QVector<QPointF> before = shape->m_vecPoints;
    QCOMPARE(shape->MovePoint(to, index), allowed);
    if (!allowed)
        QCOMPARE(shape->m_vecPoints, before);
}

// ChangeObjValAtIndex(0, d) moves the measured point along the perpendicular to lie d px from the
// line, on the side it started. Slanted row: the foot is (2.4, 3.2) and the unit normal towards
// (0,5) is (−0.8, 0.6). So 6 px gives (2.4 − 4.8, 3.2 + 3.6) = (−2.4, 6.8).
void TestCLP2L::typedDistance_data()
{
    QTest::addColumn<QVector<QPointF>>("clicks");
    QTest::addColumn<float>("pixels");
    QTest::addColumn<QPointF>("point");
    QTest::newRow("40 to 80") << QVector<QPointF>{{0, 0}, {100, 0}, {30, 40}} << 80.0f << QPointF(30, 80);
    QTest::newRow("below stays below") << QVector<QPointF>{{0, 0}, {100, 0}, {30, -40}} << 10.0f << QPointF(30, -10);
    QTest::newRow("slanted") << QVector<QPointF>{{0, 0}, {3, 4}, {0, 5}} << 6.0f << QPointF(-2.4, 6.8);
}

void TestCLP2L::typedDistance()
{
    QFETCH(QVector<QPointF>, clicks);
    QFETCH(float, pixels);
    QFETCH(QPointF, point);
    auto shape = clicked<CLP2L>(clicks);
    QVERIFY(shape->ChangeObjValAtIndex(0, pixels));
    QVERIFY(near(shape->m_vecPoints.at(2), point));
    // The two line ends stay put; only the measured point moves.
    QCOMPARE(shape->m_vecPoints.at(0), clicks.at(0));
    QCOMPARE(shape->m_vecPoints.at(1), clicks.at(1));
    QCOMPARE(shape->m_vecPoints.at(3), clicks.at(2)); // the label stays
    // The stored distance is recomputed from the moved point, not just copied from the typed
    // value.
    QVERIFY(std::fabs(shape->m_listValues.first() - pixels) < 1e-3f);
}

// Kinds as these rows use them: 0 is nothing, 1 is a handle with its point index, 2 is the label
// with the anchor index 3, and 3 is the body. The reference-line row sits 6 px off y = 100, and
// the perpendicular row sits 7 px off x = 500.
void TestCLP2L::hitTests_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("index");
    // World line (100, 100)-(300, 100), point (500, 300): foot (500, 100)
    // beyond the line's end; overlay rows are 1080 - y.
    QTest::newRow("first handle") << QPoint(102, 978) << 1 << 0;
    QTest::newRow("measured handle") << QPoint(500, 783) << 1 << 2;
    QTest::newRow("reference line") << QPoint(200, 986) << 3 << -1;
    QTest::newRow("perpendicular") << QPoint(507, 880) << 3 << -1;
    // (400, 980) lies on the solid run from the line's end at x 300 to the foot at x 500; that run
    // is painted but does not count as the body.
    QTest::newRow("extension to the foot is not hit") << QPoint(400, 980) << 0 << -1;
    QTest::newRow("label") << QPoint(520, 790) << 2 << 3;
    QTest::newRow("nothing") << QPoint(200, 700) << 0 << -1;
}

void TestCLP2L::hitTests()
{
    QFETCH(QPoint, at);
    QFETCH(int, kind);
    QFETCH(int, index);
    auto shape = clicked<CLP2L>({{100, 100}, {300, 100}, {500, 300}});
    shape->SetLanguage(1);
    shape->sequenceNumber = 1;
    const ShapeHit hit = shape->HitTest(at);
    QCOMPARE(hit.kind, kind);
    // The index of a miss is not compared.
    if (kind != 0)
        QCOMPARE(hit.index, index);
}

void TestCLP2L::paintsExtensionToTheFootAndLabel()
{
    auto shape = clicked<CLP2L>({{100, 100}, {300, 100}, {500, 300}});
    shape->SetLanguage(1);
    shape->sequenceNumber = 1;
    shape->m_colorText = Qt::blue;
    const QImage image = painted(*shape);
    QVERIFY(inkNear(image, overlayAt({200, 100})));   // the line
    QVERIFY(inkNear(image, overlayAt({400, 100})));   // solid on to the foot
    QVERIFY(inkNear(image, overlayAt({500, 200})));   // the perpendicular
    QVERIFY(!inkNear(image, overlayAt({50, 100}), 3)); // no dashed extension
    QList<QRect> rects;
    shape->GetObjectRects(rects);
    // The label box is fitted at the measured point and sized for the text of the distance 200,
    // that is 300 − 100.
    const QRect label = fitRectInView(overlayAt({500, 300}),
                                      m_env.sys->LabelTextSize(shape->GetValueText(200.0f, false)));
    // The label's rectangle comes last in the repaint list.
    QCOMPARE(rects.last(), label);
    QVERIFY(colourIn(image, label, Qt::blue));
    // Every painted part, both line ends included, must fall inside some repaint rectangle.
    for (const QPointF& p : QVector<QPointF>{{200, 100}, {400, 100}, {500, 200}, {100, 100}, {300, 100}})
        QVERIFY(covered(rects, overlayAt(p)));
    // Without the label flag no label.
    QImage bare(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    bare.fill(Qt::transparent);
    QPainter painter(&bare);
    shape->DrawAllObject(&painter, false);
    painter.end();
    QVERIFY(!colourIn(bare, label, Qt::blue));
}

void TestCLP2L::rubberBandFollowsTheCursor()
{
    CLP2L shape;
    shape.sequenceNumber = 1;
    shape.AddPoint(QPointF(100, 100));
    // (103, 102) is about 3.6 px from the first click, inside the 5 px radius.
    shape.MoveCursorPoint(QPointF(103, 102));
    // Within 5 px of the first point only that point shows.
    QImage image = painted(shape, false);
    QVERIFY(inkNear(image, overlayAt({100, 100})));
    QVERIFY(!inkNear(image, overlayAt({100, 300}), 3));
    shape.MoveCursorPoint(QPointF(300, 100));
    image = painted(shape, false);
    // Once the cursor is 200 px away, the line to it is drawn solid.
    QVERIFY(inkNear(image, overlayAt({200, 100})));
    QVERIFY(inkNear(image, overlayAt({800, 100}), 2)); // dashed extension
    shape.AddPoint(QPointF(300, 100));
    // The cursor's foot on y = 100 is (600, 100). The solid run and the perpendicular are sampled
    // at their midpoints, (450, 100) and (600, 250).
    shape.MoveCursorPoint(QPointF(600, 400));
    image = painted(shape, false);
    QVERIFY(inkNear(image, overlayAt({450, 100})));       // solid on to the cursor's foot
    QVERIFY(inkNear(image, overlayAt({600, 250})));       // perpendicular to the cursor
    QList<QRect> rects;
    shape.GetCreatingRects(rects);
    QVERIFY(covered(rects, overlayAt({450, 100})));
    QVERIFY(covered(rects, overlayAt({600, 250})));
    QVERIFY(covered(rects, overlayAt({600, 400}) + QPoint(20, 10))); // the live label
    // Two clicks and a cursor are still short of a finished shape; the third click is needed.
    QVERIFY(shape.HasEnoughPoints() == false);
}

QTEST_MAIN(TestCLP2L)
#include "tst_clp2l.moc"
