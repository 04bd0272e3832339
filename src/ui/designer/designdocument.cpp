/*
 * Holds the report being designed and the undo stack that changes it. The public edit methods
 * check ids, clamp values to the object and page limits, drop edits that would change nothing, and
 * push undo commands, grouping several into one step where an edit touches many items. Those
 * commands call back into the apply* methods, which change m_report and emit the signals the views
 * listen to. open() replaces the report outside the stack and clears its history. save() and
 * open() both mark the stack clean and report the file name.
 */
#include "designdocument.h"

#include "bandcommands.h"
#include "objectcommands.h"
#include "pagebackgroundcommand.h"
#include "pagesetupcommand.h"
#include "replacereportcommand.h"

#include "core/error.h"
#include "report/bandfit.h"
#include "report/bandplacement.h"
#include "report/objectlimits.h"
#include "report/pagelimits.h"
#include "report/templatefile.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace designer {

PageSetup PageSetup::of(const report::Page &page)
{
    return {page.paperSize, page.orientation, page.margins};
}

void PageSetup::applyTo(report::Page &page) const
{
    page.paperSize = paperSize;
    page.orientation = orientation;
    page.margins = margins;
}

DesignDocument::DesignDocument(const report::Report &report, QObject *parent)
    : QObject(parent)
    , m_report(report)
{
}

void DesignDocument::save(const QString &path)
{
    report::saveTemplate(m_report, path);
    // The stack is marked clean only once saveTemplate has returned, so the clean flag tracks the
    // state on disk.
    m_undoStack.setClean();
    Q_EMIT fileNameChanged(m_report.fileName());
}

void DesignDocument::open(const report::Report &report)
{
    // The history is cleared first: applyReport does not go through the stack, so old commands
    // would refer to a report that is gone.
    m_undoStack.clear();
    applyReport(report);
    m_undoStack.setClean();
    Q_EMIT fileNameChanged(m_report.fileName());
}

void DesignDocument::changeProperty(
    const QList<int> &objectIds, report::ObjectProperty property,
    const std::function<QVariant(const report::ReportObject &)> &newValue, const QString &text)
{
    // Each ChangeObjectProperty created with macro as its parent becomes a child of it, so every
    // listed object changes in one undo step.
    auto *macro = new QUndoCommand(text);
    for (int id : objectIds) {
        const report::ReportObject *object = m_report.object(id);
        if (!object)
            continue;
        // No edit takes an object beyond its limits: what the designer saves reads back.
        const QVariant value =
            report::ObjectLimits::clampProperty(object->type, property, newValue(*object));
        if (value != object->property(property))
            new ChangeObjectProperty(this, id, property, value, macro);
    }
    // The stack owns only what is pushed. An empty macro is deleted here, so an edit that changes
    // nothing leaves no undo entry.
    if (macro->childCount() == 0) {
        delete macro;
        return;
    }
    m_undoStack.push(macro);
}

void DesignDocument::changeProperty(const QList<int> &objectIds, report::ObjectProperty property,
                                    const QVariant &value)
{
    // Every object gets the same value, under the default undo text.
    changeProperty(objectIds, property, [&](const report::ReportObject &) { return value; },
                   tr("修改属性"));
}

void DesignDocument::changeGeometries(const QHash<int, QRectF> &geometries, int dragId,
                                      const QString &text)
{
    QHash<int, QRectF> known;
    for (auto it = geometries.begin(); it != geometries.end(); ++it) {
        const report::ReportObject *object = m_report.object(it.key());
        if (!object)
            continue;
        // The geometry is clamped first and then compared, so a drag past the limits that clamps
        // to the current rectangle is left out.
        const QRectF geometry = report::ObjectLimits::clampGeometry(object->type, it.value());
        if (object->geometry != geometry)
            known.insert(it.key(), geometry);
    }
    if (known.isEmpty())
        return;
    // All rectangles go into one command, carrying the drag id passed in.
    m_undoStack.push(new MoveResizeObjects(this, known, dragId, text));
}

