#pragma once

#include "report/barcodeoptions.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;

namespace designer {

// The barcode rows of the property panel: symbology, QR error correction, human-readable line
// and quiet zone, plus what keeps the code from printing. Each edit is handed on as a change of
// one option, so that several selected codes keep their other options.
class BarcodeEditor : public QWidget
{
    Q_OBJECT

public:
    using Change = std::function<void(report::BarcodeOptions &)>;
    using Apply = std::function<void(const Change &change, const QString &undoText)>;

    BarcodeEditor(Apply apply, QWidget *parent = nullptr);

    void setOptions(const report::BarcodeOptions &options);
    // Why the selected code cannot be printed (empty: it can), shown in red under the options.
    void setProblem(const QString &problem);

private:
    Apply m_apply;
    QComboBox *m_symbology;
    QComboBox *m_errorCorrection;
    QCheckBox *m_humanReadable;
    QCheckBox *m_quietZone;
    QLabel *m_problem;
};

} // namespace designer
