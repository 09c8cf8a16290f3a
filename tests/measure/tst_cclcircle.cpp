/*
 * Exercises CCLCircle, the three-click circle: its geometry and values, its label text under each
 * label mode and INI setting, its names by language, its refusal of degenerate clicks and drags,
 * typed radius changes, hit testing, repaint rectangles, data rows and painting. makeCircle
 * follows the store by calling CheckComplete after each click and then CalcValues. That leaves
 * three clicks plus a label anchor, the centre in m_vecCalcPoints, and radius, girth and area in
 * m_listValues. init creates the data folder, reloads label settings and then creates the facade.
 * cleanup tears these down in reverse, resets the global labelMode and reloads the settings again.
 */
#include "CCLCircle.h"
#include "CCLObjectContainer.h"
#include "MeasureGeometry.h"
#include "MeasureModule.h"
#include "TQMeasureSys.h"
#include "TestDataFolder.h"

#include <QImage>
#include <QPainter>
#include <QSettings>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

constexpr double kPi = 3.1415926535;

// A circle through three world points, completed as the store completes it.
std::unique_ptr<CCLCircle> makeCircle(QPointF a, QPointF b, QPointF c)
{
    auto circle = std::make_unique<CCLCircle>();
    // By the end the circle holds four points, the fourth a copy of the third click that serves as
    // the label anchor.
    for (const QPointF& p : {a, b, c}) {
        circle->AddPoint(p);
        circle->CheckComplete();
    }
    circle->CalcValues();
    return circle;
}

bool near(double a, double b, double tolerance = 1e-3)
{
    // The tolerance is relative above 1 and absolute below it. So near(0.0005, 0) passes at 1e-3,
    // while near(1000, 1002) fails because 2 exceeds 1.002.
    return std::fabs(a - b) <= tolerance * qMax(1.0, std::fabs(b));
}

} // namespace

class TestCCLCircle : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void valuesFromThreeClicks_data();
    void valuesFromThreeClicks();
    void labelByModeAndSettings_data();
    void labelByModeAndSettings();
    void labelSettingsAreReadOnlyWhenReloaded();
    void namesByLanguage_data();
    void namesByLanguage();
    void clicksThatDefineNoCircleWait();
    void dragsThatWouldFlattenTheCircleAreRefused();
    void typedRadius_data();
    void typedRadius();
    void typedRadiusOfAPointCircleStaysFinite();
    void hitTests_data();
    void hitTests();
    void repaintRectangles();
    void keyPointsAndDataRow();
    void paintsOutlineHandlesAndLabel();

private:
    void writeKeys(const QVariant& radius, const QVariant& diameter);

    std::unique_ptr<TestDataFolder> m_folder;
    std::unique_ptr<TQMeasureSys> m_sys;
};

void TestCCLCircle::init()
{
    m_folder = std::make_unique<TestDataFolder>();
    reloadMeasureLabelSettings();
    m_sys = std::make_unique<TQMeasureSys>();
    m_sys->m_bActive = true;
    setMeasureImageSize(1920, 1080);
    setMeasureViewSize(1920, 1080);
    labelMode = 0;
}

void TestCCLCircle::cleanup()
{
    m_sys.reset();
    m_folder.reset();
    labelMode = 0;
    reloadMeasureLabelSettings();
}

void TestCCLCircle::writeKeys(const QVariant& radius, const QVariant& diameter)
{
    QSettings ini(QStringLiteral("./INI/MeasureData.ini"), QSettings::IniFormat);
    // An invalid QVariant leaves the key out of the file rather than writing it as empty, which is
    // how the label tests model a missing key.
    if (radius.isValid())
        ini.setValue(QStringLiteral("Circle/R"), radius);
    if (diameter.isValid())
        ini.setValue(QStringLiteral("Circle/D"), diameter);
    // sync flushes the file before reloadMeasureLabelSettings reads it.
    ini.sync();
    reloadMeasureLabelSettings();
}