void DesignDocument::moveObjectsToBands(const QList<BandMove> &moves, const QString &text)
{
    auto *macro = new QUndoCommand(text);
    for (const BandMove &move : moves) {
        // Unknown ids, and objects already in the target band, add nothing. placeObjects also
        // handles the latter case as a geometry change.
        if (m_report.object(move.objectId) && m_report.band(move.bandId)
            && m_report.bandOfObject(move.objectId) != move.bandId)
            new MoveObjectToBand(this, move.objectId, move.bandId,
                                 report::ObjectLimits::clampGeometry(
                                     m_report.object(move.objectId)->type, move.geometry),
                                 macro);
    }
    if (macro->childCount() == 0) {
        delete macro;
        return;
    }
    m_undoStack.push(macro);
}

void DesignDocument::placeObjects(const QList<BandMove> &moves, const QString &text)
{
    auto *macro = new QUndoCommand(text);
    for (const BandMove &move : moves) {
        const report::ReportObject *object = m_report.object(move.objectId);
        if (!object || !m_report.band(move.bandId))
            continue;
        const QRectF geometry = report::ObjectLimits::clampGeometry(object->type, move.geometry);
        // An object moved to another band takes its new geometry with it. An object that stays in
        // its band gets a plain geometry change, and only if the clamped rectangle differs.
        if (m_report.bandOfObject(move.objectId) != move.bandId)
            new MoveObjectToBand(this, move.objectId, move.bandId, geometry, macro);
        else if (object->geometry != geometry)
            new ChangeObjectProperty(this, move.objectId, report::ObjectProperty::Geometry,
                                     geometry, macro);
    }
    if (macro->childCount() == 0) {
        delete macro;
        return;
    }
    m_undoStack.push(macro);
}

int DesignDocument::addObject(int bandId, const report::ReportObject &object)
{
    const QList<int> ids = addObjects(bandId, {object}, tr("插入对象"));
    // -1 when the band does not exist.
    return ids.value(0, -1);
}

QList<int> DesignDocument::addObjects(int bandId, const QList<report::ReportObject> &objects,
                                      const QString &text)
{
    // An unknown band or an empty list pushes nothing and returns no ids.
    if (!m_report.band(bandId) || objects.isEmpty())
        return {};
    auto *macro = new QUndoCommand(text);
    QList<int> ids;
    QSet<QString> taken = objectNames();
    // Numbers already found taken per kind: thousands of pasted copies do not each count from 1.
    QHash<int, int> firstFree;
    for (report::ReportObject object : objects) {
        // Limits are applied before the object is added, and it gets a fresh id even if the copy
        // carried one.
        object = report::ObjectLimits::clamped(object);
        object.id = m_report.allocateId();
        // An empty name, or one already used by the report or by an earlier object in this list,
        // gets a new name. Adding to taken keeps two pasted copies from sharing one.
        if (object.name.isEmpty() || taken.contains(object.name))
            object.name = uniqueName(object.type, taken, &firstFree[int(object.type)]);
        taken.insert(object.name);
        ids.append(object.id);
        new AddObject(this, bandId, object, macro);
    }
    m_undoStack.push(macro);
    // The ids come back in the same order as objects.
    return ids;
}

void DesignDocument::removeObjects(const QList<int> &objectIds, const QString &text)
{
    auto *macro = new QUndoCommand(text);
    for (int id : objectIds) {
        if (m_report.object(id))
            new RemoveObject(this, id, macro);
    }
    if (macro->childCount() == 0) {
        delete macro;
        return;
    }
    m_undoStack.push(macro);
}

