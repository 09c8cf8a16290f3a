/*
 * Checks the three numbered sign-marker kinds with Qt Test: how a CCLObjectContainer numbers
 * markers as they are placed, that one click completes a marker that measures nothing, where hit
 * tests land around it, and what its painted outline and number look like. init builds a fresh
 * TestDataFolder and TQMeasureSys before every test function and sets the global image size, view
 * size and labelMode. cleanup drops both objects and clears labelMode again, so a value one test
 * sets cannot carry into the next. Each test makes its own shapes and container, so no shape state
 * is shared between them.
 */
#include "CCLObjectContainer.h"
#include "CLSignMarker.h"
#include "MeasureGeometry.h"
#include "MeasureModule.h"
#include "ShapeFactory.h"
#include "TQMeasureSys.h"
#include "TestDataFolder.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

#include <memory>

namespace {

// Returns the marker's m_nSignNo, or -1 when the shape is null or not a CLSignMarker, so the
// checks can tell a non-marker apart from a marker numbered 0.
int numberOf(const CCLBaseObject* shape)
{
    const auto* marker = dynamic_cast<const CLSignMarker*>(shape);
    return marker ? marker->m_nSignNo : -1;
}

} // namespace

class TestCLSignMarker : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void numberedInPlacingOrderAcrossKinds();
    void aNumberRepeatsAfterADeletion();
    void oneClickAndNothingMeasured_data();
    void oneClickAndNothingMeasured();
    void hitTests_data();
    void hitTests();
    void outlinesAndNumber_data();
    void outlinesAndNumber();

private:
    // Both are owned here and rebuilt by init for every test function, so each test starts from an
    // empty data folder and a new measure system.
    std::unique_ptr<TestDataFolder> m_folder;
    std::unique_ptr<TQMeasureSys> m_sys;
};

void TestCLSignMarker::init()
{
    m_folder = std::make_unique<TestDataFolder>();
    m_sys = std::make_unique<TQMeasureSys>();
    m_sys->m_bActive = true;
    // With image and view both 1920 x 1080, the widget positions expected in this file fit widget
    // y = 1080 - world y: world y 500 gives 580 and world y 200 gives 880.
    setMeasureImageSize(1920, 1080);
    setMeasureViewSize(1920, 1080);
    labelMode = 0;
}

void TestCLSignMarker::cleanup()
{
    // The measure system goes before the data folder, the reverse of the order init made them in.
    m_sys.reset();
    m_folder.reset();
    // labelMode is global; oneClickAndNothingMeasured sets it to 3, and this reset keeps that
    // value from reaching later tests.
    labelMode = 0;
}

void TestCLSignMarker::numberedInPlacingOrderAcrossKinds()
{
    CCLObjectContainer store;
    // TypeSign1 appears twice, so the expected numbers 1 to 4 show one count shared by all kinds
    // rather than one count per kind.
    const int kinds[] = {TypeSign1, TypeSign3, TypeSign2, TypeSign1};
    QSignalSpy added(&store, &CCLObjectContainer::SingalAddNewObj);
    for (int i = 0; i < 4; ++i) {
        store.SetCurObjType(kinds[i]);
        store.CurObjAddPoint(QPointF(100 + 100 * i, 100));
        // A draw state of 3 after a single click means each marker is finished by its first point.
        QCOMPARE(store.m_nDrawState, 3);
    }
    QCOMPARE(added.size(), 4);
    QCOMPARE(store.m_listAllObj.size(), 4);
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(store.m_listAllObj.at(i)->objectType, kinds[i]);
        // Numbers follow placing order: the marker at list index i carries i + 1.
        QCOMPARE(numberOf(store.m_listAllObj.at(i)), i + 1);
    }
    // The prototypes keep no number and no point.
    for (int type : {TypeSign1, TypeSign2, TypeSign3}) {
        // After four markers were placed from them, the prototypes are still at number 0 with no
        // points.
        QCOMPARE(numberOf(store.Prototype(type)), 0);
        QVERIFY(store.Prototype(type)->m_vecPoints.isEmpty());
    }
    // A copy keeps the number; a number for a shape that has none is ignored.
    std::unique_ptr<CCLBaseObject> copy(copyShape(*store.m_listAllObj.at(2)));
    // Index 2 was the TypeSign2 marker numbered 3; the copy keeps both the number and the concrete
    // class.
    QCOMPARE(numberOf(copy.get()), 3);
    QVERIFY(dynamic_cast<CLSIGN_2*>(copy.get()));
    std::unique_ptr<CCLBaseObject> circle(createShape(TypeCircle));
    // These two calls only have to return: a non-marker and a null pointer are both left alone.
    setMarkerNumber(circle.get(), 5);
    setMarkerNumber(nullptr, 5);
}

