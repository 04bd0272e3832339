#pragma once

#include "report/preparedreport.h"
#include "report/report.h"
#include "store/receiptstore.h"

#include <QString>
#include <QStringList>

class QTextStream;

// The receipt kept in a receipt database, laid out through a report template as the preview lays
// it out: what render writes out and print prints.
class StoredReceiptReport
{
public:
    // Checks that both files are there to be read: a mistyped path must not create a database,
    // nor a missing template print a blank receipt. Throws Error naming the option to mend.
    StoredReceiptReport(const QString &databasePath, const QString &templatePath);

    // Opens the database, reads the template and lays the receipt out. Throws Error.
    void prepare();

    const QString &databasePath() const { return m_databasePath; }
    const QString &templatePath() const { return m_templatePath; }
    // The files the report is made from, which no output may replace.
    QStringList inputs() const { return {m_databasePath, m_templatePath}; }

    ReceiptStore &store() { return m_store; }
    const report::Report &templateReport() const { return m_template; }
    const report::PreparedReport &prepared() const { return m_prepared; }

    // Lists the layout's errors, if any, on err under the heading the program shows them with;
    // returns whether there were any.
    bool listErrors(QTextStream &err) const;

private:
    QString m_databasePath;
    QString m_templatePath;
    ReceiptStore m_store;
    report::Report m_template;
    report::PreparedReport m_prepared;
};
