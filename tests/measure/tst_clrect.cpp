/*
 * Checks the rectangle measurement CLRect, built from two opposite corners clicked through the
 * shared ShapeEnvironment. The second corner is also the label anchor, the other two corners are
 * derived, and the values are perimeter, area, width and height. The tests cover those values and
 * their scaled data row, typing a new width or height, hit tests that take only the sides,
 * painting with the perimeter label, and the repaint rects while the second corner is dragged.
 */
#include "CLRect.h"
#include "MeasureGeometry.h"
#include "ShapeFixture.h"

#include <QtTest>

#include <cmath>

using namespace shapetest;

class TestCLRect : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void valuesAndRow_data();
    void valuesAndRow();
    void typedWidthOrHeight_data();
    void typedWidthOrHeight();
    void hitsTheSidesNotTheInside_data();
    void hitsTheSidesNotTheInside();
    void paintsSidesAndPerimeterLabel();
    void drawingRepaintsTheBorderBandOnly();

private:
    ShapeEnvironment m_env;
};

void TestCLRect::init()
{
    m_env.setUp();
}

void TestCLRect::cleanup()
{
    m_env.tearDown();
}

void TestCLRect::valuesAndRow_data()
{
    // Row slots in use: 1 for perimeter and 5, 6 for width and height, each times the rate, and 2
    // for area times its square, so 300 x 200 at 0.01 gives 10, 6, 3 and 2.
    QTest::addColumn<QPointF>("p0");
    QTest::addColumn<QPointF>("p1");
    QTest::addColumn<QList<float>>("values"); // perimeter, area, width, height
    QTest::addColumn<float>("rate");
    QTest::addColumn<QList<float>>("row");
    QTest::newRow("right and up") << QPointF(100, 100) << QPointF(400, 300) << QList<float>{1000, 60000, 300, 200}
                                  << 0.01f << QList<float>{0, 10, 6, 0, 0, 3, 2, 0, 0};
    // Clicking the corners in reverse order gives the same positive sizes.
    QTest::newRow("left and down") << QPointF(400, 300) << QPointF(100, 100)
                                   << QList<float>{1000, 60000, 300, 200} << 1.0f
                                   << QList<float>{0, 1000, 60000, 0, 0, 300, 200, 0, 0};
    QTest::newRow("one spot") << QPointF(50, 50) << QPointF(50, 50) << QList<float>{0, 0, 0, 0} << 1.0f
                              << QList<float>{0, 0, 0, 0, 0, 0, 0, 0, 0};
    // A vertical line: width 0, height 50, perimeter 2 * 50 = 100, which rate 2 turns into 200 and
    // 100.
    QTest::newRow("a line") << QPointF(10, 10) << QPointF(10, 60) << QList<float>{100, 0, 0, 50} << 2.0f
                            << QList<float>{0, 200, 0, 0, 0, 0, 100, 0, 0};
}

void TestCLRect::valuesAndRow()
{
    QFETCH(QPointF, p0);
    QFETCH(QPointF, p1);
    QFETCH(QList<float>, values);
    QFETCH(float, rate);
    QFETCH(QList<float>, row);
    auto shape = clicked<CLRect>({p0, p1});
    // The label anchor at index 2 starts on the second corner.
    QCOMPARE(shape->m_vecPoints, (QVector<QPointF>{p0, p1, p1}));
    // Derived corners: p0's x with p1's y, then p1's x with p0's y.
    QCOMPARE(shape->m_vecCalcPoints, (QVector<QPointF>{{p0.x(), p1.y()}, {p1.x(), p0.y()}}));
    QCOMPARE(shape->m_listValues, values);
    shape->m_fDisRate = rate;
    QList<float> rows;
    shape->AppendDataRows(rows);
    QCOMPARE(rows.size(), row.size());
    // The tolerance grows with the expected value, so 60000 is compared relatively, and it never
    // falls below 1e-3.
    for (int i = 0; i < row.size(); ++i)
        QVERIFY2(std::fabs(rows.at(i) - row.at(i)) < 1e-3f * qMax(1.0f, row.at(i)), qPrintable(QString::number(i)));
}

void TestCLRect::typedWidthOrHeight_data()
{
    QTest::addColumn<QPointF>("p0");
    QTest::addColumn<QPointF>("p1");
    QTest::addColumn<int>("index");
    QTest::addColumn<float>("pixels");
    QTest::addColumn<QPointF>("newP1");
    // Index 2 is width and 3 is height; p0 stays and only p1 moves, so width 600 from x = 100
    // gives 700.
    QTest::newRow("width doubled") << QPointF(100, 100) << QPointF(400, 300) << 2 << 600.0f << QPointF(700, 300);
    QTest::newRow("height halved") << QPointF(100, 100) << QPointF(400, 300) << 3 << 100.0f << QPointF(400, 200);
    // p1 lies left of p0, so width 600 puts it at 400 - 600 = -200.
    QTest::newRow("width doubled to the left") << QPointF(400, 300) << QPointF(100, 100) << 2 << 600.0f
                                               << QPointF(-200, 100);
    // p1 lies below p0, so height 50 gives 300 - 50 = 250.
    QTest::newRow("height downwards") << QPointF(400, 300) << QPointF(100, 100) << 3 << 50.0f << QPointF(100, 250);
    // With no side to keep, a zero width grows toward +x and a zero height toward +y.
    QTest::newRow("zero width goes right") << QPointF(10, 10) << QPointF(10, 60) << 2 << 5.0f << QPointF(15, 60);
    QTest::newRow("zero height goes up") << QPointF(10, 10) << QPointF(70, 10) << 3 << 5.0f << QPointF(70, 15);
}

