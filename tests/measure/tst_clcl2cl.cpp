#include "CLCL2CL.h"
#include "MeasureGeometry.h"
#include "ShapeFixture.h"

#include <QtTest>

#include <cmath>

using namespace shapetest;

namespace {

// A strip drawn right to left: first edge (300, 100) -> (100, 100), its other
// edge at y 140; strip 2's edges at y 300 and 340 about x 200. Centre lines
// at y 120 and 320; K (200, 120), G (200, 320).
const QVector<QPointF> kLeftward{{300, 100}, {100, 100}, {300, 140}, {200, 300}, {200, 340}};

} // namespace

class TestCLCL2CL : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void distanceBetweenCentreLines_data();
    void distanceBetweenCentreLines();
    void typedDistanceShiftsStrip2_data();
    void typedDistanceShiftsStrip2();
    void centreLinesDrawnAndHitInFullWhateverTheDirection();
    void hitTests_data();
    void hitTests();
    void labelRepaintFollowsTheDraggedLabel();
    void drawingShowsEachStageAndItsRepaint();

private:
    // Supplies the measuring system whose LabelTextSize the label checks use.
    ShapeEnvironment m_env;
};

void TestCLCL2CL::init()
{
    m_env.setUp();
}

void TestCLCL2CL::cleanup()
{
    m_env.tearDown();
}

void TestCLCL2CL::distanceBetweenCentreLines_data()
{
    QTest::addColumn<QVector<QPointF>>("clicks");
    QTest::addColumn<float>("distance");
    QTest::addColumn<QPointF>("k");
    QTest::addColumn<QPointF>("g");
    // Strip 1's edges at y 0 and 4 give centre y 2 and strip 2's edges at y 10 and 16 give y 13,
    // so the distance is 11.
    QTest::newRow("level strips") << QVector<QPointF>{{0, 0}, {10, 0}, {0, 4}, {0, 10}, {0, 16}} << 11.0f
                                  << QPointF(0, 2) << QPointF(0, 13);
    QTest::newRow("drawn right to left") << kLeftward << 200.0f << QPointF(200, 120) << QPointF(200, 320);
    QTest::newRow("upright") << QVector<QPointF>{{100, 100}, {100, 300}, {140, 100}, {300, 200}, {340, 200}}
                             << 200.0f << QPointF(120, 200) << QPointF(320, 200);
    QTest::newRow("strip 2 slanted clicks, parallel centre line")
        << QVector<QPointF>{{0, 0}, {10, 0}, {0, 4}, {50, 10}, {80, 16}} << 11.0f << QPointF(80, 2)
        << QPointF(80, 13);
    QTest::newRow("strip 2 on centre line 1") << QVector<QPointF>{{0, 0}, {10, 0}, {0, 4}, {40, 0}, {40, 4}} << 0.0f
                                              << QPointF(40, 2) << QPointF(40, 2);
}

void TestCLCL2CL::distanceBetweenCentreLines()
{
    QFETCH(QVector<QPointF>, clicks);
    QFETCH(float, distance);
    QFETCH(QPointF, k);
    QFETCH(QPointF, g);
    auto shape = clicked<CLCL2CL>(clicks);
    // Six stored points, the sixth copying the last click, and six calculated points, of which the
    // last two are K and G.
    QCOMPARE(shape->m_vecPoints.size(), 6);
    QCOMPARE(shape->m_vecPoints.at(5), clicks.at(4));
    QCOMPARE(shape->m_vecCalcPoints.size(), 6);
    QVERIFY(near(shape->m_vecCalcPoints.at(4), k));
    QVERIFY(near(shape->m_vecCalcPoints.at(5), g));
    QVERIFY(std::fabs(shape->m_listValues.first() - distance) < 1e-3f);
    QList<QPointF> keys, more;
    shape->GetKeyPoints(keys, more);
    QCOMPARE(keys.size(), 5);
}

