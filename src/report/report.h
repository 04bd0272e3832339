// report: the report engine (template model and file, layout, one painter for screen, print and PDF).
#pragma once

#include "report/page.h"
#include "report/printoptions.h"

#include <QList>
#include <QSet>
#include <QString>

namespace report {

// A report template: the main dataset it runs over, its pages with their bands and objects, and
// its print options. Plain value: copy it to snapshot it, compare it with ==. Bands and objects
// carry report-wide ids that stay the same across edits; pointers returned by the finders stay
// valid only until the next structural change (insert or remove).
class Report
{
public:
    Report() = default;

    // Empties the report completely: no pages, no main dataset, default print options, no file
    // name, ids start afresh.
    void clear();
    bool isEmpty() const { return m_pages.isEmpty(); }

    // The dataset whose rows drive the run: an empty dataset gives no pages at all.
    QString mainDatasetName() const { return m_mainDatasetName; }
    void setMainDatasetName(const QString &name) { m_mainDatasetName = name; }

    PrintOptions printOptions() const { return m_printOptions; }
    void setPrintOptions(const PrintOptions &options) { m_printOptions = options; }

    // The file this report was loaded from or last saved to; empty when none. Not compared by ==.
    QString fileName() const { return m_fileName; }
    void setFileName(const QString &fileName) { m_fileName = fileName; }

    const QList<Page> &pages() const { return m_pages; }
    int pageCount() const { return m_pages.size(); }
    Page &page(int index) { return m_pages[index]; }
    const Page &page(int index) const { return m_pages[index]; }
    void addPage(const Page &page); // assigns ids to its bands and objects where they have none
    void insertPage(int index, const Page &page);
    Page takePage(int index);

    // Bands by id. addBand/insertBand give the band (and its objects) fresh ids where they are
    // 0 and return the band's id; takeBand removes and returns the band (for undo).
    Band *band(int bandId);
    const Band *band(int bandId) const;
    int pageOfBand(int bandId) const; // -1 when absent
    int insertBand(int pageIndex, int bandIndex, Band band); // bandIndex -1: append
    Band takeBand(int bandId);

    // Objects by id. insertObject gives the object a fresh id when it has none (or one already
    // used) and returns it; takeObject removes and returns the object (for undo).
    ReportObject *object(int objectId);
    const ReportObject *object(int objectId) const;
    int bandOfObject(int objectId) const; // band id, -1 when absent
    int insertObject(int bandId, int objectIndex, ReportObject object); // objectIndex -1: append
    ReportObject takeObject(int objectId);

    // A fresh id for a band or object; ids are never reused within the report's life.
    int allocateId() { return m_nextId++; }
    int nextId() const { return m_nextId; }

    friend bool operator==(const Report &a, const Report &b);

private:
    void assignIds(QList<Band> &bands);
    int claimId(int wanted, QSet<int> &used);
    QSet<int> usedIds() const;
    bool idInUse(int id) const;

    QString m_mainDatasetName;
    QList<Page> m_pages;
    PrintOptions m_printOptions;
    QString m_fileName;
    int m_nextId = 1;
};

} // namespace report
