/*
 * Checks the lasso measurement CLPolygon2 from first point to finished shape: adding points,
 * closing, computing values, labelling, hit testing, copying, clearing and painting. makeLasso
 * follows the overlay-and-store path. It adds points with a completeness check after each one,
 * closes the shape, copies it into a fresh object and computes values on that copy. init gives
 * every test a fresh TestDataFolder and measuring system, with image and view both 1920 x 1080, so
 * world (x, y) appears at widget (x, 1080 - y). The global labelMode is reset around each test
 * because some tests change it.
 */
#include "CLPolygon2.h"
#include "CCLObjectContainer.h"
#include "MeasureGeometry.h"
#include "MeasureModule.h"
#include "TQMeasureSys.h"
#include "TestDataFolder.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// A lasso dragged through the points and released, as the overlay and the
// store finish it (the last point becomes the label anchor).
std::unique_ptr<CLPolygon2> makeLasso(const QVector<QPointF>& dragged)
{
    // The clicks go into a prototype that is copied afterwards, so copy assignment and CalcValues
    // run on the object the store would keep.
    CLPolygon2 prototype;
    for (const QPointF& p : dragged) {
        prototype.AddPoint(p);
        // Called after every point, as the overlay does; the perimeterAndArea rows show it never
        // closes the lasso early, since every point but the last still becomes a vertex.
        prototype.CheckComplete();
    }
    // Closing turns the last point into the label anchor, so four dragged points give a
    // three-vertex triangle.
    prototype.ClosePolygon();
    auto lasso = std::make_unique<CLPolygon2>();
    *lasso = prototype;
    // Values are computed on the copy only; the tests expect perimeter first and area second.
    lasso->CalcValues();
    return lasso;
}

// Appended after the unit in every expected area label.
const QString kSquared = QString::fromUtf8("²");

} // namespace

class TestCLPolygon2 : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void perimeterAndArea_data();
    void perimeterAndArea();
    void onlyTheReleaseClosesIt();
    void labelByMode_data();
    void labelByMode();
    void namesByLanguage();
    void hitTests_data();
    void hitTests();
    void aLassoWithoutValuesShowsAndHitsNothing();
    void copyAndClear();
    void fixedAnswersAndKeyPoints();
    void rubberBandRepaintStaysNearTheNewPoint();
    void paintsOutlineAndLabel();

private:
    std::unique_ptr<TestDataFolder> m_folder;
    std::unique_ptr<TQMeasureSys> m_sys;
};

void TestCLPolygon2::init()
{
    m_folder = std::make_unique<TestDataFolder>();
    m_sys = std::make_unique<TQMeasureSys>();
    m_sys->m_bActive = true;
    // Equal sizes keep the world-to-widget mapping one to one apart from the y flip, and every
    // expected widget point below relies on that.
    setMeasureImageSize(1920, 1080);
    setMeasureViewSize(1920, 1080);
    // labelMode is global; labelByMode and fixedAnswersAndKeyPoints change it.
    labelMode = 0;
}

void TestCLPolygon2::cleanup()
{
    m_sys.reset();
    m_folder.reset();
    // Reset here as well as in init, so no test leaves a changed mode behind.
    labelMode = 0;
}

void TestCLPolygon2::perimeterAndArea_data()
{
    // Triangle row: sides 30, 40 and the closing 50 give perimeter 120, and the area is 30 * 40 /
    // 2 = 600.
    QTest::addColumn<QVector<QPointF>>("dragged");
    QTest::addColumn<int>("vertices");
    QTest::addColumn<float>("perimeter");
    QTest::addColumn<float>("area");
    // The last point is the label anchor, never a vertex.
    QTest::newRow("four points close a triangle")
        << QVector<QPointF>{{0, 0}, {30, 0}, {30, 40}, {500, 500}} << 3 << 120.0f << 600.0f;
    // Both drawing directions give area 10000, so the area is taken without sign; this row repeats
    // (100, 0) as its anchor.
    QTest::newRow("square drawn clockwise")
        << QVector<QPointF>{{0, 0}, {0, 100}, {100, 100}, {100, 0}, {100, 0}} << 4 << 400.0f << 10000.0f;
    // The anchor (7, 7) lies inside the square and still adds no vertex; in the figure-eight the
    // eight edges of 100, 100, 50, 50, 50, 50, 100 and 100 sum to 600, and its repeated (0, 100)
    // is the anchor.
    QTest::newRow("square drawn anticlockwise")
        << QVector<QPointF>{{0, 0}, {100, 0}, {100, 100}, {0, 100}, {7, 7}} << 4 << 400.0f << 10000.0f;
    // Lobes of 100 x 100 and 50 x 50 crossing at (100, 100): 10000 - 2500.
    QTest::newRow("figure-eight") << QVector<QPointF>{{0, 0}, {100, 0}, {100, 100}, {100, 150}, {150, 150},
                                                      {150, 100}, {100, 100}, {0, 100}, {0, 100}}
                                  << 8 << 600.0f << 7500.0f;
}

