/*
 * Qt Test cases that drive XlsEditDialog through its tool buttons, its 50 by 50 grid and its list
 * of XlsLineEdit entries, then check both the widgets and the INI files under the Template folder
 * of appFolder(). init() gives each case a fresh TestDataFolder with the default templates
 * installed. Cases that need other templates call writeList() and write .ini files before open(),
 * because the dialog reads List.ini and the current template when it is built. Positions in the
 * data rows are QPoint(column, row) while the grid takes row then column, so place() is called
 * with y() before x(). MessageBoxWatch counts the message boxes a case expects, and cleanup()
 * deletes the dialog before the folder is released.
 */
#include "AppFolder.h"
#include "ExportPanelTest.h"
#include "Globals.h"
#include "MessagePassing.h"
#include "TemplateFiles.h"
#include "TestDataFolder.h"
#include "XlsEditDialog.h"
#include "XlsLineEdit.h"

#include <QDate>
#include <QHeaderView>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

using namespace exporttest;

namespace {

// Builds a new QSettings on Template/<name>.ini on every call, so each read sees what the dialog
// last wrote to disk.
QSettings ini(const QString& name)
{
    return QSettings(appFolder() + QStringLiteral("/Template/%1.ini").arg(name), QSettings::IniFormat);
}

// Yields an empty array for a missing or unreadable file, so before/after comparisons also hold
// when the file never existed.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Computed once when the test binary starts, in the yyyy-MM-dd form the time stamp cell is
// expected to show.
const QString kToday = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));

} // namespace

// Each private slot is one Qt Test case; each *_data slot feeds its namesake one row at a time,
// and init()/cleanup() wrap every row.
class TestXlsEditDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void opensOnTheDefault_data();
    void opensOnTheDefault();
    void opensOnCurKeyOrFirst_data();
    void opensOnCurKeyOrFirst();
    void buttonBarScales_data();
    void buttonBarScales();
    void addTemplate_data();
    void addTemplate();
    void placingNeedsACellAndNoOverlap_data();
    void placingNeedsACellAndNoOverlap();
    void saveWritesOnlyTheLastLayout_data();
    void saveWritesOnlyTheLastLayout();
    void saveRefusedWithoutChartOrTime_data();
    void saveRefusedWithoutChartOrTime();
    void failedSaveShowsErrorNotSuccess();
    void loadsOffsetsByKeyPresence();
    void hostilePositionsStayOutOfTheGrid();
    void rename_data();
    void rename();
    void renameByDoubleClickAndReleaseElsewhere();
    void failedRenameKeepsList();
    void deleteSelectsFirst();
    void deleteToNothingDisablesButtons();
    void failedDeleteKeepsFile();
    void longListScrolls();
    void closeRaisesTheHubSignal();

private:
    // Deletes any previous dialog first, so every call builds a new one that reads the folder's
    // current files.
    XlsEditDialog* open();
    QToolButton* button(const char* name) const { return m_dialog->findChild<QToolButton*>(QLatin1String(name)); }
    QTableWidget* grid() const { return m_dialog->findChild<QTableWidget*>(QStringLiteral("tableWidget")); }
    QStringList entryNames() const;
    QString cell(int row, int column) const;
    void writeList(const QStringList& names, const QString& current);
    void select(const QString& name);
    void place(const char* buttonName, int row, int column);

    // Owns the scratch folder behind appFolder(); replaced in init() and released in cleanup()
    // only after the dialog is deleted.
    std::unique_ptr<TestDataFolder> m_folder;
    // QPointer turns null once the dialog is destroyed elsewhere, which closeRaisesTheHubSignal
    // waits for, and it makes the delete in open() and cleanup() a no-op afterwards.
    QPointer<XlsEditDialog> m_dialog;
};

void TestXlsEditDialog::initTestCase()
{
    // Creates the MessagePassing singleton before any case, so language changes and the
    // close-signal spies all use the same instance.
    MessagePassing::instance();
}

void TestXlsEditDialog::init()
{
    // Resolution index 10 is the baseline every case starts from; buttonBarScales shows that it
    // gives a 41-pixel button bar.
    g_nResolutionType = 10;
    m_folder = std::make_unique<TestDataFolder>();
    // The default template must be in place before any dialog opens; opensOnTheDefault depends on
    // its layout.
    QVERIFY(templatefiles::installDefaultTemplates());
}

void TestXlsEditDialog::cleanup()
{
    delete m_dialog;
    // Language 0 is the one the "zh" rows' captions belong to, so every case starts in it unless
    // it sets another.
    MessagePassing::instance()->setLanguage(0);
    m_folder.reset();
}

XlsEditDialog* TestXlsEditDialog::open()
{
    delete m_dialog;
    m_dialog = new XlsEditDialog(nullptr);
    m_dialog->show();
    return m_dialog;
}

QStringList TestXlsEditDialog::entryNames() const
{
    QStringList names;
    for (XlsLineEdit* e : m_dialog->entries())
        names << e->text();
    return names;
}

// Cells without an item read as an empty string, the same as an item with no text.
QString TestXlsEditDialog::cell(int row, int column) const
{
    const QTableWidgetItem* item = grid()->item(row, column);
    return item ? item->text() : QString();
}

