#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace report {

// A table of rows the report walks. Templates name it (e.g. frxDBDataset1) and its fields; the
// engine opens it when a run first uses it and closes it when the run ends. Implementations throw
// Error (core/error.h) from open() when the data cannot be read.
class Dataset
{
public:
    virtual ~Dataset() = default;

    virtual QString name() const = 0;
    virtual QStringList fieldNames() const = 0;

    virtual void open() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    // Valid while open: a static snapshot taken by open().
    virtual int rowCount() const = 0;
    virtual QVariant value(int row, int field) const = 0;

    // Field index by name without regard to letter case, -1 when there is no such field.
    int fieldIndex(const QString &field) const;
};

} // namespace report
