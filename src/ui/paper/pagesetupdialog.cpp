/*
 * Edits a report page's paper size, orientation and margins, and keeps the paper list in step with
 * the typed width and height. The list holds the form papers, then named Qt page sizes, then 自定义.
 * The item data tells them apart: FormPaperBase plus a form index, a PageSizeId, or -1. Choosing
 * an item writes its size into the spin boxes while m_updating is set, which stops sizeEdited from
 * choosing a list item in turn. Typing a size or toggling landscape runs sizeEdited, which selects
 * the matching item. Both paths run checkFormLength, which shows or hides the continuous-form
 * length warning and its fix button.
 */
#include "ui/paper/pagesetupdialog.h"

#include "form/continuousform.h"
#include "form/formpaper.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageSize>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The named sizes offered after the form papers, built once on first use.
const QList<QPageSize::PageSizeId> &namedSizes()
{
    static const QList<QPageSize::PageSizeId> sizes = {
        QPageSize::A3, QPageSize::A4, QPageSize::A5, QPageSize::A6, QPageSize::B5,
        QPageSize::JisB5, QPageSize::Letter, QPageSize::Legal, QPageSize::Executive,
        QPageSize::Envelope10, QPageSize::EnvelopeDL};
    return sizes;
}

// Item data of the paper list: form papers count from here, named page sizes are their id.
constexpr int FormPaperBase = 1000;

// Millimetre box from 0 to max with two decimals; callers raise the minimum where zero makes no
// sense.
QDoubleSpinBox *makeSpin(QWidget *parent, double max)
{
    auto *spin = new QDoubleSpinBox(parent);
    spin->setDecimals(2);
    spin->setRange(0.0, max);
    spin->setSuffix(QStringLiteral(" mm"));
    return spin;
}

} // namespace

