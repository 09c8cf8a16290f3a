/*
 * Tests CScaleContainer, which turns a figure drawn with mouse clicks into a named scale record
 * and keeps those records in an INI file. The click tool runs through m_nState: 0 idle, 1 armed
 * (set directly by the tests), 2 started and 3 figure complete. m_nScaleMode 0 takes a two-point
 * line and mode 2 a circle through three points. AddScale stores the entered value over the
 * figure's picture-pixel length as the ratio, saves it, makes the record current and emits
 * setScalePara_signal with unit, ratio and decimals. init points the global g_strScaleIniName into
 * a fresh TestDataFolder; cleanup restores the plain name before dropping the folder.
 */
#include "CScaleContainer.h"
#include "MeasureModule.h"
#include "TestDataFolder.h"

#include <QImage>
#include <QPainter>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <memory>

class TestCScaleContainer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void freshStoreHoldsOnlyDefault();
    void lineToolClicks();
    void circleToolClicks();
    void addScaleByLineAndCircle_data();
    void addScaleByLineAndCircle();
    void addScaleRefusals_data();
    void addScaleRefusals();
    void fileLayout();
    void selectionEmitsAndRemembers();
    void deletion();
    void persistsAcrossStores();
    void corruptFilesKeepTheGoodRecords_data();
    void corruptFilesKeepTheGoodRecords();
    void groupsAreKeptApart();
    void failedSaveChangesNothing();
    void nearlyStraightCircleDrawsSafely();

private:
    // Arms the tool by writing m_nState = 1 and clicks twice, leaving a finished line in state 3
    // unless the second click is refused.
    void drawLine(CScaleContainer& store, QPoint a, QPoint b);
    // Draws a horizontal line "pixels" long at y 500 and adds it as an "mm" record with 2
    // decimals, so the ratio is mm / pixels: 100 px and 1 mm give 0.01.
    bool addLine(CScaleContainer& store, const QString& name, float pixels, float mm);

    std::unique_ptr<TestDataFolder> m_folder;
};

void TestCScaleContainer::init()
{
    m_folder = std::make_unique<TestDataFolder>();
    // Every test reads and writes its own INI file inside the temporary folder, so no records leak
    // between tests.
    g_strScaleIniName = m_folder->file(QStringLiteral("INI/SCALE_INFO.ini"));
    setMeasureImageSize(1920, 1080);
    setMeasureViewSize(1920, 1080);
}

void TestCScaleContainer::cleanup()
{
    // The global name is reset before the folder is removed, so no path into the deleted folder is
    // left behind.
    g_strScaleIniName = QStringLiteral("SCALE_INFO.ini");
    m_folder.reset();
}

void TestCScaleContainer::drawLine(CScaleContainer& store, QPoint a, QPoint b)
{
    store.m_nState = 1;
    store.MousePress(a);
    store.MousePress(b);
}

bool TestCScaleContainer::addLine(CScaleContainer& store, const QString& name, float pixels, float mm)
{
    drawLine(store, QPoint(100, 500), QPoint(100 + int(pixels), 500));
    return store.AddScale(name, QStringLiteral("mm"), 2, mm);
}

void TestCScaleContainer::freshStoreHoldsOnlyDefault()
{
    CScaleContainer store;
    QStringList names;
    QCOMPARE(store.GetScaleNames(names), 1);
    QCOMPARE(names, QStringList{"default"});
    // The default record is 100 over 100, a ratio of 1, in mm with 2 decimals; it is also the
    // remembered name while nothing has been saved.
    const ScaleRecord& d = store.Scales().first();
    QCOMPARE(d.m_fRatio, 1.0f);
    QCOMPARE(d.m_fValue, 100.0f);
    QCOMPARE(d.m_fDistance, 100.0f);
    QCOMPARE(d.m_strUnit, QStringLiteral("mm"));
    QCOMPARE(d.m_nBits, 2);
    QCOMPARE(store.ReadLastScaleName(), QStringLiteral("default"));
    QVERIFY(!store.IsBusy());
}