void TestCLSignMarker::aNumberRepeatsAfterADeletion()
{
    CCLObjectContainer store;
    for (int i = 0; i < 3; ++i) {
        store.SetCurObjType(TypeSign1);
        store.CurObjAddPoint(QPointF(100 + 100 * i, 100));
    }
    // Deleting marker 1 leaves markers 2 and 3. The next marker gets 3, one more than the two
    // left, and not one past the highest number, which would be 4.
    store.DelObj(store.m_listAllObj.first());
    store.SetCurObjType(TypeSign3);
    store.CurObjAddPoint(QPointF(500, 100));
    QCOMPARE(numberOf(store.m_listAllObj.at(1)), 3);
    QCOMPARE(numberOf(store.m_listAllObj.at(2)), 3);
}

void TestCLSignMarker::oneClickAndNothingMeasured_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("circle") << int(TypeSign1);
    QTest::newRow("diamond") << int(TypeSign2);
    QTest::newRow("square") << int(TypeSign3);
}

void TestCLSignMarker::oneClickAndNothingMeasured()
{
    QFETCH(int, type);
    std::unique_ptr<CCLBaseObject> marker(createShape(type));
    QCOMPARE(marker->objectType, type);
    QVERIFY(marker->m_strName.isEmpty());
    // Without a point the marker is incomplete; the single AddPoint below is all it needs.
    QVERIFY(!marker->CheckComplete());
    marker->AddPoint(QPointF(100, 200));
    QVERIFY(marker->CheckComplete());
    QVERIFY(marker->HasEnoughPoints());
    QCOMPARE(marker->m_vecPoints.size(), 1); // no label anchor
    QCOMPARE(marker->m_ptCursor, QPointF(100, 200));
    // CalcValues leaves no values, and every value accessor below gives its empty answer: -1 for
    // kinds and indexes, no text, and a refused edit.
    marker->CalcValues();
    QVERIFY(marker->m_listValues.isEmpty());
    QCOMPARE(marker->GetValuesPerItem(), 1);
    QCOMPARE(marker->GetValueKind(0), -1);
    QCOMPARE(marker->GetValueIndex(KindLength, 0), -1);
    QCOMPARE(marker->GetDrawKind(), 0);
    QVERIFY(!marker->ChangeObjValAtIndex(0, 10.0f));
    QVERIFY(marker->GetValueText(12.0f, true).isEmpty());
    // Language and label mode change nothing.
    marker->SetLanguage(1);
    // labelMode is set after SetLanguage to show that neither the language nor the global label
    // mode gives the marker a name.
    labelMode = 3;
    QVERIFY(marker->m_strName.isEmpty());
    QCOMPARE(marker->m_nLanguage, 1);
    QList<float> rows;
    marker->AppendDataRows(rows);
    QVERIFY(rows.isEmpty());
    QStringList names;
    marker->AppendNameColumn(names);
    QVERIFY(names.isEmpty());
    QList<QPointF> points, more;
    marker->GetKeyPoints(points, more);
    QVERIFY(points.isEmpty());
    QList<QRect> rects;
    marker->GetCreatingRects(rects);
    QVERIFY(rects.isEmpty());
    marker->GetObjectRects(rects);
    // One 60 x 60 box centred on the widget position (100, 880) of world (100, 200): 70 + 30 = 100
    // and 850 + 30 = 880.
    QCOMPARE(rects, QList<QRect>{QRect(70, 850, 60, 60)});
    // Dragged whole, by its body.
    QVERIFY(marker->MoveBy(QPointF(0, 0), QPointF(10, -10)));
    QCOMPARE(marker->m_vecPoints.first(), QPointF(110, 190));
}

void TestCLSignMarker::hitTests_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("index");
    // Marker at world (500, 500): widget (500, 580).
    QTest::newRow("4 px from the centre") << QPoint(504, 580) << 3 << -1;
    QTest::newRow("5 px") << QPoint(497, 584) << 3 << -1;
    QTest::newRow("6 px above") << QPoint(500, 574) << 0 << -1;
    // Kind 2 with index 0 is the label box, which is hit even though the marker has no label text;
    // (490, 590) lies left of it and outside the body.
    QTest::newRow("in the empty label's box") << QPoint(510, 585) << 2 << 0;
    QTest::newRow("left of it") << QPoint(490, 590) << 0 << -1;
}

