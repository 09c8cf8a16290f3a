/*
 * Checks the two-point length line. Two clicks give the segment, and a third stored point, a copy
 * of the second click, anchors the label. Before every slot, init gives a fresh TestDataFolder and
 * an active TQMeasureSys facade, a 1920×1080 picture and view, and label mode 0; cleanup drops
 * them in reverse order. makeLine builds a finished line with its length already computed. The
 * slots check pixel length against calibrated units, label text per mode and setting, typed
 * lengths, hits, drags, repaint rectangles, names, key points, copying and painting.
 * writeLabelSettings writes the P2P keys to the INI file and reloads them, so label text follows
 * that file.
 */
#include "CLP2P.h"
#include "MeasureGeometry.h"
#include "MeasureModule.h"
#include "TQMeasureSys.h"
#include "TestDataFolder.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// A finished length line between two world points, as the store leaves it.
std::unique_ptr<CLP2P> makeLine(QPointF p0, QPointF p1)
{
    // Adds both ends and then calls CalcValues, so m_listValues already holds the pixel length
    // when callers read it.
    auto line = std::make_unique<CLP2P>();
    line->AddPoint(p0);
    line->AddPoint(p1);
    line->CalcValues();
    return line;
}

} // namespace

class TestCLP2P : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void newShapeDefaults();
    void lengthInCalibratedUnits_data();
    void lengthInCalibratedUnits();
    void labelInEveryMode_data();
    void labelInEveryMode();
    void labelIsEmptyWithoutFacadeUnlessForced();
    void typedLength_data();
    void typedLength();
    void hitTests_data();
    void hitTests();
    void dragsNeedACompleteShape();
    void repaintRectanglesCoverLineHandlesAndLabel();
    void labelBoxFollowsEverySetting();
    void namesBySubModeAndLanguage_data();
    void namesBySubModeAndLanguage();
    void keyPointsAreTopDown();
    void copyKeepsGroupAndSelfCopyChangesNothing();
    void paintsLineAndLabelInTheirColours();

private:
    void writeLabelSettings(bool full, bool half);

    std::unique_ptr<TestDataFolder> m_folder;
    // The facade the labels use; labelIsEmptyWithoutFacadeUnlessForced drops it to see what the
    // line does without one.
    std::unique_ptr<TQMeasureSys> m_sys;
};

void TestCLP2P::init()
{
    m_folder = std::make_unique<TestDataFolder>();
    reloadMeasureLabelSettings();
    m_sys = std::make_unique<TQMeasureSys>();
    m_sys->m_bActive = true;
    setMeasureImageSize(1920, 1080);
    setMeasureViewSize(1920, 1080);
    // labelMode is global, so it is reset here and in cleanup to keep one slot's mode out of the
    // next.
    labelMode = 0;
}

void TestCLP2P::cleanup()
{
    m_sys.reset();
    m_folder.reset();
    labelMode = 0;
}

void TestCLP2P::writeLabelSettings(bool full, bool half)
{
    // As labelInEveryMode shows, P2P/P switches the full-length part of the label and P2P/C the
    // half-length part.
    QSettings ini(QStringLiteral("./INI/MeasureData.ini"), QSettings::IniFormat);
    ini.setValue(QStringLiteral("P2P/P"), full);
    ini.setValue(QStringLiteral("P2P/C"), half);
    ini.sync();
    // Reloading after sync makes the label settings pick up what was just written.
    reloadMeasureLabelSettings();
}

void TestCLP2P::newShapeDefaults()
{
    CLP2P line;
    QCOMPARE(line.objectType, 1);
    QCOMPARE(line.m_strName, QStringLiteral("L"));
    QCOMPARE(line.sequenceNumber, -1);
    QCOMPARE(line.m_strSysUnit, QStringLiteral("mm"));
    QCOMPARE(line.m_nNumBits, 2);
    QCOMPARE(line.m_colorItem, QColor(Qt::red));
    QCOMPARE(line.m_colorText, QColor(Qt::red));
    QCOMPARE(line.m_nPenWidth, 1);
    QCOMPARE(line.m_nFontSize, 11);
    // GetScaleRate is m_fDisRate × m_fUnitRate: 1 before calibration, then 0.5 × 0.1 = 0.05. For
    // the "pix" unit it is 1 whatever the calibration.
    QCOMPARE(line.GetScaleRate(), 1.0f);
    QCOMPARE(line.GetDrawKind(), 1);
    line.m_fDisRate = 0.5f;
    line.m_strSysUnit = QStringLiteral("cm");
    line.m_fUnitRate = 0.1f;
    QCOMPARE(line.GetScaleRate(), 0.05f);
    line.m_strSysUnit = QStringLiteral("pix");
    QCOMPARE(line.GetScaleRate(), 1.0f);
}