void TestCLPolygon2::perimeterAndArea()
{
    QFETCH(QVector<QPointF>, dragged);
    QFETCH(int, vertices);
    QFETCH(float, perimeter);
    QFETCH(float, area);
    auto lasso = makeLasso(dragged);
    QVERIFY(lasso->m_bClosed);
    // m_nFinalCount counts vertices only; m_vecPoints also keeps the anchor, hence vertices + 1.
    QCOMPARE(lasso->m_nFinalCount, vertices);
    QCOMPARE(lasso->m_vecPoints.size(), vertices + 1);
    // A closed lasso reports complete; onlyTheReleaseClosesIt shows that an open one does not.
    QVERIFY(lasso->CheckComplete());
    QCOMPARE(lasso->m_listValues.size(), 2);
    QCOMPARE(lasso->m_listValues.at(0), perimeter);
    QCOMPARE(lasso->m_listValues.at(1), area);
    // The lasso keeps no derived points, unlike the ring and rectangle shapes.
    QVERIFY(lasso->m_vecCalcPoints.isEmpty());
}

void TestCLPolygon2::onlyTheReleaseClosesIt()
{
    // Selecting TypeLasso makes m_pCurObj a CLPolygon2 prototype, which the cast below relies on.
    CCLObjectContainer store;
    store.SetCurObjType(TypeLasso);
    auto* prototype = static_cast<CLPolygon2*>(store.m_pCurObj);
    for (int i = 0; i < 50; ++i)
        store.CurObjAddPoint(QPointF(100 + 3 * i, 100 + (i % 7)));
    // The click path never completes an open lasso.
    QVERIFY(store.m_listAllObj.isEmpty());
    QCOMPARE(prototype->m_vecPoints.size(), 50);
    QVERIFY(!prototype->CheckComplete());
    // HasEnoughPoints stays false even with 50 points while IsClosable is true, so only the
    // explicit close finishes the lasso, whatever the point count.
    QVERIFY(!prototype->HasEnoughPoints());
    QVERIFY(prototype->IsClosable());
    prototype->ClosePolygon();
    // Finishing stores one closed lasso in m_listAllObj and hands back the prototype empty,
    // unclosed and with count zero, ready for the next drag.
    store.FinishCurObj();
    QCOMPARE(store.m_listAllObj.size(), 1);
    auto* lasso = static_cast<CLPolygon2*>(store.m_listAllObj.first());
    // 50 points minus the anchor leave 49 vertices; the first stored object gets sequence number
    // 1.
    QCOMPARE(lasso->m_nFinalCount, 49);
    QVERIFY(lasso->m_bClosed);
    QCOMPARE(lasso->sequenceNumber, 1);
    QCOMPARE(lasso->m_listValues.size(), 2);
    QVERIFY(prototype->m_vecPoints.isEmpty());
    QVERIFY(!prototype->m_bClosed);
    QCOMPARE(prototype->m_nFinalCount, 0);

    // Three points enclose nothing: not closable.
    for (int i = 0; i < 3; ++i)
        prototype->AddPoint(QPointF(i, i * i));
    // Three points leave two vertices once the last becomes the anchor, so nothing is enclosed;
    // the triangle row needed four.
    QVERIFY(!prototype->IsClosable());
    prototype->ClosePolygon();
    // ClosePolygon on a lasso that is not closable leaves it incomplete.
    QVERIFY(!prototype->CheckComplete());
}

