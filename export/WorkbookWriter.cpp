#include "WorkbookWriter.h"

#include "ImageFiles.h"
#include "PackageCheck.h"

#include <QByteArray>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QVector>

#include <xlsxwriter.h>

#include <cerrno>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int kDefaultColumnPixels = 64;

// What libxlsxwriter reads from a picture's header to size it: pixels and
// resolution. It stretches a picture by 96 / dpi on top of the scale it is
// given, so the scales that make a picture fill a cell range have to undo
// exactly the resolution it will find; these readers follow its own.
struct PictureHeader
{
    double width = 0.0;
    double height = 0.0;
    double xDpi = 96.0;
    double yDpi = 96.0;
};

quint16 be16(const uchar* p) { return quint16((p[0] << 8) | p[1]); }
quint32 be32(const uchar* p) { return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | p[3]; }
quint16 le16(const uchar* p) { return quint16(p[0] | (p[1] << 8)); }
quint32 le32(const uchar* p) { return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24); }

bool readPng(const uchar* data, qint64 size, PictureHeader& out)
{
    quint32 width = 0;
    quint32 height = 0;
    double xDpi = 96.0;
    double yDpi = 96.0;
    qint64 at = 8;
    while (at + 8 <= size) {
        const quint32 length = be32(data + at);
        const quint32 type = be32(data + at + 4);
        const qint64 body = at + 8;
        if (type == 0x49484452u && body + 8 <= size) { // IHDR
            width = be32(data + body);
            height = be32(data + body + 4);
        }
        if (type == 0x70485973u && body + 9 <= size) { // pHYs
            const quint32 xPpu = be32(data + body);
            const quint32 yPpu = be32(data + body + 4);
            if (data[body + 8] == 1) {
                xDpi = xPpu * 0.0254;
                yDpi = yPpu * 0.0254;
            }
        }
        if (type == 0x49454E44u) // IEND
            break;
        at = body + qint64(length) + 4;
    }
    if (width == 0 || height == 0)
        return false;
    out.width = width;
    out.height = height;
    out.xDpi = xDpi != 0.0 ? xDpi : 96.0;
    out.yDpi = yDpi != 0.0 ? yDpi : 96.0;
    return true;
}

bool readJpeg(const uchar* data, qint64 size, PictureHeader& out)
{
    quint16 width = 0;
    quint16 height = 0;
    double xDpi = 96.0;
    double yDpi = 96.0;
    qint64 at = 2;
    while (at + 4 <= size) {
        const quint16 marker = be16(data + at);
        const quint16 length = be16(data + at + 2);
        const qint64 body = at + 4;
        // Start-of-frame markers; C4, C8 and CC are not frames.
        if ((marker & 0xFFF0) == 0xFFC0 && marker != 0xFFC4 && marker != 0xFFC8 && marker != 0xFFCC
            && body + 5 <= size) {
            height = be16(data + body + 1);
            width = be16(data + body + 3);
        }
        if (marker == 0xFFE0 && body + 12 <= size) {
            const uchar units = data[body + 7];
            const quint16 xDensity = be16(data + body + 8);
            const quint16 yDensity = be16(data + body + 10);
            if (units == 1) {
                xDpi = xDensity;
                yDpi = yDensity;
            }
            if (units == 2) {
                xDpi = xDensity * 2.54;
                yDpi = yDensity * 2.54;
            }
        }
        if (marker == 0xFFDA)
            break;
        at = body + qint64(length) - 2;
        if (length < 2)
            break;
    }
    if (width == 0 || height == 0)
        return false;
    out.width = width;
    out.height = height;
    out.xDpi = xDpi != 0.0 ? xDpi : 96.0;
    out.yDpi = yDpi != 0.0 ? yDpi : 96.0;
    return true;
}

