// The circle-relation shapes driven as the operator drives them: tools 13, 14
// and 15 through the hub, clicks on the overlay over the virtual camera's
// target, the shape store, the data rows and typed values.
#include "CircleRelationShape.h"
#include "Globals.h"
#include "MeasureGeometry.h"
#include "OverlayFixture.h"

#include <QSignalSpy>

#include <cmath>
#include <memory>

namespace {

using overlaytest::moveMouse;
using overlaytest::rowValues;

// The layer shows the 1920 x 1080 target at half size: an overlay point (x, y)
// is the picture point (2x, 2y), the world point (2x, 1080 - 2y).
using Clicks = QVector<QPoint>;

// Three overlay points on the ring's outer edge (radius 200 around the
// picture centre), on a dot's edge (radius 50 around picture (360, 240)), the
// centre of the dot at picture (1560, 840) and a grid column (picture x 1500).
const Clicks kRing{{580, 270}, {480, 170}, {380, 270}};
const Clicks kDot{{205, 120}, {180, 95}, {155, 120}};
const Clicks kDotCentre{{780, 420}};
const Clicks kGridColumn{{750, 60}, {750, 480}};

QStringList rowNames(const QList<QVariant>& arguments)
{
    return arguments.at(2).value<QList<QString>>();
}

} // namespace

class TestCircleRelationsLayer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void toolsMeasureTheTarget_data();
    void toolsMeasureTheTarget();
    void variantsThroughTheStore_data();
    void variantsThroughTheStore();
    void refusedClicksKeepTheDrawing();
    void typedValues_data();
    void typedValues();
    void handleDrags();

private:
    CCLObjectContainer& store() { return m_overlay.store(); }
    // Clicks with the mouse moving to each click first, as an operator would.
    void clickAll(const Clicks& clicks);
    CCLBaseObject* lastShape() { return store().AllObjects().isEmpty() ? nullptr : store().AllObjects().last(); }

    overlaytest::OverlayOverSpecimen m_overlay;
    ItemLayer* m_pLayer = nullptr;
};

void TestCircleRelationsLayer::initTestCase()
{
    installFontSubstitutions();
}

void TestCircleRelationsLayer::init()
{
    m_overlay.setUp();
    m_pLayer = m_overlay.layer;
    // Values in picture pixels.
    m_pLayer->SetScaleUnit(QStringLiteral("pix"));
}

void TestCircleRelationsLayer::cleanup()
{
    m_overlay.tearDown();
    m_pLayer = nullptr;
}

void TestCircleRelationsLayer::clickAll(const Clicks& clicks)
{
    for (const QPoint& p : clicks) {
        moveMouse(m_pLayer, p + QPoint(7, 4));
        moveMouse(m_pLayer, p);
        QTest::mouseClick(m_pLayer, Qt::LeftButton, {}, p);
    }
}

void TestCircleRelationsLayer::toolsMeasureTheTarget_data()
{
    QTest::addColumn<int>("tool");
    QTest::addColumn<Clicks>("clicks");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    // The dot's centre lies (600, 300) picture pixels from the ring's.
    QTest::newRow("tool 14: ring to a dot's centre") << 14 << kRing + kDotCentre << 4 << "P2C1" << "670.82";
    QTest::newRow("tool 13: ring to a dot") << 13 << kRing + kDot << 6 << "C2C1" << "670.82";
    QTest::newRow("tool 15: ring to a grid column") << 15 << kRing + kGridColumn << 5 << "L2C1" << "540.00";
}

