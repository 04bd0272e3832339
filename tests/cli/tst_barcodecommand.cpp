#include "clirun.h"
#include "printqueue.h"
#include "barcodedecoder.h"

#include "report/defaulttemplate.h"
#include "report/report.h"
#include "report/templatewriter.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// piaoju-cli render with barcodes on the receipt: a code that scans is written, one that cannot
// be printed stops the command with its name and reason and writes nothing.
class TestBarcodeCommand : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_db;

    // The shipped receipt with a QR code of the receipt number in its title's top-right corner.
    QString templateWithCode(const QString &name, const QSizeF &size)
    {
        report::Report receipt = report::defaultReceiptTemplate();
        report::ReportObject code;
        code.type = report::ObjectType::Barcode;
        code.name = u"票号二维码"_qs;
        code.geometry = QRectF(QPointF(170, 1), size);
        code.text = u"https://fp.example.cn/verify?no=[frxDBDataset1.\"发票号码\"]"_qs;
        receipt.page(0).bands[0].objects.append(code);
        const QString path = m_dir.filePath(name);
        report::TemplateWriter::writeFile(receipt, path);
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_db = m_dir.filePath(u"printdb.mdb"_qs);
        const QByteArray receipt = R"({"发票号码":"No.00012345","顾客名称":"北京泓穆科技有限公司","items":[
            {"项目":"办公用品","单位":"个","数量":"2","单价":"12.5"}]})";
        const Run stored = cli({u"store"_qs, m_db}, receipt);
        QVERIFY2(stored.exitCode == 0, qPrintable(stored.err));
    }

    void rendersACodeThatScans()
    {
        if (!BarcodeDecoder::unavailable(u"qr"_qs).isEmpty())
            QSKIP(qPrintable(BarcodeDecoder::unavailable(u"qr"_qs)));
        const QString png = m_dir.filePath(u"receipt.png"_qs);
        const Run run = cli({u"render"_qs, u"--db"_qs, m_db, u"--template"_qs,
                             templateWithCode(u"coded.fr3"_qs, QSizeF(20, 20)), u"--out"_qs, png,
                             u"--dpi"_qs, u"200"_qs});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(BarcodeDecoder::decode(u"qr"_qs, png),
                 QStringList{u"https://fp.example.cn/verify?no=No.00012345"_qs});
    }

    void refusesACodeTooFineToScan_data()
    {
        QTest::addColumn<QString>("out");
        QTest::newRow("pdf") << u"fine.pdf"_qs;
        QTest::newRow("png") << u"fine.png"_qs;
    }
    // 4 mm leave modules of 0.12 mm, under two dots at 300 dpi: no file, a message, exit 1.
    void refusesACodeTooFineToScan()
    {
        QFETCH(QString, out);
        const QString path = m_dir.filePath(out);
        const Run run = cli({u"render"_qs, u"--db"_qs, m_db, u"--template"_qs,
                             templateWithCode(u"fine.fr3"_qs, QSizeF(4, 4)), u"--out"_qs, path});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(u"条码 票号二维码："_qs), qPrintable(run.err));
        QVERIFY2(run.err.contains(u"不到 300 dpi 的两个点"_qs), qPrintable(run.err));
        QVERIFY(!QFile::exists(path));
    }

    // On paper the printer driver's resolution decides, not Qt's nominal 1200 dpi: 3.7 mm leave
    // 0.1 mm modules, two dots at 600 dpi but not at the 300 dpi of the test queue's driver.
    void printRefusesACodeTooFineForThePrinter()
    {
        const QString why = PrintQueue::unavailable();
        if (!why.isEmpty())
            QSKIP(qPrintable(why));
        const Run run = cli({u"print"_qs, u"--db"_qs, m_db, u"--template"_qs,
                             templateWithCode(u"printfine.fr3"_qs, QSizeF(3.7, 3.7)),
                             u"--printer"_qs, u"PDF"_qs});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(u"条码 票号二维码："_qs), qPrintable(run.err));
        QVERIFY2(run.err.contains(u"不到 300 dpi 的两个点"_qs), qPrintable(run.err));
        QVERIFY2(!run.err.contains(u"已发送到打印机"_qs), qPrintable(run.err));
    }

    // libzint is opened when a barcode is first encoded, never linked: the program starts and
    // prints barcode-free receipts on a system without it.
    void zintIsNotLinked_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("piaoju") << u"piaoju"_qs;
        QTest::newRow("piaoju-cli") << u"piaoju-cli"_qs;
    }
    void zintIsNotLinked()
    {
        QFETCH(QString, program);
        QProcess objdump;
        objdump.start(u"objdump"_qs, {u"-p"_qs, QStringLiteral(PIAOJU_BIN_DIR "/") + program});
        if (!objdump.waitForStarted())
            QSKIP("objdump (binutils) is not installed");
        QVERIFY(objdump.waitForFinished(60000));
        const QByteArray headers = objdump.readAllStandardOutput();
        QVERIFY(headers.contains("NEEDED"));
        QVERIFY(!headers.contains("libzint"));
    }
};

QTEST_MAIN(TestBarcodeCommand)
#include "tst_barcodecommand.moc"
