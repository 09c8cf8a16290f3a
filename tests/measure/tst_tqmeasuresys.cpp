/*
 * Tests the measuring facade TQMeasureSys end to end: modes, drawing with clicks, calibration and
 * scale records, style setters and their ranges, data-table rows and text, hit testing and
 * dragging, painting, and the global registry of facades. Each test gets a fresh facade from
 * init(), with the scale INI file inside a throwaway data folder and the image and view both
 * 1920×1080. Shapes are made by choosing a type on m_objContainer and then calling OnLeftClick;
 * calibration goes through BeginCalibration followed by AddScale. Most checks read the facade's
 * public fields and container state directly, not only its return values.
 */
#include "CLP2P.h"
#include "MeasureGeometry.h"
#include "MeasureModule.h"
#include "TQMeasureSys.h"
#include "TestDataFolder.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// Records what the facade asks of the cross lines.
class RecordingCrossLines : public NoCrossLines
{
public:
    bool SetDatumSpacing(int spacing, bool horizontal) override
    {
        lastSpacing = spacing;
        lastHorizontal = horizontal;
        return true;
    }
    int lastSpacing = -1;
    bool lastHorizontal = false;
};

// A shape of several items followed by their minimum, maximum and average.
class MultiItemShape : public CLP2P
{
public:
    MultiItemShape() { objectType = TypeMulP2L; }
};

} // namespace

class TestTQMeasureSys : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void newFacadeDefaults();
    void modesResetTheStores();
    void measureModeDrawsAndReportsCompletion();
    void calibrateModeFeedsTheCalibrationTool();
    void leftClickInModeNoneOnlyClearsSelection();
    void styleSettersAcceptOnlyTheirRanges_data();
    void styleSettersAcceptOnlyTheirRanges();
    void numBitsOutOfRangeStillRecomputes();
    void datumDistanceInPixels_data();
    void datumDistanceInPixels();
    void scaleManagement();
    void selectingACalibrationRelabelsEveryShape();
    void typedValuesAtZeroRateAreRefused_data();
    void typedValuesAtZeroRateAreRefused();
    void dataRowTextsWithMinMaxAvg();
    void measureTextSize();
    void hitTestSelectAndDrag();
    void paintDrawsShapesAndTheCalibrationTool();
    void registryFollowsTheFacade();

private:
    std::unique_ptr<TestDataFolder> m_folder;
    std::unique_ptr<TQMeasureSys> m_sys;
};

// The scale INI path points into the fresh data folder so that scales added by a test land there.
// The facade is built only after that path is set, and image and view share one size so world and
// widget sizes match.
void TestTQMeasureSys::init()
{
    m_folder = std::make_unique<TestDataFolder>();
    reloadMeasureLabelSettings();
    g_strScaleIniName = m_folder->file(QStringLiteral("INI/SCALE_INFO.ini"));
    m_sys = std::make_unique<TQMeasureSys>();
    m_sys->m_bActive = true;
    setMeasureImageSize(1920, 1080);
    setMeasureViewSize(1920, 1080);
    labelMode = 0;
}

// The facade is destroyed first, while the INI path still points into the folder. The global path
// is then restored, and the folder is removed last.
void TestTQMeasureSys::cleanup()
{
    m_sys.reset();
    g_strScaleIniName = QStringLiteral("SCALE_INFO.ini");
    m_folder.reset();
}

// A new facade starts in mode 0 in millimetres with two decimals, a rate of 1, fonts of 22, pen 1
// and red items. It registers itself as g_pLabelMeasureSys and leaves g_pRepaintWidget null.
void TestTQMeasureSys::newFacadeDefaults()
{
    QCOMPARE(m_sys->m_nMode, 0);
    QCOMPARE(m_sys->m_strSysUnit, QStringLiteral("mm"));
    QCOMPARE(m_sys->m_nNumBits, 2);
    QCOMPARE(m_sys->GetScaleRate(), 1.0f);
    QCOMPARE(m_sys->m_nFontSize, 22);
    QCOMPARE(m_sys->m_nTextFontSize, 22);
    QCOMPARE(m_sys->m_nPenWidth, 1);
    QCOMPARE(m_sys->m_colorItem, QColor(Qt::red));
    QVERIFY(m_sys->m_bShowCrossLines);
    QVERIFY(m_sys->IsIdle());
    QVERIFY(!m_sys->IsDrawing());
    QCOMPARE(g_pLabelMeasureSys, static_cast<MeasureSysServices*>(m_sys.get()));
    QVERIFY(!g_pRepaintWidget);
}

