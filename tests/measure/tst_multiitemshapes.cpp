// The five multi-item shapes on their own, fed as the shape store feeds them:
// completion, values, labels in every mode, the picture border, typed values,
// hit tests, key points, snapping, data rows, and painting kept inside the
// repaint areas of a completed and a half-drawn shape.
#include "CCLMulP2L.h"
#include "CCLObjectContainer.h"
#include "CLConCircle.h"
#include "CLParallelLine.h"
#include "CLParallelLineHV.h"
#include "MeasureGeometry.h"
#include "MeasureModule.h"
#include "MultiItemShape.h"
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
using Values = QVector<float>;

// The five shape types every table-driven test loops over; rows built from this array are named by
// the numeric type value.
const int kTypes[] = {TypeMulP2L, TypeParallelLine, TypeParallelLineH, TypeParallelLineV, TypeConCircle};

// Number of frame clicks before the items start: the concentric shape takes only its centre, the
// others a base line of two clicks. Tests use it to find item k's click at frame + 2k once anchors
// sit between the items.
int frameClicks(int type)
{
    return type == TypeConCircle ? 1 : 2;
}

// Three items measuring 200, 100 and 150 picture pixels, in the middle of the
// 1920 x 1080 picture.
Points example(int type)
{
    // For MP2L the line is y = 300 from x 400 to 1400, so (600,500), (900,200) and (1200,450) lie
    // 200, 100 and 150 from their feet. For the concentric shape (1160,540), (960,640) and
    // (810,540) lie 200, 100 and 150 from the centre (960,540).
    switch (type) {
    case TypeMulP2L:
        return {{400, 300}, {1400, 300}, {600, 500}, {900, 200}, {1200, 450}};
    case TypeParallelLine:
        return {{700, 300}, {1100, 300}, {900, 500}, {800, 200}, {1000, 450}};
    case TypeParallelLineH:
        // The second click is off the axis; only its x counts.
        return {{700, 300}, {1100, 350}, {900, 500}, {800, 200}, {1000, 450}};
    // The vertical base is x = 900 through p0, and the second click only sets its extent, so items
    // at x 1100, 800 and 1050 give 200, 100 and 150.
    case TypeParallelLineV:
        return {{900, 200}, {950, 800}, {1100, 400}, {800, 500}, {1050, 600}};
    default:
        return {{960, 540}, {1160, 540}, {960, 640}, {810, 540}};
    }
}

// The frame and the first `items` items of the example.
Points exampleItems(int type, int items)
{
    // With items = 1 an MP2L gets 3 clicks: its two frame clicks and item A.
    return example(type).mid(0, frameClicks(type) + items);
}

// Ten items spread over the picture, with long slanted lines where the shape has them.
Points tenItems(int type)
{
    // Each list is a frame plus ten item clicks, the count at which completionCounts expects a
    // shape to complete by itself.
    switch (type) {
    case TypeMulP2L:
        return {{300, 250},  {1500, 750}, {400, 800},  {700, 150},  {900, 900},  {1100, 300},
                {1300, 1000}, {1600, 400}, {200, 600}, {1700, 950}, {1000, 560}, {600, 520}};
    case TypeParallelLine:
        return {{800, 400}, {1100, 600}, {300, 200}, {500, 900}, {900, 150},  {1200, 950},
                {1500, 300}, {1700, 800}, {400, 600}, {1000, 900}, {1300, 500}, {700, 700}};
    case TypeParallelLineH:
        return {{400, 500}, {1300, 530}, {200, 100}, {600, 900}, {1000, 200}, {1400, 1000},
                {1800, 350}, {300, 700}, {900, 620}, {1500, 50}, {700, 400},  {1100, 800}};
    case TypeParallelLineV:
        return {{900, 100}, {950, 900}, {100, 300}, {1700, 600}, {400, 900}, {1400, 200},
                {600, 500}, {1200, 1000}, {300, 150}, {1600, 850}, {800, 700}, {1000, 400}};
    default: {
        Points points{{960, 540}};
        for (int k = 0; k < 10; ++k) {
            // Radii 30 to 480 in steps of 50 at angles stepping 37 degrees, so no circle point
            // lies more than 480 from (960,540) and all stay inside the picture.
            const double r = 30.0 + 50.0 * k;
            const double a = qDegreesToRadians(37.0 * k);
            points.append(QPointF(960 + r * std::cos(a), 540 + r * std::sin(a)));
        }
        return points;
    }
    }
}

// Clicks as the store takes them: a refused click is dropped; true when the
// shape completed by itself.
bool feed(CCLBaseObject& shape, const Points& clicks, int* refused = nullptr)
{
    // CheckComplete runs after every accepted click because it is the call that appends an item's
    // label anchor (see onlyTheStoreAppendsAnchors); calling AddPoint alone would leave item
    // points without anchors.
    for (const QPointF& p : clicks) {
        if (!shape.CanAddPoint(p)) {
            if (refused)
                ++*refused;
            continue;
        }
        shape.AddPoint(p);
        // Returning on completion keeps any later clicks from reaching a finished shape.
        if (shape.CheckComplete())
            return true;
    }
    return false;
}

// The store's finishing: the shape being drawn is copied and cleared, the copy computes.
std::unique_ptr<CCLBaseObject> finish(CCLBaseObject& drawing)
{
    // The copy is taken before ClearObject so it keeps the points, and the emptied drawing can
    // take the next shape; values are computed on the copy only, so an unfinished drawing has
    // none.
    std::unique_ptr<CCLBaseObject> shape(copyShape(drawing));
    drawing.ClearObject();
    shape->CalcValues();
    return shape;
}

// Drawn and ended with the right mouse button unless it completed by itself;
// null when the store would have discarded it.
std::unique_ptr<CCLBaseObject> drawShape(int type, const Points& clicks, int sequence = 3)
{
    std::unique_ptr<CCLBaseObject> drawing(createShape(type));
    // The sequence number shows in the labels: 3 gives "L3A" and "MP2L3:" in the labels test.
    drawing->sequenceNumber = sequence;
    // Language 1 selects the second name of each type, such as "MP2L" or "Paralle".
    drawing->SetLanguage(1);
    // A shape that did not complete survives only when CanFinishEarly accepts it; completionCounts
    // shows the frame alone is refused, so this returns null.
    if (!feed(*drawing, clicks) && !drawing->CanFinishEarly())
        return nullptr;
    return finish(*drawing);
}

MultiItemShape* multi(const std::unique_ptr<CCLBaseObject>& shape)
{
    // Null when the shape is no MultiItemShape; every test using it expects one of the five types.
    return dynamic_cast<MultiItemShape*>(shape.get());
}

QPoint widgetOf(QPointF world)
{
    // World y runs upward; the hitTests and keyPoints rows assume that in the 1:1 view of the
    // 1080-high picture a world point (x, y) lands at (x, 1080 - y), so (400,300) sits near
    // (400,780).
    return worldToWidget(world);
}

bool isNear(QPointF a, QPointF b, double tolerance = 1e-3)
{
    // A per-axis box test rather than a Euclidean distance; a NaN coordinate fails because every
    // comparison with NaN is false.
    return std::fabs(a.x() - b.x()) <= tolerance && std::fabs(a.y() - b.y()) <= tolerance;
}

bool allFinite(const CCLBaseObject& shape)
{
    // Covers clicked points, derived points and values, the three places a bad calibration or
    // degenerate clicks could leave a non-finite number.
    for (const QPointF& p : shape.m_vecPoints + shape.m_vecCalcPoints) {
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
            return false;
    }
    for (float v : shape.m_listValues) {
        if (!std::isfinite(v))
            return false;
    }
    return true;
}

// Values joined by spaces, used only in failure messages.
QString valuesText(const QList<float>& values)
{
    QStringList parts;
    for (float v : values)
        parts << QString::number(double(v));
    return parts.join(QLatin1Char(' '));
}

QRegion regionOf(const QList<QRect>& rects)
{
    // Union of the rectangles, the area that repainting these rects would refresh.
    QRegion region;
    for (const QRect& r : rects)
        region += r;
    return region;
}

// The first painted pixel outside the region, or (-1, -1); ink counts the painted pixels.
QPoint paintOutside(const QImage& image, const QRegion& region, int& ink)
{
    // Scans row by row; on an early return ink only counts pixels up to the offending one, so it
    // is a full count only when (-1, -1) comes back.
    ink = 0;
    for (int y = 0; y < image.height(); ++y) {
        // Reading a scan line as QRgb is valid because paint() builds 32-bit ARGB images.
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Images start fully transparent, so alpha 0 marks a pixel nothing touched.
            if (qAlpha(line[x]) == 0)
                continue;
            ++ink;
            if (!region.contains(QPoint(x, y)))
                return QPoint(x, y);
        }
    }
    return QPoint(-1, -1);
}

bool inkIn(const QImage& image, const QRect& box, QRgb* colour = nullptr)
{
    // The box is clamped to the image so label boxes reaching past the picture edge read no pixel
    // out of range; QRect's right and bottom are inclusive, hence <=.
    for (int y = std::max(box.top(), 0); y <= std::min(box.bottom(), image.height() - 1); ++y) {
        for (int x = std::max(box.left(), 0); x <= std::min(box.right(), image.width() - 1); ++x) {
            const QRgb px = image.pixel(x, y);
            if (qAlpha(px) == 0)
                continue;
            // Without a colour pointer any painted pixel counts.
            if (!colour)
                return true;
            // With a colour pointer only green-dominant pixels count: pure green text (0,255,0)
            // passes since 255 > 20, the red pen (255,0,0) of paint() fails since 0 > 530 is
            // false.
            if (qGreen(px) > 2 * qRed(px) + 20)
                return true;
        }
    }
    return false;
}

// Records what the module asks to repaint.
class RepaintRecorder : public QWidget
{
public:
    // Union of every paint-event region since the test last reset it to an empty QRegion.
    QRegion painted;

protected:
    // Only records the region and draws nothing, so the overlay shows exactly what the module
    // asked to repaint.
    void paintEvent(QPaintEvent* event) override { painted += event->region(); }
};

} // namespace