// Overwrites List.ini with the given names and current key; the QSettings destructor writes them
// to disk, so the dialog opened next reads these values.
void TestXlsEditDialog::writeList(const QStringList& names, const QString& current)
{
    QSettings list(appFolder() + QStringLiteral("/Template/List.ini"), QSettings::IniFormat);
    list.setValue(QStringLiteral("strList"), names);
    list.setValue(QStringLiteral("curKey"), current);
}

// Clicks 20 pixels into every entry whose text matches, so a name listed twice would be clicked
// twice.
void TestXlsEditDialog::select(const QString& name)
{
    for (XlsLineEdit* e : m_dialog->entries()) {
        if (e->text() == name)
            QTest::mouseClick(e, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    }
}

// The add buttons act on the grid's current cell, so it is set first.
void TestXlsEditDialog::place(const char* buttonName, int row, int column)
{
    grid()->setCurrentCell(row, column);
    button(buttonName)->click();
}

void TestXlsEditDialog::opensOnTheDefault_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("captions");
    QTest::newRow("zh") << 0 << QStringList{"公司名称：", "产品名称：", "操作员：", "日期："};
    QTest::newRow("en") << 1 << QStringList{"Corporate:", "Product:", "Operator:", "Date:"};
}

void TestXlsEditDialog::opensOnTheDefault()
{
    QFETCH(int, language);
    QFETCH(QStringList, captions);
    MessagePassing::instance()->setLanguage(language);
    open();
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("ZELTORA"));
    QCOMPARE(m_dialog->windowModality(), Qt::ApplicationModal);
    QCOMPARE(grid()->rowCount(), 50);
    QCOMPARE(grid()->columnCount(), 50);
    QCOMPARE(grid()->horizontalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    // Only the default entry is listed and selected; with it selected, delete, rename and save are
    // disabled while adding stays enabled.
    QCOMPARE(entryNames(), QStringList{"default"});
    QVERIFY(m_dialog->currentEntry()->isSelected());
    QVERIFY(!button("btnSubTemplate")->isEnabled());
    QVERIFY(!button("btnReName")->isEnabled());
    QVERIFY(!button("btnSave")->isEnabled());
    QVERIFY(button("btnAddTemplate")->isEnabled());
    QCOMPARE(button("btnAddTime")->text(), language == 1 ? QStringLiteral("Add Time Stamp") : QStringLiteral("添加时间戳"));

    // The shipped layout: chart block at column 0, row 2, time stamp and two
    // captions below it, two captions above.
    QCOMPARE(m_dialog->imagePos(), QPoint(0, 2));
    // The time stamp sits at column 6, row 13, two rows under the chart block, which covers
    // columns 0..9 and rows 2..11.
    QCOMPARE(m_dialog->timePos(), QPoint(6, 13));
    // Both add buttons are off while their item is already placed.
    QVERIFY(!button("btnAddImage")->isEnabled());
    QVERIFY(!button("btnAddTime")->isEnabled());
    // Row 11, column 9 is the last cell of the 10 by 10 chart block: grey and enabled only, so it
    // can be neither selected nor edited.
    QCOMPARE(grid()->item(11, 9)->background().color(), QColor(160, 160, 164));
    QCOMPARE(grid()->item(11, 9)->flags(), Qt::ItemIsEnabled);
    QCOMPARE(cell(13, 6), kToday);
    // Captions at columns 0 and 5 of row 0, above the chart, and of row 13, below it.
    QCOMPARE((QStringList{cell(0, 0), cell(0, 5), cell(13, 0), cell(13, 5)}), captions);
}

void TestXlsEditDialog::opensOnCurKeyOrFirst_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("selected"); // empty: none
    // A listed curKey is selected; an unknown one falls back to the first entry.
    QTest::newRow("curKey listed") << QStringList{"default", "a", "b"} << "b" << "b";
    QTest::newRow("curKey unknown") << QStringList{"a", "default"} << "zz" << "a";
    // Names with path parts, a repeated name and the list's own name are dropped, leaving only
    // "a"; the curKey that names a dropped entry falls back to that first entry.
    QTest::newRow("bad names skipped") << QStringList{"../XlsSet", "a/b", "a", "a", "List"} << "../XlsSet" << "a";
    // An empty list opens with no entry at all, even though curKey names the default.
    QTest::newRow("empty list") << QStringList() << "default" << "";
}

void TestXlsEditDialog::opensOnCurKeyOrFirst()
{
    QFETCH(QStringList, names);
    QFETCH(QString, current);
    QFETCH(QString, selected);
    writeList(names, current);
    // Raw bytes taken before opening, to prove the dialog does not rewrite List.ini even when it
    // dropped bad names.
    const QByteArray before = fileBytes(appFolder() + QStringLiteral("/Template/List.ini"));
    open();
    if (selected.isEmpty()) {
        QVERIFY(m_dialog->entries().isEmpty());
        QVERIFY(!m_dialog->currentEntry());
        QVERIFY(!button("btnSubTemplate")->isEnabled());
        QVERIFY(!button("btnReName")->isEnabled());
        QVERIFY(!button("btnSave")->isEnabled());
    } else {
        QCOMPARE(m_dialog->currentEntry()->text(), selected);
        // Entries stack 40 pixels apart: index i sits at y = 40 * i.
        for (int i = 0; i < m_dialog->entries().size(); ++i)
            QCOMPARE(m_dialog->entries().at(i)->pos(), QPoint(0, 40 * i));
    }
    // Opening writes nothing.
    QCOMPARE(fileBytes(appFolder() + QStringLiteral("/Template/List.ini")), before);
}

