/*
 * Exercises CLArc, the arc measured from three clicks, by building arcs from world points and
 * checking their angle and radius, their label text in each labelMode, their names per language,
 * the clicks and drags they refuse, typed radii, hit testing, key points, the data row and
 * painting. init gives every slot a fresh test data folder and an active TQMeasureSys, fixes image
 * and view at 1920 by 1080 and sets the global labelMode to 0. cleanup destroys both and resets
 * labelMode, so no slot sees another's changes. makeArc completes an arc point by point, and near
 * compares within a tolerance relative to the expected value.
 */
#include "CCLObjectContainer.h"
#include "CLArc.h"
#include "MeasureGeometry.h"
#include "MeasureModule.h"
#include "TQMeasureSys.h"
#include "TestDataFolder.h"

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// Only ten decimals, but every comparison against a multiple of it allows at least 1e-5 relative
// error, far above the truncation.
constexpr double kPi = 3.1415926535;

// An arc through three world points, completed as the store completes it.
std::unique_ptr<CLArc> makeArc(QPointF a, QPointF b, QPointF c)
{
    auto arc = std::make_unique<CLArc>();
    // CheckComplete runs after each point rather than once at the end, as the store does;
    // angleAndRadius expects the finished arc to hold a fourth point copying the last one.
    for (const QPointF& p : {a, b, c}) {
        arc->AddPoint(p);
        arc->CheckComplete();
    }
    // CalcValues fills m_listValues with the angle in radians, then the radius.
    arc->CalcValues();
    return arc;
}

bool near(double a, double b, double tolerance = 1e-3)
{
    // The tolerance scale never drops below 1: for b = 100 and tolerance 2e-3 the allowed gap is
    // 0.2, for b = 0.2 it is 2e-3, and for b = 0 it stays 2e-3 absolute.
    return std::fabs(a - b) <= tolerance * qMax(1.0, std::fabs(b));
}

} // namespace

// Each private slot runs between init and cleanup; each _data slot supplies rows that QFETCH reads
// in the slot of the same name.
class TestCLArc : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void angleAndRadius_data();
    void angleAndRadius();
    void labelByMode_data();
    void labelByMode();
    void namesByLanguage();
    void collinearClicksWaitAndDragsAreRefused();
    void typedRadius_data();
    void typedRadius();
    void hitsOnlyItsOwnSide_data();
    void hitsOnlyItsOwnSide();
    void labelHitAndRectanglesUseTheUnscaledAngle();
    void keyPointsRunWithTheArc();
    void dataRowAndPainting();

private:
    // Lives only for one slot; labelByMode destroys m_sys part way through to see how label text
    // behaves without a measuring system.
    std::unique_ptr<TestDataFolder> m_folder;
    std::unique_ptr<TQMeasureSys> m_sys;
};

void TestCLArc::init()
{
    m_folder = std::make_unique<TestDataFolder>();
    m_sys = std::make_unique<TQMeasureSys>();
    m_sys->m_bActive = true;
    // The hit-test rows rely on this size: in them widget y is 1080 minus world y, so world
    // (570.71, 570.71) has its handle at about (571, 509).
    setMeasureImageSize(1920, 1080);
    setMeasureViewSize(1920, 1080);
    // labelMode is a global read by GetValueText, so each slot starts from mode 0, the full label.
    labelMode = 0;
}

void TestCLArc::cleanup()
{
    m_sys.reset();
    m_folder.reset();
    // Reset again because labelByMode leaves its last row's mode behind.
    labelMode = 0;
}

