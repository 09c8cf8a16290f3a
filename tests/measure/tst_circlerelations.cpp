// The nine circle-relation shapes on their own: values, labels, typed values,
// key points, refused clicks and drags, hit tests, painting and repaint areas.
#include "CCLL2C.h"
#include "CCLL2CFarNear.h"
#include "CCLP2C.h"
#include "CCLP2CFarNear.h"
#include "CLC2C.h"
#include "CLC2CFarNear.h"
#include "MeasureGeometry.h"
#include "MeasureModule.h"
#include "ShapeFactory.h"
#include "TQMeasureSys.h"
#include "TestDataFolder.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

namespace {

using Points = QVector<QPointF>;

// The circle of radius 100 around (500, 500) through three of its points.
const Points kCircle{{600, 500}, {500, 600}, {400, 500}};

// Three clicks on the circle of radius r around c.
Points circleClicks(QPointF c, double r)
{
    // Points at 0, 90 and 180 degrees around c. For c = (300, 500) and r = 50 they are (350, 500),
    // (300, 550) and (250, 500); three distinct points that are not collinear fix exactly one
    // circle.
    return Points{{c.x() + r, c.y()}, {c.x(), c.y() + r}, {c.x() - r, c.y()}};
}

// Clicks as the store gives them: each offered to CanAddPoint first, then
// added and completion checked; the finished shape computes its values.
std::unique_ptr<CCLBaseObject> drawShape(int type, const Points& clicks)
{
    // createShape hands over a new shape, which unique_ptr owns from here.
    std::unique_ptr<CCLBaseObject> shape(createShape(type));
    for (const QPointF& p : clicks) {
        // A refused click yields null, so the callers' QVERIFY(shape) fails instead of testing a
        // half-built shape.
        if (!shape->CanAddPoint(p))
            return nullptr;
        shape->AddPoint(p);
        // CheckComplete runs after every click. The completing click appends the anchor, so a
        // finished shape holds one point more than its clicks.
        shape->CheckComplete();
    }
    // Values are computed once, after the last click.
    shape->CalcValues();
    return shape;
}

// The standard measurement of each type, as the worked examples give them.
Points example(int type)
{
    // Worked values. For the line types the circle has centre (500, 500) and radius 100, and the
    // line is x = 700. That gives 200 to the centre, 300 to the far edge and 100 to the near edge.
    switch (type) {
    case TypeL2C:
    case TypeL2CFar:
    case TypeL2CNear:
        return kCircle + Points{{700, 300}, {700, 900}};
    case TypeP2C:
    case TypeP2CFar:
    case TypeP2CNear:
        // The circle through (0, 0), (10, 0) and (0, 10) has centre (5, 5) and radius sqrt(50) ≈
        // 7.0711. P = (5, 20) lies 15 from the centre.
        return Points{{0, 0}, {10, 0}, {0, 10}, {5, 20}};
    case TypeC2C:
        // Equal radii of 50 with centres 200 apart.
        return circleClicks({300, 500}, 50) + circleClicks({500, 500}, 50);
    default:
        // Used by the circle near and far types: radii 50 and 30 with centres 200 apart. Near is
        // 200 - 50 - 30 = 120 and far is 200 + 50 + 30 = 280.
        return circleClicks({300, 500}, 50) + circleClicks({500, 500}, 30);
    }
}

bool isNear(QPointF a, QPointF b, double tolerance = 1e-3)
{
    // Each axis is checked on its own, so the tolerance is a square box, not a circle.
    return std::fabs(a.x() - b.x()) <= tolerance && std::fabs(a.y() - b.y()) <= tolerance;
}

bool samePoints(const QVector<QPointF>& actual, const Points& expected, double tolerance = 1e-3)
{
    // A different count fails at once rather than comparing a shorter prefix.
    if (actual.size() != expected.size())
        return false;
    for (int i = 0; i < actual.size(); ++i) {
        if (!isNear(actual.at(i), expected.at(i), tolerance))
            return false;
    }
    return true;
}

// Builds the text for failure messages, so a wrong point list shows its actual coordinates.
QString pointsText(const QVector<QPointF>& points)
{
    QStringList parts;
    for (const QPointF& p : points)
        parts << QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y());
    return parts.join(QStringLiteral(" "));
}

QPoint widgetOf(QPointF world)
{
    // The overlay flips y on the 1080-high picture, so world (500, 500) becomes overlay (500,
    // 580).
    return worldToWidget(world);
}

bool hasInk(const QImage& image, QPoint at, int radius = 1)
{
    // Looks at the (2 * radius + 1)^2 square around at. image.valid skips pixels off the picture,
    // so points near the border can be tested.
    for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
            const QPoint p = at + QPoint(dx, dy);
            if (image.valid(p) && qAlpha(image.pixel(p)) > 0)
                return true;
        }
    }
    return false;
}

// Records what the module asks to repaint.
class RepaintRecorder : public QWidget
{
public:
    // Union of every region Qt asked this widget to repaint, emptied by the test between steps.
    QRegion painted;

protected:
    void paintEvent(QPaintEvent* event) override { painted += event->region(); }
};

} // namespace

// Tests the nine circle-relation types in isolation, without the store: 4, 5 and 6 measure to a
// centre, and 19 to 24 to the near or far edge.
class TestCircleRelations : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void factoryBuildsEachClass_data();
    void factoryBuildsEachClass();
    void valuesAndDerivedPoints_data();
    void valuesAndDerivedPoints();
    void labels_data();
    void labels();
    void namesByLanguage_data();
    void namesByLanguage();
    void typedValues_data();
    void typedValues();
    void clicksRefused_data();
    void clicksRefused();
    void dragsKeepCirclesUsable_data();
    void dragsKeepCirclesUsable();
    void lineOrPointThroughTheCentre_data();
    void lineOrPointThroughTheCentre();
    void keyPoints_data();
    void keyPoints();
    void hitTests_data();
    void hitTests();
    void finishedPaintingStaysInItsRepaintArea_data();
    void finishedPaintingStaysInItsRepaintArea();
    void drawingStaysInItsRepaintArea_data();
    void drawingStaysInItsRepaintArea();
    void drawingStages_data();
    void drawingStages();
    void cursorMoveRepaintsOldAndNewArea_data();
    void cursorMoveRepaintsOldAndNewArea();
    void unusableCalibrationNeverShowsNaN_data();
    void unusableCalibrationNeverShowsNaN();

private:
    // Paints shape onto a transparent 1920 x 1080 image. finished chooses between the finished
    // drawing and the drawing shown while clicks are still coming.
    QImage paint(CCLBaseObject* shape, bool finished);

    std::unique_ptr<TestDataFolder> m_folder;
    std::unique_ptr<TQMeasureSys> m_sys;
};

void TestCircleRelations::init()
{
    m_folder = std::make_unique<TestDataFolder>();
    reloadMeasureLabelSettings();
    m_sys = std::make_unique<TQMeasureSys>();
    m_sys->m_bActive = true;
    setMeasureImageSize(1920, 1080);
    setMeasureViewSize(1920, 1080);
    labelMode = 0;
}

void TestCircleRelations::cleanup()
{
    // Clears the overlay pointer set by cursorMoveRepaintsOldAndNewArea, whose local widget is
    // gone by now.
    setOverlayWidget(nullptr);
    m_sys.reset();
    m_folder.reset();
    // labels and unusableCalibrationNeverShowsNaN change this global, so it is put back after each
    // case.
    labelMode = 0;
}

