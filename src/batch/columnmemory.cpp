#include "batch/columnmemory.h"

#include <QCryptographicHash>
#include <QSettings>

namespace ColumnMemory {

namespace {

// One settings group per set of columns, named by a digest of the names (settings keys cannot
// hold every character a column name may have).
QString groupFor(const QStringList &columns)
{
    const QByteArray names = columns.join(QChar(0x1F)).toUtf8();
    return QStringLiteral("BatchColumns/")
        + QString::fromLatin1(QCryptographicHash::hash(names, QCryptographicHash::Sha1).toHex());
}

} // namespace

std::optional<ColumnMapping> recall(const QStringList &columns)
{
    QSettings settings;
    settings.beginGroup(groupFor(columns));
    // The names are kept beside the digest: a mapping is offered only for exactly these columns.
    if (settings.value(QStringLiteral("columns")).toStringList() != columns)
        return std::nullopt;
    ColumnMapping mapping;
    try {
        for (const QString &pair : settings.value(QStringLiteral("pairs")).toStringList())
            mapping.add(pair);
    } catch (const std::exception &) {
        return std::nullopt; // written by another version: offered afresh
    }
    for (const QString &column : settings.value(QStringLiteral("ignored")).toStringList())
        mapping.ignore(column);
    return mapping;
}

void remember(const QStringList &columns, const ColumnMapping &mapping)
{
    QStringList pairs;
    for (const auto &[field, column] : mapping.pairs())
        pairs << field + u'=' + column;
    QSettings settings;
    settings.beginGroup(groupFor(columns));
    settings.setValue(QStringLiteral("columns"), columns);
    settings.setValue(QStringLiteral("pairs"), pairs);
    settings.setValue(QStringLiteral("ignored"), mapping.ignoredColumns());
}

} // namespace ColumnMemory