// Qt Test calls init before and cleanup after each test function; each _data slot builds the table
// that its test reads with QFETCH.
class TestMultiItemShapes : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void factoryBuildsEachClass_data();
    void factoryBuildsEachClass();
    void workedValues_data();
    void workedValues();
    void completionCounts_data();
    void completionCounts();
    void labels_data();
    void labels();
    void pictureBorder_data();
    void pictureBorder();
    void typedValues_data();
    void typedValues();
    void hitTests_data();
    void hitTests();
    void labelHits_data();
    void labelHits();
    void keyPoints_data();
    void keyPoints();
    void minMaxIndex_data();
    void minMaxIndex();
    void snapping_data();
    void snapping();
    void onlyTheStoreAppendsAnchors_data();
    void onlyTheStoreAppendsAnchors();
    void dataRowsThroughTheStore_data();
    void dataRowsThroughTheStore();
    void completedLabelsInTextColour_data();
    void completedLabelsInTextColour();
    void drawingStages_data();
    void drawingStages();
    void finishedPaintingStaysInItsRepaintArea_data();
    void finishedPaintingStaysInItsRepaintArea();
    void drawingStaysInItsRepaintArea_data();
    void drawingStaysInItsRepaintArea();
    void cursorMoveRepaintsOldAndNewArea_data();
    void cursorMoveRepaintsOldAndNewArea();
    void badInputNeverMakesNaN_data();
    void badInputNeverMakesNaN();

private:
    // Renders one shape into a fresh transparent 1920 x 1080 image; finished selects DrawAllObject
    // with labels, otherwise DrawCreating for a shape still being drawn.
    QImage paint(CCLBaseObject* shape, bool finished);
    // Widget-space rectangle that a label with the given text occupies at the given world anchor.
    QRect labelBox(QPointF anchor, const QString& text) const;

    // Created first in init and released last in cleanup.
    std::unique_ptr<TestDataFolder> m_folder;
    // Supplies the font size and text measuring that paint and labelBox share; init marks it
    // active.
    std::unique_ptr<TQMeasureSys> m_sys;
};

void TestMultiItemShapes::init()
{
    // Order: test data folder, then label settings, then the measure system; cleanup releases them
    // in reverse.
    m_folder = std::make_unique<TestDataFolder>();
    reloadMeasureLabelSettings();
    m_sys = std::make_unique<TQMeasureSys>();
    m_sys->m_bActive = true;
    // Picture and view are both 1920 x 1080, so one picture pixel is one overlay pixel unless a
    // test such as snapping resizes the view.
    setMeasureImageSize(1920, 1080);
    setMeasureViewSize(1920, 1080);
    // labelMode is module-wide and several tests change it, so every test starts from mode 0.
    labelMode = 0;
}

void TestMultiItemShapes::cleanup()
{
    // Module-wide state that single tests change is put back here, so a failing row cannot carry
    // an overlay, snapping, a tolerance or a label mode into the next one.
    setOverlayWidget(nullptr);
    snapMode = false;
    g_nSnapTolerance = 0;
    m_sys.reset();
    m_folder.reset();
    labelMode = 0;
}

QImage TestMultiItemShapes::paint(CCLBaseObject* shape, bool finished)
{
    // Premultiplied ARGB filled transparent keeps alpha 0 wherever nothing is painted, which
    // paintOutside and inkIn rely on.
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Same family and pixel size that labelBox measures with, so painted labels line up with the
    // computed boxes.
    QFont font(g_strLabelFontFamily);
    font.setPixelSize(m_sys->m_nFontSize);
    painter.setFont(font);
    // The painter starts with a red pen, which inkIn's green test rejects, so only text in the
    // green text colour is found.
    painter.setPen(QPen(Qt::red, 1));
    if (finished)
        shape->DrawAllObject(&painter, true);
    else
        shape->DrawCreating(&painter);
    // The painter is ended before the image is returned and scanned.
    painter.end();
    return image;
}

QRect TestMultiItemShapes::labelBox(QPointF anchor, const QString& text) const
{
    // The box is the measured text size placed at the anchor's widget point and fitted into the
    // view.
    return fitRectInView(widgetOf(anchor), m_sys->MeasureTextSize(text, m_sys->m_nFontSize));
}

// ---- Classes, values, completion -----------------------------------------------------------

void TestMultiItemShapes::factoryBuildsEachClass_data()
{
    // drawKind is the number GetDrawKind must return; names holds the shape name for languages 0,
    // 1 and 2.
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("drawKind");
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("multi-point-to-line") << int(TypeMulP2L) << 17 << "L"
                                         << QStringList{"多点线距", "MP2L", "多點線距"};
    QTest::newRow("parallel lines") << int(TypeParallelLine) << 11 << "L" << QStringList{"平行线", "Paralle", "平行線"};
    QTest::newRow("horizontal") << int(TypeParallelLineH) << 12 << "L"
                                << QStringList{"水平平行线", "Paralle H", "水準平行線"};
    QTest::newRow("vertical") << int(TypeParallelLineV) << 13 << "L"
                              << QStringList{"垂直平行线", "Paralle V", "垂直平行線"};
    QTest::newRow("concentric circles") << int(TypeConCircle) << 18 << "R" << QStringList{"同心圆", "R", "同心圓"};
}

void TestMultiItemShapes::factoryBuildsEachClass()
{
    QFETCH(int, type);
    QFETCH(int, drawKind);
    QFETCH(QString, firstName);
    QFETCH(QStringList, names);
    std::unique_ptr<CCLBaseObject> shape(createShape(type));
    QVERIFY(shape);
    // Each type must be built as its own class, checked by dynamic_cast and not only through
    // objectType.
    const bool rightClass = (type == TypeMulP2L && dynamic_cast<CCLMulP2L*>(shape.get()))
                            || (type == TypeParallelLine && dynamic_cast<CLParallelLine*>(shape.get()))
                            || (type == TypeParallelLineH && dynamic_cast<CLParallelLine_H*>(shape.get()))
                            || (type == TypeParallelLineV && dynamic_cast<CLParallelLine_V*>(shape.get()))
                            || (type == TypeConCircle && dynamic_cast<CLConCircle*>(shape.get()));
    QVERIFY(rightClass);
    QCOMPARE(shape->objectType, type);
    QCOMPARE(shape->m_strName, firstName);
    QCOMPARE(shape->GetDrawKind(), drawKind);
    // One value per item for all five shapes.
    QCOMPARE(shape->GetValuesPerItem(), 1);
    QVERIFY(!shape->NeedEndDrawing());
    // Language 3 takes the last name, hence min(language, 2).
    for (int language = 0; language < 4; ++language) {
        shape->SetLanguage(language);
        QCOMPARE(shape->m_strName, names.at(std::min(language, 2)));
        QCOMPARE(shape->m_nLanguage, language);
    }

    // A copy keeps the class, the points and the completion.
    auto done = drawShape(type, example(type));
    QVERIFY(done);
    // copyShape is the call finish() uses, so this also checks that the store's copy keeps
    // IsFinished and FinalCount.
    std::unique_ptr<CCLBaseObject> copy(copyShape(*done));
    QCOMPARE(copy->objectType, type);
    QVERIFY(multi(copy));
    QVERIFY(multi(copy)->IsFinished());
    QCOMPARE(multi(copy)->FinalCount(), multi(done)->FinalCount());
    QCOMPARE(copy->m_vecPoints, done->m_vecPoints);
    QCOMPARE(copy->m_listValues, done->m_listValues);
    // The test expects empty text from GetValueText for these shapes; their labels come from
    // GetItemText and GetSummaryText.
    QCOMPARE(copy->GetValueText(12.5f, false), QString());
}

void TestMultiItemShapes::workedValues_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<Points>("clicks");
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("derived");
    QTest::addColumn<Values>("values");
    // Line along the x axis from (0,0) to (100,0): items (50,30), (20,-10) and (80,20) lie 30, 10
    // and 20 from it, followed by Min 10, Max 30, Avg 20. Points 9 = 2 frame clicks + 3 items with
    // their anchors + the summary anchor; one derived point per item.
    QTest::newRow("MP2L: the worked example")
        << int(TypeMulP2L) << Points{{0, 0}, {100, 0}, {50, 30}, {20, -10}, {80, 20}} << 9 << 3
        << Values{30, 10, 20, 10, 30, 20};
    QTest::newRow("MP2L: three items") << int(TypeMulP2L) << example(TypeMulP2L) << 9 << 3
                                       << Values{200, 100, 150, 100, 200, 150};
    // Ends that coincide make a vertical line: horizontal distances.
    QTest::newRow("MP2L: p0 = p1") << int(TypeMulP2L) << Points{{500, 500}, {500, 500}, {530, 200}, {440, 900}} << 7
                                   << 2 << Values{30, 60, 30, 60, 45};
    // (700,300) lies on y = 300 and gives 0, (900,340) gives 40; Min 0, Max 40, Avg 20.
    QTest::newRow("MP2L: an item on the line") << int(TypeMulP2L)
                                               << Points{{400, 300}, {1400, 300}, {700, 300}, {900, 340}} << 7 << 2
                                               << Values{0, 40, 0, 40, 20};
    // With one item Min, Max and Avg all equal it: 4 values.
    QTest::newRow("MP2L: one item") << int(TypeMulP2L) << exampleItems(TypeMulP2L, 1) << 5 << 1
                                    << Values{200, 200, 200, 200};
    // The parallel shape keeps three derived points per item, 9 for three items.
    QTest::newRow("parallel: three items") << int(TypeParallelLine) << example(TypeParallelLine) << 9 << 9
                                           << Values{200, 100, 150, 100, 200, 150};
    // The parallel through (150, 300) would end at x = -50: refused.
    QTest::newRow("parallel: a parallel leaving the picture")
        << int(TypeParallelLine) << Points{{100, 100}, {500, 100}, {150, 300}, {300, 300}} << 5 << 3
        << Values{200, 200, 200, 200};
    // Horizontal, vertical and concentric shapes keep no derived points.
    QTest::newRow("horizontal: three items") << int(TypeParallelLineH) << example(TypeParallelLineH) << 9 << 0
                                             << Values{200, 100, 150, 100, 200, 150};
    // The base is y = 500 from p0, p1's y of 650 is ignored; (250,540) and (250,460) are 40 each,
    // whichever side they lie.
    QTest::newRow("horizontal: 40 above and 40 below")
        << int(TypeParallelLineH) << Points{{100, 500}, {400, 650}, {250, 540}, {250, 460}} << 7 << 0
        << Values{40, 40, 40, 40, 40};
    QTest::newRow("vertical: three items") << int(TypeParallelLineV) << example(TypeParallelLineV) << 9 << 0
                                           << Values{200, 100, 150, 100, 200, 150};
    // Centre (0,0): (3,4) has radius 5 and (6,8) radius 10; 6 points = 1 centre + 2 x 2 + 1.
    QTest::newRow("concentric: the worked example") << int(TypeConCircle) << Points{{0, 0}, {3, 4}, {6, 8}} << 6 << 0
                                                    << Values{5, 10, 5, 10, 7.5f};
    // 8 points = 1 centre + 3 x 2 + 1 summary anchor.
    QTest::newRow("concentric: three circles") << int(TypeConCircle) << example(TypeConCircle) << 8 << 0
                                               << Values{200, 100, 150, 100, 200, 150};
    // A circle point on the centre is accepted and gives radius 0.
    QTest::newRow("concentric: a circle point on the centre")
        << int(TypeConCircle) << Points{{500, 500}, {500, 500}, {500, 530}} << 6 << 0 << Values{0, 30, 0, 30, 15};
}

