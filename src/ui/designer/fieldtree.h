#pragma once

#include <QTreeWidget>

namespace designer {

// The dataset and its fields as a tree. A field is dragged onto a band, or double-clicked to be
// placed into the current band; both create a text object holding the field's expression.
class FieldTree : public QTreeWidget
{
    Q_OBJECT

public:
    FieldTree(const QString &datasetName, const QStringList &fields, QWidget *parent = nullptr);

    QString datasetName() const { return m_dataset; }

Q_SIGNALS:
    void fieldActivated(const QString &expression);

protected:
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QList<QTreeWidgetItem *> &items) const override;

private:
    QString m_dataset;
};

} // namespace designer
