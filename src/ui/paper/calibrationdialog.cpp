/*
 * Lets the operator print the calibration page on a chosen printer, type in where crosshairs A and
 * D landed, and save the correction this gives for that printer. The mark positions come from
 * report::CalibrationPage::marks for the dialog's paper size. They serve as the spin boxes'
 * starting values and as the reference points given to Calibration::fromMeasurement.
 * printerChanged rereads the stored entry and the button states whenever the printer or the store
 * changes, then hands over to measurementEdited, which sets whether Save is enabled. m_edited
 * keeps the result label on its prompt until a value has been changed, so the untouched nominal
 * positions are not offered for saving.
 */
#include "ui/paper/calibrationdialog.h"

#include "core/error.h"
#include "form/calibrationpage.h"
#include "ui/common/errorbox.h"
#include "ui/paper/calibrationpageprinter.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Text for both calibration labels: the identity calibration reads as no correction, and any other
// lists both offsets and both scales to two decimals.
QString describe(const report::Calibration &calibration)
{
    if (calibration.isIdentity())
        return QStringLiteral("不校正");
    return QStringLiteral("横向偏移 %1 毫米，纵向偏移 %2 毫米；横向比例 %3 %，纵向比例 %4 %")
        .arg(calibration.offsetXMm, 0, 'f', 2)
        .arg(calibration.offsetYMm, 0, 'f', 2)
        .arg(calibration.scaleXPercent, 0, 'f', 2)
        .arg(calibration.scaleYPercent, 0, 'f', 2);
}

} // namespace

CalibrationDialog::CalibrationDialog(const QStringList &printerNames, const QString &currentPrinter,
                                     QWidget *parent, const QSizeF &paperMm)
    : QDialog(parent)
    , m_paperMm(paperMm.isValid() && !paperMm.isEmpty() ? paperMm : QSizeF(210, 297))
    , m_printerBox(new QComboBox(this))
    , m_currentLabel(new QLabel(this))
    , m_resultLabel(new QLabel(this))
    , m_printButton(new QPushButton(QStringLiteral("打印校准页"), this))
    , m_resetButton(new QPushButton(QStringLiteral("取消这台打印机的校准"), this))
    , m_buttons(new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this))
{
    setObjectName(QStringLiteral("calibrationDialog"));
    setWindowTitle(QStringLiteral("打印机校准"));
    m_printerBox->setObjectName(QStringLiteral("printerBox"));
    m_printerBox->addItems(printerNames);
    // If currentPrinter is not among the names, the first item stays selected; with no names at
    // all printerName() is empty, which disables printing, reset and Save below.
    m_printerBox->setCurrentText(currentPrinter);
    m_currentLabel->setObjectName(QStringLiteral("currentLabel"));
    m_resultLabel->setObjectName(QStringLiteral("resultLabel"));
    m_resultLabel->setWordWrap(true);
    m_printButton->setObjectName(QStringLiteral("printPageButton"));
    m_resetButton->setObjectName(QStringLiteral("resetButton"));
    m_buttons->button(QDialogButtonBox::Save)->setText(QStringLiteral("保存校准"));
    m_buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("关闭"));

    // marks[0] and marks[3] are crosshairs A and D; the boxes start at their nominal positions,
    // which describe a printer with no error.
    const QList<QPointF> marks = report::CalibrationPage::marks(m_paperMm);
    m_aX = coordinateBox("markAX", marks[0].x());
    m_aY = coordinateBox("markAY", marks[0].y());
    m_dX = coordinateBox("markDX", marks[3].x());
    m_dY = coordinateBox("markDY", marks[3].y());

    auto *steps = new QLabel(
        QStringLiteral("1. 选择打印机，打印校准页（打印时不要缩放）。\n"
                       "2. 用直尺量出十字线 A 和 D 的中心到纸张左边缘和上边缘的距离，填在下面。\n"
                       "3. 保存后，在这台打印机上打印时自动校正位置和比例；预览和导出不受影响。"),
        this);
    auto *printerRow = new QHBoxLayout;
    printerRow->addWidget(m_printerBox, 1);
    printerRow->addWidget(m_printButton);

    auto *measured = new QGroupBox(QStringLiteral("量得的位置（毫米）"), this);
    auto *grid = new QGridLayout(measured);
    grid->addWidget(new QLabel(QStringLiteral("距左边缘"), measured), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("距上边缘"), measured), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("十字线 A (%1, %2)").arg(marks[0].x()).arg(marks[0].y()),
                               measured), 1, 0);
    grid->addWidget(m_aX, 1, 1);
    grid->addWidget(m_aY, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("十字线 D (%1, %2)").arg(marks[3].x()).arg(marks[3].y()),
                               measured), 2, 0);
    grid->addWidget(m_dX, 2, 1);
    grid->addWidget(m_dY, 2, 2);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("当前校准："), m_currentLabel);
    form->addRow(QStringLiteral("新的校准："), m_resultLabel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(steps);
    layout->addLayout(printerRow);
    layout->addWidget(measured);
    layout->addLayout(form);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_resetButton);
    bottom->addStretch();
    bottom->addWidget(m_buttons);
    layout->addLayout(bottom);

    // Saving a calibration may fail (settings not writable): the box says so, the dialog stays.
    connect(m_printerBox, &QComboBox::currentTextChanged, this,
            ErrorBox::command(this, [this] { printerChanged(); }));
    connect(m_printButton, &QPushButton::clicked, this, ErrorBox::command(this, [this] { printPage(); }));
    connect(m_resetButton, &QPushButton::clicked, this,
            ErrorBox::command(this, [this] { resetCalibration(); }));
    connect(m_buttons, &QDialogButtonBox::accepted, this, ErrorBox::command(this, [this] { accept(); }));
    // Closing saves nothing, so it goes straight to reject without the error wrapper.
    connect(m_buttons, &QDialogButtonBox::rejected, this, &CalibrationDialog::reject);
    // Fills the current-calibration label and the button states for the printer selected at start;
    // setStore repeats this for another store.
    printerChanged();
}