QImage TestCircleRelations::paint(CCLBaseObject* shape, bool finished)
{
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The painter uses the label font family at the system's font size, so label boxes match the
    // sizes that hit tests and repaint areas assume.
    QFont font(g_strLabelFontFamily);
    font.setPixelSize(m_sys->m_nFontSize);
    painter.setFont(font);
    // A red 1-pixel pen is set before drawing, and alpha is what later tests inspect.
    painter.setPen(QPen(Qt::red, 1));
    if (finished)
        shape->DrawAllObject(&painter, true);
    else
        shape->DrawCreating(&painter);
    painter.end();
    return image;
}

void TestCircleRelations::factoryBuildsEachClass_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<int>("drawKind");
    // Columns: type id, clicks needed to finish, and the value GetDrawKind must return.
    QTest::newRow("point to centre") << 4 << 4 << 7;
    QTest::newRow("line to centre") << 5 << 5 << 6;
    QTest::newRow("circle to centre") << 6 << 6 << 8;
    QTest::newRow("point to near") << 19 << 4 << 0;
    QTest::newRow("point to far") << 20 << 4 << 0;
    QTest::newRow("line to near") << 21 << 5 << 0;
    QTest::newRow("line to far") << 22 << 5 << 0;
    QTest::newRow("circle to near") << 23 << 6 << 0;
    QTest::newRow("circle to far") << 24 << 6 << 0;
}

void TestCircleRelations::factoryBuildsEachClass()
{
    QFETCH(int, type);
    QFETCH(int, clicks);
    QFETCH(int, drawKind);
    std::unique_ptr<CCLBaseObject> shape(createShape(type));
    // All nine types share CircleRelationShape, which reports how many clicks they take.
    auto* relation = dynamic_cast<CircleRelationShape*>(shape.get());
    QVERIFY(relation);
    QCOMPARE(shape->objectType, type);
    QCOMPARE(shape->m_strName, QStringLiteral("L"));
    QCOMPARE(relation->ClickCount(), clicks);
    QCOMPARE(shape->GetDrawKind(), drawKind);
    // Each type yields exactly one length value. Asking for any other slot or kind gives KindNone
    // or -1.
    QCOMPARE(shape->GetValuesPerItem(), 1);
    QCOMPARE(shape->GetValueKind(0), int(KindLength));
    QCOMPARE(shape->GetValueKind(1), int(KindNone));
    QCOMPARE(shape->GetValueIndex(KindLength, 0), 0);
    QCOMPARE(shape->GetValueIndex(KindRadius, 0), -1);
    QVERIFY(!shape->CanFinishEarly());
    QVERIFY(!shape->NeedEndDrawing());

    // The last click completes it: the anchor is a copy of it, never a handle.
    const Points points = example(type);
    auto finished = drawShape(type, points);
    QVERIFY(finished);
    // After drawShape the anchor copy of the last click comes after the clicks. Its index is not a
    // draggable handle, while the last click still is.
    QCOMPARE(finished->m_vecPoints.size(), clicks + 1);
    QCOMPARE(finished->m_vecPoints.last(), points.last());
    QVERIFY(!finished->IsMovablePoint(clicks));
    QVERIFY(finished->IsMovablePoint(clicks - 1));

    // The copy keeps its class, its points and its values.
    finished->sequenceNumber = 4;
    std::unique_ptr<CCLBaseObject> copy(copyShape(*finished));
    // typeid on the dereferenced pointers compares dynamic types, so copyShape must build the same
    // subclass, not just the base.
    QVERIFY(typeid(*copy) == typeid(*finished));
    QCOMPARE(copy->m_vecPoints, finished->m_vecPoints);
    QCOMPARE(copy->m_listValues, finished->m_listValues);
    QCOMPARE(copy->m_vecCalcPoints, finished->m_vecCalcPoints);
    QCOMPARE(copy->sequenceNumber, 4);
    QCOMPARE(copy->GetDrawKind(), drawKind);

    // One click less is enough points; clearing empties it.
    std::unique_ptr<CCLBaseObject> open(createShape(type));
    // Points are added without CheckComplete here, so no anchor is appended.
    for (int i = 0; i < clicks - 1; ++i)
        open->AddPoint(points.at(i));
    QVERIFY(!open->HasEnoughPoints());
    // With one click missing, CheckComplete reports false.
    QVERIFY(!open->CheckComplete());
    open->AddPoint(points.at(clicks - 1));
    QVERIFY(open->HasEnoughPoints());
    open->ClearObject();
    QVERIFY(open->m_vecPoints.isEmpty());
}