void TestCCLCircle::valuesFromThreeClicks_data()
{
    QTest::addColumn<QPointF>("a");
    QTest::addColumn<QPointF>("b");
    QTest::addColumn<QPointF>("c");
    QTest::addColumn<QPointF>("centre");
    QTest::addColumn<double>("radius");
    QTest::newRow("about the origin") << QPointF(0, 10) << QPointF(10, 0) << QPointF(0, -10) << QPointF(0, 0) << 10.0;
    QTest::newRow("ring of the specimen") << QPointF(760, 540) << QPointF(960, 740) << QPointF(1160, 540)
                                          << QPointF(960, 540) << 200.0;
    // Three clicks span only 20 px of arc on a radius-100 circle about (300, 300); for example, y
    // 399.4987 is 300 + sqrt(10000 - 100). The centre and radius must still come out within 2e-3
    // despite the narrow spread.
    QTest::newRow("clicks bunched on one side") << QPointF(300, 400) << QPointF(310, 399.4987)
                                                << QPointF(320, 397.9796) << QPointF(300, 300) << 100.0;
}

void TestCCLCircle::valuesFromThreeClicks()
{
    QFETCH(QPointF, a);
    QFETCH(QPointF, b);
    QFETCH(QPointF, c);
    QFETCH(QPointF, centre);
    QFETCH(double, radius);
    auto circle = makeCircle(a, b, c);
    // Completion adds the anchor as a fourth point and stores exactly one computed point, the
    // centre.
    QCOMPARE(circle->m_vecPoints.size(), 4);
    QCOMPARE(circle->m_vecPoints.at(3), c); // the label anchor sits at the third click
    QCOMPARE(circle->m_vecCalcPoints.size(), 1);
    QVERIFY2(near(circle->m_vecCalcPoints.first().x(), centre.x(), 2e-3)
                 && near(circle->m_vecCalcPoints.first().y(), centre.y(), 2e-3),
             qPrintable(QStringLiteral("centre %1, %2").arg(circle->m_vecCalcPoints.first().x())
                            .arg(circle->m_vecCalcPoints.first().y())));
    QCOMPARE(circle->m_listValues.size(), 3);
    const double r = circle->m_listValues.at(0);
    QVERIFY2(near(r, radius, 2e-3), qPrintable(QString::number(r)));
    // Girth and area are derived from the stored radius, so they match 2πr and πr² to 1e-6 even
    // where the radius itself is only within 2e-3.
    QVERIFY(near(circle->m_listValues.at(1), 2.0 * r * kPi, 1e-6));
    QVERIFY(near(circle->m_listValues.at(2), r * r * kPi, 1e-6));
    QCOMPARE(circle->GetValuesPerItem(), 3);
    QCOMPARE(circle->GetDrawKind(), 5);
    QCOMPARE(circle->GetValueKind(0), int(KindRadius));
    QCOMPARE(circle->GetValueKind(1), int(KindGirth));
    QCOMPARE(circle->GetValueKind(2), int(KindArea));
    // Only three kinds are stored. The diameter has no value index, and data rows derive it from
    // the radius.
    QCOMPARE(circle->GetValueKind(3), -1);
    QCOMPARE(circle->GetValueIndex(KindRadius, 0), 0);
    QCOMPARE(circle->GetValueIndex(KindDiameter, 0), -1);
    // The anchor does not count as a movable point here, although MovePointBy still accepts it.
    QVERIFY(!circle->IsMovablePoint(3));
    QVERIFY(circle->IsMovablePoint(2));
}

