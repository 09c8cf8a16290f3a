// The polygon and the polyline: vertex chains ended by a repeated click.

#include "CCLObjectContainer.h"
#include "CLPolyLine.h"
#include "CLPolygon.h"
#include "MeasureGeometry.h"
#include "ShapeFactory.h"
#include "ShapeFixture.h"

#include <QtTest>

#include <cmath>

using namespace shapetest;

namespace {

// Returns a fresh polygon for TypePolygon and a polyline for any other type.
std::unique_ptr<CLVertexChainShape> chainOf(int type)
{
    if (type == TypePolygon)
        return std::make_unique<CLPolygon>();
    return std::make_unique<CLPolyLine>();
}

// Set when a chain ever answered true to HasEnoughPoints: the overlay's edge
// snap must keep snapping every vertex.
bool g_bEverEnough = false;

// Feeds clicks as the store does; answers whether the last one ended the chain.
bool feed(CLVertexChainShape& shape, const QVector<QPointF>& clicks)
{
    // CheckComplete is read after every click, so the result reflects only the last one.
    bool done = false;
    for (const QPointF& p : clicks) {
        shape.AddPoint(p);
        done = shape.CheckComplete();
        g_bEverEnough = g_bEverEnough || shape.HasEnoughPoints();
    }
    return done;
}

} // namespace

class TestCLPolygon : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void endedByARepeatedClick_data();
    void endedByARepeatedClick();
    void values_data();
    void values();
    void labels();
    void hitTests_data();
    void hitTests();
    void unendedChainIsDiscardedByTheStore_data();
    void unendedChainIsDiscardedByTheStore();
    void rubberBandAndItsRepaint();
    void paintsEdgesVerticesAndAreaLabel();
    void draggingAVertexRecomputes();

private:
    ShapeEnvironment m_env;
};

void TestCLPolygon::init()
{
    m_env.setUp();
}

void TestCLPolygon::cleanup()
{
    m_env.tearDown();
}

// A click ends a polygon once three vertices exist, and a polyline once two exist, when it lies
// within 5 overlay px of the previous click on each axis. So (5, −5) ends the chain and (0, 6)
// does not. On a 960-wide view the overlay is at half scale: 10 picture px become 5 and end the
// chain, while 12 become 6 and do not. An earlier repeat is kept as a vertex.
void TestCLPolygon::endedByARepeatedClick_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<float>("viewWidth");
    QTest::addColumn<QVector<QPointF>>("clicks");
    QTest::addColumn<int>("vertices"); // 0: not ended
    const QPointF a(100, 100), b(300, 100), c(300, 300);
    QTest::newRow("triangle") << int(TypePolygon) << 1920.0f << QVector<QPointF>{a, b, c, c + QPointF(5, -5)} << 3;
    QTest::newRow("repeat before the third vertex stays a vertex")
        << int(TypePolygon) << 1920.0f << QVector<QPointF>{a, b, b + QPointF(2, 2), c, c} << 4;
    QTest::newRow("first click repeated") << int(TypePolygon) << 1920.0f << QVector<QPointF>{a, a, b, c, c} << 4;
    QTest::newRow("six pixels apart") << int(TypePolygon) << 1920.0f << QVector<QPointF>{a, b, c, c + QPointF(0, 6)}
                                      << 0;
    QTest::newRow("half-size view: 10 picture px is 5 on the overlay")
        << int(TypePolygon) << 960.0f << QVector<QPointF>{a, b, c, c + QPointF(10, 10)} << 3;
    QTest::newRow("half-size view: 12 picture px is 6")
        << int(TypePolygon) << 960.0f << QVector<QPointF>{a, b, c, c + QPointF(12, 0)} << 0;
    QTest::newRow("polyline of one segment") << int(TypePolyLine) << 1920.0f << QVector<QPointF>{a, b, b} << 2;
    QTest::newRow("polyline: first click repeated") << int(TypePolyLine) << 1920.0f
                                                    << QVector<QPointF>{a, a, b, b} << 3;
    QTest::newRow("polyline goes on") << int(TypePolyLine) << 1920.0f << QVector<QPointF>{a, b, c} << 0;
}

