/*
 * Builds a dialog from a report::Page and gives back a copy with the paper size, orientation and
 * margins edited. The paper combo and the width and height boxes are kept in step both ways.
 * Choosing a named paper writes its size into the boxes, and any edit of the boxes reselects the
 * matching named paper or the custom entry. Signal blockers stop each direction from triggering
 * the other. Only page() reads the widgets; every other field of the given page is returned
 * unchanged.
 */
#include "ui/preview/pagesetupdialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// QDoubleSpinBox::setValue clamps into minimum..maximum and rounds to one decimal, so a stored
// value outside the range is shown clamped.
QDoubleSpinBox *millimetreBox(QWidget *parent, double minimum, double maximum, double value)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setRange(minimum, maximum);
    box->setDecimals(1);
    box->setSingleStep(1.0);
    box->setSuffix(QStringLiteral(" 毫米"));
    box->setValue(value);
    return box;
}

// The tolerance suits boxes with one decimal: typing 215.9 × 279.4 matches Letter, but 210.1 × 297
// does not match A4. Width is compared only with width, so 297 × 210 matches no paper and counts
// as custom.
bool sameSize(const QSizeF &a, const QSizeF &b)
{
    return qAbs(a.width() - b.width()) < 0.05 && qAbs(a.height() - b.height()) < 0.05;
}

} // namespace

// The combo's rows are built from this list, so a combo index is also an index into this list. The
// last entry has an invalid QSizeF, which marks the custom size.
QList<PageSetupDialog::Paper> PageSetupDialog::papers()
{
    return {
        {QStringLiteral("A4 (210 × 297 毫米)"), QSizeF(210, 297)},
        {QStringLiteral("A5 (148 × 210 毫米)"), QSizeF(148, 210)},
        {QStringLiteral("A3 (297 × 420 毫米)"), QSizeF(297, 420)},
        {QStringLiteral("B5 (176 × 250 毫米)"), QSizeF(176, 250)},
        {QStringLiteral("Letter (215.9 × 279.4 毫米)"), QSizeF(215.9, 279.4)},
        {QStringLiteral("Legal (215.9 × 355.6 毫米)"), QSizeF(215.9, 355.6)},
        {QStringLiteral("自定义"), QSizeF()},
    };
}