void TestCLP2P::lengthInCalibratedUnits_data()
{
    QTest::addColumn<QPointF>("p0");
    QTest::addColumn<QPointF>("p1");
    QTest::addColumn<float>("disRate");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<int>("bits");
    QTest::addColumn<float>("pixels");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<float>("row");
    // (100,100)-(400,500) spans 300 by 400, which is 500 px. At 0.01 mm/px that is 5 mm, 5000 um
    // or 0.5 cm. In inches at 1 mm/px it is 500/25.4 ≈ 19.685.
    const QPointF a(100, 100), b(400, 500);
    QTest::newRow("mm at 0.01 mm/px") << a << b << 0.01f << "mm" << 2 << 500.0f << "5.00" << 5.0f;
    QTest::newRow("um at 0.01 mm/px") << a << b << 0.01f << "um" << 2 << 500.0f << "5000.00" << 5000.0f;
    QTest::newRow("cm, 3 decimals") << a << b << 0.01f << "cm" << 3 << 500.0f << "0.500" << 0.5f;
    QTest::newRow("pix ignores calibration") << a << b << 0.01f << "pix" << 0 << 500.0f << "500" << 500.0f;
    QTest::newRow("inch") << a << b << 1.0f << "inch" << 4 << 500.0f << "19.6850" << 19.685f;
    QTest::newRow("horizontal") << QPointF(10, 40) << QPointF(260, 40) << 1.0f << "mm" << 1 << 250.0f << "250.0"
                                << 250.0f;
    // The vertical row is 33 px at 2 per px, which gives 66.
    QTest::newRow("vertical") << QPointF(10, 40) << QPointF(10, 7) << 2.0f << "mm" << 2 << 33.0f << "66.00"
                              << 66.0f;
    // A calibration of 0 scales every length to 0; a repeated click gives a length of 0 before any
    // scaling.
    QTest::newRow("zero rate shows zero") << a << b << 0.0f << "mm" << 2 << 500.0f << "0.00" << 0.0f;
    QTest::newRow("two clicks on one place") << a << a << 1.0f << "mm" << 2 << 0.0f << "0.00" << 0.0f;
}

void TestCLP2P::lengthInCalibratedUnits()
{
    QFETCH(QPointF, p0);
    QFETCH(QPointF, p1);
    QFETCH(float, disRate);
    QFETCH(QString, unit);
    QFETCH(int, bits);
    QFETCH(float, pixels);
    QFETCH(QString, shown);
    QFETCH(float, row);
    auto line = makeLine(p0, p1);
    line->m_fDisRate = disRate;
    line->m_strSysUnit = unit;
    // The unit rate is taken from the shared table by the unit's own index, so name and rate
    // match.
    line->m_fUnitRate = g_fUnitRates[unitIndex(unit)];
    line->m_nNumBits = bits;
    line->sequenceNumber = 1;
    // Two clicks store three points; the third is the label anchor, a copy of the second click.
    QCOMPARE(line->m_vecPoints.size(), 3);
    QCOMPARE(line->m_vecPoints.at(2), p1); // the label anchor
    QCOMPARE(line->m_listValues.size(), 1);
    QVERIFY(std::fabs(line->m_listValues.first() - pixels) < 1e-3f);
    // Mode 3 prints the bare value, then the unit, then a line break.
    labelMode = 3;
    QCOMPARE(line->GetValueText(line->m_listValues.first() * line->GetScaleRate(), false),
             QStringLiteral("%1%2\n").arg(shown, unit));

    QList<float> rows;
    line->AppendDataRows(rows);
    // There are nine columns, and only the first, the length in the chosen unit, is filled.
    QCOMPARE(rows.size(), 9);
    // The tolerance grows with the value, so results like 5000 are compared relatively.
    QVERIFY(std::fabs(rows.at(0) - row) < 1e-3f * qMax(1.0f, row));
    for (int i = 1; i < 9; ++i)
        QCOMPARE(rows.at(i), 0.0f);
    QStringList names;
    line->AppendNameColumn(names);
    // The name column is m_strName followed by the sequence number.
    QCOMPARE(names, QStringList{QStringLiteral("L1")});
}