void TestCLPolygon::endedByARepeatedClick()
{
    QFETCH(int, type);
    QFETCH(float, viewWidth);
    QFETCH(QVector<QPointF>, clicks);
    QFETCH(int, vertices);
    // The 16:9 shape of the view is kept while its width sets the overlay scale.
    setMeasureViewSize(viewWidth, viewWidth * 1080.0f / 1920.0f);
    auto shape = chainOf(type);
    g_bEverEnough = false;
    QCOMPARE(feed(*shape, clicks), vertices > 0);
    // HasEnoughPoints must never report true, not even after the chain ends.
    QVERIFY(!g_bEverEnough);
    QCOMPARE(shape->m_bClosed, vertices > 0);
    QCOMPARE(shape->m_nFinalCount, vertices);
    // Every click is stored, the ending repeat included; it becomes the label anchor after the
    // vertices.
    QCOMPARE(shape->m_vecPoints.size(), clicks.size());
    if (vertices > 0) {
        QVERIFY(shape->CheckComplete());
        QList<QPointF> keys, more;
        shape->GetKeyPoints(keys, more);
        QCOMPARE(keys.size(), vertices); // the anchor, the last click, is no vertex
        // The anchor at index vertices cannot be dragged, but the last vertex can.
        QVERIFY(!shape->IsMovablePoint(vertices));
        QVERIFY(shape->IsMovablePoint(vertices - 1));
    }
}

// Values are perimeter then area for polygons and length alone for polylines. Area is unsigned, so
// both square directions give 100, and the two opposite lobes of the crossing figure of eight give
// 0. The perimeter includes the closing edge: (0,0),(5,0),(20,0) gives 5 + 15 + 20 = 40. For
// polylines, 5 + 6 = 11, and 30 out and back gives 60.
void TestCLPolygon::values_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVector<QPointF>>("vertices");
    QTest::addColumn<QList<float>>("values");
    QTest::newRow("square") << int(TypePolygon) << QVector<QPointF>{{0, 0}, {10, 0}, {10, 10}, {0, 10}}
                            << QList<float>{40, 100};
    QTest::newRow("clockwise square") << int(TypePolygon) << QVector<QPointF>{{0, 0}, {0, 10}, {10, 10}, {10, 0}}
                                      << QList<float>{40, 100};
    QTest::newRow("figure of eight") << int(TypePolygon)
                                     << QVector<QPointF>{{0, 0}, {10, 10}, {10, 0}, {0, 10}}
                                     << QList<float>{float(20 + 2 * std::sqrt(200.0)), 0};
    QTest::newRow("collinear") << int(TypePolygon) << QVector<QPointF>{{0, 0}, {5, 0}, {20, 0}} << QList<float>{40, 0};
    QTest::newRow("polyline") << int(TypePolyLine) << QVector<QPointF>{{0, 0}, {3, 4}, {3, 10}} << QList<float>{11};
    QTest::newRow("polyline back and forth") << int(TypePolyLine) << QVector<QPointF>{{0, 0}, {30, 0}, {0, 0}}
                                             << QList<float>{60};
}

void TestCLPolygon::values()
{
    QFETCH(int, type);
    QFETCH(QVector<QPointF>, vertices);
    QFETCH(QList<float>, values);
    // Away from the origin so that the repeated click is on the overlay.
    for (QPointF& p : vertices)
        p += QPointF(500, 500);
    auto shape = chainOf(type);
    // The last vertex is clicked again to end the chain.
    QVERIFY(feed(*shape, vertices + QVector<QPointF>{vertices.last()}));
    shape->CalcValues();
    QCOMPARE(shape->m_listValues.size(), values.size());
    for (int i = 0; i < values.size(); ++i)
        QVERIFY2(std::fabs(shape->m_listValues.at(i) - values.at(i)) < 1e-3f,
                 qPrintable(QString::number(double(shape->m_listValues.at(i)))));
    // Chains keep no computed points.
    QVERIFY(shape->m_vecCalcPoints.isEmpty());
    // The polyline's length fills the perimeter column.
    QList<float> rows;
    shape->AppendDataRows(rows);
    QCOMPARE(rows.size(), kDataRowSize);
    // A polygon's perimeter or a polyline's length fills KindGirth, and KindLength stays 0.
    QVERIFY(std::fabs(rows.at(KindGirth) - values.at(0)) < 1e-3f);
    QCOMPARE(rows.at(KindLength), 0.0f);
}

