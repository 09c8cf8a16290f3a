#include "CLL2L.h"
#include "MeasureGeometry.h"
#include "ShapeFixture.h"

#include <QtTest>

#include <cmath>

using namespace shapetest;

class TestCLL2L : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void distanceFromTheMidpointOfLine2_data();
    void distanceFromTheMidpointOfLine2();
    void lastClickNeedsTheMidpointsFootInThePicture();
    void dragsTestTheOtherLine_data();
    void dragsTestTheOtherLine();
    void typedDistanceShiftsLine2();
    void hitTests_data();
    void hitTests();
    void paintsBothLinesExtensionAndLabel();
    void drawingShowsLine1ThenLine2AtTheCursor();

private:
    ShapeEnvironment m_env;
};

void TestCLL2L::init()
{
    m_env.setUp();
}

void TestCLL2L::cleanup()
{
    m_env.tearDown();
}

void TestCLL2L::distanceFromTheMidpointOfLine2_data()
{
    QTest::addColumn<QVector<QPointF>>("clicks");
    QTest::addColumn<float>("distance");
    QTest::addColumn<QPointF>("mid");
    QTest::addColumn<QPointF>("foot");
    QTest::newRow("parallel") << QVector<QPointF>{{0, 0}, {100, 0}, {500, 30}, {700, 30}} << 30.0f
                              << QPointF(600, 30) << QPointF(600, 0);
    QTest::newRow("crossing at its midpoint") << QVector<QPointF>{{0, 50}, {100, 50}, {40, 0}, {60, 100}} << 0.0f
                                              << QPointF(50, 50) << QPointF(50, 50);
    QTest::newRow("line 2 of one spot") << QVector<QPointF>{{0, 0}, {100, 0}, {20, 9}, {20, 9}} << 9.0f
                                        << QPointF(20, 9) << QPointF(20, 0);
    QTest::newRow("line 1 of one spot: upright") << QVector<QPointF>{{10, 10}, {10, 10}, {30, 0}, {30, 40}} << 20.0f
                                                 << QPointF(30, 20) << QPointF(10, 20);
    QTest::newRow("slanted line 1") << QVector<QPointF>{{0, 0}, {30, 40}, {0, 0}, {0, 10}} << 3.0f
                                    << QPointF(0, 5) << QPointF(2.4, 3.2);
}

void TestCLL2L::distanceFromTheMidpointOfLine2()
{
    QFETCH(QVector<QPointF>, clicks);
    QFETCH(float, distance);
    QFETCH(QPointF, mid);
    QFETCH(QPointF, foot);
    auto shape = clicked<CLL2L>(clicks);
    // Five stored points, the fifth copying the last click, and two calculated points, M then F.
    QCOMPARE(shape->m_vecPoints.size(), 5);
    QCOMPARE(shape->m_vecPoints.at(4), clicks.at(3));
    QCOMPARE(shape->m_vecCalcPoints.size(), 2);
    QVERIFY(near(shape->m_vecCalcPoints.at(0), mid));
    QVERIFY(near(shape->m_vecCalcPoints.at(1), foot));
    QVERIFY(std::fabs(shape->m_listValues.first() - distance) < 1e-4f);
}

void TestCLL2L::lastClickNeedsTheMidpointsFootInThePicture()
{
    CLL2L shape;
    shape.AddPoint(QPointF(100, 10));
    shape.AddPoint(QPointF(200, 10));
    QVERIFY(shape.CanAddPoint(QPointF(-3000, 5000))); // line 2's first end is free
    shape.AddPoint(QPointF(-10, 100));
    QVERIFY(!shape.CanAddPoint(QPointF(9, 100)));  // midpoint x -0.5
    QVERIFY(shape.CanAddPoint(QPointF(10, 100)));  // midpoint x 0: on the edge
    QVERIFY(shape.CanAddPoint(QPointF(3850, 100))); // midpoint x 1920
    QVERIFY(!shape.CanAddPoint(QPointF(3851, 100)));
    // CanAddPoint only asks; none of the probed points was added.
    QVERIFY(!shape.HasEnoughPoints());
}

void TestCLL2L::dragsTestTheOtherLine_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<bool>("allowed");
    // Line 1 level at y 500 from x 100 to 300; line 2 upright at x 1800, y 600 to 800.
    QTest::newRow("line 2 end, its midpoint's foot inside") << 3 << QPointF(1800, 1000) << true;
    // Moving end 2 to (4000, 600) puts M at (2900, 700) and F at (2900, 500), right of the
    // picture; the row above keeps F at (1800, 500).
    QTest::newRow("line 2 end, its midpoint's foot outside") << 2 << QPointF(4000, 600) << false;
    // Moving line 1 tests line 1's midpoint on line 2 (upright, x 1800): its
    // foot is (1800, y of line 1's midpoint), which leaves the picture when
    // line 1 is lifted, though line 2's foot on line 1 would stay inside.
    QTest::newRow("line 1 lifted above the picture") << 1 << QPointF(300, 2000) << false;
    QTest::newRow("line 1 tilted inside") << 1 << QPointF(300, 700) << true;
    // Point 4, the copied last click, is not checked against the picture.
    QTest::newRow("anchor") << 4 << QPointF(-100, -100) << true;
    // There is no point 5.
    QTest::newRow("no such point") << 5 << QPointF(10, 10) << false;
}