// Brings every page, band and object inside the limits in one undo step, and returns the ids of
// the objects whose clamped form differs.
QList<int> DesignDocument::clampToLimits(const QString &text)
{
    const auto bounded = [](double value, double minimum) {
        // The maximum is the same for every length. The minimum is given per call: the minimum
        // paper side for paper, 0 for margins and heights.
        return std::clamp(value, minimum, report::PageLimits::MaxSide);
    };
    QList<std::pair<int, PageSetup>> setups;
    QList<std::pair<int, double>> heights;
    auto *objects = new QUndoCommand(text);
    QList<int> changed;
    for (int i = 0; i < m_report.pageCount(); ++i) {
        const report::Page &page = m_report.page(i);
        PageSetup setup = PageSetup::of(page);
        setup.paperSize = QSizeF(bounded(setup.paperSize.width(), report::PageLimits::MinPaperSide),
                                 bounded(setup.paperSize.height(), report::PageLimits::MinPaperSide));
        setup.margins = QMarginsF(bounded(setup.margins.left(), 0), bounded(setup.margins.top(), 0),
                                  bounded(setup.margins.right(), 0),
                                  bounded(setup.margins.bottom(), 0));
        // Margins that leave no room to print go back to the usual 10 mm (less on a small sheet).
        report::Page fitted = page;
        setup.applyTo(fitted);
        const QSizeF sheet = fitted.size();
        // For example, a 20 mm tall sheet with 15 mm top and 10 mm bottom margins leaves -5 mm, so
        // top and bottom both become min(10, 5) = 5.
        if (sheet.height() - setup.margins.top() - setup.margins.bottom() <= 0) {
            const double margin = std::min(10.0, sheet.height() / 4);
            setup.margins.setTop(margin);
            setup.margins.setBottom(margin);
        }
        if (sheet.width() - setup.margins.left() - setup.margins.right() <= 0) {
            const double margin = std::min(10.0, sheet.width() / 4);
            setup.margins.setLeft(margin);
            setup.margins.setRight(margin);
        }
        // Applied a second time so that printableRect below sees the repaired margins.
        setup.applyTo(fitted);
        if (!(setup == PageSetup::of(page)))
            setups.append({i, setup});
        // Page header and footer share what is printable; every other band fits between them.
        const double printable = fitted.printableRect().height();
        double pageBands = 0;
        for (const report::Band &band : page.bands) {
            if (band.type == report::BandType::PageHeader || band.type == report::BandType::PageFooter)
                pageBands += bounded(band.height, 0);
        }
        // For example, with 100 mm printable, a 70 mm header and a 50 mm footer scale by 100/120
        // to 58.33 and 41.67, leaving 0 mm of body. A 30 mm header and a 20 mm footer keep their
        // size and leave 50 mm, the cap for every other band.
        const double pageBandScale = pageBands > printable ? printable / pageBands : 1.0;
        const double body = printable - std::min(pageBands, printable);
        for (const report::Band &band : page.bands) {
            double height = bounded(band.height, 0);
            if (band.type == report::BandType::PageHeader || band.type == report::BandType::PageFooter)
                height *= pageBandScale;
            else
                height = std::min(height, body);
            if (band.height != height)
                heights.append({band.id, height});
            for (const report::ReportObject &object : band.objects) {
                const report::ReportObject within = report::ObjectLimits::clamped(object);
                if (within == object)
                    continue;
                changed.append(object.id);
                // Only these three properties are written back, each that clamping altered as its
                // own child of objects.
                for (report::ObjectProperty property :
                     {report::ObjectProperty::Geometry, report::ObjectProperty::Font,
                      report::ObjectProperty::Frame}) {
                    if (within.property(property) != object.property(property))
                        new ChangeObjectProperty(this, object.id, property,
                                                 within.property(property), objects);
                }
            }
        }
    }
    // When nothing is out of its limits, the unused command is deleted and no undo entry is made.
    if (setups.isEmpty() && heights.isEmpty() && objects->childCount() == 0) {
        delete objects;
        return {};
    }
    // Paper, margins, band heights and objects: one undo step.
    m_undoStack.beginMacro(text);
    // Page setups are pushed before heights because push runs redo at once. resizeBand then
    // measures the room against the new paper and margins.
    for (const auto &[index, setup] : std::as_const(setups))
        setPageSetup(index, setup);
    for (const auto &[bandId, height] : std::as_const(heights))
        resizeBand(bandId, height, 0);
    // objects was never pushed when empty, so it is deleted here.
    if (objects->childCount() == 0)
        delete objects;
    else
        m_undoStack.push(objects);
    m_undoStack.endMacro();
    return changed;
}

// Band names are included, so a new object never takes a band's name.
QSet<QString> DesignDocument::objectNames() const
{
    QSet<QString> names;
    for (const report::Page &page : m_report.pages()) {
        for (const report::Band &band : page.bands) {
            names.insert(band.name);
            for (const report::ReportObject &object : band.objects)
                names.insert(object.name);
        }
    }
    return names;
}

