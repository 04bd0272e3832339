#pragma once

#include "report/band.h"

#include <QUndoCommand>

namespace designer {

class DesignDocument;

// Adds a band at the end of a page; undo takes it out again.
class AddBand : public QUndoCommand
{
public:
    AddBand(DesignDocument *document, int pageIndex, const report::Band &band);

    void undo() override;
    void redo() override;

private:
    DesignDocument *m_document;
    int m_pageIndex;
    int m_index = -1;
    report::Band m_band; // carries its id, fixed when the command is made
};

// Removes a band with its objects; undo puts it back whole at its old place.
class RemoveBand : public QUndoCommand
{
public:
    RemoveBand(DesignDocument *document, int bandId);

    void undo() override;
    void redo() override;

private:
    DesignDocument *m_document;
    int m_bandId;
    int m_pageIndex = -1;
    int m_index = -1;
    report::Band m_band;
};

// Changes a band's height; the steps of one drag of its bottom edge merge into one.
class ResizeBand : public QUndoCommand
{
public:
    ResizeBand(DesignDocument *document, int bandId, double height, int dragId);

    void undo() override;
    void redo() override;
    int id() const override;
    bool mergeWith(const QUndoCommand *other) override;

private:
    DesignDocument *m_document;
    int m_bandId;
    double m_oldHeight = 0.0;
    double m_newHeight;
    int m_dragId;
};

// A band's own settings, changed together from the band dialog: everything but its id and
// objects.
struct BandSettings
{
    report::BandType type = report::BandType::MasterData;
    QString name;
    double height = 0.0;
    QString datasetName;
    bool keepHeader = false;

    static BandSettings of(const report::Band &band);
    void applyTo(report::Band &band) const;
    friend bool operator==(const BandSettings &, const BandSettings &) = default;
};

// Changes a band's settings; undo restores the old ones.
class ChangeBandSettings : public QUndoCommand
{
public:
    ChangeBandSettings(DesignDocument *document, int bandId, const BandSettings &settings);

    void undo() override;
    void redo() override;

private:
    DesignDocument *m_document;
    int m_bandId;
    BandSettings m_old;
    BandSettings m_new;
};

} // namespace designer