bool readPictureHeader(const uchar* data, qint64 size, PictureHeader& out)
{
    if (size < 4)
        return false;
    if (std::memcmp(data + 1, "PNG", 3) == 0)
        return readPng(data, size, out);
    if (data[0] == 0xFF && data[1] == 0xD8)
        return readJpeg(data, size, out);
    if (std::memcmp(data, "BM", 2) == 0 && size >= 26) {
        // Negative heights (top-down rows) are refused rather than read as huge.
        const quint32 width = le32(data + 18);
        const quint32 height = le32(data + 22);
        if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu)
            return false;
        out.width = width;
        out.height = height;
        return true;
    }
    if (std::memcmp(data, "GIF8", 4) == 0 && size >= 10) {
        out.width = le16(data + 6);
        out.height = le16(data + 8);
        return out.width > 0 && out.height > 0;
    }
    return false;
}

bool readPictureHeader(const QString& file, PictureHeader& out)
{
    QFile f(file);
    if (!openRegularFile(f))
        return false;
    const qint64 size = f.size();
    if (uchar* mapped = f.map(0, size)) {
        const bool ok = readPictureHeader(mapped, size, out);
        f.unmap(mapped);
        return ok;
    }
    const QByteArray bytes = f.readAll();
    return readPictureHeader(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size(), out);
}

// The system's reason is added where a file operation may have set errno.
QString reasonOf(lxw_error error, bool fileOperation = false)
{
    QString reason = QString::fromUtf8(lxw_strerror(error));
    if (fileOperation && errno != 0)
        reason += QStringLiteral(" (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
    return reason;
}

} // namespace

struct WorkbookWriter::Private
{
    QString path;
    QTemporaryFile file;
    QByteArray author;
    QByteArray partsFolder;
    lxw_workbook* workbook = nullptr;
    lxw_worksheet* sheet = nullptr;
    std::vector<lxw_format*> styles;
    // Pixel widths of the columns given a width; the rest have the default.
    std::vector<int> columnPixels;
    // Byte counts of the pictures put in, which the package must hold.
    QVector<qint64> pictureSizes;
    QString error;
    bool saved = false;

    bool fail(const QString& why)
    {
        if (error.isEmpty())
            error = why;
        return false;
    }
    bool cellOk(int row, int column) const
    {
        return sheet && row >= 0 && row < kMaxRows && column >= 0 && column < kMaxColumns;
    }
    lxw_format* style(int index) const
    {
        return index >= 0 && index < int(styles.size()) ? styles[size_t(index)] : nullptr;
    }
    int pixelsOfColumn(int column) const
    {
        return column < int(columnPixels.size()) && columnPixels[size_t(column)] >= 0
                   ? columnPixels[size_t(column)]
                   : kDefaultColumnPixels;
    }
};

