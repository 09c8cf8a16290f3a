// The multi-item tools driven as the operator drives them: tools 17, 5, 6 and
// 7 through the hub, clicks on the overlay over the virtual camera's target,
// the right button to end, the data rows with Min, Max and Avg, typed values
// and handle drags.
#include "Globals.h"
#include "MeasureGeometry.h"
#include "MultiItemShape.h"
#include "OverlayFixture.h"

#include <QSignalSpy>

#include <cmath>

namespace {

using overlaytest::moveMouse;
using overlaytest::rowValues;

// The layer shows the 1920 x 1080 target at half size: an overlay point (x, y)
// is the world point (2x, 1080 - 2y).
using Clicks = QVector<QPoint>;

QPointF worldOf(QPoint overlay)
{
    return QPointF(2.0 * overlay.x(), 1080.0 - 2.0 * overlay.y());
}

QStringList rowNames(const QList<QVariant>& arguments)
{
    return arguments.at(2).value<QList<QString>>();
}

// Items 200, 300 and 100 picture pixels from the frame.
Clicks example(int tool)
{
    switch (tool) {
    case 17:
        return {{100, 400}, {800, 400}, {300, 300}, {500, 250}, {600, 450}};
    case 5:
        return {{300, 400}, {500, 400}, {400, 300}, {400, 250}, {250, 450}};
    case 6:
        // The second click is off the axis; only its x counts.
        return {{300, 400}, {500, 380}, {400, 300}, {400, 250}, {250, 450}};
    default:
        return {{480, 500}, {500, 100}, {580, 300}, {330, 300}, {530, 200}};
    }
}

} // namespace

class TestMultiItemLayer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void toolsMeasureTheTarget_data();
    void toolsMeasureTheTarget();
    void tenthItemCompletesByItself();
    void rightButtonAfterTheFrameDiscards();
    void refusedClicksKeepTheLiveParallel();
    void typedValues_data();
    void typedValues();
    void handleAndLabelDrags();

private:
    CCLObjectContainer& store() { return m_overlay.store(); }
    void clickAll(const Clicks& clicks);
    CCLBaseObject* lastShape() { return store().AllObjects().isEmpty() ? nullptr : store().AllObjects().last(); }

    overlaytest::OverlayOverSpecimen m_overlay;
    ItemLayer* m_pLayer = nullptr;
};

void TestMultiItemLayer::initTestCase()
{
    installFontSubstitutions();
}

void TestMultiItemLayer::init()
{
    m_overlay.setUp();
    m_pLayer = m_overlay.layer;
    m_pLayer->SetScaleUnit(QStringLiteral("pix"));
}

void TestMultiItemLayer::cleanup()
{
    m_overlay.tearDown();
    m_pLayer = nullptr;
}

void TestMultiItemLayer::clickAll(const Clicks& clicks)
{
    for (const QPoint& p : clicks) {
        moveMouse(m_pLayer, p + QPoint(7, 4));
        moveMouse(m_pLayer, p);
        QTest::mouseClick(m_pLayer, Qt::LeftButton, {}, p);
    }
}

void TestMultiItemLayer::toolsMeasureTheTarget_data()
{
    QTest::addColumn<int>("tool");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    QTest::newRow("tool 17: multi-point-to-line") << 17 << int(TypeMulP2L) << "MP2L1";
    QTest::newRow("tool 5: parallel lines") << 5 << int(TypeParallelLine) << "Paralle1";
    QTest::newRow("tool 6: horizontal parallel lines") << 6 << int(TypeParallelLineH) << "Paralle H1";
    QTest::newRow("tool 7: vertical parallel lines") << 7 << int(TypeParallelLineV) << "Paralle V1";
}

