/*
 * Exercises the measuring store owned by a TQMeasureSys. The tests drive it as clicks, drags and
 * menu settings would, then check its shape lists, per-category counters, signals, data rows and
 * painting. Each test gets a fresh data folder, reloaded label settings and a new active system on
 * a 1920 x 1080 picture and view, and reaches the store through m_store, which points into that
 * system. The store keeps one prototype per type at the head of that type's list. Finished shapes
 * are copies added behind it and into the list of all shapes. Most shapes are two-click lines from
 * drawLine, so their values are plain lengths that can be worked out by hand.
 */
#include "CCLObjectContainer.h"
#include "CLP2P.h"
#include "MeasureModule.h"
#include "TQMeasureSys.h"
#include "TestDataFolder.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

#include <memory>

// Each private slot is one Qt Test case; init and cleanup run around every one, so no shape,
// counter or selection survives from one case to the next.
class TestCCLObjectContainer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void everyTypeHasAPrototype();
    void twoClicksStoreACopyAndKeepTheTool();
    void clicksWithoutToolOrRefusedAreMarked_data();
    void clicksWithoutToolOrRefusedAreMarked();
    void reselectingTheToolDiscardsAHalfLine();
    void numberingPerCategory();
    void sequenceWrapsAfter9999();
    void lassosAreNumberedByTheirPlaceAndTextMarksGiveNoRows();
    void hitTestOldestWinsAndSelection();
    void dragsByHandleLabelAndBody();
    void dragsOfNullOrTypelessShapesDoNothing();
    void deleteOneAndAll();
    void measuringSettingsReachEveryShapeStylesOnlyPrototypes();
    void dataRowsAndRowLookup();
    void typedValueReshapesTheOwnerOfTheRow_data();
    void typedValueReshapesTheOwnerOfTheRow();
    void selectedShapeIsPaintedYellow();

private:
    // Draws one two-click line with the line tool and returns what the store kept for it.
    CCLBaseObject* drawLine(QPointF a, QPointF b);

    std::unique_ptr<TestDataFolder> m_folder;
    std::unique_ptr<TQMeasureSys> m_sys;
    // Not owning: it points into m_sys and is only valid between init and cleanup.
    CCLObjectContainer* m_store = nullptr;
};

void TestCCLObjectContainer::init()
{
    // The data folder exists before the label settings are reloaded and before the system that
    // owns the store is built.
    m_folder = std::make_unique<TestDataFolder>();
    reloadMeasureLabelSettings();
    m_sys = std::make_unique<TQMeasureSys>();
    m_sys->m_bActive = true;
    m_store = &m_sys->m_objContainer;
    setMeasureImageSize(1920, 1080);
    setMeasureViewSize(1920, 1080);
    // labelMode is not a member of this fixture, so it is reset by hand before each case.
    labelMode = 0;
}

void TestCCLObjectContainer::cleanup()
{
    // Cleared before m_sys is destroyed, because it points into that object.
    m_store = nullptr;
    m_sys.reset();
    m_folder.reset();
}

CCLBaseObject* TestCCLObjectContainer::drawLine(QPointF a, QPointF b)
{
    // The tool is set only when it is not already current: setting it again throws away a
    // half-drawn line, as reselectingTheToolDiscardsAHalfLine checks.
    if (m_store->m_nCurType != TypeP2P)
        m_store->SetCurObjType(TypeP2P);
    m_store->CurObjAddPoint(a);
    m_store->CurObjAddPoint(b);
    // The last entry of the list of all shapes is the line just finished, or null when nothing has
    // been stored yet.
    return m_store->m_listAllObj.isEmpty() ? nullptr : m_store->m_listAllObj.last();
}

void TestCCLObjectContainer::everyTypeHasAPrototype()
{
    // Type ids run from 1 to kShapeTypeCount, and each one must have a prototype of its own type.
    for (int type = 1; type <= kShapeTypeCount; ++type) {
        CCLBaseObject* prototype = m_store->Prototype(type);
        QVERIFY(prototype);
        QCOMPARE(prototype->objectType, type);
        // Before any drawing, each type's list holds the prototype alone.
        QCOMPARE(m_store->TypeList(type).size(), 1);
    }
    // Ids outside 1..kShapeTypeCount, such as 0 and 31, have no prototype.
    QVERIFY(!m_store->Prototype(0));
    QVERIFY(!m_store->Prototype(31));
}

