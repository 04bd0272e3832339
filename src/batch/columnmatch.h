#pragma once

#include "batch/columnmapping.h"

#include <QList>
#include <QString>
#include <QStringList>

// How a spreadsheet's columns meet the receipt's fields: by the operator's mapping first, then
// by the field's own name, then by the names accounting and sales programs use for it (客户名称,
// 单号, 品名 …). A column that meets no field is listed, never dropped silently.
class ColumnMatch
{
public:
    // Throws Error when the mapping names a column the file does not have, or when two columns
    // would fill the same field (the operator decides which, with a mapping).
    ColumnMatch(const QStringList &columns, const ColumnMapping &mapping = {});

    // The column (0-based) that fills field; -1 when none does.
    int columnOf(const QString &field) const;
    // The field column fills; empty when none.
    QString fieldOf(int column) const;
    // Column names that fill no field, in file order (blank names as their letter).
    QStringList unmatchedColumns() const;
    // Fields a batch cannot do without that no column fills: 项目, and 金额 unless 数量 and 单价
    // are both there.
    QStringList missingRequired() const;

    // The names a field is known by besides its own (lower case, without spaces or a unit).
    static QStringList synonyms(const QString &field);
    // A column name as compared: no spaces, no "(元)" or other bracketed unit, lower case.
    static QString normalized(const QString &name);

private:
    QStringList m_columns;
    QList<QString> m_fieldOfColumn;
};