void TestMultiItemShapes::workedValues()
{
    QFETCH(int, type);
    QFETCH(Points, clicks);
    QFETCH(int, points);
    QFETCH(int, derived);
    QFETCH(Values, values);
    auto shape = drawShape(type, clicks);
    QVERIFY(shape);
    // Counted after finish: frame clicks, two per item, one summary anchor.
    QCOMPARE(shape->m_vecPoints.size(), points);
    QCOMPARE(shape->m_vecCalcPoints.size(), derived);
    // n items give n + 3 values, and GetItemCount reports the same number.
    QCOMPARE(shape->GetValueCount(), values.size());
    for (int i = 0; i < values.size(); ++i)
        QVERIFY2(qAbs(shape->m_listValues.at(i) - values.at(i)) < 1e-3f, qPrintable(valuesText(shape->m_listValues)));
    QCOMPARE(shape->GetItemCount(), values.size());
    // The summary anchor is a copy of the frame's last click.
    QCOMPARE(shape->m_vecPoints.last(), shape->m_vecPoints.at(frameClicks(type) - 1));
}

void TestMultiItemShapes::completionCounts_data()
{
    QTest::addColumn<int>("type");
    for (int type : kTypes)
        QTest::addRow("type %d", type) << type;
}

void TestMultiItemShapes::completionCounts()
{
    QFETCH(int, type);
    // Ten item clicks follow the frame in tenItems, the count that completes a shape.
    const int frame = frameClicks(type);
    const Points clicks = tenItems(type);

    // Ending after the frame alone discards the shape.
    std::unique_ptr<CCLBaseObject> drawing(createShape(type));
    // The frame alone never completes, and CanFinishEarly refuses it, so the store would discard
    // it.
    QVERIFY(!feed(*drawing, clicks.mid(0, frame)));
    QCOMPARE(drawing->m_vecPoints.size(), frame);
    QVERIFY(!drawing->CanFinishEarly());

    // Each item click appends its point and its label anchor; the tenth completes.
    for (int k = 0; k < 10; ++k) {
        // Each item is added the way feed does it, checking every step: HasEnoughPoints is true
        // from the first item on and only the tenth completes.
        const QPointF p = clicks.at(frame + k);
        QVERIFY(drawing->CanAddPoint(p));
        drawing->AddPoint(p);
        QCOMPARE(drawing->HasEnoughPoints(), true);
        const bool complete = drawing->CheckComplete();
        QCOMPARE(complete, k == 9);
        // For MP2L with frame 2: after the third item 2 + 6 = 8 points, after the tenth 2 + 20 + 1
        // summary anchor = 23.
        QCOMPARE(drawing->m_vecPoints.size(), frame + 2 * (k + 1) + (complete ? 1 : 0));
        // The anchor placed after the item starts as a copy of the item's click.
        QCOMPARE(drawing->m_vecPoints.at(frame + 2 * k + 1), p);
    }
    auto* shape = dynamic_cast<MultiItemShape*>(drawing.get());
    QVERIFY(shape->IsFinished());
    // The test expects FinalCount to be frame + 19 once ten items are in.
    QCOMPARE(shape->FinalCount(), frame + 19);
    // Asking again changes nothing.
    QVERIFY(drawing->CheckComplete());
    QCOMPARE(drawing->m_vecPoints.size(), frame + 21);
    drawing->CalcValues();
    // Ten items plus Min, Max and Avg; derived points are one per item for MP2L, three per item
    // for parallel lines and none for the others.
    QCOMPARE(drawing->GetValueCount(), 13);
    QCOMPARE(drawing->m_vecCalcPoints.size(), type == TypeMulP2L ? 10 : (type == TypeParallelLine ? 30 : 0));
    // Index 9 labels the tenth item with the letter J.
    QVERIFY(shape->GetItemText(1.0f, 9).contains(QLatin1String("J=")));

    // Cleared for the next shape.
    drawing->ClearObject();
    // ClearObject also resets the finished state and FinalCount, so the same object can draw
    // again.
    QVERIFY(!shape->IsFinished());
    QCOMPARE(shape->FinalCount(), 0);
    QVERIFY(drawing->m_vecPoints.isEmpty());

    // An item point still waiting for its anchor is dropped by the right button.
    feed(*drawing, clicks.mid(0, frame + 2));
    // Two items go in through feed (frame + 4 points), then a third click is added without
    // CheckComplete, so it has no anchor yet: frame + 5. Finishing early drops that point and puts
    // the summary anchor, a copy of the frame's last click, in its place, so the count stays frame
    // + 5 and FinalCount is frame + 4.
    drawing->AddPoint(clicks.at(frame + 2));
    QCOMPARE(drawing->m_vecPoints.size(), frame + 5);
    QVERIFY(drawing->CanFinishEarly());
    QCOMPARE(drawing->m_vecPoints.size(), frame + 5);
    QCOMPARE(shape->FinalCount(), frame + 4);
    QCOMPARE(drawing->m_vecPoints.last(), drawing->m_vecPoints.at(frame - 1));
}

void TestMultiItemShapes::labels_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("summary");
    const Points worked{{0, 0}, {100, 0}, {50, 30}, {20, -10}, {80, 20}};
    // Mode 0 prefixes "L", the sequence 3 and the item letter, and heads the summary with name,
    // sequence and a colon; mode 1 drops the name from the summary, mode 2 drops the prefixes,
    // mode 3 leaves bare numbers, and mode 7 gives only the unit with an empty summary.
    QTest::newRow("MP2L mode 0") << int(TypeMulP2L) << 0 << "mm" << "L3A=30.00mm" << "L3B=10.00mm"
                                 << "MP2L3:\nMin=10.00mm\nMax=30.00mm\nAvg=20.00mm";
    QTest::newRow("MP2L mode 1") << int(TypeMulP2L) << 1 << "mm" << "L3A=30.00mm" << "L3B=10.00mm"
                                 << "3:\nMin=10.00mm\nMax=30.00mm\nAvg=20.00mm";
    QTest::newRow("MP2L mode 2") << int(TypeMulP2L) << 2 << "mm" << "A=30.00mm" << "B=10.00mm"
                                 << "Min=10.00mm\nMax=30.00mm\nAvg=20.00mm";
    QTest::newRow("MP2L mode 3") << int(TypeMulP2L) << 3 << "mm" << "30.00mm" << "10.00mm"
                                 << "10.00mm\n30.00mm\n20.00mm";
    QTest::newRow("MP2L another mode") << int(TypeMulP2L) << 7 << "mm" << "mm" << "mm" << "";
    // The unit string is appended as given.
    QTest::newRow("MP2L in pixels") << int(TypeMulP2L) << 0 << "pix" << "L3A=30.00pix" << "L3B=10.00pix"
                                    << "MP2L3:\nMin=10.00pix\nMax=30.00pix\nAvg=20.00pix";
    QTest::newRow("parallel mode 0") << int(TypeParallelLine) << 0 << "mm" << "L3A=200.00mm" << "L3B=100.00mm"
                                     << "Paralle3:\nMin=100.00mm\nMax=200.00mm\nAvg=150.00mm";
    QTest::newRow("horizontal mode 3") << int(TypeParallelLineH) << 3 << "um" << "200.00um" << "100.00um"
                                       << "100.00um\n200.00um\n150.00um";
    QTest::newRow("vertical mode 0") << int(TypeParallelLineV) << 0 << "mm" << "L3A=200.00mm" << "L3B=100.00mm"
                                     << "Paralle V3:\nMin=100.00mm\nMax=200.00mm\nAvg=150.00mm";
    // The concentric shape gives the same texts in modes 0 to 4, and its summary heading "R3" has
    // no colon.
    for (int mode = 0; mode < 5; ++mode)
        QTest::addRow("concentric mode %d", mode) << int(TypeConCircle) << mode << "mm" << "R3A=5.00mm"
                                                  << "R3B=10.00mm" << "R3\nMin=5.00mm\nMax=10.00mm\nAvg=7.50mm";
}

void TestMultiItemShapes::labels()
{
    QFETCH(int, type);
    QFETCH(int, mode);
    QFETCH(QString, unit);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, summary);
    // MP2L and concentric rows use the small worked examples (30, 10, 20 and 5, 10, 7.5); the
    // others use example() with 200, 100, 150.
    const Points clicks = type == TypeMulP2L ? Points{{0, 0}, {100, 0}, {50, 30}, {20, -10}, {80, 20}}
                          : type == TypeConCircle ? Points{{0, 0}, {3, 4}, {6, 8}}
                                                  : example(type);
    auto shape = drawShape(type, clicks);
    QVERIFY(shape);
    // Unit and mode are set after finishing, since the texts are built on request.
    shape->m_strSysUnit = unit;
    labelMode = mode;
    MultiItemShape* m = multi(shape);
    // Texts are built from stored values times GetScaleRate.
    const float rate = shape->GetScaleRate();
    const QList<float>& v = shape->m_listValues;
    // The last three values are Min, Max and Avg, so n is both their start index and the number of
    // items.
    const int n = v.size() - 3;
    QCOMPARE(m->GetItemText(v.at(0) * rate, 0), first);
    QCOMPARE(m->GetItemText(v.at(1) * rate, 1), second);
    QCOMPARE(m->GetSummaryText(v.at(n) * rate, v.at(n + 1) * rate, v.at(n + 2) * rate), summary);
    // No eleventh letter.
    QCOMPARE(m->GetItemText(1.0f, 10), QString());
    QCOMPARE(m->GetItemText(1.0f, -1), QString());
}

// ---- The picture border ------------------------------------------------------------------------

