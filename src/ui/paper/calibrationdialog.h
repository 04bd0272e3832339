#pragma once

#include "form/calibration.h"
#include "form/calibrationstore.h"

#include <QDialog>
#include <QSizeF>

class QComboBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;

// "打印机校准": prints the calibration page on a printer, takes the positions the operator
// measured of crosshairs A and D, shows the correction they give and keeps it for that printer.
class CalibrationDialog : public QDialog
{
    Q_OBJECT

public:
    // The page is printed at paperMm, the paper the receipts are printed on (A4 unless given), so
    // that a narrow form is calibrated on its own paper.
    CalibrationDialog(const QStringList &printerNames, const QString &currentPrinter,
                      QWidget *parent = nullptr, const QSizeF &paperMm = QSizeF(210, 297));
    QSizeF paperSize() const { return m_paperMm; }

    // Where calibrations are kept; the user's settings unless a test sets its own.
    void setStore(const report::CalibrationStore &store);

    QString printerName() const;
    // The correction from the measurement typed so far; throws Error when it gives none.
    report::Calibration measuredCalibration() const;
    // Enters a measurement (mm from the paper's left and top edges) as the operator would.
    void setMeasurement(const QPointF &markA, const QPointF &markD);

    void accept() override;

private:
    void printerChanged();
    void measurementEdited();
    void printPage();
    void resetCalibration();
    QDoubleSpinBox *coordinateBox(const char *name, double value);

    QSizeF m_paperMm;
    report::CalibrationStore m_store;
    bool m_edited = false;
    QComboBox *m_printerBox;
    QLabel *m_currentLabel;
    QDoubleSpinBox *m_aX;
    QDoubleSpinBox *m_aY;
    QDoubleSpinBox *m_dX;
    QDoubleSpinBox *m_dY;
    QLabel *m_resultLabel;
    QPushButton *m_printButton;
    QPushButton *m_resetButton;
    QDialogButtonBox *m_buttons;
};
