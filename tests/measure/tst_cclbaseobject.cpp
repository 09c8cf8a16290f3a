/*
 * Checks the behaviour CCLBaseObject gives every shape, using FakeShape, which answers the
 * type-specific hooks with fixed, minimal values so that only base logic decides each outcome.
 * Each test builds a shape, writes its points, values and calibration fields directly, and then
 * calls one base method: data rows, the name column, hit testing, point dragging or label sizing.
 * Before each test, init creates a fresh active TQMeasureSys facade and fixes image and view at
 * 1920 by 1080. cleanup destroys the facade, and the label-size test destroys it early to see what
 * the base returns without one.
 */
#include "CCLBaseObject.h"
#include "MeasureGeometry.h"
#include "MeasureModule.h"
#include "TQMeasureSys.h"

#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// A shape of any type id with given value kinds per item; complete once it
// holds its points. Only what the base needs is answered.
class FakeShape : public CCLBaseObject
{
public:
    // The type id selects which type-specific rules the base applies. kinds gives one value kind
    // per item, so its size is the values per item. The name S is what the name column prefixes to
    // the sequence number.
    FakeShape(int type, QList<int> kinds)
        : m_kinds(std::move(kinds))
    {
        objectType = type;
        m_strName = QStringLiteral("S");
    }
    void GetCreatingRects(QList<QRect>&) override {}
    void GetObjectRects(QList<QRect>& rects) override { rects.append(QRect(0, 0, 1, 1)); }
    void UpdateObject() override {}
    // Completion and HasEnoughPoints both need only two points. The tests set any further points
    // directly.
    bool CheckComplete() override { return m_vecPoints.size() >= 2; }
    bool CanMovePoint(const QPointF&, int) override { return true; }
    bool CanAddPoint(const QPointF&) override { return true; }
    void CalcValues() override {}
    QString GetValueText(float value, bool) override { return QString::number(double(value), 'f', 2); }
    int HitTestBody(const QPoint&) override { return 0; }
    void DrawAllObject(QPainter*, bool) override {}
    void DrawCreating(QPainter*) override {}
    void AddPoint(const QPointF& p) override { m_vecPoints.append(p); }
    void MoveCursorPoint(const QPointF& p) override { m_ptCursor = p; }
    bool ChangeObjValAtIndex(int, float) override { return false; }
    int GetValuesPerItem() override { return m_kinds.size(); }
    // Positions past the list answer -1, the kind the base sees for a value with no quantity.
    int GetValueKind(int index) override { return index < m_kinds.size() ? m_kinds.at(index) : -1; }
    int GetValueIndex(int, int) override { return -1; }
    bool HasEnoughPoints() override { return m_vecPoints.size() >= 2; }
    void SetLanguage(int language) override { m_nLanguage = language; }

private:
    QList<int> m_kinds;
};

using Row = QList<float>;

} // namespace

class TestCCLBaseObject : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void dataRows_data();
    void dataRows();
    void namesOnlyOnTheFirstItem();
    void handleBeatsLabelAndTextMarkLabelDragsItsSecondPoint();
    void parallelLinesKeepTheirDirectionWhileDragged_data();
    void parallelLinesKeepTheirDirectionWhileDragged();
    void labelSizeComesFromTheFacade();

private:
    std::unique_ptr<TQMeasureSys> m_sys;
};

void TestCCLBaseObject::init()
{
    m_sys = std::make_unique<TQMeasureSys>();
    m_sys->m_bActive = true;
    // Image and view share one fixed size before every test, so the widget positions used in the
    // hit tests come out the same each run.
    setMeasureImageSize(1920, 1080);
    setMeasureViewSize(1920, 1080);
}

void TestCCLBaseObject::cleanup()
{
    m_sys.reset();
}