// Calling SetMode with the current mode still resets the container, dropping a half-drawn line and
// the chosen shape type. ChangeMode with the same mode leaves everything alone, and only a
// different mode stops the drawing.
void TestTQMeasureSys::modesResetTheStores()
{
    CCLObjectContainer& store = m_sys->m_objContainer;
    m_sys->SetMode(1);
    store.SetCurObjType(TypeP2P);
    m_sys->OnLeftClick(QPointF(10, 10));
    QVERIFY(m_sys->IsDrawing());
    m_sys->SetMode(1); // again: the half line is dropped and the tool too
    QVERIFY(!m_sys->IsDrawing());
    QCOMPARE(store.m_nCurType, 0);
    QVERIFY(!store.m_pCurObj);

    store.SetCurObjType(TypeP2P);
    m_sys->OnLeftClick(QPointF(10, 10));
    m_sys->ChangeMode(1); // same mode: nothing is reset
    QVERIFY(m_sys->IsDrawing());
    m_sys->ChangeMode(2);
    QVERIFY(!store.IsCurObjDrawing());
    QCOMPARE(m_sys->m_nMode, 2);
}

// In mode 1 the facade is idle until a shape type is chosen. A two-point length completes on its
// second click and is then stored. A third click starts a new length with one point, which
// EndDrawing drops instead of storing.
void TestTQMeasureSys::measureModeDrawsAndReportsCompletion()
{
    m_sys->SetMode(1);
    QVERIFY(m_sys->IsIdle());
    m_sys->m_objContainer.SetCurObjType(TypeP2P);
    QVERIFY(!m_sys->IsIdle());
    m_sys->OnLeftClick(QPointF(100, 100));
    QVERIFY(!m_sys->HasEnoughPoints());
    m_sys->OnMouseMove(QPointF(200, 100));
    QCOMPARE(m_sys->m_objContainer.m_pCurObj->m_ptCursor, QPointF(200, 100));
    QVERIFY(!m_sys->IsJustCompleted());
    m_sys->OnLeftClick(QPointF(300, 100));
    QVERIFY(m_sys->IsJustCompleted());
    QCOMPARE(m_sys->m_objContainer.m_listAllObj.size(), 1);
    m_sys->OnLeftClick(QPointF(100, 300));
    m_sys->EndDrawing(); // a half line cannot finish early
    QCOMPARE(m_sys->m_objContainer.m_listAllObj.size(), 1);
    QVERIFY(!m_sys->IsDrawing());
}

// BeginCalibration switches to mode 2, clears the shape type and arms the calibration tool. The
// tool keeps its cursor in widget coordinates, hence the worldToWidget comparison. In the added
// scale, 20 mm over 200 px is 0.1 mm/px, and because the system unit becomes cm the rate reads
// 0.01.
void TestTQMeasureSys::calibrateModeFeedsTheCalibrationTool()
{
    m_sys->SetMode(1);
    m_sys->m_objContainer.SetCurObjType(TypeP2P);
    m_sys->BeginCalibration();
    QCOMPARE(m_sys->m_nMode, 2);
    QCOMPARE(m_sys->m_objContainer.m_nCurType, 0);
    QVERIFY(m_sys->IsDrawing());
    QVERIFY(!m_sys->IsIdle());
    m_sys->OnLeftClick(QPointF(100, 500));
    m_sys->OnMouseMove(QPointF(200, 500));
    QCOMPARE(m_sys->m_scaleContainer.m_ptCursor, worldToWidget(QPointF(200, 500)));
    m_sys->OnLeftClick(QPointF(300, 500));
    QVERIFY(m_sys->IsJustCompleted());
    // 2 cm typed for 200 px: 20 mm.
    QVERIFY(m_sys->AddScale(QStringLiteral("ref"), QStringLiteral("cm"), 2, 2.0f));
    const ScaleRecord* record = m_sys->m_scaleContainer.FindScale(QStringLiteral("ref"));
    QVERIFY(record);
    QCOMPARE(record->m_fValue, 20.0f);
    QCOMPARE(m_sys->m_strSysUnit, QStringLiteral("cm"));
    QVERIFY(std::fabs(m_sys->GetScaleRate() - 0.01f) < 1e-7f);

    // A second BeginCalibration in mode 2 keeps the tool armed without a reset.
    m_sys->BeginCalibration();
    m_sys->SetCalibrationShape(2);
    m_sys->OnLeftClick(QPointF(100, 100));
    m_sys->BeginCalibration();
    // The calibration shape set before the second BeginCalibration survives it.
    QCOMPARE(m_sys->m_scaleContainer.m_nScaleMode, 2);
    m_sys->EndDrawing();
    QVERIFY(!m_sys->IsDrawing());
    // An unknown unit makes AddScale fail.
    QVERIFY(!m_sys->AddScale(QStringLiteral("bad unit"), QStringLiteral("yard"), 2, 1.0f));
}

