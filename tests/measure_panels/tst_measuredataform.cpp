/*
 * Checks MeasureDataForm, the panel whose ten-column table lists each shape's name followed by
 * nine measured values, and which talks to the rest of the program only through the MessagePassing
 * hub. The table is filled by emitUpdateMeasureData(start, end, names, values). A start and end of
 * -1 rebuild the whole table from the lists, while a row range rewrites those rows and makes the
 * first of them current, announcing it with selectItemFromIndexSignal. Values come nine per listed
 * row, so the i-th row's values sit at indices 9*i to 9*i+8. Double-clicking a settable value
 * opens an editor whose commit goes out once through setMeasureItemDataSignal; updates from the
 * program, even ones arriving while an editor is open, must never be sent back as edits.
 */
#include "MeasureDataForm.h"

#include "DataTableWidget.h"
#include "Globals.h"
#include "MessagePassing.h"
#include "TestDataFolder.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Nine value texts per row: "r.k" for row r and kind k, so every cell names its source.
QList<QString> valuesFor(int rows, int firstRow = 0)
{
    QList<QString> values;
    // firstRow changes only the texts, not where they land: valuesFor(3, 40) yields "40.1" to
    // "42.9" for whichever rows the update names.
    for (int r = firstRow; r < firstRow + rows; ++r) {
        for (int k = 0; k < 9; ++k)
            values << QStringLiteral("%1.%2").arg(r).arg(k + 1);
    }
    return values;
}

QList<QString> namesFor(int rows)
{
    QList<QString> names;
    // Names count from 1, so row 0 is L1 and name Ln belongs to row n-1.
    for (int r = 0; r < rows; ++r)
        names << QStringLiteral("L%1").arg(r + 1);
    return names;
}

} // namespace

class TestMeasureDataForm : public QObject
{
    Q_OBJECT

private slots:
    // Some cases expect the trace lines, which are off by default.
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("zeltora.debug=true")); }
    void init();
    void cleanup();

    void rebuildSizesTheTableInHundreds_data();
    void rebuildSizesTheTableInHundreds();
    void rebuildPutsEachKindInItsColumn();
    void shortValueListsLeaveCellsEmpty();
    void updateRewritesOneShapesRows();
    void updateWithEndBeforeStartOnlySelects();
    void rowClickSelectsItsShape();
    void doubleClickOpensEditorsOnlyOnSettableValues_data();
    void doubleClickOpensEditorsOnlyOnSettableValues();
    void editSendsExactlyTheEditedCell_data();
    void editSendsExactlyTheEditedCell();
    void ownUpdatesAreNeverTakenForEdits();
    void languageSwitch_data();
    void languageSwitch();
    void sizeIndexSetsSections();

private:
    DataTableWidget* table() { return m_pForm->findChild<DataTableWidget*>(QStringLiteral("tableWidget")); }
    void doubleClick(int row, int column);
    QLineEdit* editor();

    std::unique_ptr<TestDataFolder> m_pFolder;
    std::unique_ptr<MeasureDataForm> m_pForm;
};

void TestMeasureDataForm::init()
{
    m_pFolder = std::make_unique<TestDataFolder>();
    g_nResolutionType = 10;
    MessagePassing::instance()->setLanguage(0);
    // The form is built for every case and shown at 1200x600 so that cells can be hit by mouse
    // clicks; sizeIndexSetsSections builds its own forms instead.
    m_pForm = std::make_unique<MeasureDataForm>();
    m_pForm->resize(1200, 600);
    m_pForm->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pForm.get()));
}

void TestMeasureDataForm::cleanup()
{
    m_pForm.reset();
    m_pFolder.reset();
}

void TestMeasureDataForm::doubleClick(int row, int column)
{
    DataTableWidget* t = table();
    t->scrollToItem(t->item(row, column) ? t->item(row, column) : nullptr);
    // visualRect works on a model index, so it finds the cell even in an empty row that has no
    // item; the double click goes to the viewport, where the view handles it.
    const QRect cell = t->visualRect(t->model()->index(row, column));
    QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, cell.center());
}

QLineEdit* TestMeasureDataForm::editor()
{
    // A closed editor lingers hidden until it is deleted.
    for (QLineEdit* line : table()->viewport()->findChildren<QLineEdit*>()) {
        // Returns the first visible editor found.
        if (line->isVisible())
            return line;
    }
    return nullptr;
}