void TestMultiItemShapes::pictureBorder_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<Points>("clicks");
    QTest::addColumn<int>("index"); // -1: a click, else a drag of that point
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<bool>("accepted");
    // A line along the picture's edge at y = 0.
    const Points line{{400, 0}, {1400, 0}};
    // The foot of (500,300) is (500,0), on the border, and is accepted.
    QTest::newRow("MP2L: foot on the border") << int(TypeMulP2L) << line << -1 << QPointF(500, 300) << true;
    // The right border is inclusive: a foot at x 1920 is accepted, at 1921 refused.
    QTest::newRow("MP2L: foot on the right border")
        << int(TypeMulP2L) << Points{{1000, 100}, {1920, 100}} << -1 << QPointF(1920, 700) << true;
    QTest::newRow("MP2L: foot beyond the right border")
        << int(TypeMulP2L) << Points{{1000, 100}, {1920, 100}} << -1 << QPointF(1921, 700) << false;
    // Only the foot must be inside: (500,5000) has its foot at (500,0).
    QTest::newRow("MP2L: point outside, foot inside") << int(TypeMulP2L) << line << -1 << QPointF(500, 5000) << true;
    // On the line y = x, (-50,10) has its foot at (-20,-20), outside the picture.
    QTest::newRow("MP2L: slanted, foot below the picture")
        << int(TypeMulP2L) << Points{{100, 100}, {500, 500}} << -1 << QPointF(-50, 10) << false;
    // In the MP2L example index 1 is p1, index 2 item A's point and index 3 its anchor.
    const Points mp2l = example(TypeMulP2L);
    // Item A dragged to (1500,900) has its foot at (1500,300), inside even though past p1 at x
    // 1400; at (1950,900) the foot's x is past 1920.
    QTest::newRow("MP2L: drag an item, foot inside") << int(TypeMulP2L) << mp2l << 2 << QPointF(1500, 900) << true;
    QTest::newRow("MP2L: drag an item, foot outside") << int(TypeMulP2L) << mp2l << 2 << QPointF(1950, 900) << false;
    // Moving p1 to (1400,400) keeps every foot inside. Moving it to (700,0) turns the line along
    // (1,-1) from (400,300); (1200,450) lies 650/sqrt 2 along it, giving the foot (725,-25), below
    // y = 0.
    QTest::newRow("MP2L: tilt the line, feet inside") << int(TypeMulP2L) << mp2l << 1 << QPointF(1400, 400) << true;
    // Tilted down, the foot of (1200, 450) falls below the picture.
    QTest::newRow("MP2L: tilt the line, a foot outside")
        << int(TypeMulP2L) << mp2l << 1 << QPointF(700, 0) << false;
    QTest::newRow("MP2L: a label anchor anywhere") << int(TypeMulP2L) << mp2l << 3 << QPointF(-500, 5000) << true;
    // A negative index is refused.
    QTest::newRow("MP2L: negative index") << int(TypeMulP2L) << mp2l << -2 << QPointF(500, 500) << false;

    const Points base{{100, 100}, {500, 100}};
    // The base is 400 long, so a parallel spans its click's x plus and minus 200: (150,300) gives
    // -50..350 and is refused, (300,300) gives 100..500, and (200,300) gives 0..400, touching the
    // border and accepted.
    QTest::newRow("parallel: an end leaves the picture")
        << int(TypeParallelLine) << base << -1 << QPointF(150, 300) << false;
    QTest::newRow("parallel: whole parallel inside") << int(TypeParallelLine) << base << -1 << QPointF(300, 300)
                                                      << true;
    QTest::newRow("parallel: an end on the border") << int(TypeParallelLine) << base << -1 << QPointF(200, 300)
                                                     << true;
    // On y = x the foot of (100,-200) is (-50,-50).
    QTest::newRow("parallel: foot outside") << int(TypeParallelLine) << Points{{100, 100}, {300, 300}} << -1
                                            << QPointF(100, -200) << false;
    const Points parallel = example(TypeParallelLine);
    // Item A (index 2) dragged to (1500,800) spans 1300..1700 and fits; at (1800,800) it would
    // span 1600..2000.
    QTest::newRow("parallel: drag an item along") << int(TypeParallelLine) << parallel << 2 << QPointF(1500, 800)
                                                  << true;
    QTest::newRow("parallel: drag an item so that it sticks out")
        << int(TypeParallelLine) << parallel << 2 << QPointF(1800, 800) << false;
    // With p1 at (2400,300) the base is 1700 long, half 850, so item B at x 800 would span
    // -50..1650.
    QTest::newRow("parallel: lengthen the base line, parallels stick out")
        << int(TypeParallelLine) << parallel << 1 << QPointF(2400, 300) << false;
    // With p1 at (1000,300) the base is 300 long, half 150, so the items span 750..1050, 650..950
    // and 850..1150.
    QTest::newRow("parallel: move the base line end, all fit")
        << int(TypeParallelLine) << parallel << 1 << QPointF(1000, 300) << true;
    // Index 5 is item B's label anchor.
    QTest::newRow("parallel: a label anchor anywhere") << int(TypeParallelLine) << parallel << 5
                                                       << QPointF(3000, -40) << true;
    // Horizontal, vertical and concentric shapes accept clicks and drags far outside the picture.
    QTest::newRow("horizontal: a click far outside") << int(TypeParallelLineH) << example(TypeParallelLineH) << -1
                                                     << QPointF(-5000, 99999) << true;
    QTest::newRow("horizontal: a drag far outside") << int(TypeParallelLineH) << example(TypeParallelLineH) << 2
                                                    << QPointF(-5000, -5000) << true;
    QTest::newRow("vertical: a click far outside") << int(TypeParallelLineV) << example(TypeParallelLineV) << -1
                                                   << QPointF(9999, -300) << true;
    QTest::newRow("concentric: a click far outside") << int(TypeConCircle) << example(TypeConCircle) << -1
                                                     << QPointF(-700, 4000) << true;
    QTest::newRow("concentric: a drag far outside") << int(TypeConCircle) << example(TypeConCircle) << 0
                                                    << QPointF(-700, 4000) << true;
}

void TestMultiItemShapes::pictureBorder()
{
    QFETCH(int, type);
    QFETCH(Points, clicks);
    QFETCH(int, index);
    QFETCH(QPointF, to);
    QFETCH(bool, accepted);
    // Index -1 asks CanAddPoint about the first item after the frame alone.
    if (index == -1) {
        std::unique_ptr<CCLBaseObject> drawing(createShape(type));
        feed(*drawing, clicks.mid(0, frameClicks(type)));
        QCOMPARE(drawing->CanAddPoint(to), accepted);
        return;
    }
    auto shape = drawShape(type, clicks);
    QVERIFY(shape);
    // CanMovePoint and MovePoint must give the same answer.
    QCOMPARE(shape->CanMovePoint(to, index), accepted);
    // The engine's drag takes the answer.
    const QVector<QPointF> before = shape->m_vecPoints;
    QCOMPARE(shape->MovePoint(to, index), accepted);
    if (!accepted)
        QCOMPARE(shape->m_vecPoints, before);
}

// ---- Typed values ---------------------------------------------------------------------------------

void TestMultiItemShapes::typedValues_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<Points>("clicks");
    QTest::addColumn<int>("index");
    QTest::addColumn<float>("value");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QPointF>("point"); // the item's point afterwards
    QTest::addColumn<float>("result");  // its value afterwards
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // For every type, index 3 is Min and 5 is Avg of three items, and index 1 is item B with value
    // 100; each refused row expects item B's point and value unchanged.
    for (int type : kTypes) {
        const Points clicks = example(type);
        const QPointF second = clicks.at(frameClicks(type) + 1);
        QTest::addRow("type %d: Min refused", type) << type << clicks << 3 << 50.0f << false << second << 100.0f;
        QTest::addRow("type %d: Avg refused", type) << type << clicks << 5 << 50.0f << false << second << 100.0f;
        QTest::addRow("type %d: negative index", type) << type << clicks << -1 << 50.0f << false << second << 100.0f;
        QTest::addRow("type %d: below 0.0001", type) << type << clicks << 1 << 0.00005f << false << second
                                                     << 100.0f;
        QTest::addRow("type %d: negative", type) << type << clicks << 1 << -20.0f << false << second << 100.0f;
        QTest::addRow("type %d: NaN", type) << type << clicks << 1 << nan << false << second << 100.0f;
        QTest::addRow("type %d: infinite", type) << type << clicks << 1 << inf << false << second << 100.0f;
    }
    // Doubling or halving the distance from the foot, on the same side.
    QTest::newRow("MP2L: item B doubled") << int(TypeMulP2L) << example(TypeMulP2L) << 1 << 200.0f << true
                                          << QPointF(900, 100) << 200.0f;
    // MP2L item B (900,200) with foot (900,300) doubles to 200 away at (900,100); the parallel's
    // item B (800,200) off y = 300 likewise moves to (800,100).
    QTest::newRow("parallel: item B doubled") << int(TypeParallelLine) << example(TypeParallelLine) << 1 << 200.0f
                                              << true << QPointF(800, 100) << 200.0f;
    // Item B (800,200) halved toward y = 300 lands at (800,250).
    QTest::newRow("horizontal: item B halved") << int(TypeParallelLineH) << example(TypeParallelLineH) << 1 << 50.0f
                                               << true << QPointF(800, 250) << 50.0f;
    // Off the base x = 900, item B (800,500) doubled lands at (700,500).
    QTest::newRow("vertical: item B doubled") << int(TypeParallelLineV) << example(TypeParallelLineV) << 1 << 200.0f
                                              << true << QPointF(700, 500) << 200.0f;
    // Circle B's point (960,640) at radius 100 tripled lands at (960,840).
    QTest::newRow("concentric: circle B tripled") << int(TypeConCircle) << example(TypeConCircle) << 1 << 300.0f
                                                  << true << QPointF(960, 840) << 300.0f;
    // A point on its foot cannot leave it.
    QTest::newRow("MP2L: an item on the line stays")
        << int(TypeMulP2L) << Points{{400, 300}, {1400, 300}, {700, 300}, {900, 340}} << 0 << 50.0f << true
        << QPointF(700, 300) << 0.0f;
    // These rows return true, yet the point has no direction to move in, so it stays and its value
    // stays 0.
    QTest::newRow("horizontal: an item at p0's height stays")
        << int(TypeParallelLineH) << Points{{400, 300}, {1400, 300}, {700, 300}, {900, 340}} << 0 << 50.0f << true
        << QPointF(700, 300) << 0.0f;
    QTest::newRow("concentric: a circle point on the centre stays")
        << int(TypeConCircle) << Points{{500, 500}, {500, 500}, {500, 530}} << 0 << 50.0f << true
        << QPointF(500, 500) << 0.0f;
    // A value whose point would be beyond any number is refused.
    QTest::newRow("MP2L: a point out of range") << int(TypeMulP2L)
                                                << Points{{400, 300}, {1400, 300}, {700, 300.5}, {900, 340}} << 0
                                                << 3.0e38f << false << QPointF(700, 300.5) << 0.5f;
}

