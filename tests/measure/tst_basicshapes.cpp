// What the eight shapes of the distance, area and note tools share or differ
// in, as tables over type ids built through the factory: label layouts, names,
// fixed answers, bad typed values and degenerate clicks; and the fixed answers
// of the angle, arc, circle, lasso and markers to the store.

#include "CLCL2CL.h"
#include "CLL2L.h"
#include "CLP2L.h"
#include "CLPolyLine.h"
#include "CLPolygon.h"
#include "CLPolygon2.h"
#include "CLR2R.h"
#include "CLRect.h"
#include "CLText.h"
#include "MeasureGeometry.h"
#include "ShapeFactory.h"
#include "ShapeFixture.h"
#include "ShapeHelpers.h"

#include <QtTest>

#include <cmath>

using namespace shapetest;

namespace {

// Clicks that finish a shape of each type with a non-zero value.
QVector<QPointF> finishingClicks(int type)
{
    // The test expects 3 key points for the Polygon and PolyLine clicks below, where the last
    // click repeats the third. For R2R it expects 3 key points from its four clicks, for CL2CL 5
    // from five, and for Text none from two. Any other type gets no clicks.
    switch (type) {
    case TypeP2L:
        return {{100, 100}, {300, 100}, {200, 160}};
    case TypeL2L:
        return {{100, 100}, {300, 100}, {120, 180}, {280, 180}};
    case TypeRect:
        return {{100, 100}, {300, 250}};
    case TypePolygon:
        return {{100, 100}, {300, 100}, {300, 300}, {300, 300}};
    case TypePolyLine:
        return {{100, 100}, {300, 100}, {300, 300}, {300, 300}};
    case TypeR2R:
        return {{400, 300}, {500, 400}, {600, 300}, {520, 300}};
    case TypeCL2CL:
        return {{100, 100}, {300, 100}, {100, 140}, {100, 300}, {100, 340}};
    case TypeText:
        return {{100, 100}, {300, 200}};
    default:
        return {};
    }
}

// Works like shapetest::clicked, but builds the shape by type id through createShape and returns
// it as the base class. A refused click is skipped, and clicks after the first completion are
// ignored. CalcValues runs even when the clicks never complete the shape, so callers check
// CheckComplete themselves.
std::unique_ptr<CCLBaseObject> finished(int type, const QVector<QPointF>& clicks)
{
    // The unique_ptr takes ownership of the factory's new shape, so each row frees it even when a
    // QCOMPARE returns early.
    std::unique_ptr<CCLBaseObject> shape(createShape(type));
    for (const QPointF& p : clicks) {
        if (!shape->CanAddPoint(p))
            continue;
        shape->AddPoint(p);
        if (shape->CheckComplete())
            break;
    }
    shape->CalcValues();
    return shape;
}

// Installed as the text-input callback in init(). The finished Text mark therefore carries "note",
// which factoryCopiesWithTheClassesOwnMembers checks on its copy.
void answerNote(QString* text)
{
    *text = QStringLiteral("note");
}

// Stops at the first NaN or infinite coordinate. An empty list counts as finite.
bool allFinite(const QVector<QPointF>& points)
{
    for (const QPointF& p : points) {
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
            return false;
    }
    return true;
}

} // namespace

// Qt Test runs init() before and cleanup() after every row of every slot. Each case therefore
// starts with a fresh ShapeEnvironment, label mode 0 and the note callback.
class TestBasicShapes : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void labelLayouts_data();
    void labelLayouts();
    void labelWithoutFacade_data();
    void labelWithoutFacade();
    void namesByLanguage_data();
    void namesByLanguage();
    void fixedAnswers_data();
    void fixedAnswers();
    void factoryCopiesWithTheClassesOwnMembers();
    void badTypedValuesChangeNothing_data();
    void badTypedValuesChangeNothing();
    void typedValueFromZeroGoesLeftOfTheFirstLine_data();
    void typedValueFromZeroGoesLeftOfTheFirstLine();
    void degenerateClicksGiveFiniteNumbers_data();
    void degenerateClicksGiveFiniteNumbers();
    void handlesInOneCallLookLikeOneByOne_data();
    void handlesInOneCallLookLikeOneByOne();
    void fixedAnswersOfTheClickAndDragShapes_data();
    void fixedAnswersOfTheClickAndDragShapes();