void TestCLPolygon2::labelByMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("text");
    // Mode 0 shows name, sequence number, AR, value and unit; 1 drops the name, 2 also drops the
    // sequence number and 3 keeps value and unit; values print with two decimals, 1234.5 as
    // 1234.50.
    QTest::newRow("0") << 0 << "mm" << "Lasso2:AR=1234.50mm" + kSquared;
    QTest::newRow("1") << 1 << "mm" << "2:AR=1234.50mm" + kSquared;
    QTest::newRow("2") << 2 << "cm" << "AR=1234.50cm" + kSquared;
    QTest::newRow("3") << 3 << "pix" << "1234.50pix" + kSquared;
    // Any other mode: the unit alone.
    QTest::newRow("7") << 7 << "mm" << "mm" + kSquared;
}

void TestCLPolygon2::labelByMode()
{
    QFETCH(int, mode);
    QFETCH(QString, unit);
    QFETCH(QString, text);
    CLPolygon2 lasso;
    // Language 1 sets the name to Lasso, the prefix that mode 0 shows.
    lasso.SetLanguage(1);
    lasso.sequenceNumber = 2;
    lasso.m_strSysUnit = unit;
    labelMode = mode;
    QCOMPARE(lasso.GetValueText(1234.5f, false), text);
    m_sys.reset();
    // With the measuring system destroyed the text is empty unless the second argument is true,
    // which still yields the full label.
    QCOMPARE(lasso.GetValueText(1234.5f, false), QString());
    QCOMPARE(lasso.GetValueText(1234.5f, true), text);
}

void TestCLPolygon2::namesByLanguage()
{
    CLPolygon2 lasso;
    QCOMPARE(lasso.objectType, int(TypeLasso));
    // The default name is AR; language 1 gives the English name, and languages 0 and 2 give the
    // same other name.
    QCOMPARE(lasso.m_strName, QStringLiteral("AR"));
    lasso.SetLanguage(1);
    QCOMPARE(lasso.m_strName, QStringLiteral("Lasso"));
    lasso.SetLanguage(0);
    QCOMPARE(lasso.m_strName, QString::fromUtf8("套索"));
    lasso.SetLanguage(2);
    QCOMPARE(lasso.m_strName, QString::fromUtf8("套索"));
}

void TestCLPolygon2::hitTests_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("index");
    // Square world (100, 100)-(300, 300), anchor (400, 400): widget square
    // (100, 780)-(300, 980), anchor (400, 680).
    QTest::newRow("vertex") << QPoint(302, 782) << 1 << 2;
    // (302, 782) is 2 px from widget (300, 780), which is world (300, 300), dragged point 2, hence
    // vertex kind 1 with index 2; (295, 900) lies 5 px left of the side at x = 300 and (200, 985)
    // lies 5 px below the closing edge at y = 980, so both are edge hits, kind 3.
    QTest::newRow("edge") << QPoint(295, 900) << 3 << -1;
    QTest::newRow("closing edge") << QPoint(200, 985) << 3 << -1;
    // The enclosed area is no hit: only edges, vertices and the label answer.
    QTest::newRow("inside") << QPoint(200, 880) << 0 << -1;
    QTest::newRow("label") << QPoint(420, 690) << 2 << 4;
    // Even exactly on the anchor the result is the label (kind 2, index 4, the anchor's place in
    // m_vecPoints), never a vertex handle.
    QTest::newRow("anchor is no handle") << QPoint(400, 680) << 2 << 4;
}

void TestCLPolygon2::hitTests()
{
    QFETCH(QPoint, at);
    QFETCH(int, kind);
    QFETCH(int, index);
    auto lasso = makeLasso({{100, 100}, {100, 300}, {300, 300}, {300, 100}, {400, 400}});
    lasso->sequenceNumber = 1;
    const ShapeHit hit = lasso->HitTest(at);
    QCOMPARE(hit.kind, kind);
    // The index is only checked for non-zero kinds.
    if (kind != 0)
        QCOMPARE(hit.index, index);
    // The label box is the painted box of the area text.
    const float rate = lasso->GetScaleRate();
    // The area is scaled by the rate twice because it is in square units, and fitRectInView places
    // the text size at the anchor's widget point (400, 680).
    const QRect box = fitRectInView(QPoint(400, 680),
                                    m_sys->LabelTextSize(lasso->GetValueText(lasso->m_listValues.at(1) * rate * rate, false)));
    int label = -1;
    // The box's bottom-right pixel still hits and the pixel to its right does not, so the label
    // hit box matches the painted box exactly.
    QCOMPARE(lasso->HitTestLabel(box.bottomRight(), label), 2);
    QCOMPARE(lasso->HitTestLabel(box.bottomRight() + QPoint(1, 0), label), 0);
}

