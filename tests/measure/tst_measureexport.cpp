/*
 * Qt Test suite that drives an ItemLayer's measurement system and checks its two exports: the
 * workbook written by getAllMeasureDataSLOT, and the HTML report that
 * MessagePassing::emitGetAllMeasureDataWord appends to a string. init gives each data row a fresh
 * data folder and layer. Each test then writes template INI files under Template/ or WordTemplate/
 * and adds length measurements by simulated clicks. It exports, parses the result with readExport
 * into JSON, and compares it piece by piece. Cells and rows are taken out of the read-back data as
 * they match, so any text the exporter wrote that a case did not expect makes the check fail.
 */
#include "CLP2P.h"
#include "ExportReader.h"
#include "HostilePictures.h"
#include "ItemLayer.h"
#include "MeasureModule.h"
#include "MessagePassing.h"
#include "TargetPicture.h"
#include "TestDataFolder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSettings>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// A shape of several items followed by their minimum, maximum and average.
class MultiItemShape : public CLP2P
{
public:
    // Only the type tag differs from CLP2P; report expects this shape, given six values by
    // addMultiItemShape, to add six data rows after the two lengths (8 in all), only the first of
    // them named.
    MultiItemShape() { objectType = TypeMulP2L; }
};

// report expects the embedded picture to decode at exactly this size, while the HTML shows it at
// 560 x 315, the same 16:9 ratio.
const QSize kPictureSize(640, 360);
// Marker rather than text: exportAndCheckWorkbook treats an expected cell with this value as a
// time stamp that must fall between the moments before and after the export.
const QString kTime = QStringLiteral("<time>");

// Keys are "row,column", zero-based, matching the keys of the "cells" object the workbook reader
// returns; cellKey(19, 0) gives "19,0".
QString cellKey(int row, int column)
{
    return QStringLiteral("%1,%2").arg(row).arg(column);
}

// "row,column=text" for a cell the template places.
QString placed(int row, int column, const QString& text)
{
    return cellKey(row, column) + QLatin1Char('=') + text;
}

// Language 1 gives English, 0 Simplified Chinese, and any other value Traditional Chinese. The ten
// headings are the name column followed by the nine value columns, and are compared verbatim.
QStringList headingsOf(int language)
{
    if (language == 1)
        return {"Name", "Lenght", "Girth", "Area", "Angle", "Radian", "Width", "Hight", "Radius", "Diameter"};
    if (language == 0)
        return {"名称", "距离", "周长", "面积", "角度", "弧度", "宽度", "高度", "半径", "直径"};
    return {"名稱", "距離", "周長", "面積", "角度", "弧度", "寬度", "高度", "半徑", "直徑"};
}

// Same language choice as headingsOf; the title is the text of the merged cell at the chart
// position.
QString titleOf(int language)
{
    if (language == 1)
        return QStringLiteral("Image Measurement Result");
    return language == 0 ? QStringLiteral("图 像 测 量 信 息") : QStringLiteral("圖 像 測 量 信 息");
}

// Turns a zero-based column into spreadsheet letters in bijective base 26. Column 0 gives c = 1,
// "A". Column 26 gives c = 27, so 26 % 26 = 0 is 'A', then c = 1 gives a second 'A': "AA". Column
// 99 gives "CV".
QString columnLetters(int column)
{
    QString letters;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar('A' + (c - 1) % 26));
    return letters;
}

// Answers the one "Error" box that should come up, noting its title and text.
class ErrorBoxWatch : public QObject
{
public:
    // Polls every 10 ms from construction, so it must exist before the call that shows the box.
    // Timers keep firing inside the nested event loop of a modal dialog, so the lambda sees the
    // box while the export is still blocked in it.
    ErrorBoxWatch()
    {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // Anything that is not a QMessageBox, or no modal widget at all, is ignored until the
            // next tick.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            ++shown;
            // A screenshot is saved only when this environment variable names a folder, numbered
            // by the running count.
            const QString shots = qEnvironmentVariable("ZELTORA_SHOT_DIR");
            if (!shots.isEmpty())
                box->grab().save(QStringLiteral("%1/export_error_%2.png").arg(shots).arg(shown));
            title = box->windowTitle();
            text = box->text();
            // Accepting closes the box so the blocked export call can return; the title and text
            // are kept for the test to compare.
            box->accept();
        });
        m_timer.start();
    }
    int shown = 0;
    QString title;
    QString text;

private:
    QTimer m_timer;
};

// Hidden and system entries are included, so a stray temporary or partly written file still shows
// up when a listing taken before an export is compared with one taken after.
QStringList folderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

// QtTest calls init and cleanup around every data row, so each row starts with an empty folder, a
// new layer and no measurements.
class TestMeasureExport : public QObject
{
    Q_OBJECT

private slots:
    // Some cases expect the trace lines, which are off by default.
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("zeltora.debug=true")); }
    void init();
    void cleanup();

    void workbookLayout_data();
    void workbookLayout();
    void garbageTemplateCountsAsUnset_data();
    void garbageTemplateCountsAsUnset();
    void unwritableFolderShowsTheErrorBox_data();
    void unwritableFolderShowsTheErrorBox();
    void report_data();
    void report();
    void hostileLogoAndPictureAreLeftOut_data();
    void hostileLogoAndPictureAreLeftOut();

