#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace report {
class Dataset;
class DisplayFormat;
}

namespace designer {

// The values of one dataset row, taken once, so the design view can show a template filled
// with the stored receipt. Opening the dataset may throw Error; the dataset is closed again.
class FieldValues
{
public:
    FieldValues() = default;
    static FieldValues fromDataset(report::Dataset &dataset);

    QString datasetName() const { return m_dataset; }
    bool isEmpty() const { return m_values.isEmpty(); }

    // The text with every [dataset."field"] of this dataset replaced by its value, formatted;
    // unknown references stay as written.
    QString resolve(const QString &text, const report::DisplayFormat &format) const;

private:
    QString m_dataset;
    QHash<QString, QVariant> m_values; // lower-case field name -> value of the first row
};

} // namespace designer
