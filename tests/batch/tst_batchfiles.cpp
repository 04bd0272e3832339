/*
 * Feeds bytes straight to CsvReader, XlsxReader and BatchFile, without the command line. Each test
 * compares the BatchTable they return: the header columns and, for each data row, its cells and
 * the 1-based row it had in the file. The data rows cover CSV encodings, separators, quoting and
 * blank lines. XLSX workbooks are written at test time by the PIAOJU_XLSX_FIXTURE program.
 * Failures are checked by catching Error and searching its message, and BatchFile::fromBytes is
 * checked to choose the kind from the content.
 */
#include "batch/batchfile.h"
#include "batch/csvreader.h"
#include "batch/xlsxreader.h"
#include "core/error.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>


namespace {
// Turns UTF-8 literals into a QStringList for comparison with the readers' cells.
QStringList strings(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *text : texts)
        list << QString::fromUtf8(text);
    return list;
}
} // namespace

// Batch files as other programs write them: CSV in the encodings spreadsheets save, and XLSX
// written by libxlsxwriter (xlsxfixture: shared strings, inline strings in its constant-memory
// mode, dates, formulas with cached results).
class TestBatchFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void csvReadsSpreadsheetExports_data();
    void csvReadsSpreadsheetExports();
    void csvReadsGb18030FromIconv();
    void csvRefusesWhatItCannotRead_data();
    void csvRefusesWhatItCannotRead();
    void xlsxFromLibxlsxwriter_data();
    void xlsxFromLibxlsxwriter();
    void xlsxRefusesWhatIsNoWorkbook_data();
    void xlsxRefusesWhatIsNoWorkbook();
    void kindIsToldByContent();

private:
    // One directory for the whole test object; each XLSX data row writes a file of its own name
    // into it.
    QTemporaryDir m_dir;
};

void TestBatchFiles::csvReadsSpreadsheetExports_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<int>("row");         // the row checked, 0-based among data rows
    // 1-based, with the header as row 1.
    QTest::addColumn<int>("fileRow");     // its row in the file
    QTest::addColumn<QStringList>("cells");

    const QStringList abc = {QStringLiteral("客户"), QStringLiteral("品名"), QStringLiteral("金额")};
    QTest::newRow("UTF-8 with BOM, CRLF") << QByteArray("\xEF\xBB\xBF客户,品名,金额\r\n张三,水费,12\r\n")
                                          << abc << 0 << 2 << strings({"张三", "水费", "12"});
    QTest::newRow("UTF-8 without BOM, no last newline") << QByteArray("客户,品名,金额\n张三,水费,12")
                                                        << abc << 0 << 2 << strings({"张三", "水费", "12"});
    // A quoted cell with the separator, a doubled quote and a line break: the next row is row 4.
    QTest::newRow("quotes") << QByteArray("客户,品名,金额\n\"张,三\",\"说\"\"明\"\"\",\"1\n2\"\n李四,电费,5\n")
                            << abc << 1 << 4 << strings({"李四", "电费", "5"});
    // The quoted cells keep the comma, turn the doubled quotes into single ones and keep the line
    // break.
    QTest::newRow("quoted with line break") << QByteArray("客户,品名,金额\n\"张,三\",\"说\"\"明\"\"\",\"1\n2\"\n")
                                            << abc << 0 << 2 << strings({"张,三", "说\"明\"", "1\n2"});
    // With semicolons as the separator, the comma in 12,5 stays inside the cell.
    QTest::newRow("semicolons") << QByteArray("客户;品名;金额\n张三;水费;12,5\n")
                                << abc << 0 << 2 << strings({"张三", "水费", "12,5"});
    QTest::newRow("tabs") << QByteArray("客户\t品名\t金额\n张三\t水费\t12\n")
                          << abc << 0 << 2 << strings({"张三", "水费", "12"});
    // Blank lines and rows of bare commas are no rows; the rows keep their file numbers.
    QTest::newRow("blank rows") << QByteArray("\n客户,品名,金额\n,,\n\n张三,水费,12\n,,\n")
                                << abc << 0 << 5 << strings({"张三", "水费", "12"});
    // 18 is the char16_t count of the literal without its terminator, 9 per line. The bytes are
    // the literal in host order, which the FF FE mark declares as little-endian.
    QTest::newRow("UTF-16 with BOM") << (QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char *>(
                                                                     u"客户,品名,金额\n张三,水费,12\n"),
                                                                 2 * 18))
                                     << abc << 0 << 2 << strings({"张三", "水费", "12"});
}

void TestBatchFiles::csvReadsSpreadsheetExports()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, columns);
    QFETCH(int, row);
    QFETCH(int, fileRow);
    QFETCH(QStringList, cells);
    const BatchTable table = CsvReader::read(bytes);
    QCOMPARE(table.columns, columns);
    // Guards the index before rows[row] is read.
    QVERIFY(row < table.rows.size());
    QCOMPARE(table.rows[row].fileRow, fileRow);
    QCOMPARE(table.rows[row].cells, cells);
}

