/*
 * Finds two kinds of problems on prepared pages: a text that does not fit its box at the size it
 * actually prints, measured by TextFit, and an item reaching past the paper's edge. checkPage
 * walks one page's items. check joins all pages and fills in object names from the template when
 * one is given. describe turns the list into one line for the operator per entry. A text item that
 * both overflows and lies off the paper yields two entries.
 */
#include "report/overflowcheck.h"

#include "report/preparedreport.h"
#include "report/report.h"
#include "report/textfit.h"

namespace report {

bool OverflowCheck::overflows(const QString &text, const TextStyle &style, const QSizeF &boxMm)
{
    if (text.isEmpty())
        return false;
    // printedPointSize gives the size the text is drawn at, shrunk for shrink-to-fit styles, and
    // fits then measures at exactly that size.
    return !TextFit::fits(text, style, TextFit::printedPointSize(text, style, boxMm), boxMm);
}

bool OverflowCheck::offPaper(const QRectF &rect, const QSizeF &paperMm)
{
    constexpr double Tolerance = 0.01; // mm: the designer's precision
    // Normalizing swaps the edges of a reversed line rect: x = 50 with width -60 gives left = -10,
    // which is off the paper.
    const QRectF r = rect.normalized();
    return r.left() < -Tolerance || r.top() < -Tolerance
        || r.right() > paperMm.width() + Tolerance || r.bottom() > paperMm.height() + Tolerance;
}

QList<Overflow> OverflowCheck::checkPage(const PreparedPage &page, int pageIndex)
{
    QList<Overflow> result;
    for (const PreparedItem &item : page.items) {
        const bool text = item.kind == PreparedItem::Kind::Text;
        if (text && overflows(item.text, item.style, item.rect.size()))
            result.append({pageIndex, item.sourceId, QString(), item.text});
        if (offPaper(item.rect, page.size))
            result.append({pageIndex, item.sourceId, QString(),
                           text || item.kind == PreparedItem::Kind::Barcode ? item.text : QString(),
                           true});
    }
    return result;
}

QList<Overflow> OverflowCheck::check(const PreparedReport &prepared, const Report *report)
{
    QList<Overflow> result;
    for (int i = 0; i < prepared.pages.size(); ++i)
        result += checkPage(prepared.pages[i], i);
    if (report) {
        for (Overflow &overflow : result) {
            // An id with no object in the template leaves the name empty, and describe then falls
            // back to "#id".
            if (const ReportObject *object = report->object(overflow.objectId))
                overflow.objectName = object->name;
        }
    }
    return result;
}

QStringList OverflowCheck::describe(const QList<Overflow> &overflows)
{
    constexpr int Shown = 20; // characters of the text, enough to recognise it
    QStringList lines;
    for (const Overflow &overflow : overflows) {
        const QString name = overflow.objectName.isEmpty()
            ? QStringLiteral("#%1").arg(overflow.objectId)
            : overflow.objectName;
        QString text = overflow.text.simplified();
        // simplified first collapses line breaks and runs of spaces. A 30-character text then
        // keeps its first 20 characters plus an ellipsis.
        if (text.size() > Shown)
            text = text.left(Shown) + QStringLiteral("…");
        // Three message forms: a text overflow quotes the text, an off-paper item without text
        // names only the object, and one with text quotes it too. Page numbers are shown 1-based.
        if (!overflow.offPaper)
            lines.append(QStringLiteral("第 %1 页，%2：“%3”").arg(overflow.page + 1).arg(name, text));
        else if (text.isEmpty())
            lines.append(QStringLiteral("第 %1 页，%2：超出纸张边缘").arg(overflow.page + 1).arg(name));
        else
            lines.append(QStringLiteral("第 %1 页，%2：“%3”超出纸张边缘").arg(overflow.page + 1).arg(name, text));
    }
    return lines;
}

} // namespace report
