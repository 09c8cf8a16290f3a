// Exports 1000 lengths with a 3840 x 2160 JPEG of the virtual camera's target,
// in English, as the export panel asks for them: the workbook against the same
// cells and picture written through libxlsxwriter directly, and the report
// against loading and JPEG-encoding the picture alone. Keeps measure.xlsx and
// report.html in the folder given as the first argument and prints the medians
// and their ratios.
#include "ItemLayer.h"
#include "MeasureModule.h"
#include "MessagePassing.h"
#include "SettingsFile.h"
#include "TQMeasureSys.h"
#include "TargetPicture.h"

#include <QApplication>
#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Each length takes two left clicks, so 2000 clicks in all.
constexpr int kLengths = 1000;
// Seven timed runs per side; the median is the fourth of the sorted times.
constexpr int kRuns = 7;
// Every row of the bare grid is written this many cells wide, blank or not.
constexpr int kColumns = 100;

// Takes the vector by value and sorts the copy; for an even count it picks the upper of the two
// middle values.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Milliseconds of each run of a and b, taken in turns after one warm-up each.
void timeInTurns(const std::function<void()>& a, const std::function<void()>& b, std::vector<double>& ta,
                 std::vector<double>& tb)
{
    // One untimed call of each first, so costs paid only on a first call stay out of the timed
    // runs.
    a();
    b();
    QElapsedTimer timer;
    // Alternating a and b every round spreads any change in machine load over both alike.
    for (int i = 0; i < kRuns; ++i) {
        timer.start();
        a();
        ta.push_back(timer.nsecsElapsed() / 1e6);
        timer.start();
        b();
        tb.push_back(timer.nsecsElapsed() / 1e6);
    }
}

// The same grid the export writes for a chart at (0, 0): title, headings, data
// rows, the captions and time stamp below, every other cell blank in the cell
// style, the columns, the merged title and the picture.
bool bareWorkbook(const QString& path, const QString& picture, const QStringList& names, const QStringList& values)
{
    lxw_workbook* book = workbook_new(QFile::encodeName(path).constData());
    lxw_doc_properties properties {};
    char author[] = "workbook";
    properties.author = author;
    workbook_set_properties(book, &properties);
    lxw_worksheet* sheet = workbook_add_worksheet(book, "sheet");
    worksheet_set_column(sheet, 0, 10, 8.0, nullptr);
    lxw_format* title = workbook_add_format(book);
    format_set_bold(title);
    format_set_align(title, LXW_ALIGN_CENTER);
    lxw_format* cell = workbook_add_format(book);
    format_set_align(cell, LXW_ALIGN_LEFT);

    const int n = names.size();
    // The two caption rows sit past the data rows, which start at row 19; for 1000 names, below is
    // 1031 and rows is 1033.
    const int below = n + 31;
    // At least 100 rows, and always enough to hold both caption rows at below and below + 1.
    const int rows = std::max(100, below + 2);
    // Row-major grid of empty byte arrays; an empty entry is written as a blank cell.
    std::vector<QByteArray> grid(size_t(rows) * kColumns);
    auto at = [&](int r, int c) -> QByteArray& { return grid[size_t(r) * kColumns + size_t(c)]; };
    const QStringList headings{"Name", "Lenght", "Girth", "Area", "Angle", "Radian", "Width", "Hight", "Radius",
                               "Diameter"};
    for (int c = 0; c < 10; ++c)
        at(18, c) = headings.at(c).toUtf8();
    for (int i = 0; i < n; ++i) {
        at(19 + i, 0) = names.at(i).toUtf8();
        // values holds nine entries per name, so name i's figures are entries 9 * i to 9 * i + 8,
        // and values must have at least 9 * n entries.
        for (int v = 0; v < 9; ++v)
            at(19 + i, 1 + v) = values.at(9 * i + v).toUtf8();
    }
    at(below, 0) = "Corporate:";
    at(below, 4) = "Product:";
    at(below + 1, 0) = "Operator:";
    at(below + 1, 4) = "Date:";
    at(below + 1, 6) = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toUtf8();
    // Writes every cell of every row, blanks in the cell style too: 1033 x 100 = 103,300 cells for
    // 1000 names.
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            if (r == 0 && c == 0)
                worksheet_write_string(sheet, 0, 0, "Image Measurement Result", title);
            else if (at(r, c).isEmpty())
                worksheet_write_blank(sheet, lxw_row_t(r), lxw_col_t(c), cell);
            else
                worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), at(r, c).constData(), cell);
        }
    }
    // The merged range spans row 0, columns 0 to 9, over the title cell written at (0, 0).
    worksheet_merge_range(sheet, 0, 0, 0, 9, "Image Measurement Result", title);
    lxw_image_options options {};
    // Scales the 3840 x 2160 picture to 671 x 340 pixels in the sheet.
    options.x_scale = 671.0 / 3840.0;
    options.y_scale = 340.0 / 2160.0;
    worksheet_insert_image_opt(sheet, 1, 0, QFile::encodeName(picture).constData(), &options);
    // Success only when closing the workbook reports no error.
    return workbook_close(book) == LXW_NO_ERROR;
}

