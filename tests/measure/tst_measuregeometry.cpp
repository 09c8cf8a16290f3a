/*
 * Qt Test cases for the overlay's free geometry helpers: direction and vertex angles, distances,
 * perpendicular feet, circles through three points, line intersections, hit tolerances, clamping a
 * box into the view, repaint rectangles, vector helpers and arrow drawing. Each data-driven check
 * pairs a _data method that builds named rows with a body that fetches one row and compares. Many
 * bodies test an integer helper and its F (floating) twin against the same expected value. init
 * resets the shared image and view sizes before each test, so every expectation rests on a 1920 x
 * 1080 picture shown in a 1000 x 800 view.
 */
#include "MeasureGeometry.h"
#include "MeasureModule.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

#include <cmath>

class TestMeasureGeometry : public QObject
{
    Q_OBJECT

private slots:
    // Sets module-wide state; the fitRectInView rows clamp against this 1000 x 800 view, so
    // changing it changes their expected corners.
    void init();

    void directionAngle_data();
    void directionAngle();
    void pointDistance_data();
    void pointDistance();
    void perpendicularFoot_data();
    void perpendicularFoot();
    void circleFrom3Points_data();
    void circleFrom3Points();
    void vertexAngleStaysFinite_data();
    void vertexAngleStaysFinite();
    void circleNearFarPoints_data();
    void circleNearFarPoints();
    void lineIntersection_data();
    void lineIntersection();
    void hitTolerances_data();
    void hitTolerances();
    void fitRectInView_data();
    void fitRectInView();
    void repaintRectangles();
    void vectors();
    void arrowLineDrawsHeadsFromTenPixels();
};

void TestMeasureGeometry::init()
{
    setMeasureImageSize(1920, 1080);
    setMeasureViewSize(1000, 800);
}

// Angles are in degrees, clockwise from +x because widget y grows downward: (10, 10) is 45 and
// straight down is 90. A zero-length direction is expected to read as 270, the same as straight
// up.
void TestMeasureGeometry::directionAngle_data()
{
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<float>("angle");
    QTest::newRow("down-right") << QPoint(10, 10) << 45.0f;
    QTest::newRow("down-left") << QPoint(-10, 10) << 135.0f;
    QTest::newRow("up-left") << QPoint(-10, -10) << 225.0f;
    QTest::newRow("up-right") << QPoint(10, -10) << 315.0f;
    QTest::newRow("up") << QPoint(0, -5) << 270.0f;
    QTest::newRow("down") << QPoint(0, 5) << 90.0f;
    QTest::newRow("right") << QPoint(7, 0) << 0.0f;
    QTest::newRow("left") << QPoint(-7, 0) << 180.0f;
    QTest::newRow("same point") << QPoint(0, 0) << 270.0f;
}

void TestMeasureGeometry::directionAngle()
{
    QFETCH(QPoint, to);
    QFETCH(float, angle);
    // Compared within a thousandth of a degree rather than exactly, since the angle is a float.
    QVERIFY(std::fabs(::directionAngle(QPoint(0, 0), to) - angle) < 1e-3f);
}

// The integer distance truncates rather than rounds: sqrt(2) = 1.414 gives 1. In the last row
// 60000² + 60000² = 7.2e9 is past the 32-bit int range, and the expected 84852 is the truncated
// 84852.81.
void TestMeasureGeometry::pointDistance_data()
{
    QTest::addColumn<QPoint>("a");
    QTest::addColumn<QPoint>("b");
    QTest::addColumn<int>("distance");
    QTest::newRow("3-4-5") << QPoint(0, 0) << QPoint(3, 4) << 5;
    QTest::newRow("truncated") << QPoint(0, 0) << QPoint(1, 1) << 1;
    QTest::newRow("vertical") << QPoint(4, 9) << QPoint(4, -7) << 16;
    QTest::newRow("horizontal") << QPoint(-3, 2) << QPoint(8, 2) << 11;
    QTest::newRow("no int overflow") << QPoint(0, 0) << QPoint(60000, 60000) << 84852;
}

void TestMeasureGeometry::pointDistance()
{
    QFETCH(QPoint, a);
    QFETCH(QPoint, b);
    QFETCH(int, distance);
    QCOMPARE(::pointDistance(a, b), distance);
    // The floating variant must match std::hypot to within 0.01.
    QVERIFY(std::fabs(pointDistanceF(a, b) - std::hypot(b.x() - a.x(), b.y() - a.y())) < 1e-2);
}