private:
    void addLengths(int count);
    void addMultiItemShape();
    QString writePicture();
    void writeWorkbookTemplate(const QString& listName, const QString& fileName, const QVariantMap& settings);
    // Exports through the overlay and reads the workbook back: the chart block
    // at chart, expected the only other cells with text ("row,column=text").
    void exportAndCheckWorkbook(int language, int items, bool picture, QPoint chart, const QStringList& expected,
                                int rows);

    // Both are replaced in init and released in cleanup; the folder outlives the layer within a
    // row.
    std::unique_ptr<TestDataFolder> m_folder;
    std::unique_ptr<ItemLayer> m_layer;
};

// The view is 960 x 540 over a 1920 x 1080 image. InitMeasureSys runs before any helper touches
// m_pMeasureSys.
void TestMeasureExport::init()
{
    m_folder = std::make_unique<TestDataFolder>();
    m_layer = std::make_unique<ItemLayer>();
    m_layer->m_nLayerIndex = 0;
    m_layer->InitMeasureSys();
    m_layer->resize(960, 540);
    m_layer->SetViewSize(QSize(960, 540));
    m_layer->SetImageSize(QSize(1920, 1080));
}

void TestMeasureExport::cleanup()
{
    // The layer goes first while its folder still exists. The shared MessagePassing language is
    // then put back to 0, so a row that switched language does not affect the next one.
    m_layer.reset();
    MessagePassing::instance()->setLanguage(0);
    m_folder.reset();
}

void TestMeasureExport::addLengths(int count)
{
    // Mode 1 with type TypeP2P makes each pair of left clicks one length; the points shift with i
    // so no two lines match. With i = 60 the clicks are (20, 80) and (260, 220). The type is reset
    // to 0 afterwards. exportAndCheckWorkbook checks that count pairs yield count data rows.
    TQMeasureSys* sys = m_layer->m_pMeasureSys;
    sys->SetMode(1);
    sys->m_objContainer.SetCurObjType(TypeP2P);
    for (int i = 0; i < count; ++i) {
        sys->OnLeftClick(QPointF(10 + i % 50, 20 + i));
        sys->OnLeftClick(QPointF(200 + i % 70, 40 + 3 * i));
    }
    sys->m_objContainer.SetCurObjType(0);
}

void TestMeasureExport::addMultiItemShape()
{
    // The values are set through the container's last entry rather than on the local object, which
    // ends at return.
    MultiItemShape multi;
    multi.AddPoint(QPointF(1, 1));
    multi.AddPoint(QPointF(2, 2));
    m_layer->m_pMeasureSys->m_objContainer.AddNewObj(&multi);
    m_layer->m_pMeasureSys->m_objContainer.m_listAllObj.last()->m_listValues = {1, 2, 3, 1, 3, 2};
}

QString TestMeasureExport::writePicture()
{
    // The QImage wraps the matrix's buffer with its row stride, and is saved while bgr is still
    // alive. The ".jpg" suffix picks JPEG. An empty return on failure is caught by the callers'
    // QVERIFY(!image.isEmpty()).
    const cv::Mat bgr = specimen::render(kPictureSize.width(), kPictureSize.height());
    const QImage image(bgr.data, bgr.cols, bgr.rows, int(bgr.step), QImage::Format_BGR888);
    const QString path = m_folder->file(QStringLiteral("picture.jpg"));
    return image.save(path) ? path : QString();
}

void TestMeasureExport::writeWorkbookTemplate(const QString& listName, const QString& fileName,
                                              const QVariantMap& settings)
{
    // The folder is made through m_folder, but the list file and the template use the relative
    // paths given, so they land under it only when that is the working directory. A null listName
    // writes no list file. Both QSettings objects write their values when destroyed at return,
    // before any export.
    QDir().mkpath(m_folder->file(QStringLiteral("Template")));
    if (!listName.isNull()) {
        QSettings list(QStringLiteral("./Template/List.ini"), QSettings::IniFormat);
        list.setValue(QStringLiteral("curKey"), listName);
    }
    QSettings file(fileName, QSettings::IniFormat);
    for (auto it = settings.begin(); it != settings.end(); ++it)
        file.setValue(it.key(), it.value());
}