private:
    // Holds the data folder and the active facade. setUp() builds them again for each row, and
    // tearDown() drops them.
    ShapeEnvironment m_env;
};

void TestBasicShapes::init()
{
    // The environment comes first, so the facade and label settings exist before any shape is
    // created.
    m_env.setUp();
    setTextInputCallback(&answerNote);
}

void TestBasicShapes::cleanup()
{
    // The callback is cleared before the environment goes, so no later test picks up the "note"
    // answer.
    g_pfnTextInput = nullptr;
    m_env.tearDown();
}

void TestBasicShapes::labelLayouts_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("sequence");
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("text");
    struct Case
    {
        int type;
        int sequence;
        float value;
        const char* unit;
        int bits;
        const char* modes[6]; // label modes 0 to 3, 4 and -1
    };
    const Case cases[] = {
        {TypeP2L, 2, 1.5f, "mm", 2, {"P2L2:L=1.50mm", "2:L=1.50mm", "L=1.50mm", "1.50mm", "", ""}},
        {TypeL2L, 4, 0.5f, "um", 3, {"L2L4:L=0.500um", "4:L=0.500um", "L=0.500um", "0.500um", "", ""}},
        {TypeRect, 3, 12.5f, "mm", 2, {"Rect3:C=12.50mm", "3:C=12.50mm", "C=12.50mm", "12.50mm", "mm", "mm"}},
        {TypePolygon,
         2,
         25.0f,
         "mm",
         2,
         {"Polygon2:AR=25.00mm²", "2:AR=25.00mm²", "AR=25.00mm²", "25.00mm²", "mm²", "mm²"}},
        {TypePolyLine,
         2,
         30.0f,
         "pix",
         0,
         {"PolyLine2:D=30pix", "2:D=30pix", "D=30pix", "30pix", "pix", "pix"}},
        {TypeR2R, 3, 1.234f, "mm", 2, {"R2R3:L=1.23mm", "3:L=1.23mm", "L=1.23mm", "1.23mm", "", ""}},
        {TypeCL2CL, 5, 2.0f, "cm", 1, {"L5:L=2.0cm", "L5:L=2.0cm", "L5:L=2.0cm", "L5:L=2.0cm", "L5:L=2.0cm",
                                       "L5:L=2.0cm"}},
        {TypeText, 1, 2.0f, "mm", 2, {"", "", "", "", "", ""}},
    };
    // Maps each of the six columns of Case::modes to the label mode it is checked under.
    const int modes[6] = {0, 1, 2, 3, 4, -1};
    for (const Case& c : cases) {
        for (int i = 0; i < 6; ++i) {
            QTest::addRow("type %d mode %d", c.type, modes[i])
                << c.type << c.sequence << c.value << c.unit << c.bits << modes[i] << QString::fromUtf8(c.modes[i]);
        }
    }
}

// Language 1 gives the English names seen in the table. labelMode is the global the shape reads
// when building its text, so it is set before GetValueText.
void TestBasicShapes::labelLayouts()
{
    QFETCH(int, type);
    QFETCH(int, sequence);
    QFETCH(float, value);
    QFETCH(QString, unit);
    QFETCH(int, bits);
    QFETCH(int, mode);
    QFETCH(QString, text);
    std::unique_ptr<CCLBaseObject> shape(createShape(type));
    shape->SetLanguage(1);
    shape->sequenceNumber = sequence;
    shape->m_strSysUnit = unit;
    shape->m_nNumBits = bits;
    labelMode = mode;
    // With the facade active, the unforced label already follows the mode.
    QCOMPARE(shape->GetValueText(value, false), text);
    // Never a number that is not one.
    QVERIFY(!shape->GetValueText(std::nanf(""), true).contains(QStringLiteral("nan")));
    QVERIFY(!shape->GetValueText(float(INFINITY), true).contains(QStringLiteral("inf")));
}