// The foot lies on the infinite line through a and b, not clamped to the segment.
void TestMeasureGeometry::perpendicularFoot_data()
{
    QTest::addColumn<QPoint>("a");
    QTest::addColumn<QPoint>("b");
    QTest::addColumn<QPoint>("p");
    QTest::addColumn<QPoint>("foot");
    QTest::newRow("vertical line") << QPoint(5, 0) << QPoint(5, 100) << QPoint(40, 30) << QPoint(5, 30);
    QTest::newRow("horizontal line") << QPoint(0, 7) << QPoint(100, 7) << QPoint(40, 30) << QPoint(40, 7);
    QTest::newRow("diagonal") << QPoint(0, 0) << QPoint(10, 10) << QPoint(10, 0) << QPoint(5, 5);
    QTest::newRow("on the line") << QPoint(0, 0) << QPoint(10, 20) << QPoint(5, 10) << QPoint(5, 10);
    // t = ((10, 10) · (4, 2)) / |(4, 2)|² = 60 / 20 = 3, so the foot is 3 × (4, 2) = (12, 6), past
    // b.
    QTest::newRow("beyond the end") << QPoint(0, 0) << QPoint(4, 2) << QPoint(10, 10) << QPoint(12, 6);
}

void TestMeasureGeometry::perpendicularFoot()
{
    QFETCH(QPoint, a);
    QFETCH(QPoint, b);
    QFETCH(QPoint, p);
    QFETCH(QPoint, foot);
    QCOMPARE(::perpendicularFoot(a, b, p), foot);
    const QPointF f = perpendicularFootF(QPointF(a), QPointF(b), QPointF(p));
    QVERIFY(std::fabs(f.x() - foot.x()) < 1e-3 && std::fabs(f.y() - foot.y()) < 1e-3);
}

// A circle counts as defined only for three distinct, non-collinear points; repeated points and
// points on one line both give false. The second row lies on a circle of radius 50 about (100,
// 100).
void TestMeasureGeometry::circleFrom3Points_data()
{
    QTest::addColumn<QPointF>("a");
    QTest::addColumn<QPointF>("b");
    QTest::addColumn<QPointF>("c");
    QTest::addColumn<bool>("defined");
    QTest::addColumn<QPointF>("centre");
    QTest::newRow("unit circle") << QPointF(0, 10) << QPointF(10, 0) << QPointF(0, -10) << true << QPointF(0, 0);
    QTest::newRow("off origin") << QPointF(150, 100) << QPointF(100, 150) << QPointF(50, 100) << true
                                << QPointF(100, 100);
    QTest::newRow("collinear") << QPointF(0, 0) << QPointF(10, 10) << QPointF(20, 20) << false << QPointF();
    QTest::newRow("horizontal collinear") << QPointF(0, 5) << QPointF(50, 5) << QPointF(99, 5) << false
                                          << QPointF();
    QTest::newRow("third on first") << QPointF(3, 4) << QPointF(40, 9) << QPointF(3, 4) << false << QPointF();
    QTest::newRow("all equal") << QPointF(3, 4) << QPointF(3, 4) << QPointF(3, 4) << false << QPointF();
}

void TestMeasureGeometry::circleFrom3Points()
{
    QFETCH(QPointF, a);
    QFETCH(QPointF, b);
    QFETCH(QPointF, c);
    QFETCH(bool, defined);
    QFETCH(QPointF, centre);
    QCOMPARE(isCircleDefined(a, b, c), defined);
    // The integer overload must agree after each point is rounded to QPoint.
    QCOMPARE(isCircleDefined(a.toPoint(), b.toPoint(), c.toPoint()), defined);
    const QPointF got = circleFrom3PointsF(a, b, c);
    // Collinear points give the undivided centre, never a division by zero.
    QVERIFY(std::isfinite(got.x()) && std::isfinite(got.y()));
    if (defined) {
        QVERIFY(std::fabs(got.x() - centre.x()) < 1e-3 && std::fabs(got.y() - centre.y()) < 1e-3);
        // The integer centre is checked only for defined rows, since an undefined centre has no
        // expected value.
        QCOMPARE(::circleFrom3Points(a.toPoint(), b.toPoint(), c.toPoint()), centre.toPoint());
    }
}