void TestCLPolygon::labels()
{
    // A 10 px square in "cm" at ratio 1: 100 px² is 1 cm².
    CLPolygon square;
    QVERIFY(feed(square, {{500, 500}, {510, 500}, {510, 510}, {500, 510}, {500, 510}}));
    square.CalcValues();
    square.m_strSysUnit = QStringLiteral("cm");
    square.m_fUnitRate = g_fUnitRates[unitIndex(QStringLiteral("cm"))];
    square.sequenceNumber = 2;
    labelMode = 2;
    // Area needs the scale rate twice, once for each dimension.
    const float rate = square.GetScaleRate();
    QCOMPARE(square.GetValueText(square.m_listValues.at(1) * rate * rate, false), QString::fromUtf8("AR=1.00cm²"));
    // The label is hit in the box of the perimeter's text in the same layout.
    int index = -1;
    const QRect box = fitRectInView(overlayAt({500, 510}),
                                    m_env.sys->LabelTextSize(QString::fromUtf8("AR=4.00cm²")));
    QCOMPARE(square.HitTestLabel(box.bottomRight(), index), 2);
    // The index is 4, the anchor after the four vertices.
    QCOMPARE(index, 4);
    QCOMPARE(square.HitTestLabel(box.bottomRight() + QPoint(1, 0), index), 0);

    CLPolyLine line;
    QVERIFY(feed(line, {{500, 500}, {530, 500}, {530, 500}}));
    line.CalcValues();
    line.sequenceNumber = 2;
    // Still in mode 2, the polyline label is the single key D= with no trailing line break.
    QCOMPARE(line.GetValueText(30.0f, false), QStringLiteral("D=30.00mm"));
}

// The closing edge from (300, 780) to (100, 980) passes (200, 880), and (200, 886) is about 4 px
// off it. The inside point is a miss, because only edges, vertices and the label count. The
// polyline has no closing edge, so the same point misses.
void TestCLPolygon::hitTests_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("kind");
    // Vertices (100, 100), (300, 100), (300, 300): overlay (100, 980), (300, 980), (300, 780).
    QTest::newRow("polygon edge") << int(TypePolygon) << QPoint(200, 986) << 3;
    QTest::newRow("polygon closing edge") << int(TypePolygon) << QPoint(200, 886) << 3;
    QTest::newRow("polygon inside") << int(TypePolygon) << QPoint(260, 940) << 0;
    QTest::newRow("polygon vertex") << int(TypePolygon) << QPoint(302, 978) << 1;
    QTest::newRow("polyline segment") << int(TypePolyLine) << QPoint(306, 880) << 3;
    QTest::newRow("no closing segment") << int(TypePolyLine) << QPoint(200, 886) << 0;
}

void TestCLPolygon::hitTests()
{
    QFETCH(int, type);
    QFETCH(QPoint, at);
    QFETCH(int, kind);
    auto three = chainOf(type);
    QVERIFY(feed(*three, {{100, 100}, {300, 100}, {300, 300}, {300, 300}}));
    three->CalcValues();
    three->m_vecPoints.last() = QPointF(1500, 1000); // label out of the way
    QCOMPARE(three->HitTest(at).kind, kind);
}

void TestCLPolygon::unendedChainIsDiscardedByTheStore_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("polygon") << int(TypePolygon);
    QTest::newRow("polyline") << int(TypePolyLine);
}

void TestCLPolygon::unendedChainIsDiscardedByTheStore()
{
    QFETCH(int, type);
    CCLObjectContainer store;
    store.SetCurObjType(type);
    for (const QPointF& p : QVector<QPointF>{{100, 100}, {300, 100}, {300, 300}})
        store.CurObjAddPoint(p);
    QVERIFY(store.IsCurObjDrawing());
    store.EndCurObjDrawing(); // a right click or another tool
    QVERIFY(store.AllObjects().isEmpty());
    // Discarding stores nothing and also empties the maker's own points.
    QVERIFY(store.m_pCurObj->m_vecPoints.isEmpty());
    // Ended by a repeated click, it is stored with its own members.
    for (const QPointF& p : QVector<QPointF>{{100, 100}, {300, 100}, {300, 300}, {300, 300}})
        store.CurObjAddPoint(p);
    // The ending click stores the chain at once.
    QCOMPARE(store.AllObjects().size(), 1);
    auto* chain = dynamic_cast<CLVertexChainShape*>(store.AllObjects().first());
    QVERIFY(chain);
    QVERIFY(chain->m_bClosed);
    QCOMPARE(chain->m_nFinalCount, 3);
    // The store keeps a separate maker for the next chain, reset to open with no final count.
    auto* maker = dynamic_cast<CLVertexChainShape*>(store.m_pCurObj);
    QVERIFY(!maker->m_bClosed);
    QCOMPARE(maker->m_nFinalCount, 0);
}

