/*
 * Keeps the operator's field-to-column pairs in the order given, one pair per field, plus a list
 * of columns to ignore. Pairs come from single strings or from a mapping file whose lines pass
 * through the same check, and toText writes them back in that file's form.
 */
#include "batch/columnmapping.h"

#include "core/error.h"
#include "core/receiptfields.h"

#include <QFile>

QStringList ColumnMapping::fieldNames()
{
    return ReceiptFields::typedHeaderFields() + ReceiptFields::typedItemFields();
}

void ColumnMapping::add(const QString &pair)
{
    // Only the first "=" splits, so a column name may itself contain one: 备注=a=b maps 备注 to a=b.
    const qsizetype equals = pair.indexOf(u'=');
    if (equals < 0)
        throw Error(QStringLiteral("“%1”不是“字段=列名”的形式，例如 顾客名称=客户。").arg(pair));
    const QString field = pair.left(equals).trimmed();
    const QString column = pair.mid(equals + 1).trimmed();
    // fieldNames is built again for each check; only the fields it lists are accepted.
    if (!fieldNames().contains(field))
        throw Error(QStringLiteral("“%1”不是票据的字段；可用的字段：%2。")
                        .arg(field, fieldNames().join(QStringLiteral("、"))));
    for (auto &existing : m_pairs) {
        if (existing.first == field) {
            existing.second = column; // the later word holds, as on a command line
            return;
        }
    }
    m_pairs.append({field, column});
}

void ColumnMapping::addFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("无法读取列对应文件 %1：%2").arg(path, file.errorString()));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i].trimmed();
        // trimmed does not remove a byte order mark, so it is dropped separately, along with the
        // case of a file starting with one.
        if (line.startsWith(QChar(0xFEFF)))
            line.remove(0, 1);
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        try {
            add(line);
        } catch (const Error &error) {
            // i + 1 gives the line number as an editor counts it, blank and comment lines
            // included.
            throw Error(QStringLiteral("列对应文件 %1 第 %2 行：%3").arg(path).arg(i + 1).arg(error.message()));
        }
    }
}

QString ColumnMapping::toText() const
{
    QString text;
    for (const auto &[field, column] : m_pairs)
        text += field + u'=' + column + u'\n';
    return text;
}

QString ColumnMapping::columnFor(const QString &field) const
{
    for (const auto &[f, column] : m_pairs) {
        if (f == field)
            return column;
    }
    return {};
}

// Names are kept as given, without duplicates; ColumnMatch normalizes them when it compares.
void ColumnMapping::ignore(const QString &column)
{
    if (!m_ignored.contains(column))
        m_ignored.append(column);
}
