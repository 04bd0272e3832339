#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace report {

class Dataset;

// The datasets of one report run: opens each the first time the run uses it and closes, when the
// run ends, every dataset it opened, also when the run ends by an exception.
class DatasetRun
{
public:
    DatasetRun(const QList<Dataset *> &datasets, QStringList *errors);
    ~DatasetRun();
    DatasetRun(const DatasetRun &) = delete;
    DatasetRun &operator=(const DatasetRun &) = delete;

    // The open dataset of that name (letter case ignored); nullptr when there is none or it could
    // not be opened (an error line is added for the latter; the caller reports unknown names).
    Dataset *use(const QString &name);
    // The dataset of that name without opening it.
    Dataset *find(const QString &name) const;

private:
    QList<Dataset *> m_datasets;
    QList<Dataset *> m_opened;
    QList<Dataset *> m_failed;
    QStringList *m_errors;
};

} // namespace report
