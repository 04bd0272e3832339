#pragma once

#include "batch/batchtable.h"

#include <QByteArray>
#include <QString>

// CSV as spreadsheet programs save it: UTF-8 with or without a byte order mark, UTF-16 with one,
// or GB18030 (what Chinese spreadsheets write as "CSV"); fields separated by commas (or by tabs
// or semicolons where the first row says so), quoted fields with doubled quotes and line breaks.
namespace CsvReader {

// The bytes as text by the rules above. Throws Error when they are none of these encodings.
QString decode(const QByteArray &bytes);

// The table; the first record names the columns. Throws Error for an unclosed quote (naming the
// row where it starts) or text in no known encoding.
BatchTable read(const QByteArray &bytes);

} // namespace CsvReader