void TestCircleRelations::valuesAndDerivedPoints_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<Points>("clicks");
    QTest::addColumn<double>("value");
    QTest::addColumn<Points>("derived");
    const Points line700{{700, 300}, {700, 900}};
    // Line x = 700, 200 from the centre. The derived points are the centre and the foot of the
    // perpendicular, (700, 500).
    QTest::newRow("line to centre") << 5 << kCircle + line700 << 200.0 << Points{{500, 500}, {700, 500}};
    // The foot may lie outside the drawn segment, which ends at y = 400; the distance is still to
    // the infinite line.
    QTest::newRow("line to centre, short segment")
        << 5 << kCircle + Points{{700, 300}, {700, 400}} << 200.0 << Points{{500, 500}, {700, 500}};
    QTest::newRow("line through the centre")
        << 5 << kCircle + Points{{500, 300}, {500, 900}} << 0.0 << Points{{500, 500}, {500, 500}};
    // The far edge lies on the side away from the line: (500 - 100, 500) = (400, 500), so 700 -
    // 400 = 300.
    QTest::newRow("line to far edge")
        << 22 << kCircle + line700 << 300.0 << Points{{500, 500}, {700, 500}, {400, 500}};
    // The near edge is (600, 500), so 700 - 600 = 100.
    QTest::newRow("line to near edge")
        << 21 << kCircle + line700 << 100.0 << Points{{500, 500}, {700, 500}, {600, 500}};
    const Points line300{{300, 300}, {300, 900}};
    QTest::newRow("line left, far") << 22 << kCircle + line300 << 300.0
                                    << Points{{500, 500}, {300, 500}, {600, 500}};
    QTest::newRow("line left, near") << 21 << kCircle + line300 << 100.0
                                     << Points{{500, 500}, {300, 500}, {400, 500}};
    const Points level{{300, 800}, {900, 800}};
    // Level line y = 800, 300 below the centre. The near edge is (500, 600), giving 200; the far
    // edge is (500, 400), giving 400.
    QTest::newRow("level line, near") << 21 << kCircle + level << 200.0
                                      << Points{{500, 500}, {500, 800}, {500, 600}};
    QTest::newRow("level line, far") << 22 << kCircle + level << 400.0
                                     << Points{{500, 500}, {500, 800}, {500, 400}};
    const Points cutting{{550, 300}, {550, 900}};
    // A line through the circle at x = 550. Near is 100 - 50 = 50 to (600, 500); far is 50 + 100 =
    // 150 to (400, 500).
    QTest::newRow("cutting line, near") << 21 << kCircle + cutting << 50.0
                                        << Points{{500, 500}, {550, 500}, {600, 500}};
    QTest::newRow("cutting line, far") << 22 << kCircle + cutting << 150.0
                                       << Points{{500, 500}, {550, 500}, {400, 500}};

    const Points small{{0, 0}, {10, 0}, {0, 10}};
    QTest::newRow("point to centre") << 4 << small + Points{{5, 20}} << 15.0 << Points{{5, 5}};
    // Centre (5, 5) and radius 7.0711, with P 15 away. Far is 15 + 7.0711 = 22.0711 at (5, 5 -
    // 7.0711); near is 15 - 7.0711 = 7.9289 at (5, 12.0711).
    QTest::newRow("point to far") << 20 << small + Points{{5, 20}} << 22.0711 << Points{{5, 5}, {5, -2.0711}};
    QTest::newRow("point to near") << 19 << small + Points{{5, 20}} << 7.9289 << Points{{5, 5}, {5, 12.0711}};
    // P at (5, 6) lies inside, 1 from the centre. Near is 7.0711 - 1 = 6.0711 and far is 7.0711 +
    // 1 = 8.0711, and both edge points stay where they were for the outside P.
    QTest::newRow("point inside, near") << 19 << small + Points{{5, 6}} << 6.0711
                                        << Points{{5, 5}, {5, 12.0711}};
    QTest::newRow("point inside, far") << 20 << small + Points{{5, 6}} << 8.0711
                                       << Points{{5, 5}, {5, -2.0711}};

    const Points c50 = circleClicks({300, 500}, 50);
    QTest::newRow("circle to centre") << 6 << c50 + circleClicks({500, 500}, 50) << 200.0
                                      << Points{{300, 500}, {500, 500}};
    const Points apart = c50 + circleClicks({500, 500}, 30);
    // Derived points are the two centres, then the edge on circle 1 and the edge on circle 2. Far
    // takes c1 - r1 and c2 + r2 along the line of centres: 250 and 530, so 280.
    QTest::newRow("apart, far") << 24 << apart << 280.0
                                << Points{{300, 500}, {500, 500}, {250, 500}, {530, 500}};
    // Near takes c1 + r1 and c2 - r2: 350 and 470, so 120.
    QTest::newRow("apart, near") << 23 << apart << 120.0
                                 << Points{{300, 500}, {500, 500}, {350, 500}, {470, 500}};
    const Points overlapping = c50 + circleClicks({360, 500}, 30);
    QTest::newRow("overlapping, far") << 24 << overlapping << 140.0
                                      << Points{{300, 500}, {360, 500}, {250, 500}, {390, 500}};
    // Overlapping circles with centres 60 apart. Near takes 350 and 330, so 20; the edges have
    // crossed, yet the distance stays positive.
    QTest::newRow("overlapping, near") << 23 << overlapping << 20.0
                                       << Points{{300, 500}, {360, 500}, {350, 500}, {330, 500}};
    const Points nested = c50 + circleClicks({320, 500}, 10);
    QTest::newRow("nested, far") << 24 << nested << 80.0
                                 << Points{{300, 500}, {320, 500}, {250, 500}, {330, 500}};
    // Circle 2 sits inside circle 1. Near takes 350 and 320 - 10 = 310, so 40; far takes 250 and
    // 330, so 80.
    QTest::newRow("nested, near") << 23 << nested << 40.0
                                  << Points{{300, 500}, {320, 500}, {350, 500}, {310, 500}};
    const Points above = c50 + circleClicks({300, 700}, 30);
    // Centres on a vertical line, so the edge points move along y instead: 550 and 670 for near.
    QTest::newRow("above, far") << 24 << above << 280.0
                                << Points{{300, 500}, {300, 700}, {300, 450}, {300, 730}};
    QTest::newRow("above, near") << 23 << above << 120.0
                                 << Points{{300, 500}, {300, 700}, {300, 550}, {300, 670}};
    // Concentric circles measure along +x: the formulas hold, no (-1, -1) points.
    const Points concentric = circleClicks({500, 500}, 50) + circleClicks({500, 500}, 30);
    // With one shared centre the direction falls back to +x. Far takes 450 and 530 and near takes
    // 550 and 470; both give 80.
    QTest::newRow("concentric, far") << 24 << concentric << 80.0
                                     << Points{{500, 500}, {500, 500}, {450, 500}, {530, 500}};
    QTest::newRow("concentric, near") << 23 << concentric << 80.0
                                      << Points{{500, 500}, {500, 500}, {550, 500}, {470, 500}};
    QTest::newRow("concentric, centres") << 6 << concentric << 0.0 << Points{{500, 500}, {500, 500}};
}

void TestCircleRelations::valuesAndDerivedPoints()
{
    QFETCH(int, type);
    QFETCH(Points, clicks);
    QFETCH(double, value);
    QFETCH(Points, derived);
    auto shape = drawShape(type, clicks);
    QVERIFY(shape);
    QCOMPARE(shape->m_listValues.size(), 1);
    // Values are floats, so they are compared within 1e-3 against the worked numbers.
    QVERIFY2(std::fabs(shape->m_listValues.first() - value) < 1e-3,
             qPrintable(QString::number(double(shape->m_listValues.first()))));
    QVERIFY2(samePoints(shape->m_vecCalcPoints, derived), qPrintable(pointsText(shape->m_vecCalcPoints)));

    // An incomplete shape computes nothing and keeps what it had.
    std::unique_ptr<CCLBaseObject> open(createShape(type));
    open->AddPoint(clicks.first());
    // A made-up value shows that CalcValues on an incomplete shape leaves the list untouched and
    // derives no points.
    open->m_listValues << 7.0f;
    open->CalcValues();
    QCOMPARE(open->m_listValues, QList<float>{7.0f});
    QVERIFY(open->m_vecCalcPoints.isEmpty());
}

void TestCircleRelations::labels_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("text");
    // 0.01 mm per pixel, two decimals, English, measurement 3.
    QTest::newRow("line, mode 0") << 5 << 0 << "L2C3:L=2.00mm";
    QTest::newRow("line, mode 1") << 5 << 1 << "3:L=2.00mm";
    QTest::newRow("line, mode 2") << 5 << 2 << "L=2.00mm";
    QTest::newRow("line, mode 3") << 5 << 3 << "2.00mm";
    QTest::newRow("line, mode 4: the unit alone") << 5 << 4 << "mm";
    // The near and far types print the full "name, number:L=value" form whatever the mode, as rows
    // 810 to 822 show.
    QTest::newRow("line far, mode 0") << 22 << 0 << "L2C3:L=3.00mm";
    QTest::newRow("line far, mode 2") << 22 << 2 << "L2C3:L=3.00mm";
    QTest::newRow("line near, mode 3") << 21 << 3 << "L2C3:L=1.00mm";
    QTest::newRow("line near, mode 4") << 21 << 4 << "L2C3:L=1.00mm";
    // P2C example: 15 px is 0.15mm, far 22.07 px rounds to 0.22 and near 7.93 px to 0.08.
    QTest::newRow("point, mode 0") << 4 << 0 << "P2C3:L=0.15mm";
    QTest::newRow("point, mode 2") << 4 << 2 << "L=0.15mm";
    QTest::newRow("point far, mode 3") << 20 << 3 << "P2C3:L=0.22mm";
    QTest::newRow("point near, mode 1") << 19 << 1 << "P2C3:L=0.08mm";
    QTest::newRow("circles, mode 0") << 6 << 0 << "C2C3:L=2.00mm";
    QTest::newRow("circles, mode 1") << 6 << 1 << "3:L=2.00mm";
    QTest::newRow("circles, mode 3") << 6 << 3 << "2.00mm";
    // The default example: far 280 px is 2.80mm and near 120 px is 1.20mm.
    QTest::newRow("circles far, mode 3") << 24 << 3 << "C2C3:L=2.80mm";
    QTest::newRow("circles near, mode 2") << 23 << 2 << "C2C3:L=1.20mm";
}

void TestCircleRelations::labels()
{
    QFETCH(int, type);
    QFETCH(int, mode);
    QFETCH(QString, text);
    auto shape = drawShape(type, example(type));
    shape->SetLanguage(1);
    shape->sequenceNumber = 3;
    shape->m_fDisRate = 0.01f;
    labelMode = mode;
    // The pixel value is scaled by the shape's rate before formatting. The false argument is
    // passed through as the shape defines it.
    const QString label = shape->GetValueText(shape->m_listValues.first() * shape->GetScaleRate(), false);
    QCOMPARE(label, text);

    // The finished label sits at the anchor, sized by the label font.
    int index = -1;
    // The expected label box is the measured text size placed at the anchor's overlay position and
    // kept inside the view.
    const QRect box =
        fitRectInView(worldToWidget(shape->m_vecPoints.last()), m_sys->MeasureTextSize(label, m_sys->m_nFontSize));
    // Label hits return kind 2 with the anchor's index, the last point.
    QCOMPARE(shape->HitTestLabel(box.center(), index), 2);
    QCOMPARE(index, shape->m_vecPoints.size() - 1);
    // Just past the box's bottom-right corner is a miss.
    QCOMPARE(shape->HitTestLabel(box.bottomRight() + QPoint(1, 1), index), 0);
}

