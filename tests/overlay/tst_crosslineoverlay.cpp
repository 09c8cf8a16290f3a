// The cross lines and the centre cross: their files, the count, datum and
// delete rules, hit tests, drags and the tick scales they paint.
#include "CrossLineOverlay.h"
#include "MeasureModule.h"
#include "RulerSettings.h"
#include "Rulers.h"
#include "TQMeasureSys.h"
#include "SettingsFile.h"
#include "TestDataFolder.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QSettings>
#include <QtTest>

#include <cmath>
#include <memory>
#include <mutex>

namespace {

// Tests CrossLineOverlay, the horizontal and vertical cross lines and the centre crosses, through
// a real measuring facade in a throwaway data folder. Each test builds its own Rig and acts
// through the overlay or the facade. It then checks the lines in memory, pixels painted into an
// image, or the INI files the overlay writes; files are read back only after
// RulerSettings::flushWrites so queued writes have landed. Both line families sit under the
// Camera_0 group of kLineFile, while centre crosses use the separate file named by TenCrossFile().
// The data-driven tests pair a _data row table with one body that fetches each column.
const QString kLineFile = QStringLiteral("SINGLE_CROSSINFO.ini");

// A facade with the real rulers in a fresh data folder, mapping 1:1 on a
// 1920 x 1080 picture.
struct Rig
{
    // The sizes are set before installRulers so the overlay starts with a 1:1 image-to-view
    // mapping. The static_cast takes for granted that the installed rulers answer CrossLines()
    // with a CrossLineOverlay.
    Rig()
    {
        setMeasureImageSize(1920, 1080);
        setMeasureViewSize(1920, 1080);
        sys.m_bActive = true;
        installRulers(&sys);
        lines = static_cast<CrossLineOverlay*>(sys.CrossLines());
    }

    // Declared before sys, so the data folder exists while the facade is built and outlives it on
    // destruction. Members are constructed in declaration order and destroyed in reverse.
    TestDataFolder folder;
    TQMeasureSys sys;
    CrossLineOverlay* lines = nullptr;
};

// Lists one family's m_fPos in index order, so one QCOMPARE checks both where the lines are and in
// what order.
QList<float> positions(CrossLineOverlay* lines, bool horizontal)
{
    QList<float> out;
    for (int i = 0; i < lines->LineCount(horizontal); ++i)
        out << lines->GetLine(i, horizontal)->m_fPos;
    return out;
}

// What the file holds once the writer has caught up.
std::unique_ptr<QSettings> file(const QString& name)
{
    // Flushing first makes the returned file show every queued write; the caller owns the
    // SettingsFile through the pointer.
    RulerSettings::flushWrites();
    return std::make_unique<SettingsFile>(name);
}

// Reads one key of the Camera_0 group after the writer is flushed. A missing key gives an invalid
// QVariant, which the tests use to prove a key was left out.
QVariant stored(const QString& key)
{
    RulerSettings::flushWrites();
    return SettingsFile(kLineFile).value(QStringLiteral("Camera_0/") + key);
}

// Paints on an opaque black 1920 x 1080 image, so any lit pixel was drawn by the overlay. The
// crosses flag picks DrawTenCross instead of DrawLines.
QImage paintLines(CrossLineOverlay* lines, bool crosses)
{
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    if (crosses)
        lines->DrawTenCross(&painter);
    else
        lines->DrawLines(&painter);
    return image;
}

// A picture area of 1920 x 1080 that draws nothing and counts what it is
// asked to draw: the work of a paint, whatever the machine's speed.
class CountingDevice : public QPaintDevice
{
public:
    qint64 drawn() const { return m_engine.drawn; }
    // paintEngine() is const yet must hand out a writable engine, which is why m_engine is
    // mutable.
    QPaintEngine* paintEngine() const override { return &m_engine; }

protected:
    // Reports a 32-bit, 96 dpi surface of the picture's size, so QPainter sets up as it would on
    // the real image. The scaled pixel ratio is the scale factor itself, meaning a ratio of 1, and
    // every other metric is 1.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return 1920;
        case PdmHeight:
            return 1080;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return 1;
        }
    }

private:
    // Counts primitives instead of drawing them. The array overloads add the count they are given,
    // while each ellipse, path, polygon, pixmap, image or text item adds one. Claiming AllFeatures
    // tells QPainter this engine handles every feature itself.
    struct Engine : QPaintEngine
    {
        Engine()
            : QPaintEngine(QPaintEngine::AllFeatures)
        {
        }
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        Type type() const override { return User; }
        void drawRects(const QRect*, int count) override { drawn += count; }
        void drawRects(const QRectF*, int count) override { drawn += count; }
        void drawLines(const QLine*, int count) override { drawn += count; }
        void drawLines(const QLineF*, int count) override { drawn += count; }
        void drawEllipse(const QRectF&) override { ++drawn; }
        void drawEllipse(const QRect&) override { ++drawn; }
        void drawPath(const QPainterPath&) override { ++drawn; }
        void drawPoints(const QPointF*, int count) override { drawn += count; }
        void drawPoints(const QPoint*, int count) override { drawn += count; }
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override { ++drawn; }
        void drawPolygon(const QPoint*, int, PolygonDrawMode) override { ++drawn; }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { ++drawn; }
        void drawTextItem(const QPointF&, const QTextItem&) override { ++drawn; }
        void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override { ++drawn; }
        void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override { ++drawn; }
        // Running total over the whole paint; a paint that draws nothing leaves it at 0, which the
        // tiny-step test rejects.
        qint64 drawn = 0;
    };
    mutable Engine m_engine;
};