void TestCScaleContainer::lineToolClicks()
{
    CScaleContainer store;
    // Presses are ignored in state 0; only an armed tool (state 1) takes the first point and moves
    // to state 2.
    store.MousePress(QPoint(10, 10)); // idle: nothing
    QCOMPARE(store.m_nState, 0);
    store.m_nState = 1;
    store.MousePress(QPoint(100, 100));
    QCOMPARE(store.m_nState, 2);
    store.MouseMove(QPoint(300, 120));
    QCOMPARE(store.m_ptCursor, QPoint(300, 120));
    // A press this close to the start is refused, so the line cannot end almost where it began;
    // (106, 100), 6 px away, finishes it.
    store.MousePress(QPoint(105, 95)); // within 5 px of the start
    QCOMPARE(store.m_nState, 2);
    store.MousePress(QPoint(106, 100));
    QCOMPARE(store.m_nState, 3);
    QCOMPARE(store.m_ptEnd, QPoint(106, 100));
    // In state 3 presses and moves are ignored, so the end and the cursor both stay at the
    // finishing point (106, 100).
    store.MousePress(QPoint(400, 400)); // complete: nothing
    store.MouseMove(QPoint(500, 500));
    QCOMPARE(store.m_ptEnd, QPoint(106, 100));
    QCOMPARE(store.m_ptCursor, QPoint(106, 100));
    QList<QRect> rects;
    store.GetUpdateRects(rects);
    QVERIFY(!rects.isEmpty());
    // Resetting returns to state 0, with (-1, -1) as the no-point value, and leaves nothing to
    // repaint.
    store.ResetScaleTool();
    QCOMPARE(store.m_nState, 0);
    QCOMPARE(store.m_ptStart, QPoint(-1, -1));
    rects.clear();
    store.GetUpdateRects(rects);
    QVERIFY(rects.isEmpty());
}

void TestCScaleContainer::circleToolClicks()
{
    CScaleContainer store;
    store.m_nState = 1;
    store.m_nScaleMode = 2;
    store.MousePress(QPoint(100, 100));
    // A second point near the first is refused, which leaves m_ptMiddle at its (-1, -1) value.
    store.MousePress(QPoint(103, 104)); // near the first
    QCOMPARE(store.m_ptMiddle, QPoint(-1, -1));
    store.MousePress(QPoint(200, 200));
    QCOMPARE(store.m_ptMiddle, QPoint(200, 200));
    QCOMPARE(store.m_nState, 2);
    store.MousePress(QPoint(198, 203)); // near the second
    QCOMPARE(store.m_nState, 2);
    // (300, 300) lies on the line through (100, 100) and (200, 200), so no circle fits and the
    // tool stays in state 2; repeating the first point is refused the same way.
    store.MousePress(QPoint(300, 300)); // on one line with the others: waits
    QCOMPARE(store.m_nState, 2);
    store.MousePress(QPoint(100, 100)); // back on the first: no circle either
    QCOMPARE(store.m_nState, 2);
    // While the cursor is collinear the tool shows only the two points.
    store.MouseMove(QPoint(400, 400));
    QList<QRect> rects;
    store.GetUpdateRects(rects);
    QCOMPARE(rects.size(), 3);
    // (300, 100) is off that line, so the circle is complete and usable.
    store.MousePress(QPoint(300, 100));
    QCOMPARE(store.m_nState, 3);
    QVERIFY(store.HasUsableFigure());
}

void TestCScaleContainer::addScaleByLineAndCircle_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QPoint>("a");
    QTest::addColumn<QPoint>("b");
    QTest::addColumn<QPoint>("c");
    QTest::addColumn<float>("mm");
    QTest::addColumn<float>("distance");
    QTest::addColumn<float>("ratio");
    // Line rows: 200 px across with 10 mm gives 10 / 200 = 0.05; the diagonal is sqrt(300 squared
    // + 400 squared) = 500 px, so 1 mm gives 0.002.
    QTest::newRow("line 200 px is 10 mm") << 0 << QPoint(100, 500) << QPoint(300, 500) << QPoint() << 10.0f
                                          << 200.0f << 0.05f;
    QTest::newRow("diagonal line") << 0 << QPoint(100, 100) << QPoint(400, 500) << QPoint() << 1.0f << 500.0f
                                   << 0.002f;
    // The circle through (500, 400), (600, 500) and (500, 600) has centre (500, 500) and radius
    // 100, so the measured length is the diameter 200, and 2 mm gives 0.01.
    QTest::newRow("circle diameter 200") << 2 << QPoint(500, 400) << QPoint(600, 500) << QPoint(500, 600) << 2.0f
                                         << 200.0f << 0.01f;
}