void TestCircleRelations::namesByLanguage_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("name");
    // Language 0 gives the simplified Chinese names, 1 the English abbreviations and 2 the
    // traditional ones.
    QTest::newRow("line zh-CN") << 5 << 0 << QString::fromUtf8("线心距");
    QTest::newRow("line far en") << 22 << 1 << "L2C";
    QTest::newRow("line near zh-TW") << 21 << 2 << QString::fromUtf8("線心距");
    QTest::newRow("point zh-CN") << 4 << 0 << QString::fromUtf8("点心距");
    QTest::newRow("point far en") << 20 << 1 << "P2C";
    // Languages 5 and -1 fall outside 0 and 1 and get the same traditional-script names as 2.
    QTest::newRow("point near, language 5") << 19 << 5 << QString::fromUtf8("點心距");
    QTest::newRow("circles zh-CN") << 6 << 0 << QString::fromUtf8("圆心距");
    QTest::newRow("circles far en") << 24 << 1 << "C2C";
    QTest::newRow("circles near zh-TW") << 23 << 2 << QString::fromUtf8("圓心距");
    QTest::newRow("circles, language -1") << 6 << -1 << QString::fromUtf8("圓心距");
}

void TestCircleRelations::namesByLanguage()
{
    QFETCH(int, type);
    QFETCH(int, language);
    QFETCH(QString, name);
    std::unique_ptr<CCLBaseObject> shape(createShape(type));
    shape->SetLanguage(language);
    QCOMPARE(shape->m_strName, name);
    QCOMPARE(shape->m_nLanguage, language);
}

void TestCircleRelations::typedValues_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<Points>("clicks");
    QTest::addColumn<int>("index");
    QTest::addColumn<float>("pixels");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<Points>("after"); // every click, the anchor included
    QTest::addColumn<double>("value");

    const Points line = kCircle + Points{{700, 300}, {700, 900}};
    const Points lineKept = line + Points{{700, 900}};
    auto movedLine = [](double x) { return kCircle + Points{{x, 300}, {x, 900}, {700, 900}}; };
    // Typing 100 moves both line points to x = 600, 100 from the centre. The anchor (700, 900)
    // stays where it was.
    QTest::newRow("line 100 px: halfway to the centre") << 5 << line << 0 << 100.0f << true << movedLine(600) << 100.0;
    // 0.00005 px is refused along with zero, negative, non-finite values and any index but 0. The
    // points and the value of 200 stay as they were.
    QTest::newRow("line 0.00005 px") << 5 << line << 0 << 0.00005f << false << lineKept << 200.0;
    QTest::newRow("line 0") << 5 << line << 0 << 0.0f << false << lineKept << 200.0;
    QTest::newRow("line negative") << 5 << line << 0 << -5.0f << false << lineKept << 200.0;
    QTest::newRow("line not a number") << 5 << line << 0 << std::numeric_limits<float>::quiet_NaN() << false
                                       << lineKept << 200.0;
    QTest::newRow("line infinite") << 5 << line << 0 << std::numeric_limits<float>::infinity() << false << lineKept
                                   << 200.0;
    QTest::newRow("line other index") << 5 << line << 1 << 100.0f << false << lineKept << 200.0;
    // Through the centre the line moves along its normal: (0, 1) turned to (-1, 0).
    QTest::newRow("line through the centre") << 5 << kCircle + Points{{500, 300}, {500, 900}} << 0 << 30.0f << true
                                             << kCircle + Points{{470, 300}, {470, 900}, {500, 900}} << 30.0;
    // Far distance d + 100 = 350 puts the line at d = 250, so x = 750.
    QTest::newRow("far 350") << 22 << line << 0 << 350.0f << true << movedLine(750) << 350.0;
    // Near d - 100 = 50 puts the line at d = 150, so x = 650.
    QTest::newRow("near 50") << 21 << line << 0 << 50.0f << true << movedLine(650) << 50.0;
    // A far distance can never be below the radius of 100, so 50 is refused.
    QTest::newRow("far below the radius") << 22 << line << 0 << 50.0f << false << lineKept << 300.0;
    QTest::newRow("far at the radius: through the centre") << 22 << line << 0 << 100.0f << true << movedLine(500)
                                                           << 100.0;
    // The cutting line at x = 550 has near 50. Typing 50 puts it outside at d = 150, x = 650; the
    // anchor keeps x = 550.
    QTest::newRow("near on a cutting line") << 21 << kCircle + Points{{550, 300}, {550, 900}} << 0 << 50.0f << true
                                            << kCircle + Points{{650, 300}, {650, 900}, {550, 900}} << 50.0;
    QTest::newRow("near infinite") << 21 << line << 0 << std::numeric_limits<float>::infinity() << false << lineKept
                                   << 100.0;

    const Points small{{0, 0}, {10, 0}, {0, 10}};
    // P moves along the centre-to-P direction until it is 30 from (5, 5), so (5, 20) becomes (5,
    // 35). The anchor keeps (5, 20).
    QTest::newRow("point 30") << 4 << small + Points{{5, 20}} << 0 << 30.0f << true
                              << small + Points{{5, 35}, {5, 20}} << 30.0;
    QTest::newRow("point 0") << 4 << small + Points{{5, 20}} << 0 << 0.0f << false
                             << small + Points{{5, 20}, {5, 20}} << 15.0;
    // From P on the centre the direction falls back to +x, so 7 gives (12, 5).
    QTest::newRow("point on the centre goes right") << 4 << small + Points{{5, 5}} << 0 << 7.0f << true
                                                    << small + Points{{12, 5}, {5, 5}} << 7.0;
    // This circle has centre (5, 5) and radius 5. With P at (5, 20), far is 20 and near is 10.
    const Points r5{{0, 5}, {10, 5}, {5, 10}};
    // Far 30 means 25 from the centre, so P goes to (5, 30).
    QTest::newRow("point far 30") << 20 << r5 + Points{{5, 20}} << 0 << 30.0f << true
                                  << r5 + Points{{5, 30}, {5, 20}} << 30.0;
    QTest::newRow("point far below the radius") << 20 << r5 + Points{{5, 20}} << 0 << 2.0f << false
                                                << r5 + Points{{5, 20}, {5, 20}} << 20.0;
    // A far value equal to the radius puts P on the centre.
    QTest::newRow("point far at the radius: onto the centre")
        << 20 << r5 + Points{{5, 20}} << 0 << 5.0f << true << r5 + Points{{5, 5}, {5, 20}} << 5.0;
    // Near 30 means 35 from the centre, so P goes to (5, 40).
    QTest::newRow("point near 30") << 19 << r5 + Points{{5, 20}} << 0 << 30.0f << true
                                   << r5 + Points{{5, 40}, {5, 20}} << 30.0;
    QTest::newRow("point near, other index") << 19 << r5 + Points{{5, 20}} << 2 << 30.0f << false
                                             << r5 + Points{{5, 20}, {5, 20}} << 10.0;

    const Points c50 = circleClicks({300, 500}, 50);
    const Points twin = c50 + circleClicks({500, 500}, 50);
    // Circle 2's three points move together along the line of centres. A distance of 100 brings
    // its centre from 500 to 400.
    QTest::newRow("circles 100: circle 2 comes closer")
        << 6 << twin << 0 << 100.0f << true << c50 + circleClicks({400, 500}, 50) + Points{{450, 500}} << 100.0;
    QTest::newRow("circles 0") << 6 << twin << 0 << 0.0f << false << twin + Points{{450, 500}} << 200.0;
    const Points concentric = c50 + circleClicks({300, 500}, 30);
    // Concentric circles part along +x: circle 2's centre goes to 340.
    QTest::newRow("concentric circles part to the right")
        << 6 << concentric << 0 << 40.0f << true << c50 + circleClicks({340, 500}, 30) + Points{{270, 500}}
        << 40.0;
    const Points apart = c50 + circleClicks({500, 500}, 30);
    const Points apartKept = apart + Points{{470, 500}};
    // A far distance below the radii sum of 80 is refused.
    QTest::newRow("far 79: below the radii") << 24 << apart << 0 << 79.0f << false << apartKept << 280.0;
    QTest::newRow("far 80: concentric") << 24 << apart << 0 << 80.0f << true
                                        << c50 + circleClicks({300, 500}, 30) + Points{{470, 500}} << 80.0;
    // Far 100 = d + 80, so d = 20 and circle 2 is centred at 320.
    QTest::newRow("far 100") << 24 << apart << 0 << 100.0f << true
                             << c50 + circleClicks({320, 500}, 30) + Points{{470, 500}} << 100.0;
    const Points overlapping = c50 + circleClicks({360, 500}, 30);
    // Near 10 with radii 50 and 30 moves circle 2's centre from 360 to 390. The circles are then
    // 90 apart, and 90 - 80 = 10.
    QTest::newRow("near 10 on overlapping circles")
        << 23 << overlapping << 0 << 10.0f << true << c50 + circleClicks({390, 500}, 30) + Points{{330, 500}}
        << 10.0;
    QTest::newRow("near not a number") << 23 << overlapping << 0 << std::numeric_limits<float>::quiet_NaN() << false
                                       << overlapping + Points{{330, 500}} << 20.0;
}