void TestMeasureExport::workbookLayout_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("listName");   // "curKey"; a null string writes no list file
    QTest::addColumn<QString>("fileName");   // where the template's settings go
    QTest::addColumn<QVariantMap>("settings");
    QTest::addColumn<int>("items");
    QTest::addColumn<bool>("picture");
    QTest::addColumn<QPoint>("chart");        // expected (column, row)
    QTest::addColumn<QStringList>("expected"); // cells the template places
    QTest::addColumn<int>("rows");            // expected worksheet rows

    // The test's own template name "t" resolves to this file.
    const QString t = QStringLiteral("./Template/t.ini");
    // p takes (column, row) as the exporter stores them, while placed takes (row, column). In
    // "captions up and down", pos_0_UP (40, 2) becomes placed(2, 40), and pos_1_DOWN (3, 4) lands
    // at row 34 + 4, column 2 + 3. An UP position with column -1 counts as unset, so "Unset up"
    // falls back to its DOWN offset, row 35, column 2.
    auto p = [](int x, int y) { return QVariant(QPoint(x, y)); };

    QTest::newRow("chart at (0, 0), three items")
        << 1 << "t" << t << QVariantMap{{"imagePos", p(0, 0)}} << 3 << true << QPoint(0, 0) << QStringList() << 100;
    QTest::newRow("chart elsewhere")
        << 1 << "t" << t << QVariantMap{{"imagePos", p(20, 30)}} << 3 << true << QPoint(20, 30) << QStringList()
        << 100;
    // n = 2 data rows at chart (2, 1): "below the chart" starts at row 1 + 2 + 31 = 34, column 2.
    QTest::newRow("captions up and down")
        << 1 << "t" << t
        << QVariantMap{{"imagePos", p(2, 1)},
                       {"timePos_UP", p(30, 5)},
                       {"strList", QStringList{"Up", "Down", "Left", "Unset up", "Nowhere", "Unset down"}},
                       {"pos_0_UP", p(40, 2)},
                       {"pos_1_DOWN", p(3, 4)},
                       {"pos_2_DOWN", p(-1, 0)},
                       {"pos_3_UP", p(-1, 7)},
                       {"pos_3_DOWN", p(0, 1)},
                       {"pos_5_UP", p(-1, -1)}}
        << 2 << true << QPoint(2, 1)
        << QStringList{placed(5, 30, kTime), placed(2, 40, "Up"), placed(38, 5, "Down"), placed(34, 1, "Left"),
                       placed(35, 2, "Unset up")}
        << 100;
    // timePos_UP has column -1 and counts as unset, so the DOWN offset (1, 2) is used. Below the
    // chart starts at row 0 + 1 + 31 = 32; adding 2 gives row 34, and column 4 + 1 gives 5.
    QTest::newRow("time stamp below the chart")
        << 1 << "t" << t << QVariantMap{{"imagePos", p(4, 0)}, {"timePos_UP", p(-1, 3)}, {"timePos_DOWN", p(1, 2)}}
        << 1 << true << QPoint(4, 0) << QStringList{placed(2 + 0 + 1 + 31, 5, kTime)} << 100;
    // An offset one column left of the chart is an offset all the same.
    QTest::newRow("time stamp down and left of the chart")
        << 1 << "t" << t << QVariantMap{{"imagePos", p(4, 0)}, {"timePos_DOWN", p(-1, 2)}} << 1 << true
        << QPoint(4, 0) << QStringList{placed(2 + 0 + 1 + 31, 3, kTime)} << 100;
    // Offsets of INT_MAX and INT_MIN must place nothing. The expected list is empty, so any cell
    // they produced would remain at the final emptiness check.
    QTest::newRow("huge offsets")
        << 1 << "t" << t
        << QVariantMap{{"imagePos", p(4, 0)},
                       {"timePos_DOWN", p(2147483647, 0)},
                       {"strList", QStringList{"far"}},
                       {"pos_0_DOWN", p(-2147483647 - 1, 2147483647)}}
        << 1 << true << QPoint(4, 0) << QStringList() << 100;
    // With no data rows, below the chart starts at row 1 + 0 + 31 = 32; offset (0, 0) puts the
    // stamp at row 32, column 1.
    QTest::newRow("no items")
        << 1 << "t" << t << QVariantMap{{"imagePos", p(1, 1)}, {"timePos_DOWN", p(0, 0)}} << 0 << true
        << QPoint(1, 1) << QStringList{placed(32, 1, kTime)} << 100;
    // 120 rows of data end at row 138; below the chart starts at row 151.
    QTest::newRow("120 items past row 99")
        << 1 << "t" << t
        << QVariantMap{{"imagePos", p(0, 0)},
                       {"timePos_DOWN", p(0, 99)},
                       {"strList", QStringList{"Below"}},
                       {"pos_0_DOWN", p(2, 0)}}
        << 120 << true << QPoint(0, 0) << QStringList{placed(250, 0, kTime), placed(151, 2, "Below")} << 251;
    // The image path then names a file that does not exist, and the check expects no picture
    // anchor while the rest of the layout stays unchanged.
    QTest::newRow("no picture")
        << 1 << "t" << t << QVariantMap{{"imagePos", p(3, 3)}} << 2 << false << QPoint(3, 3) << QStringList() << 100;
    QTest::newRow("Simplified Chinese")
        << 0 << "t" << t << QVariantMap{{"imagePos", p(0, 0)}} << 1 << true << QPoint(0, 0) << QStringList() << 100;
    QTest::newRow("Traditional Chinese")
        << 2 << "t" << t << QVariantMap{{"imagePos", p(0, 0)}} << 1 << true << QPoint(0, 0) << QStringList() << 100;
    // Four captions stacked at column 20, rows 1 to 4. In English the built-in template replaces
    // the stored texts with its own labels; in Chinese the stored texts are used as written.
    const QVariantMap defaults{{"imagePos", p(0, 0)},  {"strList", QStringList{"a", "b", "c", "d"}},
                               {"pos_0_UP", p(20, 1)}, {"pos_1_UP", p(20, 2)},
                               {"pos_2_UP", p(20, 3)}, {"pos_3_UP", p(20, 4)}};
    QTest::newRow("built-in template in English")
        << 1 << "default" << "./Template/default.ini" << defaults << 1 << true << QPoint(0, 0)
        << QStringList{placed(1, 20, "Corporate:"), placed(2, 20, "Product:"), placed(3, 20, "Operator:"),
                       placed(4, 20, "Date:")}
        << 100;
    QTest::newRow("built-in template in Chinese")
        << 0 << "default" << "./Template/default.ini" << defaults << 1 << true << QPoint(0, 0)
        << QStringList{placed(1, 20, "a"), placed(2, 20, "b"), placed(3, 20, "c"), placed(4, 20, "d")} << 100;
    // Without a list file the name falls back to the built-in one, so ./Template/default.ini is
    // read and its English labels appear.
    QTest::newRow("no list file: the built-in name")
        << 1 << QString() << "./Template/default.ini" << defaults << 0 << true << QPoint(0, 0)
        << QStringList{placed(1, 20, "Corporate:"), placed(2, 20, "Product:"), placed(3, 20, "Operator:"),
                       placed(4, 20, "Date:")}
        << 100;
    // The chart block spans columns x to x + 10. Column 90 is accepted, as the last-usable-place
    // row shows, while 91 falls back to (0, 0).
    QTest::newRow("chart past column 90")
        << 1 << "t" << t << QVariantMap{{"imagePos", p(91, 0)}} << 1 << true << QPoint(0, 0) << QStringList() << 100;
    // Row 99 is the last accepted chart row; 100 falls back to (0, 0).
    QTest::newRow("chart below row 99")
        << 1 << "t" << t << QVariantMap{{"imagePos", p(0, 100)}} << 1 << true << QPoint(0, 0) << QStringList()
        << 100;
    // Values that are strings rather than points count as unset: the chart falls back to (0, 0)
    // and no time stamp appears.
    QTest::newRow("chart position no point")
        << 1 << "t" << t << QVariantMap{{"imagePos", "3, 4"}, {"timePos_UP", "garbage"}} << 1 << true
        << QPoint(0, 0) << QStringList() << 100;
    // With one data row at 99 + 19 = 118, the sheet grows to 119 rows, past the usual 100.
    QTest::newRow("chart at the last usable place")
        << 1 << "t" << t << QVariantMap{{"imagePos", p(90, 99)}} << 1 << true << QPoint(90, 99) << QStringList()
        << 119;
    // Chart (0, 0), one item: title row 0, headings row 18, data row 19 in columns 0..9.
    QTest::newRow("cells that cannot be used")
        << 1 << "t" << t
        << QVariantMap{{"imagePos", p(0, 0)},
                       {"timePos_UP", p(9, 0)},
                       {"strList", QStringList{"title", "heading", "data", "column 100", "negative", "row 100",
                                               "down 100", "left of A", "beside", "under the picture"}},
                       {"pos_0_UP", p(5, 0)},
                       {"pos_1_UP", p(0, 18)},
                       {"pos_2_UP", p(9, 19)},
                       {"pos_3_UP", p(100, 50)},
                       {"pos_4_UP", p(-3, 4)},
                       {"pos_5_UP", p(4, 100)},
                       {"pos_6_DOWN", p(0, 100)},
                       {"pos_7_DOWN", p(-1, 0)},
                       {"pos_8_UP", p(10, 19)},
                       {"pos_9_UP", p(4, 5)}}
        << 1 << true << QPoint(0, 0) << QStringList{placed(19, 10, "beside"), placed(5, 4, "under the picture")}
        << 100;
    // A list name holding a path does not make the exporter read ./evil.ini: neither its chart
    // position nor its caption is applied.
    QTest::newRow("template name with a path")
        << 1 << "../evil" << "./evil.ini"
        << QVariantMap{{"imagePos", p(5, 5)}, {"strList", QStringList{"x"}}, {"pos_0_UP", p(50, 50)}} << 1 << true
        << QPoint(0, 0) << QStringList() << 100;
    // The name ".." is not used either; the file it would form is ignored and the defaults apply.
    QTest::newRow("template name \"..\"")
        << 1 << ".." << "./Template/...ini" << QVariantMap{{"imagePos", p(5, 5)}} << 1 << true << QPoint(0, 0)
        << QStringList() << 100;
    // Caption text is written verbatim, markup, placeholders and control characters included, but
    // cut to 32767 characters, the most one spreadsheet cell holds.
    const QString longText(40000, QLatin1Char('w'));
    QTest::newRow("captions with markup, placeholders, control characters, 40,000 characters")
        << 1 << "t" << t
        << QVariantMap{{"imagePos", p(0, 0)},
                       {"strList", QStringList{"<b>x</b> & %1", "tab\there\x01", longText}},
                       {"pos_0_UP", p(20, 0)},
                       {"pos_1_UP", p(20, 1)},
                       {"pos_2_UP", p(20, 2)}}
        << 1 << true << QPoint(0, 0)
        << QStringList{placed(0, 20, "<b>x</b> & %1"), placed(1, 20, "tab\there\x01"),
                       placed(2, 20, longText.left(32767))}
        << 100;
}