void TestCCLObjectContainer::twoClicksStoreACopyAndKeepTheTool()
{
    CCLBaseObject* prototype = m_store->Prototype(TypeP2P);
    int added = 0;
    int announced = 0;
    const CCLBaseObject* announcedShape = nullptr;
    bool prototypeEmptyAtSignal = false;
    connect(m_store, &CCLObjectContainer::SingalAddNewObj, this, [&] {
        ++added;
        // Evaluated inside the signal, so it records the prototype's state at the moment the store
        // announces the new shape, not after the second click returns.
        prototypeEmptyAtSignal = prototype->m_vecPoints.isEmpty() && m_store->m_pCurObj == prototype;
    });
    connect(m_sys.get(), &TQMeasureSys::SingalObjAddedOver, this, [&](const CCLBaseObject* shape) {
        ++announced;
        announcedShape = shape;
    });

    m_store->SetCurObjType(TypeP2P);
    m_store->SetCurObjLanguage(1);
    m_store->CurObjAddPoint(QPointF(100, 100));
    // The store reports draw state 2 after the first click of a line.
    QCOMPARE(m_store->m_nDrawState, 2);
    QVERIFY(m_store->IsCurObjDrawing());
    // The prototype takes its sequence number at the first click, before anything is stored.
    QCOMPARE(prototype->sequenceNumber, 1);
    m_store->CurObjMoveCursor(QPointF(300, 300));
    QCOMPARE(prototype->m_ptCursor, QPointF(300, 300));
    m_store->CurObjAddPoint(QPointF(400, 500));
    // Draw state 3 follows the click that completes the line.
    QCOMPARE(m_store->m_nDrawState, 3);
    QCOMPARE(added, 1);
    QCOMPARE(announced, 1);
    // When SingalAddNewObj fires, the prototype has already been emptied and is still the current
    // object.
    QVERIFY(prototypeEmptyAtSignal);

    QCOMPARE(m_store->m_listAllObj.size(), 1);
    CCLBaseObject* line = m_store->m_listAllObj.first();
    // What is stored is a separate copy, and it is the same pointer that SingalObjAddedOver
    // carried.
    QVERIFY(line != prototype);
    QCOMPARE(announcedShape, line);
    // Index 1, because index 0 of each type list is the prototype.
    QCOMPARE(m_store->TypeList(TypeP2P).at(1), line);
    QCOMPARE(line->m_strName, QStringLiteral("Line"));
    QCOMPARE(line->sequenceNumber, 1);
    QCOMPARE(line->m_nGroupId, 0);
    // The length from (100, 100) to (400, 500) is sqrt(300^2 + 400^2) = 500.
    QCOMPARE(line->m_listValues, QList<float>{500.0f});
    QVERIFY(!m_store->IsCurObjDrawing());
    // The tool stays selected after a line is stored, so the next click starts a new line.
    QCOMPARE(m_store->m_pCurObj, prototype);
}

void TestCCLObjectContainer::clicksWithoutToolOrRefusedAreMarked_data()
{
    QTest::addColumn<int>("type");
    // Type 0 means no tool is selected.
    QTest::newRow("no tool") << 0;
    // 31 lies past the last type id, so the store has no prototype to draw with.
    QTest::newRow("unknown id keeps no prototype") << 31;
}

void TestCCLObjectContainer::clicksWithoutToolOrRefusedAreMarked()
{
    QFETCH(int, type);
    m_store->SetCurObjType(type);
    m_store->CurObjAddPoint(QPointF(10, 10));
    // A click that no tool accepts leaves draw state -1.
    QCOMPARE(m_store->m_nDrawState, -1);
    QVERIFY(m_store->m_listAllObj.isEmpty());
    QVERIFY(!m_store->IsCurObjDrawing());
    QVERIFY(!m_store->CurObjHasEnoughPoints());
}

void TestCCLObjectContainer::reselectingTheToolDiscardsAHalfLine()
{
    m_store->SetCurObjType(TypeP2P);
    m_store->CurObjAddPoint(QPointF(100, 100));
    QVERIFY(m_store->IsCurObjDrawing());
    // Choosing the same tool again drops the single pending click and returns the state to 0.
    m_store->SetCurObjType(TypeP2P);
    QVERIFY(!m_store->IsCurObjDrawing());
    QVERIFY(m_store->m_listAllObj.isEmpty());
    QCOMPARE(m_store->m_nDrawState, 0);

    // Selecting a shape ends a construction too.
    CCLBaseObject* line = drawLine(QPointF(0, 0), QPointF(50, 0));
    // This click starts a second line; selecting the first line must abandon it without storing
    // anything.
    m_store->CurObjAddPoint(QPointF(100, 100));
    m_store->SelectObj(line);
    QVERIFY(!m_store->IsCurObjDrawing());
    QCOMPARE(m_store->m_listAllObj.size(), 1);
}

