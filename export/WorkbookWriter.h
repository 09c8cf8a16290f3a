#pragma once

#include <QString>

#include <memory>

// One .xlsx workbook with one worksheet, written through libxlsxwriter.
//
// The file appears at its path only when save() succeeds: the workbook is
// written to a private temporary file beside the path and renamed onto it once
// libxlsxwriter closed it without error and it read back whole, so a failed
// save leaves whatever was at the path untouched and no partial file anywhere.
//
// Use, in this order: construct with the path and the author; addSheet() once;
// setColumnWidth() and addStyle() as needed; writeText() and mergeCells() in any
// order; addPicture(); save() once. Rows and columns count from 0. Texts read
// back in spreadsheet programs exactly as given (up to kMaxCellText). A failure of the
// set-up or of a cell write is kept and makes save() fail with its reason;
// a picture that cannot be added only leaves the sheet without it. One thread
// at a time.
class WorkbookWriter
{
public:
    enum class Align { General, Left, Center, Right };

    // Excel's limit for the text of one cell, in UTF-16 code units.
    static constexpr int kMaxCellText = 32767;
    // Column and row counts of a worksheet.
    static constexpr int kMaxColumns = 16384;
    static constexpr int kMaxRows = 1048576;

    // author becomes the document's creator and last modifier.
    WorkbookWriter(const QString& path, const QString& author);
    ~WorkbookWriter();
    WorkbookWriter(const WorkbookWriter&) = delete;
    WorkbookWriter& operator=(const WorkbookWriter&) = delete;

    // False once anything failed that makes save() fail; error() says what.
    bool ok() const;
    QString error() const;

    // The one worksheet, named name.
    bool addSheet(const QString& name);
    // Width in spreadsheet column-width units of columns first..last.
    bool setColumnWidth(int first, int last, double width);
    // A cell style; the returned index goes to writeText() and mergeCells().
    // Every property not named keeps the default. -1 on failure.
    int addStyle(bool bold, Align align);

    // Text longer than kMaxCellText is cut there; empty text writes a blank
    // cell that still carries the style. style -1 is the default style. A
    // later write to the same cell replaces the earlier one.
    bool writeText(int row, int column, const QString& text, int style);
    // Merges columns first..last of one row and writes text into it.
    bool mergeCells(int row, int first, int last, const QString& text, int style);

    // Places the picture file so that its top-left corner lies on the top-left
    // corner of cell (fromRow, fromColumn) and its bottom-right corner on the
    // top-left corner of cell (toRow, toColumn), stretched as needed. The cells
    // between take their sizes from setColumnWidth() (made before this call)
    // and the default row height. Reads PNG, JPEG, BMP and GIF; false, with
    // nothing added, for a missing or unreadable file.
    bool addPicture(const QString& file, int fromRow, int fromColumn, int toRow, int toColumn);

    // Writes the workbook and puts it at the path. False with error() set when
    // anything failed; then no file was created or replaced. Once only.
    bool save();

    // The pixel width of a column of this width, as spreadsheet programs and
    // libxlsxwriter draw it; the default row is 20 pixels high.
    static int columnPixels(double width);
    static constexpr int kRowPixels = 20;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