void TestCScaleContainer::addScaleByLineAndCircle()
{
    QFETCH(int, mode);
    QFETCH(QPoint, a);
    QFETCH(QPoint, b);
    QFETCH(QPoint, c);
    QFETCH(float, mm);
    QFETCH(float, distance);
    QFETCH(float, ratio);
    // The tool's points are overlay pixels; the length is taken in picture pixels.
    setMeasureViewSize(960, 540);
    // All data points have even coordinates, so halving is exact; only half.x() is used, as the
    // divisor for both axes.
    const QPoint half(2, 2);
    CScaleContainer store;
    QSignalSpy spy(&store, &CScaleContainer::setScalePara_signal);
    store.m_nState = 1;
    store.m_nScaleMode = mode;
    store.MousePress(a / half.x());
    store.MousePress(b / half.x());
    if (mode == 2)
        store.MousePress(c / half.x());
    QCOMPARE(store.m_nState, 3);
    QVERIFY(store.AddScale(QStringLiteral("ref"), QStringLiteral("cm"), 3, mm));
    const ScaleRecord* record = store.FindScale(QStringLiteral("ref"));
    QVERIFY(record);
    QCOMPARE(record->m_fValue, mm);
    // The distance is allowed 0.01 px of rounding, since the circle's diameter is computed rather
    // than read off the points.
    QVERIFY(std::fabs(record->m_fDistance - distance) < 1e-2f);
    QVERIFY(std::fabs(record->m_fRatio - ratio) < 1e-6f);
    QCOMPARE(store.m_strCurScaleName, QStringLiteral("ref"));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.first().at(0).toString(), QStringLiteral("cm"));
    QVERIFY(std::fabs(spy.first().at(1).toFloat() - ratio) < 1e-6f);
    QCOMPARE(spy.first().at(2).toInt(), 3);
    // A successful add resets the tool to idle and back to line mode, and saves the name as the
    // last one used.
    QCOMPARE(store.m_nState, 0);
    QCOMPARE(store.m_nScaleMode, 0);
    QCOMPARE(store.ReadLastScaleName(), QStringLiteral("ref"));
}

void TestCScaleContainer::addScaleRefusals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<int>("bits");
    QTest::addColumn<float>("mm");
    QTest::addColumn<bool>("drawn");
    // Each row must be refused: a taken name, the reserved "default", decimals outside 0 to 4, a
    // length of 0.00005, NaN or infinity, a unit in capitals, an empty name, or no finished
    // figure.
    QTest::newRow("name taken") << "first" << "mm" << 2 << 5.0f << true;
    QTest::newRow("default") << "default" << "mm" << 2 << 5.0f << true;
    QTest::newRow("5 decimals") << "x" << "mm" << 5 << 5.0f << true;
    QTest::newRow("negative decimals") << "x" << "mm" << -1 << 5.0f << true;
    QTest::newRow("length too small") << "x" << "mm" << 2 << 0.00005f << true;
    QTest::newRow("not a number") << "x" << "mm" << 2 << std::nanf("") << true;
    QTest::newRow("infinite") << "x" << "mm" << 2 << float(INFINITY) << true;
    QTest::newRow("unit in capitals") << "x" << "MM" << 2 << 5.0f << true;
    QTest::newRow("empty name") << "" << "mm" << 2 << 5.0f << true;
    QTest::newRow("nothing drawn") << "x" << "mm" << 2 << 5.0f << false;
}

