#pragma once

#include "report/preparedreport.h"
#include "report/report.h"

#include <QList>
#include <QLocale>

#include <functional>

namespace report {

class Dataset;
class DatasetRun;

// Runs a template over its datasets and lays the bands out into pages. Each dataset is opened
// when the run first uses it and closed when the run ends, whatever happens. Problems (unknown
// datasets or fields, bad expressions, a dataset that cannot be opened) are collected as error
// lines in the result rather than thrown.
class LayoutEngine
{
public:
    // Told during a run how far it has come: master-band rows placed so far, rows the run places
    // in all (every master band's rows), pages started so far. Returning false stops the run; see
    // PreparedReport::cancelled.
    using ProgressHandler = std::function<bool(int rowsDone, int rowCount, int pagesDone)>;
    static constexpr int DefaultProgressInterval = 64; // rows between calls

    // Keeps its own copy of the template (cheap: the lists are shared until written).
    explicit LayoutEngine(const Report &report);

    // Datasets the template may name (matched without regard to letter case); not owned.
    void addDataset(Dataset *dataset);
    // The locale of currency formats; QLocale() by default.
    void setLocale(const QLocale &locale) { m_locale = locale; }
    // Called after every `interval` rows (a receipt of a few lines never calls it). Without a
    // handler the run counts nothing. Exceptions from the handler end the run as any other
    // failure would: the datasets are closed and the exception goes on to the caller.
    void setProgressHandler(ProgressHandler handler, int interval = DefaultProgressInterval);

    PreparedReport prepare();

    // The template run `count` times, one run after the other into the same pages: before run i
    // the engine calls select(i), which points the datasets at that run's rows (a batch of
    // receipts, one receipt a run). Every run starts on a new sheet; the template is compiled and
    // the datasets opened once for all runs.
    PreparedReport prepareEach(int count, const std::function<void(int)> &select);
    // As above, but each run's pages go to sink as soon as the run is laid out and are dropped
    // then: the result holds no pages, only errors and whether the run was cancelled. However many
    // runs there are, no more than one run's pages are held at a time.
    using PageSink = std::function<void(QList<PreparedPage> &pages)>;
    PreparedReport prepareEach(int count, const std::function<void(int)> &select, const PageSink &sink);

    // Convenience: one dataset, default locale.
    static PreparedReport prepare(const Report &report, Dataset *dataset);

private:
    int masterRowCount(DatasetRun &run, Dataset *mainDataset) const;

    Report m_report;
    QList<Dataset *> m_datasets;
    QLocale m_locale;
    ProgressHandler m_progress;
    int m_progressInterval = DefaultProgressInterval;
};

} // namespace report