// The vertex angle is measured at the middle point b in degrees. The rows cover 0 when a and c lie
// on the same side, 180 when b is between them, and 0 when one side has zero length.
void TestMeasureGeometry::vertexAngleStaysFinite_data()
{
    QTest::addColumn<QPointF>("a");
    QTest::addColumn<QPointF>("b");
    QTest::addColumn<QPointF>("c");
    QTest::addColumn<float>("angle");
    QTest::newRow("right angle") << QPointF(10, 0) << QPointF(0, 0) << QPointF(0, 10) << 90.0f;
    QTest::newRow("straight") << QPointF(0, 0) << QPointF(1, 1) << QPointF(3, 3) << 180.0f;
    // The three points are collinear in exact arithmetic, but rounding can push the computed
    // cosine just past -1; the row asks for a finite result near 180.
    QTest::newRow("straight, odd steps") << QPointF(0.1, 0.3) << QPointF(1.7, 5.1) << QPointF(3.3, 9.9) << 180.0f;
    QTest::newRow("folded back") << QPointF(3, 3) << QPointF(1, 1) << QPointF(7, 7) << 0.0f;
    QTest::newRow("zero side") << QPointF(5, 5) << QPointF(5, 5) << QPointF(9, 1) << 0.0f;
    // A rise of 0.001 over 1000 is about 1e-6 radians, which must come out near 0 within the 0.1
    // degree tolerance.
    QTest::newRow("tiny angle") << QPointF(1000, 0) << QPointF(0, 0) << QPointF(1000, 0.001) << 0.0f;
}

void TestMeasureGeometry::vertexAngleStaysFinite()
{
    QFETCH(QPointF, a);
    QFETCH(QPointF, b);
    QFETCH(QPointF, c);
    QFETCH(float, angle);
    const float got = vertexAngleF(a, b, c);
    QVERIFY(std::isfinite(got));
    // On failure QVERIFY2 prints the angle actually returned.
    QVERIFY2(std::fabs(got - angle) < 0.1f, qPrintable(QString::number(double(got))));
    // The arc angle is in radians, so the half circle is compared with M_PI.
    QVERIFY(std::isfinite(arcAngle3PointsF(a, b, c)));
    // A right angle at the middle point is a half circle.
    QVERIFY(std::fabs(arcAngle3PointsF(QPointF(10, 0), QPointF(0, 0), QPointF(0, 10)) - float(M_PI)) < 1e-3f);
}

// Centre is (100, 100). The near point is on the circle toward p and the far point is
// diametrically opposite. Diagonal: 10 / √2 = 7.0711 along each axis. When p is the centre or the
// radius is 0, both outputs are (-1, -1).
void TestMeasureGeometry::circleNearFarPoints_data()
{
    QTest::addColumn<QPointF>("p");
    QTest::addColumn<float>("r");
    QTest::addColumn<QPointF>("nearPoint");
    QTest::addColumn<QPointF>("farPoint");
    QTest::newRow("right of centre") << QPointF(150, 100) << 10.0f << QPointF(110, 100) << QPointF(90, 100);
    QTest::newRow("left of centre") << QPointF(20, 100) << 10.0f << QPointF(90, 100) << QPointF(110, 100);
    QTest::newRow("above") << QPointF(100, 170) << 10.0f << QPointF(100, 110) << QPointF(100, 90);
    QTest::newRow("below") << QPointF(100, 30) << 10.0f << QPointF(100, 90) << QPointF(100, 110);
    QTest::newRow("diagonal") << QPointF(200, 200) << 10.0f << QPointF(107.0711, 107.0711)
                              << QPointF(92.9289, 92.9289);
    QTest::newRow("at the centre") << QPointF(100, 100) << 10.0f << QPointF(-1, -1) << QPointF(-1, -1);
    QTest::newRow("zero radius") << QPointF(150, 100) << 0.0f << QPointF(-1, -1) << QPointF(-1, -1);
}

void TestMeasureGeometry::circleNearFarPoints()
{
    QFETCH(QPointF, p);
    QFETCH(float, r);
    QFETCH(QPointF, nearPoint);
    QFETCH(QPointF, farPoint);
    QPointF n, f;
    ::circleNearFarPoints(p, QPointF(100, 100), r, n, f);
    QVERIFY(std::fabs(n.x() - nearPoint.x()) < 1e-3 && std::fabs(n.y() - nearPoint.y()) < 1e-3);
    QVERIFY(std::fabs(f.x() - farPoint.x()) < 1e-3 && std::fabs(f.y() - farPoint.y()) < 1e-3);
}

