#pragma once

namespace report {

struct FormPaper;
class Report;

// A first receipt layout for a paper: the header fields in the title, one master row per item
// line, totals, remark and signatures in the page footer, over frxDBDataset1 as the default
// receipt. Rows share the printable height so that title, eight item lines and footer fit on
// one sheet where the paper allows (at least one item line always does); columns share its
// width. The operator then moves each object onto the form's boxes.
Report startingReceiptTemplate(const FormPaper &paper);

} // namespace report
