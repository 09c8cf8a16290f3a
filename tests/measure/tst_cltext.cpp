/*
 * Exercises the text note: an arrow from a first click to a second, after which a callback
 * supplies the note's text. The shapetest fixture provides the environment, the clicking and the
 * painting. The callback is answer, which reads g_strAnswer and counts its calls in g_nAsked; init
 * installs it and resets both before every test, and cleanup clears g_pfnTextInput before tearing
 * the environment down. The tests check when the text is asked for, that an empty answer discards
 * the arrow, that the note measures nothing, and how its text box is sized, hit, dragged and
 * painted.
 */
#include "CCLObjectContainer.h"
#include "CLText.h"
#include "MeasureGeometry.h"
#include "ShapeFixture.h"

#include <QtTest>

using namespace shapetest;

namespace {

// What the text-input callback answers next, and how often it was asked.
QString g_strAnswer;
// Counting the calls lets the tests prove the text is asked for exactly once, at the second click,
// and never again once the note is finished.
int g_nAsked = 0;

// Writes the prepared answer into the caller's string; an empty g_strAnswer plays the part of a
// cancelled prompt.
void answer(QString* text)
{
    ++g_nAsked;
    *text = g_strAnswer;
}

} // namespace

class TestCLText : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void secondClickAsksForTheText_data();
    void secondClickAsksForTheText();
    void withoutCallbackTheArrowIsDiscarded();
    void noValuesRowsOrKeyPoints();
    void boxAtTheTextFontSize();
    void textBoxIsDraggedAsHandle1();
    void paintsArrowAndTextInTheItemColour();
    void shortArrowIsAPlainLine();
    void languageRenamesButKeepsTheText();

private:
    ShapeEnvironment m_env;
};

void TestCLText::init()
{
    m_env.setUp();
    g_nAsked = 0;
    // "note" is the answer every clicked<CLText> note in this file receives, so the box and text
    // checks below are measured against "note".
    g_strAnswer = QStringLiteral("note");
    setTextInputCallback(&answer);
}

void TestCLText::cleanup()
{
    // The pointer is cleared directly, so no later test can call back into this file's answer.
    g_pfnTextInput = nullptr;
    m_env.tearDown();
}

void TestCLText::secondClickAsksForTheText_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("stored");
    QTest::newRow("a note") << "crack" << true;
    // Only an empty answer is refused; whitespace and line breaks are stored exactly as typed.
    QTest::newRow("spaces stay") << "  " << true;
    QTest::newRow("two lines") << "a\nlonger line" << true;
    QTest::newRow("empty or cancelled") << "" << false;
}

void TestCLText::secondClickAsksForTheText()
{
    QFETCH(QString, answer);
    QFETCH(bool, stored);
    g_strAnswer = answer;
    CCLObjectContainer& store = m_env.sys->m_objContainer;
    store.SetCurObjType(TypeText);
    store.CurObjAddPoint(QPointF(100, 100));
    QCOMPARE(g_nAsked, 0);
    // The second point completes the arrow and triggers the single request for the text.
    store.CurObjAddPoint(QPointF(300, 200));
    QCOMPARE(g_nAsked, 1);
    QCOMPARE(store.AllObjects().size(), stored ? 1 : 0);
    // Whether the text was stored or discarded, the current object is emptied and its entered flag
    // is cleared.
    QVERIFY(store.m_pCurObj->m_vecPoints.isEmpty()); // ready for the next note
    QVERIFY(!static_cast<CLText*>(store.m_pCurObj)->m_bTextEntered);
    if (stored) {
        auto* mark = dynamic_cast<CLText*>(store.AllObjects().first());
        QVERIFY(mark);
        QCOMPARE(mark->m_strText, answer);
        QVERIFY(mark->m_bTextEntered);
        QCOMPARE(mark->m_vecPoints, (QVector<QPointF>{{100, 100}, {300, 200}})); // no anchor appended
        // Finished, it is never asked again.
        QVERIFY(mark->CheckComplete());
        QCOMPARE(g_nAsked, 1);
    }
    // The next click starts a new note.
    store.CurObjAddPoint(QPointF(500, 500));
    QCOMPARE(store.m_pCurObj->m_vecPoints.size(), 1);
}

void TestCLText::withoutCallbackTheArrowIsDiscarded()
{
    // With no callback, the two points can never become a complete note: RequestText fails, the
    // shape still needs ending, and it cannot be finished early.
    g_pfnTextInput = nullptr;
    CLText mark;
    mark.AddPoint(QPointF(10, 10));
    mark.AddPoint(QPointF(50, 50));
    QVERIFY(!mark.CheckComplete());
    QVERIFY(mark.NeedEndDrawing());
    QVERIFY(!mark.CanFinishEarly());
    QVERIFY(!mark.RequestText());
}

void TestCLText::noValuesRowsOrKeyPoints()
{
    auto mark = clicked<CLText>({{100, 100}, {300, 200}});
    QVERIFY(mark->CheckComplete());
    mark->CalcValues();
    QVERIFY(mark->m_listValues.isEmpty());
    // A sign marker reports one value per item; the note reports none and no items.
    QCOMPARE(mark->GetValuesPerItem(), 0);
    QCOMPARE(mark->GetItemCount(), 0);
    QList<float> rows;
    mark->AppendDataRows(rows);
    QVERIFY(rows.isEmpty());
    QStringList names;
    mark->AppendNameColumn(names);
    QVERIFY(names.isEmpty());
    QList<QPointF> keys, more;
    mark->GetKeyPoints(keys, more);
    QVERIFY(keys.isEmpty());
    QCOMPARE(mark->GetDrawKind(), 0);
    QVERIFY(!mark->ChangeObjValAtIndex(0, 5.0f));
    QVERIFY(mark->HasEnoughPoints());
    QCOMPARE(mark->GetValueText(3.0f, true), QString());
}