void TestCCLCircle::labelByModeAndSettings_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QVariant>("radiusKey");
    QTest::addColumn<QVariant>("diameterKey");
    QTest::addColumn<QString>("text");
    const QVariant missing;
    // Missing keys show both lines. Mode 0 prefixes name, sequence and colon; mode 1 only the
    // sequence; mode 2 only R= and D=; mode 3 shows bare values. The diameter is twice the given
    // 12.5.
    QTest::newRow("0, keys missing") << 0 << missing << missing << "Circle3:R=12.50mm\nD=25.00mm";
    QTest::newRow("1, both") << 1 << QVariant(true) << QVariant(true) << "3:R=12.50mm\nD=25.00mm";
    QTest::newRow("2, both") << 2 << QVariant(true) << QVariant(true) << "R=12.50mm\nD=25.00mm";
    QTest::newRow("3, both") << 3 << QVariant(true) << QVariant(true) << "12.50mm\n25.00mm";
    // The radius line keeps its line feed when the diameter is hidden, while a diameter-only label
    // has none.
    QTest::newRow("0, radius only") << 0 << QVariant(true) << QVariant(false) << "Circle3:R=12.50mm\n";
    QTest::newRow("3, radius only") << 3 << QVariant(true) << QVariant(false) << "12.50mm\n";
    QTest::newRow("0, diameter only") << 0 << QVariant(false) << QVariant(true) << "Circle3:D=25.00mm";
    QTest::newRow("1, diameter only") << 1 << QVariant(false) << QVariant(true) << "3:D=25.00mm";
    QTest::newRow("2, diameter only") << 2 << QVariant(false) << QVariant(true) << "D=25.00mm";
    QTest::newRow("3, diameter only") << 3 << QVariant(false) << QVariant(true) << "25.00mm";
    // Hiding both lines, or using any mode outside 0 to 3, gives an empty label.
    QTest::newRow("neither") << 0 << QVariant(false) << QVariant(false) << "";
    QTest::newRow("mode 4") << 4 << QVariant(true) << QVariant(true) << "";
    QTest::newRow("mode -1") << -1 << QVariant(true) << QVariant(true) << "";
    // Read as QSettings reads a boolean: any text but "false" and "0" is true.
    QTest::newRow("radius key not a boolean") << 0 << QVariant(QStringLiteral("maybe")) << QVariant(QStringLiteral("0"))
                                              << "Circle3:R=12.50mm\n";
    // Radius false and an empty diameter string hide both lines, so an empty value reads as false.
    QTest::newRow("diameter key empty") << 0 << QVariant(QStringLiteral("false")) << QVariant(QString())
                                        << "";
}

void TestCCLCircle::labelByModeAndSettings()
{
    QFETCH(int, mode);
    QFETCH(QVariant, radiusKey);
    QFETCH(QVariant, diameterKey);
    QFETCH(QString, text);
    writeKeys(radiusKey, diameterKey);
    CCLCircle circle;
    // Language 1 makes the name Circle, which mode 0 shows.
    circle.SetLanguage(1);
    circle.sequenceNumber = 3;
    labelMode = mode;
    QCOMPARE(circle.GetValueText(12.5f, false), text);
    // The force flag and the facade change nothing for a circle.
    m_sys.reset();
    QCOMPARE(circle.GetValueText(12.5f, true), text);
}

void TestCCLCircle::labelSettingsAreReadOnlyWhenReloaded()
{
    auto circle = makeCircle(QPointF(0, 10), QPointF(10, 0), QPointF(0, -10));
    circle->SetLanguage(1);
    circle->sequenceNumber = 1;
    const QString both = QStringLiteral("Circle1:R=10.00mm\nD=20.00mm");
    // Radius 10 gives R=10.00mm and a diameter of 20.00mm.
    QCOMPARE(circle->GetValueText(10.0f, false), both);
    QSettings ini(QStringLiteral("./INI/MeasureData.ini"), QSettings::IniFormat);
    ini.setValue(QStringLiteral("Circle/D"), false);
    ini.sync();
    // Not read at each label: the panel's refresh reloads them.
    QCOMPARE(circle->GetValueText(10.0f, false), both);
    QList<QRect> before;
    circle->GetObjectRects(before);
    // Only the reload picks up the new key, so the next label drops the diameter line.
    reloadMeasureLabelSettings();
    QCOMPARE(circle->GetValueText(10.0f, false), QStringLiteral("Circle1:R=10.00mm\n"));
    QList<QRect> after;
    circle->GetObjectRects(after);
    // The anchor at world (0, -10) appears at widget (0, 1090), because world y is flipped against
    // the 1080-high view.
    QCOMPARE(after.last(), fitRectInView(QPoint(0, 1090), m_sys->LabelTextSize(QStringLiteral("Circle1:R=10.00mm\n"))));
    // Still two lines high: the radius line ends with a line feed.
    QCOMPARE(after.last(), before.last());
}