void TestCLPolygon::rubberBandAndItsRepaint()
{
    for (int type : {TypePolygon, TypePolyLine}) {
        auto shape = chainOf(type);
        feed(*shape, {{100, 100}, {300, 100}, {300, 300}});
        // Three clicks without a repeat leave the chain drawing; the band runs from (300, 300) to
        // the cursor.
        shape->MoveCursorPoint(QPointF(100, 300));
        const QImage image = painted(*shape, false);
        QVERIFY(inkNear(image, overlayAt({200, 100})));
        QVERIFY(inkNear(image, overlayAt({200, 300}))); // the rubber band
        QVERIFY(!inkNear(image, overlayAt({200, 200}), 3)); // no closing edge while drawing
        QList<QRect> rects;
        shape->GetCreatingRects(rects);
        QVERIFY(covered(rects, overlayAt({200, 300})));
        // Only the polygon repaints the edge that will close it.
        QCOMPARE(covered(rects, overlayAt({150, 150})), type == TypePolygon);
    }
}

void TestCLPolygon::paintsEdgesVerticesAndAreaLabel()
{
    CLPolygon polygon;
    QVERIFY(feed(polygon, {{100, 100}, {300, 100}, {300, 300}, {300, 300}}));
    polygon.CalcValues();
    polygon.sequenceNumber = 1;
    polygon.m_colorText = Qt::blue;
    // Mode 3 prints the area alone: the triangle is 200 × 200 / 2 = 20000 px², shown as
    // 20000.00mm² at ratio 1.
    labelMode = 3;
    QImage image = painted(polygon);
    QVERIFY(inkNear(image, overlayAt({200, 100})));
    QVERIFY(inkNear(image, overlayAt({200, 200}))); // closing edge
    QList<QRect> rects;
    polygon.GetObjectRects(rects);
    const QRect label = fitRectInView(overlayAt({300, 300}),
                                      m_env.sys->LabelTextSize(QString::fromUtf8("20000.00mm²")));
    QCOMPARE(rects.last(), label);
    QVERIFY(colourIn(image, label, Qt::blue));
    QVERIFY(covered(rects, overlayAt({200, 200})));

    CLPolyLine line;
    QVERIFY(feed(line, {{100, 100}, {300, 100}, {300, 300}, {300, 300}}));
    line.CalcValues();
    line.m_colorText = Qt::blue;
    image = painted(line);
    // The polyline is painted along its second segment but has no closing edge; its label shows
    // the length, 200 + 200 = 400.
    QVERIFY(inkNear(image, overlayAt({300, 200})));
    QVERIFY(!inkNear(image, overlayAt({200, 200}), 3));
    rects.clear();
    line.GetObjectRects(rects);
    QCOMPARE(rects.last(), fitRectInView(overlayAt({300, 300}), m_env.sys->LabelTextSize(QStringLiteral("400.00mm"))));
    QVERIFY(colourIn(image, rects.last(), Qt::blue));
}

void TestCLPolygon::draggingAVertexRecomputes()
{
    CLPolygon polygon;
    QVERIFY(feed(polygon, {{100, 100}, {300, 100}, {300, 300}, {300, 300}}));
    polygon.CalcValues();
    QVERIFY(std::fabs(polygon.m_listValues.at(1) - 20000.0f) < 1e-2f);
    // The triangle is now (100,300),(300,100),(300,300): legs of 200 and 200, hypotenuse √80000,
    // area still 20000.
    QVERIFY(polygon.MovePoint(QPointF(100, 300), 0)); // now a right triangle the other way
    QVERIFY(std::fabs(polygon.m_listValues.at(0) - float(400 + std::sqrt(80000.0))) < 1e-2f);
    QVERIFY(std::fabs(polygon.m_listValues.at(1) - 20000.0f) < 1e-2f);
    // Moving the third vertex to (300, 500) gives a vertical side of 400 with the opposite vertex
    // 200 away, so the area is 40000.
    QVERIFY(polygon.MovePoint(QPointF(300, 500), 2));
    QVERIFY(std::fabs(polygon.m_listValues.at(1) - 40000.0f) < 1e-2f);
    // Drags keep the chain closed and its vertex count.
    QVERIFY(polygon.m_bClosed);
    QCOMPARE(polygon.m_nFinalCount, 3);
}

QTEST_MAIN(TestCLPolygon)
#include "tst_clpolygon.moc"