// In mode 0 a click returns 0 and only clears the selection; the stored line stays and nothing
// starts drawing.
void TestTQMeasureSys::leftClickInModeNoneOnlyClearsSelection()
{
    m_sys->SetMode(1);
    m_sys->m_objContainer.SetCurObjType(TypeP2P);
    m_sys->OnLeftClick(QPointF(100, 100));
    m_sys->OnLeftClick(QPointF(300, 100));
    CCLBaseObject* line = m_sys->m_objContainer.m_listAllObj.first();
    m_sys->SetMode(0);
    m_sys->m_objContainer.SelectObj(line);
    QCOMPARE(m_sys->OnLeftClick(QPointF(500, 500)), 0);
    QVERIFY(!m_sys->m_objContainer.m_pSelObj);
    QCOMPARE(m_sys->m_objContainer.m_listAllObj.size(), 1);
    QVERIFY(!m_sys->IsDrawing());
}

// Boundary rows: label font 11–40, text font refused at 41 and accepted at 30, pen width 1–20. A
// refused value leaves the default of 22 or 1.
void TestTQMeasureSys::styleSettersAcceptOnlyTheirRanges_data()
{
    QTest::addColumn<QString>("setter");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("font 10") << "font" << 10 << false;
    QTest::newRow("font 11") << "font" << 11 << true;
    QTest::newRow("font 40") << "font" << 40 << true;
    QTest::newRow("font 41") << "font" << 41 << false;
    QTest::newRow("text font 41") << "text" << 41 << false;
    QTest::newRow("text font 30") << "text" << 30 << true;
    QTest::newRow("pen 0") << "pen" << 0 << false;
    QTest::newRow("pen 20") << "pen" << 20 << true;
    QTest::newRow("pen 21") << "pen" << 21 << false;
}

void TestTQMeasureSys::styleSettersAcceptOnlyTheirRanges()
{
    QFETCH(QString, setter);
    QFETCH(int, value);
    QFETCH(bool, accepted);
    if (setter == QLatin1String("font")) {
        m_sys->SetLabelFontSize(value);
        QCOMPARE(m_sys->m_nFontSize, accepted ? value : 22);
    } else if (setter == QLatin1String("text")) {
        m_sys->SetTextFontSize(value);
        QCOMPARE(m_sys->m_nTextFontSize, accepted ? value : 22);
    } else {
        m_sys->SetPenSize(value);
        QCOMPARE(m_sys->m_nPenWidth, accepted ? value : 1);
        // An accepted pen width is also pushed into the TypeP2P prototype.
        QCOMPARE(m_sys->m_objContainer.Prototype(TypeP2P)->m_nPenWidth, accepted ? value : 1);
    }

    // Colours: only the table, and only a change.
    m_sys->SetItemColor(Qt::darkRed);
    QCOMPARE(m_sys->m_colorItem, QColor(Qt::red));
    m_sys->SetItemColor(Qt::green);
    QCOMPARE(m_sys->m_objContainer.Prototype(TypeP2P)->m_colorItem, QColor(Qt::green));
    QCOMPARE(m_sys->m_objContainer.Prototype(TypeText)->m_colorItem, QColor(Qt::red));
    m_sys->SetLabelColor(Qt::white);
    QVERIFY(!m_sys->m_colorLabel.isValid());
    m_sys->SetLabelColor(Qt::blue);
    QCOMPARE(m_sys->m_objContainer.Prototype(TypeP2P)->m_colorText, QColor(Qt::blue));
    m_sys->SetTextMarkColor(Qt::black);
    QCOMPARE(m_sys->m_objContainer.Prototype(TypeText)->m_colorItem, QColor(Qt::black));
}