// The lines in these tests are red on black, so a red channel above half marks a drawn pixel.
bool lit(const QImage& image, int x, int y)
{
    return qRed(image.pixel(x, y)) > 128;
}

} // namespace

class TestCrossLineOverlay : public QObject
{
    Q_OBJECT

private slots:
    void newLinesTakeFreePlaces();
    void countIsCappedAndAnUnchangedCountWritesNothing();
    void fileRoundTrip();
    void badRecordsAreSkipped_data();
    void badRecordsAreSkipped();
    void datumAndSpacing();
    void deleteKeepsDatumAndSelection_data();
    void deleteKeepsDatumAndSelection();
    void hitTestCoversTheUnboundedLine_data();
    void hitTestCoversTheUnboundedLine();
    void dragWritesEveryStepAndOnlyUnrotatedLinesMove();
    void failedWriteKeepsTheChangeInMemory();
    void ticksEveryFifthOfAStep();
    void tinyOrUnusableStepsStillEnd_data();
    void tinyOrUnusableStepsStillEnd();
    void turnedLineRepaintCoversIt();

    // The slots from here on cover the centre crosses.
    void firstShowMakesACrossAtTheFixedCentre();
    void severalCrossesLeaveStyleAlone();
    void crossFileBadRecords_data();
    void crossFileBadRecords();
    void crossTicksCountFromTheCentre();
    void crossHitsBeyondThePicture();
};

void TestCrossLineOverlay::newLinesTakeFreePlaces()
{
    Rig rig;
    rig.lines->SetLineCount(3, true);
    rig.lines->SetLineCount(2, false);
    // New horizontal lines take places 547, 562 and 577, 15 apart; vertical ones take 965 and 975,
    // 10 apart.
    QCOMPARE(positions(rig.lines, true), (QList<float>{547.0f, 562.0f, 577.0f}));
    QCOMPARE(positions(rig.lines, false), (QList<float>{965.0f, 975.0f}));

    // A place taken within 5 pixels is skipped.
    rig.lines->SetLineCount(0, true);
    rig.lines->SetLineCount(1, true);
    rig.lines->SetLineInfo(true, 0, 564.0f, 0.0f, Qt::blue, true, false);
    rig.lines->SetLineCount(3, true);
    QCOMPARE(positions(rig.lines, true), (QList<float>{564.0f, 547.0f, 577.0f}));
    // New lines take the colour chosen for them; existing ones keep theirs.
    rig.sys.SetLineColor(Qt::green);
    rig.lines->SetLineCount(4, true);
    QCOMPARE(rig.lines->GetLine(3, true)->m_color, QColor(Qt::green));
    QCOMPARE(rig.lines->GetLine(0, true)->m_color, QColor(Qt::blue));
}

void TestCrossLineOverlay::countIsCappedAndAnUnchangedCountWritesNothing()
{
    Rig rig;
    // A count of 150 is cut to 100, both in memory and in HORSIZE.
    rig.lines->SetLineCount(150, true);
    QCOMPARE(rig.lines->LineCount(true), 100);
    QCOMPARE(stored(QStringLiteral("HORSIZE")).toInt(), 100);
    RulerSettings::flushWrites();
    // Removing the file after a flush lets the next step prove that setting the same count of 100
    // queues no write, since any write would recreate the file.
    QVERIFY(QFile::remove(kLineFile));
    rig.lines->SetLineCount(100, true);
    RulerSettings::flushWrites();
    QVERIFY(!QFile::exists(kLineFile));
}