void TestXlsEditDialog::buttonBarScales_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("height");
    // The heights match 41 × index / 10 rounded down: 12 gives 49.2 → 49, 16 gives 65.6 → 65, 20
    // gives 82.
    QTest::newRow("10") << 10 << 41;
    QTest::newRow("12") << 12 << 49;
    QTest::newRow("14") << 14 << 57;
    QTest::newRow("16") << 16 << 65;
    QTest::newRow("18") << 18 << 73;
    QTest::newRow("20") << 20 << 82;
}

void TestXlsEditDialog::buttonBarScales()
{
    QFETCH(int, index);
    QFETCH(int, height);
    g_nResolutionType = index;
    open();
    // Minimum and maximum are both checked, so the bar's height is fixed at the scaled value.
    QWidget* bar = m_dialog->findChild<QWidget*>(QStringLiteral("widget_btn"));
    QCOMPARE(bar->minimumHeight(), height);
    QCOMPARE(bar->maximumHeight(), height);
}

void TestXlsEditDialog::addTemplate_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("added");
    QTest::addColumn<QStringList>("captions");
    const QStringList zh{"公司名称：", "产品名称：", "操作员：", "日期："};
    // New names take the lowest free template_N: "gap" fills template_2 between 1 and 3, and with
    // 1..99 taken the next is template_100.
    QTest::newRow("first") << 0 << QStringList{"default"} << "template_1" << zh;
    // Language 2 is expected to yield the same captions as language 0.
    QTest::newRow("gap") << 2 << QStringList{"default", "template_1", "template_3"} << "template_2" << zh;
    QTest::newRow("English") << 1 << QStringList{"default"} << "template_1"
                             << QStringList{"Corporate:", "Product:", "Operator:", "Date:"};
    QStringList many{"default"};
    for (int i = 1; i <= 99; ++i)
        many << QStringLiteral("template_%1").arg(i);
    QTest::newRow("past 98") << 0 << many << "template_100" << zh;
}

void TestXlsEditDialog::addTemplate()
{
    QFETCH(int, language);
    QFETCH(QStringList, listed);
    QFETCH(QString, added);
    QFETCH(QStringList, captions);
    MessagePassing::instance()->setLanguage(language);
    writeList(listed, QStringLiteral("default"));
    open();
    button("btnAddTemplate")->click();
    QCOMPARE(entryNames(), listed + QStringList{added});
    QCOMPARE(m_dialog->currentEntry()->text(), added);
    QVERIFY(m_dialog->currentEntry()->isSelected());
    // The new entry is appended last, so with three names listed it sits at y = 120.
    QCOMPARE(m_dialog->currentEntry()->pos(), QPoint(0, 40 * listed.size()));
    // A selected non-default entry enables delete, rename and save.
    QVERIFY(button("btnSubTemplate")->isEnabled() && button("btnReName")->isEnabled() && button("btnSave")->isEnabled());
    QCOMPARE(ini("List").value("strList").toStringList(), listed + QStringList{added});
    // Adding changes the list but leaves curKey alone.
    QCOMPARE(ini("List").value("curKey").toString(), QStringLiteral("default"));
    QSettings file = ini(added);
    // The new file starts from the default layout, with the chart at column 0, row 2, and captions
    // in the active language.
    QCOMPARE(file.value("imagePos").toPoint(), QPoint(0, 2));
    QCOMPARE(file.value("strList").toStringList(), captions);
    QCOMPARE((QStringList{cell(0, 0), cell(0, 5), cell(13, 0), cell(13, 5)}), captions);
    // The shipped file itself stays as shipped.
    QCOMPARE(ini("default").value("strList").toStringList(), (QStringList{"公司名称：", "产品名称：", "操作员：", "日期："}));
}

void TestXlsEditDialog::placingNeedsACellAndNoOverlap_data()
{
    QTest::addColumn<QString>("first");   // placed first
    QTest::addColumn<QPoint>("firstCell"); // column, row
    QTest::addColumn<QString>("second");
    QTest::addColumn<QPoint>("secondCell");
    QTest::addColumn<bool>("refused");
    // The chart block is 10 by 10 cells: placed at (10, 10) it covers columns and rows 10..19, so
    // a time stamp at column 19, row 19 lies inside it while column 20 lies just outside.
    QTest::newRow("chart over the time stamp's cell") << "btnAddTime" << QPoint(19, 19) << "btnAddImage" << QPoint(10, 10)
                                                      << true;
    QTest::newRow("chart just left of it") << "btnAddTime" << QPoint(20, 19) << "btnAddImage" << QPoint(10, 10) << false;
    // A chart at (3, 3) covers columns and rows 3..12: (12, 12) is its last cell, and (12, 13) is
    // on the row below.
    QTest::newRow("time stamp inside the chart") << "btnAddImage" << QPoint(3, 3) << "btnAddTime" << QPoint(12, 12)
                                                 << true;
    QTest::newRow("time stamp under it") << "btnAddImage" << QPoint(3, 3) << "btnAddTime" << QPoint(12, 13) << false;
}