void TestCCLObjectContainer::numberingPerCategory()
{
    // Numbers come from a counter, not from list positions. After deleting the second line the
    // next one is 4, not 2, and DelAllObj restarts the count at 1.
    QCOMPARE(drawLine(QPointF(0, 0), QPointF(10, 0))->sequenceNumber, 1);
    CCLBaseObject* second = drawLine(QPointF(0, 20), QPointF(10, 20));
    QCOMPARE(drawLine(QPointF(0, 40), QPointF(10, 40))->sequenceNumber, 3);
    m_store->DelObj(second);
    QCOMPARE(drawLine(QPointF(0, 60), QPointF(10, 60))->sequenceNumber, 4);
    m_store->DelAllObj();
    QCOMPARE(drawLine(QPointF(0, 80), QPointF(10, 80))->sequenceNumber, 1);

    // Angles and arcs share a counter; lengths are counted apart from them.
    QCOMPARE(m_store->GetSequence(TypeAngle), 1);
    m_store->NextSequence(TypeAngle);
    QCOMPARE(m_store->GetSequence(TypeArc), 2);
    m_store->NextSequence(TypeArc);
    QCOMPARE(m_store->GetSequence(TypeAngle), 3);
    // The line table still shows 2, because one line was drawn after DelAllObj.
    QCOMPARE(m_store->GetSequence(TypeP2P), 2);
    // Text marks report 0 and NextSequence does not advance them.
    QCOMPARE(m_store->GetSequence(TypeText), 0);
    m_store->NextSequence(TypeText);
    QCOMPARE(m_store->GetSequence(TypeText), 0);
}

void TestCCLObjectContainer::sequenceWrapsAfter9999()
{
    // The counter is set directly to reach the upper bound without drawing 9999 angles.
    m_store->m_nSeqAngle = 9999;
    QCOMPARE(m_store->GetSequence(TypeAngle), 9999);
    m_store->NextSequence(TypeAngle);
    QCOMPARE(m_store->GetSequence(TypeAngle), 1);
}

void TestCCLObjectContainer::lassosAreNumberedByTheirPlaceAndTextMarksGiveNoRows()
{
    // Stored without asking whether they are complete, as after closing a lasso.
    m_store->SetCurObjType(TypeLasso);
    // FinishCurObj stores the current lasso three times without asking whether it is complete.
    for (int i = 0; i < 3; ++i)
        m_store->FinishCurObj();
    const QList<CCLBaseObject*>& lassos = m_store->TypeList(TypeLasso);
    // Four entries: the prototype plus three stored lassos.
    QCOMPARE(lassos.size(), 4);
    QCOMPARE(lassos.at(3)->sequenceNumber, 3);
    // After the second lasso is deleted the list holds the prototype and two lassos. The next
    // lasso lands at index 3 and takes 3 as its number, so lasso numbers follow position rather
    // than a counter.
    m_store->DelObj(lassos.at(1));
    m_store->FinishCurObj();
    QCOMPARE(m_store->TypeList(TypeLasso).last()->sequenceNumber, 3);
    m_store->DelAllObj();

    m_store->SetCurObjType(TypeText);
    m_store->FinishCurObj();
    QCOMPARE(m_store->m_listAllObj.size(), 1);
    // A stored text mark has sequence number -1.
    QCOMPARE(m_store->m_listAllObj.first()->sequenceNumber, -1);
    int first = 7, last = 7;
    QStringList names;
    QList<float> rows;
    // A null shape asks for every row. first 0 and last -1 form an empty range, because text marks
    // contribute no rows, and the 7s show both outputs are overwritten.
    m_store->GetMeasureData(nullptr, &first, &last, names, rows);
    QCOMPARE(first, 0);
    QCOMPARE(last, -1);
    QVERIFY(names.isEmpty());
    QVERIFY(!m_store->GetObjAtRow(0));
}

