/*
 * Works out what a barcode object shows in the design view and whether it would print. displayed()
 * picks the content: text without fields as written, the real field values when data is present,
 * otherwise sample values. problem() passes the displayed object to BarcodeCheck at export
 * resolution, encoding it first unless a symbol is given. Encoded keeps the last symbol and
 * encodes again only when the options or text differ from the cached ones.
 */
#include "barcodesample.h"

#include "report/barcodecheck.h"
#include "report/barcodesymbol.h"
#include "report/pagepainter.h"
#include "report/textexpression.h"
#include "fieldvalues.h"

namespace designer {

namespace BarcodeSample {

namespace {

// A receipt number as the journal numbers them: digits, which every symbology carries.
constexpr auto SampleValue = u"20240001";
// EAN-13 takes 12 digits (the check digit is added): a Chinese article number.
constexpr auto SampleArticle = u"690123456789";

} // namespace

report::ReportObject displayed(const report::ReportObject &object, const FieldValues *values)
{
    const report::TextExpression expression = report::TextExpression::parse(object.text);
    // Content without fields is drawn exactly as written, so no copy is made.
    if (!expression.hasFields())
        return object;
    report::ReportObject shown = object;
    // Values that exist but are empty count as no data, and the samples below are used.
    if (values && !values->isEmpty()) {
        shown.text = values->resolve(object.text, object.format);
        return shown;
    }
    // The whole content is replaced rather than built from segments, because one sample value has
    // 8 digits, not the 12 that EAN-13 takes.
    if (object.barcode.symbology == u"ean13") {
        shown.text = QString::fromUtf16(SampleArticle);
        return shown;
    }
    shown.text.clear();
    // Each field or function segment becomes the sample number and literal text stays as it is. A
    // literal prefix followed by one field gives the prefix, then 20240001.
    for (const report::TextExpression::Segment &segment : expression.segments())
        shown.text += segment.isField || segment.isFunction() ? QString::fromUtf16(SampleValue)
                                                              : segment.text;
    return shown;
}

QString problem(const report::ReportObject &displayed)
{
    return problem(displayed, report::PagePainter::encodeForDisplay(displayed));
}

QString problem(const report::ReportObject &displayed, const report::BarcodeSymbol &symbol)
{
    return report::BarcodeCheck::problem(symbol, displayed.text, displayed.geometry.size(),
                                         report::BarcodeCheck::ExportDpi);
}

std::shared_ptr<const report::BarcodeSymbol> Encoded::symbol(const report::ReportObject &displayed)
{
    // Only the options and text are compared, so a move or resize keeps the cached symbol. The
    // options are compared with ! and ==, because that is the comparison these code paths use.
    if (!m_symbol || !(m_options == displayed.barcode) || m_text != displayed.text) {
        m_symbol = std::make_shared<report::BarcodeSymbol>(
            report::PagePainter::encodeForDisplay(displayed));
        m_options = displayed.barcode;
        m_text = displayed.text;
    }
    return m_symbol;
}

} // namespace BarcodeSample

} // namespace designer