void TestXlsEditDialog::placingNeedsACellAndNoOverlap()
{
    QFETCH(QString, first);
    QFETCH(QPoint, firstCell);
    QFETCH(QString, second);
    QFETCH(QPoint, secondCell);
    QFETCH(bool, refused);
    MessagePassing::instance()->setLanguage(1);
    open();
    button("btnAddTemplate")->click();
    // Removing the chart and the time stamp from the new template leaves both unplaced at (-1, -1)
    // and clears the time stamp cell.
    button("btnSubImage")->click();
    button("btnSubTime")->click();
    QCOMPARE(m_dialog->imagePos(), QPoint(-1, -1));
    QCOMPARE(cell(13, 6), QString());

    // No current cell: nothing happens.
    grid()->setCurrentCell(-1, -1);
    button("btnAddImage")->click();
    button("btnAddTime")->click();
    QCOMPARE(m_dialog->imagePos(), QPoint(-1, -1));
    QCOMPARE(m_dialog->timePos(), QPoint(-1, -1));

    // A caption at row 15, column 15: inside a chart placed at (10, 10), outside one at (3, 3).
    grid()->setItem(15, 15, new QTableWidgetItem(QStringLiteral("inside the block")));
    place(first.toLatin1().constData(), firstCell.y(), firstCell.x());
    // Watching starts after the first placement, so only a box from the second one is counted.
    MessageBoxWatch watch;
    place(second.toLatin1().constData(), secondCell.y(), secondCell.x());
    if (refused) {
        QTRY_COMPARE(watch.count(), 1);
        QCOMPARE(watch.summary(), QStringLiteral("Error|There is an overlapping area and the addition was unsuccessful!"));
        // The error box has no parent window, and the refused button stays enabled for another
        // try.
        QVERIFY(!watch.parents.first());
        QVERIFY(m_dialog->findChild<QToolButton*>(second)->isEnabled());
    } else {
        QCOMPARE(watch.count(), 0);
        // After an accepted placement both items are placed, so both add buttons go off.
        QVERIFY(!button("btnAddImage")->isEnabled());
        QVERIFY(!button("btnAddTime")->isEnabled());
        QCOMPARE(m_dialog->imagePos(), first == "btnAddImage" ? firstCell : secondCell);
        // A caption under the block is gone.
        QCOMPARE(cell(15, 15), m_dialog->imagePos() == QPoint(10, 10) ? QString() : QStringLiteral("inside the block"));
    }
}

void TestXlsEditDialog::saveWritesOnlyTheLastLayout_data()
{
    QTest::addColumn<QPoint>("chart");
    QTest::addColumn<QPoint>("time");
    QTest::addColumn<QVariantMap>("expected");
    using P = QPoint;
    // A chart at column 1, row 2 covers rows 2..11, so row 12 is the first row under it. Cells at
    // or above row 11 are stored as absolute (column, row) under _UP keys; cells below go under
    // _DOWN keys as offsets from the chart's column and row 12. Time stamp (1, 14) → (1−1, 14−12)
    // = (0, 2); "Operator:" at column 3, row 13 → (2, 1); "Corporate:" at column 1, row 0 stays
    // (1, 0).
    QTest::newRow("the worked example")
        << P(1, 2) << P(1, 14)
        << QVariantMap{{"imagePos", P(1, 2)}, {"timePos_DOWN", P(0, 2)}, {"strList", QStringList{"Corporate:", "Operator:"}},
                       {"pos_0_UP", P(1, 0)}, {"pos_1_DOWN", P(2, 1)}};
    // Row 11 is the chart's last row, so a time stamp beside it is still an _UP key, stored as its
    // absolute cell.
    QTest::newRow("time stamp beside the last chart row")
        << P(1, 2) << P(11, 11)
        << QVariantMap{{"imagePos", P(1, 2)}, {"timePos_UP", P(11, 11)}, {"strList", QStringList{"Corporate:", "Operator:"}},
                       {"pos_0_UP", P(1, 0)}, {"pos_1_DOWN", P(2, 1)}};
    // Row 12 is the first row below, and column 0 is one left of the chart, so the offset is (-1,
    // 0).
    QTest::newRow("time stamp on the first row below, left of the chart")
        << P(1, 2) << P(0, 12)
        << QVariantMap{{"imagePos", P(1, 2)}, {"timePos_DOWN", P(-1, 0)}, {"strList", QStringList{"Corporate:", "Operator:"}},
                       {"pos_0_UP", P(1, 0)}, {"pos_1_DOWN", P(2, 1)}};
}

