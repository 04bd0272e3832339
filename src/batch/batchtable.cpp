/*
 * Names 0-based columns as a spreadsheet does; index 27 gives AB.
 */
#include "batch/batchtable.h"

QString BatchTable::columnLetter(int index)
{
    QString letters;
    for (int n = index + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}