void TestMultiItemLayer::toolsMeasureTheTarget()
{
    QFETCH(int, tool);
    QFETCH(int, type);
    QFETCH(QString, name);
    MessagePassing* hub = MessagePassing::instance();
    QSignalSpy rows(hub, &MessagePassing::updateMeasureDataSignal);
    hub->emitUseMeasureTool(tool);
    QCOMPARE(store().m_nCurType, type);

    const Clicks clicks = example(tool);
    clickAll(clicks);
    QVERIFY(store().AllObjects().isEmpty());
    QCOMPARE(store().m_pCurObj->m_vecPoints.size(), 2 + 2 * 3);
    // The live item follows the mouse with the next letter.
    moveMouse(m_pLayer, QPoint(600, 120));
    QVERIFY(overlaytest::redNear(m_overlay.picture()->grab().toImage(), QPoint(600, 120), 3));

    // The right button ends the drawing with three items.
    QTest::mouseClick(m_pLayer, Qt::RightButton, {}, QPoint(900, 30));
    QCOMPARE(store().AllObjects().size(), 1);
    QVERIFY(store().m_pCurObj->m_vecPoints.isEmpty());
    QCOMPARE(store().m_nCurType, type);
    CCLBaseObject* shape = lastShape();
    QCOMPARE(shape->objectType, type);
    QVERIFY(dynamic_cast<MultiItemShape*>(shape));
    QCOMPARE(shape->m_vecPoints.size(), 9);

    // Six rows: the three items, then Min, Max and Avg; only the first is named.
    QVERIFY(!rows.isEmpty());
    QCOMPARE(rowNames(rows.last()), (QStringList{name, "", "", "", "", ""}));
    const QStringList values = rowValues(rows.last());
    QCOMPARE(values.size(), 6 * kDataRowSize);
    const QStringList expected{"200.00", "300.00", "100.00", "100.00Min", "300.00Max", "200.00Avg"};
    for (int row = 0; row < 6; ++row)
        QCOMPARE(values.at(row * kDataRowSize + KindLength), expected.at(row));

    // Painted on the overlay: the items' lines, labels and the summary.
    const QImage grab = m_overlay.picture()->grab().toImage();
    QVERIFY(overlaytest::redNear(grab, clicks.at(2)));
    auto* m = dynamic_cast<MultiItemShape*>(shape);
    const QString summary = m->GetSummaryText(100.0f, 300.0f, 200.0f);
    QCOMPARE(summary, QStringLiteral("%1:\nMin=100.00pix\nMax=300.00pix\nAvg=200.00pix").arg(name));
    const QRect box = fitRectInView(worldToWidget(shape->m_vecPoints.last()),
                                    m_pLayer->m_pMeasureSys->MeasureTextSize(summary, m_pLayer->m_pMeasureSys->m_nFontSize));
    bool ink = false;
    for (int y = box.top(); y <= box.bottom() && !ink; ++y) {
        for (int x = box.left(); x <= box.right() && !ink; ++x)
            ink = overlaytest::isRed(grab.pixel(x, y));
    }
    QVERIFY(ink);
    int index = -1;
    QCOMPARE(shape->HitTestLabel(box.center(), index), 2);
    QCOMPARE(index, 8);

    // The next shape takes the next number of the general counter.
    clickAll(clicks.mid(0, 3));
    QTest::mouseClick(m_pLayer, Qt::RightButton, {}, QPoint(900, 30));
    QCOMPARE(store().AllObjects().size(), 2);
    QCOMPARE(lastShape()->sequenceNumber, 2);
    QCOMPARE(lastShape()->GetValueCount(), 4);
}

