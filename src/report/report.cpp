/*
 * Holds a template's pages with their bands and objects, and keeps every band and object id unique
 * across the whole report. Every insert goes through claimId, which checks a wanted id against the
 * set usedIds collects from all pages. A non-positive or taken id is replaced by one from
 * allocateId, and m_nextId is raised past every id handed out. Lookups and takes search pages in
 * order and act on the first match.
 */
#include "report/report.h"

#include "core/error.h"

#include <QSet>

namespace report {

// Assigning a default Report resets every member, the id counter included.
void Report::clear()
{
    *this = Report();
}

bool operator==(const Report &a, const Report &b)
{
    // m_nextId is left out, so reports with the same content compare equal whatever ids they would
    // allocate next.
    return a.m_mainDatasetName == b.m_mainDatasetName && a.m_pages == b.m_pages
        && a.m_printOptions == b.m_printOptions;
}

bool Report::idInUse(int id) const
{
    return usedIds().contains(id);
}

QSet<int> Report::usedIds() const
{
    QSet<int> ids;
    for (const Page &page : m_pages) {
        for (const Band &band : page.bands) {
            ids.insert(band.id);
            for (const ReportObject &object : band.objects)
                ids.insert(object.id);
        }
    }
    return ids;
}

int Report::claimId(int wanted, QSet<int> &used)
{
    const int id = (wanted <= 0 || used.contains(wanted)) ? allocateId() : wanted;
    m_nextId = qMax(m_nextId, id + 1);
    // Marking the id used means a duplicate later in the same batch, such as two objects both
    // carrying id 7, gets a fresh id for the second.
    used.insert(id);
    return id;
}

void Report::assignIds(QList<Band> &bands)
{
    // Ids already in the report are taken first, so a copy of an existing band gets new ids
    // throughout.
    QSet<int> used = usedIds();
    for (Band &band : bands) {
        band.id = claimId(band.id, used);
        for (ReportObject &object : band.objects)
            object.id = claimId(object.id, used);
    }
}

void Report::addPage(const Page &page)
{
    insertPage(m_pages.size(), page);
}

void Report::insertPage(int index, const Page &page)
{
    // The copy is renumbered, leaving the caller's page as it was; the clamp puts an out-of-range
    // index at one end.
    Page copy = page;
    assignIds(copy.bands);
    m_pages.insert(qBound(0, index, int(m_pages.size())), copy);
}

Page Report::takePage(int index)
{
    // Unlike insertPage, the index is not clamped and must name an existing page.
    return m_pages.takeAt(index);
}

Band *Report::band(int bandId)
{
    for (Page &page : m_pages) {
        const int index = page.indexOfBand(bandId);
        if (index >= 0)
            return &page.bands[index];
    }
    return nullptr;
}

const Band *Report::band(int bandId) const
{
    // The non-const lookup does the search, and its result is handed back as const.
    return const_cast<Report *>(this)->band(bandId);
}

int Report::pageOfBand(int bandId) const
{
    for (int i = 0; i < m_pages.size(); ++i) {
        if (m_pages[i].indexOfBand(bandId) >= 0)
            return i;
    }
    return -1;
}

int Report::insertBand(int pageIndex, int bandIndex, Band band)
{
    if (pageIndex < 0 || pageIndex >= m_pages.size())
        throw Error(QStringLiteral("报表没有第 %1 页，无法加入区域。").arg(pageIndex + 1));
    // Wrapped in a list to share assignIds with whole pages.
    QList<Band> single{band};
    assignIds(single);
    band = single.first();
    QList<Band> &bands = m_pages[pageIndex].bands;
    // An out-of-range band index appends.
    if (bandIndex < 0 || bandIndex > bands.size())
        bandIndex = bands.size();
    bands.insert(bandIndex, band);
    return band.id;
}

Band Report::takeBand(int bandId)
{
    for (Page &page : m_pages) {
        const int index = page.indexOfBand(bandId);
        if (index >= 0)
            return page.bands.takeAt(index);
    }
    throw Error(QStringLiteral("报表中没有编号为 %1 的区域。").arg(bandId));
}

ReportObject *Report::object(int objectId)
{
    for (Page &page : m_pages) {
        for (Band &band : page.bands) {
            if (ReportObject *found = band.object(objectId))
                return found;
        }
    }
    return nullptr;
}

const ReportObject *Report::object(int objectId) const
{
    return const_cast<Report *>(this)->object(objectId);
}

int Report::bandOfObject(int objectId) const
{
    for (const Page &page : m_pages) {
        for (const Band &band : page.bands) {
            if (band.indexOfObject(objectId) >= 0)
                return band.id;
        }
    }
    return -1;
}

int Report::insertObject(int bandId, int objectIndex, ReportObject object)
{
    Band *target = band(bandId);
    if (!target)
        throw Error(QStringLiteral("报表中没有编号为 %1 的区域，无法加入对象。").arg(bandId));
    QSet<int> used = usedIds();
    object.id = claimId(object.id, used);
    if (objectIndex < 0 || objectIndex > target->objects.size())
        objectIndex = target->objects.size();
    target->objects.insert(objectIndex, object);
    return object.id;
}

ReportObject Report::takeObject(int objectId)
{
    for (Page &page : m_pages) {
        for (Band &band : page.bands) {
            const int index = band.indexOfObject(objectId);
            if (index >= 0)
                return band.objects.takeAt(index);
        }
    }
    throw Error(QStringLiteral("报表中没有编号为 %1 的对象。").arg(objectId));
}

} // namespace report