// With no facade the unforced label is empty for five types. The forced label uses the shape's own
// defaults, unit mm and 2 decimals, as "3.00mm" shows without either being set.
void TestBasicShapes::labelWithoutFacade_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("unforced");
    QTest::addColumn<QString>("forced");
    QTest::newRow("P2L") << int(TypeP2L) << "" << "P2L1:L=3.00mm";
    QTest::newRow("L2L") << int(TypeL2L) << "" << "L2L1:L=3.00mm";
    QTest::newRow("Rect") << int(TypeRect) << "" << "Rect1:C=3.00mm";
    QTest::newRow("Polygon") << int(TypePolygon) << "" << "Polygon1:AR=3.00mm²";
    QTest::newRow("R2R") << int(TypeR2R) << "" << "R2R1:L=3.00mm";
    // These two build their label all the same.
    QTest::newRow("PolyLine") << int(TypePolyLine) << "PolyLine1:D=3.00mm" << "PolyLine1:D=3.00mm";
    QTest::newRow("CL2CL") << int(TypeCL2CL) << "L1:L=3.00mm" << "L1:L=3.00mm";
}

void TestBasicShapes::labelWithoutFacade()
{
    QFETCH(int, type);
    QFETCH(QString, unforced);
    QFETCH(QString, forced);
    // Dropping the facade here is why GetCurSequence gives -1. tearDown() resetting sys again is
    // harmless on an empty pointer.
    m_env.sys.reset();
    std::unique_ptr<CCLBaseObject> shape(createShape(type));
    shape->SetLanguage(1);
    shape->sequenceNumber = 1;
    // The facade's sequence is gone, yet the forced label below still shows the shape's own
    // sequenceNumber 1, as in "P2L1".
    QCOMPARE(shape->GetCurSequence(), -1);
    QCOMPARE(shape->GetValueText(3.0f, false), unforced);
    QCOMPARE(shape->GetValueText(3.0f, true), forced);
}

// Languages 0, 1 and 2 give the simplified Chinese, English and traditional Chinese names. The
// lambda repeats the traditional name for 7 and -1, so any language outside 0 and 1 falls back to
// it. initial is the name a new shape has before any SetLanguage call.
void TestBasicShapes::namesByLanguage_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QStringList>("names"); // languages 0, 1, 2, then 7 and -1
    auto names = [](const char* zh, const char* en, const char* tw) {
        const QString t = QString::fromUtf8(tw);
        return QStringList{QString::fromUtf8(zh), QString::fromUtf8(en), t, t, t};
    };
    QTest::newRow("P2L") << int(TypeP2L) << "L" << names("点线距", "P2L", "點線距");
    QTest::newRow("L2L") << int(TypeL2L) << "L" << names("线间距", "L2L", "線間距");
    QTest::newRow("Rect") << int(TypeRect) << "C" << names("矩形", "Rect", "矩形");
    QTest::newRow("Polygon") << int(TypePolygon) << "AR" << names("多边形", "Polygon", "多邊形");
    QTest::newRow("PolyLine") << int(TypePolyLine) << "D" << names("折线", "PolyLine", "折線");
    QTest::newRow("R2R") << int(TypeR2R) << "L" << names("圆边距", "R2R", "圓邊距");
    QTest::newRow("CL2CL") << int(TypeCL2CL) << "L" << names("L", "L", "L");
    QTest::newRow("Text") << int(TypeText) << "TXT" << names("注释", "TXT", "注釋");
}

// m_nLanguage keeps even 7 and -1 as given, while the name falls back to the traditional form.
void TestBasicShapes::namesByLanguage()
{
    QFETCH(int, type);
    QFETCH(QString, initial);
    QFETCH(QStringList, names);
    std::unique_ptr<CCLBaseObject> shape(createShape(type));
    QCOMPARE(shape->objectType, type);
    QCOMPARE(shape->m_strName, initial);
    const int languages[5] = {0, 1, 2, 7, -1};
    for (int i = 0; i < 5; ++i) {
        shape->SetLanguage(languages[i]);
        QCOMPARE(shape->m_strName, names.at(i));
        QCOMPARE(shape->m_nLanguage, languages[i]);
    }
}