void TestCrossLineOverlay::fileRoundTrip()
{
    Rig rig;
    rig.lines->SetLineCount(3, true);
    rig.lines->SetLineCount(2, false);
    rig.lines->SetLineInfo(true, 0, 100.5f, 12.5f, Qt::magenta, true, true);
    rig.lines->SetLineInfo(true, 1, 300.0f, -3.0f, QColor(10, 20, 30), false, false);
    rig.lines->SetLineInfo(false, 1, 1500.25f, 0.0f, Qt::black, true, true);
    QVERIFY(rig.lines->SetDatumLine(2, true));
    QVERIFY(rig.lines->SetDatumLine(0, false));

    // The keys as other programs of the family read them.
    QCOMPARE(stored(QStringLiteral("HORSIZE")).toInt(), 3);
    QCOMPARE(stored(QStringLiteral("VERSIZE")).toInt(), 2);
    QCOMPARE(stored(QStringLiteral("HORSTAND")).toInt(), 2);
    QCOMPARE(stored(QStringLiteral("VERSTAND")).toInt(), 0);
    // ScaleRate was never set in this test, so 200 is the value saved when none is chosen.
    QCOMPARE(stored(QStringLiteral("ScaleRate")).toInt(), 200);
    QCOMPARE(stored(QStringLiteral("HOR_0_POS")).toFloat(), 100.5f);
    QCOMPARE(stored(QStringLiteral("HOR_0_ANGLE")).toFloat(), 12.5f);
    QCOMPARE(stored(QStringLiteral("HOR_0_VISABLE")).toInt(), 1);
    QCOMPARE(stored(QStringLiteral("HOR_0_SCALE")).toInt(), 1);
    QCOMPARE(stored(QStringLiteral("HOR_0_COLOR")).toInt(), 5);
    QCOMPARE(stored(QStringLiteral("VER_1_COLOR")).toInt(), 6);
    QCOMPARE(stored(QStringLiteral("HOR_1_VISABLE")).toInt(), 0);
    // A colour outside the table has no key and comes back red.
    QVERIFY(!stored(QStringLiteral("HOR_1_COLOR")).isValid());

    // A second overlay outside the rig reads the files back, so these checks see what went through
    // disk, not the rig's memory.
    CrossLineOverlay again;
    again.ReadOrSaveData(true);
    QCOMPARE(again.LineCount(true), 3);
    QCOMPARE(again.LineCount(false), 2);
    QCOMPARE(again.DatumIndex(true), 2);
    QCOMPARE(again.DatumIndex(false), 0);
    const CrossLine* first = again.GetLine(0, true);
    QCOMPARE(first->m_fPos, 100.5f);
    QCOMPARE(first->m_fAngle, 12.5f);
    QCOMPARE(first->m_color, QColor(Qt::magenta));
    QVERIFY(first->m_bVisible);
    QVERIFY(first->m_bScale);
    const CrossLine* second = again.GetLine(1, true);
    QCOMPARE(second->m_fAngle, -3.0f);
    // QColor(10, 20, 30) has no table entry, so it was saved without a colour key and returns as
    // red.
    QCOMPARE(second->m_color, QColor(Qt::red));
    QVERIFY(!second->m_bVisible);
    QCOMPARE(again.GetLine(1, false)->m_fPos, 1500.25f);
    QCOMPARE(again.GetLine(1, false)->m_color, QColor(Qt::black));

    // Another camera slot's group is left alone, this slot's is rewritten whole.
    file(kLineFile)->setValue(QStringLiteral("Camera_1/HORSIZE"), 7);
    // Shrinking to one line rewrites the whole Camera_0 group, so HOR_2_POS disappears.
    // Camera_1/HORSIZE, set by hand, stays at 7.
    rig.lines->SetLineCount(1, true);
    QCOMPARE(stored(QStringLiteral("HORSIZE")).toInt(), 1);
    QVERIFY(!stored(QStringLiteral("HOR_2_POS")).isValid());
    QCOMPARE(file(kLineFile)->value(QStringLiteral("Camera_1/HORSIZE")).toInt(), 7);
}

// Each row gives the horizontal keys of a Camera_0 group and the positions and datum expected
// after loading. It also gives the ScaleRate expected on saving and how many lines raise a skip
// warning.
void TestCrossLineOverlay::badRecordsAreSkipped_data()
{
    QTest::addColumn<QByteArray>("group");
    QTest::addColumn<QList<float>>("horizontal");
    QTest::addColumn<int>("datum");
    QTest::addColumn<int>("scaleRate");
    QTest::addColumn<int>("skipped");

    // Three good lines at 10, 20 and 30. Rows override single keys by appending them, and the
    // expectations rely on the later value being the one read.
    const QByteArray three = "HORSIZE=3\nHOR_0_POS=10\nHOR_0_VISABLE=1\nHOR_1_POS=20\nHOR_1_VISABLE=1\n"
                             "HOR_2_POS=30\nHOR_2_VISABLE=1\n";
    // A count outside 0..100, or one that is not a number, loads no horizontal line and warns
    // about none.
    QTest::newRow("count above 100") << QByteArray("HORSIZE=150\nHOR_0_POS=10\n") << QList<float>{} << -1 << 200 << 0;
    QTest::newRow("negative count") << QByteArray("HORSIZE=-3\nHOR_0_POS=10\n") << QList<float>{} << -1 << 200 << 0;
    QTest::newRow("count not a number") << QByteArray("HORSIZE=lots\nHOR_0_POS=10\n") << QList<float>{} << -1
                                        << 200 << 0;
    QTest::newRow("datum beyond the lines") << three + "HORSTAND=4\n" << QList<float>{10, 20, 30} << -1 << 200 << 0;
    QTest::newRow("datum below -1") << three + "HORSTAND=-7\n" << QList<float>{10, 20, 30} << -1 << 200 << 0;
    QTest::newRow("datum follows a skipped line")
        << three + "HOR_1_POS=nan\nHORSTAND=2\n" << QList<float>{10, 30} << 1 << 200 << 1;
    QTest::newRow("datum on a skipped line") << three + "HOR_1_POS=junk\nHORSTAND=1\n" << QList<float>{10, 30} << -1
                                             << 200 << 1;
    // A non-finite position or angle, an angle of 90 degrees or more either way, or a visibility
    // that is not a number drops just that line, with one warning.
    QTest::newRow("endless position") << three + "HOR_0_POS=inf\n" << QList<float>{20, 30} << -1 << 200 << 1;
    QTest::newRow("right angle") << three + "HOR_2_ANGLE=90\n" << QList<float>{10, 20} << -1 << 200 << 1;
    QTest::newRow("beyond a right angle") << three + "HOR_2_ANGLE=-95.5\n" << QList<float>{10, 20} << -1 << 200 << 1;
    QTest::newRow("angle not a number") << three + "HOR_0_ANGLE=-nan\n" << QList<float>{20, 30} << -1 << 200 << 1;
    QTest::newRow("visibility not a number") << three + "HOR_0_VISABLE=yes\n" << QList<float>{20, 30} << -1 << 200 << 1;
    // A tick step of zero, below zero or as large as 900000 is not kept, and 200 is saved instead;
    // 150 is kept.
    QTest::newRow("negative tick step") << three + "ScaleRate=-5\n" << QList<float>{10, 20, 30} << -1 << 200 << 0;
    QTest::newRow("zero tick step") << three + "ScaleRate=0\n" << QList<float>{10, 20, 30} << -1 << 200 << 0;
    QTest::newRow("huge tick step") << three + "ScaleRate=900000\n" << QList<float>{10, 20, 30} << -1 << 200 << 0;
    QTest::newRow("usable tick step") << three + "ScaleRate=150\n" << QList<float>{10, 20, 30} << -1 << 150 << 0;
}