void TestXlsEditDialog::saveWritesOnlyTheLastLayout()
{
    QFETCH(QPoint, chart);
    QFETCH(QPoint, time);
    QFETCH(QVariantMap, expected);
    open();
    button("btnAddTemplate")->click();
    button("btnSubImage")->click();
    button("btnSubTime")->click();
    // After clearing every cell, only the chart, the time stamp and the two captions set next
    // remain as content to save.
    grid()->clearContents();
    place("btnAddImage", chart.y(), chart.x());
    place("btnAddTime", time.y(), time.x());
    grid()->setItem(0, 1, new QTableWidgetItem(QStringLiteral("Corporate:")));
    grid()->setItem(13, 3, new QTableWidgetItem(QStringLiteral("Operator:")));
    // An item added and taken again before saving must leave no key behind.
    grid()->setItem(40, 40, new QTableWidgetItem(QStringLiteral("gone before the save")));
    delete grid()->takeItem(40, 40);

    MessageBoxWatch watch;
    button("btnSave")->click();
    QTRY_COMPARE(watch.count(), 1);
    QCOMPARE(watch.summary(), QStringLiteral("Success|保存成功！"));
    QVERIFY(!watch.parents.first());
    const QString path = appFolder() + QStringLiteral("/Template/template_1.ini");
    QSettings file(path, QSettings::IniFormat);
    // Both key lists are sorted, so the file must hold exactly the expected keys, no more and no
    // fewer.
    QStringList keys = expected.keys();
    QStringList written = file.allKeys();
    keys.sort();
    written.sort();
    QCOMPARE(written, keys);
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it)
        QCOMPARE(file.value(it.key()), it.value());

    // Again: the same file. Reloading shows the same grid.
    const QByteArray first = fileBytes(path);
    // Saving unchanged content again must reproduce the file byte for byte.
    button("btnSave")->click();
    QTRY_COMPARE(watch.count(), 2);
    QCOMPARE(fileBytes(path), first);
    // Switching away and back reloads template_1 from disk, so the placed items and today's date
    // must come back from the saved offsets.
    select(QStringLiteral("default"));
    select(QStringLiteral("template_1"));
    QCOMPARE(m_dialog->imagePos(), chart);
    QCOMPARE(m_dialog->timePos(), time);
    QCOMPARE(cell(13, 3), QStringLiteral("Operator:"));
    QCOMPARE(cell(time.y(), time.x()), kToday);
}

void TestXlsEditDialog::saveRefusedWithoutChartOrTime_data()
{
    QTest::addColumn<bool>("chart");
    QTest::addColumn<QString>("message");
    // The "no chart" row removes the time stamp too, yet gets the chart message.
    QTest::newRow("no chart") << false << "Error|Please add a Chart！";
    QTest::newRow("no time stamp") << true << "Error|Please add a Time Stamp！";
}

void TestXlsEditDialog::saveRefusedWithoutChartOrTime()
{
    QFETCH(bool, chart);
    QFETCH(QString, message);
    MessagePassing::instance()->setLanguage(1);
    open();
    button("btnAddTemplate")->click();
    // Bytes of the freshly added file, compared after the refused save.
    const QByteArray before = fileBytes(appFolder() + QStringLiteral("/Template/template_1.ini"));
    button("btnSubTime")->click();
    if (!chart)
        button("btnSubImage")->click();
    MessageBoxWatch watch;
    button("btnSave")->click();
    QTRY_COMPARE(watch.count(), 1);
    QCOMPARE(watch.summary(), message);
    QCOMPARE(fileBytes(appFolder() + QStringLiteral("/Template/template_1.ini")), before);
}

void TestXlsEditDialog::failedSaveShowsErrorNotSuccess()
{
    writeList({QStringLiteral("default"), QStringLiteral("t")}, QStringLiteral("t"));
    // A folder where the template file should be: nobody can write it.
    QVERIFY(QDir().mkpath(appFolder() + QStringLiteral("/Template/t.ini")));
    open();
    QCOMPARE(m_dialog->currentEntry()->text(), QStringLiteral("t"));
    // A chart at column 0, row 0 covers rows 0..9, so a time stamp at row 20 does not overlap it.
    place("btnAddImage", 0, 0);
    place("btnAddTime", 20, 0);
    MessageBoxWatch watch;
    // ignoreMessage both expects this warning and keeps it out of the log; the case fails if the
    // warning never comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[Export\\] workbook template not saved")));
    button("btnSave")->click();
    QTRY_COMPARE(watch.count(), 1);
    QCOMPARE(watch.titles.first(), QStringLiteral("Error"));
    // The error text names the file that could not be written.
    QVERIFY(watch.texts.first().contains(QStringLiteral("t.ini")));
    QVERIFY(QFileInfo(appFolder() + QStringLiteral("/Template/t.ini")).isDir());
}

void TestXlsEditDialog::loadsOffsetsByKeyPresence()
{
    writeList({QStringLiteral("t")}, QStringLiteral("t"));
    // pos_0 has both an _UP and a _DOWN key. The chart at (4, 3) covers rows 3..12, so row 13 is
    // the first under it. Time stamp DOWN (-1, 2) → column 3, row 15; "a" DOWN (-1, -1) → column
    // 3, row 12; "b" DOWN (9, 0) → column 13, row 13.
    QVERIFY(m_folder->write(QStringLiteral("Template/t.ini"),
                            "[General]\nimagePos=@Point(4 3)\ntimePos_DOWN=@Point(-1 2)\nstrList=a, b\n"
                            "pos_0_UP=@Point(-1 0)\npos_0_DOWN=@Point(-1 -1)\npos_1_DOWN=@Point(9 0)\n"));
    open();
    QCOMPARE(m_dialog->timePos(), QPoint(3, 15));
    QCOMPARE(cell(15, 3), kToday);
    QCOMPARE(cell(12, 3), QStringLiteral("a"));
    QCOMPARE(cell(13, 13), QStringLiteral("b"));
}