// typedIndex holds, for each quantity kind 0 to 8, the value index a typed value of that kind
// changes, or -1. For example, Rect maps kinds 5 and 6 to indexes 2 and 3, which matches its value
// kinds 1, 2, 5, 6 at indexes 0 to 3.
void TestBasicShapes::fixedAnswers_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("drawKind");
    QTest::addColumn<int>("perItem");
    QTest::addColumn<QList<int>>("kinds");     // of value indexes 0 to 4
    QTest::addColumn<QList<int>>("typedIndex"); // of quantity kinds 0 to 8
    QTest::addColumn<int>("keyPoints");
    const QList<int> none{-1, -1, -1, -1, -1, -1, -1, -1, -1};
    const QList<int> lengthOnly{0, -1, -1, -1, -1, -1, -1, -1, -1};
    QTest::newRow("P2L") << int(TypeP2L) << 10 << 1 << QList<int>{0, -1, -1, -1, -1} << lengthOnly << 3;
    QTest::newRow("L2L") << int(TypeL2L) << 9 << 1 << QList<int>{0, -1, -1, -1, -1} << lengthOnly << 4;
    QTest::newRow("Rect") << int(TypeRect) << 2 << 4 << QList<int>{1, 2, 5, 6, -1}
                          << QList<int>{-1, -1, -1, -1, -1, 2, 3, -1, -1} << 2;
    QTest::newRow("Polygon") << int(TypePolygon) << 14 << 2 << QList<int>{1, 2, -1, -1, -1} << none << 3;
    QTest::newRow("PolyLine") << int(TypePolyLine) << 16 << 1 << QList<int>{1, -1, -1, -1, -1} << none << 3;
    QTest::newRow("R2R") << int(TypeR2R) << 15 << 1 << QList<int>{0, -1, -1, -1, -1} << lengthOnly << 3;
    QTest::newRow("CL2CL") << int(TypeCL2CL) << 8 << 1 << QList<int>{0, -1, -1, -1, -1} << lengthOnly << 5;
    QTest::newRow("Text") << int(TypeText) << 0 << 0 << QList<int>{-1, -1, -1, -1, -1} << none << 0;
}

// Each type is finished with its finishing clicks, then its fixed answers are read: draw kind,
// value counts, value kinds, typed-value mapping, key points, items and data rows.
void TestBasicShapes::fixedAnswers()
{
    QFETCH(int, type);
    QFETCH(int, drawKind);
    QFETCH(int, perItem);
    QFETCH(QList<int>, kinds);
    QFETCH(QList<int>, typedIndex);
    QFETCH(int, keyPoints);
    auto shape = finished(type, finishingClicks(type));
    QVERIFY(shape->CheckComplete());
    QCOMPARE(shape->GetDrawKind(), drawKind);
    QCOMPARE(shape->GetValuesPerItem(), perItem);
    QCOMPARE(shape->GetValueCount(), perItem);
    for (int i = 0; i < kinds.size(); ++i)
        QCOMPARE(shape->GetValueKind(i), kinds.at(i));
    for (int k = 0; k < typedIndex.size(); ++k)
        QCOMPARE(shape->GetValueIndex(k, 0), typedIndex.at(k));
    QList<QPointF> points, more;
    shape->GetKeyPoints(points, more);
    QCOMPARE(points.size(), keyPoints);
    QVERIFY(more.isEmpty());
    // Key points are the clicks, top-down.
    const QVector<QPointF> clicks = finishingClicks(type);
    // Key points equal the clicks with y flipped to 1080 - y, so P2L's (200, 160) is (200, 920).
    // R2R is skipped because its three key points are not its first clicks.
    for (int i = 0; i < points.size() && type != TypeR2R; ++i)
        QCOMPARE(points.at(i), QPointF(clicks.at(i).x(), 1080 - clicks.at(i).y()));
    // One item each, none for the text mark.
    QCOMPARE(shape->GetItemCount(), type == TypeText ? 0 : 1);
    QList<float> rows;
    shape->AppendDataRows(rows);
    // Each item appends kDataRowSize floats. The text mark has no item and appends none.
    QCOMPARE(rows.size(), type == TypeText ? 0 : kDataRowSize);
    // The anchor, the last point, is never a handle.
    QVERIFY(!shape->IsMovablePoint(shape->m_vecPoints.size() - 1));
    QVERIFY(shape->IsMovablePoint(0));
}