void TestCCLCircle::namesByLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("name");
    QTest::newRow("simplified") << 0 << QString::fromUtf8("圆");
    QTest::newRow("english") << 1 << "Circle";
    QTest::newRow("traditional") << 2 << QString::fromUtf8("圓");
    // Any language other than 0 and 1 falls back to the traditional name.
    QTest::newRow("any other") << 7 << QString::fromUtf8("圓");
}

void TestCCLCircle::namesByLanguage()
{
    QFETCH(int, language);
    QFETCH(QString, name);
    CCLCircle circle;
    // Before SetLanguage is called, the name is R.
    QCOMPARE(circle.m_strName, QStringLiteral("R"));
    QCOMPARE(circle.objectType, int(TypeCircle));
    circle.SetLanguage(language);
    QCOMPARE(circle.m_strName, name);
    QCOMPARE(circle.m_nLanguage, language);
}

void TestCCLCircle::clicksThatDefineNoCircleWait()
{
    CCLObjectContainer store;
    store.SetCurObjType(TypeCircle);
    // m_pCurObj is the circle being drawn. It reaches m_listAllObj only once it is complete.
    CCLBaseObject* prototype = store.m_pCurObj;
    store.CurObjAddPoint(QPointF(100, 100));
    // A second click on the first could never be completed.
    store.CurObjAddPoint(QPointF(100, 100));
    // m_nDrawState -1 marks drawing still in progress. The repeated click is dropped, leaving one
    // point.
    QCOMPARE(store.m_nDrawState, -1);
    QCOMPARE(prototype->m_vecPoints.size(), 1);
    store.CurObjAddPoint(QPointF(200, 100));
    QCOMPARE(prototype->m_vecPoints.size(), 2);
    // A third click on their line, or on either of them, waits.
    for (const QPointF& p : {QPointF(300, 100), QPointF(150, 100), QPointF(100, 100), QPointF(200, 100)}) {
        store.CurObjAddPoint(p);
        QCOMPARE(store.m_nDrawState, -1);
        QCOMPARE(prototype->m_vecPoints.size(), 2);
        // No completed object is stored while the third click is refused.
        QVERIFY(store.m_listAllObj.isEmpty());
    }
    // The rubber band does not follow onto the line either.
    store.CurObjMoveCursor(QPointF(150, 200));
    // (400, 100) lies on the line through both clicks, so the cursor stays at (150, 200).
    store.CurObjMoveCursor(QPointF(400, 100));
    QCOMPARE(prototype->m_ptCursor, QPointF(150, 200));
    store.CurObjAddPoint(QPointF(150, 150));
    // This click completes the circle: the state becomes 3 and the circle moves into m_listAllObj.
    // The points (100, 100), (200, 100) and (150, 150) give centre (150, 100) and radius 50.
    QCOMPARE(store.m_nDrawState, 3);
    QCOMPARE(store.m_listAllObj.size(), 1);
    const CCLBaseObject* circle = store.m_listAllObj.first();
    QCOMPARE(circle->m_vecCalcPoints.first(), QPointF(150, 100));
    QCOMPARE(circle->m_listValues.first(), 50.0f);
}

