#pragma once

#include "batch/columnmapping.h"

#include <QTableWidget>

#include <optional>

struct BatchTable;

// The mapping step of a batch: one line per column of the file with its name, its first (different)
// values and the receipt field it goes to, which the operator can change. A field is filled by one
// column at most: choosing it for a column takes it from the column that had it.
class ColumnMappingView : public QTableWidget
{
    Q_OBJECT

public:
    enum Column { NameColumn, ValuesColumn, FieldColumn };
    static constexpr int ShownValues = 3; // different values shown per column

    explicit ColumnMappingView(QWidget *parent = nullptr);

    // Shows the table's columns, each with the field it is proposed for: remembered's word for
    // the columns it names, else the field the column's name or a common synonym says.
    void setTable(const BatchTable &table, const std::optional<ColumnMapping> &remembered = std::nullopt);

    // The field the file's column (0-based) goes to; empty: printed nowhere.
    QString field(int column) const;
    void setField(int column, const QString &field);
    // What the operator chose, as pairs for the columns that go somewhere and the others set aside.
    ColumnMapping mapping() const;

Q_SIGNALS:
    void mappingChanged();

private:
    void fieldChosen(int column);

    QStringList m_columns;
    bool m_filling = false;
};
