#pragma once

#include <QString>

// Why a row of a batch file cannot print: the file's row, the column (its name in the file, or
// empty when the whole row is meant) and what is wrong in words the operator can act on.
struct BatchRefusal
{
    int fileRow = 0;
    QString column;
    QString message;

    // "第 12 行，列“金额”：…"
    QString text() const;
};
