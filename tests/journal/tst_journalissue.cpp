#include "printqueue.h"

#include <QDir>
#include <QUuid>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// Which receipts the journal holds, from the command line: a receipt written out (render) is
// issued and journaled before its file exists, render --no-journal journals nothing, writing the
// same receipt again is a reprint, and a voided receipt stays listed with its state but leaves the
// closing count and sum. An older journal (made by the sqlite3 tool from the first version's
// schema) is read and voided in as well.
class TestJournalIssue : public QObject
{
    Q_OBJECT

private:
    struct Result
    {
        int exitCode = -1;
        QString out;
        QString err;
    };
    static Result cli(const QStringList &arguments, const QByteArray &input = {},
                      const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
    {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(PIAOJU_BIN_DIR "/piaoju-cli"), arguments);
        process.waitForStarted();
        process.write(input);
        process.closeWriteChannel();
        process.waitForFinished(60000);
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }
    static QByteArray receipt(const QString &number, const QString &customer, const QString &price)
    {
        return QJsonDocument(QJsonObject{
            {u"开票时间"_qs, u"2026-12-13"_qs}, {u"发票号码"_qs, number}, {u"顾客名称"_qs, customer},
            {u"items"_qs, QJsonArray{QJsonObject{{u"项目"_qs, u"墨盒"_qs}, {u"单位"_qs, u"个"_qs},
                                                  {u"数量"_qs, u"1"_qs}, {u"单价"_qs, price}}}}})
            .toJson();
    }
    // The closing line of journal list.
    static QString closingLine(const QString &db)
    {
        const Result list = cli({u"journal"_qs, u"list"_qs, u"--db"_qs, db});
        return list.out.trimmed().section(u'\n', -1);
    }

private Q_SLOTS:
    void renderIssuesAndNoJournalDoesNot()
    {
        QTemporaryDir dir;
        const QString db = dir.filePath(u"printdb.mdb"_qs);
        const QString journal = dir.filePath(u"journal.db"_qs);
        Result r = cli({u"render"_qs, u"--no-journal"_qs, u"--json"_qs, u"-"_qs, u"--db"_qs, db, u"--out"_qs,
                        dir.filePath(u"preview.pdf"_qs)},
                       receipt(u"000125"_qs, u"王五"_qs, u"100"_qs));
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY(QFile::exists(dir.filePath(u"preview.pdf"_qs)));
        QVERIFY(!QFile::exists(journal)); // a preview issues nothing

        // The stored receipt written out for the customer: issued once; written again: a reprint.
        for (int i = 0; i < 2; ++i) {
            r = cli({u"render"_qs, u"--db"_qs, db, u"--out"_qs, dir.filePath(u"issued%1.pdf"_qs.arg(i))});
            QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        }
        QCOMPARE(closingLine(db), u"共 1 张，合计 100.00"_qs);
        const Result json = cli({u"journal"_qs, u"list"_qs, u"--db"_qs, db, u"--json"_qs});
        const QJsonObject listed = QJsonDocument::fromJson(json.out.toUtf8()).object();
        QCOMPARE(listed.value(u"发票号码"_qs).toString(), u"000125"_qs);
        QCOMPARE(listed.value(u"reprints"_qs).toInt(), 1);

        // --no-journal and --journal contradict each other.
        QCOMPARE(cli({u"render"_qs, u"--no-journal"_qs, u"--journal"_qs, journal, u"--db"_qs, db, u"--out"_qs,
                      dir.filePath(u"x.pdf"_qs)}).exitCode, 2);
    }

    // Without --journal, a receipt issued from the command line goes to the journal the seat's
    // program is set to use, not to a journal of its own beside the database.
    void issuedIntoTheSeatsJournal()
    {
        QTemporaryDir dir;
        const QString db = dir.filePath(u"printdb.mdb"_qs);
        const QString seatJournal = dir.filePath(u"shared/seat-journal.db"_qs);
        QVERIFY(QDir(dir.path()).mkpath(u"config/piaoju"_qs) && QDir(dir.path()).mkpath(u"shared"_qs));
        QFile settings(dir.filePath(u"config/piaoju/piaoju.conf"_qs));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write("[journal]\nurl=" + seatJournal.toUtf8() + "\n");
        settings.close();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"XDG_CONFIG_HOME"_qs, dir.filePath(u"config"_qs));