void TestMeasureExport::workbookLayout()
{
    QFETCH(int, language);
    QFETCH(QString, listName);
    QFETCH(QString, fileName);
    QFETCH(QVariantMap, settings);
    QFETCH(int, items);
    QFETCH(bool, picture);
    QFETCH(QPoint, chart);
    QFETCH(QStringList, expected);
    QFETCH(int, rows);

    // The language is set before the template is written and the export runs, since both the
    // headings and the built-in labels depend on it.
    MessagePassing::instance()->setLanguage(language);
    writeWorkbookTemplate(listName, fileName, settings);
    exportAndCheckWorkbook(language, items, picture, chart, expected, rows);
}

void TestMeasureExport::garbageTemplateCountsAsUnset_data()
{
    // Raw INI bytes for the list and the layout. Anything that does not read back as the expected
    // type must count as unset, giving the chart at (0, 0) and no captions.
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QByteArray>("layout");
    // A valid layout that would move the chart to (5, 6) and place a caption. The two list-name
    // rows pair it with a bad curKey, so any of those effects would show that the name was used.
    const QByteArray good("[General]\nimagePos=@Point(5 6)\nstrList=x\npos_0_UP=@Point(40 40)\n");
    QTest::newRow("broken points and lists")
        << QByteArray("[General]\ncurKey=t\n")
        << QByteArray("[General]\nimagePos=@Point(1\nstrList=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x1)\n"
                      "timePos_UP=@Point(3 4 5)\ntimePos_DOWN=@Size(3 4)\n");
    // The length is given explicitly so the embedded zero bytes stay in the array.
    QTest::newRow("binary junk")
        << QByteArray("[General]\ncurKey=t\n") << QByteArray("\x00\xff\xfe[\x01=\n\n=@Point(\x00\x00", 18);
    QTest::newRow("list name no text") << QByteArray("[General]\ncurKey=@Variant(\\0\\0\\0\\x7f\\0)\n") << good;
    QTest::newRow("list name a list") << QByteArray("[General]\ncurKey=t, u\n") << good;
}