void TestCScaleContainer::addScaleRefusals()
{
    QFETCH(QString, name);
    QFETCH(QString, unit);
    QFETCH(int, bits);
    QFETCH(float, mm);
    QFETCH(bool, drawn);
    CScaleContainer store;
    // The store starts with "default" and "first"; every refusal must leave exactly those two.
    QVERIFY(addLine(store, QStringLiteral("first"), 100, 1));
    if (drawn)
        drawLine(store, QPoint(10, 10), QPoint(60, 10));
    QSignalSpy spy(&store, &CScaleContainer::setScalePara_signal);
    QVERIFY(!store.AddScale(name, unit, bits, mm));
    QCOMPARE(store.Scales().size(), 2);
    QCOMPARE(spy.count(), 0);
    // A refusal keeps a drawn figure in state 3 for another try; without one, the tool is still
    // idle from the successful addLine.
    QCOMPARE(store.m_nState, drawn ? 3 : 0); // the figure stays for another try
    CScaleContainer reread;
    // A second store reading the file still finds two records, so a refusal writes nothing either.
    reread.ReadOrSaveScales(true);
    QCOMPARE(reread.Scales().size(), 2);
}

void TestCScaleContainer::fileLayout()
{
    CScaleContainer store;
    QVERIFY(addLine(store, QStringLiteral("ten"), 200, 10));
    drawLine(store, QPoint(0, 0), QPoint(0, 400));
    QVERIFY(store.AddScale(QStringLiteral("um"), QStringLiteral("um"), 4, 0.5f));
    QSettings ini(g_strScaleIniName, QSettings::IniFormat);
    // Records are saved as Camera_0_scl_<n> sections, numbered from 0 in adding order without
    // "default", and the last used name goes in a LastName section.
    QCOMPARE(ini.childGroups(), (QStringList{"Camera_0_scl_0", "Camera_0_scl_1", "LastName"}));
    ini.beginGroup(QStringLiteral("Camera_0_scl_0"));
    // There are five keys per record; the ratio is not among them, only the value and distance it
    // is computed from.
    QCOMPARE(ini.childKeys().size(), 5);
    QCOMPARE(ini.value(QStringLiteral("Name")).toString(), QStringLiteral("ten"));
    QCOMPARE(ini.value(QStringLiteral("Value")).toFloat(), 10.0f);
    QCOMPARE(ini.value(QStringLiteral("Distance")).toFloat(), 200.0f);
    QCOMPARE(ini.value(QStringLiteral("Unit")).toString(), QStringLiteral("mm"));
    QCOMPARE(ini.value(QStringLiteral("Bits")).toInt(), 2);
    ini.endGroup();
    QCOMPARE(ini.value(QStringLiteral("Camera_0_scl_1/Unit")).toString(), QStringLiteral("um"));
    QCOMPARE(ini.value(QStringLiteral("LastName/Camera_0_LastName")).toString(), QStringLiteral("um"));
}

void TestCScaleContainer::selectionEmitsAndRemembers()
{
    CScaleContainer store;
    QVERIFY(addLine(store, QStringLiteral("a"), 100, 1));
    QSignalSpy spy(&store, &CScaleContainer::setScalePara_signal);
    // Index 0 is "default": selecting it emits mm, 1.0 and 2 and saves it as the last name,
    // replacing "a".
    QVERIFY(store.SelectScale(0));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.last().at(0).toString(), QStringLiteral("mm"));
    QCOMPARE(spy.last().at(1).toFloat(), 1.0f);
    QCOMPARE(spy.last().at(2).toInt(), 2);
    QCOMPARE(store.ReadLastScaleName(), QStringLiteral("default"));
    // With two records, index 2 is past the end. Out-of-range indexes and unknown names are
    // refused with no signal and no change of the current record.
    QVERIFY(!store.SelectScale(2));
    QVERIFY(!store.SelectScale(-1));
    QVERIFY(!store.SelectScaleByName(QStringLiteral("nope")));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(store.m_strCurScaleName, QStringLiteral("default"));
    QVERIFY(store.SelectScaleByName(QStringLiteral("a")));
    QCOMPARE(store.ReadLastScaleName(), QStringLiteral("a"));
}