void TestCCLCircle::dragsThatWouldFlattenTheCircleAreRefused()
{
    auto circle = makeCircle(QPointF(0, 10), QPointF(10, 0), QPointF(0, -10));
    // Click 2 onto the line through clicks 1 and 3.
    QVERIFY(!circle->MovePoint(QPointF(0, 50), 1));
    // Moving click 2 onto click 1 is refused too. Neither refusal changes the point or the radius.
    QVERIFY(!circle->MovePoint(QPointF(0, 10), 1));
    QCOMPARE(circle->m_vecPoints.at(1), QPointF(10, 0));
    QCOMPARE(circle->m_listValues.first(), 10.0f);
    // (-10, 0) lies on the same circle, so the radius stays 10.
    QVERIFY(circle->MovePoint(QPointF(-10, 0), 1));
    QCOMPARE(circle->m_listValues.first(), 10.0f);
    // Through (0, 10), (-10, 0) and (0, -30): centre (10, -10).
    QVERIFY(circle->MovePoint(QPointF(0, -30), 2));
    // Every point lies sqrt(500) ≈ 22.36 from (10, -10).
    QVERIFY(near(circle->m_listValues.first(), std::sqrt(500.0)));
    // The label anchor goes anywhere, even onto the line.
    QVERIFY(circle->MovePointBy(QPointF(0, 100), QPointF(0, 0), 3));
    // CanMovePoint likewise allows the anchor at a point on the line.
    QVERIFY(circle->CanMovePoint(QPointF(0, 0), 3));
}

void TestCCLCircle::typedRadius_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<float>("pixels");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<float>("factor");
    // The clicks lie on a radius-100 circle about (500, 400). A typed radius of 200 px scales each
    // click from the centre by 2, so (400, 400) goes to (300, 400).
    QTest::newRow("twice") << 0 << 200.0f << true << 2.0f;
    QTest::newRow("a tenth") << 0 << 10.0f << true << 0.1f;
    // A radius that is too small, negative or non-finite is refused, as is any index other than
    // the radius. A refusal leaves every click and the radius unchanged.
    QTest::newRow("too small") << 0 << 0.00005f << false << 1.0f;
    QTest::newRow("negative") << 0 << -5.0f << false << 1.0f;
    QTest::newRow("not a number") << 0 << std::nanf("") << false << 1.0f;
    QTest::newRow("infinite") << 0 << float(INFINITY) << false << 1.0f;
    QTest::newRow("perimeter") << 1 << 200.0f << false << 1.0f;
    QTest::newRow("area") << 2 << 200.0f << false << 1.0f;
}

void TestCCLCircle::typedRadius()
{
    QFETCH(int, index);
    QFETCH(float, pixels);
    QFETCH(bool, accepted);
    QFETCH(float, factor);
    const QPointF centre(500, 400);
    const QPointF clicks[3] = {{400, 400}, {500, 500}, {600, 400}};
    auto circle = makeCircle(clicks[0], clicks[1], clicks[2]);
    QCOMPARE(circle->ChangeObjValAtIndex(index, pixels), accepted);
    for (int i = 0; i < 3; ++i) {
        const QPointF expected = centre + (clicks[i] - centre) * double(factor);
        QVERIFY(near(circle->m_vecPoints.at(i).x(), expected.x(), 1e-6));
        QVERIFY(near(circle->m_vecPoints.at(i).y(), expected.y(), 1e-6));
    }
    // The label anchor is not scaled.
    QCOMPARE(circle->m_vecPoints.at(3), clicks[2]); // the anchor stays
    QVERIFY(near(circle->m_listValues.first(), 100.0 * factor, 1e-4));

    CCLCircle incomplete;
    // With one click the circle is incomplete, and the typed radius is refused.
    incomplete.AddPoint(clicks[0]);
    QVERIFY(!incomplete.ChangeObjValAtIndex(0, 10.0f));
}