PageSetupDialog::PageSetupDialog(const report::Page &page, QWidget *parent)
    : QDialog(parent)
    , m_page(page)
{
    setObjectName(QStringLiteral("pageSetupDialog"));
    setWindowTitle(QStringLiteral("页面设置"));

    auto *paperBox = new QGroupBox(QStringLiteral("纸张"), this);
    m_paper = new QComboBox(paperBox);
    m_paper->setObjectName(QStringLiteral("paper"));
    for (const Paper &paper : papers())
        m_paper->addItem(paper.name);
    // The boxes start from the page's stored size; page() writes sizes back with the shorter side
    // as the width.
    m_width = millimetreBox(paperBox, 10, 2000, page.paperSize.width());
    m_width->setObjectName(QStringLiteral("paperWidth"));
    m_height = millimetreBox(paperBox, 10, 2000, page.paperSize.height());
    m_height->setObjectName(QStringLiteral("paperHeight"));
    auto *paperForm = new QFormLayout(paperBox);
    paperForm->addRow(QStringLiteral("大小："), m_paper);
    paperForm->addRow(QStringLiteral("宽度："), m_width);
    paperForm->addRow(QStringLiteral("高度："), m_height);

    auto *orientationBox = new QGroupBox(QStringLiteral("方向"), this);
    m_portrait = new QRadioButton(QStringLiteral("纵向"), orientationBox);
    m_portrait->setObjectName(QStringLiteral("portrait"));
    m_landscape = new QRadioButton(QStringLiteral("横向"), orientationBox);
    m_landscape->setObjectName(QStringLiteral("landscape"));
    (page.orientation == report::Page::Orientation::Landscape ? m_landscape : m_portrait)
        ->setChecked(true);
    auto *orientationLayout = new QHBoxLayout(orientationBox);
    orientationLayout->addWidget(m_portrait);
    orientationLayout->addWidget(m_landscape);

    auto *marginBox = new QGroupBox(QStringLiteral("页边距"), this);
    m_left = millimetreBox(marginBox, 0, 500, page.margins.left());
    m_left->setObjectName(QStringLiteral("marginLeft"));
    m_top = millimetreBox(marginBox, 0, 500, page.margins.top());
    m_top->setObjectName(QStringLiteral("marginTop"));
    m_right = millimetreBox(marginBox, 0, 500, page.margins.right());
    m_right->setObjectName(QStringLiteral("marginRight"));
    m_bottom = millimetreBox(marginBox, 0, 500, page.margins.bottom());
    m_bottom->setObjectName(QStringLiteral("marginBottom"));
    auto *marginForm = new QFormLayout(marginBox);
    marginForm->addRow(QStringLiteral("左："), m_left);
    marginForm->addRow(QStringLiteral("上："), m_top);
    marginForm->addRow(QStringLiteral("右："), m_right);
    marginForm->addRow(QStringLiteral("下："), m_bottom);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(paperBox);
    layout->addWidget(orientationBox);
    layout->addWidget(marginBox);
    layout->addWidget(buttons);

    // Selects the entry matching the starting size; this runs before the connections below exist.
    sizeEdited();
    // activated fires only on the operator's choice, not on setCurrentIndex, so sizeEdited
    // reselecting the combo never writes a size back into the boxes.
    connect(m_paper, &QComboBox::activated, this, &PageSetupDialog::paperChosen);
    connect(m_width, &QDoubleSpinBox::valueChanged, this, &PageSetupDialog::sizeEdited);
    connect(m_height, &QDoubleSpinBox::valueChanged, this, &PageSetupDialog::sizeEdited);
}

void PageSetupDialog::paperChosen(int index)
{
    const QSizeF size = papers().at(index).size;
    if (!size.isValid())
        return; // custom: the operator types the size
    // Blocked so that setting the width does not run sizeEdited with the old height. For example,
    // going from A4 to A5 would briefly give 148 × 297, and the combo would jump to custom.
    const QSignalBlocker blockWidth(m_width);
    const QSignalBlocker blockHeight(m_height);
    m_width->setValue(size.width());
    m_height->setValue(size.height());
}

void PageSetupDialog::sizeEdited()
{
    const QSizeF size(m_width->value(), m_height->value());
    const QList<Paper> all = papers();
    // Starts at the custom entry and moves to the named paper whose size matches. With no match,
    // such as 200 × 300, custom stays chosen.
    int index = int(all.size()) - 1;
    for (int i = 0; i < all.size(); ++i) {
        if (all.at(i).size.isValid() && sameSize(all.at(i).size, size))
            index = i;
    }
    // Stops currentIndexChanged from firing while the selection follows the boxes.
    const QSignalBlocker blocker(m_paper);
    m_paper->setCurrentIndex(index);
}

report::Page PageSetupDialog::page() const
{
    // Starts from the given page, so fields this dialog does not show are returned as they came.
    report::Page page = m_page;
    // Paper sizes are kept as the paper is named: the shorter side is the width.
    const double a = m_width->value();
    const double b = m_height->value();
    // For example, a width of 297 and a height of 210 are stored as 210 × 297; the landscape
    // choice is kept separately in orientation.
    page.paperSize = QSizeF(qMin(a, b), qMax(a, b));
    page.orientation = m_landscape->isChecked() ? report::Page::Orientation::Landscape
                                                : report::Page::Orientation::Portrait;
    // QMarginsF takes left, top, right, bottom in that order.
    page.margins = QMarginsF(m_left->value(), m_top->value(), m_right->value(), m_bottom->value());
    return page;
}