void TestCScaleContainer::deletion()
{
    CScaleContainer store;
    QVERIFY(addLine(store, QStringLiteral("one"), 100, 1));
    QVERIFY(addLine(store, QStringLiteral("two"), 100, 2));
    QVERIFY(addLine(store, QStringLiteral("three"), 100, 3));
    // "default" can never be deleted, and an unknown name fails as well.
    QVERIFY(!store.DeleteScaleByName(QStringLiteral("default")));
    QVERIFY(!store.DeleteScaleByName(QStringLiteral("four")));
    QVERIFY(store.DeleteScaleByName(QStringLiteral("two")));
    QSettings ini(g_strScaleIniName, QSettings::IniFormat);
    // The file is rewritten without a gap: "three" moves from section 2 to section 1, and section
    // 2 is gone.
    QCOMPARE(ini.value(QStringLiteral("Camera_0_scl_1/Name")).toString(), QStringLiteral("three"));
    QVERIFY(!ini.contains(QStringLiteral("Camera_0_scl_2/Name")));
    // Deleting another record leaves the current one, the last added, in place.
    QCOMPARE(store.m_strCurScaleName, QStringLiteral("three"));

    // Deleting the current one makes "default" current.
    QSignalSpy spy(&store, &CScaleContainer::setScalePara_signal);
    // Deleting the current record falls back to "default", emits its parameters and saves it as
    // the last name.
    QVERIFY(store.DeleteScaleByName(QStringLiteral("three")));
    QCOMPARE(store.m_strCurScaleName, QStringLiteral("default"));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.last().at(0).toString(), QStringLiteral("mm"));
    QCOMPARE(spy.last().at(1).toFloat(), 1.0f);
    QCOMPARE(spy.last().at(2).toInt(), 2);
    QCOMPARE(store.ReadLastScaleName(), QStringLiteral("default"));
    QStringList names;
    QCOMPARE(store.GetScaleNames(names), 2);
    QCOMPARE(names, (QStringList{"default", "one"}));
}

void TestCScaleContainer::persistsAcrossStores()
{
    {
        // The first store goes out of scope at the end of this block, so the second one can only
        // know the records from the file.
        CScaleContainer store;
        QVERIFY(addLine(store, QStringLiteral("alpha"), 250, 5));
        QVERIFY(addLine(store, QStringLiteral("beta"), 40, 2));
    }
    CScaleContainer store;
    store.ReadOrSaveScales(true);
    QStringList names;
    QCOMPARE(store.GetScaleNames(names), 3);
    QCOMPARE(names, (QStringList{"default", "alpha", "beta"}));
    // Ratios come back computed from the saved value and distance: 5 / 250 = 0.02 and 2 / 40 =
    // 0.05.
    QCOMPARE(store.FindScale(QStringLiteral("alpha"))->m_fRatio, 0.02f);
    QCOMPARE(store.FindScale(QStringLiteral("beta"))->m_fRatio, 0.05f);
    QCOMPARE(store.ReadLastScaleName(), QStringLiteral("beta"));
    QCOMPARE(store.m_strCurScaleName, QStringLiteral("default")); // reading selects nothing
}