void TestCCLCircle::typedRadiusOfAPointCircleStaysFinite()
{
    // Only a circle built around the click rules can be this small.
    CCLCircle circle;
    // All four points coincide, so the radius is 0 and there is no direction from the centre to
    // scale along.
    circle.m_vecPoints = {QPointF(50, 60), QPointF(50, 60), QPointF(50, 60), QPointF(50, 60)};
    circle.CalcValues();
    QCOMPARE(circle.m_listValues.first(), 0.0f);
    QVERIFY(circle.ChangeObjValAtIndex(0, 25.0f));
    for (int i = 0; i < 3; ++i)
        QCOMPARE(circle.m_vecPoints.at(i), QPointF(75, 60));
    for (float v : qAsConst(circle.m_listValues))
        QVERIFY(std::isfinite(v));
    // The label text for the new radius must not show a NaN.
    QVERIFY(!circle.GetValueText(circle.m_listValues.first(), false).contains(QLatin1String("nan")));
}

void TestCCLCircle::hitTests_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("index");
    // Circle about world (500, 500), radius 100: widget centre (500, 580).
    QTest::newRow("first click") << QPoint(402, 582) << 1 << 0;
    // Click 2, world (500, 600), shows at widget (500, 480). A point 3 px above it still hits the
    // click.
    QTest::newRow("second click") << QPoint(500, 477) << 1 << 1;
    // (571, 509) is about 100.4 px from the widget centre, which is on the outline. It gives kind
    // 3 with no index.
    QTest::newRow("outline") << QPoint(571, 509) << 3 << -1;
    // 108 px from the centre still hits the outline, while 110 px does not, so the band reaches
    // past 8 px but not 10 px outside.
    QTest::newRow("8 px outside the outline") << QPoint(500, 688) << 3 << -1;
    QTest::newRow("10 px outside the outline") << QPoint(500, 690) << 0 << -1;
    // The centre is not a hit target.
    QTest::newRow("centre") << QPoint(500, 580) << 0 << -1;
    // The label starts at the third click, widget (600, 580). A point 40 px right and 10 px down
    // lands on the label, which is reported against the anchor, index 3.
    QTest::newRow("label") << QPoint(640, 590) << 2 << 3;
}

void TestCCLCircle::hitTests()
{
    QFETCH(QPoint, at);
    QFETCH(int, kind);
    QFETCH(int, index);
    auto circle = makeCircle(QPointF(400, 500), QPointF(500, 600), QPointF(600, 500));
    circle->sequenceNumber = 1;
    const ShapeHit hit = circle->HitTest(at);
    QCOMPARE(hit.kind, kind);
    // The index is compared only when something was hit.
    if (kind != 0)
        QCOMPARE(hit.index, index);
}

void TestCCLCircle::repaintRectangles()
{
    auto circle = makeCircle(QPointF(400, 500), QPointF(500, 600), QPointF(600, 500));
    circle->sequenceNumber = 1;
    QList<QRect> rects;
    circle->GetObjectRects(rects);
    QList<QRect> expected;
    // Expected order: the outline rectangles, then 30 px squares for the three clicks and the
    // centre, then the label box fitted into the view at the anchor.
    addCircleRects(QPoint(500, 580), 100, expected);
    for (const QPoint& p : {QPoint(400, 580), QPoint(500, 480), QPoint(600, 580), QPoint(500, 580)})
        addPointRect(p, 30, expected);
    expected.append(fitRectInView(QPoint(600, 580), m_sys->LabelTextSize(circle->GetValueText(100.0f, false))));
    QCOMPARE(rects, expected);

    // While drawing: with the cursor on a click only the handles.
    CCLCircle drawing;
    drawing.AddPoint(QPointF(400, 500));
    drawing.AddPoint(QPointF(500, 600));
    // The cursor is 3 px from click 2, so only three rectangles come back.
    drawing.MoveCursorPoint(QPointF(503, 597));
    rects.clear();
    drawing.GetCreatingRects(rects);
    QCOMPARE(rects.size(), 3);
    // With the cursor at a valid third point, the preview adds outline, centre and label
    // rectangles, nine in all, ending with the label box.
    drawing.MoveCursorPoint(QPointF(600, 500));
    rects.clear();
    drawing.GetCreatingRects(rects);
    QCOMPARE(rects.size(), 3 + 4 + 1 + 1);
    QCOMPARE(rects.last(), fitRectInView(QPoint(600, 580), m_sys->LabelTextSize(drawing.GetValueText(100.0f, false))));
}