void TestMeasureDataForm::rebuildSizesTheTableInHundreds_data()
{
    QTest::addColumn<int>("names");
    QTest::addColumn<int>("rows");
    // The row count is the next multiple of a hundred above the number of names: 0 and 99 give
    // 100, 100 gives 200 and 250 gives 300. There is therefore always at least one empty row after
    // the list.
    QTest::newRow("none") << 0 << 100;
    QTest::newRow("99") << 99 << 100;
    QTest::newRow("100") << 100 << 200;
    QTest::newRow("250") << 250 << 300;
}

void TestMeasureDataForm::rebuildSizesTheTableInHundreds()
{
    QFETCH(int, names);
    QFETCH(int, rows);
    MessagePassing::instance()->emitUpdateMeasureData(-1, -1, namesFor(names), valuesFor(names));
    QCOMPARE(table()->rowCount(), rows);
    QCOMPARE(table()->columnCount(), 10);
    // The row just past the list has no item at all, not an empty one.
    QCOMPARE(table()->item(names, 0), nullptr);
    if (names > 0)
        QCOMPARE(table()->item(names - 1, 9)->text(), QStringLiteral("%1.9").arg(names - 1));
}

void TestMeasureDataForm::rebuildPutsEachKindInItsColumn()
{
    MessagePassing::instance()->emitUpdateMeasureData(-1, -1, namesFor(3), valuesFor(3));
    for (int r = 0; r < 3; ++r) {
        // Column 0 holds the name and column c the value of kind c, so cell (r, c) reads "r.c".
        QCOMPARE(table()->item(r, 0)->text(), QStringLiteral("L%1").arg(r + 1));
        for (int c = 1; c < 10; ++c)
            QCOMPARE(table()->item(r, c)->text(), QStringLiteral("%1.%2").arg(r).arg(c));
    }
    // A smaller rebuild drops the rows it no longer lists.
    MessagePassing::instance()->emitUpdateMeasureData(-1, -1, namesFor(1), valuesFor(1));
    QCOMPARE(table()->item(1, 0), nullptr);
    // Dropping to one name keeps the hundred-row minimum.
    QCOMPARE(table()->rowCount(), 100);
}

void TestMeasureDataForm::shortValueListsLeaveCellsEmpty()
{
    QList<QString> values = valuesFor(2);
    values = values.mid(0, 12); // row 1 gets only three values
    MessagePassing::instance()->emitUpdateMeasureData(-1, -1, namesFor(2), values);
    // Row 1's third value lands in column 3, and columns 4 onward get no item.
    QCOMPARE(table()->item(1, 3)->text(), QStringLiteral("1.3"));
    QCOMPARE(table()->item(1, 4), nullptr);

    // An update whose lists are short writes what it has and skips the rest.
    MessagePassing::instance()->emitUpdateMeasureData(0, 1, {QStringLiteral("X")}, valuesFor(1, 7));
    QCOMPARE(table()->item(0, 9)->text(), QStringLiteral("7.9"));
    QCOMPARE(table()->item(1, 1)->text(), QStringLiteral("1.1"));
    // With no names at all, row 0 keeps "7.1" from the update above, so a row is not rewritten
    // unless it has an entry in the name list.
    MessagePassing::instance()->emitUpdateMeasureData(0, 0, {}, valuesFor(1, 5));
    QCOMPARE(table()->item(0, 1)->text(), QStringLiteral("7.1"));
}

void TestMeasureDataForm::updateRewritesOneShapesRows()
{
    MessagePassing* hub = MessagePassing::instance();
    hub->emitUpdateMeasureData(-1, -1, namesFor(8), valuesFor(8));
    QSignalSpy select(hub, &MessagePassing::selectItemFromIndexSignal);
    QSignalSpy edits(hub, &MessagePassing::setMeasureItemDataSignal);
    // Rows 4 to 6 take valuesFor(3, 40): row 4 gets the "40.k" texts, row 5 "41.k" and row 6
    // "42.k", i.e. (36 + r).c. The empty names leave L6 and L7 in place.
    hub->emitUpdateMeasureData(4, 6, {QStringLiteral("M1"), QString(), QString()}, valuesFor(3, 40));
    QCOMPARE(table()->item(4, 0)->text(), QStringLiteral("M1"));
    QCOMPARE(table()->item(5, 0)->text(), QStringLiteral("L6"));
    QCOMPARE(table()->item(6, 0)->text(), QStringLiteral("L7"));
    for (int r = 4; r <= 6; ++r) {
        for (int c = 1; c < 10; ++c)
            QCOMPARE(table()->item(r, c)->text(), QStringLiteral("%1.%2").arg(36 + r).arg(c));
    }
    // Row 3, outside the range, keeps its rebuilt values.
    QCOMPARE(table()->item(3, 1)->text(), QStringLiteral("3.1"));
    // The update makes its start row current and announces it once; it raises no edit.
    QCOMPARE(table()->currentRow(), 4);
    QCOMPARE(select.size(), 1);
    QCOMPARE(select.first().first().toInt(), 4);
    QVERIFY(edits.isEmpty());

    // A one-name update of a single row writes that row's name.
    hub->emitUpdateMeasureData(2, 2, {QStringLiteral("P")}, valuesFor(1));
    QCOMPARE(table()->item(2, 0)->text(), QStringLiteral("P"));
    // Rows the last rebuild left empty stay empty.
    hub->emitUpdateMeasureData(20, 20, {QStringLiteral("Q")}, valuesFor(1));
    QCOMPARE(table()->item(20, 0), nullptr);
    QCOMPARE(table()->rowCount(), 100);
}

