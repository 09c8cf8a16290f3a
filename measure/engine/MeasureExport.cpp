/*
 * Turns the facade's name and value rows into the two exports: a workbook whose cell grid is
 * filled in memory and then written through WorkbookWriter, and an HTML report string.
 * writeMeasureWorkbook checks the template's chart position and lets Layout turn the time stamp
 * and caption positions into cells. It then sizes the grid to fit everything placed, fills the
 * title, headings and rows, and overlays the placed texts. Only then does it write the cells,
 * merge the title, add the picture and save. measureReport escapes the template fields, reads the
 * logo and picture files into base64 data and joins the document in a fixed order.
 */
#include "MeasureExport.h"

#include "ImageFiles.h"
#include "WorkbookWriter.h"

#include <QBuffer>
#include <QDebug>
#include <QImage>
#include <QVector>

#include <algorithm>

namespace {

// Nine value texts per name, so the values list is read as row i at indices 9i .. 9i + 8.
constexpr int kValuesPerRow = 9;
// Columns of the title, the headings and the data rows.
constexpr int kTableColumns = 1 + kValuesPerRow;
// The picture covers rows y + 1 .. y + 17 and columns x .. x + 10.
constexpr int kPictureRows = 17;
constexpr int kPictureColumns = 11;
// Headings sit on the row after the picture block, so data rows start at y + 19.
constexpr int kHeadingRowOffset = 18;
// Cells placed "below the chart" count their row from y + n + this.
constexpr int kBelowChartOffset = 31;
// The chart's own columns must fit the grid.
constexpr int kMaxChartColumn = kGridColumns - kTableColumns;
// The width given to every column from 0 through the picture's last column.
constexpr double kColumnWidth = 8.0;

// Language 0 and 1 each have their own title; every other value gets the third.
QString workbookTitle(int language)
{
    switch (language) {
    case 0:
        return QStringLiteral("图 像 测 量 信 息");
    case 1:
        return QStringLiteral("Image Measurement Result");
    default:
        return QStringLiteral("圖 像 測 量 信 息");
    }
}

// A position counts only when present and neither coordinate is the -1 marker.
bool isSet(const std::optional<QPoint>& p)
{
    return p && p->x() != -1 && p->y() != -1;
}

// Where the template's time stamp and captions land, kept clear of the chart
// block and inside the grid's columns.
class Layout
{
public:
    // chart is the accepted chart cell and items the number of data rows; together they fix where
    // the table ends. Example: chart (2, 5) with 3 items puts the headings on row 23, the data on
    // rows 24 .. 26 and tableEnd at 27.
    Layout(QPoint chart, int items)
        : m_x(chart.x())
        , m_y(chart.y())
        , m_n(items)
    {
    }

    int x() const { return m_x; }
    int y() const { return m_y; }
    // The first row past the data rows.
    int tableEnd() const { return m_y + kHeadingRowOffset + 1 + m_n; }

    // The cell of an absolute position, or none (logged) when it cannot be used.
    std::optional<QPoint> upCell(QPoint p, const QString& key) const
    {
        // Checked before usable, so an absolute row past the template is refused rather than
        // growing the grid.
        if (p.y() >= kGridRows)
            return refuse(key, p, "below the template's rows");
        return usable(p, key);
    }
    // The cell of a position relative to the area below the chart block.
    std::optional<QPoint> downCell(QPoint p, const QString& key) const
    {
        if (p.y() >= kGridRows)
            return refuse(key, p, "more rows below the chart than a template has");
        // The offset is checked against kGridRows before it is shifted, so the shifted row may
        // pass kGridRows and the grid then grows to hold it. Example: chart (2, 5), 3 items and
        // offset (1, 0) give cell (3, 39).
        return usable(QPoint(p.x() + m_x, p.y() + m_y + m_n + kBelowChartOffset), key);
    }

private:
    std::optional<QPoint> usable(QPoint cell, const QString& key) const
    {
        // A down offset with column -1 lands here when the chart column is 0 and is refused; with
        // chart column 2 it becomes column 1 and is kept.
        if (cell.x() < 0 || cell.y() < 0)
            return refuse(key, cell, "negative coordinate");
        if (cell.x() >= kGridColumns)
            return refuse(key, cell, "past the last column");
        // Only the title row and the heading and data rows within the table's ten columns are
        // protected; cells beside the table or in the picture rows pass.
        const bool inTableColumns = cell.x() >= m_x && cell.x() < m_x + kTableColumns;
        const bool onTitle = cell.y() == m_y;
        const bool onTable = cell.y() >= m_y + kHeadingRowOffset && cell.y() < tableEnd();
        if (inTableColumns && (onTitle || onTable))
            return refuse(key, cell, "on the title, a heading or a data cell");
        return cell;
    }
    static std::optional<QPoint> refuse(const QString& key, QPoint cell, const char* why)
    {
        qWarning() << "[Export] workbook cell of" << key << "left out:" << cell << why;
        return std::nullopt;
    }