void TestCLCL2CL::typedDistanceShiftsStrip2_data()
{
    QTest::addColumn<QVector<QPointF>>("clicks");
    QTest::addColumn<float>("pixels");
    QTest::addColumn<QPointF>("shift");
    // The new distance minus the old moves strip 2 along the centre lines' normal: 22 - 11 gives a
    // shift of 11 in y.
    QTest::newRow("11 to 22") << QVector<QPointF>{{0, 0}, {10, 0}, {0, 4}, {0, 10}, {0, 16}} << 22.0f
                              << QPointF(0, 11);
    // Strip 1's centre is at y 102 and strip 2's at y 45, a distance of 57; typing 7 moves strip 2
    // by 50 towards strip 1 without crossing it.
    QTest::newRow("below stays below") << QVector<QPointF>{{0, 100}, {10, 100}, {0, 104}, {0, 50}, {0, 40}} << 7.0f
                                       << QPointF(0, 50);
}

void TestCLCL2CL::typedDistanceShiftsStrip2()
{
    QFETCH(QVector<QPointF>, clicks);
    QFETCH(float, pixels);
    QFETCH(QPointF, shift);
    auto shape = clicked<CLCL2CL>(clicks);
    QVERIFY(shape->ChangeObjValAtIndex(0, pixels));
    QVERIFY(near(shape->m_vecPoints.at(3), clicks.at(3) + shift));
    QVERIFY(near(shape->m_vecPoints.at(4), clicks.at(4) + shift));
    // Strip 1's three clicks and the label anchor stay put; only clicks 3 and 4 move.
    QCOMPARE(shape->m_vecPoints.mid(0, 3), clicks.mid(0, 3));
    QCOMPARE(shape->m_vecPoints.at(5), clicks.at(4));
    QVERIFY(std::fabs(shape->m_listValues.first() - pixels) < 1e-3f);
}

void TestCLCL2CL::centreLinesDrawnAndHitInFullWhateverTheDirection()
{
    auto shape = clicked<CLCL2CL>(kLeftward);
    // The label anchor is moved far away, so its text lies clear of the points checked below.
    shape->m_vecPoints[5] = QPointF(1500, 1000);
    const QImage image = painted(*shape);
    // Both centre lines reach past K and G, to the ends their strips span.
    for (const QPointF& p : QVector<QPointF>{{150, 120}, {380, 120}, {120, 320}, {280, 320}})
        QVERIFY2(inkNear(image, overlayAt(p)), qPrintable(QStringLiteral("%1,%2").arg(p.x()).arg(p.y())));
    // Those far parts of both centre lines also hit as body, kind 3.
    QCOMPARE(shape->HitTestBody(overlayAt({150, 120})), 3);
    QCOMPARE(shape->HitTestBody(overlayAt({120, 320})), 3);
    QList<QRect> rects;
    // The object rects must cover both centre lines to their ends, and the middle of K to G at
    // (200, 220).
    shape->GetObjectRects(rects);
    for (const QPointF& p : QVector<QPointF>{{150, 120}, {380, 120}, {120, 320}, {280, 320}, {200, 220}})
        QVERIFY(covered(rects, overlayAt(p)));
}

void TestCLCL2CL::hitTests_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("kind");
    // World (250, 103) is 3 away from the first edge.
    QTest::newRow("first edge") << overlayAt({250, 103}) << 3;
    QTest::newRow("edge copy through P2") << overlayAt({380, 143}) << 3;
    QTest::newRow("edge copy through P4") << overlayAt({120, 337}) << 3;
    QTest::newRow("K to G") << overlayAt({205, 220}) << 3;
    // Within a pixel or two of click 3 at (200, 300), so the handle wins over the edge.
    QTest::newRow("handle P3") << overlayAt({201, 301}) << 1;
    QTest::newRow("empty") << overlayAt({600, 220}) << 0;
    // The label was dragged to (800, 600): no invisible edge runs through it.
    QTest::newRow("beside the label") << overlayAt({760, 600}) << 0;
    // A few pixels from the new anchor (800, 600), inside the label box.
    QTest::newRow("label") << overlayAt({805, 595}) << 2;
}

