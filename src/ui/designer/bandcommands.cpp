/*
 * Undo commands for bands of a design document; each keeps what it needs to reverse itself and
 * edits the report only through the document's apply methods. ResizeBand merges the steps of one
 * drag, and BandSettings moves a band's own settings in and out as one value.
 */
#include "bandcommands.h"

#include "designdocument.h"
#include "objectcommands.h"

#include <QCoreApplication>

namespace designer {

AddBand::AddBand(DesignDocument *document, int pageIndex, const report::Band &band)
    : QUndoCommand(QCoreApplication::translate("designer", "加入区域"))
    , m_document(document)
    , m_pageIndex(pageIndex)
    , m_band(band)
{
}

void AddBand::undo()
{
    int pageIndex = 0;
    // Records the index the band was taken from so a later redo puts it back at the same place;
    // the page stays m_pageIndex.
    m_document->applyTakeBand(m_band.id, &pageIndex, &m_index);
}

void AddBand::redo()
{
    m_document->applyInsertBand(m_pageIndex, m_index, m_band);
}

RemoveBand::RemoveBand(DesignDocument *document, int bandId)
    : QUndoCommand(QCoreApplication::translate("designer", "删除区域"))
    , m_document(document)
    , m_bandId(bandId)
{
}

void RemoveBand::undo()
{
    m_document->applyInsertBand(m_pageIndex, m_index, m_band);
}

void RemoveBand::redo()
{
    // Redo runs first when the command is pushed, so page, index and the whole band are stored
    // here before undo can reinsert them.
    m_band = m_document->applyTakeBand(m_bandId, &m_pageIndex, &m_index);
}

ResizeBand::ResizeBand(DesignDocument *document, int bandId, double height, int dragId)
    : QUndoCommand(QCoreApplication::translate("designer", "改变区域高度"))
    , m_document(document)
    , m_bandId(bandId)
    , m_newHeight(height)
    , m_dragId(dragId)
{
    // If the band is missing, the old height stays 0.0.
    if (const report::Band *band = document->report().band(bandId))
        m_oldHeight = band->height;
}

void ResizeBand::undo()
{
    m_document->applyBandHeight(m_bandId, m_oldHeight);
}

void ResizeBand::redo()
{
    m_document->applyBandHeight(m_bandId, m_newHeight);
}

int ResizeBand::id() const
{
    // Without a drag id the command returns -1 and is never merged.
    return m_dragId != 0 ? BandHeightCommandId : -1;
}

bool ResizeBand::mergeWith(const QUndoCommand *other)
{
    const auto *next = static_cast<const ResizeBand *>(other);
    if (next->m_dragId != m_dragId || next->m_bandId != m_bandId)
        return false;
    m_newHeight = next->m_newHeight;
    // A drag that ends at its start height, 20 to 25 and back to 20, marks the command obsolete so
    // the stack drops it.
    setObsolete(m_newHeight == m_oldHeight);
    return true;
}

BandSettings BandSettings::of(const report::Band &band)
{
    return {band.type, band.name, band.height, band.datasetName, band.keepHeader};
}

void BandSettings::applyTo(report::Band &band) const
{
    band.type = type;
    band.name = name;
    band.height = height;
    band.datasetName = datasetName;
    band.keepHeader = keepHeader;
}

ChangeBandSettings::ChangeBandSettings(DesignDocument *document, int bandId,
                                       const BandSettings &settings)
    : QUndoCommand(QCoreApplication::translate("designer", "区域设置"))
    , m_document(document)
    , m_bandId(bandId)
    , m_new(settings)
{
    if (const report::Band *band = document->report().band(bandId))
        m_old = BandSettings::of(*band);
}

void ChangeBandSettings::undo()
{
    m_document->applyBandSettings(m_bandId, m_old);
}

void ChangeBandSettings::redo()
{
    m_document->applyBandSettings(m_bandId, m_new);
}

} // namespace designer