QByteArray bareJpeg(const QString& picture)
{
    const QImage image(picture);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    // Uses the offscreen platform unless the caller chose one, so no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    // Made absolute because the working directory changes below and the printed paths must still
    // point into this folder.
    const QString out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    if (!QDir().mkpath(out)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(out));
        return 1;
    }

    // A data folder of its own with the built-in template: captions and the
    // time stamp in the two rows below the chart.
    QTemporaryDir folder;
    // Points the program's data folder at the temporary folder, so the template written below is
    // the one the export reads.
    qputenv("ZELTORA_HOME", QFile::encodeName(folder.path()));
    // Makes the relative path "./Template/default.ini" resolve inside the temporary folder.
    QDir::setCurrent(folder.path());
    QDir().mkpath(QStringLiteral("Template"));
    {
        SettingsFile layout(QStringLiteral("./Template/default.ini"));
        // Positions are (column, row); they match where bareWorkbook places the captions and time
        // stamp: columns 0 and 4 on the first row below, and column 6 for the time on the second.
        layout.setValue(QStringLiteral("imagePos"), QPoint(0, 0));
        layout.setValue(QStringLiteral("strList"), QStringList{"a", "b", "c", "d"});
        layout.setValue(QStringLiteral("pos_0_DOWN"), QPoint(0, 0));
        layout.setValue(QStringLiteral("pos_1_DOWN"), QPoint(4, 0));
        layout.setValue(QStringLiteral("pos_2_DOWN"), QPoint(0, 1));
        layout.setValue(QStringLiteral("pos_3_DOWN"), QPoint(4, 1));
        layout.setValue(QStringLiteral("timePos_DOWN"), QPoint(6, 1));
    }
    MessagePassing::instance()->setLanguage(1);

    const QString picture = folder.filePath(QStringLiteral("target.jpg"));
    {
        // The QImage wraps the Mat's BGR bytes, using its step as the stride, so it is saved
        // inside this block while bgr still holds them.
        const cv::Mat bgr = specimen::render(3840, 2160);
        const QImage image(bgr.data, bgr.cols, bgr.rows, int(bgr.step), QImage::Format_BGR888);
        if (!image.save(picture)) {
            std::fprintf(stderr, "cannot write the picture\n");
            return 1;
        }
    }

    ItemLayer layer;
    layer.m_nLayerIndex = 0;
    layer.InitMeasureSys();
    layer.SetViewSize(QSize(1920, 1080));
    layer.SetImageSize(QSize(3840, 2160));
    TQMeasureSys* sys = layer.m_pMeasureSys;
    sys->SetMode(1);
    // In this mode each pair of left clicks makes one length.
    sys->m_objContainer.SetCurObjType(TypeP2P);
    sys->m_objContainer.SetCurObjLanguage(1);
    for (int i = 0; i < kLengths; ++i) {
        // Pair i runs from (20 + i % 300, 20 + 2i) to (400 + i % 500, 30 + 2i); for i = 0 that is
        // (20, 20) to (400, 30).
        sys->OnLeftClick(QPointF(20 + i % 300, 20 + i * 2));
        sys->OnLeftClick(QPointF(400 + i % 500, 30 + i * 2));
    }
    sys->m_objContainer.SetCurObjType(0);
    int first = -1;
    int last = -1;
    QStringList names;
    QStringList values;
    // Fetches the same names and values the export writes, so the bare writer gets identical rows.
    sys->GetDataRows(0, nullptr, first, last, names, values);

    const QString workbook = out + QStringLiteral("/measure.xlsx");
    const QString bare = out + QStringLiteral("/bare.xlsx");
    bool ok = true;
    std::vector<double> tBook;
    std::vector<double> tBare;
    // The call comes before "&& ok", so every run still exports after an earlier failure, and ok
    // stays false once any run fails.
    timeInTurns([&] { ok = layer.getAllMeasureDataSLOT(workbook, picture) && ok; },
                [&] { ok = bareWorkbook(bare, picture, names, values) && ok; }, tBook, tBare);
    // Only measure.xlsx is kept in the output folder.
    QFile::remove(bare);

    QString html;
    std::vector<double> tReport;
    std::vector<double> tJpeg;
    qsizetype jpegSize = 0;
    timeInTurns(
        [&] {
            // Cleared each run, so the report saved afterwards comes from the last run alone.
            html.clear();
            MessagePassing::instance()->emitGetAllMeasureDataWord(html, picture);
        },
        [&] { jpegSize = bareJpeg(picture).size(); }, tReport, tJpeg);
    QFile report(out + QStringLiteral("/report.html"));
    // A failure to open or write the report also counts as a failed export.
    if (!report.open(QIODevice::WriteOnly) || report.write(html.toUtf8()) < 0)
        ok = false;
    report.close();

    std::printf("%d lengths (%d data rows), picture 3840 x 2160 JPEG, %d runs each, medians:\n", kLengths,
                int(names.size()), kRuns);
    std::printf("workbook export: %.1f ms (%s, %lld bytes)\n", median(tBook), qPrintable(workbook),
                static_cast<long long>(QFileInfo(workbook).size()));
    std::printf("bare libxlsxwriter write: %.1f ms\n", median(tBare));
    std::printf("workbook / bare libxlsxwriter write: %.2f\n", median(tBook) / median(tBare));
    std::printf("html report: %.1f ms (%s, %lld characters)\n", median(tReport), qPrintable(report.fileName()),
                static_cast<long long>(html.size()));
    std::printf("bare JPEG encode: %.1f ms (%lld bytes)\n", median(tJpeg), static_cast<long long>(jpegSize));
    std::printf("html / bare JPEG encode: %.2f\n", median(tReport) / median(tJpeg));
    // The figures are printed even when an export failed; only the exit status reports it.
    if (!ok) {
        std::fprintf(stderr, "an export failed\n");
        return 1;
    }
    return 0;
}