void TestXlsEditDialog::hostilePositionsStayOutOfTheGrid()
{
    writeList({QStringLiteral("t")}, QStringLiteral("t"));
    // Chart at (45, -5): only columns 45..49 and rows 0..4 fall in the grid, and row 5 is the
    // first under it. Each time stamp key is out of range or unreadable, "a" and "c" point off the
    // grid, "b" has an out-of-range _UP value, and only "d" at (48, 7) is a usable absolute cell.
    QVERIFY(m_folder->write(QStringLiteral("Template/t.ini"),
                            "[General]\nimagePos=@Point(45 -5)\ntimePos_UP=@Point(2147483647 2147483647)\n"
                            "timePos_DOWN=@Point(3 4 5)\nstrList=a, b, c, d\npos_0_UP=@Point(60 0)\n"
                            "pos_1_UP=@Point(0 -2147483648)\npos_2_DOWN=@Point(1000 1000)\npos_3_UP=@Point(48 7)\n"));
    open();
    // The chart position itself is kept as read, even though part of it is off the grid.
    QCOMPARE(m_dialog->imagePos(), QPoint(45, -5));
    // Out-of-range and unreadable positions count as missing, never as another cell.
    QCOMPARE(m_dialog->timePos(), QPoint(-1, -1));
    // Counts every text and every grey, enabled-only cell across the whole 50 by 50 grid.
    int texts = 0;
    int grey = 0;
    for (int r = 0; r < 50; ++r) {
        for (int c = 0; c < 50; ++c) {
            if (!cell(r, c).isEmpty())
                ++texts;
            if (grid()->item(r, c) && grid()->item(r, c)->flags() == Qt::ItemIsEnabled)
                ++grey;
        }
    }
    QCOMPARE(cell(7, 48), QStringLiteral("d"));
    // No usable cell for "b": its offset reads as (-1, -1) from the row under the block.
    QCOMPARE(cell(4, 44), QStringLiteral("b"));
    // Only "b" and "d" show: there is no time stamp text and no cell for "a" or "c".
    QCOMPARE(texts, 2);
    // The block's visible part: columns 45..49, rows 0..4.
    QCOMPARE(grey, 25);
}

void TestXlsEditDialog::rename_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("name"); // empty: refused
    // Spaces, "-", "." and "_" are dropped from what was typed.
    QTest::newRow("filtered") << "plate 7-A.x" << "plate7Ax";
    QTest::newRow("underscore dropped") << "template_1" << "template1";
    // Refused cases: nothing is left after filtering, the name is already listed, it is the list
    // file's own name, or it equals the current name.
    QTest::newRow("underscores only") << "____" << "";
    QTest::newRow("taken") << "default" << "";
    QTest::newRow("the list's own name") << "List" << "";
    QTest::newRow("unchanged") << "t" << "";
}

void TestXlsEditDialog::rename()
{
    QFETCH(QString, typed);
    QFETCH(QString, name);
    writeList({QStringLiteral("default"), QStringLiteral("t")}, QStringLiteral("t"));
    // A template file with one key, to follow its content through the rename.
    QVERIFY(m_folder->write(QStringLiteral("Template/t.ini"), "[General]\nimagePos=@Point(1 1)\n"));
    const QByteArray list = fileBytes(appFolder() + QStringLiteral("/Template/List.ini"));
    open();
    button("btnReName")->click();
    XlsLineEdit* entry = m_dialog->currentEntry();
    QVERIFY(entry->isEditing());
    auto* edit = entry->findChild<QLineEdit*>(QStringLiteral("lineEdit"));
    edit->setText(typed);
    QTest::keyClick(edit, Qt::Key_Return);
    QVERIFY(!entry->isEditing());
    if (name.isEmpty()) {
        QCOMPARE(entry->text(), QStringLiteral("t"));
        QCOMPARE(fileBytes(appFolder() + QStringLiteral("/Template/List.ini")), list);
        QVERIFY(QFile::exists(appFolder() + QStringLiteral("/Template/t.ini")));
        return;
    }
    QCOMPARE(entry->text(), name);
    QCOMPARE(ini("List").value("strList").toStringList(), (QStringList{"default", name}));
    // "curKey" keeps the old name until the panel repairs it.
    QCOMPARE(ini("List").value("curKey").toString(), QStringLiteral("t"));
    // The file is moved, not copied: the old name is gone and its content sits under the new one.
    QVERIFY(!QFile::exists(appFolder() + QStringLiteral("/Template/t.ini")));
    QCOMPARE(ini(name).value("imagePos").toPoint(), QPoint(1, 1));
    // After a successful rename the entry is no longer shown selected.
    QVERIFY(!entry->isSelected());
}