// The first loop checks that the copy keeps type, points, values, sequence and completeness. The
// polygon and text parts check members only those classes have. Those members survive copyShape,
// and ClearObject resets them.
void TestBasicShapes::factoryCopiesWithTheClassesOwnMembers()
{
    for (int type : {TypeP2L, TypeL2L, TypeRect, TypePolygon, TypePolyLine, TypeR2R, TypeCL2CL, TypeText}) {
        auto shape = finished(type, finishingClicks(type));
        shape->sequenceNumber = 4;
        std::unique_ptr<CCLBaseObject> copy(copyShape(*shape));
        QVERIFY(copy);
        QCOMPARE(copy->objectType, type);
        QCOMPARE(copy->m_vecPoints, shape->m_vecPoints);
        QCOMPARE(copy->m_listValues, shape->m_listValues);
        QCOMPARE(copy->sequenceNumber, 4);
        QVERIFY(copy->CheckComplete());
    }
    auto polygon = finished(TypePolygon, finishingClicks(TypePolygon));
    std::unique_ptr<CCLBaseObject> copy(copyShape(*polygon));
    auto* chain = dynamic_cast<CLPolygon*>(copy.get());
    QVERIFY(chain);
    QVERIFY(chain->m_bClosed);
    // Three final points, matching the three key points in fixedAnswers despite four clicks.
    QCOMPARE(chain->m_nFinalCount, 3);
    chain->ClearObject();
    QVERIFY(!chain->m_bClosed);
    QCOMPARE(chain->m_nFinalCount, 0);

    auto text = finished(TypeText, finishingClicks(TypeText));
    std::unique_ptr<CCLBaseObject> textCopy(copyShape(*text));
    auto* mark = dynamic_cast<CLText*>(textCopy.get());
    QVERIFY(mark);
    QCOMPARE(mark->m_strText, QStringLiteral("note"));
    QVERIFY(mark->m_bTextEntered);
    mark->ClearObject();
    QVERIFY(mark->m_strText.isEmpty());
    QVERIFY(!mark->m_bTextEntered);
}

// Each type that takes a typed length uses its length index, which is 2 for Rect since kind 5 maps
// there. Each such type gets every bad value plus a plain 10 at the next index. That is 1 for most
// types, but 4 for Rect, which also skips index 3. The rows at the end are indexes where a typed
// value is never taken at all.
void TestBasicShapes::badTypedValuesChangeNothing_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("index");
    QTest::addColumn<float>("value");
    const struct
    {
        const char* name;
        float value;
    } bad[] = {{"nan", std::nanf("")}, {"inf", float(INFINITY)}, {"negative", -3.0f},
               {"zero", 0.0f},        {"too small", 0.00005f}};
    for (int type : {TypeP2L, TypeL2L, TypeRect, TypeR2R, TypeCL2CL}) {
        const int index = type == TypeRect ? 2 : 0;
        for (const auto& b : bad)
            QTest::addRow("type %d %s", type, b.name) << type << index << b.value;
        QTest::addRow("type %d other index", type) << type << index + 1 + (type == TypeRect ? 1 : 0) << 10.0f;
    }
    QTest::newRow("Rect perimeter") << int(TypeRect) << 0 << 10.0f;
    QTest::newRow("Rect area") << int(TypeRect) << 1 << 10.0f;
    QTest::newRow("Polygon") << int(TypePolygon) << 0 << 10.0f;
    QTest::newRow("Polygon area") << int(TypePolygon) << 1 << 10.0f;
    QTest::newRow("PolyLine") << int(TypePolyLine) << 0 << 10.0f;
    QTest::newRow("Text") << int(TypeText) << 0 << 10.0f;
}

// A refused value must return false and leave both points and values unchanged. A shape with one
// point refuses even a sound value.
void TestBasicShapes::badTypedValuesChangeNothing()
{
    QFETCH(int, type);
    QFETCH(int, index);
    QFETCH(float, value);
    auto shape = finished(type, finishingClicks(type));
    const QVector<QPointF> before = shape->m_vecPoints;
    const QList<float> values = shape->m_listValues;
    QVERIFY(!shape->ChangeObjValAtIndex(index, value));
    QCOMPARE(shape->m_vecPoints, before);
    QCOMPARE(shape->m_listValues, values);

    // An unfinished shape takes nothing either.
    std::unique_ptr<CCLBaseObject> open(createShape(type));
    // One point leaves each of these types unfinished.
    open->AddPoint(QPointF(10, 10));
    QVERIFY(!open->ChangeObjValAtIndex(index, 10.0f));
}