    int m_x;
    int m_y;
    int m_n;
};

struct PlacedText
{
    QPoint cell;
    QString text;
};

} // namespace

bool writeMeasureWorkbook(const QString& path, const QString& picture, int language, const WorkbookTemplate& layout,
                          const QStringList& names, const QStringList& values, const QDateTime& now, QString* reason)
{
    QPoint chart(0, 0);
    // The chart column must leave room for the ten table columns inside the hundred-column grid;
    // anything else, a present -1 marker included, falls back to (0, 0) with a warning.
    if (isSet(layout.chart) && layout.chart->x() >= 0 && layout.chart->x() <= kMaxChartColumn
        && layout.chart->y() >= 0 && layout.chart->y() < kGridRows)
        chart = *layout.chart;
    else if (layout.chart)
        qWarning() << "[Export] chart position" << *layout.chart << "unusable, (0, 0) taken";
    const int n = names.size();
    const Layout place(chart, n);

    // Later entries win where cells coincide: the time stamp, then the captions in order.
    QList<PlacedText> placed;
    std::optional<QPoint> timeCell;
    // When both are given the absolute position wins, and if it is refused the time stamp is
    // dropped without trying the offset.
    if (isSet(layout.timeUp))
        timeCell = place.upCell(*layout.timeUp, QStringLiteral("timePos_UP"));
    else if (layout.timeDown) // an offset may well have a column of -1
        timeCell = place.downCell(*layout.timeDown, QStringLiteral("timePos_DOWN"));
    if (timeCell)
        placed.append({*timeCell, now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))});
    for (int k = 0; k < layout.captions.size(); ++k) {
        const WorkbookTemplate::Caption& caption = layout.captions.at(k);
        std::optional<QPoint> cell;
        if (isSet(caption.up))
            cell = place.upCell(*caption.up, QStringLiteral("pos_%1_UP").arg(k));
        else if (caption.down)
            cell = place.downCell(*caption.down, QStringLiteral("pos_%1_DOWN").arg(k));
        if (cell)
            placed.append({*cell, caption.text});
    }

    // At least kGridRows tall, and taller when the data rows or a placed text reach further down,
    // so every write below stays in range.
    int rows = std::max(kGridRows, place.tableEnd());
    for (const PlacedText& p : placed)
        rows = std::max(rows, p.cell.y() + 1);
    QVector<QString> grid(rows * kGridColumns);
    // Row-major: cell (row, column) lives at row * kGridColumns + column.
    auto at = [&](int row, int column) -> QString& { return grid[row * kGridColumns + column]; };

    const int x = chart.x();
    const int y = chart.y();
    const QStringList headings = measureHeadings(language);
    const QString title = workbookTitle(language);
    at(y, x) = title;
    // measureHeadings must give at least ten texts, one for the name column and one per value.
    for (int c = 0; c < kTableColumns; ++c)
        at(y + kHeadingRowOffset, x + c) = headings.at(c);
    for (int i = 0; i < n; ++i) {
        const int row = y + kHeadingRowOffset + 1 + i;
        at(row, x) = names.at(i);
        for (int v = 0; v < kValuesPerRow; ++v)
            at(row, x + 1 + v) = values.value(i * kValuesPerRow + v);
    }
    // Written after the table; Layout has already kept these off the title, heading and data
    // cells.
    for (const PlacedText& p : placed)
        at(p.cell.y(), p.cell.x()) = p.text;

    WorkbookWriter book(path, QStringLiteral("workbook"));
    book.addSheet(QStringLiteral("sheet"));
    // Fixed width for columns 0 .. x + 10, the span the picture reaches.
    book.setColumnWidth(0, x + kPictureColumns - 1, kColumnWidth);
    const int titleStyle = book.addStyle(true, WorkbookWriter::Align::Center);
    const int cellStyle = book.addStyle(false, WorkbookWriter::Align::Left);
    // Writing stops at the first failure the writer reports.
    for (int r = 0; r < rows && book.ok(); ++r) {
        for (int c = 0; c < kGridColumns; ++c)
            book.writeText(r, c, at(r, c), r == y && c == x ? titleStyle : cellStyle);
    }
    // Joins the title row across the ten table columns, carrying the title text and its centred
    // style.
    book.mergeCells(y, x, x + kTableColumns - 1, title, titleStyle);
    // Anchors the picture from the row below the title at column x to the corner at row y + 18,
    // column x + 11.
    book.addPicture(picture, y + 1, x, y + 1 + kPictureRows, x + kPictureColumns);
    if (book.save())
        return true;
    if (reason)
        *reason = book.error();
    return false;
}