void TestCLRect::typedWidthOrHeight()
{
    QFETCH(QPointF, p0);
    QFETCH(QPointF, p1);
    QFETCH(int, index);
    QFETCH(float, pixels);
    QFETCH(QPointF, newP1);
    auto shape = clicked<CLRect>({p0, p1});
    QVERIFY(shape->ChangeObjValAtIndex(index, pixels));
    QCOMPARE(shape->m_vecPoints.at(0), p0);
    QVERIFY(near(shape->m_vecPoints.at(1), newP1));
    QCOMPARE(shape->m_vecPoints.at(2), p1); // the label stays
    QVERIFY(std::fabs(shape->m_listValues.at(index) - pixels) < 1e-3f);
}

void TestCLRect::hitsTheSidesNotTheInside_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("kind");
    // World (100, 100)-(400, 300): overlay x 100..400, y 780..980.
    QTest::newRow("bottom side") << QPoint(250, 988) << 3;
    // Side hits reach at least 9 px: (250, 988) is 8 below the bottom, (93, 900) is 7 left and
    // (409, 820) is 9 right.
    QTest::newRow("top side") << QPoint(250, 772) << 3;
    QTest::newRow("left side") << QPoint(93, 900) << 3;
    QTest::newRow("right side") << QPoint(409, 820) << 3;
    // Neither the interior nor a point 80 px outside is a hit.
    QTest::newRow("inside") << QPoint(250, 880) << 0;
    QTest::newRow("outside") << QPoint(250, 700) << 0;
    // The corner at world (100, 100) is a handle, kind 1.
    QTest::newRow("corner handle") << QPoint(100, 980) << 1;
}

void TestCLRect::hitsTheSidesNotTheInside()
{
    QFETCH(QPoint, at);
    QFETCH(int, kind);
    auto shape = clicked<CLRect>({{100, 100}, {400, 300}});
    shape->m_vecPoints[2] = QPointF(1000, 1000); // label out of the way
    QCOMPARE(shape->HitTest(at).kind, kind);
}

void TestCLRect::paintsSidesAndPerimeterLabel()
{
    auto shape = clicked<CLRect>({{100, 100}, {400, 300}});
    shape->SetLanguage(1);
    shape->sequenceNumber = 3;
    shape->m_colorText = Qt::blue;
    const QImage image = painted(*shape);
    for (const QPointF& p : QVector<QPointF>{{250, 100}, {250, 300}, {100, 200}, {400, 200}})
        QVERIFY(inkNear(image, overlayAt(p)));
    // The middle stays bare: only the sides are drawn.
    QVERIFY(!inkNear(image, overlayAt({250, 200}), 5));
    QList<QRect> rects;
    shape->GetObjectRects(rects);
    // The label shows the perimeter, 2 * (300 + 200) = 1000, at the second corner.
    QCOMPARE(rects.last(), fitRectInView(overlayAt({400, 300}),
                                         m_env.sys->LabelTextSize(QStringLiteral("Rect3:C=1000.00mm"))));
    QVERIFY(colourIn(image, rects.last(), Qt::blue));
    for (const QPointF& p : QVector<QPointF>{{250, 100}, {250, 300}, {100, 200}, {400, 200}})
        QVERIFY(covered(rects, overlayAt(p)));
    // The object rects leave out the interior, so repainting the shape does not cover its middle.
    QVERIFY(!covered(rects, overlayAt({250, 200})));
}

void TestCLRect::drawingRepaintsTheBorderBandOnly()
{
    CLRect shape;
    shape.sequenceNumber = 1;
    shape.AddPoint(QPointF(100, 100));
    shape.MoveCursorPoint(QPointF(102, 97));
    QList<QRect> rects;
    shape.GetCreatingRects(rects);
    // With the cursor 3 px from the first corner, the only rect is the 30 x 30 box centred on that
    // corner at widget (100, 980).
    QCOMPARE(rects, (QList<QRect>{QRect(85, 965, 30, 30)}));
    QImage image = painted(shape, false);
    QVERIFY(inkNear(image, overlayAt({100, 100})));
    // Nothing is drawn 30 px away yet.
    QVERIFY(!inkNear(image, overlayAt({100, 130}), 3));

    shape.MoveCursorPoint(QPointF(500, 400));
    rects.clear();
    shape.GetCreatingRects(rects);
    QVERIFY(covered(rects, overlayAt({300, 100})));
    QVERIFY(covered(rects, overlayAt({500, 250})));
    // The rects cover the sides out to the cursor corner but not the middle at (300, 250).
    QVERIFY(!covered(rects, overlayAt({300, 250})));
    QVERIFY(covered(rects, overlayAt({500, 400}) + QPoint(30, 10))); // live perimeter label
    image = painted(shape, false);
    QVERIFY(inkNear(image, overlayAt({300, 400})));
    // The row expects red ink in the last rect, the live label.
    QVERIFY(colourIn(image, rects.last(), Qt::red));
}

QTEST_MAIN(TestCLRect)
#include "tst_clrect.moc"