void TestBatchFiles::csvReadsGb18030FromIconv()
{
    // Written by iconv -t GB18030 (tests/data/batch/gb18030.csv), as a Chinese spreadsheet saves CSV.
    QFile file(QStringLiteral(PIAOJU_TEST_DATA "/batch/gb18030.csv"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const BatchTable table = CsvReader::read(file.readAll());
    QCOMPARE(table.columns.first(), QStringLiteral("单号"));
    QCOMPARE(table.rows.size(), 2);
    QCOMPARE(table.rows[0].cells[1], QStringLiteral("上海某某商贸有限公司"));
    // The comma in 订书钉, 大号 stays within its cell.
    QCOMPARE(table.rows[1].cells[2], QStringLiteral("订书钉, 大号"));
}

void TestBatchFiles::csvRefusesWhatItCannotRead_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    QTest::newRow("unclosed quote") << QByteArray("客户,品名\n张三,水费\n\"李四,电费\n王五,水费\n")
                                    << QStringLiteral("第 3 行的引号没有结束");
    QTest::newRow("BOM but not UTF-8") << QByteArray("\xEF\xBB\xBF\xC0\xEE,\xFF\xFE\n")
                                       << QStringLiteral("UTF-8 标记");
    QTest::newRow("no text at all") << QByteArray("\x81\x30\xFF\xFF\x00\x81", 6)
                                    << QStringLiteral("既不是 UTF-8 也不是 GB18030");
}

void TestBatchFiles::csvRefusesWhatItCannotRead()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    try {
        CsvReader::read(bytes);
        // Reached only when read returns instead of throwing.
        QFAIL("read");
    } catch (const Error &error) {
        QVERIFY2(error.message().contains(message), qPrintable(error.message()));
    }
}

void TestBatchFiles::xlsxFromLibxlsxwriter_data()
{
    QTest::addColumn<bool>("constantMemory");
    QTest::newRow("shared strings") << false;
    QTest::newRow("inline strings (constant memory)") << true;
}

void TestBatchFiles::xlsxFromLibxlsxwriter()
{
    QFETCH(bool, constantMemory);
    // Each data row gets its own file name, so the two workbooks do not overwrite each other.
    const QString path = m_dir.filePath(QStringLiteral("book-%1.xlsx").arg(constantMemory));
    QStringList arguments = {path};
    if (constantMemory)
        arguments << QStringLiteral("constant-memory");
    QProcess writer;
    writer.start(QStringLiteral(PIAOJU_XLSX_FIXTURE), arguments);
    QVERIFY(writer.waitForFinished(30000));
    QCOMPARE(writer.exitCode(), 0);

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const BatchTable table = XlsxReader::read(file.readAll());
    QCOMPARE(table.columns, strings({"日期", "单号", "客户名称", "品名", "数量", "单价", "金额"}));
    QCOMPARE(table.rows.size(), 2);
    // The header is sheet row 1, so the first data row is 2. The second data row is sheet row 4,
    // because row 3 is skipped.
    QCOMPARE(table.rows[0].fileRow, 2);
    // The date and the formula's cached result come back as text: 2026-12-13 and 0.3.
    QCOMPARE(table.rows[0].cells,
             strings({"2026-12-13", "000123", "北京泓穆科技有限公司", "打印纸", "3", "0.1", "0.3"}));
    QCOMPARE(table.rows[1].fileRow, 4);
    // Only four cells: the row holds nothing after 品名, and no empty cells are added to match the
    // header.
    QCOMPARE(table.rows[1].cells, strings({"", "124", "", "碳带"}));
}

void TestBatchFiles::xlsxRefusesWhatIsNoWorkbook_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    // The ZIP local-header signature followed by a few junk bytes: the file starts like a ZIP but
    // cannot be read as one.
    QTest::newRow("truncated zip") << QByteArray("PK\x03\x04garbage", 11) << QStringLiteral("不是有效的 ZIP");
}

void TestBatchFiles::xlsxRefusesWhatIsNoWorkbook()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    try {
        XlsxReader::read(bytes);
        QFAIL("read");
    } catch (const Error &error) {
        QVERIFY2(error.message().contains(message), qPrintable(error.message()));
    }
}

void TestBatchFiles::kindIsToldByContent()
{
    // A BOM and a space before the brace still give JSON Lines; the kind comes from the bytes
    // alone, with no file name involved.
    QCOMPARE(BatchFile::fromBytes("\xEF\xBB\xBF {\"发票号码\":\"1\"}\n").kind, BatchFile::Kind::JsonLines);
    QCOMPARE(BatchFile::fromBytes("客户,品名\n张三,水费\n").kind, BatchFile::Kind::Csv);
}

QTEST_GUILESS_MAIN(TestBatchFiles)
#include "tst_batchfiles.moc"