// 12.3456 shows as 12.35 and its half, 6.1728, as 6.17. Mode 0 prefixes the language name and
// number, mode 1 only the number, mode 2 only the keys L= and Half=, and mode 3 gives bare values.
// With both parts the text ends on the half without a line break; with one part it ends with a
// line break. Both keys off, or a mode outside 0 to 3, gives an empty string.
void TestCLP2P::labelInEveryMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("full");
    QTest::addColumn<bool>("half");
    QTest::addColumn<QString>("text");
    QTest::newRow("0 full") << 0 << true << false << "Line3:L=12.35mm\n";
    QTest::newRow("0 both") << 0 << true << true << "Line3:L=12.35mm\nHalf=6.17mm";
    QTest::newRow("0 half only") << 0 << false << true << "Line3:Half=6.17mm\n";
    QTest::newRow("1 both") << 1 << true << true << "3:L=12.35mm\nHalf=6.17mm";
    QTest::newRow("1 half only") << 1 << false << true << "3:Half=6.17mm\n";
    QTest::newRow("2 full") << 2 << true << false << "L=12.35mm\n";
    QTest::newRow("2 both") << 2 << true << true << "L=12.35mm\nHalf=6.17mm";
    QTest::newRow("3 both") << 3 << true << true << "12.35mm\n6.17mm";
    QTest::newRow("3 half only") << 3 << false << true << "6.17mm\n";
    QTest::newRow("keys off") << 0 << false << false << "";
    QTest::newRow("mode 4") << 4 << true << true << "";
    QTest::newRow("mode -1") << -1 << true << false << "";
}

void TestCLP2P::labelInEveryMode()
{
    QFETCH(int, mode);
    QFETCH(bool, full);
    QFETCH(bool, half);
    QFETCH(QString, text);
    writeLabelSettings(full, half);
    CLP2P line;
    // Language 1 supplies the name "Line" seen in the mode 0 rows.
    line.SetLanguage(1);
    line.sequenceNumber = 3;
    labelMode = mode;
    QCOMPARE(line.GetValueText(12.3456f, false), text);
    // IsCenterShown follows the half setting alone.
    QCOMPARE(line.IsCenterShown(), half);
}

void TestCLP2P::labelIsEmptyWithoutFacadeUnlessForced()
{
    CLP2P line;
    line.sequenceNumber = 2;
    // Without the facade, GetCurSequence reports −1 and the unforced label is empty.
    m_sys.reset();
    QCOMPARE(line.GetCurSequence(), -1);
    QCOMPARE(line.GetValueText(1.5f, false), QString());
    // The forced text uses the mode 0 form with the default name "L", since labelMode is 0 and no
    // language was set.
    QCOMPARE(line.GetValueText(1.5f, true), QStringLiteral("L2:L=1.50mm\n"));
    QCOMPARE(line.GetTextSize(QStringLiteral("x")), QSize(0, 0));
    // Not-a-number never reaches a label.
    QCOMPARE(line.GetValueText(std::nanf(""), true), QStringLiteral("L2:L=0.00mm\n"));
}

// A typed length moves the second end along the line's own direction from the first end.
// (100,100)-(400,500) has unit direction (0.6, 0.8), so 1000 px gives (700, 900) and 250 px gives
// (250, 300). A zero-length line has no direction and is laid level towards +x, so 20 px gives
// (120, 100). Tiny, negative, NaN and infinite lengths, and any index but 0, are refused and leave
// the line unchanged.
void TestCLP2P::typedLength_data()
{
    QTest::addColumn<QPointF>("p0");
    QTest::addColumn<QPointF>("p1");
    QTest::addColumn<int>("index");
    QTest::addColumn<float>("pixels");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QPointF>("newP1");
    const QPointF a(100, 100), b(400, 500);
    // 10 mm typed at 0.01 mm/px is 1000 px: the line doubles along itself.
    QTest::newRow("10 mm at 0.01") << a << b << 0 << 1000.0f << true << QPointF(700, 900);
    QTest::newRow("shorter") << a << b << 0 << 250.0f << true << QPointF(250, 300);
    QTest::newRow("zero length goes level") << a << a << 0 << 20.0f << true << QPointF(120, 100);
    QTest::newRow("too small") << a << b << 0 << 0.00005f << false << b;
    QTest::newRow("negative") << a << b << 0 << -5.0f << false << b;
    QTest::newRow("not a number") << a << b << 0 << std::nanf("") << false << b;
    QTest::newRow("infinite") << a << b << 0 << float(INFINITY) << false << b;
    QTest::newRow("other index") << a << b << 1 << 100.0f << false << b;
}