void TestCrossLineOverlay::badRecordsAreSkipped()
{
    QFETCH(QByteArray, group);
    QFETCH(QList<float>, horizontal);
    QFETCH(int, datum);
    QFETCH(int, scaleRate);
    QFETCH(int, skipped);
    Rig rig;
    // Every row ends with the same vertical line at 700, with colour index 9 and no visibility
    // key.
    QVERIFY(rig.folder.write(kLineFile, "[Camera_0]\n" + group + "VERSIZE=1\nVER_0_POS=700\nVER_0_COLOR=9\n"));
    // One expected warning is registered per skipped line; QTest fails the test if a registered
    // message never appears.
    for (int i = 0; i < skipped; ++i)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("skipped an unusable cross line")));
    rig.lines->ReadOrSaveData(true);
    QCOMPARE(positions(rig.lines, true), horizontal);
    QCOMPARE(rig.lines->DatumIndex(true), datum);
    // The good record of the other family loads; a colour index outside the table reads red.
    QCOMPARE(positions(rig.lines, false), QList<float>{700.0f});
    QCOMPARE(rig.lines->GetLine(0, false)->m_color, QColor(Qt::red));
    // A line read without its visibility key is hidden.
    QVERIFY(!rig.lines->GetLine(0, false)->m_bVisible);
    // Saving writes ScaleRate back, which shows which tick step the load kept.
    rig.lines->ReadOrSaveData(false);
    QCOMPARE(stored(QStringLiteral("ScaleRate")).toInt(), scaleRate);
}

void TestCrossLineOverlay::datumAndSpacing()
{
    Rig rig;
    rig.lines->SetLineCount(4, true);
    rig.lines->SetLineInfo(true, 1, 100.7f, 0.0f, Qt::red, true, false);
    QVERIFY(!rig.lines->SetDatumSpacing(50, true)); // no datum yet
    QVERIFY(!rig.lines->SetDatumLine(4, true));
    QVERIFY(!rig.lines->SetDatumLine(-1, true));
    QVERIFY(rig.lines->SetDatumLine(1, true));
    QCOMPARE(stored(QStringLiteral("HORSTAND")).toInt(), 1);
    QVERIFY(!rig.lines->SetDatumSpacing(0, true));
    QVERIFY(rig.lines->SetDatumSpacing(50, true));
    QCOMPARE(positions(rig.lines, true), (QList<float>{547.0f, 100.7f, 150.0f, 200.0f}));
    QCOMPARE(stored(QStringLiteral("HOR_3_POS")).toFloat(), 200.0f);

    // A datum at a negative position refuses the spacing and changes nothing.
    rig.lines->SetLineInfo(true, 1, -3.2f, 0.0f, Qt::red, true, false);
    QVERIFY(!rig.lines->SetDatumSpacing(50, true));
    QCOMPARE(positions(rig.lines, true), (QList<float>{547.0f, -3.2f, 150.0f, 200.0f}));

    // Through the facade the spacing is typed in the current unit.
    rig.lines->SetLineInfo(true, 1, 100.0f, 0.0f, Qt::red, true, false);
    rig.sys.SetUnit(QStringLiteral("um")); // default calibration: 1 mm per pixel
    QVERIFY(rig.sys.SetDatumDistance(25000.0f, true));
    QCOMPARE(positions(rig.lines, true), (QList<float>{547.0f, 100.0f, 125.0f, 150.0f}));
}

