/*
 * Shows a band's settings in a modal form and reads them back as a new BandSettings through
 * settings() once the caller has the result. The type combo keeps each BandType as int item data,
 * so selection and read-back both go through that data and not through combo positions. The
 * dataset and keep-header fields apply only to master data bands: they are disabled for every
 * other type, and settings() drops their values for those types.
 */
#include "banddialog.h"

#include "banddescription.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLineEdit>

namespace designer {

BandDialog::BandDialog(const BandSettings &settings, const QStringList &datasets, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("区域设置"));
    auto *form = new QFormLayout(this);
    m_name = new QLineEdit(settings.name, this);
    m_name->setObjectName(QStringLiteral("bandName"));
    form->addRow(QStringLiteral("名称"), m_name);
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("bandType"));
    for (report::BandType type : BandDescription::allTypes())
        m_type->addItem(BandDescription::typeName(type), int(type));
    // The entry is found by its stored type value, so the order that allTypes() gives does not
    // matter.
    m_type->setCurrentIndex(m_type->findData(int(settings.type)));
    form->addRow(QStringLiteral("类型"), m_type);
    m_height = new QDoubleSpinBox(this);
    m_height->setObjectName(QStringLiteral("bandHeight"));
    m_height->setDecimals(2);
    m_height->setRange(0.0, 2000.0);
    m_height->setSuffix(QStringLiteral(" mm"));
    m_height->setValue(settings.height);
    form->addRow(QStringLiteral("高度"), m_height);
    m_dataset = new QComboBox(this);
    m_dataset->setEditable(true);
    // The empty first entry means no dataset. Because the combo is editable, a name missing from
    // datasets can also be typed in.
    m_dataset->addItem(QString());
    m_dataset->addItems(datasets);
    // On an editable combo this also shows a name that is not in the list, which keeps a stored
    // dataset that no longer exists visible.
    m_dataset->setCurrentText(settings.datasetName);
    form->addRow(QStringLiteral("数据集"), m_dataset);
    m_keepHeader = new QCheckBox(QStringLiteral("与前面的标题区域印在同一页"), this);
    m_keepHeader->setChecked(settings.keepHeader);
    form->addRow(QString(), m_keepHeader);
    // One lambda serves both the change signal and the initial call below.
    const auto masterOnly = [this] {
        const bool master = m_type->currentData().toInt() == int(report::BandType::MasterData);
        m_dataset->setEnabled(master);
        m_keepHeader->setEnabled(master);
    };
    connect(m_type, &QComboBox::currentIndexChanged, this, masterOnly);
    // Called once here so the enabled state matches the starting type before any change signal
    // fires.
    masterOnly();
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

BandSettings BandDialog::settings() const
{
    BandSettings settings;
    settings.type = report::BandType(m_type->currentData().toInt());
    settings.name = m_name->text().trimmed();
    settings.height = m_height->value();
    const bool master = settings.type == report::BandType::MasterData;
    // Other band types always come back with no dataset and keepHeader false, whatever the
    // disabled fields still hold.
    settings.datasetName = master ? m_dataset->currentText().trimmed() : QString();
    settings.keepHeader = master && m_keepHeader->isChecked();
    return settings;
}

} // namespace designer