WorkbookWriter::WorkbookWriter(const QString& path, const QString& author)
    : d(std::make_unique<Private>())
{
    d->path = path;
    d->author = author.toUtf8();
    const QFileInfo target(path);
    if (path.isEmpty() || target.fileName().isEmpty()) {
        d->fail(QStringLiteral("No file name"));
        return;
    }
    // Hidden and private beside the target, so the final rename stays on one file system.
    d->file.setFileTemplate(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
    if (!d->file.open()) {
        d->fail(d->file.errorString());
        return;
    }
    d->file.close();
    // libxlsxwriter writes each part into a temporary file first and does not
    // check those writes: in a full temporary folder a part was cut short and
    // the workbook still closed without error. Beside the workbook the parts
    // need no room but the workbook's own disk, whose writes the closing checks.
    d->partsFolder = QFile::encodeName(QFileInfo(d->file.fileName()).absolutePath());
    lxw_workbook_options options;
    std::memset(&options, 0, sizeof options);
    options.tmpdir = d->partsFolder.data();
    d->workbook = workbook_new_opt(QFile::encodeName(d->file.fileName()).constData(), &options);
    if (!d->workbook) {
        d->fail(QStringLiteral("Out of memory"));
        return;
    }
    lxw_doc_properties properties;
    std::memset(&properties, 0, sizeof properties);
    properties.author = d->author.data();
    if (workbook_set_properties(d->workbook, &properties) != LXW_NO_ERROR)
        d->fail(QStringLiteral("Out of memory"));
}

WorkbookWriter::~WorkbookWriter()
{
    // Never saved: nothing is written, the temporary file goes with d->file.
    if (d->workbook)
        lxw_workbook_free(d->workbook);
}

bool WorkbookWriter::ok() const
{
    return d->error.isEmpty();
}

QString WorkbookWriter::error() const
{
    return d->error;
}

bool WorkbookWriter::addSheet(const QString& name)
{
    if (!d->workbook || d->sheet)
        return d->fail(QStringLiteral("Worksheet added twice or without a workbook"));
    d->sheet = workbook_add_worksheet(d->workbook, name.toUtf8().constData());
    if (!d->sheet)
        return d->fail(QStringLiteral("Worksheet name refused: %1").arg(name));
    return true;
}

bool WorkbookWriter::setColumnWidth(int first, int last, double width)
{
    if (!d->cellOk(0, first) || !d->cellOk(0, last) || first > last || !(width >= 0.0 && width <= 255.0))
        return d->fail(QStringLiteral("Column width out of range"));
    const lxw_error e = worksheet_set_column(d->sheet, lxw_col_t(first), lxw_col_t(last), width, nullptr);
    if (e != LXW_NO_ERROR)
        return d->fail(reasonOf(e));
    if (int(d->columnPixels.size()) <= last)
        d->columnPixels.resize(size_t(last) + 1, -1);
    for (int c = first; c <= last; ++c)
        d->columnPixels[size_t(c)] = columnPixels(width);
    return true;
}

int WorkbookWriter::addStyle(bool bold, Align align)
{
    if (!d->workbook) {
        d->fail(QStringLiteral("No workbook"));
        return -1;
    }
    lxw_format* format = workbook_add_format(d->workbook);
    if (!format) {
        d->fail(QStringLiteral("Out of memory"));
        return -1;
    }
    if (bold)
        format_set_bold(format);
    switch (align) {
    case Align::General:
        break;
    case Align::Left:
        format_set_align(format, LXW_ALIGN_LEFT);
        break;
    case Align::Center:
        format_set_align(format, LXW_ALIGN_CENTER);
        break;
    case Align::Right:
        format_set_align(format, LXW_ALIGN_RIGHT);
        break;
    }
    d->styles.push_back(format);
    return int(d->styles.size()) - 1;
}

namespace {

// Cut to what one cell holds, never between the halves of a surrogate pair.
// libxlsxwriter stores control characters as _xHHHH_ but leaves text that
// already reads like that alone, so a spreadsheet would show "_x0041_" as "A":
// its underscore is escaped the same way.
QByteArray cellText(const QString& text)
{
    static const QRegularExpression escaped(QStringLiteral("_(x[0-9A-Fa-f]{4}_)"));
    int keep = std::min(int(text.size()), WorkbookWriter::kMaxCellText);
    for (;;) {
        if (keep < text.size() && keep > 0 && text.at(keep - 1).isHighSurrogate())
            --keep;
        QString cut = text.left(keep);
        if (cut.contains(QLatin1String("_x")))
            cut.replace(escaped, QStringLiteral("_x005F_\\1"));
        // The escapes count against the limit too.
        if (cut.size() <= WorkbookWriter::kMaxCellText)
            return cut.toUtf8();
        keep -= cut.size() - WorkbookWriter::kMaxCellText;
    }
}

} // namespace

bool WorkbookWriter::writeText(int row, int column, const QString& text, int style)
{
    if (!d->cellOk(row, column))
        return d->fail(QStringLiteral("Cell (%1, %2) outside the worksheet").arg(row).arg(column));
    lxw_format* format = d->style(style);
    const lxw_error e = text.isEmpty()
                            ? worksheet_write_blank(d->sheet, lxw_row_t(row), lxw_col_t(column), format)
                            : worksheet_write_string(d->sheet, lxw_row_t(row), lxw_col_t(column),
                                                     cellText(text).constData(), format);
    if (e != LXW_NO_ERROR)
        return d->fail(reasonOf(e));
    return true;
}

bool WorkbookWriter::mergeCells(int row, int first, int last, const QString& text, int style)
{
    if (!d->cellOk(row, first) || !d->cellOk(row, last) || first >= last)
        return d->fail(QStringLiteral("Merged range outside the worksheet"));
    const lxw_error e = worksheet_merge_range(d->sheet, lxw_row_t(row), lxw_col_t(first), lxw_row_t(row),
                                              lxw_col_t(last), cellText(text).constData(), d->style(style));
    if (e != LXW_NO_ERROR)
        return d->fail(reasonOf(e));
    return true;
}

bool WorkbookWriter::addPicture(const QString& file, int fromRow, int fromColumn, int toRow, int toColumn)
{
    if (!d->sheet)
        return false;
    if (!d->cellOk(fromRow, fromColumn) || !d->cellOk(toRow, toColumn) || toRow <= fromRow
        || toColumn <= fromColumn) {
        qWarning() << "[Workbook] picture range out of the worksheet";
        return false;
    }
    PictureHeader header;
    if (!readPictureHeader(file, header)) {
        qWarning() << "[Workbook] picture not readable, left out:" << file;
        return false;
    }
    int width = 0;
    for (int c = fromColumn; c < toColumn; ++c)
        width += d->pixelsOfColumn(c);
    const int height = (toRow - fromRow) * kRowPixels;
    // libxlsxwriter walks the cells with the scaled size; a product that comes
    // out a hair under the exact sum would end one cell early with a full-cell
    // offset, a hair over ends on the corner with a zero offset.
    constexpr double kNudge = 1.0 + 1e-9;
    lxw_image_options options;
    std::memset(&options, 0, sizeof options);
    options.x_scale = width * header.xDpi / (96.0 * header.width) * kNudge;
    options.y_scale = height * header.yDpi / (96.0 * header.height) * kNudge;
    const lxw_error e = worksheet_insert_image_opt(d->sheet, lxw_row_t(fromRow), lxw_col_t(fromColumn),
                                                   QFile::encodeName(file).constData(), &options);
    if (e != LXW_NO_ERROR) {
        qWarning() << "[Workbook] picture left out:" << file << lxw_strerror(e);
        return false;
    }
    d->pictureSizes.append(QFileInfo(file).size());
    return true;
}

bool WorkbookWriter::save()
{
    if (d->saved)
        return d->fail(QStringLiteral("Workbook saved twice"));
    d->saved = true;
    if (!d->workbook)
        return false;
    lxw_workbook* workbook = d->workbook;
    d->workbook = nullptr;
    if (!ok()) {
        lxw_workbook_free(workbook);
        return false;
    }
    errno = 0;
    // Closing writes the file and frees the workbook, whether it succeeds or not.
    const lxw_error e = workbook_close(workbook);
    if (e != LXW_NO_ERROR)
        return d->fail(reasonOf(e, true));
    // A part cut short on a disk with no room at all leaves only errno behind.
    if (errno == ENOSPC || errno == EDQUOT || errno == EFBIG || errno == EIO)
        return d->fail(QString::fromLocal8Bit(std::strerror(errno)));
    const QString written = d->file.fileName();
    // Nor does errno tell of a part cut short when closing its temporary file
    // freed the room that the zip's last writes then took: the zip comes out
    // well-formed around the short part. Reading it back shows it.
    const PackageCheck check = checkPackage(written, d->pictureSizes);
    if (!check.whole) {
        qWarning() << "[Workbook] written incomplete:" << check.fault;
        return d->fail(check.systemReason.isEmpty() ? QStringLiteral("The workbook was written incomplete")
                                                    : check.systemReason);
    }
    // The temporary file is private; the workbook is an ordinary document, or
    // keeps the permissions of the one it replaces.
    const QFileInfo replaced(d->path);
    QFile::setPermissions(written, replaced.isFile() ? replaced.permissions()
                                                     : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                                           | QFile::ReadOther);
    if (std::rename(QFile::encodeName(written).constData(), QFile::encodeName(d->path).constData()) != 0)
        return d->fail(QString::fromLocal8Bit(std::strerror(errno)));
    d->file.setAutoRemove(false);
    return true;
}

int WorkbookWriter::columnPixels(double width)
{
    constexpr double kDigit = 7.0;
    constexpr int kPadding = 5;
    if (width <= 0.0)
        return 0;
    if (width < 1.0)
        return int(width * (kDigit + kPadding) + 0.5);
    return int(width * kDigit + 0.5) + kPadding;
}
