#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace report {

class Report;
struct PreparedPage;
struct PreparedReport;
struct TextStyle;

// One text that does not fit its box on a prepared page, or an object that lies partly or
// wholly off the paper.
struct Overflow
{
    int page = 0;       // 0-based
    int objectId = 0;   // the template object it came from
    QString objectName; // empty when the template is not known
    QString text;       // as printed
    // The object reaches past the paper's edge (the printer cuts it there), rather than its text
    // past its box.
    bool offPaper = false;

    friend bool operator==(const Overflow &, const Overflow &) = default;
};

// Finds texts that run out of their boxes, measured as the painter lays them out (TextFit): too
// wide for the box, or too tall (a wrapped text with more lines than the box holds, or a font
// taller than the box). Shrink-to-fit texts count at the size they print at.
class OverflowCheck
{
public:
    static bool overflows(const QString &text, const TextStyle &style, const QSizeF &boxMm);
    // Whether rect (mm from the sheet's top-left corner; a line's rect may be flat or reversed)
    // reaches past a sheet of paperMm, by more than a hundredth of a millimetre.
    static bool offPaper(const QRectF &rect, const QSizeF &paperMm);

    // The overflowing texts and the objects off the paper of one page (pageIndex goes into the results).
    static QList<Overflow> checkPage(const PreparedPage &page, int pageIndex);

    // The overflowing texts of all pages; names the objects from the template when given.
    static QList<Overflow> check(const PreparedReport &prepared, const Report *report = nullptr);

    // One line per overflow for the operator: page, object and the start of the text.
    static QStringList describe(const QList<Overflow> &overflows);
};

} // namespace report