// A precision of 5 is refused and 2 kept; 0 is accepted and copied into the prototypes. An overlay
// widget is installed for this test.
void TestTQMeasureSys::numBitsOutOfRangeStillRecomputes()
{
    QWidget overlay;
    overlay.resize(200, 100);
    setOverlayWidget(&overlay);
    m_sys->SetNumBits(5);
    QCOMPARE(m_sys->m_nNumBits, 2);
    m_sys->SetNumBits(0);
    QCOMPARE(m_sys->m_nNumBits, 0);
    QCOMPARE(m_sys->m_objContainer.Prototype(TypeP2P)->m_nNumBits, 0);
    // The overlay lives on this stack frame, so g_pRepaintWidget is cleared before it goes away;
    // newFacadeDefaults expects it null.
    g_pRepaintWidget = nullptr;
}

// Spacing is the typed distance converted to pixels. 1 cm is 10 mm, and 10 / 0.02 gives 500 px;
// pix is taken as is and rounded, so 12.4 gives 12. Negative values, values that round to 0 px and
// a zero rate are refused, and the layer is never called.
void TestTQMeasureSys::datumDistanceInPixels_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<float>("disRate");
    QTest::addColumn<float>("distance");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("spacing");
    QTest::newRow("cm at 0.02 mm/px") << "cm" << 0.02f << 1.0f << true << 500;
    QTest::newRow("pix") << "pix" << 0.02f << 12.4f << true << 12;
    QTest::newRow("negative") << "mm" << 1.0f << -1.0f << false << -1;
    QTest::newRow("rounds to zero") << "mm" << 1.0f << 0.4f << false << -1;
    QTest::newRow("zero rate") << "mm" << 0.0f << 5.0f << false << -1;
}

void TestTQMeasureSys::datumDistanceInPixels()
{
    QFETCH(QString, unit);
    QFETCH(float, disRate);
    QFETCH(float, distance);
    QFETCH(bool, accepted);
    QFETCH(int, spacing);
    auto lines = std::make_unique<RecordingCrossLines>();
    RecordingCrossLines* recorder = lines.get();
    m_sys->SetCrossLineLayer(std::move(lines));
    m_sys->setScalePara_slot(unit, disRate, 2);
    QCOMPARE(m_sys->SetDatumDistance(distance, true), accepted);
    QCOMPARE(recorder->lastSpacing, spacing);
}

// The default scale cannot be deleted, an empty name is refused, and a new facade lists one scale.
void TestTQMeasureSys::scaleManagement()
{
    QVERIFY(!m_sys->DeleteScale(QStringLiteral("default")));
    QVERIFY(!m_sys->DeleteScale(QString()));
    QStringList names;
    QCOMPARE(m_sys->GetScaleNames(names), 1);

    m_sys->BeginCalibration();
    m_sys->OnLeftClick(QPointF(0, 100));
    // The calibration line spans 250 px.
    m_sys->OnLeftClick(QPointF(250, 100));
    // 5 cm is stored as 50 mm.
    QVERIFY(m_sys->AddScale(QStringLiteral("five"), QStringLiteral("cm"), 1, 5.0f));
    int bits = -1;
    QString unit;
    float value = 0, distance = 0, ratio = 0;
    QVERIFY(m_sys->GetScaleRecord(QStringLiteral("five"), bits, unit, value, distance, ratio));
    QCOMPARE(bits, 1);
    QCOMPARE(unit, QStringLiteral("cm"));
    QCOMPARE(value, 50.0f);
    QCOMPARE(distance, 250.0f);
    // Ratio is value over distance: 50 mm / 250 px = 0.2 mm/px. The record keeps the typed unit
    // and precision.
    QCOMPARE(ratio, 0.2f);
    QVERIFY(!m_sys->GetScaleRecord(QStringLiteral("none"), bits, unit, value, distance, ratio));
    QCOMPARE(m_sys->GetLastScaleName(), QStringLiteral("five"));

    // Selecting default brings back mm; an unknown name keeps the current scale. Deleting the
    // added scale leaves one name.
    m_sys->SelectScale(QStringLiteral("default"));
    QCOMPARE(m_sys->m_strSysUnit, QStringLiteral("mm"));
    m_sys->SelectScale(QStringLiteral("missing"));
    QCOMPARE(m_sys->m_scaleContainer.m_strCurScaleName, QStringLiteral("default"));
    QVERIFY(m_sys->DeleteScale(QStringLiteral("five")));
    names.clear();
    QCOMPARE(m_sys->GetScaleNames(names), 1);
}