QString DesignDocument::uniqueName(report::ObjectType type, const QSet<QString> &taken,
                                   int *lastTaken)
{
    QString prefix;
    switch (type) {
    case report::ObjectType::Text: prefix = QStringLiteral("Memo"); break;
    case report::ObjectType::Line: prefix = QStringLiteral("Line"); break;
    case report::ObjectType::Rectangle: prefix = QStringLiteral("Shape"); break;
    case report::ObjectType::Picture: prefix = QStringLiteral("Picture"); break;
    case report::ObjectType::Barcode: prefix = QStringLiteral("Barcode"); break;
    }
    // The search starts after *lastTaken. For example, with Memo1 to Memo3 taken and *lastTaken 0,
    // it tries 1, 2 and 3, returns Memo4 and stores 4, so the next call starts at 5.
    for (int n = lastTaken ? *lastTaken + 1 : 1;; ++n) {
        const QString name = prefix + QString::number(n);
        if (!taken.contains(name)) {
            if (lastTaken)
                *lastTaken = n;
            return name;
        }
    }
}

int DesignDocument::addBand(int pageIndex, const report::Band &band)
{
    if (pageIndex < 0 || pageIndex >= m_report.pageCount())
        return -1;
    report::Band copy = band;
    // The band and each of its objects get new ids, so a copied band shares no id with its source.
    copy.id = m_report.allocateId();
    for (report::ReportObject &object : copy.objects)
        object.id = m_report.allocateId();
    m_undoStack.push(new AddBand(this, pageIndex, copy));
    return copy.id;
}

void DesignDocument::removeBand(int bandId)
{
    if (m_report.band(bandId))
        m_undoStack.push(new RemoveBand(this, bandId));
}

void DesignDocument::resizeBand(int bandId, double height, int dragId)
{
    const report::Band *band = m_report.band(bandId);
    if (!band)
        return;
    // Negative requests become 0 before the page check.
    height = std::max(0.0, height);
    // A band never grows past what its page leaves it: between page header and footer, or, for
    // those two, what the other of them leaves of the printable height.
    for (const report::Page &page : m_report.pages()) {
        if (page.indexOfBand(bandId) < 0)
            continue;
        const bool pageBand = band->type == report::BandType::PageHeader
                              || band->type == report::BandType::PageFooter;
        // The room is bodyHeight for ordinary bands. A page header or footer also gets its own
        // current height added back, since that height is counted inside what bodyHeight leaves
        // out.
        const double room = report::BandFit::bodyHeight(page) + (pageBand ? band->height : 0.0);
        // A band that is already taller than the room can shrink but never grow. With room 50 and
        // a current height of 80, a request of 90 gives 80 and a request of 60 gives 60.
        height = std::min(height, std::max(room, std::min(band->height, height)));
    }
    // An unchanged height, including one capped back to the current value, pushes nothing.
    if (band->height == height)
        return;
    m_undoStack.push(new ResizeBand(this, bandId, height, dragId));
}

// Dragging a band's top edge changes the height of the band above it. It returns false when the
// band is not found, has no band above, or the new height would be negative.
bool DesignDocument::moveBandTop(int bandId, double top, int dragId)
{
    const int pageIndex = m_report.pageOfBand(bandId);
    if (pageIndex < 0)
        return false;
    const report::Page &page = m_report.page(pageIndex);
    const int above = report::BandPlacement::bandAbove(page, page.indexOfBand(bandId));
    if (above < 0)
        return false;
    // Tops come from the band layout of the page's first printed page.
    const double aboveTop = report::BandPlacement::firstPage(page).at(above).top();
    // The height is rounded to 0.01 mm. A top at 52.347 with the band above starting at 40 gives
    // 12.35.
    const double height = std::round((top - aboveTop) * 100.0) / 100.0;
    if (height < 0)
        return false;
    resizeBand(page.bands[above].id, height, dragId);
    return true;
}

void DesignDocument::reshapeBands(const QList<std::pair<int, double>> &bandHeights,
                                  const QHash<int, QRectF> &geometries, const QString &text)
{
    if (bandHeights.isEmpty() && geometries.isEmpty())
        return;
    // The pushes made by resizeBand and changeGeometries land inside this macro, so the whole
    // reshape undoes in one step.
    m_undoStack.beginMacro(text);
    for (const auto &[bandId, height] : bandHeights)
        resizeBand(bandId, height, 0);
    changeGeometries(geometries, 0, text);
    m_undoStack.endMacro();
}

