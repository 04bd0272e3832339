#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

// Which column of a spreadsheet goes to which field of the receipt, as the operator says it:
// "顾客名称=客户" pairs, from --column or from a mapping file (one pair a line, # starts a comment).
class ColumnMapping
{
public:
    // The receipt's fields a spreadsheet column can fill, in the order a receipt shows them.
    static QStringList fieldNames();

    // Adds "field=column"; throws Error for a field the receipt does not have or a pair without "=".
    void add(const QString &pair);
    // Reads a mapping file (UTF-8); throws Error naming the file and line.
    void addFile(const QString &path);
    // The same pairs as the file addFile reads.
    QString toText() const;

    // The column the operator named for field; empty when none.
    QString columnFor(const QString &field) const;
    const QList<std::pair<QString, QString>> &pairs() const { return m_pairs; }
    bool isEmpty() const { return m_pairs.isEmpty() && m_ignored.isEmpty(); }

    // A column the operator wants printed nowhere, even where its name would match a field.
    void ignore(const QString &column);
    const QStringList &ignoredColumns() const { return m_ignored; }

private:
    QList<std::pair<QString, QString>> m_pairs; // (field, column)
    QStringList m_ignored;
};
