#pragma once

#include <QJsonObject>
#include <QString>

// Reads an exported workbook ("workbook") or report ("report") back through
// read_export.py beside this file, under Debian's /usr/bin/python3 with
// openpyxl and lxml. On any failure to run the reader, returns an empty object
// and says why in error, so the calling test fails rather than skips.
QJsonObject readExport(const QString& kind, const QString& file, QString* error);