void TestCCLObjectContainer::hitTestOldestWinsAndSelection()
{
    // The lines cross at world (300, 500). The older horizontal line is reported there, so the
    // first stored shape wins a tie.
    CCLBaseObject* older = drawLine(QPointF(100, 500), QPointF(600, 500));
    CCLBaseObject* newer = drawLine(QPointF(300, 400), QPointF(300, 600));
    const QPoint crossing = worldToWidget(QPointF(300, 500));
    ObjHitInfo hit = m_store->HitTestObj(crossing);
    QCOMPARE(hit.shape, older);
    // Kind 3 with index -1 is the result on a shape's stroke away from its points.
    QCOMPARE(hit.kind, 3);
    QCOMPARE(hit.index, -1);
    // A couple of pixels from the vertical line's end gives kind 1 with that point's index, 1.
    hit = m_store->HitTestObj(worldToWidget(QPointF(300, 600)) + QPoint(2, 2));
    QCOMPARE(hit.shape, newer);
    QCOMPARE(hit.kind, 1);
    QCOMPARE(hit.index, 1);
    // Kind 0 with no shape and index -1 when nothing lies under the point.
    hit = m_store->HitTestObj(QPoint(1500, 100));
    QCOMPARE(hit.kind, 0);
    QCOMPARE(hit.index, -1);
    QVERIFY(!hit.shape);
    QVERIFY(!m_store->m_pSelObj); // hit testing selects nothing

    m_store->SelectObj(newer);
    QCOMPARE(m_store->m_pSelObj, newer);
    m_store->ClearSelectObj();
    QVERIFY(!m_store->m_pSelObj);
    m_store->SelectObj(older);
    // ResetSelection clears the selection and also drops the current tool back to 0.
    m_store->ResetSelection();
    QVERIFY(!m_store->m_pSelObj);
    QCOMPARE(m_store->m_nCurType, 0);
}

void TestCCLObjectContainer::dragsByHandleLabelAndBody()
{
    CCLBaseObject* line = drawLine(QPointF(100, 100), QPointF(400, 100));
    // Moving point 1 to (100, 500) makes the line vertical with length 500 - 100 = 400, and the
    // value is recomputed.
    m_store->DragObjPoint(line, 1, QPointF(100, 500));
    QCOMPARE(line->m_vecPoints.at(1), QPointF(100, 500));
    QCOMPARE(line->m_listValues.first(), 400.0f);
    // Point 2 is the label point, a copy of the last click at (400, 100). Dragging from (0, 0) to
    // (30, 40) shifts it by the same step to (430, 140), and the length is unchanged.
    m_store->DragObjLabel(line, 2, QPointF(0, 0), QPointF(30, 40));
    QCOMPARE(line->m_vecPoints.at(2), QPointF(430, 140));
    QCOMPARE(line->m_listValues.first(), 400.0f);
    // A body drag moves every point by (20, 5) - (10, 10) = (10, -5). For example, (100, 100)
    // becomes (110, 95).
    m_store->DragObjBody(line, QPointF(10, 10), QPointF(20, 5));
    QCOMPARE(line->m_vecPoints, (QVector<QPointF>{{110, 95}, {110, 495}, {440, 135}}));
    QCOMPARE(m_store->m_listAllObj.size(), 1);
}

void TestCCLObjectContainer::dragsOfNullOrTypelessShapesDoNothing()
{
    m_store->DragObjPoint(nullptr, 0, QPointF(1, 1));
    m_store->DragObjLabel(nullptr, 0, QPointF(), QPointF(1, 1));
    m_store->DragObjBody(nullptr, QPointF(), QPointF(1, 1));
    // A standalone line that the store does not hold.
    CLP2P typeless;
    typeless.objectType = 0;
    typeless.AddPoint(QPointF(1, 1));
    typeless.AddPoint(QPointF(5, 5));
    // A shape whose objectType is 0 is not moved by a body drag.
    m_store->DragObjBody(&typeless, QPointF(), QPointF(10, 10));
    QCOMPARE(typeless.m_vecPoints.first(), QPointF(1, 1));
    m_store->DelObj(nullptr);
    m_store->AddNewObj(nullptr);
    // Neither null nor a typeless shape is added to the list of all shapes.
    m_store->AddNewObj(&typeless);
    QVERIFY(m_store->m_listAllObj.isEmpty());
}