void TestMeasureDataForm::updateWithEndBeforeStartOnlySelects()
{
    MessagePassing* hub = MessagePassing::instance();
    hub->emitUpdateMeasureData(-1, -1, namesFor(4), valuesFor(4));
    // End before start: row 3 becomes current but nothing is written, so neither the name Z nor
    // the 50.k values appear.
    hub->emitUpdateMeasureData(3, 1, {QStringLiteral("Z")}, valuesFor(3, 50));
    QCOMPARE(table()->currentRow(), 3);
    QCOMPARE(table()->item(3, 0)->text(), QStringLiteral("L4"));
    QCOMPARE(table()->item(1, 1)->text(), QStringLiteral("1.1"));
}

void TestMeasureDataForm::rowClickSelectsItsShape()
{
    MessagePassing::instance()->emitUpdateMeasureData(-1, -1, namesFor(3), valuesFor(3));
    QSignalSpy select(MessagePassing::instance(), &MessagePassing::selectItemFromIndexSignal);
    const QRect cell = table()->visualItemRect(table()->item(2, 0));
    // A single click on row 2's name cell selects the whole row and sends that row's index to the
    // hub.
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(select.size(), 1);
    QCOMPARE(select.first().first().toInt(), 2);
    QVERIFY(table()->selectionModel()->isRowSelected(2, QModelIndex()));
}

void TestMeasureDataForm::doubleClickOpensEditorsOnlyOnSettableValues_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("opens");
    QTest::newRow("name") << 0 << QStringLiteral("L1") << false;
    // Only the length, angle, width, height, radius and diameter columns open an editor, and only
    // for a nonzero value with no Avg, Max or Min tag; a trailing unit, as in 12.50mm, still opens
    // one.
    QTest::newRow("length") << 1 << QStringLiteral("12.50mm") << true;
    QTest::newRow("perimeter") << 2 << QStringLiteral("3.00") << false;
    QTest::newRow("area") << 3 << QStringLiteral("3.00") << false;
    QTest::newRow("angle") << 4 << QStringLiteral("30.00") << true;
    QTest::newRow("arc") << 5 << QStringLiteral("3.00") << false;
    QTest::newRow("width") << 6 << QStringLiteral("4.00") << true;
    QTest::newRow("height") << 7 << QStringLiteral("4.00") << true;
    QTest::newRow("radius") << 8 << QStringLiteral("4.00") << true;
    QTest::newRow("diameter") << 9 << QStringLiteral("8.00") << true;
    QTest::newRow("zero value") << 1 << QStringLiteral("0.00") << false;
    QTest::newRow("length average") << 1 << QStringLiteral("3.00Avg") << false;
    QTest::newRow("length maximum") << 1 << QStringLiteral("Max 3.00") << false;
    QTest::newRow("length minimum") << 1 << QStringLiteral("3.00Min") << false;
}

