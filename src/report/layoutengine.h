#pragma once

#include "report/preparedreport.h"
#include "report/report.h"

#include <QList>
#include <QLocale>

namespace report {

class Dataset;

// Runs a template over its datasets and lays the bands out into pages. Each dataset is opened
// when the run first uses it and closed when the run ends, whatever happens. Problems (unknown
// datasets or fields, bad expressions, a dataset that cannot be opened) are collected as error
// lines in the result rather than thrown.
class LayoutEngine
{
public:
    // Keeps its own copy of the template (cheap: the lists are shared until written).
    explicit LayoutEngine(const Report &report);

    // Datasets the template may name (matched without regard to letter case); not owned.
    void addDataset(Dataset *dataset);
    // The locale of currency formats; QLocale() by default.
    void setLocale(const QLocale &locale) { m_locale = locale; }

    PreparedReport prepare();

    // Convenience: one dataset, default locale.
    static PreparedReport prepare(const Report &report, Dataset *dataset);

private:
    Report m_report;
    QList<Dataset *> m_datasets;
    QLocale m_locale;
};

} // namespace report
