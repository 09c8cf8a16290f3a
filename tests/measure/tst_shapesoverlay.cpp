// The eight distance, area and note shapes drawn with the mouse on the real
// overlay over the specimen (a 960 x 540 view of the 1920 x 1080 picture, so
// one overlay pixel is two picture pixels, calibration "default"): each
// tool's shape, its data row, a dragged handle and a typed value.

#include "CLText.h"
#include "Globals.h"
#include "OverlayFixture.h"

#include <QLineEdit>
#include <QtTest>

using namespace overlaytest;

namespace {

// Nine texts of one data row, "0.00" where the shape reports nothing.
QStringList rowOf(std::initializer_list<std::pair<int, const char*>> entries)
{
    QStringList row;
    for (int i = 0; i < kDataRowSize; ++i)
        row.append(QStringLiteral("0.00"));
    for (const auto& e : entries)
        row[e.first] = QString::fromUtf8(e.second);
    return row;
}

std::function<void(QWidget*)> typeNote(const QString& text)
{
    return [=](QWidget* w) {
        auto* line = w->findChild<QLineEdit*>(QStringLiteral("lineEdit"));
        QVERIFY(line);
        line->setText(text);
        w->findChild<QPushButton*>(QStringLiteral("pushButton"))->click();
    };
}

constexpr int kCentreLines = -1; // no tool: type 26 is chosen in the store

struct ShapeDrawing
{
    const char* name;
    int tool;
    QVector<QPoint> clicks;
};

// Where each shape goes; none overlaps another, so all can share one overlay.
const ShapeDrawing kDrawings[] = {
    {"P2L", 1, {{360, 60}, {560, 60}, {460, 120}}},
    {"Rect", 9, {{100, 100}, {250, 200}}},
    {"L2L", 2, {{100, 300}, {300, 300}, {120, 360}, {280, 360}}},
    {"Polygon", 10, {{620, 100}, {800, 100}, {800, 230}, {800, 230}}},
    {"PolyLine", 8, {{400, 250}, {550, 250}, {550, 330}, {550, 330}}},
    {"R2R", 12, {{590, 460}, {640, 510}, {690, 460}, {610, 460}}},
    {"CL2CL", kCentreLines, {{100, 420}, {300, 420}, {100, 440}, {100, 480}, {100, 500}}},
    {"Text", 16, {{330, 470}, {410, 505}}},
};

} // namespace

class TestShapesOverlay : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void drawDragAndType_data();
    void drawDragAndType();
    void screenshotOfTheEightShapes();

private:
    void draw(const ShapeDrawing& drawing);
    void dragRight(QPoint from, QPoint to);
    CCLObjectContainer& store() { return m_overlay.store(); }

    OverlayOverSpecimen m_overlay;
};

void TestShapesOverlay::initTestCase()
{
    installFontSubstitutions();
}

void TestShapesOverlay::init()
{
    m_overlay.setUp();
}

void TestShapesOverlay::cleanup()
{
    m_overlay.tearDown();
}

// Picks the tool, moves to and clicks each point as an operator does, and
// drops the tool with a right click on empty ground.
void TestShapesOverlay::draw(const ShapeDrawing& drawing)
{
    ItemLayer* layer = m_overlay.layer;
    if (drawing.tool == kCentreLines) {
        MessagePassing::instance()->emitUseMeasureTool(0); // measure mode and cursor
        store().SetCurObjType(TypeCL2CL);
        store().SetCurObjLanguage(1);
    } else {
        MessagePassing::instance()->emitUseMeasureTool(drawing.tool);
    }
    QPoint last = drawing.clicks.first();
    for (const QPoint& p : drawing.clicks) {
        moveMouse(layer, (last + p) / 2);
        moveMouse(layer, p);
        QTest::mouseClick(layer, Qt::LeftButton, {}, p);
        last = p;
    }
    QTest::mouseClick(layer, Qt::RightButton, {}, QPoint(940, 10));
    QCOMPARE(store().m_nCurType, 0);
}

void TestShapesOverlay::dragRight(QPoint from, QPoint to)
{
    ItemLayer* layer = m_overlay.layer;
    QTest::mousePress(layer, Qt::RightButton, {}, from);
    moveMouse(layer, (from + to) / 2, Qt::RightButton);
    moveMouse(layer, to, Qt::RightButton);
    QTest::mouseRelease(layer, Qt::RightButton, {}, to);
}

