#pragma once

#include "report/barcodeoptions.h"
#include "report/barcodesymbol.h"
#include "report/zintlibrary.h"

#include <QString>

namespace report {

// Turns a barcode's content into its symbol through libzint. Text goes in as UTF-8; where it is
// not plain ASCII, the codes that can say so (QR, Data Matrix, PDF417) carry ECI 26 (UTF-8), so
// scanners read Chinese back as written. The linear codes take what their standard allows
// (Code 128: Latin-1; Code 39: digits, capitals and - . space $ / + %; EAN-13: 12 digits, or 13
// with the right check digit).
class BarcodeEncoder
{
public:
    // Opens libzint; throws Error when it is not installed.
    BarcodeEncoder() = default;

    // The symbol, or a symbol whose error names the symbology, the content and what is wrong.
    BarcodeSymbol encode(const BarcodeOptions &options, const QString &content) const;

private:
    ZintLibrary m_zint;
};

} // namespace report
