#pragma once

#include "report/reportobject.h"

#include <optional>

namespace report {

struct Page;

// The receipt number as a QR code in a free corner of a layout's title band (the page header
// where there is no title), for the back office's scanner and for finding the receipt again in
// the journal. Only added when the operator asks: a layout never gets one by itself.
struct ReceiptNumberCode
{
    int bandId = 0;
    ReportObject code; // geometry relative to the band

    static constexpr double PreferredSide = 20.0; // mm
    static constexpr double SmallestSide = 12.0;  // mm: 0.4 mm modules for a 25-module QR

    // The first free corner, right ones first (the left side of a receipt holds its labels);
    // nothing when every corner is taken or the band is too low.
    static std::optional<ReceiptNumberCode> place(const Page &page);
};

} // namespace report