// Every row starts at value 0, and a typed 5 moves the point 5 to the left of the first line's
// direction. For example, for (0,0) to (30,40) the unit direction is (0.6, 0.8) and its left
// normal is (-0.8, 0.6). Times 5 that is (-4, 3), so (60,80) lands at (56,83). With no direction
// at all, the point moves 5 along +x.
void TestBasicShapes::typedValueFromZeroGoesLeftOfTheFirstLine_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVector<QPointF>>("clicks");
    QTest::addColumn<int>("moved");      // index of the point that must land
    QTest::addColumn<QPointF>("landing"); // where, for a typed 5
    QTest::newRow("P2L on a level line") << int(TypeP2L) << QVector<QPointF>{{0, 0}, {100, 0}, {30, 0}} << 2
                                         << QPointF(30, 5);
    // The line runs along (0,-1), whose left is (1,0), so (50,30) goes to (55,30).
    QTest::newRow("P2L on a line running down") << int(TypeP2L) << QVector<QPointF>{{50, 100}, {50, 0}, {50, 30}}
                                                << 2 << QPointF(55, 30);
    QTest::newRow("P2L on a slanted line") << int(TypeP2L) << QVector<QPointF>{{0, 0}, {30, 40}, {60, 80}} << 2
                                           << QPointF(56, 83);
    QTest::newRow("P2L, reference without length") << int(TypeP2L)
                                                   << QVector<QPointF>{{40, 40}, {40, 40}, {40, 40}} << 2
                                                   << QPointF(45, 40);
    // For L2L the midpoint of line 2 lands: line 2 is shifted, both ends alike.
    QTest::newRow("L2L crossing at its midpoint") << int(TypeL2L)
                                                  << QVector<QPointF>{{0, 100}, {200, 100}, {90, 90}, {110, 110}}
                                                  << 2 << QPointF(90, 95);
    // For CL2CL both points of strip 2 shift; P3 lands here.
    QTest::newRow("CL2CL strip 2 on centre line 1") << int(TypeCL2CL)
                                                    << QVector<QPointF>{{0, 0}, {10, 0}, {0, 4}, {0, 0}, {0, 4}}
                                                    << 3 << QPointF(0, 5);
}

// The starting value must be zero within 0.001. The moved point must land within near()'s 1e-3,
// and the failure message prints where it actually landed.
void TestBasicShapes::typedValueFromZeroGoesLeftOfTheFirstLine()
{
    QFETCH(int, type);
    QFETCH(QVector<QPointF>, clicks);
    QFETCH(int, moved);
    QFETCH(QPointF, landing);
    auto shape = finished(type, clicks);
    QVERIFY(shape->CheckComplete());
    QVERIFY(shape->m_listValues.first() <= 0.001f);
    QVERIFY(shape->ChangeObjValAtIndex(0, 5.0f));
    QVERIFY2(near(shape->m_vecPoints.at(moved), landing),
             qPrintable(QStringLiteral("%1, %2").arg(shape->m_vecPoints.at(moved).x()).arg(shape->m_vecPoints.at(moved).y())));
    QVERIFY(std::fabs(shape->m_listValues.first() - 5.0f) < 1e-3f);
}

// Every click lands on (200,200), except the last row, whose first CL2CL edge has zero length
// while the rest spread out. Each row must still complete.
void TestBasicShapes::degenerateClicksGiveFiniteNumbers_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVector<QPointF>>("clicks");
    const QPointF p(200, 200);
    QTest::newRow("P2L all on one spot") << int(TypeP2L) << QVector<QPointF>{p, p, p};
    QTest::newRow("L2L all on one spot") << int(TypeL2L) << QVector<QPointF>{p, p, p, p};
    QTest::newRow("Rect on one spot") << int(TypeRect) << QVector<QPointF>{p, p};
    QTest::newRow("Polygon of one spot") << int(TypePolygon) << QVector<QPointF>{p, p, p, p};
    QTest::newRow("PolyLine of one spot") << int(TypePolyLine) << QVector<QPointF>{p, p, p};
    QTest::newRow("CL2CL collapsed") << int(TypeCL2CL) << QVector<QPointF>{p, p, p, p, p};
    QTest::newRow("CL2CL first edge without length")
        << int(TypeCL2CL) << QVector<QPointF>{p, p, {260, 200}, {200, 300}, {200, 320}};
}