void TestCCLObjectContainer::deleteOneAndAll()
{
    CCLBaseObject* a = drawLine(QPointF(0, 0), QPointF(10, 0));
    CCLBaseObject* b = drawLine(QPointF(0, 20), QPointF(10, 20));
    m_store->SelectObj(a);
    // Deleting a shape that is not selected leaves the selection alone.
    m_store->DelObj(b);
    QCOMPARE(m_store->m_pSelObj, a);
    QCOMPARE(m_store->m_listAllObj, QList<CCLBaseObject*>{a});
    // The type list still holds the prototype and a.
    QCOMPARE(m_store->TypeList(TypeP2P).size(), 2);
    m_store->DelObj(a);
    // Deleting the selected shape also clears the selection.
    QVERIFY(!m_store->m_pSelObj);
    QVERIFY(m_store->m_listAllObj.isEmpty());

    // Delete all while a line is under way: its click goes, the tool stays.
    drawLine(QPointF(0, 0), QPointF(10, 0));
    drawLine(QPointF(0, 20), QPointF(10, 20));
    // Leaves one pending click on the line prototype before DelAllObj.
    m_store->CurObjAddPoint(QPointF(50, 50));
    m_store->DelAllObj();
    QVERIFY(m_store->m_listAllObj.isEmpty());
    // DelAllObj leaves only the prototype, with its pending click cleared. The line tool stays
    // current and the line counter restarts at 1.
    QCOMPARE(m_store->TypeList(TypeP2P).size(), 1);
    QVERIFY(m_store->Prototype(TypeP2P)->m_vecPoints.isEmpty());
    QCOMPARE(m_store->m_nCurType, int(TypeP2P));
    QCOMPARE(m_store->m_pCurObj, m_store->Prototype(TypeP2P));
    QCOMPARE(m_store->GetSequence(TypeP2P), 1);
}

void TestCCLObjectContainer::measuringSettingsReachEveryShapeStylesOnlyPrototypes()
{
    CCLBaseObject* line = drawLine(QPointF(0, 0), QPointF(100, 0));
    m_store->SetItemColor(Qt::blue);
    m_store->SetPenWidth(4);
    // Colour and pen width do not reach shapes already stored. Of the prototypes shown, the line
    // prototype (the current tool) turns blue and the text prototype stays red, so lines drawn
    // afterwards pick up the new style.
    QCOMPARE(line->m_colorItem, QColor(Qt::red));
    QCOMPARE(line->m_nPenWidth, 1);
    QCOMPARE(m_store->Prototype(TypeP2P)->m_colorItem, QColor(Qt::blue));
    QCOMPARE(m_store->Prototype(TypeText)->m_colorItem, QColor(Qt::red));
    CCLBaseObject* next = drawLine(QPointF(0, 10), QPointF(100, 10));
    QCOMPARE(next->m_colorItem, QColor(Qt::blue));
    QCOMPARE(next->m_nPenWidth, 4);

    m_store->SetUnit(QStringLiteral("inch"));
    // The unit reaches stored shapes and other prototypes alike.
    QCOMPARE(line->m_strSysUnit, QStringLiteral("inch"));
    QCOMPARE(m_store->Prototype(TypeText)->m_strSysUnit, QStringLiteral("inch"));
    m_store->SetUnit(QStringLiteral("INCH"));
    // After SetUnit with "INCH", the store still reports "inch".
    QCOMPARE(m_store->m_strSysUnit, QStringLiteral("inch"));
    m_store->SetNumBits(5);
    // Asking for 5 decimals leaves stored shapes with 2, while 0 is taken as given.
    QCOMPARE(line->m_nNumBits, 2);
    m_store->SetNumBits(0);
    QCOMPARE(line->m_nNumBits, 0);
    m_store->SetDisRate(-1.0f);
    // A negative rate leaves the shapes at 1.0, while 0 is stored. A scaled value then becomes 0
    // rather than anything else.
    QCOMPARE(line->m_fDisRate, 1.0f);
    m_store->SetDisRate(0.0f);
    QCOMPARE(line->m_fDisRate, 0.0f);
    QCOMPARE(line->m_listValues.first() * line->GetScaleRate(), 0.0f);
}

