#pragma once

#include "batch/batchtable.h"

#include <QByteArray>
#include <QString>

// The first worksheet of an Office Open XML workbook (.xlsx) as text, read through QuaZip and
// Qt's XML reader: shared and inline strings, numbers as the program writes numbers, cells in a
// date format as yyyy-MM-dd. Formulas give their cached value, as the spreadsheet showed it.
namespace XlsxReader {

// The workbook's bytes. Throws Error saying what is wrong (no ZIP file, no worksheet, bad XML
// with its part, line and column, a part too large to be a receipt list).
BatchTable read(const QByteArray &bytes);

} // namespace XlsxReader