void TestCLArc::angleAndRadius_data()
{
    QTest::addColumn<QPointF>("start");
    QTest::addColumn<QPointF>("middle");
    QTest::addColumn<QPointF>("end");
    QTest::addColumn<double>("angle");
    QTest::addColumn<double>("radius");
    // Each row gives start, middle and end clicks with the expected angle and radius; quarter runs
    // on a radius 100 circle about the origin from 0 through 45 to 90 degrees.
    QTest::newRow("quarter") << QPointF(100, 0) << QPointF(70.71, 70.71) << QPointF(0, 100) << kPi / 2 << 100.0;
    // (0, 0), (50, 50) and (100, 0) lie on the radius 50 circle about (50, 0), and the middle
    // click makes them a half turn.
    QTest::newRow("half") << QPointF(0, 0) << QPointF(50, 50) << QPointF(100, 0) << kPi << 50.0;
    // Passing through (-100, 0) on the way from (100, 0) to (0, 100) forces the long way round:
    // three quarters of a turn, 3π/2, not π/2.
    QTest::newRow("the larger arc") << QPointF(100, 0) << QPointF(-100, 0) << QPointF(0, 100) << 3 * kPi / 2 << 100.0;
    // Points at angles 0, 0.1 and 0.2 on a radius 100 circle about (1000, 500): 1000 + 100·cos 0.1
    // gives 1099.5004 and 500 + 100·sin 0.1 gives 509.9833, so a small arc far from the origin
    // must still give 0.2.
    QTest::newRow("small arc far out") << QPointF(1100, 500) << QPointF(1099.5004, 509.9833)
                                       << QPointF(1098.0067, 519.8669) << 0.2 << 100.0;
}

void TestCLArc::angleAndRadius()
{
    QFETCH(QPointF, start);
    QFETCH(QPointF, middle);
    QFETCH(QPointF, end);
    QFETCH(double, angle);
    QFETCH(double, radius);
    auto arc = makeArc(start, middle, end);
    // The completed arc keeps four points, the fourth a copy of the end click, which HitTestLabel
    // later reports as index 3.
    QCOMPARE(arc->m_vecPoints.size(), 4);
    QCOMPARE(arc->m_vecPoints.at(3), end);
    QCOMPARE(arc->m_vecCalcPoints.size(), 1);
    QCOMPARE(arc->m_listValues.size(), 2);
    // The 2e-3 relative tolerance absorbs rounded middle clicks such as 70.71 for 100/√2.
    QVERIFY2(near(arc->m_listValues.at(0), angle, 2e-3), qPrintable(QString::number(arc->m_listValues.at(0))));
    QVERIFY2(near(arc->m_listValues.at(1), radius, 2e-3), qPrintable(QString::number(arc->m_listValues.at(1))));
    // Two values per arc: kind radian at index 0 and radius at index 1, with -1 for any index past
    // them.
    QCOMPARE(arc->GetValuesPerItem(), 2);
    QCOMPARE(arc->GetDrawKind(), 4);
    QCOMPARE(arc->GetValueKind(0), int(KindRadian));
    QCOMPARE(arc->GetValueKind(1), int(KindRadius));
    QCOMPARE(arc->GetValueKind(2), -1);
    // GetValueIndex answers 1 for radius but -1 for radian, so only the radius is found by kind.
    QCOMPARE(arc->GetValueIndex(KindRadius, 0), 1);
    QCOMPARE(arc->GetValueIndex(KindRadian, 0), -1);
}

void TestCLArc::labelByMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("text");
    // Mode 0 shows name, sequence number and value, and each higher mode drops one part; modes
    // outside 0 to 3 give no text. 1.5707963 prints as 1.57.
    QTest::newRow("0") << 0 << "Arc2:A=1.57";
    QTest::newRow("1") << 1 << "2:A=1.57";
    QTest::newRow("2") << 2 << "A=1.57";
    QTest::newRow("3") << 3 << "1.57";
    QTest::newRow("4") << 4 << "";
    QTest::newRow("-1") << -1 << "";
}

void TestCLArc::labelByMode()
{
    QFETCH(int, mode);
    QFETCH(QString, text);
    CLArc arc;
    arc.SetLanguage(1);
    arc.sequenceNumber = 2;
    // The unit is set, yet it appears in no expected text: an angle label carries none.
    arc.m_strSysUnit = QStringLiteral("um");
    labelMode = mode;
    QCOMPARE(arc.GetValueText(1.5707963f, false), text);
    // With the system gone, GetValueText with false returns an empty string, while true still
    // gives the mode's text.
    m_sys.reset();
    QCOMPARE(arc.GetValueText(1.5707963f, false), QString());
    QCOMPARE(arc.GetValueText(1.5707963f, true), text);
}