void TestCLText::boxAtTheTextFontSize()
{
    m_env.sys->SetTextFontSize(34);
    auto mark = clicked<CLText>({{100, 100}, {300, 200}});
    QList<QRect> rects;
    mark->GetObjectRects(rects);
    const QSize size = m_env.sys->MeasureTextSize(QStringLiteral("note"), 34);
    // The two font sizes must give different boxes, or the comparisons below could pass with the
    // wrong size.
    QVERIFY(size != m_env.sys->MeasureTextSize(QStringLiteral("note"), 22));
    // The box is the measured size of "note" at 34, placed at point 1's overlay position and
    // pulled inside the view by fitRectInView.
    QCOMPARE(rects.last(), fitRectInView(overlayAt({300, 200}), size));
    QCOMPARE(mark->UpdateTextBoxSize(QStringLiteral("note")), size);
    // 4 is the length of "note".
    QCOMPARE(mark->m_nLabelLineLength, 4);
    // Near the right edge the box is moved inside.
    mark->m_vecPoints[1] = QPointF(1910, 200);
    rects.clear();
    mark->GetObjectRects(rects);
    QCOMPARE(rects.last().right(), 1919);
    // A font change is taken at once.
    m_env.sys->SetTextFontSize(20);
    QCOMPARE(mark->UpdateTextBoxSize(QStringLiteral("note")), m_env.sys->MeasureTextSize(QStringLiteral("note"), 20));
}

void TestCLText::textBoxIsDraggedAsHandle1()
{
    auto mark = clicked<CLText>({{100, 100}, {300, 200}});
    // The grab box is that of the empty value text at point 1.
    const ShapeHit hit = mark->HitTest(overlayAt({300, 200}) + QPoint(25, 12));
    QCOMPARE(hit.kind, 1);
    QCOMPARE(hit.index, 1);
    // Kind 3 is the shaft; point 0, the tip, is a kind 1 handle at index 0.
    QCOMPARE(mark->HitTest(overlayAt({200, 150})).kind, 3); // the arrow
    QCOMPARE(mark->HitTest(overlayAt({100, 100})).kind, 1); // its tip
    QCOMPARE(mark->HitTest(overlayAt({100, 100})).index, 0);
    QVERIFY(mark->MovePoint(QPointF(400, 250), 1));
    QCOMPARE(mark->m_vecPoints.at(1), QPointF(400, 250));
}

void TestCLText::paintsArrowAndTextInTheItemColour()
{
    auto mark = clicked<CLText>({{100, 100}, {300, 200}});
    mark->m_colorText = Qt::blue; // not used by the note
    const QImage image = painted(*mark, true, 22);
    QVERIFY(inkNear(image, overlayAt({200, 150}), 2));
    // A filled head at the tip: ink beside the shaft near point 0.
    QVERIFY(inkNear(image, overlayAt({100, 100}) + QPoint(12, -2), 1));
    QList<QRect> rects;
    mark->GetObjectRects(rects);
    // The box holds red ink and no blue, so m_colorText is not the colour the note paints with.
    QVERIFY(colourIn(image, rects.last(), Qt::red));
    QVERIFY(!colourIn(image, rects.last(), Qt::blue));
    // While drawing, the arrow follows the cursor and no text shows.
    CLText drawing;
    drawing.AddPoint(QPointF(100, 100));
    // Before the second click the arrow runs to the cursor, and the creating rects cover its
    // midpoint.
    drawing.MoveCursorPoint(QPointF(300, 100));
    const QImage band = painted(drawing, false);
    QVERIFY(inkNear(band, overlayAt({200, 100}), 2));
    QList<QRect> creating;
    drawing.GetCreatingRects(creating);
    QVERIFY(covered(creating, overlayAt({200, 100})));
}

void TestCLText::shortArrowIsAPlainLine()
{
    // A 6 px arrow: ink lies on the shaft's midpoint but not 4 px beside it, where a head would
    // have reached.
    auto mark = clicked<CLText>({{100, 100}, {106, 100}});
    const QImage image = painted(*mark);
    QVERIFY(inkNear(image, overlayAt({103, 100}), 0));
    QVERIFY(!inkNear(image, overlayAt({103, 100}) + QPoint(0, 4), 0)); // no head
}

void TestCLText::languageRenamesButKeepsTheText()
{
    auto mark = clicked<CLText>({{100, 100}, {300, 200}});
    // Language 5 is checked along with 0, 1 and 2; in every case only the name may change, never
    // m_strText.
    for (int language : {0, 1, 2, 5}) {
        mark->SetLanguage(language);
        QCOMPARE(mark->m_strText, QStringLiteral("note"));
    }
    mark->SetLanguage(0);
    // Switching back to 0 gives that language's name, compared here by its exact characters.
    QCOMPARE(mark->m_strName, QString::fromUtf8("注释"));
}

QTEST_MAIN(TestCLText)
#include "tst_cltext.moc"
