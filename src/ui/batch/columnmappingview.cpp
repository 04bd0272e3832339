/*
 * Builds and reads the column-to-field table of a batch: setTable fills one row per file column
 * with a display name, a few distinct sample values and a combo box preset by proposedFields,
 * fieldChosen keeps each field on one column at most, and mapping() turns the choices into
 * field=column pairs and ignored columns. m_filling silences fieldChosen while the code moves
 * combo boxes itself.
 */
#include "ui/batch/columnmappingview.h"

#include "batch/batchtable.h"
#include "batch/columnmatch.h"
#include "core/error.h"

#include <QComboBox>
#include <QHeaderView>

namespace {

// Its item data is an empty string, which field() reports as printed nowhere.
const QString &noField()
{
    static const QString text = QStringLiteral("（不打印）");
    return text;
}

// A blank name is shown by the column's letter plus an unnamed label.
QString displayName(const QStringList &columns, int column)
{
    const QString name = columns.value(column);
    return name.trimmed().isEmpty() ? BatchTable::columnLetter(column) + QStringLiteral(" 列（无名）") : name;
}

// The field each column goes to without the operator: the file's names matched as the batch
// matches them. Where two columns could fill one field, the first keeps it and the operator
// decides about the other.
QStringList proposedFields(const QStringList &columns, const std::optional<ColumnMapping> &remembered)
{
    QStringList fields(columns.size());
    if (remembered) {
        try {
            const ColumnMatch match(columns, *remembered);
            for (int column = 0; column < columns.size(); ++column)
                fields[column] = match.fieldOf(column);
            return fields;
        } catch (const Error &) {
            // The file has the same names but the mapping no longer fits: proposed afresh.
        }
    }
    for (int column = 0; column < columns.size(); ++column) {
        // Names are matched one by one, so if columns 0 and 2 both match one field, row 0 gets it
        // and row 2 stays on the placeholder.
        const QString field = ColumnMatch(QStringList{columns[column]}).fieldOf(0);
        if (!field.isEmpty() && !fields.contains(field))
            fields[column] = field;
    }
    return fields;
}

} // namespace

ColumnMappingView::ColumnMappingView(QWidget *parent)
    : QTableWidget(parent)
{
    setObjectName(QStringLiteral("columnMappingView"));
    setColumnCount(3);
    setHorizontalHeaderLabels({QStringLiteral("文件中的列"), QStringLiteral("前几行的内容"), QStringLiteral("对应票据的字段")});
    verticalHeader()->hide();
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    horizontalHeader()->setSectionResizeMode(NameColumn, QHeaderView::ResizeToContents);
    horizontalHeader()->setSectionResizeMode(ValuesColumn, QHeaderView::Stretch);
    horizontalHeader()->setSectionResizeMode(FieldColumn, QHeaderView::ResizeToContents);
}

void ColumnMappingView::setTable(const BatchTable &table, const std::optional<ColumnMapping> &remembered)
{
    m_filling = true;
    m_columns = table.columns;
    const QStringList fields = proposedFields(m_columns, remembered);
    setRowCount(int(m_columns.size()));
    for (int column = 0; column < m_columns.size(); ++column) {
        setItem(column, NameColumn, new QTableWidgetItem(displayName(m_columns, column)));
        QStringList values;
        for (const BatchTable::Row &row : table.rows) {
            const QString value = row.cells.value(column).simplified();
            // Different values say more about a column than one customer's rows repeated.
            const QString shown = value.size() > 24 ? value.left(23) + u'…' : value;
            if (!shown.isEmpty() && !values.contains(shown))
                values << shown;
            if (values.size() == ShownValues)
                break;
        }
        auto *valuesItem = new QTableWidgetItem(values.join(QStringLiteral("、")));
        valuesItem->setToolTip(values.join(u'\n'));
        setItem(column, ValuesColumn, valuesItem);

        auto *box = new QComboBox(this);
        box->setObjectName(QStringLiteral("fieldBox%1").arg(column));
        box->addItem(noField(), QString());
        for (const QString &field : ColumnMapping::fieldNames())
            box->addItem(field, field);
        // A field missing from the list gives findData -1, which qMax turns into the placeholder.
        box->setCurrentIndex(qMax(0, box->findData(fields[column])));
        setCellWidget(column, FieldColumn, box);
        // column is captured by value so each box reports its own row.
        connect(box, &QComboBox::currentIndexChanged, this, [this, column] { fieldChosen(column); });
    }
    m_filling = false;
    // Emitted once for the whole fill.
    Q_EMIT mappingChanged();
}

QString ColumnMappingView::field(int column) const
{
    const auto *box = qobject_cast<QComboBox *>(cellWidget(column, FieldColumn));
    // Rows without a combo box read as empty, like the placeholder.
    return box ? box->currentData().toString() : QString();
}

void ColumnMappingView::setField(int column, const QString &field)
{
    if (auto *box = qobject_cast<QComboBox *>(cellWidget(column, FieldColumn)))
        box->setCurrentIndex(qMax(0, box->findData(field)));
}

void ColumnMappingView::fieldChosen(int column)
{
    // Skips changes made by setTable or by the clearing loop below, so setField cannot re-enter
    // here.
    if (m_filling)
        return;
    const QString chosen = field(column);
    // Choosing the placeholder frees the field and clears nothing else.
    if (!chosen.isEmpty()) {
        m_filling = true;
        for (int other = 0; other < rowCount(); ++other) {
            if (other != column && field(other) == chosen)
                setField(other, QString());
        }
        m_filling = false;
    }
    Q_EMIT mappingChanged();
}

ColumnMapping ColumnMappingView::mapping() const
{
    ColumnMapping mapping;
    for (int column = 0; column < rowCount(); ++column) {
        const QString chosen = field(column);
        // Raw file names are used, not display names, so a blank-named column keeps its blank name
        // here.
        if (chosen.isEmpty())
            mapping.ignore(m_columns[column]);
        else
            mapping.add(chosen + u'=' + m_columns[column]);
    }
    return mapping;
}
