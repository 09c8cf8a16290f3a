/*
 * Tests the angle measured between two lines given by four world clicks. Most tests build one
 * through makeAngle, which adds each click and checks for completion the way the store does, then
 * computes the values. The tests then read the vertex and angle, labels in each label mode, names
 * per language, refusal of parallel lines, refusal of typed values, hit tests, repaint rectangles,
 * key points, data rows and painting. The image and view are both 1920 x 1080, so a world point
 * (x, y) is the widget point (x, 1080 - y); for example, world (300, 500) becomes widget (300,
 * 580).
 */
#include "CCLObjectContainer.h"
#include "CLAngle.h"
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

// An angle of two lines by four world clicks, completed as the store completes it.
std::unique_ptr<CLAngle> makeAngle(QPointF a0, QPointF a1, QPointF b0, QPointF b1)
{
    // CheckComplete runs after every click. After the fourth click the shape holds five points:
    // the last is the label anchor and starts at the fourth click.
    auto angle = std::make_unique<CLAngle>();
    for (const QPointF& p : {a0, a1, b0, b1}) {
        angle->AddPoint(p);
        angle->CheckComplete();
    }
    angle->CalcValues();
    return angle;
}

// The degree sign is appended to every angle value in the expected labels.
const QString kDeg = QString(QChar(0x00B0));

} // namespace

class TestCLAngle : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void angleBetweenTheClickDirections_data();
    void angleBetweenTheClickDirections();
    void labelByMode_data();
    void labelByMode();
    void valueTextIgnoresTheMode();
    void namesByLanguage();
    void parallelLinesAreRefused();
    void nothingCanBeTyped();
    void hitTests_data();
    void hitTests();
    void repaintRectangles();
    void keyPointsAndDataRow();
    void paintsLinesRaysSectorAndLabel();

private:
    // Each test gets a new data folder and an active measuring system, so shapes format their text
    // against a live system.
    std::unique_ptr<TestDataFolder> m_folder;
    std::unique_ptr<TQMeasureSys> m_sys;
};

// The measuring system must be active, and the sizes set, before any shape turns world points into
// widget points.
void TestCLAngle::init()
{
    m_folder = std::make_unique<TestDataFolder>();
    m_sys = std::make_unique<TQMeasureSys>();
    m_sys->m_bActive = true;
    setMeasureImageSize(1920, 1080);
    setMeasureViewSize(1920, 1080);
    labelMode = 0;
}

void TestCLAngle::cleanup()
{
    m_sys.reset();
    m_folder.reset();
    // labelMode is a global shared by all tests, so it is put back to mode 0 here.
    labelMode = 0;
}

// Each row gives the calculated vertex and the angle A between the click directions a0 to a1 and
// b0 to b1.
void TestCLAngle::angleBetweenTheClickDirections_data()
{
    QTest::addColumn<QPointF>("a0");
    QTest::addColumn<QPointF>("a1");
    QTest::addColumn<QPointF>("b0");
    QTest::addColumn<QPointF>("b1");
    QTest::addColumn<QPointF>("vertex");
    QTest::addColumn<double>("a");
    QTest::newRow("perpendicular") << QPointF(100, 100) << QPointF(300, 100) << QPointF(200, 0) << QPointF(200, 300)
                                   << QPointF(200, 100) << 90.0;
    QTest::newRow("45") << QPointF(0, 0) << QPointF(10, 0) << QPointF(0, 0) << QPointF(10, 10) << QPointF(0, 0)
                        << 45.0;
    QTest::newRow("line 2 clicked backwards") << QPointF(0, 0) << QPointF(10, 0) << QPointF(10, 10) << QPointF(0, 0)
                                              << QPointF(0, 0) << 135.0;
    QTest::newRow("60, vertex outside the picture") << QPointF(-500, 100) << QPointF(-400, 100) << QPointF(-500, 200)
                                                    << QPointF(-400, 200 + 100 * std::sqrt(3.0))
                                                    << QPointF(-557.735, 100) << 60.0;
    // More than 1000 line lengths behind line 1's first click, its direction turns.
    QTest::newRow("vertex far behind a line") << QPointF(2000, 0) << QPointF(2001, 0) << QPointF(0, 0)
                                              << QPointF(10, 10) << QPointF(0, 0) << 135.0;
    // Coincident clicks count as a vertical line; its direction is towards the vertex.
    QTest::newRow("line 1 of one point") << QPointF(5, 5) << QPointF(5, 5) << QPointF(0, 0) << QPointF(10, 0)
                                         << QPointF(5, 0) << 90.0;
}