void TestMultiItemShapes::typedValues()
{
    QFETCH(int, type);
    QFETCH(Points, clicks);
    QFETCH(int, index);
    QFETCH(float, value);
    QFETCH(bool, changed);
    QFETCH(QPointF, point);
    QFETCH(float, result);
    auto shape = drawShape(type, clicks);
    QVERIFY(shape);
    // Rows whose index is no item check item B (index 1) instead; items are the first
    // GetValueCount - 3 values.
    const int item = index >= 0 && index < shape->GetValueCount() - 3 ? index : 1;
    // ItemPointIndex gives the item's click; its anchor is the next point.
    const int at = multi(shape)->ItemPointIndex(item);
    const QPointF anchor = shape->m_vecPoints.at(at + 1);
    const QList<float> before = shape->m_listValues;
    QCOMPARE(shape->ChangeObjValAtIndex(index, value), changed);
    if (!changed) {
        QCOMPARE(shape->m_listValues, before);
    }
    QVERIFY2(isNear(shape->m_vecPoints.at(at), point, 1e-2),
             qPrintable(QStringLiteral("%1, %2").arg(shape->m_vecPoints.at(at).x()).arg(shape->m_vecPoints.at(at).y())));
    QVERIFY(qAbs(shape->m_listValues.at(item) - result) < 1e-2f);
    // The label anchor stays; nothing turns into NaN.
    QCOMPARE(shape->m_vecPoints.at(at + 1), anchor);
    QVERIFY(allFinite(*shape));

    // The store reaches the item through its quantity kind.
    const int kind = type == TypeConCircle ? KindRadius : KindLength;
    // The test expects the item's kind for 0 and -1 for 1, and GetValueIndex to give 2 for the
    // shape's own kind with index 2 and -1 for any other kind.
    QCOMPARE(shape->GetValueKind(0), kind);
    QCOMPARE(shape->GetValueKind(1), -1);
    QCOMPARE(shape->GetValueIndex(kind, 2), 2);
    QCOMPARE(shape->GetValueIndex(kind == KindLength ? KindRadius : KindLength, 2), -1);
    QCOMPARE(shape->GetValueIndex(KindGirth, 0), -1);

    // A shape still being drawn takes no value.
    std::unique_ptr<CCLBaseObject> drawing(createShape(type));
    // Frame plus one item through feed: the anchor is placed but the shape is not finished.
    feed(*drawing, clicks.mid(0, frameClicks(type) + 1));
    QVERIFY(!drawing->ChangeObjValAtIndex(0, 10.0f));
}

// ---- Hit tests ----------------------------------------------------------------------------------------

void TestMultiItemShapes::hitTests_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<Points>("clicks");
    QTest::addColumn<QPoint>("at"); // overlay point; the view shows the picture 1:1, y down
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("index");
    // Kinds: 1 a point handle with its index, 3 a drawn line, 0 nothing. A world point (x, y) is
    // at widget (x, 1080 - y).
    const Points mp2l = example(TypeMulP2L);
    // p0 (400,300) is at (400,780); the probe is 2 pixels off.
    QTest::newRow("MP2L: p0") << int(TypeMulP2L) << mp2l << QPoint(402, 781) << 1 << 0;
    // Item B (900,200) is at (900,880); its index 4 = 2 frame clicks + 2 x 1.
    QTest::newRow("MP2L: item B's point") << int(TypeMulP2L) << mp2l << QPoint(900, 877) << 1 << 4;
    // The line runs at widget y 780.
    QTest::newRow("MP2L: on the line") << int(TypeMulP2L) << mp2l << QPoint(1000, 783) << 3 << -1;
    // Item A (600,500) drops its perpendicular at x 600 between widget y 580 and 780; the probe is
    // 4 pixels off.
    QTest::newRow("MP2L: on item A's perpendicular") << int(TypeMulP2L) << mp2l << QPoint(604, 700) << 3 << -1;
    QTest::newRow("MP2L: nothing") << int(TypeMulP2L) << mp2l << QPoint(1700, 100) << 0 << -1;
    const Points parallel = example(TypeParallelLine);
    // p1 (1100,300) is at (1100,780).
    QTest::newRow("parallel: p1") << int(TypeParallelLine) << parallel << QPoint(1097, 782) << 1 << 1;
    // Parallel A through (900,500) runs at widget y 580 from x 700 to 1100.
    QTest::newRow("parallel: on parallel A") << int(TypeParallelLine) << parallel << QPoint(1050, 583) << 3 << -1;
    // The connector from the base to item A runs at x 900.
    QTest::newRow("parallel: on the dashed connector") << int(TypeParallelLine) << parallel << QPoint(897, 700) << 3
                                                       << -1;
    // 30 pixels past parallel A's right end at x 1100.
    QTest::newRow("parallel: beyond parallel A's end") << int(TypeParallelLine) << parallel << QPoint(1130, 580)
                                                       << 0 << -1;
    const Points h = example(TypeParallelLineH);
    // p1 was clicked at (1100,350) but its handle sits at p0's height, widget (1100,780).
    QTest::newRow("horizontal: p1 at p0's height") << int(TypeParallelLineH) << h << QPoint(1100, 780) << 1 << 1;
    // 3 pixels above the base line hits it; 5 pixels below, or 6 pixels past p1's x, finds
    // nothing.
    QTest::newRow("horizontal: 3 px above the line") << int(TypeParallelLineH) << h << QPoint(1090, 777) << 3 << -1;
    QTest::newRow("horizontal: beyond half the width") << int(TypeParallelLineH) << h << QPoint(1106, 777) << 0
                                                       << -1;
    QTest::newRow("horizontal: 5 px below the line") << int(TypeParallelLineH) << h << QPoint(950, 785) << 0 << -1;
    QTest::newRow("horizontal: on item A's line") << int(TypeParallelLineH) << h << QPoint(1050, 582) << 3 << -1;
    const Points v = example(TypeParallelLineV);
    QTest::newRow("vertical: beside the line") << int(TypeParallelLineV) << v << QPoint(903, 600) << 3 << -1;
    QTest::newRow("vertical: on item A's line") << int(TypeParallelLineV) << v << QPoint(1102, 900) << 3 << -1;
    // The base runs at x 900 from world y 200 to 800, widget 880 up to 280; y 260 is 20 pixels
    // past its top end.
    QTest::newRow("vertical: above the line's end") << int(TypeParallelLineV) << v << QPoint(903, 260) << 0 << -1;
    const Points con = example(TypeConCircle);
    // The centre (960,540) maps to itself since 1080 - 540 = 540.
    QTest::newRow("concentric: the centre") << int(TypeConCircle) << con << QPoint(961, 541) << 1 << 0;
    // Circle C's point (810,540) has index 5 = 1 centre + 2 x 2.
    QTest::newRow("concentric: circle C's point") << int(TypeConCircle) << con << QPoint(812, 540) << 1 << 5;
    // Circle A has radius 200, its top at (960,340); the probe is 5 pixels inside.
    QTest::newRow("concentric: on circle A") << int(TypeConCircle) << con << QPoint(960, 345) << 3 << -1;
    // The probe is sqrt(88^2 + 88^2), about 124.5, from the centre, between radii 100 and 150.
    QTest::newRow("concentric: between circles") << int(TypeConCircle) << con << QPoint(960 - 88, 540 - 88) << 0
                                                 << -1;
}

void TestMultiItemShapes::hitTests()
{
    QFETCH(int, type);
    QFETCH(Points, clicks);
    QFETCH(QPoint, at);
    QFETCH(int, kind);
    QFETCH(int, index);
    auto shape = drawShape(type, clicks);
    QVERIFY(shape);
    const ShapeHit hit = shape->HitTest(at);
    QCOMPARE(hit.kind, kind);
    // The index is only checked for handles (1) and labels (2).
    if (kind == 1 || kind == 2)
        QCOMPARE(hit.index, index);
}

void TestMultiItemShapes::labelHits_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("label"); // item k, or -1 for the summary
    QTest::addColumn<bool>("hit");
    for (int type : kTypes) {
        // Labels of items A and C and a three-item summary must hit for every type.
        QTest::addRow("type %d: item A's label", type) << type << 3 << 0 << true;
        QTest::addRow("type %d: item C's label", type) << type << 3 << 2 << true;
        QTest::addRow("type %d: summary of three", type) << type << 3 << -1 << true;
        // Only the multi-point-to-line shape answers for a one-item summary.
        QTest::addRow("type %d: summary of one", type) << type << 1 << -1 << (type == TypeMulP2L);
    }
}