void TestCLP2P::typedLength()
{
    QFETCH(QPointF, p0);
    QFETCH(QPointF, p1);
    QFETCH(int, index);
    QFETCH(float, pixels);
    QFETCH(bool, accepted);
    QFETCH(QPointF, newP1);
    auto line = makeLine(p0, p1);
    QCOMPARE(line->ChangeObjValAtIndex(index, pixels), accepted);
    QCOMPARE(line->m_vecPoints.at(0), p0);
    QCOMPARE(line->m_vecPoints.at(1), newP1);
    QCOMPARE(line->m_vecPoints.at(2), p1); // the anchor stays
    if (accepted)
        QVERIFY(std::fabs(line->m_listValues.first() - pixels) < 1e-2f);

    // A line with a single click has no length to change.
    CLP2P incomplete;
    incomplete.AddPoint(p0);
    QVERIFY(!incomplete.ChangeObjValAtIndex(0, 10.0f));
}

// The first-end row is 3 px off each axis, and the body row is 7 px off the line. The label box
// sits at the anchor (400, 980). (100, 972) is 8 px above the first end and counts as the body,
// not as that end's handle.
void TestCLP2P::hitTests_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("index");
    // Line from world (100, 100) to (400, 100): widget row 980.
    QTest::newRow("first end") << QPoint(103, 983) << 1 << 0;
    QTest::newRow("second end") << QPoint(398, 980) << 1 << 1;
    QTest::newRow("body") << QPoint(250, 987) << 3 << -1;
    QTest::newRow("label box") << QPoint(430, 990) << 2 << 2;
    QTest::newRow("empty ground") << QPoint(250, 900) << 0 << -1;
    QTest::newRow("just off the handle") << QPoint(100, 972) << 3 << -1;
}

void TestCLP2P::hitTests()
{
    QFETCH(QPoint, at);
    QFETCH(int, kind);
    QFETCH(int, index);
    auto line = makeLine(QPointF(100, 100), QPointF(400, 100));
    line->sequenceNumber = 1;
    const ShapeHit hit = line->HitTest(at);
    QCOMPARE(hit.kind, kind);
    if (kind != 0) // a miss carries whatever the label test left; the store reports -1
        QCOMPARE(hit.index, index);
    // The anchor is never a handle.
    int handle = 5;
    // At (400, 980) the second end and the anchor coincide, yet HitTestPoint reports a handle and
    // overwrites the index with 1, the second end.
    QCOMPARE(line->HitTestPoint(QPoint(400, 980), handle), 1);
    QCOMPARE(handle, 1);
    QVERIFY(!line->IsMovablePoint(2));
    QVERIFY(line->IsMovablePoint(1));
}

void TestCLP2P::dragsNeedACompleteShape()
{
    CLP2P open;
    open.AddPoint(QPointF(10, 10));
    // A one-click line refuses all three kinds of move and keeps its point.
    QVERIFY(!open.MovePoint(QPointF(50, 50), 0));
    QVERIFY(!open.MoveBy(QPointF(0, 0), QPointF(5, 5)));
    QVERIFY(!open.MovePointBy(QPointF(5, 5), QPointF(0, 0), 0));
    QCOMPARE(open.m_vecPoints.first(), QPointF(10, 10));

    auto line = makeLine(QPointF(100, 100), QPointF(400, 500));
    // Moving the first end to (100, 500) makes the line level, and its length is recomputed as 400
    // − 100 = 300.
    QVERIFY(line->MovePoint(QPointF(100, 500), 0));
    QCOMPARE(line->m_listValues.first(), 300.0f);
    QVERIFY(!line->MovePoint(QPointF(1, 1), 3));
    // MoveBy shifts every point, the anchor included, by the difference (10, −20), so the length
    // stays 300.
    QVERIFY(line->MoveBy(QPointF(0, 0), QPointF(10, -20)));
    QCOMPARE(line->m_vecPoints, (QVector<QPointF>{{110, 480}, {410, 480}, {410, 480}}));
    QCOMPARE(line->m_listValues.first(), 300.0f);
    // MovePointBy on index 2 moves only the anchor, by (50, 50); the second end stays at (410,
    // 480).
    QVERIFY(line->MovePointBy(QPointF(50, 50), QPointF(0, 0), 2));
    QCOMPARE(line->m_vecPoints.at(2), QPointF(460, 530));
    QCOMPARE(line->m_vecPoints.at(1), QPointF(410, 480));
}