// The (100,100)–(400,500) line is 500 px long, from 300 and 400 by Pythagoras, and reads 500 at
// the default rate of 1.
void TestTQMeasureSys::selectingACalibrationRelabelsEveryShape()
{
    m_sys->SetMode(1);
    m_sys->m_objContainer.SetCurObjType(TypeP2P);
    m_sys->OnLeftClick(QPointF(100, 100));
    m_sys->OnLeftClick(QPointF(400, 500));
    CCLBaseObject* line = m_sys->m_objContainer.m_listAllObj.first();
    QCOMPARE(line->m_listValues.first() * line->GetScaleRate(), 500.0f);

    m_sys->BeginCalibration();
    m_sys->OnLeftClick(QPointF(0, 700));
    m_sys->OnLeftClick(QPointF(100, 700));
    // With 100 px per 1 mm the rate is 0.01 mm/px. Every stored shape is relabelled, so the line
    // reads 5 mm, and switching to um gives 5000, shown with two decimals in the data rows. pix
    // forces a rate of 1, and selecting the scale again brings back mm.
    QVERIFY(m_sys->AddScale(QStringLiteral("fine"), QStringLiteral("mm"), 2, 1.0f)); // 0.01 mm/px
    QVERIFY(std::fabs(line->m_listValues.first() * line->GetScaleRate() - 5.0f) < 1e-4f);
    m_sys->SetSysUnit(QStringLiteral("um"));
    QVERIFY(std::fabs(line->m_listValues.first() * line->GetScaleRate() - 5000.0f) < 1e-2f);
    int first = 0, last = 0;
    QStringList names, values;
    m_sys->GetDataRows(0, nullptr, first, last, names, values);
    QCOMPARE(values.first(), QStringLiteral("5000.00"));
    m_sys->SetSysUnit(QStringLiteral("pix"));
    QCOMPARE(line->GetScaleRate(), 1.0f);
    m_sys->SelectScale(QStringLiteral("fine"));
    QCOMPARE(line->m_strSysUnit, QStringLiteral("mm"));
}

// Typed value over rate gives pixels, so 10 mm / 0.01 is 1000 px; pix ignores the rate. A zero
// rate, NaN, and 1e30 / 1e-30, which overflows float, are refused.
void TestTQMeasureSys::typedValuesAtZeroRateAreRefused_data()
{
    QTest::addColumn<float>("disRate");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<double>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<float>("pixels");
    QTest::newRow("10 mm at 0.01") << 0.01f << "mm" << 10.0 << true << 1000.0f;
    QTest::newRow("pix") << 0.0f << "pix" << 42.0 << true << 42.0f;
    QTest::newRow("zero rate") << 0.0f << "mm" << 10.0 << false << 0.0f;
    QTest::newRow("not a number") << 1.0f << "mm" << std::nan("") << false << 0.0f;
    QTest::newRow("too large") << 1e-30f << "mm" << 1e30 << false << 0.0f;
}

void TestTQMeasureSys::typedValuesAtZeroRateAreRefused()
{
    QFETCH(float, disRate);
    QFETCH(QString, unit);
    QFETCH(double, typed);
    QFETCH(bool, accepted);
    QFETCH(float, pixels);
    m_sys->setScalePara_slot(unit, disRate, 2);
    float got = 0.0f;
    QCOMPARE(m_sys->DisplayToPixels(typed, got), accepted);
    if (accepted) {
        QVERIFY(std::fabs(got - pixels) < 1e-2f);
        // And the data table path: row 0, length column.
        m_sys->SetMode(1);
        m_sys->m_objContainer.SetCurObjType(TypeP2P);
        m_sys->OnLeftClick(QPointF(100, 100));
        m_sys->OnLeftClick(QPointF(400, 500));
        m_sys->SetObjectValue(0, 0, KindLength, got);
        CCLBaseObject* line = m_sys->GetObjectByRow(0, 0);
        QVERIFY(line);
        QVERIFY(std::fabs(line->m_listValues.first() - pixels) < 1e-2f);
    }
}