void TestCircleRelationsLayer::toolsMeasureTheTarget()
{
    QFETCH(int, tool);
    QFETCH(Clicks, clicks);
    QFETCH(int, type);
    QFETCH(QString, name);
    QFETCH(QString, value);
    MessagePassing* hub = MessagePassing::instance();
    QSignalSpy rows(hub, &MessagePassing::updateMeasureDataSignal);
    hub->emitUseMeasureTool(tool);
    QCOMPARE(store().m_nCurType, type);

    clickAll(clicks.mid(0, clicks.size() - 1));
    QVERIFY(store().AllObjects().isEmpty());
    QCOMPARE(store().m_pCurObj->m_vecPoints.size(), clicks.size() - 1);
    clickAll(clicks.mid(clicks.size() - 1));
    QCOMPARE(store().AllObjects().size(), 1);
    QVERIFY(store().m_pCurObj->m_vecPoints.isEmpty());

    CCLBaseObject* shape = lastShape();
    QCOMPARE(shape->objectType, type);
    QVERIFY(dynamic_cast<CircleRelationShape*>(shape));
    QCOMPARE(shape->m_vecPoints.size(), clicks.size() + 1);
    QVERIFY(!rows.isEmpty());
    QCOMPARE(rowNames(rows.last()), QStringList{name});
    QCOMPARE(rowValues(rows.last()).value(KindLength), value);

    // The label at the anchor reads the same, in a box sized by the label font.
    const QString label = QStringLiteral("%1:L=%2pix").arg(name, value);
    QCOMPARE(shape->GetValueText(shape->m_listValues.first() * shape->GetScaleRate(), false), label);
    const QRect box = fitRectInView(clicks.last(), m_pLayer->m_pMeasureSys->MeasureTextSize(
                                                         label, m_pLayer->m_pMeasureSys->m_nFontSize));
    int index = -1;
    QCOMPARE(shape->HitTestLabel(box.bottomRight(), index), 2);
    QCOMPARE(shape->HitTestLabel(box.bottomRight() + QPoint(1, 1), index), 0);

    // The painted overlay shows the outline of the ring where the target has it.
    QVERIFY(overlaytest::redNear(m_overlay.picture()->grab().toImage(), QPoint(550, 200)));

    // A second measurement takes the next number of the shared counter.
    clickAll(clicks);
    QCOMPARE(store().AllObjects().size(), 2);
    QCOMPARE(lastShape()->sequenceNumber, 2);
}

void TestCircleRelationsLayer::variantsThroughTheStore_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<Clicks>("clicks");
    QTest::addColumn<QString>("value");
    QTest::newRow("line to far edge") << 22 << kRing + kGridColumn << "740.00";
    QTest::newRow("line to near edge") << 21 << kRing + kGridColumn << "340.00";
    QTest::newRow("point to far") << 20 << kRing + kDotCentre << "870.82";
    QTest::newRow("point to near") << 19 << kRing + kDotCentre << "470.82";
    QTest::newRow("circles far") << 24 << kRing + kDot << "920.82";
    QTest::newRow("circles near") << 23 << kRing + kDot << "420.82";
}

void TestCircleRelationsLayer::variantsThroughTheStore()
{
    QFETCH(int, type);
    QFETCH(Clicks, clicks);
    QFETCH(QString, value);
    MessagePassing* hub = MessagePassing::instance();
    QSignalSpy rows(hub, &MessagePassing::updateMeasureDataSignal);
    // No tool selects them; a caller that picks the type draws one.
    hub->emitUseMeasureTool(14);
    store().SetCurObjType(type);
    store().SetCurObjLanguage(1);
    labelMode = 3;
    clickAll(clicks);
    QCOMPARE(store().AllObjects().size(), 1);
    CCLBaseObject* shape = lastShape();
    QCOMPARE(shape->objectType, type);
    QCOMPARE(rowValues(rows.last()).value(KindLength), value);
    // The full label in every label mode.
    const QString name = type <= 20 ? QStringLiteral("P2C1") : (type <= 22 ? QStringLiteral("L2C1") : QStringLiteral("C2C1"));
    QCOMPARE(shape->GetValueText(shape->m_listValues.first(), false), QStringLiteral("%1:L=%2pix").arg(name, value));
    QCOMPARE(shape->GetDrawKind(), 0);
}

void TestCircleRelationsLayer::refusedClicksKeepTheDrawing()
{
    MessagePassing::instance()->emitUseMeasureTool(15);
    CCLBaseObject* drawing = store().m_pCurObj;

    // A third click on the line of the first two does not complete the circle.
    clickAll(Clicks{kRing.at(0), kRing.at(1)});
    clickAll(Clicks{{380, 70}});
    QCOMPARE(drawing->m_vecPoints.size(), 2);
    clickAll(Clicks{kRing.at(2)});
    QCOMPARE(drawing->m_vecPoints.size(), 3);

    // A line whose foot would fall below the picture: the click is refused and
    // the rubber band stays where it was.
    clickAll(Clicks{{900, 490}});
    moveMouse(m_pLayer, QPoint(900, 300));
    const QPointF cursor = drawing->m_ptCursor;
    moveMouse(m_pLayer, QPoint(950, 440));
    QCOMPARE(drawing->m_ptCursor, cursor);
    QTest::mouseClick(m_pLayer, Qt::LeftButton, {}, QPoint(950, 440));
    QCOMPARE(drawing->m_vecPoints.size(), 4);
    QVERIFY(store().AllObjects().isEmpty());

    // A usable fifth click completes it: the line x = 1800, 840 px from the centre.
    clickAll(Clicks{{900, 100}});
    QCOMPARE(store().AllObjects().size(), 1);
    QVERIFY(std::fabs(lastShape()->m_listValues.first() - 840.0f) < 1e-2f);
}