void TestMultiItemShapes::labelHits()
{
    QFETCH(int, type);
    QFETCH(int, items);
    QFETCH(int, label);
    QFETCH(bool, hit);
    auto shape = drawShape(type, exampleItems(type, items));
    QVERIFY(shape);
    MultiItemShape* m = multi(shape);
    const QList<float>& v = shape->m_listValues;
    const int n = v.size() - 3;
    // The summary's anchor is the last point; item k's anchor follows its point.
    const int anchor = label < 0 ? shape->m_vecPoints.size() - 1 : m->ItemPointIndex(label) + 1;
    const QString text = label < 0 ? m->GetSummaryText(v.at(n), v.at(n + 1), v.at(n + 2)) : m->GetItemText(v.at(label), label);
    const QRect box = labelBox(shape->m_vecPoints.at(anchor), text);
    // -7 makes sure the check sees a value HitTestLabel wrote.
    int index = -7;
    QCOMPARE(shape->HitTestLabel(box.center(), index), hit ? 2 : 0);
    if (hit)
        QCOMPARE(index, anchor);
    // A point 400 to the right and 200 below the box hits no label.
    QCOMPARE(shape->HitTestLabel(box.bottomRight() + QPoint(400, 200), index), 0);

    // The summary anchor is a handle only for the multi-point-to-line shape.
    shape->MovePointBy(QPointF(1500, 900), shape->m_vecPoints.last(), shape->m_vecPoints.size() - 1);
    // The summary anchor was moved by the first argument minus the second, so it now sits at
    // (1500,900); only MP2L offers it as a handle, the others hit its label there (2) only when
    // the summary is painted, with more than one item.
    const ShapeHit summary = shape->HitTest(widgetOf(QPointF(1500, 900)));
    if (type == TypeMulP2L) {
        QCOMPARE(summary.kind, 1);
        QCOMPARE(summary.index, shape->m_vecPoints.size() - 1);
    } else {
        QCOMPARE(summary.kind, items > 1 ? 2 : 0);
    }

    // A dragged label moves its anchor only; the values stay.
    const QList<float> values = shape->m_listValues;
    // The anchor starts on the item's point, so after a (50,60) shift it sits at the point plus
    // (50,60), and no value changes.
    QVERIFY(shape->MovePointBy(QPointF(50, 60), QPointF(0, 0), m->ItemPointIndex(0) + 1));
    QCOMPARE(shape->m_listValues, values);
    QCOMPARE(shape->m_vecPoints.at(m->ItemPointIndex(0) + 1), shape->m_vecPoints.at(m->ItemPointIndex(0)) + QPointF(50, 60));
    // Dragging the item point leaves the anchor where it was.
    const QPointF anchorAt = shape->m_vecPoints.at(m->ItemPointIndex(0) + 1);
    // The item point moves 20 up in world y; the test expects the anchor to stay put.
    QVERIFY(shape->MovePoint(shape->m_vecPoints.at(m->ItemPointIndex(0)) + QPointF(0, 20), m->ItemPointIndex(0)));
    QCOMPARE(shape->m_vecPoints.at(m->ItemPointIndex(0) + 1), anchorAt);
}

// ---- Key points, minimum and maximum -----------------------------------------------------------

void TestMultiItemShapes::keyPoints_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    // The first list holds frame clicks plus item points (2 + 3, or 1 + 3 for the concentric
    // shape), the second list the label anchors, which MP2L leaves empty.
    QTest::newRow("MP2L") << int(TypeMulP2L) << 5 << 0;
    QTest::newRow("parallel") << int(TypeParallelLine) << 5 << 3;
    QTest::newRow("horizontal") << int(TypeParallelLineH) << 5 << 3;
    QTest::newRow("vertical") << int(TypeParallelLineV) << 5 << 3;
    QTest::newRow("concentric") << int(TypeConCircle) << 4 << 3;
}

void TestMultiItemShapes::keyPoints()
{
    QFETCH(int, type);
    QFETCH(int, first);
    QFETCH(int, second);
    auto shape = drawShape(type, example(type));
    QVERIFY(shape);
    // Labels dragged away from their points show which list takes what.
    for (int k = 0; k < 3; ++k)
        shape->MovePointBy(QPointF(10, 20), QPointF(0, 0), multi(shape)->ItemPointIndex(k) + 1);
    QList<QPointF> points;
    QList<QPointF> more;
    shape->GetKeyPoints(points, more);
    QCOMPARE(points.size(), first);
    QCOMPARE(more.size(), second);
    // Top-down picture pixels.
    for (int i = 0; i < first; ++i) {
        // The first list runs frame clicks first, then item points in item order.
        const QPointF world = shape->m_vecPoints.at(i < frameClicks(type) ? i : multi(shape)->ItemPointIndex(i - frameClicks(type)));
        QCOMPARE(points.at(i), QPointF(world.x(), 1080 - world.y()));
    }
    for (int k = 0; k < second; ++k) {
        const QPointF world = shape->m_vecPoints.at(multi(shape)->ItemPointIndex(k) + 1);
        QCOMPARE(more.at(k), QPointF(world.x(), 1080 - world.y()));
    }

    // Nothing while drawing, and nothing is appended on the way.
    std::unique_ptr<CCLBaseObject> drawing(createShape(type));
    // Frame plus one item with its anchor: the shape is not finished.
    feed(*drawing, example(type).mid(0, frameClicks(type) + 1));
    points.clear();
    drawing->GetKeyPoints(points, more);
    QVERIFY(points.isEmpty());
}

void TestMultiItemShapes::minMaxIndex_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<Points>("clicks");
    QTest::addColumn<int>("minIndex");
    QTest::addColumn<int>("maxIndex");
    for (int type : kTypes)
        QTest::addRow("type %d: 200, 100, 150", type) << type << example(type) << 1 << 0;
    // Three equal values whose average rounds below (5/7) or above (11/7)
    // them: only items are named, never the Min, Max or Avg entries.
    for (double v : {5.0 / 7.0, 11.0 / 7.0}) {
        // Centre (0,0) and points (v,0), (0,v), (-v,0) give three radii of v; the horizontal and
        // vertical rows put items v off the base on both sides. With all items equal the expected
        // answer is 0, 0, the first item.
        QTest::addRow("concentric: three radii of %.4f", v)
            << int(TypeConCircle) << Points{{0, 0}, {v, 0}, {0, v}, {-v, 0}} << 0 << 0;
        QTest::addRow("horizontal: three items %.4f off", v)
            << int(TypeParallelLineH) << Points{{0, 0}, {100, 0}, {10, v}, {20, v}, {30, -v}} << 0 << 0;
        QTest::addRow("vertical: three items %.4f off", v)
            << int(TypeParallelLineV) << Points{{0, 0}, {0, 100}, {v, 10}, {v, 20}, {-v, 30}} << 0 << 0;
    }
    // Values 5, 9, 5, 9: ties keep the first index, so Min is 0 and Max is 1.
    QTest::newRow("MP2L: equal values keep the first") << int(TypeMulP2L)
                                                       << Points{{0, 0}, {100, 0}, {10, 5}, {20, 9}, {30, 5}, {40, 9}}
                                                       << 0 << 1;
}

void TestMultiItemShapes::minMaxIndex()
{
    QFETCH(int, type);
    QFETCH(Points, clicks);
    QFETCH(int, minIndex);
    QFETCH(int, maxIndex);
    auto shape = drawShape(type, clicks);
    QVERIFY(shape);
    QList<int> out;
    QVERIFY(shape->GetMinMaxIndex(out));
    QCOMPARE(out, (QList<int>{minIndex, maxIndex}));
    // A completed shape without values yet answers false.
    std::unique_ptr<CCLBaseObject> drawing(createShape(type));
    // Fewer than ten items, so feed does not complete; the early finish makes it a whole shape,
    // but CalcValues has not run, so it holds no values.
    feed(*drawing, clicks);
    QVERIFY(drawing->CanFinishEarly());
    out.clear();
    QVERIFY(!drawing->GetMinMaxIndex(out));
    QVERIFY(out.isEmpty());
}

// ---- Snapping ------------------------------------------------------------------------------------------

void TestMultiItemShapes::snapping_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("placed");
    QTest::addColumn<int>("tolerance");
    QTest::addColumn<QPointF>("in");
    QTest::addColumn<bool>("snapped");
    QTest::addColumn<QPointF>("out");
    for (int type : {int(TypeMulP2L), int(TypeParallelLine)}) {
        // Read as half-size overlay pixels around p0 (100,100): (105,400) is picture (110,700), 10
        // off p0's x and within 20, so it snaps to (100,700).
        QTest::addRow("type %d: near p0's x", type) << type << 1 << 10 << QPointF(105, 400) << true << QPointF(100, 400);
        // (400,91) is picture (700,82), 18 off p0's y, so it snaps to (700,100).
        QTest::addRow("type %d: near p0's y", type) << type << 1 << 10 << QPointF(400, 91) << true << QPointF(400, 100);
        QTest::addRow("type %d: near neither", type) << type << 1 << 10 << QPointF(400, 400) << false << QPointF();
        // Tolerance 0 turns snapping off even at p0's exact x.
        QTest::addRow("type %d: no tolerance", type) << type << 1 << 0 << QPointF(100, 400) << false << QPointF();
        // Once both base points are placed no snap is made.
        QTest::addRow("type %d: line already placed", type) << type << 2 << 10 << QPointF(105, 400) << false
                                                            << QPointF();
    }
    // These three types never snap.
    for (int type : {int(TypeParallelLineH), int(TypeParallelLineV), int(TypeConCircle)})
        QTest::addRow("type %d: never", type) << type << 1 << 10 << QPointF(105, 400) << false << QPointF();
}

void TestMultiItemShapes::snapping()
{
    QFETCH(int, type);
    QFETCH(int, placed);
    QFETCH(int, tolerance);
    QFETCH(QPointF, in);
    QFETCH(bool, snapped);
    QFETCH(QPointF, out);
    // The view shows the picture at half size: 10 overlay pixels are 20 picture pixels.
    setMeasureViewSize(960, 540);
    // snapMode and the tolerance are module-wide; cleanup resets them.
    snapMode = true;
    g_nSnapTolerance = tolerance;
    // Scales the row's offset from p0 (100,100) by 2, so rows are written in overlay pixels.
    const QPointF inPicture(100 + (in.x() - 100) * 2, 100 + (in.y() - 100) * 2);
    std::unique_ptr<CCLBaseObject> drawing(createShape(type));
    feed(*drawing, Points{{100, 100}, {900, 700}}.mid(0, placed));
    // Seeded with (-1,-1); it is compared only when a snap is reported.
    QPointF result(-1, -1);
    QCOMPARE(drawing->SnapPoint(inPicture, result), snapped);
    if (snapped)
        QCOMPARE(result, QPointF(100 + (out.x() - 100) * 2, 100 + (out.y() - 100) * 2));
}

// ---- Side effects, data rows ----------------------------------------------------------------------

void TestMultiItemShapes::onlyTheStoreAppendsAnchors_data()
{
    QTest::addColumn<int>("type");
    for (int type : kTypes)
        QTest::addRow("type %d", type) << type;
}