void TestXlsEditDialog::renameByDoubleClickAndReleaseElsewhere()
{
    writeList({QStringLiteral("default"), QStringLiteral("t"), QStringLiteral("u")}, QStringLiteral("default"));
    open();
    // Waits for the window, since the double clicks below go to the window handle at mapped
    // coordinates.
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog));
    XlsLineEdit* entry = m_dialog->entries().at(1);
    // Through the window, as the window system delivers a double click.
    const QPoint at = entry->mapTo(m_dialog, QPoint(30, 20));
    QTest::mouseDClick(m_dialog->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    QVERIFY(entry->isEditing());
    QCOMPARE(m_dialog->currentEntry(), entry);
    // The double-clicked default never edits.
    XlsLineEdit* builtIn = m_dialog->entries().at(0);
    QTest::mouseDClick(m_dialog->windowHandle(), Qt::LeftButton, Qt::NoModifier, builtIn->mapTo(m_dialog, QPoint(30, 20)));
    // The double click on the default also ends the pending edit of "t", which keeps its name
    // because nothing was typed.
    QVERIFY(!builtIn->isEditing());
    QVERIFY(!entry->isEditing());
    QCOMPARE(entry->text(), QStringLiteral("t"));

    // Typed, then a release on the empty list below the entries commits it.
    QTest::mouseDClick(m_dialog->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    QVERIFY(entry->isEditing());
    entry->findChild<QLineEdit*>(QStringLiteral("lineEdit"))->setText(QStringLiteral("renamed"));
    QWidget* list = m_dialog->findChild<QWidget*>(QStringLiteral("widget_grid"));
    // (30, 300) lies below the three entries, which end at y = 120.
    QTest::mouseClick(m_dialog->windowHandle(), Qt::LeftButton, Qt::NoModifier, list->mapTo(m_dialog, QPoint(30, 300)));
    QVERIFY(!entry->isEditing());
    QCOMPARE(entry->text(), QStringLiteral("renamed"));
    // The commit is written to List.ini at once.
    QCOMPARE(ini("List").value("strList").toStringList(), (QStringList{"default", "renamed", "u"}));

    // Selecting another entry commits a pending rename first.
    select(QStringLiteral("renamed"));
    button("btnReName")->click();
    entry->findChild<QLineEdit*>(QStringLiteral("lineEdit"))->setText(QStringLiteral("again"));
    // Clicking "u" first commits "again" into the edited entry, then makes "u" current.
    select(QStringLiteral("u"));
    QCOMPARE(entry->text(), QStringLiteral("again"));
    QCOMPARE(m_dialog->currentEntry()->text(), QStringLiteral("u"));
}

void TestXlsEditDialog::failedRenameKeepsList()
{
    writeList({QStringLiteral("default"), QStringLiteral("t")}, QStringLiteral("t"));
    QVERIFY(m_folder->write(QStringLiteral("Template/t.ini"), "[General]\nimagePos=@Point(1 1)\n"));
    // Not listed, but its file is there: never overwritten.
    QVERIFY(m_folder->write(QStringLiteral("Template/x.ini"), "[General]\nimagePos=@Point(9 9)\n"));
    open();
    const QByteArray list = fileBytes(appFolder() + QStringLiteral("/Template/List.ini"));
    MessageBoxWatch watch;
    // startEdit and lineEditReturnPressed are called directly, in place of the rename button and
    // the Return key.
    m_dialog->currentEntry()->startEdit();
    m_dialog->currentEntry()->findChild<QLineEdit*>(QStringLiteral("lineEdit"))->setText(QStringLiteral("x"));
    m_dialog->currentEntry()->lineEditReturnPressed();
    // A name whose file already exists is refused with an error, and neither file nor the list
    // changes.
    QTRY_COMPARE(watch.count(), 1);
    QCOMPARE(watch.titles.first(), QStringLiteral("Error"));
    QCOMPARE(m_dialog->currentEntry()->text(), QStringLiteral("t"));
    QCOMPARE(fileBytes(appFolder() + QStringLiteral("/Template/List.ini")), list);
    QCOMPARE(ini("x").value("imagePos").toPoint(), QPoint(9, 9));
    QCOMPARE(ini("t").value("imagePos").toPoint(), QPoint(1, 1));

    // The list changed behind the editor's back: its old name is gone, refused.
    writeList({QStringLiteral("default")}, QStringLiteral("default"));
    m_dialog->currentEntry()->startEdit();
    m_dialog->currentEntry()->findChild<QLineEdit*>(QStringLiteral("lineEdit"))->setText(QStringLiteral("y"));
    m_dialog->currentEntry()->lineEditReturnPressed();
    QCOMPARE(m_dialog->currentEntry()->text(), QStringLiteral("t"));
    QCOMPARE(ini("List").value("strList").toStringList(), QStringList{"default"});
    QVERIFY(QFile::exists(appFolder() + QStringLiteral("/Template/t.ini")));
    // This refusal shows no box: the count is still the one from the first refusal.
    QCOMPARE(watch.count(), 1);
}

void TestXlsEditDialog::deleteSelectsFirst()
{
    // curKey "b" makes "b" current, so the delete below removes it.
    writeList({QStringLiteral("default"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
              QStringLiteral("b"));
    for (const char* name : {"a", "b", "c"})
        QVERIFY(m_folder->write(QStringLiteral("Template/%1.ini").arg(QLatin1String(name)), "[General]\n"));
    open();
    QCOMPARE(m_dialog->currentEntry()->text(), QStringLiteral("b"));
    button("btnSubTemplate")->click();
    QCOMPARE(entryNames(), (QStringList{"default", "a", "c"}));
    // "c" moves up into the freed slot: index 2 → y = 80.
    QCOMPARE(m_dialog->entries().at(2)->pos(), QPoint(0, 80));
    // The first entry becomes current; it is the default, so delete goes off again.
    QCOMPARE(m_dialog->currentEntry()->text(), QStringLiteral("default"));
    QVERIFY(!button("btnSubTemplate")->isEnabled());
    QCOMPARE(ini("List").value("strList").toStringList(), (QStringList{"default", "a", "c"}));
    // Deleting leaves curKey as it was, even though it now names a deleted template.
    QCOMPARE(ini("List").value("curKey").toString(), QStringLiteral("b"));
    QVERIFY(!QFile::exists(appFolder() + QStringLiteral("/Template/b.ini")));
    // Four files remain: List.ini, default.ini, a.ini and c.ini.
    QCOMPARE(QDir(appFolder() + QStringLiteral("/Template")).entryList(QDir::Files | QDir::Hidden).size(), 4);
}

void TestXlsEditDialog::deleteToNothingDisablesButtons()
{
    writeList({QStringLiteral("a")}, QStringLiteral("a"));
    open();
    button("btnSubTemplate")->click();
    QVERIFY(m_dialog->entries().isEmpty());
    QVERIFY(!m_dialog->currentEntry());
    QVERIFY(!button("btnSubTemplate")->isEnabled());
    QVERIFY(!button("btnReName")->isEnabled());
    QVERIFY(!button("btnSave")->isEnabled());
    QCOMPARE(ini("List").value("strList").toStringList(), QStringList());
    // Adding still works from nothing.
    button("btnAddTemplate")->click();
    // With nothing listed, the first new name is template_1.
    QCOMPARE(entryNames(), QStringList{"template_1"});
}

void TestXlsEditDialog::failedDeleteKeepsFile()
{
    writeList({QStringLiteral("default"), QStringLiteral("a")}, QStringLiteral("a"));
    QVERIFY(m_folder->write(QStringLiteral("Template/a.ini"), "[General]\nimagePos=@Point(2 2)\n"));
    open();
    // The list can no longer be written: a folder in its place.
    const QString list = appFolder() + QStringLiteral("/Template/List.ini");
    QVERIFY(QFile::remove(list));
    QVERIFY(QDir().mkpath(list));
    MessageBoxWatch watch;
    // The failed list write logs this warning, and ignoreMessage requires it.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[Export\\] cannot write")));
    button("btnSubTemplate")->click();
    QTRY_COMPARE(watch.count(), 1);
    QCOMPARE(watch.titles.first(), QStringLiteral("Error"));
    // After the failed list write, both entries stay and a.ini keeps its content.
    QCOMPARE(entryNames(), (QStringList{"default", "a"}));
    QCOMPARE(ini("a").value("imagePos").toPoint(), QPoint(2, 2));
    // List.ini is now a folder, so only the two template files count as files.
    QCOMPARE(QDir(appFolder() + QStringLiteral("/Template")).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"a.ini", "default.ini"}));

    // Add fails the same way and leaves no file behind.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[Export\\] cannot write")));
    button("btnAddTemplate")->click();
    QTRY_COMPARE(watch.count(), 2);
    QCOMPARE(entryNames(), (QStringList{"default", "a"}));
    // The failed add leaves no template_1.ini behind.
    QCOMPARE(QDir(appFolder() + QStringLiteral("/Template")).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"a.ini", "default.ini"}));
}