void TestCCLObjectContainer::dataRowsAndRowLookup()
{
    int first = 7, last = 7;
    QStringList names;
    QList<float> rows;
    // With no shapes, the range first 0 to last -1 is empty.
    m_store->GetMeasureData(nullptr, &first, &last, names, rows);
    QCOMPARE(first, 0);
    QCOMPARE(last, -1);

    CCLBaseObject* a = drawLine(QPointF(0, 0), QPointF(30, 40));
    CCLBaseObject* b = drawLine(QPointF(0, 0), QPointF(0, 20));
    m_store->GetMeasureData(nullptr, &first, &last, names, rows);
    QCOMPARE(first, 0);
    QCOMPARE(last, 1);
    QCOMPARE(names, (QStringList{"L1", "L2"}));
    // Each line gives 9 floats, whose first is the length: 50 for the 3-4-5 line and 20 for the
    // vertical one, at indexes 0 and 9.
    QCOMPARE(rows.size(), 18);
    QCOMPARE(rows.at(0), 50.0f);
    QCOMPARE(rows.at(9), 20.0f);

    names.clear();
    rows.clear();
    // Passing a stored shape limits the rows to that shape's range, here row 1 only.
    m_store->GetMeasureData(b, &first, &last, names, rows);
    QCOMPARE(first, 1);
    QCOMPARE(last, 1);
    QCOMPARE(names, QStringList{"L2"});
    QCOMPARE(rows.size(), 9);

    CLP2P stranger;
    names.clear();
    rows.clear();
    m_store->GetMeasureData(&stranger, &first, &last, names, rows);
    // A shape the store does not hold gets the empty range 2..1 past the last row, with no data.
    QCOMPARE(first, 2);
    QCOMPARE(last, 1);
    QVERIFY(rows.isEmpty());

    QCOMPARE(m_store->GetObjAtRow(0), a);
    QCOMPARE(m_store->GetObjAtRow(1), b);
    QVERIFY(!m_store->GetObjAtRow(2));
    // Rows outside 0..1 have no owner.
    QVERIFY(!m_store->GetObjAtRow(-1));
    QCOMPARE(m_store->GetObjFirstRow(b), 1);
    QCOMPARE(m_store->GetObjFirstRow(&stranger), -1);
}

void TestCCLObjectContainer::typedValueReshapesTheOwnerOfTheRow_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("kind");
    QTest::addColumn<float>("pixels");
    QTest::addColumn<float>("length");
    // Row 0 belongs to the 500 px line drawn below. A typed length of 1000 pixels reshapes it to
    // 1000.
    QTest::newRow("length") << 0 << int(KindLength) << 1000.0f << 1000.0f;
    // Area is not a kind a line can take, so the length stays 500.
    QTest::newRow("area cannot be typed") << 0 << int(KindArea) << 1000.0f << 500.0f;
    // Row 5 has no shape, so nothing changes.
    QTest::newRow("row without owner") << 5 << int(KindLength) << 1000.0f << 500.0f;
    // Non-finite typed values are refused and the line keeps its 500.
    QTest::newRow("infinite (zero rate)") << 0 << int(KindLength) << float(INFINITY) << 500.0f;
    QTest::newRow("not a number") << 0 << int(KindLength) << std::nanf("") << 500.0f;
}

void TestCCLObjectContainer::typedValueReshapesTheOwnerOfTheRow()
{
    QFETCH(int, row);
    QFETCH(int, kind);
    QFETCH(float, pixels);
    QFETCH(float, length);
    CCLBaseObject* line = drawLine(QPointF(100, 100), QPointF(400, 500));
    m_store->SetObjValueAtRow(row, kind, pixels);
    QCOMPARE(line->m_listValues.first(), length);
}

void TestCCLObjectContainer::selectedShapeIsPaintedYellow()
{
    CCLBaseObject* plain = drawLine(QPointF(100, 900), QPointF(700, 900));
    CCLBaseObject* chosen = drawLine(QPointF(100, 600), QPointF(700, 600));
    // The tool is dropped first, so the selection is not tied to a pending construction.
    m_store->SetCurObjType(0);
    m_store->SelectObj(chosen);
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Without antialiasing, the pixels on each stroke carry the exact pen colour.
    painter.setRenderHint(QPainter::Antialiasing, false);
    m_store->DrawAllObj(&painter);
    painter.end();
    // World points are mapped to picture pixels the same way the store paints them.
    const QColor onPlain = image.pixelColor(worldToWidget(QPointF(400, 900)));
    const QColor onChosen = image.pixelColor(worldToWidget(QPointF(400, 600)));
    // The unselected line is pure red, while the selected one reads as yellow: high red and green,
    // low blue.
    QCOMPARE(onPlain.red(), 255);
    QCOMPARE(onPlain.green(), 0);
    QVERIFY(onChosen.red() > 200 && onChosen.green() > 200 && onChosen.blue() < 50);
    Q_UNUSED(plain);
}

QTEST_MAIN(TestCCLObjectContainer)
#include "tst_cclobjectcontainer.moc"