// No NaN or infinity may reach values, computed points, data rows, key points or the label. The
// shape must also report at least one rectangle to repaint.
void TestBasicShapes::degenerateClicksGiveFiniteNumbers()
{
    QFETCH(int, type);
    QFETCH(QVector<QPointF>, clicks);
    auto shape = finished(type, clicks);
    QVERIFY(shape->CheckComplete());
    shape->sequenceNumber = 1;
    for (float v : qAsConst(shape->m_listValues))
        QVERIFY(std::isfinite(v));
    QVERIFY(allFinite(shape->m_vecCalcPoints));
    QList<float> rows;
    shape->AppendDataRows(rows);
    for (float v : qAsConst(rows))
        QVERIFY(std::isfinite(v));
    QList<QPointF> points, more;
    shape->GetKeyPoints(points, more);
    QVERIFY(allFinite(points.toVector()));
    // value(0) gives 0 when the list is empty, so this line never reads past its end.
    const QString label = shape->GetValueText(shape->m_listValues.value(0), true);
    QVERIFY(!label.contains(QStringLiteral("nan")) && !label.contains(QStringLiteral("inf")));
    QList<QRect> rects;
    shape->GetObjectRects(rects);
    QVERIFY(!rects.isEmpty());
    // A typed value still gives a shape with finite points.
    if (shape->GetValueIndex(KindLength, 0) == 0) {
        QVERIFY(shape->ChangeObjValAtIndex(0, 7.0f));
        QVERIFY(allFinite(shape->m_vecPoints));
        QVERIFY(std::fabs(shape->m_listValues.first() - 7.0f) < 1e-3f);
    }
}

// Rows vary pen width, colour and transform: a whole-pixel shift, a 2x scale, a half-pixel shift,
// and no antialiasing.
void TestBasicShapes::handlesInOneCallLookLikeOneByOne_data()
{
    QTest::addColumn<int>("penWidth");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QTransform>("transform");
    QTest::addColumn<bool>("antialiased");
    QTest::newRow("width 1") << 1 << QColor(Qt::red) << QTransform() << true;
    QTest::newRow("width 6, selected") << 6 << QColor(Qt::yellow) << QTransform() << true;
    QTest::newRow("shifted by whole pixels") << 2 << QColor(Qt::blue) << QTransform::fromTranslate(5, -7) << true;
    QTest::newRow("scaled for a snapshot") << 1 << QColor(Qt::green) << QTransform::fromScale(2, 2) << true;
    QTest::newRow("half-pixel shift") << 1 << QColor(Qt::red) << QTransform::fromTranslate(0.5, 0) << true;
    QTest::newRow("without antialiasing") << 3 << QColor(Qt::cyan) << QTransform() << false;
}

// Both ways of painting handles must give the same pixels. Points (40,12) and (41,13) make two
// handles overlap, and (0,0) and (399,299) put handles against the picture's corners.
void TestBasicShapes::handlesInOneCallLookLikeOneByOne()
{
    QFETCH(int, penWidth);
    QFETCH(QColor, colour);
    QFETCH(QTransform, transform);
    QFETCH(bool, antialiased);
    const QVector<QPoint> points{{10, 10}, {40, 12}, {41, 13}, {300, 200}, {0, 0}, {399, 299}};
    int widthAfter = 0;
    auto paint = [&](bool batched) -> QImage {
        QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, antialiased);
        painter.setTransform(transform);
        painter.setPen(QPen(colour, penWidth));
        if (batched) {
            shapegeo::drawThickPoints(&painter, points.constData(), points.size());
        } else {
            for (const QPoint& p : points)
                drawThickPoint(&painter, p);
        }
        // Read after the handles, to show the batched call leaves the painter's pen width as it
        // found it.
        widthAfter = painter.pen().width();
        // A line after the handles shows the painter still paints with the restored pen, in both
        // images alike.
        painter.drawLine(0, 150, 399, 150);
        painter.end();
        return image;
    };
    const QImage batched = paint(true);
    QCOMPARE(widthAfter, penWidth); // the painter's pen is as it was
    // Alike up to a rounding step where a handle is cut by the picture's edge.
    const QImage single = paint(false);
    // Largest difference in any channel over all pixels. More than 1 fails and is printed.
    int worst = 0;
    for (int y = 0; y < single.height(); ++y) {
        for (int x = 0; x < single.width(); ++x) {
            const QRgb a = batched.pixel(x, y), b = single.pixel(x, y);
            worst = qMax(worst, qMax(qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b))));
            worst = qMax(worst, qMax(qAbs(qBlue(a) - qBlue(b)), qAbs(qAlpha(a) - qAlpha(b))));
        }
    }
    QVERIFY2(worst <= 1, qPrintable(QString::number(worst)));
}