// A finished line gives four rectangles: the segment, a 60×60 box centred on each end, and the
// label box fitted at the second end. For example, (70, 950, 60, 60) is centred on (100, 980).
void TestCLP2P::repaintRectanglesCoverLineHandlesAndLabel()
{
    auto line = makeLine(QPointF(100, 100), QPointF(400, 100));
    line->sequenceNumber = 1;
    QList<QRect> rects;
    line->GetObjectRects(rects);
    const QPoint a(100, 980), b(400, 980);
    QCOMPARE(rects.size(), 4);
    QCOMPARE(rects.at(0), segmentRect(a, b));
    QCOMPARE(rects.at(1), QRect(70, 950, 60, 60));
    QCOMPARE(rects.at(2), QRect(370, 950, 60, 60));
    const QString label = line->GetValueText(300.0f, false);
    QCOMPARE(rects.at(3), fitRectInView(b, m_sys->MeasureTextSize(label, m_sys->m_nFontSize)));

    // While drawing, the rubber band's dashed perpendiculars are repainted too.
    CLP2P drawing;
    drawing.AddPoint(QPointF(100, 100));
    drawing.MoveCursorPoint(QPointF(300, 100));
    rects.clear();
    drawing.GetCreatingRects(rects);
    QVERIFY(rects.size() >= 6);
    bool coversPerpendicular = false;
    for (const QRect& r : qAsConst(rects))
        coversPerpendicular = coversPerpendicular || r.contains(QPoint(100, 400));
    QVERIFY(coversPerpendicular);
}

void TestCLP2P::labelBoxFollowsEverySetting()
{
    auto line = makeLine(QPointF(100, 100), QPointF(400, 100));
    line->sequenceNumber = 1;
    // check rebuilds the expected box from the current text and facade font size. It then probes
    // the box edge: its bottom-right corner counts as a label hit, one pixel beyond it does not.
    auto check = [&](const char* step) {
        QList<QRect> rects;
        line->GetObjectRects(rects);
        const QString text = line->GetValueText(line->m_listValues.first() * line->GetScaleRate(), false);
        const QRect expected = fitRectInView(QPoint(400, 980), m_sys->MeasureTextSize(text, m_sys->m_nFontSize));
        QVERIFY2(rects.last() == expected, step);
        int index = -1;
        QCOMPARE(line->HitTestLabel(expected.bottomRight(), index), 2);
        QCOMPARE(line->HitTestLabel(expected.bottomRight() + QPoint(1, 1), index), 0);
    };
    check("start");
    labelMode = 3;
    check("label mode");
    line->m_strSysUnit = QStringLiteral("inch");
    line->m_fUnitRate = 0.03937f;
    check("unit");
    line->m_nNumBits = 4;
    check("decimals");
    line->m_fDisRate = 123.0f;
    check("calibration");
    labelMode = 0;
    line->SetLanguage(0);
    check("name");
    // In mode 0 a four-digit number lengthens the label's prefix.
    line->sequenceNumber = 9999;
    check("number");
    writeLabelSettings(true, true);
    check("label settings");
    m_sys->SetLabelFontSize(40);
    check("font size");
    // The value is changed directly, without CalcValues, so the box must come from m_listValues at
    // the time of the query.
    line->m_listValues[0] = 7.0f;
    check("value");
}