void TestCrossLineOverlay::deleteKeepsDatumAndSelection_data()
{
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("selectBefore"); // combined index, three horizontal and two vertical lines
    QTest::addColumn<int>("selectAfter");
    QTest::addColumn<int>("datumBefore");
    QTest::addColumn<int>("datumAfter");

    // Deleting the datum clears it, deleting a line before it moves it down one, and deleting one
    // after it leaves it in place.
    QTest::newRow("datum deleted") << true << 1 << -1 << -1 << 1 << -1;
    QTest::newRow("line before the datum") << true << 0 << -1 << -1 << 2 << 1;
    QTest::newRow("line after the datum") << true << 2 << -1 << -1 << 1 << 1;
    QTest::newRow("selected horizontal") << true << 1 << 1 << -1 << -1 << -1;
    QTest::newRow("later horizontal selected") << true << 0 << 2 << 1 << -1 << -1;
    QTest::newRow("vertical selected, horizontal deleted") << true << 2 << 3 << 2 << -1 << -1;
    QTest::newRow("selected vertical") << false << 1 << 4 << -1 << -1 << -1;
    QTest::newRow("horizontal selected, vertical deleted") << false << 0 << 1 << 1 << -1 << -1;
    QTest::newRow("later vertical selected") << false << 0 << 4 << 3 << 0 << -1;
    // Index 2 of two vertical lines is out of range, so the delete is refused and the selection
    // and datum stay.
    QTest::newRow("index out of range") << false << 2 << 4 << 4 << 1 << 1;
}

void TestCrossLineOverlay::deleteKeepsDatumAndSelection()
{
    QFETCH(bool, horizontal);
    QFETCH(int, index);
    QFETCH(int, selectBefore);
    QFETCH(int, selectAfter);
    QFETCH(int, datumBefore);
    QFETCH(int, datumAfter);
    Rig rig;
    rig.lines->SetLineCount(3, true);
    rig.lines->SetLineCount(2, false);
    if (datumBefore >= 0)
        QVERIFY(rig.lines->SetDatumLine(datumBefore, horizontal));
    CrossLine* selected = nullptr;
    if (selectBefore >= 0) {
        selected = selectBefore < 3 ? rig.lines->GetLine(selectBefore, true) : rig.lines->GetLine(selectBefore - 3, false);
        rig.lines->SelectLine(selected, nullptr);
    }
    // All five positions differ, so the position identifies the selected line after indexes shift.
    const float selectedPos = selected ? selected->m_fPos : 0.0f;
    const bool inRange = index < rig.lines->LineCount(horizontal);
    QCOMPARE(rig.lines->DeleteLine(index, horizontal), inRange);
    QCOMPARE(rig.lines->DatumIndex(horizontal), datumAfter);
    CrossLine* now = rig.lines->GetSelectedLine();
    if (selectAfter < 0) {
        QVERIFY(!now);
    } else {
        // Still the same line, wherever it moved to.
        QVERIFY(now);
        QCOMPARE(now->m_fPos, selectedPos);
    }
    // The stored count must equal what is left in memory, whether or not the delete succeeded.
    QCOMPARE(stored(horizontal ? QStringLiteral("HORSIZE") : QStringLiteral("VERSIZE")).toInt(),
             rig.lines->LineCount(horizontal));
}

void TestCrossLineOverlay::hitTestCoversTheUnboundedLine_data()
{
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<float>("angle");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<bool>("hit");

    // Horizontal line through (960, 500), vertical through (800, 540).
    QTest::newRow("on the line") << true << 0.0f << true << QPointF(100, 500) << true;
    // The band is under 5 pixels each side, so 4.9 hits and 5 misses. The line has no ends: x of
    // -3000, far outside the picture, still hits.
    QTest::newRow("4.9 above") << true << 0.0f << true << QPointF(100, 504.9) << true;
    QTest::newRow("5 above") << true << 0.0f << true << QPointF(100, 505) << false;
    QTest::newRow("beyond the picture") << true << 0.0f << true << QPointF(-3000, 502) << true;
    QTest::newRow("hidden line") << true << 0.0f << false << QPointF(100, 500) << false;
    // 45 degrees clockwise on the screen: to the right it goes down.
    QTest::newRow("turned, on it") << true << 45.0f << true << QPointF(1060, 400) << true;
    QTest::newRow("turned, off it") << true << 45.0f << true << QPointF(1060, 600) << false;
    QTest::newRow("vertical") << false << 0.0f << true << QPointF(803, 5000) << true;
    QTest::newRow("vertical, off") << false << 0.0f << true << QPointF(806, 500) << false;
    // A vertical line turned 30 degrees through (800, 540) shifts x by 100 tan 30, about 57.7,
    // over 100 pixels down, so (857.7, 640) lies on it.
    QTest::newRow("vertical turned") << false << 30.0f << true << QPointF(800 + 100 * std::tan(M_PI / 6), 640) << true;
}

void TestCrossLineOverlay::hitTestCoversTheUnboundedLine()
{
    QFETCH(bool, horizontal);
    QFETCH(float, angle);
    QFETCH(bool, visible);
    QFETCH(QPointF, point);
    QFETCH(bool, hit);
    Rig rig;
    rig.lines->SetLineCount(1, true);
    rig.lines->SetLineCount(1, false);
    if (horizontal)
        rig.lines->SetLineInfo(true, 0, 500.0f, angle, Qt::red, visible, false);
    else
        rig.lines->SetLineInfo(false, 0, 800.0f, angle, Qt::red, visible, false);
    // The other line far away.
    rig.lines->SetLineInfo(!horizontal, 0, horizontal ? 5.0f : 5.0f, 0.0f, Qt::red, true, false);
    // A hit also selects the line, and a miss leaves nothing selected.
    QCOMPARE(rig.lines->HitTestLines(point), hit);
    QCOMPARE(rig.lines->GetSelectedLine(), hit ? rig.lines->GetLine(0, horizontal) : nullptr);
}