void TestXlsEditDialog::longListScrolls()
{
    QStringList names{QStringLiteral("default")};
    // 61 entries at 40 pixels each need 2440 pixels, more than the 700-pixel window, so the list
    // must scroll.
    for (int i = 1; i <= 60; ++i)
        names << QStringLiteral("t%1").arg(i);
    writeList(names, QStringLiteral("t60"));
    open();
    m_dialog->resize(1200, 700);
    auto* area = m_dialog->findChild<QScrollArea*>(QStringLiteral("scrollAreaList"));
    QVERIFY(area);
    QTRY_VERIFY(area->verticalScrollBar()->maximum() > 0);
    XlsLineEdit* last = m_dialog->entries().last();
    // Scrolls the last entry into view before clicking it, so the click lands on a visible widget.
    area->ensureWidgetVisible(last);
    const QPoint inView = last->mapTo(area->viewport(), QPoint(10, 10));
    QVERIFY(area->viewport()->rect().contains(inView));
    QTest::mouseClick(last, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QCOMPARE(m_dialog->currentEntry(), last);
    // Entries keep a width of 245 pixels in the scrolled list.
    QCOMPARE(last->width(), 245);
}

void TestXlsEditDialog::closeRaisesTheHubSignal()
{
    open();
    // Spies on the shared hub: closing must raise the Xls close signal exactly once and never the
    // Word one.
    QSignalSpy closed(MessagePassing::instance(), &MessagePassing::XlsEditDialogCloseSIGNAL);
    QSignalSpy word(MessagePassing::instance(), &MessagePassing::WordEditDialogCloseSIGNAL);
    m_dialog->close();
    // Counted straight after close(), so the signal is emitted before close() returns.
    QCOMPARE(closed.count(), 1);
    // QTRY_VERIFY lets the event loop run until the QPointer turns null, which also covers a
    // deferred deletion.
    QTRY_VERIFY(!m_dialog);
    QCOMPARE(word.count(), 0);
}

// QTEST_MAIN builds the application object and runs the private slots in declaration order; the
// .moc include is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestXlsEditDialog)
#include "tst_xlseditdialog.moc"
