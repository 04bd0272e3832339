/*
 * Case-insensitive linear search over fieldNames(), fetched once per call; the first match wins.
 */
#include "dataset.h"

namespace report {

int Dataset::fieldIndex(const QString &field) const
{
    const QStringList names = fieldNames();
    for (int i = 0; i < names.size(); ++i) {
        if (names[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace report
