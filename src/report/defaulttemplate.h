#pragma once

namespace report {

class Report;

// The receipt over frxDBDataset1 the program starts from: A4 portrait, header fields in the
// title, one master band per item line, totals, remark and signatures in the page footer.
Report defaultReceiptTemplate();

} // namespace report