void TestCLAngle::angleBetweenTheClickDirections()
{
    QFETCH(QPointF, a0);
    QFETCH(QPointF, a1);
    QFETCH(QPointF, b0);
    QFETCH(QPointF, b1);
    QFETCH(QPointF, vertex);
    QFETCH(double, a);
    auto angle = makeAngle(a0, a1, b0, b1);
    // The calculated points are the vertex, then each line's first click.
    QCOMPARE(angle->m_vecPoints.size(), 5);
    QCOMPARE(angle->m_vecPoints.at(4), b1);
    QCOMPARE(angle->m_vecCalcPoints.size(), 3);
    QVERIFY2(std::fabs(angle->m_vecCalcPoints.at(0).x() - vertex.x()) < 0.01
                 && std::fabs(angle->m_vecCalcPoints.at(0).y() - vertex.y()) < 0.01,
             qPrintable(QStringLiteral("%1, %2").arg(angle->m_vecCalcPoints.at(0).x()).arg(angle->m_vecCalcPoints.at(0).y())));
    QCOMPARE(angle->m_vecCalcPoints.at(1), a0);
    QCOMPARE(angle->m_vecCalcPoints.at(2), b0);
    QCOMPARE(angle->m_listValues.size(), 1);
    QVERIFY2(std::fabs(angle->m_listValues.first() - a) < 1e-3, qPrintable(QString::number(angle->m_listValues.first())));
    // B is its supplement, in float from the stored A.
    labelMode = 3;
    // In mode 3 the label is "A°\nB°"; chopped(1) strips the degree sign before the two lines are
    // summed.
    const QStringList lines = angle->GetAngleLabel(angle->m_listValues.first()).split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(0).chopped(1).toDouble() + lines.at(1).chopped(1).toDouble(), 180.0);
}

// Each mode from 0 to 3 drops one more part of the prefix; modes outside that range give no label.
void TestCLAngle::labelByMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << QStringLiteral("Angle3:A=60.00%1\nB=120.00%1").arg(kDeg);
    QTest::newRow("1") << 1 << QStringLiteral("3:A=60.00%1\nB=120.00%1").arg(kDeg);
    QTest::newRow("2") << 2 << QStringLiteral("A=60.00%1\nB=120.00%1").arg(kDeg);
    QTest::newRow("3") << 3 << QStringLiteral("60.00%1\n120.00%1").arg(kDeg);
    QTest::newRow("4") << 4 << QString();
    QTest::newRow("-2") << -2 << QString();
}

void TestCLAngle::labelByMode()
{
    QFETCH(int, mode);
    QFETCH(QString, text);
    CLAngle angle;
    angle.SetLanguage(1);
    angle.sequenceNumber = 3;
    // The unit is set on purpose, to show that the label ignores it.
    angle.m_strSysUnit = QStringLiteral("um"); // angles carry no unit
    labelMode = mode;
    QCOMPARE(angle.GetAngleLabel(60.0f), text);
}

void TestCLAngle::valueTextIgnoresTheMode()
{
    CLAngle angle;
    angle.SetLanguage(1);
    angle.sequenceNumber = 3;
    for (int mode : {0, 3, 9}) {
        labelMode = mode;
        QCOMPARE(angle.GetValueText(60.0f, false), QStringLiteral("Angle:A=60.00") + kDeg);
    }
    // Once the measuring system is gone, the text is empty unless the second argument is true.
    // With it true, a NaN value is shown as 0.00.
    m_sys.reset();
    QCOMPARE(angle.GetValueText(60.0f, false), QString());
    QCOMPARE(angle.GetValueText(std::nanf(""), true), QStringLiteral("Angle:A=0.00") + kDeg);
}

void TestCLAngle::namesByLanguage()
{
    CLAngle angle;
    // Before any SetLanguage call the name is "A". Languages 0 and 2 give the same name.
    QCOMPARE(angle.objectType, int(TypeAngle));
    QCOMPARE(angle.m_strName, QStringLiteral("A"));
    QCOMPARE(angle.GetDrawKind(), 3);
    angle.SetLanguage(0);
    QCOMPARE(angle.m_strName, QString::fromUtf8("角"));
    angle.SetLanguage(1);
    QCOMPARE(angle.m_strName, QStringLiteral("Angle"));
    angle.SetLanguage(2);
    QCOMPARE(angle.m_strName, QString::fromUtf8("角"));
}

