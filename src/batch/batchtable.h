#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A spreadsheet read as text: the names in its first row and every later row's cells, each row
// with its number in the file as a spreadsheet program shows it (1 for the first row).
struct BatchTable
{
    struct Row
    {
        int fileRow = 0;
        QStringList cells; // as many as the row has; missing cells are empty
    };

    QStringList columns;
    QList<Row> rows;

    // The column as a spreadsheet names it (A, B, … Z, AA, …) for 0-based index.
    static QString columnLetter(int index);
};