void TestShapesOverlay::drawDragAndType_data()
{
    QTest::addColumn<int>("shape"); // index into kDrawings
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("row");
    QTest::addColumn<QPoint>("dragFrom");
    QTest::addColumn<QPoint>("dragTo");
    QTest::addColumn<QStringList>("dragged");
    QTest::addColumn<int>("typedKind"); // -1: nothing to type
    QTest::addColumn<double>("typed");
    QTest::addColumn<QStringList>("afterTyping");
    // Picture pixels, "default" calibration: 1 mm each.
    QTest::newRow("P2L") << 0 << int(TypeP2L) << rowOf({{0, "120.00"}}) << QPoint(460, 120) << QPoint(460, 160)
                         << rowOf({{0, "200.00"}}) << int(KindLength) << 50.0 << rowOf({{0, "50.00"}});
    QTest::newRow("Rect") << 1 << int(TypeRect)
                          << rowOf({{1, "1000.00"}, {2, "60000.00"}, {5, "300.00"}, {6, "200.00"}})
                          << QPoint(250, 200) << QPoint(300, 200)
                          << rowOf({{1, "1200.00"}, {2, "80000.00"}, {5, "400.00"}, {6, "200.00"}})
                          << int(KindWidth) << 500.0
                          << rowOf({{1, "1400.00"}, {2, "100000.00"}, {5, "500.00"}, {6, "200.00"}});
    QTest::newRow("L2L") << 2 << int(TypeL2L) << rowOf({{0, "120.00"}}) << QPoint(280, 360) << QPoint(280, 380)
                         << rowOf({{0, "140.00"}}) << int(KindLength) << 60.0 << rowOf({{0, "60.00"}});
    // Neither the polygon nor the polyline takes typed values.
    QTest::newRow("Polygon") << 3 << int(TypePolygon) << rowOf({{1, "1064.07"}, {2, "46800.00"}})
                             << QPoint(800, 230) << QPoint(800, 250) << rowOf({{1, "1128.61"}, {2, "54000.00"}})
                             << int(KindGirth) << 5.0 << rowOf({{1, "1128.61"}, {2, "54000.00"}});
    QTest::newRow("PolyLine") << 4 << int(TypePolyLine) << rowOf({{1, "460.00"}}) << QPoint(550, 330)
                              << QPoint(550, 350) << rowOf({{1, "500.00"}}) << int(KindGirth) << 5.0
                              << rowOf({{1, "500.00"}});
    QTest::newRow("R2R") << 5 << int(TypeR2R) << rowOf({{0, "40.00"}}) << QPoint(610, 460) << QPoint(600, 460)
                         << rowOf({{0, "20.00"}}) << int(KindLength) << 30.0 << rowOf({{0, "30.00"}});
    QTest::newRow("CL2CL") << 6 << int(TypeCL2CL) << rowOf({{0, "120.00"}}) << QPoint(100, 500) << QPoint(100, 520)
                           << rowOf({{0, "140.00"}}) << int(KindLength) << 60.0 << rowOf({{0, "60.00"}});
    // The note's text is grabbed beside its second point and drags that point.
    QTest::newRow("Text") << 7 << int(TypeText) << QStringList() << QPoint(435, 515) << QPoint(455, 525)
                          << QStringList() << -1 << 0.0 << QStringList();
}

void TestShapesOverlay::drawDragAndType()
{
    QFETCH(int, shape);
    QFETCH(int, type);
    QFETCH(QStringList, row);
    QFETCH(QPoint, dragFrom);
    QFETCH(QPoint, dragTo);
    QFETCH(QStringList, dragged);
    QFETCH(int, typedKind);
    QFETCH(double, typed);
    QFETCH(QStringList, afterTyping);
    MessagePassing* hub = MessagePassing::instance();
    QSignalSpy rows(hub, &MessagePassing::updateMeasureDataSignal);
    const ShapeDrawing& drawing = kDrawings[shape];
    {
        ModalAnswers answers({typeNote(QStringLiteral("crack"))});
        draw(drawing);
        QCOMPARE(answers.shown, type == TypeText ? 1 : 0);
    }
    QCOMPARE(store().AllObjects().size(), 1);
    CCLBaseObject* made = store().AllObjects().first();
    QCOMPARE(made->objectType, type);
    QVERIFY(!rows.isEmpty());
    QCOMPARE(rows.last().at(0).toInt(), -1);
    QCOMPARE(rowValues(rows.last()), row);
    const QStringList names = rows.last().at(2).value<QList<QString>>();
    QCOMPARE(names.size(), row.isEmpty() ? 0 : 1);

    // A right drag of one handle recomputes and sends that shape's row.
    rows.clear();
    const QVector<QPointF> before = made->m_vecPoints;
    dragRight(dragFrom, dragTo);
    QCOMPARE(made->m_vecPoints.size(), before.size());
    QVERIFY(made->m_vecPoints != before);
    if (type == TypeText) {
        // Grabbed as handle 1, the second point jumps to the pointer.
        QCOMPARE(made->m_vecPoints.at(1), QPointF(2 * dragTo.x(), 1080 - 2 * dragTo.y()));
        QCOMPARE(static_cast<CLText*>(made)->m_strText, QStringLiteral("crack"));
        return;
    }
    QVERIFY(!rows.isEmpty());
    QCOMPARE(rows.last().at(0).toInt(), 0);
    QCOMPARE(rowValues(rows.last()), dragged);

    // A typed value reshapes it where the shape takes one.
    rows.clear();
    hub->emitSetMeasureItemData(0, typedKind + 1, typed, true);
    QVERIFY(!rows.isEmpty());
    QCOMPARE(rowValues(rows.last()), afterTyping);
}

void TestShapesOverlay::screenshotOfTheEightShapes()
{
    MessagePassing* hub = MessagePassing::instance();
    hub->emitSetMeasureFontSize(16);
    QSignalSpy rows(hub, &MessagePassing::updateMeasureDataSignal);
    {
        ModalAnswers answers({typeNote(QStringLiteral("crack here"))});
        for (const ShapeDrawing& drawing : kDrawings)
            draw(drawing);
        QCOMPARE(answers.shown, 1);
    }
    QCOMPARE(store().AllObjects().size(), 8);
    // Seven rows: the note has none.
    QCOMPARE(rowValues(rows.last()).size(), 7 * kDataRowSize);

    const QImage shot = m_overlay.picture()->grab().toImage();
    const QString file = QCoreApplication::applicationDirPath() + QStringLiteral("/shapes_overlay.png");
    QVERIFY(shot.save(file));
    qInfo() << "screenshot:" << file;
    // Each shape has its lines where it was drawn.
    for (const QPoint& p : QVector<QPoint>{{460, 60}, {130, 100}, {200, 300}, {800, 160}, {475, 250}, {640, 410},
                                           {250, 430}, {350, 480}})
        QVERIFY2(redNear(shot, p), qPrintable(QStringLiteral("%1,%2").arg(p.x()).arg(p.y())));
}

QTEST_MAIN(TestShapesOverlay)
#include "tst_shapesoverlay.moc"