PageSetupDialog::PageSetupDialog(const report::Page &page, QWidget *parent)
    : QDialog(parent)
    , m_page(page)
{
    setObjectName(QStringLiteral("pageSetupDialog"));
    setWindowTitle(QStringLiteral("页面设置"));
    auto *layout = new QVBoxLayout(this);

    auto *paperBox = new QGroupBox(QStringLiteral("纸张"), this);
    auto *paperForm = new QFormLayout(paperBox);
    m_paper = new QComboBox(paperBox);
    m_paper->setObjectName(QStringLiteral("paperCombo"));
    // The receipt forms first: the papers the program is mostly used on.
    const QList<report::FormPaper> forms = report::FormPaper::all();
    // FormPaperBase + i is mapped back through FormPaper::all() by index, so that list's order
    // must not change while the dialog is open.
    for (int i = 0; i < forms.size(); ++i)
        m_paper->addItem(forms[i].name, FormPaperBase + i);
    // The separator carries no item data, so paperChosen and sizeEdited skip it as invalid.
    m_paper->insertSeparator(m_paper->count());
    for (QPageSize::PageSizeId id : namedSizes())
        m_paper->addItem(QPageSize::name(id), int(id));
    // -1 marks 自定义: choosing it changes nothing, and as the last item it is where sizeEdited falls
    // back.
    m_paper->addItem(QStringLiteral("自定义"), -1);
    paperForm->addRow(QStringLiteral("纸张大小"), m_paper);
    m_width = makeSpin(paperBox, 2000.0);
    m_height = makeSpin(paperBox, 2000.0);
    m_width->setObjectName(QStringLiteral("paperWidth"));
    m_height->setObjectName(QStringLiteral("paperHeight"));
    // Paper is kept between 10 and 2000 mm on each side.
    m_width->setMinimum(10.0);
    m_height->setMinimum(10.0);
    paperForm->addRow(QStringLiteral("宽度"), m_width);
    paperForm->addRow(QStringLiteral("高度"), m_height);
    auto *orientationRow = new QHBoxLayout;
    m_portrait = new QRadioButton(QStringLiteral("纵向"), paperBox);
    m_portrait->setObjectName(QStringLiteral("portrait"));
    m_landscape = new QRadioButton(QStringLiteral("横向"), paperBox);
    m_landscape->setObjectName(QStringLiteral("landscape"));
    orientationRow->addWidget(m_portrait);
    orientationRow->addWidget(m_landscape);
    paperForm->addRow(QStringLiteral("方向"), orientationRow);
    m_lengthWarning = new QLabel(paperBox);
    m_lengthWarning->setObjectName(QStringLiteral("lengthWarning"));
    m_lengthWarning->setWordWrap(true);
    m_lengthWarning->setStyleSheet(QStringLiteral("color: #b00000"));
    m_fixLength = new QPushButton(paperBox);
    m_fixLength->setObjectName(QStringLiteral("fixLength"));
    paperForm->addRow(m_lengthWarning);
    paperForm->addRow(QString(), m_fixLength);
    m_lengthWarning->hide();
    m_fixLength->hide();
    connect(m_fixLength, &QPushButton::clicked, this, [this] {
        // Puts the nearest real length into the feed direction: width in landscape, height in
        // portrait, the same transposition checkFormLength uses.
        const bool landscape = m_landscape->isChecked();
        QDoubleSpinBox *length = landscape ? m_width : m_height;
        length->setValue(report::ContinuousForm::nearestLength(length->value()));
    });
    layout->addWidget(paperBox);

    auto *marginBox = new QGroupBox(QStringLiteral("页边距"), this);
    auto *marginForm = new QFormLayout(marginBox);
    // Labels and object names in the order of m_margins and of QMarginsF: left, top, right,
    // bottom.
    static const char *const names[4] = {"左", "上", "右", "下"};
    static const char *const objectNames[4] = {"marginLeft", "marginTop", "marginRight", "marginBottom"};
    for (int i = 0; i < 4; ++i) {
        m_margins[i] = makeSpin(marginBox, 500.0);
        m_margins[i]->setObjectName(QString::fromLatin1(objectNames[i]));
        marginForm->addRow(QString::fromUtf8(names[i]), m_margins[i]);
    }
    layout->addWidget(marginBox);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // The signals are connected only after these values are set, and sizeEdited is then run once
    // by hand to select the list item that matches the page's size.
    m_updating = true;
    m_width->setValue(page.paperSize.width());
    m_height->setValue(page.paperSize.height());
    m_portrait->setChecked(page.orientation == report::Page::Orientation::Portrait);
    m_landscape->setChecked(page.orientation == report::Page::Orientation::Landscape);
    m_margins[0]->setValue(page.margins.left());
    m_margins[1]->setValue(page.margins.top());
    m_margins[2]->setValue(page.margins.right());
    m_margins[3]->setValue(page.margins.bottom());
    m_updating = false;
    sizeEdited();

    // activated fires only on a user's choice, not on setCurrentIndex, so the item that sizeEdited
    // selects does not loop back into paperChosen.
    connect(m_paper, &QComboBox::activated, this, &PageSetupDialog::paperChosen);
    connect(m_width, &QDoubleSpinBox::valueChanged, this, &PageSetupDialog::sizeEdited);
    connect(m_height, &QDoubleSpinBox::valueChanged, this, &PageSetupDialog::sizeEdited);
    // The two radio buttons are exclusive and toggle together, so connecting only landscape gives
    // one call per orientation change.
    connect(m_landscape, &QRadioButton::toggled, this, &PageSetupDialog::sizeEdited);
}

void PageSetupDialog::paperChosen(int index)
{
    const QVariant data = m_paper->itemData(index);
    // The separator and 自定义 leave the typed size as it is.
    if (!data.isValid() || data.toInt() < 0)
        return;
    const int id = data.toInt();
    m_updating = true;
    if (id >= FormPaperBase) {
        // QList::value gives a default FormPaper for an index out of range.
        const report::FormPaper paper = report::FormPaper::all().value(id - FormPaperBase);
        m_width->setValue(paper.paperSize.width());
        m_height->setValue(paper.paperSize.height());
        m_portrait->setChecked(paper.orientation == report::Page::Orientation::Portrait);
        m_landscape->setChecked(paper.orientation == report::Page::Orientation::Landscape);
    } else {
        const QSizeF size = QPageSize(QPageSize::PageSizeId(id)).size(QPageSize::Millimeter);
        m_width->setValue(size.width());
        m_height->setValue(size.height());
    }
    m_updating = false;
    // Needed when the chosen paper equals the current values: then no spin box signal ran the
    // check.
    checkFormLength();
}