namespace {

// Empty for a null image or a failed encode, which leaves the report's img source empty.
QString base64Picture(const QImage& image, const char* format)
{
    if (image.isNull())
        return QString();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format))
        return QString();
    return QString::fromLatin1(bytes.toBase64());
}

// Every report cell, data included, is a header cell holding escaped text.
QString cell(const QString& text)
{
    return QStringLiteral("<th>") + text.toHtmlEscaped() + QStringLiteral("</th>");
}

} // namespace

QString measureReport(const QString& picture, int language, const ReportTemplate& report, const QStringList& names,
                      const QStringList& values)
{
    // Padded to seven so that a short template still fills title, subtitle, four captions and
    // summary; each field is escaped exactly once here.
    QStringList f = report.fields;
    while (f.size() < 7)
        f.append(QString());
    for (QString& field : f)
        field = field.toHtmlEscaped();

    // The logo file is read only when the template names one; a named but unreadable logo is
    // logged.
    const QString logo = report.logoFile.isEmpty() ? QString() : base64Picture(readPictureFile(report.logoFile), "PNG");
    if (!report.logoFile.isEmpty() && logo.isEmpty())
        qWarning() << "[Export] report logo not readable:" << report.logoFile;
    const QString photo = base64Picture(readPictureFile(picture), "JPG");
    if (photo.isEmpty())
        qWarning() << "[Export] report picture not readable:" << picture;
    // Each caption line shows two fields separated by fourteen U+3000 spaces.
    const QString captionLine = QStringLiteral("<h4 >%1") + QString(14, QChar(0x3000)) + QStringLiteral("%2</h4>");

    QString html;
    // A rough size: both base64 images, about 64 characters per cell of the heading and data rows,
    // plus the fixed markup.
    html.reserve(photo.size() + logo.size() + 64 * (names.size() + 1) * (kValuesPerRow + 1) + 4096);
    html += QStringLiteral("<html><head><title>htmlDocx</title></head>");
    html += QStringLiteral("<body style=\"bgcolor:white\">");
    html += QStringLiteral("<p> <img src=\"data:image/png;base64, ") + logo
            + QStringLiteral("\" alt=\"picture\" height=\"50\"></p>");
    html += QStringLiteral("<h1 style=\"text-align:center\" >%1</h1>").arg(f.at(0));
    // arg fills the lowest-numbered placeholder, so the %2 here takes the subtitle.
    html += QStringLiteral("<h2 style=\"text-align:center\" >%2</h2>").arg(f.at(1));
    html += QStringLiteral("<br /><br />");
    // One pass per line, so a "%1" typed into a field stays as typed.
    html += captionLine.arg(f.at(2), f.at(3));
    html += captionLine.arg(f.at(4), f.at(5));
    html += QStringLiteral("<br /><br />");
    html += QStringLiteral("<p> <img src=\"data:image/jpeg;base64, ") + photo
            + QStringLiteral("\" alt=\"picture\" width=\"560\" height=\"315\"></p>");
    html += QStringLiteral("<table width=\"100%\" border=\"1\" cellspacing=\"1\" cellpadding=\"4\" align=\"center\">");
    html += QStringLiteral("<tr>");
    for (const QString& heading : measureHeadings(language))
        html += cell(heading);
    html += QStringLiteral("</tr>");
    for (int i = 0; i < names.size(); ++i) {
        html += QStringLiteral("<tr>");
        html += cell(names.at(i));
        for (int v = 0; v < kValuesPerRow; ++v)
            html += cell(values.value(i * kValuesPerRow + v));
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table><br /><br />");
    html += QStringLiteral("<p>%1</p>").arg(f.at(6));
    html += QStringLiteral("</body></html>");
    return html;
}
