/*
 * Checks the ring measurement CLR2R: three clicks fix a circle, and a fourth, measured point sets
 * a concentric ring whose width is the gap between the two radii. ringTo builds every shape on the
 * same circle of radius 100 about (500, 300) through the shared clicked helper. Each test runs
 * inside a ShapeEnvironment set up in init and torn down in cleanup. The tests cover derived
 * points and values, refused circle points, drags, typed widths, hit testing, painting and drawing
 * before the fourth click. Widget positions flip y against 1080, so the centre shows at (500,
 * 780).
 */
#include "CLR2R.h"
#include "MeasureGeometry.h"
#include "ShapeFixture.h"

#include <QtTest>

#include <cmath>

using namespace shapetest;

namespace {

// Circle of radius 100 about (500, 300) through three of its points.
const QVector<QPointF> kCircle{{400, 300}, {500, 400}, {600, 300}};

// Circle points come first and the measured point last, in the order of the clicks.
std::unique_ptr<CLR2R> ringTo(const QPointF& measured)
{
    return clicked<CLR2R>(kCircle + QVector<QPointF>{measured});
}

} // namespace

class TestCLR2R : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void ringWidth_data();
    void ringWidth();
    void collinearCirclePointsAreRefused();
    void dragsKeepACircle_data();
    void dragsKeepACircle();
    void typedWidth_data();
    void typedWidth();
    void hitsEitherCircle_data();
    void hitsEitherCircle();
    void paintsBothCirclesGapAndLabel();
    void drawingWaitsForAUsableThirdPoint();

private:
    ShapeEnvironment m_env;
};

void TestCLR2R::init()
{
    m_env.setUp();
}

void TestCLR2R::cleanup()
{
    m_env.tearDown();
}

void TestCLR2R::ringWidth_data()
{
    // With d the measured point's distance from the centre, the width is |100 - d| and the third
    // derived point is the centre moved d along +x; for example (620, 460) is 200 away, giving
    // width 100 and (700, 300).
    QTest::addColumn<QPointF>("measured");
    QTest::addColumn<float>("width");
    QTest::addColumn<QPointF>("onRing");
    QTest::newRow("inside") << QPointF(520, 300) << 80.0f << QPointF(520, 300);
    QTest::newRow("on the circle") << QPointF(500, 200) << 0.0f << QPointF(600, 300);
    QTest::newRow("at the centre") << QPointF(500, 300) << 100.0f << QPointF(500, 300);
    QTest::newRow("outside, slanted") << QPointF(620, 460) << 100.0f << QPointF(700, 300);
}

void TestCLR2R::ringWidth()
{
    QFETCH(QPointF, measured);
    QFETCH(float, width);
    QFETCH(QPointF, onRing);
    auto shape = ringTo(measured);
    // Index 4 holds the measured point again as the label anchor.
    QCOMPARE(shape->m_vecPoints.size(), 5);
    QCOMPARE(shape->m_vecPoints.at(4), measured);
    // Derived points: the centre, the circle's radius laid along +x from it, and the measured
    // distance laid the same way.
    QCOMPARE(shape->m_vecCalcPoints.size(), 3);
    QVERIFY(near(shape->m_vecCalcPoints.at(0), QPointF(500, 300)));
    QVERIFY(near(shape->m_vecCalcPoints.at(1), QPointF(600, 300)));
    QVERIFY(near(shape->m_vecCalcPoints.at(2), onRing));
    QVERIFY(std::fabs(shape->m_listValues.first() - width) < 1e-3f);
    QList<QPointF> keys, more;
    shape->GetKeyPoints(keys, more);
    // Key points are the centre, the first circle point and the measured point in widget
    // coordinates; the label is left out.
    QCOMPARE(keys.size(), 3);
    QVERIFY(near(keys.at(0), QPointF(500, 780)));
    QCOMPARE(keys.at(1), QPointF(400, 780));
    QCOMPARE(keys.at(2), QPointF(measured.x(), 1080 - measured.y()));
}