void TestCLArc::namesByLanguage()
{
    CLArc arc;
    QCOMPARE(arc.objectType, int(TypeArc));
    QCOMPARE(arc.m_strName, QStringLiteral("A"));
    // SetLanguage replaces m_strName: before any call the name is A, then 0 and 2 give the same
    // non-English name and 1 gives Arc.
    arc.SetLanguage(0);
    QCOMPARE(arc.m_strName, QString::fromUtf8("弧"));
    arc.SetLanguage(1);
    QCOMPARE(arc.m_strName, QStringLiteral("Arc"));
    arc.SetLanguage(2);
    QCOMPARE(arc.m_strName, QString::fromUtf8("弧"));
    // The language number is kept as given, even though 2 names the arc like 0.
    QCOMPARE(arc.m_nLanguage, 2);
}

void TestCLArc::collinearClicksWaitAndDragsAreRefused()
{
    // Clicks go through the container as in real drawing, so it decides which clicks reach the
    // arc.
    CCLObjectContainer store;
    store.SetCurObjType(TypeArc);
    // The arc under construction; its point count shows which clicks were kept.
    const CCLBaseObject* prototype = store.m_pCurObj;
    store.CurObjAddPoint(QPointF(0, 0));
    // A second click on the same spot leaves the draw state at -1.
    store.CurObjAddPoint(QPointF(0, 0));
    QCOMPARE(store.m_nDrawState, -1);
    store.CurObjAddPoint(QPointF(50, 50));
    // (100, 100) is collinear with (0, 0) and (50, 50), so no circle fits. The state stays -1 and
    // the prototype keeps only the first two distinct points.
    store.CurObjAddPoint(QPointF(100, 100));
    QCOMPARE(store.m_nDrawState, -1);
    QCOMPARE(prototype->m_vecPoints.size(), 2);
    // (100, 0) is off that line, so the arc completes and the container holds exactly one object.
    store.CurObjAddPoint(QPointF(100, 0));
    QCOMPARE(store.m_listAllObj.size(), 1);
    CCLBaseObject* arc = store.m_listAllObj.first();
    const QVector<QPointF> before = arc->m_vecPoints;
    // Dragging point 2 onto the line through points 0 and 1, or point 1 onto point 0, is refused
    // and leaves every point as it was.
    QVERIFY(!arc->MovePoint(QPointF(-50, -50), 2));
    QVERIFY(!arc->MovePoint(QPointF(0, 0), 1));
    QCOMPARE(arc->m_vecPoints, before);
    // A drag that keeps the three points off one line is accepted, and every recomputed value must
    // be finite.
    QVERIFY(arc->MovePoint(QPointF(50, 60), 1));
    for (float v : qAsConst(arc->m_listValues))
        QVERIFY(std::isfinite(v));
}

void TestCLArc::typedRadius_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<float>("pixels");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<double>("factor");
    // The clicked circle has radius 100, so typing 50 scales the clicks by 0.5 and typing 300
    // scales them by 3. Factor 1 in the refused rows means no point may move.
    QTest::newRow("half the radius") << 1 << 50.0f << true << 0.5;
    QTest::newRow("three times") << 1 << 300.0f << true << 3.0;
    QTest::newRow("the angle") << 0 << 1.0f << false << 1.0;
    // A radius this small, a NaN, the angle at index 0 and an index past the two values are all
    // refused.
    QTest::newRow("too small") << 1 << 0.00005f << false << 1.0;
    QTest::newRow("not a number") << 1 << std::nanf("") << false << 1.0;
    QTest::newRow("other index") << 2 << 10.0f << false << 1.0;
}

void TestCLArc::typedRadius()
{
    QFETCH(int, index);
    QFETCH(float, pixels);
    QFETCH(bool, accepted);
    QFETCH(double, factor);
    const QPointF centre(500, 500);
    const QPointF clicks[3] = {{600, 500}, {500, 600}, {400, 500}};
    auto arc = makeArc(clicks[0], clicks[1], clicks[2]);
    const float angle = arc->m_listValues.at(0);
    QCOMPARE(arc->ChangeObjValAtIndex(index, pixels), accepted);
    for (int i = 0; i < 3; ++i) {
        // Each click moves along its ray from the centre: for factor 0.5, (600, 500) goes to (550,
        // 500).
        const QPointF expected = centre + (clicks[i] - centre) * factor;
        QVERIFY(near(arc->m_vecPoints.at(i).x(), expected.x(), 1e-6));
        QVERIFY(near(arc->m_vecPoints.at(i).y(), expected.y(), 1e-6));
    }
    // The fourth point is not scaled; it stays on the original end click.
    QCOMPARE(arc->m_vecPoints.at(3), clicks[2]);
    // The angle survives a radius change; only the radius scales, to 100 times the factor.
    QVERIFY(near(arc->m_listValues.at(0), angle, 1e-5));
    QVERIFY(near(arc->m_listValues.at(1), 100.0 * factor, 1e-5));
}

