#pragma once

#include "report/page.h"
#include "report/report.h"

#include <QObject>
#include <QSet>
#include <QUndoStack>
#include <QVariant>

#include <functional>

namespace designer {

struct BandSettings;

// The page settings a page setup changes together: paper, orientation, margins.
struct PageSetup
{
    QSizeF paperSize;
    report::Page::Orientation orientation = report::Page::Orientation::Portrait;
    QMarginsF margins;

    static PageSetup of(const report::Page &page);
    void applyTo(report::Page &page) const;
    friend bool operator==(const PageSetup &, const PageSetup &) = default;
};

// The template being designed: owns the Report and its undo stack. Edits arrive as undo commands
// (see the *commands.h files), which change the report only through the apply* functions below;
// those emit the typed change signals the scene, the docks and the window listen to.
class DesignDocument : public QObject
{
    Q_OBJECT

public:
    // Takes a copy of report (file name included) as the starting, clean state.
    explicit DesignDocument(const report::Report &report, QObject *parent = nullptr);

    const report::Report &report() const { return m_report; }
    QUndoStack *undoStack() { return &m_undoStack; }
    bool isModified() const { return !m_undoStack.isClean(); }
    QString fileName() const { return m_report.fileName(); }

    // Writes the template atomically to path, remembers it as the file name and marks the state
    // clean. Throws Error when the file cannot be written.
    void save(const QString &path);

    // A design read from a file in place of this one (report's file name included): not an edit,
    // so the undo steps of the design before are dropped and the new one starts clean.
    void open(const report::Report &report);

    // Edits, each one undo step (pushed onto the stack). Objects are named by id.
    void changeProperty(const QList<int> &objectIds, report::ObjectProperty property,
                        const std::function<QVariant(const report::ReportObject &)> &newValue,
                        const QString &text);
    void changeProperty(const QList<int> &objectIds, report::ObjectProperty property,
                        const QVariant &value);
    // Geometries of several objects at once; with a non-zero dragId consecutive calls with the
    // same id merge into one undo step (a mouse drag).
    void changeGeometries(const QHash<int, QRectF> &geometries, int dragId, const QString &text);
    // Objects into other bands, each at its geometry in its new band; one undo step.
    struct BandMove
    {
        int objectId;
        int bandId;
        QRectF geometry;
    };
    void moveObjectsToBands(const QList<BandMove> &moves, const QString &text);
    // Objects to new geometries, each in the band given (its own or another); one undo step, so
    // undo puts every object back in its band at its place in one go.
    void placeObjects(const QList<BandMove> &moves, const QString &text);
    int addObject(int bandId, const report::ReportObject &object); // returns the new id
    QList<int> addObjects(int bandId, const QList<report::ReportObject> &objects,
                          const QString &text);
    void removeObjects(const QList<int> &objectIds, const QString &text);
    int addBand(int pageIndex, const report::Band &band); // appended; returns the new id
    void removeBand(int bandId);
    void resizeBand(int bandId, double height, int dragId);
    // Moves a band's top on the page (mm) by the height of the band printed just above it (see
    // report::BandPlacement::bandAbove); with a non-zero dragId the steps of one drag merge.
    // False, and nothing changes, when no band is above it or the top would pass that band's top.
    bool moveBandTop(int bandId, double top, int dragId);
    // Band heights and object geometries together, one undo step named text (a band fitted to
    // the rows of a form).
    void reshapeBands(const QList<std::pair<int, double>> &bandHeights,
                      const QHash<int, QRectF> &geometries, const QString &text);
    void setBandSettings(int bandId, const BandSettings &settings);
    void setPageSetup(int pageIndex, const PageSetup &setup);
    void setPageBackground(int pageIndex, const report::PageBackground &background);
    // A whole new design (a starting layout) in place of this one; the file name and the
    // scanned form under the first page stay. One undo step.
    void replaceReport(const report::Report &report, const QString &text);

    // Brings paper, margins, band heights (see report::PageLimits) and every object (see
    // report::ObjectLimits) within their limits, as one undo step named text; returns the ids of
    // the objects it changed; nothing when all is within.
    QList<int> clampToLimits(const QString &text);

    // Names in use by bands and objects, and a free name for a new object of a type
    // (Memo1, Line2 ...).
    QSet<QString> objectNames() const;
    // With lastTaken, numbers up to it are known to be taken and the number chosen is stored
    // there, for naming many objects in a row.
    static QString uniqueName(report::ObjectType type, const QSet<QString> &taken,
                              int *lastTaken = nullptr);

    // A fresh id for merging the steps of one mouse drag.
    int newDragId() { return ++m_lastDragId; }

    // Used by the undo commands only: change the report and tell the listeners.
    void applyObjectProperty(int objectId, report::ObjectProperty property, const QVariant &value);
    void applyInsertObject(int bandId, int index, const report::ReportObject &object);
    report::ReportObject applyTakeObject(int objectId, int *bandId, int *index);
    void applyInsertBand(int pageIndex, int index, const report::Band &band);
    report::Band applyTakeBand(int bandId, int *pageIndex, int *index);
    void applyBandHeight(int bandId, double height);
    void applyBandSettings(int bandId, const BandSettings &settings);
    void applyPageSetup(int pageIndex, const PageSetup &setup);
    void applyPageBackground(int pageIndex, const report::PageBackground &background);
    void applyReport(const report::Report &report);

Q_SIGNALS:
    void objectChanged(int objectId);
    void objectAdded(int objectId);
    void objectRemoved(int objectId);
    void bandChanged(int bandId);
    void bandAdded(int bandId);
    void bandRemoved(int bandId);
    void pageChanged(int pageIndex);
    void fileNameChanged(const QString &fileName);

private:
    report::Report m_report;
    QUndoStack m_undoStack;
    int m_lastDragId = 0;
};

} // namespace designer