void TestMeasureExport::garbageTemplateCountsAsUnset()
{
    QFETCH(QByteArray, list);
    QFETCH(QByteArray, layout);
    MessagePassing::instance()->setLanguage(1);
    QVERIFY(m_folder->write(QStringLiteral("Template/List.ini"), list));
    QVERIFY(m_folder->write(QStringLiteral("Template/t.ini"), layout));
    // Written under both names, so whichever way "t, u" were read, a matching file would exist.
    QVERIFY(m_folder->write(QStringLiteral("Template/t, u.ini"), layout));
    exportAndCheckWorkbook(1, 2, true, QPoint(0, 0), QStringList(), 100);
}

void TestMeasureExport::exportAndCheckWorkbook(int language, int items, bool picture, QPoint chart,
                                               const QStringList& expected, int rows)
{
    addLengths(items);
    // Without a picture, a path to a file that was never written is passed instead.
    const QString image = picture ? writePicture() : m_folder->file(QStringLiteral("missing.jpg"));
    QVERIFY(!image.isEmpty());
    const QString path = m_folder->file(QStringLiteral("measure.xlsx"));

    // One second of margin each way, since the stamp read back has only whole seconds.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    QVERIFY(m_layer->getAllMeasureDataSLOT(path, image));
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);

    QString error;
    // Parses the workbook into JSON; an empty object means it could not be read, and error says
    // why.
    const QJsonObject read = readExport(QStringLiteral("workbook"), path, &error);
    QVERIFY2(!read.isEmpty(), qPrintable(error));
    QCOMPARE(read.value("sheets").toArray(), QJsonArray{"sheet"});
    QCOMPARE(read.value("creator").toString(), QStringLiteral("workbook"));
    // The grid is 100 columns wide and 100 rows tall unless content reaches further down.
    QCOMPARE(read.value("maxColumn").toInt(), 100);
    QCOMPARE(read.value("maxRow").toInt(), rows);

    // Every cell of the grid written: the blank ones in the left-aligned style,
    // apart from the nine merged into the title.
    const QJsonObject blanks = read.value("blankStyles").toObject();
    // The nine blanks merged into the title are columns x + 1 to x + 9 of the title row; every
    // other blank cell carries the plain left-aligned style.
    QCOMPARE(blanks.value("merged").toInt(), 9);
    QCOMPARE(blanks.keys(), (QStringList{"merged", "plain/left"}));

    const int x = chart.x();
    const int y = chart.y();
    // One merged range across the title row, ten columns wide: chart (2, 1) gives "C2:L2".
    QCOMPARE(read.value("merged").toArray().toVariantList(),
             QVariantList{columnLetters(x) + QString::number(y + 1) + ':' + columnLetters(x + 9) + QString::number(y + 1)});
    const QJsonObject widths = read.value("widths").toObject();
    // Every column from 0 through x + 10 has the same width, and none further right is set.
    for (int c = 0; c <= x + 10; ++c)
        QCOMPARE(widths.value(QString::number(c)).toDouble(), 8.7109375);
    QVERIFY(!widths.contains(QString::number(x + 11)));

    const QJsonArray anchors = read.value("anchors").toArray();
    if (picture) {
        QCOMPARE(anchors.size(), 1);
        // The picture spans columns x to x + 11 and rows y + 1 to y + 18, between the title and
        // the heading row.
        const QJsonObject from{{"col", x}, {"colOff", 0}, {"row", y + 1}, {"rowOff", 0}};
        const QJsonObject to{{"col", x + 11}, {"colOff", 0}, {"row", y + 18}, {"rowOff", 0}};
        QCOMPARE(anchors.at(0).toObject().value("from").toObject(), from);
        QCOMPARE(anchors.at(0).toObject().value("to").toObject(), to);
    } else {
        QVERIFY(anchors.isEmpty());
    }

    // Title, headings and data rows: the only other cells with text.
    QMap<QString, QString> cells;
    const QJsonObject readCells = read.value("cells").toObject();
    for (auto it = readCells.begin(); it != readCells.end(); ++it) {
        const QJsonObject c = it.value().toObject();
        QCOMPARE(c.value("type").toString(), QStringLiteral("str"));
        // Only the title cell is bold and centred; every other text cell is plain and
        // left-aligned.
        const bool isTitle = it.key() == cellKey(y, x);
        QCOMPARE(c.value("style").toString(), isTitle ? QStringLiteral("bold/center") : QStringLiteral("plain/left"));
        cells.insert(it.key(), c.value("v").toString());
    }
    QCOMPARE(cells.take(cellKey(y, x)), titleOf(language));
    const QStringList headings = headingsOf(language);
    for (int c = 0; c < 10; ++c)
        QCOMPARE(cells.take(cellKey(y + 18, x + c)), headings.at(c));
    int first = -1;
    int last = -1;
    QStringList names;
    QStringList values;
    // Reads the same rows the exporter used: nine values per name, with data row i at row y + 19 +
    // i.
    m_layer->m_pMeasureSys->GetDataRows(0, nullptr, first, last, names, values);
    QCOMPARE(names.size(), items);
    for (int i = 0; i < items; ++i) {
        QCOMPARE(cells.take(cellKey(y + 19 + i, x)), names.at(i));
        for (int v = 0; v < 9; ++v)
            QCOMPARE(cells.take(cellKey(y + 19 + i, x + 1 + v)), values.at(9 * i + v));
    }
    // Each entry splits at its first '='. The left part is the cell key; the right part is literal
    // text, or kTime for a time stamp.
    for (const QString& entry : expected) {
        const int eq = entry.indexOf(QLatin1Char('='));
        const QString text = cells.take(entry.left(eq));
        if (entry.mid(eq + 1) == kTime) {
            const QDateTime stamp = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
            QVERIFY2(stamp.isValid() && stamp >= before && stamp <= after, qPrintable(text));
        } else {
            QCOMPARE(text, entry.mid(eq + 1));
        }
    }
    // The failure message lists the keys of any cells left over.
    QVERIFY2(cells.isEmpty(), qPrintable(QStringList(cells.keys()).join(' ')));
}