void TestCCLBaseObject::dataRows_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QList<int>>("kinds");
    QTest::addColumn<QList<float>>("values");
    QTest::addColumn<float>("disRate");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QList<float>>("rows");
    // Each item yields nine entries indexed by value kind: kind 0 goes to entry 0, kind 1 to entry
    // 1, and so on, with entry 8 filled from the radius for a plain circle. Lengths scale by
    // disRate and areas by its square, so at rate 2 an area of πr² = 314.16 becomes 1256.6.
    const float r = 10.0f;
    const float pi = 3.1415926535f;
    // Circle of radius 10 px at 2 mm/px: girth and area from 2πR and πR², diameter twice the radius.
    QTest::newRow("circle") << int(TypeCircle) << QList<int>{7, 1, 2} << QList<float>{r, 2 * pi * r, pi * r * r}
                            << 2.0f << "mm"
                            << Row{0, 2 * pi * r * 2, pi * r * r * 4, 0, 0, 0, 0, 20, 40};
    // Angles at kind 3 are copied unchanged whatever the rate, so 30 stays 30 at rate 5.
    QTest::newRow("angle unscaled") << int(TypeAngle) << QList<int>{3} << QList<float>{30} << 5.0f << "um"
                                    << Row{0, 0, 0, 30, 0, 0, 0, 0, 0};
    // Arc radians at kind 4 stay 1.5, while the radius of 100 at kind 7 scales by 0.1 to 10. Entry
    // 8 stays 0, so the diameter is filled only for a plain circle.
    QTest::newRow("arc radian unscaled") << int(TypeArc) << QList<int>{4, 7} << QList<float>{1.5f, 100} << 0.1f
                                         << "mm" << Row{0, 0, 0, 0, 1.5f, 0, 0, 10, 0};
    // Girth 60 times 0.5 gives 30 and area 200 times 0.25 gives 50. Kinds 5 and 6 halve 20 and 10
    // to 10 and 5.
    QTest::newRow("rectangle") << int(TypeRect) << QList<int>{1, 2, 5, 6} << QList<float>{60, 200, 20, 10} << 0.5f
                               << "mm" << Row{0, 30, 50, 0, 0, 10, 5, 0, 0};
    // The pix unit writes the raw pixel values even though disRate is 0.5.
    QTest::newRow("pix ignores calibration") << int(TypeRect) << QList<int>{1, 2, 5, 6}
                                             << QList<float>{60, 200, 20, 10} << 0.5f << "pix"
                                             << Row{0, 60, 200, 0, 0, 20, 10, 0, 0};
    // One value per item and two values make two items, so the result is two nine-entry blocks, 18
    // entries in all, with each value at entry 0 of its own block.
    QTest::newRow("two items") << int(TypeParallelLine) << QList<int>{0} << QList<float>{10, 20} << 1.0f << "mm"
                               << Row{10, 0, 0, 0, 0, 0, 0, 0, 0, 20, 0, 0, 0, 0, 0, 0, 0, 0};
    // A concentric circle derives girth 2π and area π from radius 1 but leaves entry 8 at 0.
    QTest::newRow("concentric circle") << int(TypeConCircle) << QList<int>{7} << QList<float>{1} << 1.0f << "mm"
                                       << Row{0, 6.283185f, 3.1415927f, 0, 0, 0, 0, 1, 0};
    // A text mark contributes no entries at all, not even a block of zeros.
    QTest::newRow("text mark gives no row") << int(TypeText) << QList<int>{} << QList<float>{} << 1.0f << "mm"
                                            << Row{};
    // Kind -1 still yields a full block, all zeros.
    QTest::newRow("marker has no quantity") << int(TypeSign1) << QList<int>{-1} << QList<float>{1} << 1.0f << "mm"
                                            << Row{0, 0, 0, 0, 0, 0, 0, 0, 0};
    // A NaN value is written as 0, so the row stays finite.
    QTest::newRow("not a number becomes 0") << int(TypeP2P) << QList<int>{0} << QList<float>{std::nanf("")}
                                            << 1.0f << "mm" << Row{0, 0, 0, 0, 0, 0, 0, 0, 0};
}

void TestCCLBaseObject::dataRows()
{
    QFETCH(int, type);
    QFETCH(QList<int>, kinds);
    QFETCH(QList<float>, values);
    QFETCH(float, disRate);
    QFETCH(QString, unit);
    QFETCH(QList<float>, rows);
    FakeShape shape(type, kinds);
    shape.m_listValues = values;
    shape.m_fDisRate = disRate;
    shape.m_strSysUnit = unit;
    // m_fUnitRate comes from the shared rate table by unit name, so it always matches
    // m_strSysUnit.
    shape.m_fUnitRate = g_fUnitRates[unitIndex(unit)];
    QList<float> got;
    shape.AppendDataRows(got);
    // Sizes are compared first, so a missing or extra block fails before any entries are compared.
    QCOMPARE(got.size(), rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        QVERIFY2(std::isfinite(got.at(i)), qPrintable(QString::number(i)));
        // The tolerance is relative 1e-3 for large entries and absolute 1e-3 below 1. For example,
        // 1256.6 may be off by 1.26, but 0 only by 0.001.
        QVERIFY2(std::fabs(got.at(i) - rows.at(i)) <= 1e-3f * qMax(1.0f, std::fabs(rows.at(i))),
                 qPrintable(QStringLiteral("entry %1: %2, expected %3").arg(i).arg(got.at(i)).arg(rows.at(i))));
    }
}

void TestCCLBaseObject::namesOnlyOnTheFirstItem()
{
    FakeShape shape(TypeMulP2L, {0});
    // With one value per item, these six values make six items.
    shape.m_listValues = {1, 2, 3, 1, 3, 2};
    shape.sequenceNumber = 4;
    QStringList names;
    shape.AppendNameColumn(names);
    // Only the first item carries the name, m_strName followed by sequenceNumber, giving S4. The
    // other five cells are empty so the rows still line up.
    QCOMPARE(names, (QStringList{"S4", "", "", "", "", ""}));
    QCOMPARE(shape.GetItemCount(), 6);

    FakeShape text(TypeText, {0});
    // A text mark reports no items and no names, even when it holds a value.
    text.m_listValues = {1};
    names.clear();
    text.AppendNameColumn(names);
    QVERIFY(names.isEmpty());
    QCOMPARE(text.GetItemCount(), 0);
}