        const Result r = cli({u"render"_qs, u"--json"_qs, u"-"_qs, u"--db"_qs, db, u"--out"_qs,
                              dir.filePath(u"issued.pdf"_qs)},
                             receipt(u"000321"_qs, u"赵六"_qs, u"50"_qs), environment);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY(QFile::exists(seatJournal));
        QVERIFY(!QFile::exists(dir.filePath(u"journal.db"_qs)));
        const Result list = cli({u"journal"_qs, u"list"_qs, u"--journal"_qs, seatJournal, u"--db"_qs, db});
        QVERIFY2(list.out.contains(u"000321"_qs), qPrintable(list.out + list.err));
    }

    // print hands the job to the printer system only once the receipt is in the journal; the job
    // is named by receipt number and customer.
    void printIssuesBeforeTheJob()
    {
        if (const QString why = PrintQueue::unavailable(); !why.isEmpty())
            QSKIP(qPrintable(why));
        QTemporaryDir dir;
        const QString db = dir.filePath(u"printdb.mdb"_qs);
        const QString marker = u"piaoju-issue-%1"_qs.arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
        const QString templ = dir.filePath(marker + u".fr3"_qs);
        QVERIFY(QFile::copy(QStringLiteral(PIAOJU_TEMPLATE), templ));
        QCOMPARE(cli({u"store"_qs, db}, receipt(u"000301"_qs, u"孙七"_qs, u"42"_qs)).exitCode, 0);
        QVERIFY(!QFile::exists(dir.filePath(u"journal.db"_qs)));

        // A journal that cannot take the receipt: nothing reaches the queue.
        QVERIFY(QDir(dir.path()).mkdir(u"journal.db"_qs));
        Result r = cli({u"print"_qs, u"--db"_qs, db, u"--template"_qs, templ, u"--printer"_qs, u"PDF"_qs});
        QCOMPARE(r.exitCode, 3);
        QVERIFY2(r.err.contains(u"没有打印"_qs), qPrintable(r.err));
        QVERIFY(QDir(dir.path()).rmdir(u"journal.db"_qs));

        r = cli({u"print"_qs, u"--db"_qs, db, u"--template"_qs, templ, u"--printer"_qs, u"PDF"_qs});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY2(r.err.contains(u"已发送到打印机"_qs), qPrintable(r.err));
        QCOMPARE(closingLine(db), u"共 1 张，合计 42.00"_qs);
        const QString pdf = PrintQueue::waitForPdf(marker);
        QVERIFY2(!pdf.isEmpty(), "the job never reached the queue");
        // Only the job that was journaled went out.
        const QStringList jobs = QDir(PdfInk::cupsPdfOutFolder()).entryList({u"*"_qs + marker + u"*.pdf"_qs});
        QCOMPARE(jobs.size(), 1);
        QVERIFY2(jobs.front().contains(u"000301"_qs), qPrintable(jobs.front()));
    }

    // A journal that cannot take the receipt leaves the file unwritten: found before anything is
    // stored (render --json), or when the stored receipt is about to be written out.
    void unjournaledFileIsNotWritten()
    {
        QTemporaryDir dir;
        const QString db = dir.filePath(u"printdb.mdb"_qs);
        const QString out = dir.filePath(u"receipt.pdf"_qs);
        QCOMPARE(cli({u"store"_qs, db}, receipt(u"000126"_qs, u"赵六"_qs, u"5"_qs)).exitCode, 0);
        QVERIFY(QDir(dir.path()).mkdir(u"journal.db"_qs)); // a folder where the journal would be
        Result r = cli({u"render"_qs, u"--db"_qs, db, u"--out"_qs, out});
        QCOMPARE(r.exitCode, 3);
        QVERIFY2(r.err.contains(u"没有写出"_qs), qPrintable(r.err));
        QVERIFY(!QFile::exists(out));
        r = cli({u"render"_qs, u"--json"_qs, u"-"_qs, u"--db"_qs, db, u"--out"_qs, out},
                receipt(u"000127"_qs, u"赵六"_qs, u"6"_qs));
        QVERIFY(r.exitCode != 0);
        QVERIFY(!QFile::exists(out));
        // A preview needs no journal.
        QCOMPARE(cli({u"render"_qs, u"--no-journal"_qs, u"--db"_qs, db, u"--out"_qs, out}).exitCode, 0);
        QVERIFY(QFile::exists(out));
    }

    void voidKeepsTheReceiptOutOfTheSum()
    {
        QTemporaryDir dir;
        const QString db = dir.filePath(u"printdb.mdb"_qs);
        const QString out = dir.filePath(u"out.pdf"_qs);
        const struct { const char16_t *number, *customer, *price; } receipts[] = {
            {u"000123", u"张三", u"580"}, {u"000124", u"李四", u"124.5"}, {u"000125", u"王五", u"580"}};
        for (const auto &r : receipts) {
            QFile::remove(out);
            const Result rendered = cli({u"render"_qs, u"--json"_qs, u"-"_qs, u"--db"_qs, db, u"--out"_qs, out},
                                        receipt(QString::fromUtf16(r.number), QString::fromUtf16(r.customer),
                                                QString::fromUtf16(r.price)));
            QVERIFY2(rendered.exitCode == 0, qPrintable(rendered.err));
        }
        QCOMPARE(closingLine(db), u"共 3 张，合计 1284.50"_qs);

        const Result voided = cli({u"journal"_qs, u"void"_qs, u"000124"_qs, u"--reason"_qs, u"打错了单价"_qs,
                                   u"--db"_qs, db});
        QVERIFY2(voided.exitCode == 0, qPrintable(voided.err));
        QVERIFY(voided.out.contains(u"000124"_qs));
        QCOMPARE(closingLine(db), u"共 2 张，合计 1160.00"_qs);

        // Still listed, with its state and reason; the others are issued.
        const QStringList lines = cli({u"journal"_qs, u"list"_qs, u"--db"_qs, db}).out.trimmed().split(u'\n');
        QCOMPARE(lines.size(), 4);
        for (const QString &line : lines.mid(0, 3)) {
            const QStringList fields = line.split(u'\t');
            QVERIFY2(fields.size() >= 5, qPrintable(line));
            QCOMPARE(fields[4], fields[1] == u"000124"_qs ? u"已作废（打错了单价）"_qs : u"已开具"_qs);
        }
        const Result json = cli({u"journal"_qs, u"list"_qs, u"--db"_qs, db, u"--json"_qs, u"--search"_qs, u"李四"_qs});
        const QJsonObject record = QJsonDocument::fromJson(json.out.toUtf8()).object();
        QCOMPARE(record.value(u"state"_qs).toString(), u"void"_qs);
        QCOMPARE(record.value(u"voidReason"_qs).toString(), u"打错了单价"_qs);

        // Written out again, a void receipt stays what it is: no new receipt, no sum.
        QFile::remove(out);
        QCOMPARE(cli({u"render"_qs, u"--json"_qs, u"-"_qs, u"--db"_qs, db, u"--out"_qs, out},
                     receipt(u"000124"_qs, u"李四"_qs, u"124.5"_qs)).exitCode, 0);
        QCOMPARE(closingLine(db), u"共 2 张，合计 1160.00"_qs);
    }

    // The XLSX export as a spreadsheet reads it (the sheet's XML out of the zip): numbers with
    // leading zeros as text, amounts as numbers shown with two decimals, the state beside them.
    void xlsxKeepsNumbersAsTextAndAmountsAsNumbers()
    {
#if defined(__SANITIZE_ADDRESS__)
        // The export opens libxlsxwriter with deep binding (its minizip names clash with QuaZip's),
        // which AddressSanitizer's runtime refuses; the plain build runs this case.
        QSKIP("libxlsxwriter is opened with deep binding, which AddressSanitizer cannot run");
#endif
        if (QStandardPaths::findExecutable(u"unzip"_qs).isEmpty())
            QSKIP("unzip is not installed");
        QTemporaryDir dir;
        const QString db = dir.filePath(u"printdb.mdb"_qs);
        const QString out = dir.filePath(u"out.pdf"_qs);
        QCOMPARE(cli({u"render"_qs, u"--json"_qs, u"-"_qs, u"--db"_qs, db, u"--out"_qs, out},
                     receipt(u"000125"_qs, u"王五"_qs, u"580"_qs)).exitCode, 0);
        QCOMPARE(cli({u"journal"_qs, u"void"_qs, u"000125"_qs, u"--reason"_qs, u"重开"_qs, u"--db"_qs, db}).exitCode, 0);
        const QString xlsx = dir.filePath(u"journal.xlsx"_qs);
        const Result exported = cli({u"journal"_qs, u"export"_qs, u"--xlsx"_qs, xlsx, u"--db"_qs, db});
        QVERIFY2(exported.exitCode == 0, qPrintable(exported.err));
        const auto part = [&xlsx](const QString &name) {
            QProcess unzip;
            unzip.start(u"unzip"_qs, {u"-p"_qs, xlsx, name});
            unzip.waitForFinished();
            return QString::fromUtf8(unzip.readAllStandardOutput());
        };
        const QString sheet = part(u"xl/worksheets/sheet1.xml"_qs);
        const QString styles = part(u"xl/styles.xml"_qs);
        QVERIFY2(!sheet.isEmpty(), "no worksheet in the workbook");
        // B2 (发票号码) is a string holding the zeros, G2 (小写金额) a number with the 0.00 format.
        static const QRegularExpression numberCell(u"<c r=\"B2\"[^>]*t=\"(inlineStr|s|str)\"[^>]*>"_qs);
        QVERIFY2(numberCell.match(sheet).hasMatch(), qPrintable(sheet.left(2000)));
        QVERIFY(sheet.contains(u"000125"_qs) || part(u"xl/sharedStrings.xml"_qs).contains(u"000125"_qs));
        static const QRegularExpression amountCell(u"<c r=\"G2\" s=\"(\\d+)\"><v>580</v></c>"_qs);
        const QRegularExpressionMatch amount = amountCell.match(sheet);
        QVERIFY2(amount.hasMatch(), qPrintable(sheet.left(2000)));
        QVERIFY(styles.contains(u"formatCode=\"0.00\""_qs));
        QVERIFY(sheet.contains(u"已作废"_qs) || part(u"xl/sharedStrings.xml"_qs).contains(u"已作废"_qs));
    }

    void voidRefuses_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("no reason") << QStringList{u"000123"_qs} << 2 << u"--reason"_qs;
        QTest::newRow("blank reason") << QStringList{u"000123"_qs, u"--reason"_qs, u"  "_qs} << 2 << u"原因"_qs;
        QTest::newRow("no number") << QStringList{u"--reason"_qs, u"x"_qs} << 2 << u"usage"_qs;
        QTest::newRow("unknown number") << QStringList{u"999999"_qs, u"--reason"_qs, u"x"_qs} << 1 << u"999999"_qs;
        QTest::newRow("already void") << QStringList{u"000200"_qs, u"--reason"_qs, u"x"_qs} << 1 << u"已经作废"_qs;
        QTest::newRow("number held twice") << QStringList{u"000300"_qs, u"--reason"_qs, u"x"_qs} << 1 << u"id"_qs;
    }
    void voidRefuses()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString db = dir.filePath(u"printdb.mdb"_qs);
        const QString out = dir.filePath(u"out.pdf"_qs);
        const auto issue = [&](const QString &number, const QString &customer) {
            QFile::remove(out);
            QCOMPARE(cli({u"render"_qs, u"--json"_qs, u"-"_qs, u"--db"_qs, db, u"--out"_qs, out},
                         receipt(number, customer, u"1"_qs)).exitCode, 0);
        };
        issue(u"000123"_qs, u"甲"_qs);
        issue(u"000200"_qs, u"乙"_qs);
        QCOMPARE(cli({u"journal"_qs, u"void"_qs, u"000200"_qs, u"--reason"_qs, u"重复"_qs, u"--db"_qs, db}).exitCode, 0);
        issue(u"000300"_qs, u"丙"_qs);
        issue(u"000300"_qs, u"丁"_qs); // the same number on another receipt
        const QString before = closingLine(db);

        const Result r = cli(QStringList{u"journal"_qs, u"void"_qs} + arguments + QStringList{u"--db"_qs, db});
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QCOMPARE(closingLine(db), before);
    }

    // A journal of the first version: read as it is (every receipt issued), brought up to date on
    // opening, then voided in like any other.
    void earlierJournalIsReadAndUpgraded()
    {
        QTemporaryDir dir;
        const QString db = dir.filePath(u"printdb.mdb"_qs);
        const QString journal = dir.filePath(u"journal.db"_qs);
        QProcess sqlite;
        sqlite.setStandardInputFile(QStringLiteral(PIAOJU_TEST_DATA "/journal/version1.sql"));
        sqlite.start(u"sqlite3"_qs, {journal});
        if (!sqlite.waitForStarted())
            QSKIP("the sqlite3 tool is not installed");
        QVERIFY(sqlite.waitForFinished());
        QCOMPARE(sqlite.exitCode(), 0);

        const Result list = cli({u"journal"_qs, u"list"_qs, u"--db"_qs, db});
        QVERIFY2(list.exitCode == 0, qPrintable(list.err));
        QCOMPARE(list.out.count(u"已开具"_qs), 2);
        QCOMPARE(closingLine(db), u"共 2 张，合计 704.50"_qs);

        QCOMPARE(cli({u"journal"_qs, u"void"_qs, u"000123"_qs, u"--reason"_qs, u"客户退货"_qs, u"--db"_qs, db}).exitCode, 0);
        QCOMPARE(closingLine(db), u"共 1 张，合计 124.50"_qs);
        // The reprint the first version recorded is still there.
        const Result json = cli({u"journal"_qs, u"list"_qs, u"--db"_qs, db, u"--json"_qs, u"--search"_qs, u"张三"_qs});
        QCOMPARE(QJsonDocument::fromJson(json.out.toUtf8()).object().value(u"reprints"_qs).toInt(), 1);
    }
};

QTEST_MAIN(TestJournalIssue)
#include "tst_journalissue.moc"