// The lines are infinite, through the two given points each. For the no-crossing rows the expected
// output point is (0, 0).
void TestMeasureGeometry::lineIntersection_data()
{
    QTest::addColumn<QLineF>("a");
    QTest::addColumn<QLineF>("b");
    QTest::addColumn<bool>("crosses");
    QTest::addColumn<QPointF>("at");
    QTest::newRow("slopes") << QLineF(0, 0, 10, 10) << QLineF(0, 10, 10, 0) << true << QPointF(5, 5);
    QTest::newRow("b vertical") << QLineF(0, 0, 10, 10) << QLineF(3, -5, 3, 50) << true << QPointF(3, 3);
    QTest::newRow("a vertical") << QLineF(4, 0, 4, 9) << QLineF(0, 1, 10, 1) << true << QPointF(4, 1);
    QTest::newRow("parallel") << QLineF(0, 0, 10, 5) << QLineF(0, 3, 10, 8) << false << QPointF(0, 0);
    QTest::newRow("both vertical") << QLineF(1, 0, 1, 9) << QLineF(2, 0, 2, 9) << false << QPointF(0, 0);
}

void TestMeasureGeometry::lineIntersection()
{
    QFETCH(QLineF, a);
    QFETCH(QLineF, b);
    QFETCH(bool, crosses);
    QFETCH(QPointF, at);
    // Seeded with (-7, -7) so the test proves the function writes (0, 0) even when it reports no
    // crossing.
    QPointF out(-7, -7);
    QCOMPARE(lineIntersectionF(a.p1(), a.p2(), b.p1(), b.p2(), out), crosses);
    QVERIFY(std::fabs(out.x() - at.x()) < 1e-3 && std::fabs(out.y() - at.y()) < 1e-3);
    // The vector form must stay finite even for parallel lines; its point is compared only when
    // the lines cross.
    const QPointF v = vecIntersectLines(a.p1(), a.p2(), b.p1(), b.p2());
    QVERIFY(std::isfinite(v.x()) && std::isfinite(v.y()));
    if (crosses)
        QVERIFY(std::fabs(v.x() - at.x()) < 1e-3 && std::fabs(v.y() - at.y()) < 1e-3);
}

// Point rows pass at (5, -5) off but fail at 6 off on one axis, so the point test works per axis
// rather than by radius. The segment needs a distance under 10 and stops at its ends, so 15 past x
// = 200 misses. The circle hits when the distance to the radius-50 ring is under 10: 41 and 59
// hit, while 40 and 60 miss.
void TestMeasureGeometry::hitTolerances_data()
{
    QTest::addColumn<QString>("test");
    QTest::addColumn<QPoint>("p");
    QTest::addColumn<bool>("hit");
    QTest::newRow("near point 5,5") << "point" << QPoint(105, 95) << true;
    QTest::newRow("near point 6,0") << "point" << QPoint(106, 100) << false;
    QTest::newRow("segment 9 away") << "segment" << QPoint(50, 109) << true;
    QTest::newRow("segment 10 away") << "segment" << QPoint(50, 110) << false;
    QTest::newRow("segment past the end") << "segment" << QPoint(215, 100) << false;
    QTest::newRow("circle 41") << "circle" << QPoint(141, 100) << true;
    QTest::newRow("circle 59") << "circle" << QPoint(159, 100) << true;
    QTest::newRow("circle 40") << "circle" << QPoint(140, 100) << false;
    QTest::newRow("circle 60") << "circle" << QPoint(160, 100) << false;
}

void TestMeasureGeometry::hitTolerances()
{
    QFETCH(QString, test);
    QFETCH(QPoint, p);
    QFETCH(bool, hit);
    if (test == QLatin1String("point"))
        QCOMPARE(isNearPoint(p, QPoint(100, 100)), hit);
    else if (test == QLatin1String("segment"))
        QCOMPARE(isNearSegment(p, QPoint(0, 100), QPoint(200, 100)), hit);
    else
        QCOMPARE(isNearCircle(p, QPoint(100, 100), 50), hit);
}

// The box keeps its size and is shifted into the 1000 x 800 view: 950 + 100 overhangs 1000 by 50,
// so x becomes 900. A box wider than the view has its right edge pinned to 1000, giving x = -200.
void TestMeasureGeometry::fitRectInView_data()
{
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("topLeft");
    QTest::newRow("past the right edge") << QPoint(950, 10) << QSize(100, 20) << QPoint(900, 10);
    QTest::newRow("left of the view") << QPoint(-20, 10) << QSize(100, 20) << QPoint(0, 10);
    QTest::newRow("below the view") << QPoint(10, 790) << QSize(100, 20) << QPoint(10, 780);
    QTest::newRow("inside") << QPoint(400, 300) << QSize(100, 20) << QPoint(400, 300);
    QTest::newRow("wider than the view") << QPoint(10, 10) << QSize(1200, 20) << QPoint(-200, 10);
}

void TestMeasureGeometry::fitRectInView()
{
    QFETCH(QPoint, pos);
    QFETCH(QSize, size);
    QFETCH(QPoint, topLeft);
    const QRect box = ::fitRectInView(pos, size);
    QCOMPARE(box.topLeft(), topLeft);
    QCOMPARE(box.size(), size);
}