void TestCScaleContainer::corruptFilesKeepTheGoodRecords_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("names");
    // rec wraps a body in the section header for index i; each row lists the names that must
    // survive, with "default" always first.
    auto rec = [](int i, const QByteArray& body) {
        return "[Camera_0_scl_" + QByteArray::number(i) + "]\n" + body + "\n";
    };
    const QByteArray good = "Name=good\nValue=10\nDistance=200\nUnit=mm\nBits=2\n";
    const QByteArray late = "Name=late\nValue=1\nDistance=100\nUnit=um\nBits=1\n";
    QTest::newRow("zero value") << rec(0, "Name=z\nValue=0\nDistance=100\nUnit=mm\nBits=2") + rec(1, good)
                                << QStringList{"default", "good"};
    QTest::newRow("negative value") << rec(0, "Name=n\nValue=-4\nDistance=100\nUnit=mm\nBits=2") + rec(1, good)
                                    << QStringList{"default", "good"};
    // The bad record sits between two good ones, and "late" after it is still read, so one bad
    // record does not end the reading.
    QTest::newRow("non-numeric value") << rec(0, good) + rec(1, "Name=t\nValue=ten\nDistance=100\nUnit=mm\nBits=2")
                                              + rec(2, late)
                                       << QStringList{"default", "good", "late"};
    QTest::newRow("zero distance") << rec(0, "Name=d\nValue=1\nDistance=0\nUnit=mm\nBits=2") + rec(1, good)
                                   << QStringList{"default", "good"};
    QTest::newRow("negative distance") << rec(0, "Name=d\nValue=1\nDistance=-50\nUnit=mm\nBits=2") + rec(1, good)
                                       << QStringList{"default", "good"};
    QTest::newRow("nan and inf") << rec(0, "Name=a\nValue=nan\nDistance=1\nUnit=mm\nBits=2")
                                        + rec(1, "Name=b\nValue=1\nDistance=inf\nUnit=mm\nBits=2") + rec(2, good)
                                 << QStringList{"default", "good"};
    QTest::newRow("missing value") << rec(0, "Name=m\nDistance=100\nUnit=mm\nBits=2") + rec(1, good)
                                   << QStringList{"default", "good"};
    QTest::newRow("missing name") << rec(0, "Value=1\nDistance=100\nUnit=mm\nBits=2") + rec(1, good)
                                  << QStringList{"default", "good"};
    // A record without Unit and Bits is kept, with defaults that still pass the unit and decimals
    // checks below.
    QTest::newRow("unit and decimals default") << rec(0, "Name=bare\nValue=1\nDistance=100")
                                               << QStringList{"default", "bare"};
    QTest::newRow("bad unit") << rec(0, "Name=u\nValue=1\nDistance=100\nUnit=furlong\nBits=2") + rec(1, good)
                              << QStringList{"default", "good"};
    QTest::newRow("decimals out of range") << rec(0, "Name=b\nValue=1\nDistance=100\nUnit=mm\nBits=9")
                                                  + rec(1, "Name=c\nValue=1\nDistance=100\nUnit=mm\nBits=-1")
                                                  + rec(2, "Name=d\nValue=1\nDistance=100\nUnit=mm\nBits=two")
                                                  + rec(3, good)
                                           << QStringList{"default", "good"};
    // Of the two records named "good", only one is kept.
    QTest::newRow("duplicate names") << rec(0, good) + rec(1, good) + rec(2, late)
                                     << QStringList{"default", "good", "late"};
    // A stored record may not replace or duplicate the built-in "default".
    QTest::newRow("a record named default") << rec(0, "Name=default\nValue=5\nDistance=5\nUnit=mm\nBits=2")
                                                   + rec(1, good)
                                            << QStringList{"default", "good"};
    // Index 1 is missing, yet index 2 is still read.
    QTest::newRow("gap in the numbering") << rec(0, good) + rec(2, late) << QStringList{"default", "good", "late"};
    // Negative and non-numeric section indexes are skipped.
    QTest::newRow("negative and garbage indexes") << rec(-1, late) + "[Camera_0_scl_x]\nName=x\n" + rec(0, good)
                                                  << QStringList{"default", "good"};
    // Non-text bytes and broken brackets around the section do not stop the good record from
    // loading.
    QTest::newRow("garbage text") << QByteArray("\x01\xff garbage ===\n[[[\n") + rec(0, good) + "trailing = ]]\n"
                                  << QStringList{"default", "good"};
    QTest::newRow("empty file") << QByteArray() << QStringList{"default"};
}

void TestCScaleContainer::corruptFilesKeepTheGoodRecords()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, names);
    QVERIFY(m_folder->write(QStringLiteral("INI/SCALE_INFO.ini"), file));
    CScaleContainer store;
    // Reading returns true for every row, whether the file is damaged or empty.
    QVERIFY(store.ReadOrSaveScales(true));
    QStringList got;
    store.GetScaleNames(got);
    QCOMPARE(got, names);
    // Every loaded record, "default" included, must have a finite ratio above 0, decimals from 0
    // to 4 and a unit that isValidUnit accepts.
    for (const ScaleRecord& r : store.Scales()) {
        QVERIFY(std::isfinite(r.m_fRatio) && r.m_fRatio > 0.0f);
        QVERIFY(r.m_nBits >= 0 && r.m_nBits <= 4);
        QVERIFY(isValidUnit(r.m_strUnit));
    }
    // Selecting every loaded record hands only usable figures on.
    QSignalSpy spy(&store, &CScaleContainer::setScalePara_signal);
    // Each name must select, and each emitted ratio must be finite and positive.
    for (const QString& name : qAsConst(got))
        QVERIFY(store.SelectScaleByName(name));
    for (const QList<QVariant>& args : qAsConst(spy))
        QVERIFY(std::isfinite(args.at(1).toFloat()) && args.at(1).toFloat() > 0.0f);

    // Saving back keeps exactly the good records, numbered without gaps.
    QVERIFY(store.ReadOrSaveScales(false));
    CScaleContainer again;
    again.ReadOrSaveScales(true);
    QStringList reread;
    again.GetScaleNames(reread);
    QCOMPARE(reread, names);
}