void TestCrossLineOverlay::dragWritesEveryStepAndOnlyUnrotatedLinesMove()
{
    Rig rig;
    rig.lines->SetLineCount(2, true);
    CrossLine* line = rig.lines->GetLine(0, true);
    for (int step = 1; step <= 3; ++step) {
        // MoveLine adds the offset to the start it is given, so the line goes to 537, 527 and then
        // 517, each step written before the next.
        QVERIFY(rig.lines->MoveLine(-10.0f * step, 547.0f, line));
        QCOMPARE(stored(QStringLiteral("HOR_0_POS")).toFloat(), 547.0f - 10.0f * step);
    }
    // The facade drags in view pixels: half a view makes each pixel two.
    setMeasureViewSize(960, 540);
    // 5 view pixels become 10 image pixels, and the line goes from 517 to 507.
    QVERIFY(rig.sys.DragLine(0, 5, 517.0f, line));
    QCOMPARE(line->m_fPos, 507.0f);
    // A line turned by even half a degree is not dragged and keeps 600.
    rig.lines->SetLineInfo(true, 1, 600.0f, 0.5f, Qt::red, true, false);
    QVERIFY(!rig.sys.DragLine(0, 5, 600.0f, rig.lines->GetLine(1, true)));
    QCOMPARE(rig.lines->GetLine(1, true)->m_fPos, 600.0f);
    // A line that is not one of the overlay's is refused.
    CrossLine stranger(10.0f, true);
    QVERIFY(!rig.lines->MoveLine(5.0f, 10.0f, &stranger));
    QVERIFY(!rig.lines->MoveLine(5.0f, 10.0f, nullptr));
}

void TestCrossLineOverlay::failedWriteKeepsTheChangeInMemory()
{
    Rig rig;
    // A folder where the file should be: every write fails, as on a read-only disk.
    QVERIFY(QDir().mkdir(kLineFile));
    // A message handler is a plain function pointer, so the lambda cannot capture anything. Static
    // storage gives it the list, and the mutex guards the list in case a warning is logged from
    // another thread.
    static QStringList warnings;
    static std::mutex guard;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        std::lock_guard<std::mutex> lock(guard);
        if (type == QtWarningMsg)
            warnings << text;
    });
    // The writes fail, but the count and the move by 3 from 547 to 550 still take effect in
    // memory.
    rig.lines->SetLineCount(1, true);
    QCOMPARE(rig.lines->LineCount(true), 1);
    QVERIFY(rig.lines->MoveLine(3.0f, 547.0f, rig.lines->GetLine(0, true)));
    QCOMPARE(rig.lines->GetLine(0, true)->m_fPos, 550.0f);
    // Flushing before the old handler returns makes the queued writes fail while warnings are
    // still collected.
    RulerSettings::flushWrites();
    qInstallMessageHandler(previous);
    QVERIFY(!warnings.isEmpty());
    // Every collected warning must name the file and one of the two failure phrases, so an
    // unrelated warning fails the test.
    for (const QString& warning : qAsConst(warnings))
        QVERIFY2(warning.contains(kLineFile)
                     && (warning.contains(QLatin1String("cannot write"))
                         || warning.contains(QLatin1String("neither read nor written"))),
                 qPrintable(warning));
}

void TestCrossLineOverlay::ticksEveryFifthOfAStep()
{
    Rig rig;
    rig.lines->SetLineCount(1, true);
    rig.lines->SetLineCount(1, false);
    rig.lines->SetLineInfo(true, 0, 540.0f, 0.0f, Qt::red, true, true);
    rig.lines->SetLineInfo(false, 0, 300.0f, 0.0f, Qt::red, true, true);
    rig.lines->SetScaleStep(200, 5);
    const QImage image = paintLines(rig.lines, false);
    // Horizontal line at view y 540 from its left end (trunc(-959.5) = -959
    // from the middle, so x 1): a tick every 40 pixels, long (50) at every
    // fifth, short (20) otherwise.
    QVERIFY(lit(image, 41, 540 - 18));
    QVERIFY(!lit(image, 41, 540 - 25));
    QVERIFY(lit(image, 201, 540 - 45));
    // x 61 lies midway between the ticks at 41 and 81.
    QVERIFY(!lit(image, 61, 540 - 18));
    // Vertical line at view x 300, counted from its bottom end.
    QVERIFY(lit(image, 300 + 18, 1080 - 40));
    QVERIFY(lit(image, 300 - 45, 1080 - 200));
    // y 1020 falls between the ticks at 1040 and 1000.
    QVERIFY(!lit(image, 300 + 18, 1080 - 60));
}

void TestCrossLineOverlay::tinyOrUnusableStepsStillEnd_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("value");
    QTest::newRow("one pixel") << 1 << 1;
    // Zero and negative steps fall back to a value of 200; a one-pixel step, alone or with a huge
    // value, must still paint something and stop.
    QTest::newRow("zero") << 0 << 200;
    QTest::newRow("negative") << -200 << 200;
    QTest::newRow("huge value") << 1 << 2000000000;
}