void TestCLPolygon2::aLassoWithoutValuesShowsAndHitsNothing()
{
    // A one-press lasso, as the store would keep it without the overlay's check.
    CLPolygon2 lasso;
    lasso.AddPoint(QPointF(100, 100));
    lasso.ClosePolygon();
    lasso.CalcValues();
    // The single point becomes the anchor and leaves no vertex, so CalcValues yields neither
    // perimeter nor area.
    QVERIFY(lasso.m_listValues.isEmpty());
    // Widget (100, 980) is world (100, 100), the pressed point; without values neither the body
    // nor the label answers there.
    QCOMPARE(lasso.HitTestBody(QPoint(100, 980)), 0);
    int index = -1;
    QCOMPARE(lasso.HitTestLabel(QPoint(100, 980), index), 0);
    QList<QRect> rects;
    lasso.GetObjectRects(rects);
    // Without values the lasso reports no object rects to repaint.
    QVERIFY(rects.isEmpty());
    QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    lasso.DrawAllObject(&painter, true);
    painter.end();
    // The pixel stays fully transparent: neither outline nor label is drawn.
    QCOMPARE(image.pixel(100, 100), qRgba(0, 0, 0, 0));
}

void TestCLPolygon2::copyAndClear()
{
    auto lasso = makeLasso({{0, 0}, {30, 0}, {30, 40}, {0, 40}, {1, 1}});
    CLPolygon2 copy;
    // Copy assignment carries the closed flag, vertex count and values.
    copy = *lasso;
    QVERIFY(copy.m_bClosed);
    QCOMPARE(copy.m_nFinalCount, 4);
    QCOMPARE(copy.m_listValues, lasso->m_listValues);
    // ClearObject returns the copy to the open, empty state of a new lasso.
    copy.ClearObject();
    QVERIFY(!copy.m_bClosed);
    QCOMPARE(copy.m_nFinalCount, 0);
    QVERIFY(copy.m_vecPoints.isEmpty());
}

void TestCLPolygon2::fixedAnswersAndKeyPoints()
{
    auto lasso = makeLasso({{0, 0}, {30, 0}, {30, 40}, {0, 40}, {1, 1}});
    const QVector<QPointF> before = lasso->m_vecPoints;
    // Neither perimeter nor area can be typed in; both requests fail and leave the points
    // unchanged.
    QVERIFY(!lasso->ChangeObjValAtIndex(0, 10.0f));
    QVERIFY(!lasso->ChangeObjValAtIndex(1, 10.0f));
    QCOMPARE(lasso->m_vecPoints, before);
    // No data-row kind, and not -1 either, maps to a value index.
    for (int kind = -1; kind < kDataRowSize; ++kind)
        QCOMPARE(lasso->GetValueIndex(kind, 0), -1);
    QCOMPARE(lasso->GetValueKind(0), int(KindGirth));
    QCOMPARE(lasso->GetValueKind(1), int(KindArea));
    QCOMPARE(lasso->GetDrawKind(), 14);
    QList<QPointF> points, more;
    lasso->GetKeyPoints(points, more);
    // Key points are the four vertices in widget coordinates; the anchor (1, 1) is not among them.
    QCOMPARE(points, (QList<QPointF>{{0, 1080}, {30, 1080}, {30, 1040}, {0, 1040}}));
    lasso->m_fDisRate = 0.01f;
    QList<float> rows;
    // At 0.01 per pixel the 30 x 40 rectangle gives perimeter 140 * 0.01 = 1.4 and area 1200 *
    // 0.0001 = 0.12, in the KindGirth and KindArea slots of a row of kDataRowSize.
    lasso->AppendDataRows(rows);
    QCOMPARE(rows.size(), kDataRowSize);
    QVERIFY(std::fabs(rows.at(KindGirth) - 1.4f) < 1e-5f);
    QVERIFY(std::fabs(rows.at(KindArea) - 0.12f) < 1e-6f);
    // 10000 square pixels at 0.01 mm per pixel.
    labelMode = 3;
    // Mode 3 prints value and unit only: 10000 * 0.01 * 0.01 = 1 prints as 1.00.
    QCOMPARE(lasso->GetValueText(10000.0f * 0.01f * 0.01f, false), "1.00mm" + kSquared);
}