// The line from (0,0) to (0,10) is 10 long. The multi-item shape holds three items followed by min
// 1, max 3 and average 2.
void TestTQMeasureSys::dataRowTextsWithMinMaxAvg()
{
    // A length, then a three-item shape (three rows plus min, max and average).
    m_sys->SetMode(1);
    m_sys->m_objContainer.SetCurObjType(TypeP2P);
    m_sys->OnLeftClick(QPointF(0, 0));
    m_sys->OnLeftClick(QPointF(0, 10));
    MultiItemShape multi;
    multi.AddPoint(QPointF(1, 1));
    multi.AddPoint(QPointF(2, 2));
    multi.m_listValues = {1, 2, 3, 1, 3, 2};
    m_sys->m_objContainer.AddNewObj(&multi);
    CCLBaseObject* stored = m_sys->m_objContainer.m_listAllObj.last();
    // The values are set on the container's stored copy too, since the rows are read from that
    // shape.
    stored->m_listValues = {1, 2, 3, 1, 3, 2};

    int first = -5, last = -5;
    QStringList names, values;
    // Passing no shape gives every row: the line, three items, then Min, Max and Avg, so rows 0–6.
    // That makes 7 names and 9 texts per row, 63 in all. Index 27 is the third item and 36 is Min.
    m_sys->GetDataRows(0, nullptr, first, last, names, values);
    QCOMPARE(first, 0);
    QCOMPARE(last, 6);
    QCOMPARE(names.size(), 7);
    QCOMPARE(values.size(), 63);
    QCOMPARE(values.at(0), QStringLiteral("10.00"));
    QCOMPARE(values.at(1), QStringLiteral("0.00"));
    QVERIFY(!values.at(9 * 3).endsWith(QLatin1String("Min")));
    QVERIFY(values.at(9 * 4).endsWith(QLatin1String("Min")));
    QVERIFY(values.at(9 * 5).endsWith(QLatin1String("Max")));
    QVERIFY(values.at(9 * 6).endsWith(QLatin1String("Avg")));

    names.clear();
    values.clear();
    // Starting from the stored shape gives rows 1–6, that is 54 texts, with Min at relative row 3
    // and Avg at 5. Its name is its m_strName followed by its sequence number.
    m_sys->GetDataRows(0, stored, first, last, names, values);
    QCOMPARE(first, 1);
    QCOMPARE(last, 6);
    QCOMPARE(values.size(), 54);
    QVERIFY(values.at(9 * 3).endsWith(QLatin1String("Min")));
    QVERIFY(values.at(9 * 5).endsWith(QLatin1String("Avg")));
    QCOMPARE(names.first(), stored->m_strName + QString::number(stored->sequenceNumber));
}

// A single line is its advance plus 35 wide and its height plus 3 high. Two lines are the widest
// advance plus 25 wide and twice the height plus 6 high.
void TestTQMeasureSys::measureTextSize()
{
    QFont font(g_strLabelFontFamily);
    font.setPixelSize(22);
    const QFontMetrics fm(font);
    QCOMPARE(m_sys->MeasureTextSize(QStringLiteral("12.5mm"), 22),
             QSize(fm.horizontalAdvance(QStringLiteral("12.5mm")) + 35, fm.height() + 3));
    const QSize two = m_sys->MeasureTextSize(QStringLiteral("W\ni"), 22);
    QCOMPARE(two.height(), 2 * fm.height() + 6);
    QCOMPARE(two.width(), qMax(fm.horizontalAdvance(QLatin1Char('W')), fm.horizontalAdvance(QLatin1Char('i'))) + 25);
    // Out-of-range sizes use the label font size.
    QCOMPARE(m_sys->MeasureTextSize(QStringLiteral("x"), 5), m_sys->MeasureTextSize(QStringLiteral("x"), 22));
    QCOMPARE(m_sys->LabelTextSize(QStringLiteral("x")), m_sys->MeasureTextSize(QStringLiteral("x"), 22));
}