void TestCircleRelations::typedValues()
{
    QFETCH(int, type);
    QFETCH(Points, clicks);
    QFETCH(int, index);
    QFETCH(float, pixels);
    QFETCH(bool, accepted);
    QFETCH(Points, after);
    QFETCH(double, value);
    auto shape = drawShape(type, clicks);
    QVERIFY(shape);
    const QVector<QPointF> derivedBefore = shape->m_vecCalcPoints;
    // The return value tells whether the value was taken. A refused value must leave the points,
    // the value and the derived points unchanged.
    QCOMPARE(shape->ChangeObjValAtIndex(index, pixels), accepted);
    QVERIFY2(samePoints(shape->m_vecPoints, after), qPrintable(pointsText(shape->m_vecPoints)));
    QVERIFY2(std::fabs(shape->m_listValues.first() - value) < 1e-3,
             qPrintable(QString::number(double(shape->m_listValues.first()))));
    if (!accepted)
        QCOMPARE(shape->m_vecCalcPoints, derivedBefore);

    // Nothing to reshape before the shape is complete.
    std::unique_ptr<CCLBaseObject> open(createShape(type));
    open->AddPoint(clicks.first());
    QVERIFY(!open->ChangeObjValAtIndex(0, 10.0f));
}

void TestCircleRelations::clicksRefused_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<Points>("held");
    QTest::addColumn<QPointF>("click");
    QTest::addColumn<bool>("accepted");
    // The foot of the fifth click must lie in the 1920 x 1080 picture.
    const Points belowPicture = kCircle + Points{{1800, 100}};
    // The line through (1800, 100) and (1900, 200) is y = x - 1700. The foot from (500, 500) falls
    // at (1350, -350), outside the picture.
    QTest::newRow("line: foot below the picture") << 5 << belowPicture << QPointF(1900, 200) << false;
    QTest::newRow("line far: foot below the picture") << 22 << belowPicture << QPointF(1900, 200) << false;
    QTest::newRow("line near: foot below the picture") << 21 << belowPicture << QPointF(1900, 200) << false;
    // The foot (500, 0) lies on the picture's edge and is accepted.
    QTest::newRow("line: foot on the border") << 5 << kCircle + Points{{100, 0}} << QPointF(1000, 0) << true;
    const Points throughCentre = kCircle + Points{{500, 300}};
    QTest::newRow("line through the centre") << 5 << throughCentre << QPointF(500, 900) << true;
    // A line through the centre is accepted for the centre type but refused for near and far. One
    // pixel aside it is accepted again.
    QTest::newRow("line far through the centre") << 22 << throughCentre << QPointF(500, 900) << false;
    QTest::newRow("line near through the centre") << 21 << throughCentre << QPointF(500, 900) << false;
    QTest::newRow("line near beside the centre") << 21 << throughCentre << QPointF(501, 900) << true;

    const Points small{{0, 0}, {10, 0}, {0, 10}};
    QTest::newRow("point on the centre") << 4 << small << QPointF(5, 5) << true;
    // P exactly on the centre is refused for near and far; 0.0002 away is enough.
    QTest::newRow("point far on the centre") << 20 << small << QPointF(5, 5) << false;
    QTest::newRow("point near on the centre") << 19 << small << QPointF(5, 5) << false;
    QTest::newRow("point near just off the centre") << 19 << small << QPointF(5.0002, 5) << true;

    // The click completing a circle waits for a point off the line of the first two.
    const Points two{{0, 0}, {10, 0}};
    QTest::newRow("point: third on the line") << 4 << two << QPointF(20, 0) << false;
    QTest::newRow("line: third between") << 5 << two << QPointF(5, 0) << false;
    QTest::newRow("line far: third on the line") << 22 << two << QPointF(-30, 0) << false;
    QTest::newRow("circles: third on the line") << 6 << two << QPointF(20, 0) << false;
    QTest::newRow("circles near: third off the line") << 23 << two << QPointF(20, 1) << true;
    // A repeated second click passes, but then no third point can complete the circle.
    QTest::newRow("first two on one place") << 20 << Points{{3, 3}, {3, 3}} << QPointF(9, 1) << false;
    const Points fiveOfCircles = kCircle + Points{{700, 500}, {710, 500}};
    // (700, 500), (710, 500) and (720, 500) are collinear, and so is (690, 500).
    QTest::newRow("circles: sixth on the line") << 6 << fiveOfCircles << QPointF(720, 500) << false;
    QTest::newRow("circles far: sixth on the line") << 24 << fiveOfCircles << QPointF(690, 500) << false;
    QTest::newRow("circles: sixth off the line") << 6 << fiveOfCircles << QPointF(710, 510) << true;
    // The fourth click starts the next part, so even the first circle's centre is accepted.
    QTest::newRow("circles: fourth anywhere") << 6 << kCircle << QPointF(500, 500) << true;
}

void TestCircleRelations::clicksRefused()
{
    QFETCH(int, type);
    QFETCH(Points, held);
    QFETCH(QPointF, click);
    QFETCH(bool, accepted);
    std::unique_ptr<CCLBaseObject> shape(createShape(type));
    for (const QPointF& p : held) {
        QVERIFY(shape->CanAddPoint(p));
        shape->AddPoint(p);
    }
    QCOMPARE(shape->CanAddPoint(click), accepted);
}