void TestMeasureDataForm::doubleClickOpensEditorsOnlyOnSettableValues()
{
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(bool, opens);
    QList<QString> values = valuesFor(1);
    QList<QString> names = namesFor(1);
    // The tested text replaces either the name or the matching value of row 0.
    if (column == 0)
        names[0] = text;
    else
        values[column - 1] = text;
    MessagePassing::instance()->emitUpdateMeasureData(-1, -1, names, values);
    if (text.contains(QLatin1String("Avg")) || text.contains(QLatin1String("Max")) || text.contains(QLatin1String("Min")))
        QTest::ignoreMessage(QtDebugMsg, " can't change item");
    doubleClick(0, column);
    QCOMPARE(editor() != nullptr, opens);

    // An empty row opens nothing either.
    if (editor())
        QTest::keyClick(editor(), Qt::Key_Escape);
    // Escape closes the editor, but it stays visible until the event loop has run, hence the
    // waiting check.
    QTRY_VERIFY(!editor());
    // Row 5 lies past the one listed row and has no items, so no column opens an editor there.
    doubleClick(5, column);
    QVERIFY(!editor());
}

void TestMeasureDataForm::editSendsExactlyTheEditedCell_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("code");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("set");
    QTest::newRow("length") << 0 << 1 << QStringLiteral("12.5") << 1 << 12.5 << true;
    // The diameter column reports code 8 with half the typed value, so typing 10 sends 5.0; the
    // other columns send their own number as the code.
    QTest::newRow("diameter as radius") << 2 << 9 << QStringLiteral("10") << 8 << 5.0 << true;
    // Text that is not a plain finite number with a dot still sends one signal, with value 0 and
    // the flag false.
    QTest::newRow("letters in angle") << 1 << 4 << QStringLiteral("abc") << 4 << 0.0 << false;
    QTest::newRow("comma is no decimal point") << 1 << 6 << QStringLiteral("1,5") << 6 << 0.0 << false;
    QTest::newRow("infinity refused") << 1 << 7 << QStringLiteral("inf") << 7 << 0.0 << false;
    QTest::newRow("nan refused") << 1 << 8 << QStringLiteral("nan") << 8 << 0.0 << false;
}

void TestMeasureDataForm::editSendsExactlyTheEditedCell()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(int, code);
    QFETCH(double, value);
    QFETCH(bool, set);
    MessagePassing* hub = MessagePassing::instance();
    hub->emitUpdateMeasureData(-1, -1, namesFor(3), valuesFor(3));
    QSignalSpy edits(hub, &MessagePassing::setMeasureItemDataSignal);
    doubleClick(row, column);
    QLineEdit* line = editor();
    QVERIFY(line);
    line->selectAll();
    QTest::keyClicks(line, typed);
    QTest::keyClick(line, Qt::Key_Return); // the delegate commits queued
    // The commit from Return is queued, so the test waits for the signal instead of checking at
    // once.
    QTRY_COMPARE(edits.size(), 1);
    // The arguments are the row, the value code, the value, and whether the value was accepted.
    QCOMPARE(edits.first().at(0).toInt(), row);
    QCOMPARE(edits.first().at(1).toInt(), code);
    QCOMPARE(edits.first().at(2).toDouble(), value);
    QCOMPARE(edits.first().at(3).toBool(), set);

    // Later writes by anyone are no edits.
    table()->item(0, 2)->setText(QStringLiteral("changed"));
    // A direct setText and a program update on the edited row both leave the count at one.
    hub->emitUpdateMeasureData(0, 2, {QStringLiteral("L1"), QString(), QString()}, valuesFor(3, 10));
    QCOMPARE(edits.size(), 1);
}

