/*
 * Formats a refusal as one line, naming the column only when one is set.
 */
#include "batch/batchrefusal.h"

QString BatchRefusal::text() const
{
    if (column.isEmpty())
        return QStringLiteral("第 %1 行：%2").arg(fileRow).arg(message);
    return QStringLiteral("第 %1 行，列“%2”：%3").arg(fileRow).arg(column, message);
}