// Each measured coordinate gets a box from -50 to 500 mm, shown to 0.01 mm and stepped by 0.1 mm,
// starting at the nominal mark position.
QDoubleSpinBox *CalibrationDialog::coordinateBox(const char *name, double value)
{
    auto *box = new QDoubleSpinBox(this);
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(-50, 500);
    box->setDecimals(2);
    box->setSingleStep(0.1);
    box->setSuffix(QStringLiteral(" mm"));
    // Set before the connect below, so the starting value does not count as an edit.
    box->setValue(value);
    connect(box, &QDoubleSpinBox::valueChanged, this, &CalibrationDialog::measurementEdited);
    return box;
}

void CalibrationDialog::setStore(const report::CalibrationStore &store)
{
    // Replaces the store and rereads the selected printer's entry from the new one.
    m_store = store;
    printerChanged();
}

QString CalibrationDialog::printerName() const
{
    return m_printerBox->currentText();
}

report::Calibration CalibrationDialog::measuredCalibration() const
{
    // The nominal marks for this paper are the reference points; when fromMeasurement throws
    // Error, measurementEdited shows its message in the result label.
    const QList<QPointF> marks = report::CalibrationPage::marks(m_paperMm);
    return report::Calibration::fromMeasurement(marks[0], QPointF(m_aX->value(), m_aY->value()),
                                                marks[3], QPointF(m_dX->value(), m_dY->value()));
}

void CalibrationDialog::setMeasurement(const QPointF &markA, const QPointF &markD)
{
    m_aX->setValue(markA.x());
    m_aY->setValue(markA.y());
    m_dX->setValue(markD.x());
    m_dY->setValue(markD.y());
    // Set by hand because setValue emits nothing when a value is unchanged, so a measurement equal
    // to the nominal one still counts as entered.
    m_edited = true;
    measurementEdited();
}

void CalibrationDialog::printerChanged()
{
    const bool hasPrinter = !printerName().isEmpty();
    QString warning;
    // A non-empty warning takes the place of the stored calibration's description in the label.
    const report::Calibration stored = m_store.load(printerName(), &warning);
    m_currentLabel->setText(!hasPrinter            ? QStringLiteral("没有安装打印机")
                            : !warning.isEmpty() ? warning
                                                 : describe(stored));
    m_printButton->setEnabled(hasPrinter);
    // A damaged entry can be reset too.
    m_resetButton->setEnabled(hasPrinter && (!stored.isIdentity() || !warning.isEmpty()));
    // Save depends on a printer being chosen, so the result and the Save state are worked out
    // again for the new printer; until an edit, the prompt below overwrites the result label.
    measurementEdited();
    if (!m_edited)
        m_resultLabel->setText(QStringLiteral("请先打印校准页并填入量得的位置。"));
}

void CalibrationDialog::measurementEdited()
{
    // A change from anything other than the printer list counts as an edit; a direct call with no
    // sender leaves m_edited as it is.
    if (sender() != nullptr && sender() != m_printerBox)
        m_edited = true;
    bool valid = false;
    if (m_edited) {
        try {
            m_resultLabel->setText(describe(measuredCalibration()));
            valid = true;
        } catch (const Error &error) {
            m_resultLabel->setText(error.message());
        }
    }
    // Save needs both a correction that fromMeasurement accepted and a printer to save it for.
    m_buttons->button(QDialogButtonBox::Save)->setEnabled(valid && !printerName().isEmpty());
}

void CalibrationDialog::printPage()
{
    // HighResolution sets the printer to its device resolution rather than screen resolution.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(printerName());
    try {
        // Errors from starting the print come back as Error and are shown here, so the dialog
        // stays open.
        CalibrationPagePrinter::print(printer, m_paperMm);
    } catch (const Error &error) {
        QMessageBox::warning(this, windowTitle(), error.message());
        return;
    }
    // Only a page that started printing gets the reminder to measure.
    QMessageBox::information(this, windowTitle(),
                             QStringLiteral("校准页（%1 × %2 毫米）已送往打印机 %3。请量出十字线 A 和 D 的位置后填入。")
                                 .arg(m_paperMm.width()).arg(m_paperMm.height()).arg(printerName()));
}

void CalibrationDialog::resetCalibration()
{
    // The default calibration, the identity, stands for no correction; if save throws, the reload
    // below is skipped.
    m_store.save(printerName(), report::Calibration());
    printerChanged();
}

void CalibrationDialog::accept()
{
    // Both measuredCalibration and save may throw, and either one keeps QDialog::accept from
    // running, so the dialog stays open.
    m_store.save(printerName(), measuredCalibration());
    QDialog::accept();
}