void TestCircleRelations::dragsKeepCirclesUsable_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("index");
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<double>("value");
    // Moving (500, 600) to (500, 500) puts it on the line through (600, 500) and (400, 500),
    // leaving no circle.
    QTest::newRow("line: circle point onto the line of the others") << 5 << 1 << QPointF(500, 500) << false << 200.0;
    QTest::newRow("line: circle point along the circle") << 5 << 1 << QPointF(500, 400) << true << 200.0;
    // The line through (700, 300) and (800, 900) is |100 * 200 + 600 * 200| / sqrt(100^2 + 600^2)
    // = 140000 / 608.28 ≈ 230.158 from (500, 500).
    QTest::newRow("line: line point anywhere") << 5 << 4 << QPointF(800, 900) << true << 230.158;
    // (450, 550) lies on the line through (400, 500) and (500, 600).
    QTest::newRow("line far: circle point onto a line") << 22 << 0 << QPointF(450, 550) << false << 300.0;
    QTest::newRow("point: circle point onto a line") << 4 << 2 << QPointF(20, 0) << false << 15.0;
    QTest::newRow("point: P anywhere") << 4 << 3 << QPointF(5, 35) << true << 30.0;
    // Index 4 is circle 2's second point. (500, 500) lines it up with (550, 500) and (450, 500).
    QTest::newRow("circles: circle 2 point onto a line") << 6 << 4 << QPointF(500, 500) << false << 200.0;
    QTest::newRow("circles: circle 2 point along its circle") << 6 << 4 << QPointF(500, 450) << true << 200.0;
    QTest::newRow("circles near: circle 1 point onto a line") << 23 << 1 << QPointF(300, 500) << false << 120.0;
}

void TestCircleRelations::dragsKeepCirclesUsable()
{
    QFETCH(int, type);
    QFETCH(int, index);
    QFETCH(QPointF, to);
    QFETCH(bool, accepted);
    QFETCH(double, value);
    auto shape = drawShape(type, example(type));
    const QVector<QPointF> before = shape->m_vecPoints;
    // CanMovePoint and MovePoint must agree, and a refused move leaves every point in place.
    QCOMPARE(shape->CanMovePoint(to, index), accepted);
    QCOMPARE(shape->MovePoint(to, index), accepted);
    if (!accepted)
        QCOMPARE(shape->m_vecPoints, before);
    QVERIFY2(std::fabs(shape->m_listValues.first() - value) < 1e-3,
             qPrintable(QString::number(double(shape->m_listValues.first()))));
}

void TestCircleRelations::lineOrPointThroughTheCentre_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QList<int>>("indexes");
    QTest::addColumn<Points>("targets");
    QTest::addColumn<double>("value");
    QTest::addColumn<QPointF>("edge");
    // Dragged through the centre, the line's normal (-1, 0) names the foot's side.
    const QList<int> bothLinePoints{3, 4};
    const Points centreLine{{500, 300}, {500, 900}};
    // Both line points go to x = 500. The result is the radius, 100, with the far edge at (600,
    // 500) opposite the normal and the near edge at (400, 500) on its side.
    QTest::newRow("line far") << 22 << bothLinePoints << centreLine << 100.0 << QPointF(600, 500);
    QTest::newRow("line near") << 21 << bothLinePoints << centreLine << 100.0 << QPointF(400, 500);
    // Dragged onto the centre, P measures along +x.
    QTest::newRow("point far") << 20 << QList<int>{3} << Points{{5, 5}} << 7.0711 << QPointF(-2.0711, 5);
    QTest::newRow("point near") << 19 << QList<int>{3} << Points{{5, 5}} << 7.0711 << QPointF(12.0711, 5);
}

void TestCircleRelations::lineOrPointThroughTheCentre()
{
    QFETCH(int, type);
    QFETCH(QList<int>, indexes);
    QFETCH(Points, targets);
    QFETCH(double, value);
    QFETCH(QPointF, edge);
    auto shape = drawShape(type, example(type));
    for (int i = 0; i < indexes.size(); ++i)
        QVERIFY(shape->MovePoint(targets.at(i), indexes.at(i)));
    QVERIFY2(std::fabs(shape->m_listValues.first() - value) < 1e-3,
             qPrintable(QString::number(double(shape->m_listValues.first()))));
    QVERIFY2(isNear(shape->m_vecCalcPoints.last(), edge), qPrintable(pointsText(shape->m_vecCalcPoints)));
    // Still reshaped by a typed value, along the same direction.
    QVERIFY(shape->ChangeObjValAtIndex(0, float(value) + 10.0f));
    QVERIFY(std::fabs(shape->m_listValues.first() - (value + 10.0)) < 1e-3);
}

void TestCircleRelations::keyPoints_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<Points>("clicks");
    QTest::addColumn<Points>("keys");
    // Top-down on a picture 1080 px high.
    QTest::newRow("line") << 5 << example(TypeL2C) << Points{{600, 580}, {400, 580}, {700, 780}, {700, 180}};
    QTest::newRow("point") << 4 << kCircle + Points{{800, 500}} << Points{{600, 580}, {400, 580}, {800, 580}};
    QTest::newRow("circles") << 6
                             << circleClicks({100, 100}, 50)
                                    + Points{{300, 150}, {350, 100}, {250, 100}}
                             << Points{{150, 980}, {50, 980}, {300, 930}, {300, 1030}};
    // The near and far types give no key points.
    QTest::newRow("line far") << 22 << example(TypeL2CFar) << Points();
    QTest::newRow("point near") << 19 << example(TypeP2CNear) << Points();
    QTest::newRow("circles far") << 24 << example(TypeC2CFar) << Points();
}

void TestCircleRelations::keyPoints()
{
    QFETCH(int, type);
    QFETCH(Points, clicks);
    QFETCH(Points, keys);
    auto shape = drawShape(type, clicks);
    QList<QPointF> points, more;
    // Only the first list is filled; the second must stay empty.
    shape->GetKeyPoints(points, more);
    QVERIFY2(samePoints(points.toVector(), keys), qPrintable(pointsText(points.toVector())));
    QVERIFY(more.isEmpty());

    std::unique_ptr<CCLBaseObject> open(createShape(type));
    open->AddPoint(clicks.first());
    points.clear();
    open->GetKeyPoints(points, more);
    QVERIFY(points.isEmpty());
}

void TestCircleRelations::hitTests_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<Points>("clicks");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("index");
    // The circle of radius 100 around overlay (500, 580); line x = 700 from
    // overlay row 780 up to 180; foot at (700, 580).
    const Points line = example(TypeL2C);
    // Overlay (571, 509) is world (571, 571), about 100.4 from the centre, on the outline.
    QTest::newRow("line: on the outline") << 5 << line << QPoint(571, 509) << 3 << -1;
    QTest::newRow("line: on the perpendicular") << 5 << line << QPoint(560, 586) << 3 << -1;
    QTest::newRow("line: on the line") << 5 << line << QPoint(705, 400) << 3 << -1;
    QTest::newRow("line: inside the circle") << 5 << line << QPoint(450, 620) << 0 << -1;
    // Handle of point 3: world (700, 300) is overlay (700, 780).
    QTest::newRow("line: handle of point 3") << 5 << line << QPoint(702, 782) << 1 << 3;
    // The label near the anchor, overlay (700, 180), hits as kind 2 on point 5, the anchor.
    QTest::newRow("line: label") << 5 << line << QPoint(730, 190) << 2 << 5;
    // World x = 450 lies beyond the centre, off the centre-to-foot segment. The far type's segment
    // reaches the far edge at x = 400 and hits; near and plain miss.
    QTest::newRow("line: beyond the centre") << 5 << line << QPoint(450, 585) << 0 << -1;
    QTest::newRow("line far: towards the far edge") << 22 << line << QPoint(450, 585) << 3 << -1;
    QTest::newRow("line near: beyond the centre") << 21 << line << QPoint(450, 585) << 0 << -1;
    const Points point = kCircle + Points{{800, 500}};
    QTest::newRow("point: on the centre line") << 4 << point << QPoint(650, 585) << 3 << -1;
    QTest::newRow("point: beside it") << 4 << point << QPoint(650, 620) << 0 << -1;
    QTest::newRow("point: handle of a circle point") << 4 << point << QPoint(503, 478) << 1 << 1;
    QTest::newRow("point: beyond the centre") << 4 << point << QPoint(450, 585) << 0 << -1;
    QTest::newRow("point far: towards the far point") << 20 << point << QPoint(450, 585) << 3 << -1;
    QTest::newRow("point near: beyond the centre") << 19 << point << QPoint(450, 585) << 0 << -1;
    const Points circles = example(TypeC2C);
    // Overlay (335, 545) is world (335, 535), about 49.5 from (300, 500) and so on circle 1's
    // outline.
    QTest::newRow("circles: outline 1") << 6 << circles << QPoint(335, 545) << 3 << -1;
    QTest::newRow("circles: centre segment") << 6 << circles << QPoint(400, 583) << 3 << -1;
    // A point inside a circle, away from its outline, is a miss.
    QTest::newRow("circles: inside circle 1") << 6 << circles << QPoint(280, 600) << 0 << -1;
    QTest::newRow("circles: handle of point 4") << 6 << circles << QPoint(500, 531) << 1 << 4;
    // Between circle 1's near edge (350) and circle 2's (470) lies the measured segment.
    QTest::newRow("circles near: between the outlines") << 23 << example(TypeC2CNear) << QPoint(410, 583) << 3 << -1;
    QTest::newRow("circles near: inside circle 2") << 23 << example(TypeC2CNear) << QPoint(500, 575) << 0 << -1;
}

