/*
 * Opens datasets lazily for one run and records which it opened and which failed. The destructor
 * closes the opened ones in reverse order of opening.
 */
#include "report/datasetrun.h"

#include "report/dataset.h"

#include "core/error.h"

namespace report {

DatasetRun::DatasetRun(const QList<Dataset *> &datasets, QStringList *errors)
    : m_datasets(datasets)
    , m_errors(errors)
{
}

DatasetRun::~DatasetRun()
{
    // Only datasets this run opened are closed; one that was already open stays open.
    for (auto it = m_opened.rbegin(); it != m_opened.rend(); ++it) {
        try {
            (*it)->close();
        } catch (...) {
            // Closing a read snapshot cannot lose anything; a destructor must not throw.
        }
    }
}

Dataset *DatasetRun::find(const QString &name) const
{
    for (Dataset *dataset : m_datasets) {
        if (dataset && dataset->name().compare(name, Qt::CaseInsensitive) == 0)
            return dataset;
    }
    return nullptr;
}

Dataset *DatasetRun::use(const QString &name)
{
    Dataset *dataset = find(name);
    // A dataset that failed once is not tried again, so its error line is added only once per run.
    if (!dataset || m_failed.contains(dataset))
        return nullptr;
    if (!dataset->isOpen()) {
        try {
            dataset->open();
            m_opened.append(dataset);
        } catch (const Error &error) {
            m_failed.append(dataset);
            m_errors->append(QStringLiteral("无法打开数据集 “%1”：%2")
                                 .arg(dataset->name(), error.message()));
            return nullptr;
        }
    }
    return dataset;
}

} // namespace report