void TestCCLBaseObject::handleBeatsLabelAndTextMarkLabelDragsItsSecondPoint()
{
    // The label anchor sits on the first handle: the handle is tested first.
    FakeShape shape(TypeP2P, {0});
    // Point 2 coincides with point 0, so one widget position lies on both the first handle and the
    // label anchor.
    shape.m_vecPoints = {{100, 100}, {500, 100}, {100, 100}};
    shape.m_listValues = {400};
    const QPoint onHandle = worldToWidget(QPointF(100, 100));
    ShapeHit hit = shape.HitTest(onHandle);
    QCOMPARE(hit.kind, 1);
    QCOMPARE(hit.index, 0);
    // Thirty pixels right and ten down misses the handle but still lands on the label. That hit is
    // reported as kind 2 with the anchor's index, 2.
    hit = shape.HitTest(onHandle + QPoint(30, 10));
    QCOMPARE(hit.kind, 2);
    QCOMPARE(hit.index, 2);

    FakeShape text(TypeText, {});
    text.m_vecPoints = {{100, 100}, {300, 300}};
    // A text mark has no separate anchor. A click on its label, just off the second point, reports
    // a handle hit on index 1, so the drag moves that point.
    hit = text.HitTest(worldToWidget(QPointF(300, 300)) + QPoint(10, 5));
    QCOMPARE(hit.kind, 1);
    QCOMPARE(hit.index, 1);
}

void TestCCLBaseObject::parallelLinesKeepTheirDirectionWhileDragged_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("index");
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<QPointF>("p0");
    QTest::addColumn<QPointF>("p1");
    // For a horizontal pair, dragging point 1 keeps its new x but takes point 0's y of 50.
    // Dragging point 0 moves it freely and pulls point 1's y to 70.
    QTest::newRow("H: second keeps first's y") << int(TypeParallelLineH) << 1 << QPointF(300, 90) << QPointF(0, 50)
                                               << QPointF(300, 50);
    QTest::newRow("H: first drags second's y") << int(TypeParallelLineH) << 0 << QPointF(10, 70) << QPointF(10, 70)
                                               << QPointF(200, 70);
    // A vertical pair mirrors this on x: point 1 keeps y 90 but takes x 0, and moving point 0 to x
    // 10 carries point 1 to x 10.
    QTest::newRow("V: second keeps first's x") << int(TypeParallelLineV) << 1 << QPointF(300, 90) << QPointF(0, 50)
                                               << QPointF(0, 90);
    QTest::newRow("V: first drags second's x") << int(TypeParallelLineV) << 0 << QPointF(10, 70) << QPointF(10, 70)
                                               << QPointF(10, 50);
    // A plain parallel line has no such rule, so point 1 lands exactly on the target.
    QTest::newRow("other shapes move freely") << int(TypeParallelLine) << 1 << QPointF(300, 90) << QPointF(0, 50)
                                              << QPointF(300, 90);
}

void TestCCLBaseObject::parallelLinesKeepTheirDirectionWhileDragged()
{
    QFETCH(int, type);
    QFETCH(int, index);
    QFETCH(QPointF, to);
    QFETCH(QPointF, p0);
    QFETCH(QPointF, p1);
    FakeShape shape(type, {0});
    // Points 0 and 1 start on a horizontal at y 50. The third point is not checked.
    shape.m_vecPoints = {{0, 50}, {200, 50}, {210, 60}};
    QVERIFY(shape.MovePoint(to, index));
    QCOMPARE(shape.m_vecPoints.at(0), p0);
    QCOMPARE(shape.m_vecPoints.at(1), p1);
}

void TestCCLBaseObject::labelSizeComesFromTheFacade()
{
    FakeShape shape(TypeP2P, {0});
    const QString text = QStringLiteral("ab\nc");
    // UpdateLabelSize asks the facade to measure the text at the facade's current font size and
    // stores the result. For this two-line text it also records 2 in m_nLabelLineLength.
    QCOMPARE(shape.UpdateLabelSize(text), m_sys->MeasureTextSize(text, m_sys->m_nFontSize));
    QCOMPARE(shape.m_nLabelLineLength, 2);
    QCOMPARE(shape.m_sizeLabel, m_sys->MeasureTextSize(text, m_sys->m_nFontSize));
    // GetTextSize returns the stored size and resets m_nLabelLineLength to -1.
    QCOMPARE(shape.GetTextSize(text), shape.m_sizeLabel);
    QCOMPARE(shape.m_nLabelLineLength, -1);
    m_sys.reset();
    // With the facade gone, the label measures as zero size and the current sequence reads -1.
    QCOMPARE(shape.UpdateLabelSize(text), QSize(0, 0));
    QCOMPARE(shape.GetCurSequence(), -1);
}

QTEST_MAIN(TestCCLBaseObject)
#include "tst_cclbaseobject.moc"