void TestCLArc::hitsOnlyItsOwnSide_data()
{
    QTest::addColumn<QPointF>("start");
    QTest::addColumn<QPointF>("middle");
    QTest::addColumn<QPointF>("end");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("kind");
    // Circles about world (500, 500), radius 100: widget centre (500, 580).
    const QPointF right(600, 500), top(500, 600), left(400, 500);
    // At 45 degrees on the circle, so the quarter runs from right through here to top.
    const QPointF quarterMiddle(570.71, 570.71);
    // (594, 546) is world (594, 534), about 99.96 from the centre at roughly 20 degrees, inside
    // the quarter.
    QTest::newRow("quarter, on the arc") << right << quarterMiddle << top << QPoint(594, 546) << 3;
    QTest::newRow("quarter, handle") << right << quarterMiddle << top << QPoint(571, 509) << 1;
    // (406, 614) is world (406, 466): also about 100 from the centre, but at about 200 degrees, so
    // it lies on the circle yet outside the quarter and hits nothing.
    QTest::newRow("quarter, other arc") << right << quarterMiddle << top << QPoint(406, 614) << 0;
    // World (597, 480) lies about 99 from the centre, some 12 degrees below the right-hand start
    // and so outside the quarter.
    QTest::newRow("quarter, other arc near an end") << right << quarterMiddle << top << QPoint(597, 600) << 0;
    // The half runs from left through top to right; world (550, 587) is about 100 from the centre,
    // on it.
    QTest::newRow("half, on the arc") << left << top << right << QPoint(550, 493) << 3;
    // World (550, 413) mirrors the previous point below the centre, on the undrawn half.
    QTest::newRow("half, other half") << left << top << right << QPoint(550, 667) << 0;
    // World (500, 520) is 20 from the centre, well inside the circle; no handle is hit there.
    QTest::newRow("half, inside") << left << top << right << QPoint(500, 560) << 0;
    // Beside the end click's widget position (600, 580), where the label box is fitted.
    QTest::newRow("half, label") << left << top << right << QPoint(630, 590) << 2;
}

void TestCLArc::hitsOnlyItsOwnSide()
{
    QFETCH(QPointF, start);
    QFETCH(QPointF, middle);
    QFETCH(QPointF, end);
    QFETCH(QPoint, at);
    QFETCH(int, kind);
    auto arc = makeArc(start, middle, end);
    arc->sequenceNumber = 1;
    QCOMPARE(arc->HitTest(at).kind, kind);
}

void TestCLArc::labelHitAndRectanglesUseTheUnscaledAngle()
{
    auto arc = makeArc(QPointF(400, 500), QPointF(500, 600), QPointF(600, 500));
    arc->sequenceNumber = 1;
    // A distance rate of 1000 would scale lengths, yet the text still shows 3.14: the angle is
    // never scaled.
    arc->m_fDisRate = 1000.0f;
    const QString text = arc->GetValueText(arc->m_listValues.at(0), false);
    QCOMPARE(text, QStringLiteral("A1:A=3.14"));
    // The label box is fitted at the end click's widget position, using the system's label text
    // size.
    const QRect box = fitRectInView(QPoint(600, 580), m_sys->LabelTextSize(text));
    int index = -1;
    // bottomRight is the last pixel inside a QRect, so it still hits the label (kind 2) with index
    // 3; one pixel further down and right hits nothing.
    QCOMPARE(arc->HitTestLabel(box.bottomRight(), index), 2);
    QCOMPARE(index, 3);
    QCOMPARE(arc->HitTestLabel(box.bottomRight() + QPoint(1, 1), index), 0);
    QList<QRect> rects;
    // The rectangles come in a fixed order: the circle's rects about the widget centre with pixel
    // radius 100, a 30 pixel rect at the centre, then the label box. QCOMPARE on lists checks that
    // order.
    arc->GetObjectRects(rects);
    QList<QRect> expected;
    addCircleRects(QPoint(500, 580), 100, expected);
    addPointRect(QPoint(500, 580), 30, expected);
    expected.append(box);
    QCOMPARE(rects, expected);

    // An arc with no points still answers HitTestLabel, with 0.
    CLArc empty;
    QCOMPARE(empty.HitTestLabel(QPoint(0, 0), index), 0);
}