void TestMeasureExport::unwritableFolderShowsTheErrorBox_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("inFolder");
    QTest::newRow("missing folder") << "missing/measure.xlsx" << true;
    QTest::newRow("folder is a file") << "plain.txt/measure.xlsx" << true;
    // The target path itself is an existing directory.
    QTest::newRow("target is a folder") << "folder" << true;
    // Read-only for every user, root included.
    QTest::newRow("read-only file system") << "/proc/measure.xlsx" << false;
}

void TestMeasureExport::unwritableFolderShowsTheErrorBox()
{
    QFETCH(QString, path);
    QFETCH(bool, inFolder);
    // Relative cases are joined to the data folder; the /proc path is used as it is.
    if (inFolder)
        path = m_folder->file(path);
    MessagePassing::instance()->setLanguage(1);
    addLengths(2);
    const QString image = writePicture();
    // Both are made in every row, so "folder is a file" and "target is a folder" find what they
    // need.
    QVERIFY(m_folder->write(QStringLiteral("plain.txt"), "x"));
    QVERIFY(QDir(m_folder->path()).mkdir(QStringLiteral("folder")));
    const QStringList before = folderEntries(m_folder->path());

    ErrorBoxWatch watch;
    // An ignored message that never arrives fails the test, so the debug trace (enabled in
    // initTestCase) and a warning starting "[Export] workbook not saved" are both required.
    QTest::ignoreMessage(QtDebugMsg, "______________error___0002");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[Export\\] workbook not saved")));
    QVERIFY(!m_layer->getAllMeasureDataSLOT(path, image));
    QCOMPARE(watch.shown, 1);
    QCOMPARE(watch.title, QStringLiteral("Error"));
    // The box must name the target in native separators, followed on later lines by a reason more
    // than three characters long.
    QVERIFY2(watch.text.contains(QDir::toNativeSeparators(path)), qPrintable(watch.text));
    // The system's reason follows the path.
    QVERIFY(watch.text.section(QLatin1Char('\n'), 1).trimmed().size() > 3);

    // A failed export leaves nothing behind: no new entries in the folder, nothing inside
    // "folder", and no file at the target.
    QCOMPARE(folderEntries(m_folder->path()), before);
    QVERIFY(folderEntries(m_folder->file(QStringLiteral("folder"))).isEmpty());
    QVERIFY(!QFileInfo(path).isFile());

    // The hub's request reaches the same slot.
    QTest::ignoreMessage(QtDebugMsg, "______________error___0002");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[Export\\] workbook not saved")));
    // The box is counted right after the emit, so the request must reach the slot before emit
    // returns.
    MessagePassing::instance()->emitGetAllMeasureData(path, image);
    QCOMPARE(watch.shown, 2);
    QCOMPARE(folderEntries(m_folder->path()), before);
}

void TestMeasureExport::report_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("listName");     // "curKey" of the list; null: no list file
    QTest::addColumn<QString>("templateFile"); // below the data folder
    QTest::addColumn<QVariantMap>("settings");
    QTest::addColumn<bool>("multiItem");
    QTest::addColumn<bool>("picture");
    QTest::addColumn<QStringList>("fields");   // as they must read back
    QTest::addColumn<QSize>("logo");           // empty: no logo

    // Keys are one-character strings with codes 0 upwards. Field 0 is the h1 title, 1 the h2
    // subtitle, 2 to 5 the halves of two h4 lines, and 6 the closing paragraph.
    auto fields = [](const QStringList& texts) {
        QVariantMap map;
        for (int code = 0; code < texts.size(); ++code)
            map.insert(QString(QChar(code)), texts.at(code));
        return map;
    };
    const QStringList seven{"T", "S", "c2", "c3", "c4", "c5", "end"};
    const QString w = QStringLiteral("WordTemplate/");

    // In English the built-in template shows its own labels instead of the stored texts.
    QTest::newRow("built-in template in English")
        << 1 << "default" << w + "default.ini" << fields(seven) << false << true
        << QStringList{"Tilte:", "Subtilte:", "Corporate:", "Product:", "Operator:", "Date:", "Summarize:"}
        << QSize();
    QTest::newRow("no list file, Simplified Chinese")
        << 0 << QString() << w + "default.ini" << fields(seven) << false << true << seven << QSize();
    QTest::newRow("Traditional Chinese, several items")
        << 2 << "mine" << w + "mine.ini" << fields(seven) << true << true << seven << QSize();
    QVariantMap withLogo = fields(seven);
    withLogo.insert("Logo", "logo.png");
    // "Logo" names a file beside the template; the 120 x 40 picture must come back at that size.
    QTest::newRow("logo") << 1 << "mine" << w + "mine.ini" << withLogo << false << true << seven << QSize(120, 40);
    QVariantMap logoPath = fields(seven);
    logoPath.insert("Logo", "../logo.png");
    // "../logo.png" exists one level up, yet the logo must stay empty.
    QTest::newRow("logo with a path") << 1 << "mine" << w + "mine.ini" << logoPath << false << true << seven
                                      << QSize();
    QTest::newRow("no picture") << 1 << "mine" << w + "mine.ini" << fields(seven) << false << false << seven
                                << QSize();
    // These texts must read back verbatim, and the report must contain no script element.
    const QStringList hostile{"<script>x</script> & %1", "%1 %2 <b>", "%1", "a&b %2", "<i>", "", "\"q\" 'a'"};
    QTest::newRow("markup and placeholders")
        << 1 << "mine" << w + "mine.ini" << fields(hostile) << false << true << hostile << QSize();
    // The template file exists one level above WordTemplate, but with a path in the name every
    // field stays empty.
    QTest::newRow("template name with a path")
        << 1 << "../mine" << "mine.ini" << fields(seven) << false << true << QStringList{"", "", "", "", "", "", ""}
        << QSize();
}