// After drawing, the type is reset to 0 so that clicks no longer draw.
void TestTQMeasureSys::hitTestSelectAndDrag()
{
    m_sys->SetMode(1);
    m_sys->m_objContainer.SetCurObjType(TypeP2P);
    m_sys->OnLeftClick(QPointF(100, 100));
    m_sys->OnLeftClick(QPointF(400, 100));
    m_sys->m_objContainer.SetCurObjType(0);
    CCLBaseObject* line = m_sys->m_objContainer.m_listAllObj.first();

    // kind 3 is a hit on the body. Dragging it by (10,10) moves both points, so the end point
    // becomes (410,110).
    MeasureHit hit = m_sys->HitTest(worldToWidget(QPointF(250, 100)));
    QCOMPARE(hit.kind, 3);
    QCOMPARE(hit.shape, line);
    m_sys->SelectHit(hit);
    QCOMPARE(m_sys->m_objContainer.m_pSelObj, line);
    m_sys->DragHit(line, hit, QPointF(250, 100), QPointF(260, 110));
    QCOMPARE(line->m_vecPoints.first(), QPointF(110, 110));

    // kind 1 is a hit on a point, here index 1, the moved end point; dragging it moves only that
    // point.
    hit = m_sys->HitTest(worldToWidget(QPointF(410, 110)));
    QCOMPARE(hit.kind, 1);
    QCOMPARE(hit.index, 1);
    m_sys->DragHit(line, hit, QPointF(410, 110), QPointF(410, 410));
    QCOMPARE(line->m_vecPoints.at(1), QPointF(410, 410));

    // An empty area gives kind 0 with no shape, and selecting that hit clears the selection.
    hit = m_sys->HitTest(QPoint(1800, 50));
    QCOMPARE(hit.kind, 0);
    QVERIFY(!hit.shape);
    m_sys->SelectHit(hit);
    QVERIFY(!m_sys->m_objContainer.m_pSelObj);

    // Dragging outside measure mode does nothing.
    m_sys->SetMode(0);
    MeasureHit body;
    body.kind = 3;
    m_sys->DragHit(line, body, QPointF(0, 0), QPointF(50, 50));
    QCOMPARE(line->m_vecPoints.first(), QPointF(110, 110));
    m_sys->DeleteObject(line);
    QVERIFY(m_sys->m_objContainer.m_listAllObj.isEmpty());
}

// The length lies at y 540, the middle row of 1080, so its check holds with or without a vertical
// flip. The calibration line at world y 300 is checked at row 780, and row 100 must stay empty.
void TestTQMeasureSys::paintDrawsShapesAndTheCalibrationTool()
{
    m_sys->SetMode(1);
    m_sys->m_objContainer.SetCurObjType(TypeP2P);
    m_sys->OnLeftClick(QPointF(100, 540));
    m_sys->OnLeftClick(QPointF(900, 540));
    m_sys->BeginCalibration();
    m_sys->OnLeftClick(QPointF(100, 300));
    m_sys->OnLeftClick(QPointF(900, 300));
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    m_sys->Paint(&painter);
    painter.end();
    QVERIFY(qAlpha(image.pixel(500, 540)) > 0);         // the length
    QVERIFY(qAlpha(image.pixel(500, 1080 - 300)) > 0);  // the calibration line
    QCOMPARE(qAlpha(image.pixel(500, 100)), 0);
}

// Each facade adds itself to g_listMeasureSys and becomes g_pLabelMeasureSys while it lives.
// Destroying it hands the label role back to the previous one. Once none is left, the list is
// empty, the pointer is null and worldToWidget maps to (0,0).
void TestTQMeasureSys::registryFollowsTheFacade()
{
    QCOMPARE(g_listMeasureSys.size(), 1);
    {
        TQMeasureSys second;
        QCOMPARE(g_listMeasureSys.size(), 2);
        QCOMPARE(g_pLabelMeasureSys, static_cast<MeasureSysServices*>(&second));
    }
    QCOMPARE(g_listMeasureSys.size(), 1);
    QCOMPARE(g_pLabelMeasureSys, static_cast<MeasureSysServices*>(m_sys.get()));
    m_sys.reset();
    QVERIFY(g_listMeasureSys.isEmpty());
    QVERIFY(!g_pLabelMeasureSys);
    QCOMPARE(worldToWidget(QPointF(10, 10)), QPoint(0, 0));
}

QTEST_MAIN(TestTQMeasureSys)
#include "tst_tqmeasuresys.moc"
