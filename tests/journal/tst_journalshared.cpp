#include "journal/journal.h"
#include "journaltesthelpers.h"
#include "postgresserver.h"

#include <QTest>

class TestJournalShared : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void placeholder() {}
};

QTEST_GUILESS_MAIN(TestJournalShared)
#include "tst_journalshared.moc"
