#pragma once

#include "report/dataset.h"

#include <QList>
#include <QVariantList>

namespace designer {

// A receipt made up for the designer's preview when no receipt is stored yet: three item lines
// with their header, under the dataset name and fields the template uses, so the operator sees
// every field filled where it prints. Fields it does not know show their own name.
class SampleDataset : public report::Dataset
{
public:
    SampleDataset(const QString &name, const QStringList &fields);

    QString name() const override { return m_name; }
    QStringList fieldNames() const override { return m_fields; }
    void open() override { m_open = true; }
    void close() override { m_open = false; }
    bool isOpen() const override { return m_open; }
    int rowCount() const override { return int(m_rows.size()); }
    QVariant value(int row, int field) const override;

private:
    QString m_name;
    QStringList m_fields;
    QList<QVariantList> m_rows;
    bool m_open = false;
};

} // namespace designer