void TestMeasureDataForm::ownUpdatesAreNeverTakenForEdits()
{
    MessagePassing* hub = MessagePassing::instance();
    hub->emitUpdateMeasureData(-1, -1, namesFor(3), valuesFor(3));
    QSignalSpy edits(hub, &MessagePassing::setMeasureItemDataSignal);

    // The overlay answers an edit by rewriting the shape's rows inside the same call.
    QObject answer;
    // The lambda answers synchronously inside the edit signal, so the form receives an update
    // while it is still handling its own edit; the local object ends the connection when the case
    // returns.
    connect(hub, &MessagePassing::setMeasureItemDataSignal, &answer, [hub](int row, int, double, bool) {
        hub->emitUpdateMeasureData(row, row, {QStringLiteral("L1")}, valuesFor(1, 90));
    });

    // Editor closed unchanged: the next update is not taken for an edit.
    doubleClick(0, 1);
    QVERIFY(editor());
    QTest::keyClick(editor(), Qt::Key_Escape);
    QTRY_VERIFY(!editor());
    // Nothing was typed before Escape, so this update must only refresh the row: 20.1 shows and no
    // edit goes out.
    hub->emitUpdateMeasureData(0, 0, {QStringLiteral("L1")}, valuesFor(1, 20));
    QCOMPARE(table()->item(0, 1)->text(), QStringLiteral("20.1"));
    QVERIFY(edits.isEmpty());

    // An update arriving while the editor is open is not the operator's edit.
    doubleClick(1, 4);
    QVERIFY(editor());
    // This update lands on row 1 while its angle editor is open, and the rebuild after it replaces
    // the whole table; neither may come out as an edit.
    hub->emitUpdateMeasureData(1, 1, {QStringLiteral("L2")}, valuesFor(1, 30));
    QVERIFY(edits.isEmpty());
    hub->emitUpdateMeasureData(-1, -1, namesFor(3), valuesFor(3));
    QVERIFY(edits.isEmpty());

    // Double-clicking twice still gives one edit, then the answer shows.
    doubleClick(2, 6);
    // A second double click on the same cell must still end in a single edit.
    doubleClick(2, 6);
    QLineEdit* line = editor();
    QVERIFY(line);
    line->selectAll();
    QTest::keyClicks(line, QStringLiteral("7"));
    QTest::keyClick(line, Qt::Key_Return);
    QTRY_COMPARE(edits.size(), 1);
    QCOMPARE(edits.first().at(0).toInt(), 2);
    // The cell shows the answer's 90.6 instead of the typed 7, so the hub's rewrite inside the
    // edit call is what remains.
    QCOMPARE(table()->item(2, 6)->text(), QStringLiteral("90.6"));
}

void TestMeasureDataForm::languageSwitch_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("headers");
    QTest::newRow("zh-CN") << 0 << QStringLiteral("测量数据")
                           << QStringList{"名称", "距离", "周长", "面积", "角度", "弧度", "宽度", "高度", "半径", "直径"};
    QTest::newRow("en") << 1 << QStringLiteral("Measure Data")
                        << QStringList{"Name", "Length", "Girth", "Area", "Angle", "Radian", "Width", "High", "Radii", "D"};
    QTest::newRow("zh-TW") << 2 << QStringLiteral("測量數據")
                           << QStringList{"名稱", "距離", "周長", "面積", "角度", "弧度", "寬度", "高度", "半徑", "直徑"};
}

void TestMeasureDataForm::languageSwitch()
{
    QFETCH(int, language);
    QFETCH(QString, title);
    QFETCH(QStringList, headers);
    MessagePassing::instance()->setLanguage(language);
    QCOMPARE(m_pForm->findChild<QLabel*>(QStringLiteral("labTitle"))->text(), title);
    for (int c = 0; c < 10; ++c) {
        QCOMPARE(table()->horizontalHeaderItem(c)->text(), headers.at(c));
        // Each header item also carries its column's kind number, 0 to 9, as decoration data, and
        // this still holds after a switch.
        QCOMPARE(table()->horizontalHeaderItem(c)->data(Qt::DecorationRole).toInt(), c);
    }
    // The columns keep their kinds after a switch.
    MessagePassing::instance()->emitUpdateMeasureData(-1, -1, namesFor(1), valuesFor(1));
    // Column 5 still shows row 0's fifth value.
    QCOMPARE(table()->item(0, 5)->text(), QStringLiteral("0.5"));
}

void TestMeasureDataForm::sizeIndexSetsSections()
{
    // Set before construction, because the constructor reads the size index; this case builds its
    // own forms instead of using m_pForm.
    g_nResolutionType = 14;
    MeasureDataForm form;
    auto* t = form.findChild<DataTableWidget*>(QStringLiteral("tableWidget"));
    QCOMPARE(t->horizontalHeader()->defaultSectionSize(), 147);
    QCOMPARE(t->horizontalHeader()->styleSheet(), QStringLiteral("QHeaderView::section{height:49px;}"));
    QCOMPARE(form.findChild<QWidget*>(QStringLiteral("widgetTitle"))->maximumHeight(), 56);
    // Both sizes match 274 by 300 scaled by the index over ten with fractions dropped:
    // 274*1.4=383.6 gives 383 and 300*1.4 gives 420, while at 20 the scale is exactly 2.
    QCOMPARE(form.size(), QSize(383, 420));
    g_nResolutionType = 20;
    MeasureDataForm big;
    QCOMPARE(big.size(), QSize(548, 600));
    // cleanup leaves the size index alone; init sets it to 10 again before the next case.
    g_nResolutionType = 10;
}

// QTEST_MAIN supplies main(); the moc include below is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_MAIN(TestMeasureDataForm)
#include "tst_measuredataform.moc"