void TestCrossLineOverlay::tinyOrUnusableStepsStillEnd()
{
    QFETCH(int, step);
    QFETCH(int, value);
    Rig rig;
    rig.lines->SetLineCount(3, true);
    rig.lines->SetLineCount(3, false);
    for (int i = 0; i < 3; ++i) {
        // Lines at 100, 400 and 700 are turned 0, 20 and 40 degrees, the vertical ones the other
        // way, all with scales.
        rig.lines->SetLineInfo(true, i, 100.0f + 300 * i, i * 20.0f, Qt::red, true, true);
        rig.lines->SetLineInfo(false, i, 100.0f + 300 * i, -i * 20.0f, Qt::red, true, true);
    }
    rig.lines->ShowTenCross();
    rig.lines->SetTenColorScale(Qt::green, true);
    rig.lines->SetScaleStep(step, value);
    // Bounded by the pixels, not by the step: the six lines and the cross,
    // each no longer than the picture's diagonal of 2203 pixels, take a few
    // strokes a pixel at most.
    CountingDevice area;
    {
        QPainter painter(&area);
        rig.lines->DrawLines(&painter);
        rig.lines->DrawTenCross(&painter);
    }
    QVERIFY(area.drawn() > 0);
    // The limit is 8 * 2203 * 4 = 70496 primitives, four per pixel over eight diagonal-long
    // strokes. The diagonal is sqrt(1920^2 + 1080^2), about 2202.9.
    QVERIFY2(area.drawn() <= 8 * 2203 * 4, qPrintable(QString::number(area.drawn())));
}

void TestCrossLineOverlay::turnedLineRepaintCoversIt()
{
    Rig rig;
    rig.lines->SetLineCount(1, true);
    // A 20-degree turn makes the repaint area a chain of squares instead of one strip.
    rig.lines->SetLineInfo(true, 0, 540.0f, 20.0f, Qt::red, true, true);
    QList<QRect> rects;
    rig.lines->GetLineRects(0, true, rects);
    QVERIFY(rects.size() > 1);
    QRegion covered;
    for (const QRect& r : qAsConst(rects))
        covered += r;
    // Every drawn pixel of the line lies in a square of the chain.
    const QImage image = paintLines(rig.lines, false);
    // Sampling every third pixel each way keeps the scan to about 230,000 pixels.
    for (int y = 0; y < image.height(); y += 3) {
        for (int x = 0; x < image.width(); x += 3) {
            if (lit(image, x, y))
                QVERIFY2(covered.contains(QPoint(x, y)), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        }
    }
    // The chain ends with the first square past the view.
    QVERIFY(!rects.last().intersects(QRect(0, 0, 1920, 1080)));
}

void TestCrossLineOverlay::firstShowMakesACrossAtTheFixedCentre()
{
    Rig rig;
    // The picture grows to 2592 x 1944, yet the first cross still lands at (960, 540), not at the
    // picture's middle (1296, 972).
    setMeasureImageSize(2592, 1944);
    QVERIFY(!rig.lines->GetFirstTenCross());
    rig.lines->ShowTenCross();
    TenCross* cross = rig.lines->GetFirstTenCross();
    QVERIFY(cross);
    QCOMPARE(cross->m_center, QPointF(960, 540));
    QVERIFY(cross->m_bVisible);
    const auto crossFile = file(CrossLineOverlay::TenCrossFile());
    QCOMPARE(crossFile->value(QStringLiteral("TENSIZE")).toInt(), 1);
    QCOMPARE(crossFile->value(QStringLiteral("TEN_0_POS")).toPointF(), QPointF(960, 540));
    QCOMPARE(crossFile->value(QStringLiteral("TEN_0_VISABLE")).toInt(), 1);
    QCOMPARE(crossFile->value(QStringLiteral("TEN_0_COLOR")).toInt(), 0);

    // A colour outside the table is saved without its key and comes back red.
    RulerSettings::flushWrites();
    // The file is removed so the colour key can only come from the saves below.
    QVERIFY(QFile::remove(CrossLineOverlay::TenCrossFile()));
    rig.lines->SetTenCrossPos(1296, 972, 0);
    rig.lines->SaveTenCrossPos();
    rig.lines->SetTenColorScale(QColor(1, 2, 3), true);
    QVERIFY(!file(CrossLineOverlay::TenCrossFile())->contains(QStringLiteral("TEN_0_COLOR")));
    // Hiding is saved too, and the reload finds the cross hidden, with its scale on.
    rig.lines->HideTenCross();
    CrossLineOverlay again;
    again.ReadOrSaveData(true);
    QCOMPARE(again.TenCrossCount(), 1);
    QCOMPARE(again.GetFirstTenCross()->m_center, QPointF(1296, 972));
    QCOMPARE(again.GetFirstTenCross()->m_color, QColor(Qt::red));
    QVERIFY(again.GetFirstTenCross()->m_bScale);
    QVERIFY(!again.GetFirstTenCross()->m_bVisible);
}

void TestCrossLineOverlay::severalCrossesLeaveStyleAlone()
{
    Rig rig;
    // Cross 0 has no position or colour key, so the test expects (0, 0) and red.
    QVERIFY(rig.folder.write(QStringLiteral("INI/SINGLE_TENCROSSINFO.ini"),
                             "[General]\nTENSIZE=2\nTEN_0_VISABLE=0\nTEN_1_VISABLE=1\nTEN_1_COLOR=2\n"));
    rig.lines->ReadOrSaveData(true);
    TenCross* first = rig.lines->GetFirstTenCross();
    QVERIFY(first);
    // Missing position: (0, 0).
    QCOMPARE(first->m_center, QPointF(0, 0));
    // With two crosses, hiding, colouring and moving leave cross 0 as loaded, but ShowTenCross
    // still makes it visible.
    rig.lines->HideTenCross();
    rig.lines->SetTenColorScale(Qt::blue, true);
    rig.lines->SetTenCrossPos(5, 5, 0);
    QCOMPARE(first->m_color, QColor(Qt::red));
    QCOMPARE(first->m_center, QPointF(0, 0));
    QVERIFY(!first->m_bVisible);
    rig.lines->ShowTenCross();
    QVERIFY(first->m_bVisible);
}

void TestCrossLineOverlay::crossFileBadRecords_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("crosses");
    QTest::addColumn<int>("skipped");
    // A count of a billion is not taken at its word: the file loads no cross and warns about none.
    QTest::newRow("no upper limit, read as none") << QByteArray("TENSIZE=1000000000\n") << 0 << 0;
    QTest::newRow("count not a number") << QByteArray("TENSIZE=x\nTEN_0_VISABLE=1\n") << 0 << 0;
    QTest::newRow("position not a point") << QByteArray("TENSIZE=1\nTEN_0_POS=somewhere\n") << 0 << 1;
    QTest::newRow("angle of 90") << QByteArray("TENSIZE=1\nTEN_0_ANGLE=90\n") << 0 << 1;
    // Only the bad record is skipped. The other loads, and comes back red since it has no colour
    // key.
    QTest::newRow("one endless angle of two") << QByteArray("TENSIZE=2\nTEN_0_ANGLE=inf\nTEN_1_ANGLE=10\n") << 1 << 1;
    QTest::newRow("colour index outside the table") << QByteArray("TENSIZE=1\nTEN_0_COLOR=12\n") << 1 << 0;
}