void TestCLAngle::parallelLinesAreRefused()
{
    CCLObjectContainer store;
    // Clicks go through the store here, so a refused click can be seen in its draw state and its
    // prototype.
    store.SetCurObjType(TypeAngle);
    const CCLBaseObject* prototype = store.m_pCurObj;
    for (const QPointF& p : {QPointF(0, 0), QPointF(100, 50), QPointF(0, 100)})
        store.CurObjAddPoint(p);
    // Parallel to line 1: the fourth click waits.
    store.CurObjAddPoint(QPointF(100, 150));
    QCOMPARE(store.m_nDrawState, -1);
    QCOMPARE(prototype->m_vecPoints.size(), 3);
    store.CurObjAddPoint(QPointF(100, 100));
    QCOMPARE(store.m_listAllObj.size(), 1);
    CCLBaseObject* angle = store.m_listAllObj.first();
    const QVector<QPointF> before = angle->m_vecPoints;
    const float a = angle->m_listValues.first();
    // A drag that would make the lines parallel is refused; the label goes anywhere.
    QVERIFY(!angle->MovePoint(QPointF(100, 150), 3));
    QCOMPARE(angle->m_vecPoints, before);
    QCOMPARE(angle->m_listValues.first(), a);
    // Index 4 is the label anchor; indices 5 and -1 are outside the five points.
    QVERIFY(angle->CanMovePoint(QPointF(100, 150), 4));
    QVERIFY(!angle->CanMovePoint(QPointF(1, 1), 5));
    QVERIFY(!angle->CanMovePoint(QPointF(1, 1), -1));
    QVERIFY(angle->MovePoint(QPointF(100, 0), 3));
    QVERIFY(angle->m_listValues.first() != a);
    // Both lines upright: parallel too.
    CLAngle upright;
    for (const QPointF& p : {QPointF(0, 0), QPointF(0, 100), QPointF(50, 0)})
        upright.AddPoint(p);
    QVERIFY(!upright.CanAddPoint(QPointF(50, 100)));
    QVERIFY(upright.CanAddPoint(QPointF(60, 100)));
}

void TestCLAngle::nothingCanBeTyped()
{
    auto angle = makeAngle(QPointF(0, 0), QPointF(10, 0), QPointF(0, 0), QPointF(10, 10));
    const QVector<QPointF> before = angle->m_vecPoints;
    // Each index is refused, so typing can never move the points.
    for (int index : {-1, 0, 1})
        QVERIFY(!angle->ChangeObjValAtIndex(index, 30.0f));
    QCOMPARE(angle->m_vecPoints, before);
    // The loop starts at -1, so an invalid kind is also checked, as well as every real column.
    for (int kind = -1; kind < kDataRowSize; ++kind)
        QCOMPARE(angle->GetValueIndex(kind, 0), -1);
    QCOMPARE(angle->GetValueKind(0), int(KindAngle));
    QCOMPARE(angle->GetValueKind(1), -1);
    QCOMPARE(angle->GetValuesPerItem(), 1);
}

// Kind 1 is a click point with its index, kind 3 a line, kind 2 the label at anchor index 4, and 0
// a miss.
void TestCLAngle::hitTests_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("index");
    // Line 1 world (300, 500)-(500, 500), line 2 (600, 600)-(600, 800): vertex
    // (600, 500). Widget: line 1 on row 580, line 2 on column 600, vertex (600, 580).
    QTest::newRow("first click") << QPoint(302, 578) << 1 << 0;
    QTest::newRow("fourth click") << QPoint(600, 282) << 1 << 3;
    QTest::newRow("line 1") << QPoint(400, 585) << 3 << -1;
    QTest::newRow("ray to line 1") << QPoint(550, 575) << 3 << -1;
    QTest::newRow("ray to line 2") << QPoint(605, 530) << 3 << -1;
    // Row 580 to the right of the vertex is not drawn, so a click there misses.
    QTest::newRow("beyond the vertex") << QPoint(650, 580) << 0 << -1;
    QTest::newRow("label") << QPoint(640, 300) << 2 << 4;
    QTest::newRow("inside the angle") << QPoint(450, 400) << 0 << -1;
}

void TestCLAngle::hitTests()
{
    QFETCH(QPoint, at);
    QFETCH(int, kind);
    QFETCH(int, index);
    auto angle = makeAngle(QPointF(300, 500), QPointF(500, 500), QPointF(600, 600), QPointF(600, 800));
    angle->sequenceNumber = 1;
    const ShapeHit hit = angle->HitTest(at);
    QCOMPARE(hit.kind, kind);
    // The index is only checked when something was hit.
    if (kind != 0)
        QCOMPARE(hit.index, index);
}

