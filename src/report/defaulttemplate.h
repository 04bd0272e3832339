#pragma once

namespace report {

class Report;
struct Page;

// The receipt over frxDBDataset1 the program starts from: A4 portrait, header fields in the
// title, one master band per item line, totals, remark and signatures in the page footer.
Report defaultReceiptTemplate();

// A receipt template of one page: over frxDBDataset1, printing one copy to the default printer
// (预设), as every layout the program starts from does.
Report receiptTemplateOf(const Page &page);

} // namespace report