void TestCScaleContainer::groupsAreKeptApart()
{
    CScaleContainer first;
    QVERIFY(addLine(first, QStringLiteral("zero"), 100, 1));
    CScaleContainer second;
    // m_nGroupIndex picks whose records and last name the store reads and writes; group 1 starts
    // with only "default" although group 0 holds "zero".
    second.m_nGroupIndex = 1;
    second.ReadOrSaveScales(true);
    QCOMPARE(second.Scales().size(), 1);
    QVERIFY(addLine(second, QStringLiteral("one"), 100, 1));
    // Each group keeps its own last name.
    QCOMPARE(second.ReadLastScaleName(), QStringLiteral("one"));
    QCOMPARE(first.ReadLastScaleName(), QStringLiteral("zero"));
    CScaleContainer reread;
    // A group 0 store sees "zero" but not group 1's "one".
    reread.ReadOrSaveScales(true);
    QStringList names;
    reread.GetScaleNames(names);
    QCOMPARE(names, (QStringList{"default", "zero"}));
}

void TestCScaleContainer::failedSaveChangesNothing()
{
    // The folder that should hold the file is a plain file: nothing can be written.
    QVERIFY(m_folder->write(QStringLiteral("blocked"), "not a folder"));
    // The path runs through a plain file, so the save cannot succeed.
    g_strScaleIniName = m_folder->file(QStringLiteral("blocked/SCALE_INFO.ini"));
    CScaleContainer store;
    drawLine(store, QPoint(100, 100), QPoint(300, 100));
    // The failed save also leaves memory untouched: there is no new record, and "default" is still
    // current.
    QVERIFY(!store.AddScale(QStringLiteral("x"), QStringLiteral("mm"), 2, 5.0f));
    QCOMPARE(store.Scales().size(), 1);
    QCOMPARE(store.m_strCurScaleName, QStringLiteral("default"));

    // Deleting fails the same way and keeps the record.
    g_strScaleIniName = m_folder->file(QStringLiteral("INI/SCALE_INFO.ini"));
    // Both records are saved through the writable path before the path is broken again.
    QVERIFY(addLine(store, QStringLiteral("kept"), 100, 1));
    QVERIFY(addLine(store, QStringLiteral("other"), 100, 2));
    g_strScaleIniName = m_folder->file(QStringLiteral("blocked/SCALE_INFO.ini"));
    // The delete fails on saving, and the record stays in the store.
    QVERIFY(!store.DeleteScaleByName(QStringLiteral("kept")));
    QVERIFY(store.FindScale(QStringLiteral("kept")));
}

void TestCScaleContainer::nearlyStraightCircleDrawsSafely()
{
    // Three points almost on one line: a circle of huge radius, no overflow.
    CScaleContainer store;
    store.m_nState = 1;
    store.m_nScaleMode = 2;
    // The middle point is 1 px off a chord with a 900 px half-length, so the radius is about 900
    // squared / 2 = 405000 px and the diameter about 810000 px. The ratio for 1 mm comes out near
    // 1.2e-6, still finite and positive.
    store.MousePress(QPoint(0, 500));
    store.MousePress(QPoint(900, 501));
    store.MousePress(QPoint(1800, 500));
    QCOMPARE(store.m_nState, 3);
    QList<QRect> rects;
    store.GetUpdateRects(rects);
    // Computing update rects and painting such a large circle must both work; the test only needs
    // DrawScaleTool to return.
    QVERIFY(!rects.isEmpty());
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::red, 1));
    store.DrawScaleTool(&painter);
    painter.end();
    QVERIFY(store.AddScale(QStringLiteral("wide"), QStringLiteral("mm"), 2, 1.0f));
    const ScaleRecord* record = store.FindScale(QStringLiteral("wide"));
    QVERIFY(std::isfinite(record->m_fRatio) && record->m_fRatio > 0.0f);
}

QTEST_MAIN(TestCScaleContainer)
#include "tst_cscalecontainer.moc"
