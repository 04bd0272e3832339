/*
 * Builds a one-level tree: the dataset under its caption, each field a draggable leaf whose
 * UserRole data holds the expression fieldExpression makes. Activating a leaf emits fieldActivated
 * with that expression; dragging one packs the same expression into mime data under the scene's
 * field type and as plain text.
 */
#include "fieldtree.h"

#include "banddescription.h"
#include "designscene.h"

#include <QMimeData>

namespace designer {

FieldTree::FieldTree(const QString &datasetName, const QStringList &fields, QWidget *parent)
    : QTreeWidget(parent)
    , m_dataset(datasetName)
{
    setObjectName(QStringLiteral("fieldTree"));
    setHeaderHidden(true);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setToolTip(QStringLiteral("把字段拖到页面的区域上，或双击放入当前区域"));
    // The template keeps the dataset's own name; the operator reads what it holds.
    auto *root = new QTreeWidgetItem(this, {BandDescription::datasetCaption(datasetName)});
    root->setToolTip(0, QStringLiteral("模板中的名称：%1").arg(datasetName));
    // The root holds no expression, so it can be neither selected nor dragged.
    root->setFlags(Qt::ItemIsEnabled);
    for (const QString &field : fields) {
        auto *item = new QTreeWidgetItem(root, {field});
        item->setData(0, Qt::UserRole, DesignScene::fieldExpression(datasetName, field));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
    }
    expandAll();
    connect(this, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *item) {
        const QString expression = item->data(0, Qt::UserRole).toString();
        // Activating the root finds no expression and emits nothing.
        if (!expression.isEmpty())
            Q_EMIT fieldActivated(expression);
    });
}

QStringList FieldTree::mimeTypes() const
{
    // The field type comes first for the design scene; plain text lets other targets take the
    // expression too.
    return {QString::fromLatin1(DesignScene::FieldMimeType), QStringLiteral("text/plain")};
}

QMimeData *FieldTree::mimeData(const QList<QTreeWidgetItem *> &items) const
{
    // Returning null cancels the drag; with single selection only the first item counts.
    if (items.isEmpty())
        return nullptr;
    const QString expression = items.first()->data(0, Qt::UserRole).toString();
    if (expression.isEmpty())
        return nullptr;
    auto *data = new QMimeData;
    data->setData(QString::fromLatin1(DesignScene::FieldMimeType), expression.toUtf8());
    data->setText(expression);
    return data;
}

} // namespace designer