// A size of 0 gives a 300 x 300 box; size 30 gives a box extending 30 on each side of the point.
void TestMeasureGeometry::repaintRectangles()
{
    QList<QRect> rects;
    addPointRect(QPoint(100, 100), 0, rects);
    addPointRect(QPoint(100, 100), 30, rects);
    QCOMPARE(rects.at(0).size(), QSize(300, 300));
    QCOMPARE(rects.at(1), QRect(70, 70, 60, 60));

    // A long diagonal repaints a chain of 300 px boxes, not its bounding box.
    rects.clear();
    // Boxes start every 300 px along the segment, at 0, 300 and 600; the last one reaches to 900
    // even though the segment ends at 700.
    addSegmentRects(QPoint(0, 0), QPoint(700, 700), rects);
    QCOMPARE(rects.size(), 3);
    QCOMPARE(rects.at(0), segmentRect(QPoint(0, 0), QPoint(300, 300)));
    QCOMPARE(rects.at(2), segmentRect(QPoint(600, 600), QPoint(900, 900)));

    rects.clear();
    // A segment only about 5.7 px long yields the single big point box around its start.
    addSegmentRects(QPoint(10, 10), QPoint(14, 6), rects);
    QCOMPARE(rects, QList<QRect>{bigPointRect(QPoint(10, 10))});

    rects.clear();
    // The four boxes cover the ring, not the disc; the first holds the top of the ring 109 px
    // above centre and leaves out the middle.
    addCircleRects(QPoint(500, 500), 100, rects);
    QCOMPARE(rects.size(), 4);
    QVERIFY(rects.at(0).contains(QPoint(500, 391)));  // top of the ring
    QVERIFY(!rects.at(0).contains(QPoint(500, 500))); // not the middle
    rects.clear();
    // A tall enough rectangle gets one strip per side. One only 30 high becomes a single box with
    // a 10 px margin on each side, (-10, -10, 220, 50).
    addRectBorderRects(QPoint(0, 0), QPoint(200, 100), rects);
    QCOMPARE(rects.size(), 4);
    rects.clear();
    addRectBorderRects(QPoint(0, 0), QPoint(200, 30), rects);
    QCOMPARE(rects, QList<QRect>{QRect(-10, -10, 220, 50)});
}

// Normalizing a length-1e-40 vector gives the zero vector instead of dividing by it. The signed
// angle is positive from +x toward +y. The left perpendicular maps (x, y) to (-y, x), and the
// right one maps it to (y, -x).
void TestMeasureGeometry::vectors()
{
    QCOMPARE(vecNormalize(QPointF(1, 0)), QPointF(1, 0));
    QCOMPARE(vecNormalize(QPointF(3, 4)), QPointF(0.6, 0.8));
    QCOMPARE(vecNormalize(QPointF(1e-40, 0)), QPointF(0, 0));
    QVERIFY(std::fabs(vecSignedAngle(QPointF(1, 0), QPointF(0, 1)) - M_PI / 2) < 1e-6);
    QVERIFY(std::fabs(vecSignedAngle(QPointF(0, 1), QPointF(1, 0)) + M_PI / 2) < 1e-6);
    QCOMPARE(vecSignedAngle(QPointF(2, 0), QPointF(5, 0)), 0.0);
    QCOMPARE(vecPerpLeft(QPointF(1, 2)), QPointF(-2, 1));
    QCOMPARE(vecPerpRight(QPointF(1, 2)), QPointF(2, -1));
}

// Length 9 must leave only the shaft on row 20, while length 10 must add arrow heads.
void TestMeasureGeometry::arrowLineDrawsHeadsFromTenPixels()
{
    // Heads are filled triangles: they paint pixels off the line's own row.
    auto offRowPixels = [](int length) {
        QImage image(60, 40, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setPen(QPen(Qt::black, 1));
        drawArrowLine(&painter, QPoint(10, 20), QPoint(10 + length, 20), false, false);
        painter.end();
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // Row 20 is skipped because the 1 px shaft lies on it; only head pixels are
                // counted.
                if (y != 20 && qAlpha(image.pixel(x, y)) > 0)
                    ++count;
            }
        }
        return count;
    };
    QCOMPARE(offRowPixels(9), 0);
    QVERIFY(offRowPixels(10) > 0);
}

// QTEST_MAIN supplies main(); the .moc include is needed because the Q_OBJECT class is declared in
// this .cpp.
QTEST_MAIN(TestMeasureGeometry)
#include "tst_measuregeometry.moc"