void TestCLAngle::repaintRectangles()
{
    auto angle = makeAngle(QPointF(300, 500), QPointF(500, 500), QPointF(600, 600), QPointF(600, 800));
    angle->sequenceNumber = 1;
    // QCOMPARE on lists also checks order: the two rays to the vertex, the two clicked segments, a
    // 10-pixel box at the vertex, then the label box at the fourth click.
    QList<QRect> rects;
    angle->GetObjectRects(rects);
    const QPoint w0(300, 580), w1(500, 580), w2(600, 480), w3(600, 280), wv(600, 580);
    QList<QRect> expected;
    addSegmentRects(w0, wv, expected);
    addSegmentRects(w2, wv, expected);
    addSegmentRects(w0, w1, expected);
    addSegmentRects(w2, w3, expected);
    addPointRect(wv, 10, expected);
    expected.append(fitRectInView(w3, m_sys->LabelTextSize(angle->GetAngleLabel(90.0f))));
    QCOMPARE(rects, expected);

    // While drawing the second line the guides reach 1000 px beyond the clicks.
    CLAngle drawing;
    for (const QPointF& p : {QPointF(300, 500), QPointF(500, 500), QPointF(600, 600)})
        drawing.AddPoint(p);
    drawing.MoveCursorPoint(QPointF(600, 800));
    rects.clear();
    drawing.GetCreatingRects(rects);
    const auto covers = [&](QPoint p) {
        for (const QRect& r : qAsConst(rects))
            if (r.contains(p))
                return true;
        return false;
    };
    QVERIFY(covers(QPoint(1400, 580)));                 // line 1's guide
    QVERIFY(covers(QPoint(600, 1000)));                 // line 2's guide
    QVERIFY(covers(QPoint(650, 300)));                  // the preview label at the cursor
    // The cursor now lies next to the third click, so the rectangles still cover that click's
    // widget point (600, 480). The preview label box near (650, 300) is gone.
    drawing.MoveCursorPoint(QPointF(602, 598));
    rects.clear();
    drawing.GetCreatingRects(rects);
    QVERIFY(covers(QPoint(600, 480)));
    QVERIFY(!covers(QPoint(650, 300)));
}

void TestCLAngle::keyPointsAndDataRow()
{
    auto angle = makeAngle(QPointF(300, 500), QPointF(500, 500), QPointF(600, 600), QPointF(600, 800));
    QList<QPointF> points, more;
    angle->GetKeyPoints(points, more);
    // Only the four clicks are key points, turned into widget coordinates; the label anchor is
    // left out.
    QCOMPARE(points, (QList<QPointF>{{300, 580}, {500, 580}, {600, 480}, {600, 280}}));
    QVERIFY(more.isEmpty());
    // A scale rate and a unit are set so the row can show that the angle is not scaled by them.
    angle->m_fDisRate = 5.0f;
    angle->m_strSysUnit = QStringLiteral("um");
    QList<float> rows;
    angle->AppendDataRows(rows);
    // The row has one slot per value kind. Slots for other kinds, such as length, stay at zero.
    QCOMPARE(rows.size(), kDataRowSize);
    QCOMPARE(rows.at(KindAngle), 90.0f); // unscaled
    QCOMPARE(rows.at(KindLength), 0.0f);
}

void TestCLAngle::paintsLinesRaysSectorAndLabel()
{
    auto angle = makeAngle(QPointF(300, 500), QPointF(500, 500), QPointF(600, 600), QPointF(600, 800));
    angle->sequenceNumber = 1;
    angle->m_colorText = Qt::blue;
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Lines are drawn with the painter's red pen, and the label in the shape's blue text colour,
    // so the pixels show which is which.
    painter.setPen(QPen(Qt::red, 1));
    QFont font(g_strLabelFontFamily);
    font.setPixelSize(22);
    painter.setFont(font);
    angle->DrawAllObject(&painter, true);
    painter.end();
    const auto red = [&](QPoint p) { return qRed(image.pixel(p)) > 200 && qAlpha(image.pixel(p)) > 200; };
    QVERIFY(red(QPoint(400, 580)));  // line 1
    QVERIFY(red(QPoint(550, 580)));  // ray to line 1
    QVERIFY(red(QPoint(600, 530)));  // ray to line 2
    // The sector starts at line 1's click direction (right) and turns
    // through A counter-clockwise, radius 10.
    QVERIFY(red(QPoint(604, 576)));
    // (604, 584) lies below the vertex and (596, 584) down-left of it, outside the sector. (615,
    // 565) is about 21 px from the vertex, beyond the radius.
    QVERIFY(!red(QPoint(604, 584)));
    QVERIFY(!red(QPoint(596, 584)));
    QVERIFY(!red(QPoint(615, 565)));
    // The label box is sized and fitted at the fourth click in the same way the shape places it.
    // Any pure-blue pixel inside the box shows that the label text was drawn.
    const QRect box = fitRectInView(QPoint(600, 280), angle->UpdateLabelSize(angle->GetAngleLabel(90.0f)));
    bool blue = false;
    for (int y = box.top(); y <= box.bottom() && !blue; ++y)
        for (int x = box.left(); x <= box.right() && !blue; ++x)
            blue = qBlue(image.pixel(x, y)) > 0 && qRed(image.pixel(x, y)) == 0 && qAlpha(image.pixel(x, y)) > 0;
    QVERIFY(blue);
}

QTEST_MAIN(TestCLAngle)
#include "tst_clangle.moc"
