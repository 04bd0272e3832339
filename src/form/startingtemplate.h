#pragma once

namespace report {

struct FormPaper;
class Report;

// What a starting layout prints besides the receipt's data.
enum class StartingLayout {
    PlainPaper,  // captions with the fields (顾客名称：, the item headings …): a receipt on white paper
    PrePrinted,  // the fields only: the pre-printed form has its own captions, lines and frames
};

// A first receipt layout for a paper: the header fields in the title, one master row per item
// line, totals, remark and signatures in the page footer, over frxDBDataset1 as the default
// receipt. Rows share the printable height so that title, eight item lines and footer fit on
// one sheet where the paper allows (at least one item line always does); columns share its
// width. The date prints as 2026年12月13日 whatever the machine's locale. The operator then moves
// each object onto the form's boxes.
Report startingReceiptTemplate(const FormPaper &paper,
                               StartingLayout layout = StartingLayout::PlainPaper);

} // namespace report