void DesignDocument::setBandSettings(int bandId, const BandSettings &settings)
{
    const report::Band *band = m_report.band(bandId);
    // Settings that equal what the band already has push nothing.
    if (!band || BandSettings::of(*band) == settings)
        return;
    m_undoStack.push(new ChangeBandSettings(this, bandId, settings));
}

void DesignDocument::setPageSetup(int pageIndex, const PageSetup &setup)
{
    if (pageIndex < 0 || pageIndex >= m_report.pageCount()
        || PageSetup::of(m_report.page(pageIndex)) == setup)
        return;
    m_undoStack.push(new PageSetupCommand(this, pageIndex, setup));
}

void DesignDocument::setPageBackground(int pageIndex, const report::PageBackground &background)
{
    if (pageIndex < 0 || pageIndex >= m_report.pageCount()
        || m_report.page(pageIndex).background == background)
        return;
    m_undoStack.push(new PageBackgroundCommand(this, pageIndex, background));
}

void DesignDocument::replaceReport(const report::Report &report, const QString &text)
{
    report::Report replacement = report;
    // The incoming report takes the current first page's background, so replacing the content
    // keeps the background that is set.
    if (m_report.pageCount() > 0 && replacement.pageCount() > 0)
        replacement.page(0).background = m_report.page(0).background;
    m_undoStack.push(new ReplaceReportCommand(this, replacement, text));
}

void DesignDocument::applyReport(const report::Report &report)
{
    // This bypasses the undo stack. Views hear only pageChanged, once for each page.
    m_report = report;
    for (int i = 0; i < m_report.pageCount(); ++i)
        Q_EMIT pageChanged(i);
}

void DesignDocument::applyObjectProperty(int objectId, report::ObjectProperty property,
                                         const QVariant &value)
{
    report::ReportObject *object = m_report.object(objectId);
    if (!object)
        return;
    object->setProperty(property, value);
    Q_EMIT objectChanged(objectId);
}

void DesignDocument::applyInsertObject(int bandId, int index, const report::ReportObject &object)
{
    const int id = m_report.insertObject(bandId, index, object);
    Q_EMIT objectAdded(id);
}

report::ReportObject DesignDocument::applyTakeObject(int objectId, int *bandId, int *index)
{
    *bandId = m_report.bandOfObject(objectId);
    const report::Band *band = m_report.band(*bandId);
    *index = band ? band->indexOfObject(objectId) : -1;
    report::ReportObject object = m_report.takeObject(objectId);
    Q_EMIT objectRemoved(objectId);
    return object;
}

void DesignDocument::applyInsertBand(int pageIndex, int index, const report::Band &band)
{
    const int id = m_report.insertBand(pageIndex, index, band);
    Q_EMIT bandAdded(id);
    Q_EMIT pageChanged(pageIndex);
}

report::Band DesignDocument::applyTakeBand(int bandId, int *pageIndex, int *index)
{
    *pageIndex = m_report.pageOfBand(bandId);
    *index = *pageIndex >= 0 ? m_report.page(*pageIndex).indexOfBand(bandId) : -1;
    report::Band band = m_report.takeBand(bandId);
    Q_EMIT bandRemoved(bandId);
    Q_EMIT pageChanged(*pageIndex);
    return band;
}

void DesignDocument::applyBandHeight(int bandId, double height)
{
    report::Band *band = m_report.band(bandId);
    if (!band)
        return;
    band->height = height;
    Q_EMIT bandChanged(bandId);
}

void DesignDocument::applyBandSettings(int bandId, const BandSettings &settings)
{
    report::Band *band = m_report.band(bandId);
    if (!band)
        return;
    settings.applyTo(*band);
    Q_EMIT bandChanged(bandId);
}

void DesignDocument::applyPageSetup(int pageIndex, const PageSetup &setup)
{
    // The page index is not checked here. setPageSetup checks it before pushing the command that
    // calls this.
    setup.applyTo(m_report.page(pageIndex));
    Q_EMIT pageChanged(pageIndex);
}

void DesignDocument::applyPageBackground(int pageIndex, const report::PageBackground &background)
{
    m_report.page(pageIndex).background = background;
    Q_EMIT pageChanged(pageIndex);
}

} // namespace designer