// A false flag means the shape's own rule applies, and this test does not check it.
void TestBasicShapes::fixedAnswersOfTheClickAndDragShapes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("perItem");
    QTest::addColumn<bool>("alwaysMovable");  // else by the class's own rule
    QTest::addColumn<bool>("takesEveryClick"); // else by the class's own rule
    QTest::addColumn<bool>("neverTyped");      // else by the class's own rule
    QTest::newRow("lasso") << int(TypeLasso) << 2 << true << true << true;
    QTest::newRow("arc") << int(TypeArc) << 2 << true << false << false;
    QTest::newRow("angle") << int(TypeAngle) << 1 << false << false << true;
    QTest::newRow("circle marker") << int(TypeSign1) << 1 << true << true << false;
    QTest::newRow("diamond marker") << int(TypeSign2) << 1 << true << true << false;
    QTest::newRow("square marker") << int(TypeSign3) << 1 << true << true << false;
    QTest::newRow("circle") << int(TypeCircle) << 3 << true << false << false;
}

// The shape must take every click, including repeated, negative and edge points. It is then
// cleared and finished with clicks made for its type.
void TestBasicShapes::fixedAnswersOfTheClickAndDragShapes()
{
    QFETCH(int, type);
    QFETCH(int, perItem);
    QFETCH(bool, alwaysMovable);
    QFETCH(bool, takesEveryClick);
    QFETCH(bool, neverTyped);
    const QVector<QPointF> anywhere{{0, 0}, {100, 100}, {100, 100}, {-50, 700}, {1919, 1}};
    std::unique_ptr<CCLBaseObject> shape(createShape(type));
    QCOMPARE(shape->GetValuesPerItem(), perItem);
    if (takesEveryClick) {
        for (const QPointF& p : anywhere) {
            QVERIFY(shape->CanAddPoint(p));
            shape->AddPoint(p);
        }
        shape->ClearObject();
    }
    switch (type) {
    case TypeLasso:
        // The lasso's five points are closed with ClosePolygon; the angle gets four points; the
        // arc and circle get three points off one line; each marker gets one.
        for (const QPointF& p : {QPointF(100, 100), QPointF(300, 100), QPointF(300, 300), QPointF(100, 300),
                                 QPointF(90, 90)})
            shape->AddPoint(p);
        static_cast<CLPolygon2*>(shape.get())->ClosePolygon();
        break;
    case TypeAngle:
        for (const QPointF& p : {QPointF(100, 100), QPointF(300, 100), QPointF(100, 150), QPointF(300, 350)})
            shape->AddPoint(p);
        break;
    case TypeArc:
    case TypeCircle:
        for (const QPointF& p : {QPointF(100, 100), QPointF(200, 200), QPointF(300, 100)})
            shape->AddPoint(p);
        break;
    default:
        shape->AddPoint(QPointF(100, 100));
        break;
    }
    QVERIFY(shape->CheckComplete());
    shape->CalcValues();
    QCOMPARE(shape->GetValuesPerItem(), perItem);
    if (alwaysMovable) {
        // Any handle anywhere; for the circle and the arc anywhere that still
        // leaves the three clicks off one line (a collinear drag is refused,
        // as their own tests show).
        for (int i = 0; i < shape->m_vecPoints.size(); ++i) {
            for (const QPointF& to : {QPointF(150, 400), QPointF(-50, 700)})
                QVERIFY2(shape->CanMovePoint(to, i), qPrintable(QStringLiteral("point %1").arg(i)));
        }
    }
    // Indexes -1 to 3, with values from 0 to 1e6, must all be refused, leaving the points and
    // values exactly as before.
    if (neverTyped) {
        const QVector<QPointF> before = shape->m_vecPoints;
        const QList<float> values = shape->m_listValues;
        for (int index = -1; index < 4; ++index) {
            for (float v : {0.0f, 1.0f, 50.0f, 1e6f})
                QVERIFY(!shape->ChangeObjValAtIndex(index, v));
        }
        QCOMPARE(shape->m_vecPoints, before);
        QCOMPARE(shape->m_listValues, values);
    }
}

// Runs the private slots in order, each _data function before its test, inside init() and
// cleanup().
QTEST_MAIN(TestBasicShapes)
#include "tst_basicshapes.moc"