// Sub-mode 0 is the plain line, 1 is MD and any other value is MW. Language 0 and 1 give the
// simplified Chinese and English names, and any other value the traditional form.
void TestCLP2P::namesBySubModeAndLanguage_data()
{
    QTest::addColumn<int>("subMode");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("name");
    QTest::newRow("line zh-CN") << 0 << 0 << QString::fromUtf8("直线");
    QTest::newRow("line en") << 0 << 1 << "Line";
    QTest::newRow("line zh-TW") << 0 << 2 << QString::fromUtf8("直線");
    QTest::newRow("MD en") << 1 << 1 << "MD";
    QTest::newRow("MD zh-CN") << 1 << 0 << QString::fromUtf8("熔深");
    QTest::newRow("MW zh-TW") << 2 << 2 << QString::fromUtf8("熔寬");
    QTest::newRow("other sub-mode is MW") << 7 << 1 << "MW";
    QTest::newRow("other language is zh-TW") << 0 << 9 << QString::fromUtf8("直線");
}

void TestCLP2P::namesBySubModeAndLanguage()
{
    QFETCH(int, subMode);
    QFETCH(int, language);
    QFETCH(QString, name);
    CLP2P line;
    line.subMode = subMode;
    line.SetLanguage(language);
    QCOMPARE(line.m_strName, name);
    // SetLanguage keeps the number it was given even when it falls back, as with 9.
    QCOMPARE(line.m_nLanguage, language);
}

void TestCLP2P::keyPointsAreTopDown()
{
    // Key points are the two ends in overlay rows (1080 − y), so (100,100) becomes (100, 980) and
    // (400,500) becomes (400, 580). The anchor is left out and the second list stays empty.
    auto line = makeLine(QPointF(100, 100), QPointF(400, 500));
    QList<QPointF> points, more;
    line->GetKeyPoints(points, more);
    QCOMPARE(points, (QList<QPointF>{{100, 980}, {400, 580}}));
    QVERIFY(more.isEmpty());
}

// Assignment copies points, values and sequence number but leaves the target's group id at 5.
// Self-assignment must not empty the points. ClearObject drops the points and resets the sequence
// to −1 but keeps the name.
void TestCLP2P::copyKeepsGroupAndSelfCopyChangesNothing()
{
    auto line = makeLine(QPointF(1, 2), QPointF(30, 40));
    line->sequenceNumber = 7;
    line->m_nGroupId = 0;
    CLP2P copy;
    copy.m_nGroupId = 5;
    copy = *line;
    QCOMPARE(copy.m_vecPoints, line->m_vecPoints);
    QCOMPARE(copy.m_listValues, line->m_listValues);
    QCOMPARE(copy.sequenceNumber, 7);
    QCOMPARE(copy.m_nGroupId, 5);
    CLP2P& self = copy;
    copy = self;
    QCOMPARE(copy.m_vecPoints.size(), 3);
    copy.ClearObject();
    QVERIFY(copy.m_vecPoints.isEmpty());
    QCOMPARE(copy.sequenceNumber, -1);
    QCOMPARE(copy.m_strName, line->m_strName);
}

void TestCLP2P::paintsLineAndLabelInTheirColours()
{
    auto line = makeLine(QPointF(100, 540), QPointF(600, 540));
    line->sequenceNumber = 1;
    line->m_colorText = Qt::blue;
    // World y 540 maps to overlay row 1080 − 540 = 540, so the line lands on image row 540.
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::red, 1));
    QFont font(g_strLabelFontFamily);
    font.setPixelSize(22);
    painter.setFont(font);
    // The painter is given a red pen and the label font first; the line must come out pure red at
    // (300, 540) and the label in the text colour.
    line->DrawAllObject(&painter, true);
    painter.end();
    QCOMPARE(QColor(image.pixel(300, 540)).red(), 255);
    const QRect box = fitRectInView(QPoint(600, 540), line->UpdateLabelSize(line->GetValueText(500.0f, false)));
    bool blue = false;
    for (int y = box.top(); y <= box.bottom() && !blue; ++y) {
        for (int x = box.left(); x <= box.right() && !blue; ++x) {
            const QRgb px = image.pixel(x, y);
            // On a transparent premultiplied image, any pixel with some alpha, some blue and no
            // red counts, so anti-aliased text edges still match.
            blue = qAlpha(px) > 0 && qBlue(px) > 0 && qRed(px) == 0;
        }
    }
    QVERIFY(blue);
}

QTEST_MAIN(TestCLP2P)
#include "tst_clp2p.moc"