void TestMultiItemShapes::onlyTheStoreAppendsAnchors()
{
    QFETCH(int, type);
    std::unique_ptr<CCLBaseObject> drawing(createShape(type));
    const Points clicks = example(type);
    // AddPoint directly, without the CheckComplete that feed adds.
    for (int i = 0; i < frameClicks(type) + 1; ++i)
        drawing->AddPoint(clicks.at(i));
    // An item point waits for its anchor.
    const int count = drawing->m_vecPoints.size();
    // None of the following calls may append a point, finish the shape or compute values while an
    // item waits for its anchor.
    drawing->CalcValues();
    paint(drawing.get(), true);
    paint(drawing.get(), false);
    QList<int> indexes;
    drawing->GetMinMaxIndex(indexes);
    QList<QPointF> a;
    QList<QPointF> b;
    drawing->GetKeyPoints(a, b);
    drawing->ChangeObjValAtIndex(0, 10.0f);
    QList<QRect> rects;
    drawing->GetObjectRects(rects);
    drawing->GetCreatingRects(rects);
    drawing->HitTest(widgetOf(clicks.at(0)));
    drawing->HasEnoughPoints();
    QCOMPARE(drawing->m_vecPoints.size(), count);
    QVERIFY(!dynamic_cast<MultiItemShape*>(drawing.get())->IsFinished());
    QVERIFY(drawing->m_listValues.isEmpty());
    // The store's own call appends the anchor.
    QVERIFY(!drawing->CheckComplete());
    // CheckComplete returns false with one item and appends the missing anchor.
    QCOMPARE(drawing->m_vecPoints.size(), count + 1);
}

void TestMultiItemShapes::dataRowsThroughTheStore_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    QTest::newRow("MP2L") << int(TypeMulP2L) << "MP2L1";
    QTest::newRow("parallel") << int(TypeParallelLine) << "Paralle1";
    QTest::newRow("horizontal") << int(TypeParallelLineH) << "Paralle H1";
    QTest::newRow("vertical") << int(TypeParallelLineV) << "Paralle V1";
    QTest::newRow("concentric") << int(TypeConCircle) << "R1";
}

void TestMultiItemShapes::dataRowsThroughTheStore()
{
    QFETCH(int, type);
    QFETCH(QString, name);
    CCLObjectContainer store;
    store.m_strSysUnit = QStringLiteral("mm");
    // Distance rate 0.5: each row shows half the pixel value, so 200 becomes 100.
    store.m_fDisRate = 0.5f;
    store.SetCurObjType(type);
    store.SetCurObjLanguage(1);
    // Fewer than ten items, so nothing completes and the store keeps the shape unstored until
    // drawing ends.
    for (const QPointF& p : example(type))
        store.CurObjAddPoint(p);
    QVERIFY(store.AllObjects().isEmpty());
    // The right button ends the drawing with three items.
    store.EndCurObjDrawing();
    QCOMPARE(store.AllObjects().size(), 1);
    // The store cleared its current object after copying it, as finish() does.
    QVERIFY(store.m_pCurObj->m_vecPoints.isEmpty());

    QStringList names;
    QList<float> rows;
    int first = -1;
    int last = -1;
    // Six rows: three items then Min, Max and Avg, with only the first row named.
    store.GetMeasureData(nullptr, &first, &last, names, rows);
    QCOMPARE(last - first + 1, 6);
    QCOMPARE(names, (QStringList{name, "", "", "", "", ""}));
    // kDataRowSize floats per row, indexed by the Kind constants.
    QCOMPARE(rows.size(), 6 * kDataRowSize);
    const float expected[6] = {200, 100, 150, 100, 200, 150};
    for (int row = 0; row < 6; ++row) {
        const float r = expected[row] * 0.5f;
        const QVector<float> data = rows.mid(row * kDataRowSize, kDataRowSize).toVector();
        // The concentric shape fills radius, girth 2 pi r and area pi r^2; at r = 100 the area is
        // about 31416, hence the wider tolerance. Its length stays 0.
        if (type == TypeConCircle) {
            QVERIFY(qAbs(data[KindRadius] - r) < 1e-3f);
            QVERIFY(qAbs(data[KindGirth] - r * 6.283185307f) < 1e-2f);
            QVERIFY(qAbs(data[KindArea] - r * r * 3.1415926535f) < 1.0f);
            QCOMPARE(data[KindLength], 0.0f);
        } else {
            QVERIFY(qAbs(data[KindLength] - r) < 1e-3f);
            for (int k = 1; k < kDataRowSize; ++k)
                QCOMPARE(data[k], 0.0f);
        }
    }
    // A typed value in the row of item B, in the unit shown.
    const int kind = type == TypeConCircle ? KindRadius : KindLength;
    // Row 1 is item B; the test expects its stored value to become 160.
    store.SetObjValueAtRow(1, kind, 80.0f / 0.5f);
    QVERIFY(qAbs(store.AllObjects().first()->m_listValues.at(1) - 160.0f) < 1e-2f);
    // Row 4 is the Max row; index 4 still holds 200 after 10 is typed there.
    store.SetObjValueAtRow(4, kind, 10.0f);
    QVERIFY(qAbs(store.AllObjects().first()->m_listValues.at(4) - 200.0f) < 1e-2f);
}

// ---- Painting and repaint areas ------------------------------------------------------------------

void TestMultiItemShapes::completedLabelsInTextColour_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("items");
    for (int type : kTypes) {
        QTest::addRow("type %d, one item", type) << type << 1;
        QTest::addRow("type %d, three items", type) << type << 3;
    }
}

void TestMultiItemShapes::completedLabelsInTextColour()
{
    QFETCH(int, type);
    QFETCH(int, items);
    auto shape = drawShape(type, exampleItems(type, items));
    QVERIFY(shape);
    // Green text lets inkIn's green test find labels apart from the red pen.
    shape->m_colorText = Qt::green;
    MultiItemShape* m = multi(shape);
    const QList<float>& v = shape->m_listValues;
    const int n = v.size() - 3;
    const QImage image = paint(shape.get(), true);
    QRgb green = 0;
    const QRect itemBox = labelBox(shape->m_vecPoints.at(m->ItemPointIndex(0) + 1), m->GetItemText(v.at(0), 0));
    // Item A's label is painted in the text colour.
    QVERIFY(inkIn(image, itemBox, &green));
    const QRect summaryBox = labelBox(shape->m_vecPoints.last(), m->GetSummaryText(v.at(n), v.at(n + 1), v.at(n + 2)));
    // The summary label is painted only with more than one item.
    QCOMPARE(inkIn(image, summaryBox, &green), items > 1);
    // The summary box is repainted whatever the number of items.
    QList<QRect> rects;
    shape->GetObjectRects(rects);
    // The repaint rects cover both label boxes even when the summary is not painted.
    QVERIFY(regionOf(rects).contains(summaryBox));
    QVERIFY(regionOf(rects).contains(itemBox));

    // Without labels only the lines are painted.
    QImage bare(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    bare.fill(Qt::transparent);
    QPainter painter(&bare);
    painter.setPen(QPen(Qt::red, 1));
    shape->DrawAllObject(&painter, false);
    painter.end();
    // With labels off, no ink may fall in the item box apart from its 20-pixel left strip and
    // 3-pixel top strip.
    QVERIFY(!inkIn(bare, itemBox.adjusted(20, 3, 0, 0)));
}

void TestMultiItemShapes::drawingStages_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("placed");
    QTest::addColumn<bool>("snap");
    QTest::addColumn<QPointF>("cursor");
    QTest::addColumn<QPoint>("probe");
    QTest::addColumn<bool>("ink");
    // Guides across the whole picture while snapping.
    QTest::newRow("MP2L: snap guides") << int(TypeMulP2L) << 1 << true << QPointF(900, 700) << QPoint(400, 5) << true;
    // p0 (400,300) sits at widget (400,780); with snapping a guide through its x reaches the probe
    // at the top edge (400,5), without snapping nothing does.
    QTest::newRow("MP2L: no guides") << int(TypeMulP2L) << 1 << false << QPointF(900, 700) << QPoint(400, 5) << false;
    // The parallel shape's guide through p0's widget y 780 reaches x 5.
    QTest::newRow("parallel: snap guides") << int(TypeParallelLine) << 1 << true << QPointF(900, 700)
                                           << QPoint(5, 780) << true;
    // The horizontal shape draws no snap guides.
    QTest::newRow("horizontal: no snap guides") << int(TypeParallelLineH) << 1 << true << QPointF(900, 700)
                                                << QPoint(700, 5) << false;
    // The rubber band of a base line runs on beyond the cursor and p0.
    QTest::newRow("parallel: extension beyond the cursor")
        << int(TypeParallelLine) << 1 << false << QPointF(1000, 500) << QPoint(1250, 414) << true;
    // With one point, p0 at widget (700,780) and cursor at (1000,580) give a slope of -2/3, so 250
    // past the cursor the band is near (1250,414). With the base placed, its extension reaches
    // (400,780), 300 left of p0.
    QTest::newRow("parallel: extension beyond p0") << int(TypeParallelLine) << 2 << false << QPointF(1500, 900)
                                                   << QPoint(400, 780) << true;
    // MP2L's line at widget y 780 gets no extension: 100 pixels left of p0 stays blank.
    QTest::newRow("MP2L: no extension") << int(TypeMulP2L) << 2 << false << QPointF(1500, 900) << QPoint(300, 780)
                                        << false;
    // The live parallel's own extension.
    QTest::newRow("parallel: live parallel extended") << int(TypeParallelLine) << 2 << false << QPointF(900, 600)
                                                      << QPoint(1400, 480) << true;
    // With one point the horizontal rubber band stays at p0's height.
    QTest::newRow("horizontal: rubber band level") << int(TypeParallelLineH) << 1 << false << QPointF(1000, 700)
                                                   << QPoint(1000, 780) << true;
    // p0 (700,300) is at widget y 780 and the cursor (1000,700) at (1000,380); the band stays at
    // 780 and nothing reaches 380.
    QTest::newRow("horizontal: not to the cursor") << int(TypeParallelLineH) << 1 << false << QPointF(1000, 700)
                                                   << QPoint(1000, 380) << false;
    // p0 (900,200) is at widget (900,880) and the cursor at (1300,380); the band runs up x 900 to
    // the cursor's height.
    QTest::newRow("vertical: rubber band upright") << int(TypeParallelLineV) << 1 << false << QPointF(1300, 700)
                                                   << QPoint(900, 380) << true;
    // The cursor (900,600) is at widget y 480; the live parallel spans 700..1100 yet its extension
    // reaches (1400,480), and the horizontal live item's guide reaches (1600,480) past the base
    // end at 1100.
    QTest::newRow("horizontal: live item's guide") << int(TypeParallelLineH) << 2 << false << QPointF(900, 600)
                                                   << QPoint(1600, 480) << true;
    // Nothing but the first dot while the cursor rests on it.
    QTest::newRow("concentric: cursor on the centre") << int(TypeConCircle) << 1 << false << QPointF(962, 542)
                                                      << QPoint(960, 520) << false;
    // A cursor 2 pixels from the centre leaves 20 pixels above it blank; a cursor 100 to the right
    // draws the live circle through widget (960,440).
    QTest::newRow("concentric: live circle") << int(TypeConCircle) << 1 << false << QPointF(1060, 540)
                                             << QPoint(960, 440) << true;
}