void TestCLR2R::collinearCirclePointsAreRefused()
{
    CLR2R shape;
    QVERIFY(shape.CanAddPoint(QPointF(100, 100)));
    shape.AddPoint(QPointF(100, 100));
    QVERIFY(!shape.CanAddPoint(QPointF(100, 100))); // no circle through one spot twice
    QVERIFY(shape.CanAddPoint(QPointF(200, 100)));
    shape.AddPoint(QPointF(200, 100));
    // Once two circle points exist, any third on their line is refused, beyond them at (300, 100)
    // or between them at (150, 100), as is a repeat of the second.
    QVERIFY(!shape.CanAddPoint(QPointF(300, 100)));
    QVERIFY(!shape.CanAddPoint(QPointF(150, 100)));
    QVERIFY(!shape.CanAddPoint(QPointF(200, 100)));
    QVERIFY(shape.CanAddPoint(QPointF(150, 150)));
    shape.AddPoint(QPointF(150, 150));
    // The measured point may be anywhere, the centre included.
    QVERIFY(shape.CanAddPoint(QPointF(150, 100)));
    QVERIFY(shape.CanAddPoint(QPointF(150, 150)));
}

void TestCLR2R::dragsKeepACircle_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<bool>("allowed");
    // Index 1 is (500, 400); moving it to (500, 300) puts it on the line through (400, 300) and
    // (600, 300), which leaves no circle.
    QTest::newRow("onto the line of the other two") << 1 << QPointF(500, 300) << false;
    QTest::newRow("onto another circle point") << 0 << QPointF(600, 300) << false;
    QTest::newRow("along the circle") << 1 << QPointF(500, 200) << true;
    QTest::newRow("measured point anywhere") << 3 << QPointF(400, 300) << true;
    // Index 4 is the label anchor and may go anywhere.
    QTest::newRow("anchor") << 4 << QPointF(0, 0) << true;
}

void TestCLR2R::dragsKeepACircle()
{
    QFETCH(int, index);
    QFETCH(QPointF, to);
    QFETCH(bool, allowed);
    auto shape = ringTo(QPointF(520, 300));
    QCOMPARE(shape->MovePoint(to, index), allowed);
    // Whether the move is refused or allowed, the values must stay finite and small, so no
    // degenerate circle may be left behind.
    for (float v : qAsConst(shape->m_listValues))
        QVERIFY(std::isfinite(v) && v < 1000.0f);
}

void TestCLR2R::typedWidth_data()
{
    QTest::addColumn<QPointF>("measured");
    QTest::addColumn<float>("pixels");
    QTest::addColumn<QPointF>("moved");
    // (520, 300) lies 20 out, width 80; width 30 needs 70 out along the same ray, (570, 300).
    QTest::newRow("inside, narrower") << QPointF(520, 300) << 30.0f << QPointF(570, 300);
    // Width 150 cannot be met inside a radius of 100, so the row expects 100 + 150 = 250 out along
    // +x; a width equal to the radius puts the point on the centre.
    QTest::newRow("inside, wider than the radius") << QPointF(500, 280) << 150.0f << QPointF(750, 300);
    QTest::newRow("inside, exactly the radius") << QPointF(500, 250) << 100.0f << QPointF(500, 300);
    // 150 out gives width 50; width 10 pulls it to 110 out, (500, 410); a point on the circle has
    // width 0 and moves outward, so 20 gives (500, 180).
    QTest::newRow("outside") << QPointF(500, 450) << 10.0f << QPointF(500, 410);
    QTest::newRow("on the circle goes outward") << QPointF(500, 200) << 20.0f << QPointF(500, 180);
    // The centre has no ray; the row expects 100 + 40 = 140 out along +x.
    QTest::newRow("at the centre") << QPointF(500, 300) << 40.0f << QPointF(640, 300);
}

void TestCLR2R::typedWidth()
{
    QFETCH(QPointF, measured);
    QFETCH(float, pixels);
    QFETCH(QPointF, moved);
    auto shape = ringTo(measured);
    // Index 0 is the width in pixels; only the measured point at index 3 moves.
    QVERIFY(shape->ChangeObjValAtIndex(0, pixels));
    QVERIFY2(near(shape->m_vecPoints.at(3), moved, 1e-2),
             qPrintable(QStringLiteral("%1 %2").arg(shape->m_vecPoints.at(3).x()).arg(shape->m_vecPoints.at(3).y())));
    QCOMPARE(shape->m_vecPoints.at(4), measured); // the label stays
    QCOMPARE(shape->m_vecPoints.mid(0, 3), kCircle);
    QVERIFY(std::fabs(shape->m_listValues.first() - pixels) < 1e-2f);
}