void TestMultiItemLayer::tenthItemCompletesByItself()
{
    MessagePassing* hub = MessagePassing::instance();
    QSignalSpy rows(hub, &MessagePassing::updateMeasureDataSignal);
    hub->emitUseMeasureTool(5);
    Clicks clicks{{300, 270}, {500, 270}};
    for (int k = 0; k < 10; ++k)
        clicks.append(QPoint(400, 30 + 48 * k));
    clickAll(clicks.mid(0, 11));
    QVERIFY(store().AllObjects().isEmpty());
    clickAll(clicks.mid(11));
    QCOMPARE(store().AllObjects().size(), 1);
    CCLBaseObject* shape = lastShape();
    QCOMPARE(shape->m_vecPoints.size(), 23);
    QCOMPARE(shape->m_vecCalcPoints.size(), 30);
    QCOMPARE(shape->GetValueCount(), 13);
    QCOMPARE(rowNames(rows.last()).size(), 13);
    QCOMPARE(rowNames(rows.last()).first(), QStringLiteral("Paralle1"));
    // The tool stays: the next click starts a new shape.
    clickAll(clicks.mid(0, 1));
    QCOMPARE(store().m_pCurObj->m_vecPoints.size(), 1);
}

void TestMultiItemLayer::rightButtonAfterTheFrameDiscards()
{
    MessagePassing* hub = MessagePassing::instance();
    hub->emitUseMeasureTool(17);
    clickAll(example(17).mid(0, 2));
    QCOMPARE(store().m_pCurObj->m_vecPoints.size(), 2);
    QTest::mouseClick(m_pLayer, Qt::RightButton, {}, QPoint(900, 30));
    QVERIFY(store().AllObjects().isEmpty());
    QVERIFY(store().m_pCurObj->m_vecPoints.isEmpty());
    // The rubber band is gone from the overlay.
    QTRY_VERIFY(!overlaytest::redNear(m_overlay.picture()->grab().toImage(), QPoint(450, 400)));
}

void TestMultiItemLayer::refusedClicksKeepTheLiveParallel()
{
    MessagePassing::instance()->emitUseMeasureTool(5);
    CCLBaseObject* drawing = store().m_pCurObj;
    // A base line 800 picture pixels long: a parallel through a point nearer
    // than 400 to the left edge would stick out.
    clickAll(Clicks{{300, 400}, {700, 400}});
    moveMouse(m_pLayer, QPoint(500, 200));
    const QPointF cursor = drawing->m_ptCursor;
    QCOMPARE(cursor, worldOf(QPoint(500, 200)));
    moveMouse(m_pLayer, QPoint(150, 200));
    QCOMPARE(drawing->m_ptCursor, cursor);
    QTest::mouseClick(m_pLayer, Qt::LeftButton, {}, QPoint(150, 200));
    QCOMPARE(drawing->m_vecPoints.size(), 2);
    clickAll(Clicks{{250, 200}});
    QCOMPARE(drawing->m_vecPoints.size(), 4);

    // The horizontal tool takes clicks far outside the picture.
    MessagePassing::instance()->emitUseMeasureTool(6);
    drawing = store().m_pCurObj;
    clickAll(Clicks{{300, 400}, {500, 100}});
    QCOMPARE(drawing->m_vecPoints.at(1), worldOf(QPoint(500, 400)));
    QTest::mouseClick(m_pLayer, Qt::LeftButton, {}, QPoint(-400, 900));
    QCOMPARE(drawing->m_vecPoints.size(), 4);
    QTest::mouseClick(m_pLayer, Qt::RightButton, {}, QPoint(900, 30));
    QCOMPARE(lastShape()->objectType, int(TypeParallelLineH));
    QVERIFY(std::fabs(lastShape()->m_listValues.first() - 1000.0f) < 1e-2f);
}

void TestMultiItemLayer::typedValues_data()
{
    QTest::addColumn<int>("tool");
    QTest::addColumn<int>("row");
    QTest::addColumn<double>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("avg");
    QTest::newRow("MP2L: item B to 150") << 17 << 1 << 150.0 << "150.00" << "150.00Avg";
    QTest::newRow("parallel: item A to 500") << 5 << 0 << 500.0 << "500.00" << "300.00Avg";
    QTest::newRow("horizontal: item C to 400") << 6 << 2 << 400.0 << "400.00" << "300.00Avg";
    QTest::newRow("vertical: zero refused") << 7 << 1 << 0.0 << "300.00" << "200.00Avg";
    QTest::newRow("vertical: the Min row refused") << 7 << 3 << 50.0 << "100.00Min" << "200.00Avg";
}