void TestCLArc::keyPointsRunWithTheArc()
{
    // The same quarter clicked from either end lists the ends in one order.
    const QList<QPointF> expected{{500, 580}, {500, 480}, {600, 580}};
    // Expected are the widget centre (500, 580), then world (500, 600) and world (600, 500) at
    // widget (500, 480) and (600, 580); both click orders must give this order.
    for (bool reversed : {false, true}) {
        auto arc = reversed ? makeArc(QPointF(500, 600), QPointF(570.71, 570.71), QPointF(600, 500))
                            : makeArc(QPointF(600, 500), QPointF(570.71, 570.71), QPointF(500, 600));
        QList<QPointF> points, more;
        arc->GetKeyPoints(points, more);
        QCOMPARE(points.size(), 3);
        for (int i = 0; i < 3; ++i)
            QVERIFY2(near(points.at(i).x(), expected.at(i).x(), 1e-4) && near(points.at(i).y(), expected.at(i).y(), 1e-4),
                     qPrintable(QStringLiteral("%1: %2, %3").arg(i).arg(points.at(i).x()).arg(points.at(i).y())));
        // An arc adds no secondary key points.
        QVERIFY(more.isEmpty());
    }
    // Rounding of the inscribed angle never leaves an arc without key points.
    QRandomGenerator random(16);
    for (int i = 0; i < 500; ++i) {
        // The centre can be anywhere in the picture, the radius runs from 5 to 805 and the start
        // angle is free.
        const QPointF c(random.bounded(1920), random.bounded(1080));
        const double r = 5 + random.bounded(800);
        // Spans run from 0.05 to just under 2π - 0.05, so no arc is nearly empty or a full circle;
        // the middle click sits at 37 percent of the span.
        const double a0 = random.bounded(2 * kPi), span = 0.05 + random.bounded(2 * kPi - 0.1);
        const auto on = [&](double t) { return c + QPointF(std::cos(t), std::sin(t)) * r; };
        auto arc = makeArc(on(a0), on(a0 + span * 0.37), on(a0 + span));
        QList<QPointF> points, more;
        arc->GetKeyPoints(points, more);
        QCOMPARE(points.size(), 3);
    }
}

void TestCLArc::dataRowAndPainting()
{
    auto arc = makeArc(QPointF(400, 500), QPointF(500, 600), QPointF(600, 500));
    // A rate of 0.1 turns radius 100 into 10, while the angle stays π.
    arc->m_fDisRate = 0.1f;
    QList<float> rows;
    arc->AppendDataRows(rows);
    // One row of kDataRowSize floats, each kind at its own index; kinds an arc does not measure,
    // such as the diameter, stay 0.
    QCOMPARE(rows.size(), kDataRowSize);
    QVERIFY(near(rows.at(KindRadian), kPi, 1e-5)); // unscaled
    QVERIFY(near(rows.at(KindRadius), 10.0, 1e-5));
    QCOMPARE(rows.at(KindDiameter), 0.0f);

    arc->sequenceNumber = 1;
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::red, 1));
    // The image starts transparent, so any pixel with alpha above 0 was painted by DrawAllObject.
    arc->DrawAllObject(&painter, true);
    painter.end();
    // Checks the 3 by 3 pixels around p, allowing the stroke to land one pixel off.
    const auto paintedNear = [&](QPoint p) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (qAlpha(image.pixel(p + QPoint(dx, dy))) > 0)
                    return true;
        return false;
    };
    QVERIFY(paintedNear(QPoint(500, 480)));  // the top of the upper half
    QVERIFY(!paintedNear(QPoint(500, 680))); // not the lower half
    QVERIFY(!paintedNear(QPoint(500, 580))); // no handle at the centre
}

QTEST_MAIN(TestCLArc)
#include "tst_clarc.moc"
