#pragma once

#include "report/preparedreport.h"

#include <QList>
#include <QLocale>

namespace report {

class Dataset;
class Report;

// Runs a template over its datasets and lays the bands out into pages. Each dataset is opened
// when the run first uses it and closed when the run ends, whatever happens. Problems (unknown
// datasets or fields, bad expressions, a dataset that cannot be opened) are collected as error
// lines in the result rather than thrown.
class LayoutEngine
{
public:
    explicit LayoutEngine(const Report &report);

    // Datasets the template may name (matched without regard to letter case); not owned.
    void addDataset(Dataset *dataset);
    // The locale of currency formats; QLocale() by default.
    void setLocale(const QLocale &locale) { m_locale = locale; }

    PreparedReport prepare();

    // Convenience: one dataset, default locale.
    static PreparedReport prepare(const Report &report, Dataset *dataset);

private:
    const Report &m_report;
    QList<Dataset *> m_datasets;
    QLocale m_locale;
};

} // namespace report