void TestCircleRelationsLayer::typedValues_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<Clicks>("clicks");
    QTest::addColumn<double>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("movedIndex");
    QTest::addColumn<QPointF>("movedTo");
    // Half the distance: P halfway along the ray from the centre.
    QTest::newRow("point to centre") << 4 << kRing + kDotCentre << 335.41 << "335.41" << 3 << QPointF(1260, 390);
    QTest::newRow("point, zero refused") << 4 << kRing + kDotCentre << 0.0 << "670.82" << 3 << QPointF(1560, 240);
    QTest::newRow("point far below the radius") << 20 << kRing + kDotCentre << 150.0 << "870.82" << 3
                                                << QPointF(1560, 240);
    QTest::newRow("line to centre, 100") << 5 << kRing + kGridColumn << 100.0 << "100.00" << 3 << QPointF(1060, 960);
    QTest::newRow("line near, 60") << 21 << kRing + kGridColumn << 60.0 << "60.00" << 4 << QPointF(1220, 120);
    QTest::newRow("circles far, 400") << 24 << kRing + kDot << 400.0 << "400.00" << 4 << QPointF(825.836, 657.082);
}

void TestCircleRelationsLayer::typedValues()
{
    QFETCH(int, type);
    QFETCH(Clicks, clicks);
    QFETCH(double, typed);
    QFETCH(QString, shown);
    QFETCH(int, movedIndex);
    QFETCH(QPointF, movedTo);
    MessagePassing* hub = MessagePassing::instance();
    hub->emitUseMeasureTool(14);
    store().SetCurObjType(type);
    clickAll(clicks);
    QCOMPARE(store().AllObjects().size(), 1);
    QSignalSpy rows(hub, &MessagePassing::updateMeasureDataSignal);
    // Row 0, the length column.
    m_pLayer->setMeasureItemDataSlot(0, KindLength + 1, typed, true);
    QVERIFY(!rows.isEmpty());
    QCOMPARE(rowValues(rows.last()).value(KindLength), shown);
    const QPointF moved = lastShape()->m_vecPoints.at(movedIndex);
    QVERIFY2(std::fabs(moved.x() - movedTo.x()) < 1e-2 && std::fabs(moved.y() - movedTo.y()) < 1e-2,
             qPrintable(QStringLiteral("%1, %2").arg(moved.x()).arg(moved.y())));
}

void TestCircleRelationsLayer::handleDrags()
{
    MessagePassing::instance()->emitUseMeasureTool(14);
    clickAll(kRing + kDotCentre);
    CCLBaseObject* shape = lastShape();
    // A right click on empty ground drops the tool; right drags then reshape.
    QTest::mouseClick(m_pLayer, Qt::RightButton, {}, QPoint(900, 30));
    QCOMPARE(store().m_nCurType, 0);

    // Circle point 1 dragged onto the line of the other two: refused.
    QTest::mousePress(m_pLayer, Qt::RightButton, {}, QPoint(480, 170));
    moveMouse(m_pLayer, QPoint(480, 270), Qt::RightButton);
    QTest::mouseRelease(m_pLayer, Qt::RightButton, {}, QPoint(480, 270));
    QCOMPARE(shape->m_vecPoints.at(1), QPointF(960, 740));
    QVERIFY(std::fabs(shape->m_listValues.first() - 670.82f) < 1e-2f);

    // P dragged onto the ring's horizontal: 600 px from the centre.
    QTest::mousePress(m_pLayer, Qt::RightButton, {}, QPoint(780, 420));
    moveMouse(m_pLayer, QPoint(780, 350), Qt::RightButton);
    moveMouse(m_pLayer, QPoint(780, 270), Qt::RightButton);
    QTest::mouseRelease(m_pLayer, Qt::RightButton, {}, QPoint(780, 270));
    QCOMPARE(shape->m_vecPoints.at(3), QPointF(1560, 540));
    QVERIFY(std::fabs(shape->m_listValues.first() - 600.0f) < 1e-2f);
}

QTEST_MAIN(TestCircleRelationsLayer)
#include "tst_circlerelations_layer.moc"