void TestMeasureExport::report()
{
    QFETCH(int, language);
    QFETCH(QString, listName);
    QFETCH(QString, templateFile);
    QFETCH(QVariantMap, settings);
    QFETCH(bool, multiItem);
    QFETCH(bool, picture);
    QFETCH(QStringList, fields);
    QFETCH(QSize, logo);

    MessagePassing::instance()->setLanguage(language);
    QDir().mkpath(m_folder->file(QStringLiteral("WordTemplate")));
    if (!listName.isNull()) {
        // Unlike the workbook cases, the report template files are written by absolute paths
        // inside the data folder.
        QSettings list(m_folder->file(QStringLiteral("WordTemplate/List.ini")), QSettings::IniFormat);
        list.setValue(QStringLiteral("curKey"), listName);
    }
    {
        // The scope ends the QSettings object so its values are on disk before the export.
        QSettings file(m_folder->file(templateFile), QSettings::IniFormat);
        for (auto it = settings.begin(); it != settings.end(); ++it)
            file.setValue(it.key(), it.value());
    }
    // Where "Logo" may point: inside the folder, and one level up.
    QImage logoPicture(120, 40, QImage::Format_ARGB32);
    logoPicture.fill(QColor(10, 200, 30, 128));
    QVERIFY(logoPicture.save(m_folder->file(QStringLiteral("WordTemplate/logo.png"))));
    QVERIFY(logoPicture.save(m_folder->file(QStringLiteral("logo.png"))));
    addLengths(2);
    if (multiItem)
        addMultiItemShape();
    const QString image = picture ? writePicture() : m_folder->file(QStringLiteral("missing.jpg"));
    QVERIFY(!image.isEmpty());

    // The export must append to the string, not replace it; the marker is checked and then
    // removed.
    QString html = QStringLiteral("kept");
    MessagePassing::instance()->emitGetAllMeasureDataWord(html, image);
    QVERIFY(html.startsWith(QLatin1String("kept<html><head><title>htmlDocx</title></head><body style=\"bgcolor:white\">"
                                          "<p> <img src=\"data:image/png;base64, ")));
    QVERIFY(html.endsWith(QLatin1String("</p></body></html>")));
    html.remove(0, 4);
    QVERIFY(html.contains(QLatin1String("<h1 style=\"text-align:center\" >")));
    QVERIFY(html.contains(QLatin1String("<h2 style=\"text-align:center\" >")));
    QVERIFY(html.contains(QLatin1String("<table width=\"100%\" border=\"1\" cellspacing=\"1\" cellpadding=\"4\" "
                                        "align=\"center\"><tr><th>")));
    QVERIFY(html.contains(QLatin1String("</table><br /><br /><p>")));
    QVERIFY(html.contains(QLatin1String("\" alt=\"picture\" width=\"560\" height=\"315\"></p><table")));

    const QString path = m_folder->file(QStringLiteral("report.html"));
    {
        // The HTML goes to a file because readExport parses from a path.
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(html.toUtf8());
    }
    QString error;
    const QJsonObject read = readExport(QStringLiteral("report"), path, &error);
    QVERIFY2(!read.isEmpty(), qPrintable(error));
    QCOMPARE(read.value("lines").toInt(), 0);
    QCOMPARE(read.value("title").toString(), QStringLiteral("htmlDocx"));
    QCOMPARE(read.value("bodyStyle").toString(), QStringLiteral("bgcolor:white"));
    // Element order: logo paragraph, h1, h2, two h4 lines between breaks, picture paragraph,
    // table, and the closing paragraph.
    QCOMPARE(read.value("order").toArray(), (QJsonArray{"p", "h1", "h2", "br", "br", "h4", "h4", "br", "br", "p",
                                                        "table", "br", "br", "p"}));
    QCOMPARE(read.value("scripts").toInt(), 0);
    QCOMPARE(read.value("h1").toArray(), QJsonArray{fields.at(0)});
    QCOMPARE(read.value("h2").toArray(), QJsonArray{fields.at(1)});
    // Each h4 joins two fields with fourteen ideographic spaces (U+3000).
    const QString gap(14, QChar(0x3000));
    QCOMPARE(read.value("h4").toArray(),
             (QJsonArray{fields.at(2) + gap + fields.at(3), fields.at(4) + gap + fields.at(5)}));
    QCOMPARE(read.value("p").toArray().last().toString(), fields.at(6));

    // Logo and picture, as base64 after "base64, ".
    const QJsonArray images = read.value("images").toArray();
    QCOMPARE(images.size(), 2);
    const QString logoSrc = images.at(0).toObject().value("src").toString();
    QVERIFY(logoSrc.startsWith(QLatin1String("data:image/png;base64, ")));
    QCOMPARE(images.at(0).toObject().value("height").toString(), QStringLiteral("50"));
    // 23 is the length of "data:image/png;base64, "; the bytes after it are the logo.
    const QByteArray logoBytes = QByteArray::fromBase64(logoSrc.mid(23).toLatin1());
    if (logo.isEmpty()) {
        QVERIFY(logoBytes.isEmpty());
    } else {
        // The logo is embedded as PNG whatever its source and keeps its own 120 x 40 size; its
        // display height is fixed at 50.
        QVERIFY(logoBytes.startsWith("\x89PNG"));
        QCOMPARE(QImage::fromData(logoBytes).size(), logo);
    }
    const QJsonObject photo = images.at(1).toObject();
    QCOMPARE(photo.value("width").toString(), QStringLiteral("560"));
    QCOMPARE(photo.value("height").toString(), QStringLiteral("315"));
    QCOMPARE(photo.value("alt").toString(), QStringLiteral("picture"));
    const QString photoSrc = photo.value("src").toString();
    QVERIFY(photoSrc.startsWith(QLatin1String("data:image/jpeg;base64, ")));
    // 24 is the length of the JPEG prefix. The data must be a JPEG (FF D8 start) that decodes at
    // the original 640 x 360, and must be empty when the file is missing.
    const QByteArray photoBytes = QByteArray::fromBase64(photoSrc.mid(24).toLatin1());
    if (picture) {
        QImage decoded;
        QVERIFY(decoded.loadFromData(photoBytes));
        QCOMPARE(decoded.size(), kPictureSize);
        QVERIFY(photoBytes.startsWith("\xFF\xD8"));
    } else {
        QVERIFY(photoBytes.isEmpty());
    }

    // The table: headings, then every data row, all in <th> cells.
    int first = -1;
    int last = -1;
    QStringList names;
    QStringList values;
    m_layer->m_pMeasureSys->GetDataRows(0, nullptr, first, last, names, values);
    // Two lengths, plus six rows for the multi-item shape when it is present.
    QCOMPARE(names.size(), multiItem ? 8 : 2);
    const QJsonArray rows = read.value("rows").toArray();
    QCOMPARE(rows.size(), names.size() + 1);
    for (int r = 0; r < rows.size(); ++r) {
        const QJsonObject row = rows.at(r).toObject();
        // Row 0 holds the headings; row r holds name r - 1 and its nine values.
        QStringList expected = r == 0 ? headingsOf(language) : QStringList{names.at(r - 1)};
        if (r > 0)
            expected += values.mid(9 * (r - 1), 9);
        QJsonArray tags;
        // Heading and data rows alike use only th cells, ten per row.
        for (int c = 0; c < 10; ++c)
            tags.append(QStringLiteral("th"));
        QCOMPARE(row.value("tags").toArray(), tags);
        QCOMPARE(row.value("texts").toArray(), QJsonArray::fromStringList(expected));
    }
    if (multiItem) {
        // Only the first row of the multi-item shape carries its name.
        QVERIFY(!names.at(2).isEmpty());
        for (int r = 3; r < names.size(); ++r)
            QVERIFY(names.at(r).isEmpty());
    }
}