void TestCircleRelations::hitTests()
{
    QFETCH(int, type);
    QFETCH(Points, clicks);
    QFETCH(QPoint, at);
    QFETCH(int, kind);
    QFETCH(int, index);
    auto shape = drawShape(type, clicks);
    shape->sequenceNumber = 1;
    const ShapeHit hit = shape->HitTest(at);
    QCOMPARE(hit.kind, kind);
    if (kind != 0)
        QCOMPARE(hit.index, index);
}

void TestCircleRelations::finishedPaintingStaysInItsRepaintArea_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<Points>("clicks");
    // One row per type with its standard example.
    for (int type : {4, 5, 6, 19, 20, 21, 22, 23, 24})
        QTest::addRow("type %d", type) << type << example(type);
    // Long slanted lines repaint as a chain of boxes.
    QTest::newRow("slanted line far") << 22 << kCircle + Points{{900, 100}, {1500, 900}};
    QTest::newRow("large circles") << 6 << circleClicks({400, 500}, 300) + circleClicks({1400, 500}, 20);
}

void TestCircleRelations::finishedPaintingStaysInItsRepaintArea()
{
    QFETCH(int, type);
    QFETCH(Points, clicks);
    auto shape = drawShape(type, clicks);
    shape->sequenceNumber = 12;
    QList<QRect> rects;
    shape->GetObjectRects(rects);
    QRegion area;
    for (const QRect& r : qAsConst(rects))
        area += r;
    const QImage image = paint(shape.get(), true);
    int ink = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) == 0)
                continue;
            ++ink;
            // Every painted pixel must lie inside the union of GetObjectRects. Otherwise a repaint
            // would leave traces.
            if (!area.contains(QPoint(x, y)))
                QFAIL(qPrintable(QStringLiteral("painted outside the repaint area at %1, %2").arg(x).arg(y)));
        }
    }
    // More than 100 inked pixels, so an empty drawing cannot pass.
    QVERIFY(ink > 100);

    // An incomplete shape paints nothing and has no area.
    std::unique_ptr<CCLBaseObject> open(createShape(type));
    open->AddPoint(clicks.first());
    rects.clear();
    open->GetObjectRects(rects);
    QVERIFY(rects.isEmpty());
    QVERIFY(!hasInk(paint(open.get(), true), widgetOf(clicks.first()), 3));
}

void TestCircleRelations::drawingStaysInItsRepaintArea_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("held");
    QTest::addColumn<QPointF>("cursor");
    for (int type : {4, 5, 6, 19, 20, 21, 22, 23, 24}) {
        const Points clicks = example(type);
        // Every stage with at least one click held and one or more still to come, with the cursor
        // either away or a few pixels from the last click.
        for (int held = 1; held < clicks.size(); ++held) {
            QTest::addRow("type %d, %d held, cursor away", type, held) << type << held << QPointF(820, 260);
            QTest::addRow("type %d, %d held, cursor by the last", type, held)
                << type << held << clicks.at(held - 1) + QPointF(2, -3);
        }
    }
}

void TestCircleRelations::drawingStaysInItsRepaintArea()
{
    QFETCH(int, type);
    QFETCH(int, held);
    QFETCH(QPointF, cursor);
    const Points clicks = example(type);
    std::unique_ptr<CCLBaseObject> shape(createShape(type));
    shape->sequenceNumber = 7;
    for (int i = 0; i < held; ++i)
        shape->AddPoint(clicks.at(i));
    // The cursor must be acceptable as a next click before it is shown as the rubber band.
    QVERIFY(shape->CanAddPoint(cursor));
    shape->MoveCursorPoint(cursor);
    QList<QRect> rects;
    shape->GetCreatingRects(rects);
    QRegion area;
    for (const QRect& r : qAsConst(rects))
        area += r;
    const QImage image = paint(shape.get(), false);
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) != 0 && !area.contains(QPoint(x, y)))
                QFAIL(qPrintable(QStringLiteral("painted outside the repaint area at %1, %2").arg(x).arg(y)));
        }
    }
}