void TestCLL2L::dragsTestTheOtherLine()
{
    QFETCH(int, index);
    QFETCH(QPointF, to);
    QFETCH(bool, allowed);
    auto shape = clicked<CLL2L>({{100, 500}, {300, 500}, {1800, 600}, {1800, 800}});
    QCOMPARE(shape->CanMovePoint(to, index), allowed);
}

void TestCLL2L::typedDistanceShiftsLine2()
{
    // M is (600, 40) and F is (600, 0), so the distance is 40.
    auto shape = clicked<CLL2L>({{0, 0}, {100, 0}, {500, 30}, {700, 50}});
    const float before = shape->m_listValues.first();
    QVERIFY(std::fabs(before - 40.0f) < 1e-4f);
    QVERIFY(shape->ChangeObjValAtIndex(0, 80.0f));
    // Both ends move by the same vector, across line 1.
    QVERIFY(near(shape->m_vecPoints.at(2), QPointF(500, 70)));
    QVERIFY(near(shape->m_vecPoints.at(3), QPointF(700, 90)));
    // The copied last click does not follow the shift.
    QCOMPARE(shape->m_vecPoints.at(4), QPointF(700, 50));
    QVERIFY(std::fabs(shape->m_listValues.first() - 80.0f) < 1e-3f);
    // Below line 1 it stays below.
    auto below = clicked<CLL2L>({{0, 0}, {100, 0}, {500, -30}, {700, -30}});
    QVERIFY(below->ChangeObjValAtIndex(0, 10.0f));
    QVERIFY(near(below->m_vecPoints.at(2), QPointF(500, -10)));
}

void TestCLL2L::hitTests_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("kind");
    // Line 1 (100, 100)-(300, 100), line 2 (500, 300)-(700, 300): M (600, 300), F (600, 100).
    QTest::newRow("line 1") << QPoint(200, 985) << 3;
    QTest::newRow("line 2") << QPoint(550, 775) << 3;
    QTest::newRow("midpoint to foot") << QPoint(606, 880) << 3;
    QTest::newRow("extension of line 1") << QPoint(450, 980) << 0;
    QTest::newRow("handle of line 2") << QPoint(501, 781) << 1;
    QTest::newRow("nothing") << QPoint(400, 700) << 0;
}

void TestCLL2L::hitTests()
{
    QFETCH(QPoint, at);
    QFETCH(int, kind);
    auto shape = clicked<CLL2L>({{100, 100}, {300, 100}, {500, 300}, {700, 300}});
    shape->sequenceNumber = 1;
    QCOMPARE(shape->HitTest(at).kind, kind);
}

void TestCLL2L::paintsBothLinesExtensionAndLabel()
{
    auto shape = clicked<CLL2L>({{100, 100}, {300, 100}, {500, 300}, {700, 300}});
    shape->sequenceNumber = 1;
    shape->m_colorText = Qt::green;
    const QImage image = painted(*shape);
    for (const QPointF& p : QVector<QPointF>{{200, 100}, {450, 100}, {600, 300}, {600, 200}})
        QVERIFY(inkNear(image, overlayAt(p)));
    QVERIFY(!inkNear(image, overlayAt({50, 100}), 3));
    QList<QRect> rects;
    shape->GetObjectRects(rects);
    // The last object rect holds the label, painted in the text colour.
    QVERIFY(colourIn(image, rects.last(), Qt::green));
    for (const QPointF& p : QVector<QPointF>{{200, 100}, {450, 100}, {600, 300}, {600, 200}, {700, 300}})
        QVERIFY(covered(rects, overlayAt(p)));
}

void TestCLL2L::drawingShowsLine1ThenLine2AtTheCursor()
{
    CLL2L shape;
    shape.sequenceNumber = 1;
    shape.AddPoint(QPointF(100, 100));
    shape.AddPoint(QPointF(300, 100));
    shape.MoveCursorPoint(QPointF(500, 500));
    // Line 1 waits with its dashed extension; nothing at the cursor.
    QImage image = painted(shape, false);
    QVERIFY(inkNear(image, overlayAt({200, 100})));
    QVERIFY(inkNear(image, overlayAt({900, 100}), 2));
    QVERIFY(!inkNear(image, overlayAt({500, 500}), 5));
    shape.AddPoint(QPointF(500, 300));
    shape.MoveCursorPoint(QPointF(700, 300));
    image = painted(shape, false);
    QVERIFY(inkNear(image, overlayAt({600, 300})));
    QVERIFY(inkNear(image, overlayAt({600, 200})));
    QList<QRect> rects;
    shape.GetCreatingRects(rects);
    QVERIFY(covered(rects, overlayAt({600, 200})));
    // The creating rects also reach 20 pixels right of and 10 below the cursor.
    QVERIFY(covered(rects, overlayAt({700, 300}) + QPoint(20, 10)));
    QVERIFY(shape.HasEnoughPoints() == false);
    // The fourth click completes the shape, which then stores five points.
    shape.AddPoint(QPointF(700, 300));
    QVERIFY(shape.HasEnoughPoints());
    QVERIFY(shape.CheckComplete());
    QCOMPARE(shape.m_vecPoints.size(), 5);
}

QTEST_MAIN(TestCLL2L)
#include "tst_cll2l.moc"