void TestCrossLineOverlay::crossFileBadRecords()
{
    QFETCH(QByteArray, file);
    QFETCH(int, crosses);
    QFETCH(int, skipped);
    Rig rig;
    // Each row becomes the General group of the cross file.
    QVERIFY(rig.folder.write(QStringLiteral("INI/SINGLE_TENCROSSINFO.ini"), "[General]\n" + file));
    for (int i = 0; i < skipped; ++i)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("skipped an unusable centre cross")));
    rig.lines->ReadOrSaveData(true);
    QCOMPARE(rig.lines->TenCrossCount(), crosses);
    if (crosses > 0)
        QCOMPARE(rig.lines->GetFirstTenCross()->m_color, QColor(Qt::red));
}

void TestCrossLineOverlay::crossTicksCountFromTheCentre()
{
    Rig rig;
    rig.lines->ShowTenCross();
    rig.lines->SetTenColorScale(Qt::green, true);
    rig.lines->SetScaleStep(200, 200);
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    rig.lines->DrawTenCross(&painter);
    painter.end();
    const auto on = [&](int x, int y) { return qGreen(image.pixel(x, y)) > 128; };
    // Centre (960, 540): ticks every 20 pixels, 11 long, every fifth 20, every tenth 50.
    QVERIFY(on(960 + 20, 540 - 9));
    QVERIFY(!on(960 + 20, 540 - 15));
    QVERIFY(on(960 - 100, 540 - 18));
    QVERIFY(!on(960 - 100, 540 - 25));
    QVERIFY(on(960 + 200, 540 - 45));
    QVERIFY(on(960 - 400, 540 + 45));
    // The vertical arm carries the same ticks sideways. 40 above the centre a short tick reaches x
    // 969, 100 below a fifth tick reaches x 942, and 50 above falls between ticks.
    QVERIFY(on(960 + 9, 540 - 40));
    QVERIFY(on(960 - 18, 540 + 100));
    QVERIFY(!on(960 + 9, 540 - 50));
}

void TestCrossLineOverlay::crossHitsBeyondThePicture()
{
    Rig rig;
    rig.lines->ShowTenCross();
    // (-5000, 543) is 3 pixels from the horizontal arm and (957, 9000) is 3 from the vertical arm,
    // both far outside the picture. (900, 600) is 60 from both.
    QVERIFY(rig.lines->HitTestTenCross(QPointF(-5000, 543)));
    QVERIFY(rig.lines->HitTestTenCross(QPointF(957, 9000)));
    QVERIFY(!rig.lines->HitTestTenCross(QPointF(900, 600)));
    // The offsets 10 and -20 are added to the start (960, 540), giving (970, 520). A null cross is
    // refused.
    QVERIFY(rig.lines->MoveTenCross(10, 960, -20, 540, rig.lines->GetFirstTenCross()));
    QCOMPARE(rig.lines->GetFirstTenCross()->m_center, QPointF(970, 520));
    QVERIFY(!rig.lines->MoveTenCross(10, 960, -20, 540, nullptr));
}

QTEST_MAIN(TestCrossLineOverlay)
#include "tst_crosslineoverlay.moc"