void TestCLCL2CL::hitTests()
{
    QFETCH(QPoint, at);
    QFETCH(int, kind);
    auto shape = clicked<CLCL2CL>(kLeftward);
    shape->sequenceNumber = 1;
    // MovePointBy on index 5 drags only the label anchor, from the last click to (800, 600).
    QVERIFY(shape->MovePointBy(QPointF(800, 600), QPointF(200, 340), 5));
    QCOMPARE(shape->HitTest(at).kind, kind);
}

void TestCLCL2CL::labelRepaintFollowsTheDraggedLabel()
{
    auto shape = clicked<CLCL2CL>(kLeftward);
    shape->sequenceNumber = 1;
    shape->SetLanguage(1);
    labelMode = 3; // not consulted
    // The full text, with name, sequence number and unit, in spite of mode 3.
    const QString text = QStringLiteral("L1:L=200.00mm");
    QCOMPARE(shape->GetValueText(200.0f, false), text);
    shape->m_colorText = Qt::blue;
    // Anchors at the last click, in mid picture and near the top-right corner, where fitRectInView
    // must keep the box inside the view.
    for (const QPointF& anchor : QVector<QPointF>{{200, 340}, {800, 600}, {1915, 5}}) {
        shape->m_vecPoints[5] = anchor;
        QList<QRect> rects;
        shape->GetObjectRects(rects);
        const QRect box = fitRectInView(overlayAt(anchor), m_env.sys->LabelTextSize(text));
        // The label box is always the last object rect, and it is painted in the text colour.
        QCOMPARE(rects.last(), box);
        QVERIFY(colourIn(painted(*shape), box, Qt::blue));
    }
}

void TestCLCL2CL::drawingShowsEachStageAndItsRepaint()
{
    CLCL2CL shape;
    shape.sequenceNumber = 1;
    // Clicked left to right this time, the reverse of kLeftward.
    const QVector<QPointF> clicks{{100, 100}, {300, 100}, {100, 140}, {200, 300}, {200, 340}};
    // First edge dashed, centre line 1 solid, the edge copy at the cursor, K to G.
    const QVector<QPointF> inkAfter{{200, 100}, {250, 120}, {250, 300}, {200, 220}};
    // Each step adds click i, moves the cursor to click i + 1 and checks that the stage's preview
    // is inked and inside the creating rects; the shape never completes early.
    for (int i = 0; i < 4; ++i) {
        shape.AddPoint(clicks.at(i));
        QVERIFY(!shape.CheckComplete());
        shape.MoveCursorPoint(clicks.at(i + 1));
        const QImage image = painted(shape, false);
        QList<QRect> rects;
        shape.GetCreatingRects(rects);
        QVERIFY2(inkNear(image, overlayAt(inkAfter.at(i)), 2), qPrintable(QString::number(i)));
        QVERIFY2(covered(rects, overlayAt(inkAfter.at(i))), qPrintable(QString::number(i)));
    }
    // With four clicks the live distance shows at the cursor.
    QList<QRect> rects;
    shape.GetCreatingRects(rects);
    // With four clicks and the cursor on the fifth, the last creating rect is the label box at the
    // cursor, painted red.
    const QRect label = fitRectInView(overlayAt({200, 340}),
                                      m_env.sys->LabelTextSize(QStringLiteral("L1:L=200.00mm")));
    QCOMPARE(rects.last(), label);
    QVERIFY(colourIn(painted(shape, false), label, Qt::red));
    shape.AddPoint(clicks.at(4));
    // The fifth click completes the shape.
    QVERIFY(shape.HasEnoughPoints());
    QVERIFY(shape.CheckComplete());
}

QTEST_MAIN(TestCLCL2CL)
#include "tst_clcl2cl.moc"