void TestMeasureExport::hostileLogoAndPictureAreLeftOut_data()
{
    // Columns and rows come from the HostilePictures helpers, one row per kind of picture file.
    hostile::addColumns();
    hostile::addRows();
}

void TestMeasureExport::hostileLogoAndPictureAreLeftOut()
{
    QFETCH(QString, kind);
    // Raw INI: the template names its logo and writes field code 0 directly as key "%00", giving
    // the h1 text "Title".
    QVERIFY(m_folder->write(QStringLiteral("WordTemplate/List.ini"), "[General]\ncurKey=mine\n"));
    QVERIFY(m_folder->write(QStringLiteral("WordTemplate/mine.ini"), "[General]\nLogo=logo.png\n%00=Title\n"));
    // The logo and the photo are both files of the row's kind.
    QVERIFY(hostile::make(kind, m_folder->file(QStringLiteral("WordTemplate/logo.png"))));
    const QString image = m_folder->file(QStringLiteral("Export/Image/shot.jpg"));
    QVERIFY(hostile::make(kind, image));
    addLengths(1);

    // Measures memory growth from this point. The report must stay under the refusal limit, so
    // neither picture may be decoded at full cost.
    const hostile::PeakGrowth peak;
    QString html;
    MessagePassing::instance()->emitGetAllMeasureDataWord(html, image);
    QVERIFY2(peak.kib() < hostile::kRefusalPeakKiB, qPrintable(QString::number(peak.kib())));
    // The report still comes, with both pictures empty.
    QVERIFY(html.contains(QLatin1String("<img src=\"data:image/png;base64, \" alt=\"picture\" height=\"50\">")));
    QVERIFY(html.contains(QLatin1String("<img src=\"data:image/jpeg;base64, \" alt=\"picture\" width=\"560\"")));
    QVERIFY(html.contains(QLatin1String(">Title</h1>")));
}

// QTEST_MAIN makes the QApplication that the ItemLayer widget and the message boxes need, then
// runs every slot.
QTEST_MAIN(TestMeasureExport)
#include "tst_measureexport.moc"
