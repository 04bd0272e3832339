/*
 * Builds the barcode rows of the property panel and passes each user edit to the Apply callback as
 * a Change that sets one option, together with its undo text. setOptions fills the widgets from
 * one object's options. The handlers hang on activated and clicked, which Qt emits only for user
 * actions and not for setCurrentIndex or setChecked, so refreshing the panel never produces an
 * edit. setProblem shows the red message label with a reason, or hides it when the reason is
 * empty.
 */
#include "barcodeeditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>

namespace designer {

BarcodeEditor::BarcodeEditor(Apply apply, QWidget *parent)
    : QWidget(parent)
    , m_apply(std::move(apply))
{
    setObjectName(QStringLiteral("barcodeEditor"));
    auto *form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);

    m_symbology = new QComboBox(this);
    m_symbology->setObjectName(QStringLiteral("symbologyCombo"));
    for (const QString &name : report::BarcodeOptions::symbologies())
        m_symbology->addItem(report::BarcodeOptions::displayName(name), name);
    form->addRow(QStringLiteral("码制"), m_symbology);
    // activated, not currentIndexChanged: setOptions changing the index would otherwise push an
    // undo step each time the selection is shown.
    connect(m_symbology, &QComboBox::activated, this, [this](int index) {
        const QString name = m_symbology->itemData(index).toString();
        // The Change sets the symbology alone, so each selected code keeps its own level, text
        // line and quiet zone.
        m_apply([name](report::BarcodeOptions &options) { options.symbology = name; },
                QStringLiteral("修改码制"));
    });

    m_errorCorrection = new QComboBox(this);
    m_errorCorrection->setObjectName(QStringLiteral("errorCorrectionCombo"));
    // The item data is the one-letter level. The handler passes on its first character as a QChar.
    m_errorCorrection->addItem(QStringLiteral("L（约 7%）"), QStringLiteral("L"));
    m_errorCorrection->addItem(QStringLiteral("M（约 15%）"), QStringLiteral("M"));
    m_errorCorrection->addItem(QStringLiteral("Q（约 25%）"), QStringLiteral("Q"));
    m_errorCorrection->addItem(QStringLiteral("H（约 30%）"), QStringLiteral("H"));
    m_errorCorrection->setToolTip(QStringLiteral("二维码损坏多少仍能扫出；等级越高，码越密"));
    form->addRow(QStringLiteral("纠错等级"), m_errorCorrection);
    connect(m_errorCorrection, &QComboBox::activated, this, [this](int index) {
        // front() is taken from item data, which is never empty here, since all four entries are
        // added above.
        const QChar level = m_errorCorrection->itemData(index).toString().front();
        m_apply([level](report::BarcodeOptions &options) { options.errorCorrection = level; },
                QStringLiteral("修改纠错等级"));
    });

    m_humanReadable = new QCheckBox(QStringLiteral("条码下方印出内容"), this);
    m_humanReadable->setObjectName(QStringLiteral("humanReadableCheck"));
    form->addRow(QString(), m_humanReadable);
    // clicked, unlike toggled, is not emitted by setChecked in setOptions.
    connect(m_humanReadable, &QCheckBox::clicked, this, [this](bool on) {
        m_apply([on](report::BarcodeOptions &options) { options.humanReadable = on; },
                QStringLiteral("条码下方的文字"));
    });

    m_quietZone = new QCheckBox(QStringLiteral("留出静区"), this);
    m_quietZone->setObjectName(QStringLiteral("quietZoneCheck"));
    m_quietZone->setToolTip(QStringLiteral("条码四周的空白，扫描枪靠它找到条码；纸上已有足够空白时才关掉"));
    form->addRow(QString(), m_quietZone);
    connect(m_quietZone, &QCheckBox::clicked, this, [this](bool on) {
        m_apply([on](report::BarcodeOptions &options) { options.quietZone = on; },
                QStringLiteral("静区"));
    });

    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("barcodeProblem"));
    m_problem->setWordWrap(true);
    m_problem->setStyleSheet(QStringLiteral("color: #c00000;"));
    m_problem->hide();
    form->addRow(m_problem);
}

void BarcodeEditor::setOptions(const report::BarcodeOptions &options)
{
    int index = m_symbology->findData(options.symbology);
    if (index < 0) {
        // A name from the file that no encoder knows stays visible until another is picked.
        m_symbology->addItem(QStringLiteral("%1（不存在）").arg(options.symbology), options.symbology);
        // The added entry is the last one, so its index is count() - 1.
        index = m_symbology->count() - 1;
    }
    m_symbology->setCurrentIndex(index);
    m_errorCorrection->setCurrentIndex(
        qMax(0, m_errorCorrection->findData(QString(options.errorCorrection))));
    m_humanReadable->setChecked(options.humanReadable);
    m_quietZone->setChecked(options.quietZone);
    // Error correction can be edited only for "qr", and the human-readable line only for
    // symbologies that isLinear accepts.
    const bool qr = options.symbology == u"qr";
    m_errorCorrection->setEnabled(qr);
    m_humanReadable->setEnabled(report::BarcodeOptions::isLinear(options.symbology));
}

void BarcodeEditor::setProblem(const QString &problem)
{
    m_problem->setText(problem);
    // An empty text hides the label, so it takes no room in the form.
    m_problem->setVisible(!problem.isEmpty());
}

} // namespace designer