void PageSetupDialog::checkFormLength()
{
    const bool landscape = m_landscape->isChecked();
    // The sheet as it leaves the printer: width across the tractor, length along the feed.
    const QSizeF paper(m_width->value(), m_height->value());
    // For example, width 100 and height 200 in landscape are checked as a sheet 200 mm across and
    // 100 mm long.
    const QSizeF sheet = landscape ? paper.transposed() : paper;
    const QString warning = report::ContinuousForm::lengthWarning(sheet);
    m_lengthWarning->setText(warning);
    m_lengthWarning->setVisible(!warning.isEmpty());
    m_fixLength->setText(QStringLiteral("改为 %1 mm")
                             .arg(report::ContinuousForm::nearestLength(sheet.height()), 0, 'f', 2));
    m_fixLength->setVisible(!warning.isEmpty());
}

void PageSetupDialog::sizeEdited()
{
    // The warning follows every change, including those made while a list item is being applied;
    // only the list selection waits.
    checkFormLength();
    if (m_updating)
        return;
    // The named size that matches the typed one to 0.5 mm, else custom.
    const QSizeF size(m_width->value(), m_height->value());
    const auto same = [&](const QSizeF &named) {
        return std::abs(named.width() - size.width()) < 0.5
            && std::abs(named.height() - size.height()) < 0.5;
    };
    const auto distance = [&](const QSizeF &named) {
        return std::abs(named.width() - size.width()) + std::abs(named.height() - size.height());
    };
    // Starts on 自定义, the last item, with a distance that is not used until the first match.
    int match = m_paper->count() - 1;
    double matchDistance = 0;
    // Named sizes after the form papers, so a form paper wins where both fit (A4); of two form
    // papers the nearer (241 × 93 is the cut form, not the 93.13 mm continuous one).
    for (int i = m_paper->count() - 1; i >= 0; --i) {
        const QVariant data = m_paper->itemData(i);
        if (!data.isValid() || data.toInt() < 0)
            continue;
        const int id = data.toInt();
        QSizeF named;
        if (id >= FormPaperBase) {
            const report::FormPaper paper = report::FormPaper::all().value(id - FormPaperBase);
            const bool landscape = paper.orientation == report::Page::Orientation::Landscape;
            // A form paper matches only in its own orientation; named sizes are compared by their
            // portrait width and height in either orientation.
            if (landscape != m_landscape->isChecked())
                continue;
            named = paper.paperSize;
        } else {
            named = QPageSize(QPageSize::PageSizeId(id)).size(QPageSize::Millimeter);
        }
        // A lower index replaces the match when it is at least as near, within 1e-9, so among
        // equally near sizes the lowest index wins. For example, a typed 210 × 297 matches a form
        // paper of A4 size and the named A4, both at distance 0, and the form paper, which comes
        // earlier in the list, is kept.
        if (same(named) && (match == m_paper->count() - 1 || distance(named) <= matchDistance + 1e-9)) {
            match = i;
            matchDistance = distance(named);
        }
    }
    m_paper->setCurrentIndex(match);
}

report::Page PageSetupDialog::page() const
{
    // Copying m_page keeps every field this dialog does not edit.
    report::Page page = m_page;
    page.paperSize = QSizeF(m_width->value(), m_height->value());
    page.orientation = m_landscape->isChecked() ? report::Page::Orientation::Landscape
                                                : report::Page::Orientation::Portrait;
    page.margins = QMarginsF(m_margins[0]->value(), m_margins[1]->value(),
                             m_margins[2]->value(), m_margins[3]->value());
    return page;
}
