/*
 * Lays the receipt in a receipt database out through a template: the constructor checks both
 * paths, prepare opens the store and runs the layout engine on its dataset, and listErrors reports
 * that layout's errors, so it has something to report only after prepare.
 */
#include "storedreceiptreport.h"

#include "inputfile.h"

#include "report/layoutengine.h"
#include "report/templatefile.h"

#include <QTextStream>

StoredReceiptReport::StoredReceiptReport(const QString &databasePath, const QString &templatePath)
    : m_databasePath(databasePath)
    , m_templatePath(templatePath)
    , m_store(databasePath)
{
    requireInputFile(databasePath, QStringLiteral("--db"), QStringLiteral("数据库文件"));
    requireInputFile(templatePath, QStringLiteral("--template"), QStringLiteral("模板文件"));
}

void StoredReceiptReport::prepare()
{
    m_store.open();
    report::loadTemplate(m_template, m_templatePath);
    report::LayoutEngine engine(m_template);
    engine.addDataset(&m_store.dataset());
    m_prepared = engine.prepare();
}

bool StoredReceiptReport::listErrors(QTextStream &err) const
{
    // With no errors nothing is written and false comes back.
    if (m_prepared.errors.isEmpty())
        return false;
    err << QStringLiteral("发生下列的错误:") << '\n';
    for (const QString &line : m_prepared.errors)
        err << line << '\n';
    return true;
}
