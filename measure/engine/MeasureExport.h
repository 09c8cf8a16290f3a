#pragma once

#include "ExportTemplates.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// The two exports of every measurement of the picture: a workbook laid out by
// the current workbook template, and a single-file HTML report filled from the
// current report template. Rows are the facade's data rows: one name per item
// and nine value texts per item, in the order of the quantity kinds. Both run
// on the calling thread and read the picture file themselves.

// The rows and columns of the workbook's cell grid. Columns are fixed; rows
// grow past kGridRows as far as the data rows and what is placed below the
// table need.
constexpr int kGridColumns = 100;
constexpr int kGridRows = 100;

// The workbook at path: title, picture, headings and data rows at the
// template's chart position (column x, row y), then the time stamp and the
// captions. Cells that the template would put outside the grid, or onto the
// title, a heading or a data cell, are left out and logged with their key.
// False with the reason when the workbook could not be written; then nothing
// was created or replaced at path. A picture that cannot be read is left out.
bool writeMeasureWorkbook(const QString& path, const QString& picture, int language, const WorkbookTemplate& layout,
                          const QStringList& names, const QStringList& values, const QDateTime& now,
                          QString* reason);

// The report document: logo, title, subtitle, two caption lines, the picture as
// base64 JPEG shown at 560 x 315, the table of all rows and the summary, one
// line, every text HTML-escaped. A missing logo or picture leaves its image
// empty; the document is still complete.
QString measureReport(const QString& picture, int language, const ReportTemplate& report, const QStringList& names,
                      const QStringList& values);