void TestCircleRelations::drawingStages_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<Points>("held");
    QTest::addColumn<QPointF>("cursor");
    QTest::addColumn<Points>("inked");
    QTest::addColumn<Points>("blank");
    QTest::addColumn<bool>("labelled");
    // Two clicks with the cursor by the second: no rubber-band circle.
    const Points two{{600, 500}, {500, 600}};
    // With the cursor by the second click no rubber-band circle is drawn. The third and top points
    // stay blank.
    QTest::newRow("line, two held, cursor by the second")
        << 5 << two << QPointF(503, 599) << Points{{600, 500}, {500, 600}} << Points{{400, 500}, {500, 400}}
        << false;
    // The cursor (400, 500) completes the circle with centre (500, 500) and radius 100. (429.29,
    // 429.29) lies on it, while the centre stays blank.
    QTest::newRow("line, two held, cursor away")
        << 5 << two << QPointF(400, 500) << Points{{500, 400}, {429.29, 429.29}} << Points{{500, 500}} << false;
    QTest::newRow("point, two held, cursor by the first")
        << 4 << two << QPointF(597, 501) << Points{{600, 500}, {500, 600}} << Points{{400, 500}, {500, 400}}
        << false;
    QTest::newRow("circles, two held, cursor by the second")
        << 6 << two << QPointF(503, 599) << Points{{600, 500}} << Points{{400, 500}} << false;
    // Four line clicks with the cursor by the fourth: circle, centre mark and
    // points, no line, no perpendicular, no label.
    const Points four = kCircle + Points{{700, 300}};
    // The circle, its centre mark and the points are drawn. With the cursor by point 3 there is no
    // line and no perpendicular.
    QTest::newRow("line, four held, cursor by point 3")
        << 5 << four << QPointF(703, 302) << Points{{500, 400}, {500, 500}, {700, 300}}
        << Points{{700, 400}, {700, 500}} << false;
    // The cursor completes line x = 700, and the line, the foot (700, 500) and the perpendicular
    // are inked along with the live label.
    QTest::newRow("line, four held, cursor away")
        << 5 << four << QPointF(700, 900) << Points{{600, 500}, {700, 600}, {700, 500}, {600, 500}}
        << Points{{400, 600}} << true;
    // The far type inks its segment past the centre to (450, 500).
    QTest::newRow("line far, four held, cursor away")
        << 22 << four << QPointF(700, 900) << Points{{450, 500}, {700, 600}} << Points{{600, 530}} << true;
    // Three point clicks with the cursor by point 2: the circle and the points only.
    QTest::newRow("point, three held, cursor by point 2")
        << 4 << kCircle << QPointF(402, 503) << Points{{500, 400}, {400, 500}} << Points{{450, 500}} << false;
    QTest::newRow("point, three held, cursor away")
        << 4 << kCircle << QPointF(300, 500) << Points{{450, 500}, {350, 500}} << Points{{550, 500}} << true;
    // The cursor by the centre draws no measurement to it.
    QTest::newRow("point far, three held, cursor by the centre")
        << 20 << kCircle << QPointF(502, 503) << Points{{500, 400}} << Points{{560, 500}} << false;
    QTest::newRow("point far, three held, cursor away")
        << 20 << kCircle << QPointF(300, 500) << Points{{450, 500}, {550, 500}, {600, 500}}
        << Points{{500, 300}} << true;
    // Five circle clicks with the cursor by the fifth: no circle 2, no segment, no label.
    const Points five = circleClicks({300, 500}, 50) + Points{{550, 500}, {500, 550}};
    // With the cursor by point 4, circle 2, the centre segment and the label stay out.
    QTest::newRow("circles, five held, cursor by point 4")
        << 6 << five << QPointF(502, 553) << Points{{350, 500}, {550, 500}}
        << Points{{450, 500}, {400, 500}, {500, 450}} << false;
    // The cursor (450, 500) completes circle 2 around (500, 500) with radius 50.
    QTest::newRow("circles, five held, cursor away")
        << 6 << five << QPointF(450, 500) << Points{{500, 450}, {400, 500}} << Points{{300, 530}} << true;
    // Circle 2 around centre 1 while drawing: circle 2 alone, no segment, no label.
    QTest::newRow("circles near, circle 2 concentric while drawing")
        << 23 << circleClicks({300, 500}, 50) + Points{{330, 500}, {300, 530}} << QPointF(300, 470)
        << Points{{300, 470}, {350, 500}} << Points{{340, 500}, {260, 500}} << false;
}

void TestCircleRelations::drawingStages()
{
    QFETCH(int, type);
    QFETCH(Points, held);
    QFETCH(QPointF, cursor);
    QFETCH(Points, inked);
    QFETCH(Points, blank);
    QFETCH(bool, labelled);
    std::unique_ptr<CCLBaseObject> shape(createShape(type));
    shape->sequenceNumber = 1;
    for (const QPointF& p : held) {
        QVERIFY(shape->CanAddPoint(p));
        shape->AddPoint(p);
    }
    QVERIFY(shape->CanAddPoint(cursor));
    shape->MoveCursorPoint(cursor);
    const QImage image = paint(shape.get(), false);
    for (const QPointF& p : inked)
        QVERIFY2(hasInk(image, widgetOf(p)), qPrintable(QStringLiteral("nothing at %1, %2").arg(p.x()).arg(p.y())));
    for (const QPointF& p : blank)
        QVERIFY2(!hasInk(image, widgetOf(p)), qPrintable(QStringLiteral("ink at %1, %2").arg(p.x()).arg(p.y())));
    // The live label's text starts some 35 px right of the cursor; these rows
    // keep every other stroke out of that strip.
    const QRect strip(widgetOf(cursor) + QPoint(45, 4), QSize(30, 8));
    bool text = false;
    for (int y = strip.top(); y <= strip.bottom() && !text; ++y)
        for (int x = strip.left(); x <= strip.right() && !text; ++x)
            text = qAlpha(image.pixel(x, y)) > 0;
    QCOMPARE(text, labelled);
}

void TestCircleRelations::cursorMoveRepaintsOldAndNewArea_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("held");
    QTest::newRow("line") << 5 << 4;
    QTest::newRow("line near") << 21 << 4;
    QTest::newRow("point") << 4 << 3;
    QTest::newRow("point far") << 20 << 3;
    QTest::newRow("circles") << 6 << 5;
    QTest::newRow("circles far") << 24 << 5;
}

void TestCircleRelations::cursorMoveRepaintsOldAndNewArea()
{
    QFETCH(int, type);
    QFETCH(int, held);
    // A visible widget receives the repaint requests that MoveCursorPoint sends once
    // setOverlayWidget points at it.
    RepaintRecorder overlay;
    overlay.resize(1920, 1080);
    overlay.show();
    QVERIFY(QTest::qWaitForWindowExposed(&overlay));
    setOverlayWidget(&overlay);

    const Points clicks = example(type);
    std::unique_ptr<CCLBaseObject> shape(createShape(type));
    shape->sequenceNumber = 1;
    for (int i = 0; i < held; ++i)
        shape->AddPoint(clicks.at(i));
    QVERIFY(shape->CanAddPoint(QPointF(800, 300)));
    shape->MoveCursorPoint(QPointF(800, 300));
    QList<QRect> before;
    shape->GetCreatingRects(before);
    // QTRY_ waits on the event loop until the first repaint arrives; the record is then emptied.
    QTRY_VERIFY(!overlay.painted.isEmpty());
    overlay.painted = QRegion();

    QVERIFY(shape->CanAddPoint(QPointF(1300, 800)));
    shape->MoveCursorPoint(QPointF(1300, 800));
    QList<QRect> after;
    shape->GetCreatingRects(after);
    QRegion expected;
    for (const QRect& r : qAsConst(before) + qAsConst(after))
        expected += r;
    // The rubber band's old place is cleared and its new one drawn.
    QTRY_VERIFY(!overlay.painted.isEmpty());
    // The repaint after the second move must cover both the old and the new rubber-band boxes,
    // clipped to the widget.
    QTRY_COMPARE(overlay.painted.intersected(expected), expected.intersected(overlay.rect()));
}

void TestCircleRelations::unusableCalibrationNeverShowsNaN_data()
{
    QTest::addColumn<float>("rate");
    // Rates that give no usable millimetre value.
    QTest::newRow("zero") << 0.0f;
    QTest::newRow("not a number") << std::numeric_limits<float>::quiet_NaN();
    QTest::newRow("infinite") << std::numeric_limits<float>::infinity();
}

void TestCircleRelations::unusableCalibrationNeverShowsNaN()
{
    QFETCH(float, rate);
    for (int type : {4, 5, 6, 19, 20, 21, 22, 23, 24}) {
        auto shape = drawShape(type, example(type));
        shape->sequenceNumber = 2;
        shape->m_fDisRate = rate;
        labelMode = 3;
        const QString label = shape->GetValueText(shape->m_listValues.first() * shape->GetScaleRate(), false);
        // The label must not print nan or inf whatever the rate.
        QVERIFY2(!label.contains(QLatin1String("nan")) && !label.contains(QLatin1String("inf")), qPrintable(label));
        QList<float> rows;
        shape->AppendDataRows(rows);
        // Each shape appends kDataRowSize floats, and every one of them must be finite.
        QCOMPARE(rows.size(), kDataRowSize);
        for (float v : qAsConst(rows))
            QVERIFY(std::isfinite(v));
        QList<QPointF> keys, more;
        shape->GetKeyPoints(keys, more);
        // Key points come from geometry in pixels, yet they too must stay finite.
        for (const QPointF& p : qAsConst(keys))
            QVERIFY(std::isfinite(p.x()) && std::isfinite(p.y()));
    }
}

QTEST_MAIN(TestCircleRelations)
#include "tst_circlerelations.moc"