void TestCLSignMarker::hitTests()
{
    QFETCH(QPoint, at);
    QFETCH(int, kind);
    QFETCH(int, index);
    CLSIGN_2 marker;
    marker.AddPoint(QPointF(500, 500));
    marker.CalcValues();
    const ShapeHit hit = marker.HitTest(at);
    QCOMPARE(hit.kind, kind);
    // Only a hit's index is compared; a miss's index is not checked.
    if (kind != 0)
        QCOMPARE(hit.index, index);
    int handle = -1;
    // HitTestPoint reports no handle, 0, even exactly on the marker's point.
    QCOMPARE(marker.HitTestPoint(QPoint(500, 580), handle), 0);
}

void TestCLSignMarker::outlinesAndNumber_data()
{
    QTest::addColumn<int>("type");
    // Outline points lie on each edge around the centre: 15 px out for the circle, |dx| + |dy| =
    // 19 for the diamond, as at (110, 91), and a half side of 15 for the square. Clear points sit
    // just outside, such as (85, 85), which is 21 px from the circle's centre.
    QTest::addColumn<QList<QPoint>>("outline");
    QTest::addColumn<QList<QPoint>>("clear");
    // Centre (100, 100) in a 200 x 200 picture's widget pixels.
    QTest::newRow("circle") << int(TypeSign1) << QList<QPoint>{{85, 100}, {100, 85}}
                            << QList<QPoint>{{85, 85}, {119, 100}};
    QTest::newRow("diamond") << int(TypeSign2) << QList<QPoint>{{119, 100}, {100, 81}, {81, 100}, {110, 91}}
                             << QList<QPoint>{{115, 85}};
    QTest::newRow("square") << int(TypeSign3) << QList<QPoint>{{115, 85}, {85, 115}, {115, 100}}
                            << QList<QPoint>{{119, 100}};
}

void TestCLSignMarker::outlinesAndNumber()
{
    QFETCH(int, type);
    QFETCH(QList<QPoint>, outline);
    QFETCH(QList<QPoint>, clear);
    // These 200 x 200 sizes replace init's 1920 x 1080, so the centre (100, 100) maps to widget
    // (100, 100).
    setMeasureImageSize(200, 200);
    setMeasureViewSize(200, 200);
    std::unique_ptr<CCLBaseObject> marker(createShape(type));
    marker->AddPoint(QPointF(100, 100));
    // The number 7 is drawn inside the outline and is looked for by the pixel scan below.
    setMarkerNumber(marker.get(), 7);
    QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::red, 1));
    // The painter gets an 11 px font, unlike the 25 px number, so the check after drawing can tell
    // that the painter's own font was put back.
    QFont font(g_strLabelFontFamily);
    font.setPixelSize(11);
    painter.setFont(font);
    marker->DrawAllObject(&painter, false);
    QCOMPARE(painter.font().pixelSize(), 11); // the painter's font comes back
    painter.end();
    for (const QPoint& p : qAsConst(outline))
        QVERIFY2(qAlpha(image.pixel(p)) > 0, qPrintable(QStringLiteral("%1, %2").arg(p.x()).arg(p.y())));
    for (const QPoint& p : qAsConst(clear))
        QVERIFY2(qAlpha(image.pixel(p)) == 0, qPrintable(QStringLiteral("%1, %2").arg(p.x()).arg(p.y())));
    // The number, in a 25 px font, fills the middle of the 30 x 30 box
    // (looked for inside all three outlines).
    int inked = 0;
    QRect ink;
    // The 19 x 19 window from 91 to 109 stays inside every outline. Its corners are 9 x sqrt(2) =
    // about 12.7 px from the centre, under the circle's 15 px radius, and |dx| + |dy| = 18 there,
    // within the diamond's 19.
    for (int y = 91; y <= 109; ++y) {
        for (int x = 91; x <= 109; ++x) {
            if (qAlpha(image.pixel(x, y)) > 0) {
                ++inked;
                ink |= QRect(x, y, 1, 1);
            }
        }
    }
    // More than 15 inked pixels, at least 12 rows tall and centred within 3 px of x = 100, show a
    // glyph of the large font rather than stray edge pixels.
    QVERIFY(inked > 15);
    QVERIFY(ink.height() >= 12);
    QVERIFY(qAbs(ink.center().x() - 100) <= 3);
}

QTEST_MAIN(TestCLSignMarker)
#include "tst_clsignmarker.moc"