void TestMultiItemShapes::drawingStages()
{
    QFETCH(int, type);
    QFETCH(int, placed);
    QFETCH(bool, snap);
    QFETCH(QPointF, cursor);
    QFETCH(QPoint, probe);
    QFETCH(bool, ink);
    snapMode = snap;
    std::unique_ptr<CCLBaseObject> drawing(createShape(type));
    drawing->sequenceNumber = 4;
    feed(*drawing, example(type).mid(0, placed));
    // Each cursor is also a position the shape accepts as a click.
    QVERIFY(drawing->CanAddPoint(cursor));
    drawing->MoveCursorPoint(cursor);
    const QImage image = paint(drawing.get(), false);
    // A 5 x 5 box around the probe allows for antialiasing and rounding.
    QCOMPARE(inkIn(image, QRect(probe - QPoint(2, 2), QSize(5, 5))), ink);
    QList<QRect> rects;
    drawing->GetCreatingRects(rects);
    int count = 0;
    // Every drawn pixel must lie inside GetCreatingRects, or a repaint of those rects would leave
    // stale pixels behind.
    const QPoint outside = paintOutside(image, regionOf(rects), count);
    QVERIFY2(outside == QPoint(-1, -1), qPrintable(QStringLiteral("at %1, %2").arg(outside.x()).arg(outside.y())));
}

void TestMultiItemShapes::finishedPaintingStaysInItsRepaintArea_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("mode");
    for (int type : kTypes) {
        QTest::addRow("type %d", type) << type << 0;
        QTest::addRow("type %d, label mode 3", type) << type << 3;
    }
}

void TestMultiItemShapes::finishedPaintingStaysInItsRepaintArea()
{
    QFETCH(int, type);
    QFETCH(int, mode);
    labelMode = mode;
    std::unique_ptr<CCLBaseObject> drawing(createShape(type));
    // A two-digit sequence number makes the labels longer.
    drawing->sequenceNumber = 12;
    int refused = 0;
    // Ten items complete the shape by themselves, with no click refused.
    QVERIFY(feed(*drawing, tenItems(type), &refused));
    QCOMPARE(refused, 0);
    auto shape = finish(*drawing);
    QCOMPARE(shape->GetValueCount(), 13);
    QList<QRect> rects;
    shape->GetObjectRects(rects);
    const QImage image = paint(shape.get(), true);
    int ink = 0;
    const QPoint outside = paintOutside(image, regionOf(rects), ink);
    QVERIFY2(outside == QPoint(-1, -1),
             qPrintable(QStringLiteral("painted outside the repaint area at %1, %2").arg(outside.x()).arg(outside.y())));
    // More than 2000 painted pixels, so an empty painting cannot pass.
    QVERIFY(ink > 2000);
}

void TestMultiItemShapes::drawingStaysInItsRepaintArea_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("placed");
    QTest::addColumn<bool>("snap");
    QTest::addColumn<QPointF>("cursor");
    for (int type : kTypes) {
        const int frame = frameClicks(type);
        const Points clicks = tenItems(type);
        // Nine items placed, the tenth following the cursor: the heaviest drawing.
        QTest::addRow("type %d, nine items, cursor away", type) << type << frame + 9 << false << QPointF(1450, 620);
        // The cursor 2 right of and 3 off the ninth item click.
        QTest::addRow("type %d, nine items, cursor on the last", type)
            << type << frame + 9 << false << clicks.at(frame + 8) + QPointF(2, -3);
        QTest::addRow("type %d, four items", type) << type << frame + 4 << false << QPointF(520, 880);
        QTest::addRow("type %d, frame only", type) << type << frame << false << QPointF(1450, 620);
        // With snapping on after one click the guides cross the picture and must still lie in the
        // rects.
        QTest::addRow("type %d, first click, snapping", type) << type << 1 << true << QPointF(1450, 620);
        QTest::addRow("type %d, first click, cursor on it", type) << type << 1 << false
                                                                  << clicks.at(0) + QPointF(3, 3);
    }
}

void TestMultiItemShapes::drawingStaysInItsRepaintArea()
{
    QFETCH(int, type);
    QFETCH(int, placed);
    QFETCH(bool, snap);
    QFETCH(QPointF, cursor);
    snapMode = snap;
    std::unique_ptr<CCLBaseObject> drawing(createShape(type));
    drawing->sequenceNumber = 7;
    int refused = 0;
    // The placed clicks must not complete the shape, and none may be refused.
    QVERIFY(!feed(*drawing, tenItems(type).mid(0, placed), &refused));
    QCOMPARE(refused, 0);
    QVERIFY(drawing->CanAddPoint(cursor));
    drawing->MoveCursorPoint(cursor);
    QList<QRect> rects;
    drawing->GetCreatingRects(rects);
    const QImage image = paint(drawing.get(), false);
    int ink = 0;
    const QPoint outside = paintOutside(image, regionOf(rects), ink);
    QVERIFY2(outside == QPoint(-1, -1),
             qPrintable(QStringLiteral("painted outside the repaint area at %1, %2").arg(outside.x()).arg(outside.y())));
    QVERIFY(ink > 0);
}

void TestMultiItemShapes::cursorMoveRepaintsOldAndNewArea_data()
{
    QTest::addColumn<int>("type");
    for (int type : kTypes)
        QTest::addRow("type %d", type) << type;
}

void TestMultiItemShapes::cursorMoveRepaintsOldAndNewArea()
{
    QFETCH(int, type);
    // A shown widget, so repaint requests arrive as paint events.
    RepaintRecorder overlay;
    overlay.resize(1920, 1080);
    overlay.show();
    QVERIFY(QTest::qWaitForWindowExposed(&overlay));
    // The module sends its repaint requests to this widget.
    setOverlayWidget(&overlay);

    std::unique_ptr<CCLBaseObject> drawing(createShape(type));
    drawing->sequenceNumber = 1;
    feed(*drawing, exampleItems(type, 2));
    drawing->MoveCursorPoint(QPointF(1000, 420));
    QList<QRect> before;
    drawing->GetCreatingRects(before);
    // Waits for the first round of paint events, then clears them so only later requests count.
    QTRY_VERIFY(!overlay.painted.isEmpty());
    overlay.painted = QRegion();

    drawing->MoveCursorPoint(QPointF(1300, 800));
    QList<QRect> after;
    drawing->GetCreatingRects(after);
    // Clipped to the overlay, since requests beyond it cannot arrive.
    const QRegion expected = regionOf(before + after).intersected(overlay.rect());
    // The live item's old place is cleared and its new one drawn.
    QTRY_COMPARE(overlay.painted.intersected(expected), expected);
    // Only what the drawing covers, never the whole overlay.
    qint64 area = 0;
    // A region's rectangles do not overlap, so their summed area is the region's area.
    for (const QRect& r : expected)
        area += qint64(r.width()) * r.height();
    QVERIFY2(area < 1920 * 1080 / 2, qPrintable(QString::number(area)));

    // A click repaints the drawing before and after it.
    overlay.painted = QRegion();
    // AddPoint without CheckComplete, so only the new point's repaint is tested.
    drawing->AddPoint(QPointF(1300, 800));
    QList<QRect> clicked;
    drawing->GetCreatingRects(clicked);
    const QRegion both = regionOf(after + clicked).intersected(overlay.rect());
    QTRY_COMPARE(overlay.painted.intersected(both), both);
}

void TestMultiItemShapes::badInputNeverMakesNaN_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<Points>("clicks");
    QTest::addColumn<float>("rate");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int type : kTypes) {
        // NaN and infinite rates are set after finishing; the third row puts every click on
        // (500,500), leaving a zero-length base and zero distances.
        QTest::addRow("type %d: a calibration that is no number", type) << type << example(type) << nan;
        QTest::addRow("type %d: an infinite calibration", type)
            << type << example(type) << std::numeric_limits<float>::infinity();
        QTest::addRow("type %d: all clicks on one spot", type)
            << type << Points{{500, 500}, {500, 500}, {500, 500}, {500, 500}} << 1.0f;
    }
}

void TestMultiItemShapes::badInputNeverMakesNaN()
{
    QFETCH(int, type);
    QFETCH(Points, clicks);
    QFETCH(float, rate);
    auto shape = drawShape(type, clicks);
    QVERIFY(shape);
    // Set after finishing, so the rate reaches only code that reads GetScaleRate.
    shape->m_fDisRate = rate;
    QVERIFY(allFinite(*shape));
    MultiItemShape* m = multi(shape);
    const QList<float>& v = shape->m_listValues;
    const int n = v.size() - 3;
    // The bad rate multiplies every label value, as in the labels test.
    const float s = shape->GetScaleRate();
    QStringList texts;
    for (int k = 0; k < n; ++k)
        texts << m->GetItemText(v.at(k) * s, k);
    texts << m->GetSummaryText(v.at(n) * s, v.at(n + 1) * s, v.at(n + 2) * s);
    for (const QString& text : qAsConst(texts)) {
        // Non-finite floats format as text containing "nan" or "inf".
        QVERIFY2(!text.contains(QLatin1String("nan"), Qt::CaseInsensitive), qPrintable(text));
        QVERIFY2(!text.contains(QLatin1String("inf"), Qt::CaseInsensitive), qPrintable(text));
    }
    QList<float> rows;
    shape->AppendDataRows(rows);
    // One row per item plus Min, Max and Avg, all finite.
    QCOMPARE(rows.size(), (n + 3) * kDataRowSize);
    for (float f : qAsConst(rows))
        QVERIFY(std::isfinite(f));
    // Painting and hit testing a degenerate shape are quiet.
    paint(shape.get(), true);
    // Return values are ignored: painting, rects and hit tests must only leave every point and
    // value finite.
    QList<QRect> rects;
    shape->GetObjectRects(rects);
    // (500,580) is the widget point of (500,500).
    shape->HitTest(QPoint(500, 580));
    QVERIFY(allFinite(*shape));
}

QTEST_MAIN(TestMultiItemShapes)
#include "tst_multiitemshapes.moc"