void TestMultiItemLayer::typedValues()
{
    QFETCH(int, tool);
    QFETCH(int, row);
    QFETCH(double, typed);
    QFETCH(QString, shown);
    QFETCH(QString, avg);
    MessagePassing* hub = MessagePassing::instance();
    hub->emitUseMeasureTool(tool);
    clickAll(example(tool));
    QTest::mouseClick(m_pLayer, Qt::RightButton, {}, QPoint(900, 30));
    QCOMPARE(store().AllObjects().size(), 1);
    QSignalSpy rows(hub, &MessagePassing::updateMeasureDataSignal);
    m_pLayer->setMeasureItemDataSlot(row, KindLength + 1, typed, true);
    QVERIFY(!rows.isEmpty());
    const QStringList values = rowValues(rows.last());
    QCOMPARE(values.at(row * kDataRowSize + KindLength), shown);
    QCOMPARE(values.at(5 * kDataRowSize + KindLength), avg);
}

void TestMultiItemLayer::handleAndLabelDrags()
{
    MessagePassing::instance()->emitUseMeasureTool(6);
    const Clicks clicks = example(6);
    clickAll(clicks);
    QTest::mouseClick(m_pLayer, Qt::RightButton, {}, QPoint(900, 30));
    CCLBaseObject* shape = lastShape();
    // A right click on empty ground drops the tool; right drags then reshape.
    QTest::mouseClick(m_pLayer, Qt::RightButton, {}, QPoint(900, 30));
    QCOMPARE(store().m_nCurType, 0);

    // p1 dragged up slides along the reference line.
    QTest::mousePress(m_pLayer, Qt::RightButton, {}, QPoint(500, 400));
    moveMouse(m_pLayer, QPoint(560, 350), Qt::RightButton);
    QTest::mouseRelease(m_pLayer, Qt::RightButton, {}, QPoint(560, 350));
    QCOMPARE(shape->m_vecPoints.at(1), QPointF(1120, 280));

    // p0 dragged 10 overlay pixels up takes the line and p1 along: 20 picture pixels.
    QTest::mousePress(m_pLayer, Qt::RightButton, {}, QPoint(300, 400));
    moveMouse(m_pLayer, QPoint(300, 390), Qt::RightButton);
    QTest::mouseRelease(m_pLayer, Qt::RightButton, {}, QPoint(300, 390));
    QCOMPARE(shape->m_vecPoints.at(0), QPointF(600, 300));
    QCOMPARE(shape->m_vecPoints.at(1).y(), 300.0);
    QVERIFY(std::fabs(shape->m_listValues.at(0) - 180.0f) < 1e-2f);
    QVERIFY(std::fabs(shape->m_listValues.at(2) - 120.0f) < 1e-2f);

    // Item A's label dragged away: the anchor moves, the value stays.
    auto* m = dynamic_cast<MultiItemShape*>(shape);
    const QString label = m->GetItemText(shape->m_listValues.at(0), 0);
    const QRect box = fitRectInView(QPoint(400, 300),
                                    m_pLayer->m_pMeasureSys->MeasureTextSize(label, m_pLayer->m_pMeasureSys->m_nFontSize));
    const QPoint grip = box.center();
    QTest::mousePress(m_pLayer, Qt::RightButton, {}, grip);
    moveMouse(m_pLayer, grip + QPoint(40, 20), Qt::RightButton);
    QTest::mouseRelease(m_pLayer, Qt::RightButton, {}, grip + QPoint(40, 20));
    QCOMPARE(shape->m_vecPoints.at(3), worldOf(QPoint(440, 320)));
    QCOMPARE(shape->m_vecPoints.at(2), worldOf(QPoint(400, 300)));
    QVERIFY(std::fabs(shape->m_listValues.at(0) - 180.0f) < 1e-2f);
}

QTEST_MAIN(TestMultiItemLayer)
#include "tst_multiitem_layer.moc"