void TestCLR2R::hitsEitherCircle_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("kind");
    // Centre overlay (500, 780), radius 100; ring through (550, 300): radius 50.
    QTest::newRow("outer circle") << QPoint(500, 688) << 3;
    // (500, 688) is 8 px inside the circle's top at y = 680 and (444, 780) is 6 px left of the
    // ring at x = 450, so both are edge hits; (425, 780) is 25 px from each and hits nothing, nor
    // does the centre.
    QTest::newRow("ring circle") << QPoint(444, 780) << 3;
    QTest::newRow("between") << QPoint(425, 780) << 0;
    QTest::newRow("centre") << QPoint(500, 780) << 0;
    // Within a pixel of the first circle point (400, 780) the hit is a handle, kind 1.
    QTest::newRow("circle point") << QPoint(401, 781) << 1;
}

void TestCLR2R::hitsEitherCircle()
{
    QFETCH(QPoint, at);
    QFETCH(int, kind);
    auto shape = ringTo(QPointF(550, 300));
    // The label is moved far away so it takes none of these hits.
    shape->m_vecPoints[4] = QPointF(1500, 1000);
    QCOMPARE(shape->HitTest(at).kind, kind);
}

void TestCLR2R::paintsBothCirclesGapAndLabel()
{
    auto shape = ringTo(QPointF(550, 300));
    shape->sequenceNumber = 3;
    shape->SetLanguage(1);
    shape->m_colorText = Qt::blue;
    const QImage image = painted(*shape);
    QVERIFY(inkNear(image, overlayAt({500, 200})));  // circle
    QVERIFY(inkNear(image, overlayAt({500, 250})));  // ring
    QVERIFY(inkNear(image, overlayAt({575, 300})));  // the radial gap on the right
    QVERIFY(!inkNear(image, overlayAt({425, 300}), 2)); // nothing left of the centre between them
    QList<QRect> rects;
    shape->GetObjectRects(rects);
    // The last object rect is the label box, R2R3:L=50.00mm for the 50 px width, placed at the
    // measured point.
    QCOMPARE(rects.last(), fitRectInView(overlayAt({550, 300}),
                                         m_env.sys->LabelTextSize(QStringLiteral("R2R3:L=50.00mm"))));
    QVERIFY(colourIn(image, rects.last(), Qt::blue));
    // The object rects together cover both circles, the gap and the circle's far left point.
    for (const QPointF& p : QVector<QPointF>{{500, 200}, {500, 250}, {575, 300}, {400, 300}})
        QVERIFY(covered(rects, overlayAt(p)));
}

void TestCLR2R::drawingWaitsForAUsableThirdPoint()
{
    CLR2R shape;
    shape.sequenceNumber = 1;
    shape.AddPoint(QPointF(400, 300));
    shape.AddPoint(QPointF(600, 300));
    // A cursor on their line shows no circle (it would have no centre).
    shape.MoveCursorPoint(QPointF(500, 300));
    QImage image = painted(shape, false);
    // With no circle, nothing is inked at (500, 400), where the circle would pass.
    QVERIFY(!inkNear(image, overlayAt({500, 400}), 3));
    QList<QRect> rects;
    shape.GetCreatingRects(rects);
    for (const QRect& r : qAsConst(rects))
        QVERIFY(r.width() < 200 && r.height() < 200);
    shape.MoveCursorPoint(QPointF(500, 400));
    image = painted(shape, false);
    // Off the line, the three points define the circle of radius 100, inked at (500, 200).
    QVERIFY(inkNear(image, overlayAt({500, 200})));
    shape.AddPoint(QPointF(500, 400));
    shape.MoveCursorPoint(QPointF(530, 300));
    image = painted(shape, false);
    // The cursor now acts as the measured point, 30 from the centre, so the ring of radius 30 and
    // the gap out to 100 are both drawn.
    QVERIFY(inkNear(image, overlayAt({500, 330})));  // ring through the cursor
    QVERIFY(inkNear(image, overlayAt({560, 300})));  // the gap
    rects.clear();
    shape.GetCreatingRects(rects);
    QVERIFY(covered(rects, overlayAt({500, 330})));
    // The creating rects also include the live label beside the cursor.
    QVERIFY(covered(rects, overlayAt({530, 300}) + QPoint(20, 10)));
}

QTEST_MAIN(TestCLR2R)
#include "tst_clr2r.moc"