void TestCLPolygon2::rubberBandRepaintStaysNearTheNewPoint()
{
    // The overlay's paints while a long lasso is dragged.
    class Overlay : public QWidget
    {
    public:
        // Only the latest paint region is kept, so the test sees what a single AddPoint repaints.
        void paintEvent(QPaintEvent* event) override { painted = event->region(); }
        QRegion painted;
    };
    Overlay overlay;
    overlay.resize(1920, 1080);
    overlay.show();
    QVERIFY(QTest::qWaitForWindowExposed(&overlay));
    // The lasso's repaints reach this widget while it is set as the overlay.
    setOverlayWidget(&overlay);
    CLPolygon2 lasso;
    for (int i = 0; i < 400; ++i)
        lasso.AddPoint(QPointF(100 + 4 * i, 500 + 200 * std::sin(i * 0.05)));
    // Paints queued by those points are flushed first, so the cleared region below gathers only
    // the paint caused by the next point.
    QCoreApplication::processEvents();
    overlay.painted = QRegion();
    lasso.AddPoint(QPointF(1704, 684));
    // The paint event arrives later, so QTRY_VERIFY polls until it does.
    QTRY_VERIFY(!overlay.painted.isEmpty());
    // Old and new rubber band only, not the 400 segments before them.
    const QRect around = overlay.painted.boundingRect();
    // Under 60 x 80 px against a drawing about 1600 px wide, yet still holding both ends of the
    // new segment.
    QVERIFY2(around.width() < 60 && around.height() < 80,
             qPrintable(QStringLiteral("%1 x %2").arg(around.width()).arg(around.height())));
    QVERIFY(around.contains(worldToWidget(QPointF(1704, 684))));
    QVERIFY(around.contains(worldToWidget(lasso.m_vecPoints.at(399))));

    // Closing repaints nothing through the rubber band; the store repaints the
    // finished outline.
    overlay.painted = QRegion();
    // After closing no creating rects remain, so no rubber-band repaint is requested.
    lasso.ClosePolygon();
    QList<QRect> rects;
    lasso.GetCreatingRects(rects);
    QVERIFY(rects.isEmpty());
    // Cleared because overlay is a local that is destroyed when this test returns.
    setOverlayWidget(nullptr);
}

void TestCLPolygon2::paintsOutlineAndLabel()
{
    auto lasso = makeLasso({{100, 100}, {100, 300}, {300, 300}, {300, 100}, {400, 400}});
    lasso->sequenceNumber = 1;
    lasso->m_colorText = Qt::blue;
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // The checks expect the outline in this red pen and the label in the blue of m_colorText, so
    // blue pixels can only come from the text.
    painter.setPen(QPen(Qt::red, 1));
    QFont font(g_strLabelFontFamily);
    font.setPixelSize(22);
    painter.setFont(font);
    lasso->DrawAllObject(&painter, true);
    painter.end();
    const auto red = [&](QPoint p) { return qRed(image.pixel(p)) > 200 && qAlpha(image.pixel(p)) > 200; };
    // (100, 880) and (200, 780) are midpoints of the left side and the top of the widget square
    // (100, 780)-(300, 980).
    QVERIFY(red(QPoint(100, 880)));
    QVERIFY(red(QPoint(200, 780)));
    QVERIFY(red(QPoint(300, 880))); // the closing edge
    QVERIFY(!red(QPoint(350, 730))); // no line to the anchor
    // The middle of the square stays empty: the lasso is outlined, not filled.
    QVERIFY(!red(QPoint(200, 880)));
    // 40000 is the area of the 200 x 200 square, the value whose text box is searched.
    const QRect box = fitRectInView(QPoint(400, 680), lasso->UpdateLabelSize(lasso->GetValueText(40000.0f, false)));
    bool blue = false;
    // Any pixel with blue and no red inside the box shows the label text was drawn there.
    for (int y = box.top(); y <= box.bottom() && !blue; ++y)
        for (int x = box.left(); x <= box.right() && !blue; ++x)
            blue = qBlue(image.pixel(x, y)) > 0 && qRed(image.pixel(x, y)) == 0 && qAlpha(image.pixel(x, y)) > 0;
    QVERIFY(blue);
}

QTEST_MAIN(TestCLPolygon2)
#include "tst_clpolygon2.moc"