void TestCCLCircle::keyPointsAndDataRow()
{
    auto circle = makeCircle(QPointF(400, 500), QPointF(500, 600), QPointF(600, 500));
    QList<QPointF> points, more;
    circle->GetKeyPoints(points, more);
    // Key points are in widget coordinates: the centre (500, 580), then the first click (400,
    // 580).
    QCOMPARE(points, (QList<QPointF>{{500, 580}, {400, 580}}));
    QVERIFY(more.isEmpty());

    // At 0.01 per pixel, the 100 px radius becomes 1, the diameter 2 and the girth 2π. The area
    // becomes π because it scales by 0.0001.
    circle->m_fDisRate = 0.01f;
    QList<float> rows;
    circle->AppendDataRows(rows);
    QCOMPARE(rows.size(), kDataRowSize);
    QVERIFY(near(rows.at(KindRadius), 1.0));
    QVERIFY(near(rows.at(KindDiameter), 2.0));
    QVERIFY(near(rows.at(KindGirth), 2.0 * kPi));
    QVERIFY(near(rows.at(KindArea), kPi));
    // Kinds the circle lacks stay 0.
    QCOMPARE(rows.at(KindLength), 0.0f);
}

void TestCCLCircle::paintsOutlineHandlesAndLabel()
{
    auto circle = makeCircle(QPointF(400, 500), QPointF(500, 600), QPointF(600, 500));
    circle->sequenceNumber = 1;
    circle->m_colorText = Qt::blue;
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::red, 1));
    // The label font at 22 px on a transparent image lets the test find painted pixels by their
    // alpha.
    QFont font(g_strLabelFontFamily);
    font.setPixelSize(22);
    painter.setFont(font);
    circle->DrawAllObject(&painter, true);
    painter.end();
    const auto opaque = [&](QPoint p) { return qAlpha(image.pixel(p)) > 0; };
    // This is the bottom of the outline, widget (500, 680), allowing one pixel either way for
    // rounding.
    QVERIFY(opaque(QPoint(500, 680)) || opaque(QPoint(500, 679)));
    // A point on the outline about 100 px up and left of the centre along the diagonal.
    QVERIFY(opaque(QPoint(429, 509)) || opaque(QPoint(430, 509)) || opaque(QPoint(429, 510)));
    QVERIFY(opaque(QPoint(500, 580))); // the centre handle
    // No radius line from the centre.
    QVERIFY(!opaque(QPoint(550, 580)));
    // The search box is built the same way as the repaint rectangle, from the anchor and the
    // measured label size.
    const QRect box = fitRectInView(QPoint(600, 580), circle->UpdateLabelSize(circle->GetValueText(100.0f, false)));
    bool blue = false;
    for (int y = box.top(); y <= box.bottom() && !blue; ++y) {
        for (int x = box.left(); x <= box.right() && !blue; ++x) {
            const QRgb px = image.pixel(x, y);
            // Blue with no red picks out text painted in m_colorText rather than the red pen.
            blue = qAlpha(px) > 0 && qBlue(px) > 0 && qRed(px) == 0;
        }
    }
    QVERIFY(blue);
}

QTEST_MAIN(TestCCLCircle)
#include "tst_cclcircle.moc"
