/*
 * Tests export of a prepared receipt to PDF and PNG through ReportExport. initTestCase writes one
 * three-line receipt PDF into the temporary folder, runs pdftotext on it and stores every word's
 * box in millimetres in m_words. The position test reads m_words, and the size and font test reads
 * the same file again through m_pdf, so both depend on initTestCase having run first. The PNG
 * tests export longer receipts to check page naming, removal of stale pages, refusal of outputs
 * that are not ordinary files, and the image size limits. The last test draws Chinese characters
 * with the default font to check that glyphs exist for them.
 */
#include "memorydataset.h"

#include "core/error.h"
#include "report/defaulttemplate.h"
#include "report/layoutengine.h"
#include "report/pagepainter.h"
#include "report/report.h"
#include "report/reportexport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace report;

class TestReportExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void pdfTextSitsAtTemplatePositions_data();
    void pdfTextSitsAtTemplatePositions();
    void pdfIsSmallWithEmbeddedSubsets();
    void pngPagesAreNumbered();
    void pngRemovesStalePagesOfLongerExport();
    void refusesOutputsThatAreNoFile_data();
    void refusesOutputsThatAreNoFile();
    void pngTooLargeSaysWhichLimit_data();
    void pngTooLargeSaysWhichLimit();
    void chineseTextHasGlyphs();

private:
    // Lays out the default receipt template over a dataset with the given number of lines. The C
    // locale makes amounts print with a decimal point, as in "29.00", whatever the system locale
    // is.
    PreparedReport receipt(int lines) const;

    // Holds every output of the run and is deleted with the test object.
    QTemporaryDir m_dir;
    // Path of the PDF that initTestCase writes.
    QString m_pdf;
    // Words found by pdftotext -bbox: text -> rect in mm.
    QMultiHash<QString, QRectF> m_words;
};

PreparedReport TestReportExport::receipt(int lines) const
{
    MemoryDataset dataset = receiptDataset(lines);
    LayoutEngine engine(defaultReceiptTemplate());
    engine.addDataset(&dataset);
    engine.setLocale(QLocale::c());
    return engine.prepare();
}

void TestReportExport::initTestCase()
{
    m_pdf = m_dir.filePath(u"receipt.pdf"_qs);
    ReportExport::toPdf(receipt(3), m_pdf);

    // With -bbox, pdftotext prints HTML with one word element per word, in PDF points, and "-"
    // sends it to standard output. When the program cannot start, QSKIP in initTestCase skips
    // every test of the class.
    QProcess pdftotext;
    pdftotext.start(u"pdftotext"_qs, {u"-bbox"_qs, m_pdf, u"-"_qs});
    if (!pdftotext.waitForStarted())
        QSKIP("pdftotext (poppler-utils) is not installed");
    QVERIFY(pdftotext.waitForFinished());
    const QString html = QString::fromUtf8(pdftotext.readAllStandardOutput());
    static const QRegularExpression word(
        uR"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"_qs);
    // A point is 1/72 inch, so about 0.3528 mm; for example, xMin 51.02 pt becomes 18.0 mm.
    constexpr double mmPerPoint = 25.4 / 72.0;
    for (const QRegularExpressionMatch &match : word.globalMatch(html)) {
        const QPointF topLeft(match.captured(1).toDouble(), match.captured(2).toDouble());
        const QPointF bottomRight(match.captured(3).toDouble(), match.captured(4).toDouble());
        // A multi-hash keeps a word that occurs more than once; value() later returns the one
        // inserted last.
        m_words.insert(match.captured(5),
                       QRectF(topLeft * mmPerPoint, bottomRight * mmPerPoint));
    }
    // Fails when the pattern matched nothing, for example when the output has another form.
    QVERIFY(!m_words.isEmpty());
}

// Expected positions are in mm from the page's top-left corner; for example, the customer label's
// left of 18 is the margin of 10 plus an object left of 8.
void TestReportExport::pdfTextSitsAtTemplatePositions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("left"); // page margin 10 + object left
    QTest::addColumn<double>("top");  // page margin 10 + band top + object top

    QTest::newRow("customer label") << u"顾客名称："_qs << 18.0 << 24.0;
    QTest::newRow("item heading") << u"项"_qs << 21.0 << 50.0;
    QTest::newRow("quantity heading") << u"数量"_qs << 69.0 << 49.7;
    QTest::newRow("first item") << u"办公用品1"_qs << 18.2 << 59.8;
    QTest::newRow("third amount") << u"29.00"_qs << 127.2 << 75.6;
    QTest::newRow("stamp label") << u"开票单位(盖章)："_qs << 105.0 << 274.0;
    QTest::newRow("total") << u"123.00"_qs << 135.0 << 254.0;
}

void TestReportExport::pdfTextSitsAtTemplatePositions()
{
    QFETCH(QString, text);
    QFETCH(double, left);
    QFETCH(double, top);
    // Lookup is by whole word, so each expected text has no blank in it.
    QVERIFY2(m_words.contains(text), qPrintable(text));
    const QRectF box = m_words.value(text);
    // Tolerance is 0.1 mm on each edge.
    QVERIFY2(qAbs(box.left() - left) < 0.1, qPrintable(QString::number(box.left())));
    // The box of a line of text starts at the font's ascent above the baseline, which Qt puts at
    // the top of the object.
    QVERIFY2(qAbs(box.top() - top) < 0.1, qPrintable(QString::number(box.top())));
}

// The limit is 200 KiB, or 204800 bytes.
void TestReportExport::pdfIsSmallWithEmbeddedSubsets()
{
    // A whole CJK font is several MB; the used glyphs of a receipt are a few KB.
    QVERIFY(QFileInfo(m_pdf).size() < 200 * 1024);
    QProcess pdffonts;
    pdffonts.start(u"pdffonts"_qs, {m_pdf});
    QVERIFY(pdffonts.waitForFinished());
    // pdffonts prints a heading line and a dashed rule before one line per font.
    const QStringList lines = QString::fromUtf8(pdffonts.readAllStandardOutput())
                                  .split(u'\n', Qt::SkipEmptyParts)
                                  .mid(2); // two heading lines
    QVERIFY(!lines.isEmpty());
    for (const QString &line : lines) {
        // Columns are counted from the end because the type column may itself hold blanks; the
        // last five are emb, sub, uni and the two numbers of the object ID, so size minus 5 is
        // emb.
        const QStringList columns = line.simplified().split(u' ');
        // name type encoding emb sub uni object ID. Qt writes only the glyphs used but does not
        // tag the font name as a subset, so the size above is what shows the subsetting.
        QVERIFY2(columns.size() >= 7, qPrintable(line));
        QCOMPARE(columns[columns.size() - 5], u"yes"_qs); // embedded
    }
}

void TestReportExport::pngPagesAreNumbered()
{
    // Sixty lines fill three pages.
    const PreparedReport prepared = receipt(60);
    QCOMPARE(prepared.pages.size(), 3);
    const QString path = m_dir.filePath(u"page.png"_qs);
    // The first page keeps the given name, and later pages get "-N" before the suffix.
    const QStringList written = ReportExport::toPng(prepared, path, 50);
    QCOMPARE(written, (QStringList{path, m_dir.filePath(u"page-2.png"_qs),
                                   m_dir.filePath(u"page-3.png"_qs)}));
    const QImage first(path);
    // At 50 dpi an A4 page is 210/25.4*50 = 413.4 rounded to 413 pixels wide and 297/25.4*50 =
    // 584.6 rounded to 585 pixels high.
    QCOMPARE(first.size(), QSize(qRound(210 / 25.4 * 50), qRound(297 / 25.4 * 50)));
    // The index counts from zero, so index 1 gives "-2". The dot in the folder "b.c" is not taken
    // as a suffix.
    QCOMPARE(ReportExport::pngPageFileName(u"/a/b.c/out"_qs, 1), u"/a/b.c/out-2"_qs);
}

void TestReportExport::pngRemovesStalePagesOfLongerExport()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"out.png"_qs);
    // The first export writes out.png, out-2.png and out-3.png.
    QCOMPARE(ReportExport::toPng(receipt(60), path, 20).size(), 3);
    QVERIFY(QFile::exists(dir.filePath(u"out-3.png"_qs)));
    // A file of the operator's own under a page name beyond the gap is never touched.
    QFile own(dir.filePath(u"out-5.png"_qs));
    QVERIFY(own.open(QIODevice::WriteOnly));
    own.write("notes");
    own.close();

    // This one-page export must delete out-2.png and out-3.png. entryList sorts by name, so only
    // out-5.png and out.png remain.
    QCOMPARE(ReportExport::toPng(receipt(1), path, 20), QStringList{path});
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList{u"out-5.png"_qs, u"out.png"_qs}));
}

void TestReportExport::refusesOutputsThatAreNoFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("folder") << u"folder"_qs << u"文件夹"_qs;
    QTest::newRow("fifo") << u"fifo"_qs << u"不是普通文件"_qs;
    QTest::newRow("device") << u"device"_qs << u"不是普通文件"_qs;
    QTest::newRow("an input") << u"input"_qs << u"输入文件"_qs;
    QTest::newRow("an input under another name") << u"link"_qs << u"输入文件"_qs;
    QTest::newRow("a later png page is an input") << u"page2"_qs << u"输入文件"_qs;
}

// Each kind places something other than a new ordinary file at the output path. Both exports must
// throw an Error with the row's phrase, and the database must keep its bytes.
void TestReportExport::refusesOutputsThatAreNoFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString input = dir.filePath(u"printdb.mdb"_qs);
    {
        QFile file(input);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("database");
    }
    QString out = dir.filePath(u"out"_qs);
    // "link" makes out a hard link to the database, the same file under another name. The last
    // case moves the database to out-2, the name the second PNG page would take.
    if (kind == u"folder")
        QVERIFY(QDir().mkdir(out));
    else if (kind == u"fifo")
        QCOMPARE(::mkfifo(qPrintable(out), 0600), 0);
    else if (kind == u"device")
        out = u"/dev/null"_qs;
    else if (kind == u"input")
        out = input;
    else if (kind == u"link")
        QCOMPARE(::link(qPrintable(input), qPrintable(out)), 0);
    else
        QVERIFY(QFile::rename(input, dir.filePath(u"out-2"_qs)));
    // In the page2 case the input to protect lives at out-2.
    const QString database = kind == u"page2" ? dir.filePath(u"out-2"_qs) : input;
    const PreparedReport prepared = receipt(60); // three pages
    // Each kind is tried as a PDF and then as PNG at 20 dpi, which keeps the pages small.
    for (const bool pdf : {true, false}) {
        if (pdf && kind == u"page2")
            continue; // one PDF file, no numbered pages
        try {
            if (pdf)
                ReportExport::toPdf(prepared, out, {database});
            else
                ReportExport::toPng(prepared, out, 20, {database});
            QFAIL("an output that is no file of its own was written");
        } catch (const Error &error) {
            // Checking the message makes a throw for some other reason fail.
            QVERIFY2(error.message().contains(message), qPrintable(error.message()));
        }
    }
    // Nothing written: the place is as it was and no page lies beside it.
    QFileInfo info(out);
    if (kind == u"folder")
        QVERIFY(info.isDir());
    else if (kind == u"fifo" || kind == u"device")
        QVERIFY(info.exists() && !info.isFile());
    // Opening the database and finding its original bytes shows it was neither truncated nor
    // replaced.
    QFile file(database);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("database"));
    // The refusal came before page one, so out itself was never created.
    if (kind == u"page2")
        QVERIFY(!QFile::exists(out));
}

void TestReportExport::pngTooLargeSaysWhichLimit_data()
{
    QTest::addColumn<QSizeF>("pageSize");
    QTest::addColumn<QString>("message");
    // A 10000 mm side at 150 dpi is 10000/25.4*150, about 59055 pixels, past 32767.
    QTest::newRow("side") << QSizeF(10, 10000) << u"32767 像素"_qs;
    // A 3000 mm side is about 17717 pixels, within the side limit, but the page totals about 3.1e8
    // pixels and must fail on the memory limit instead.
    QTest::newRow("memory") << QSizeF(3000, 3000) << u"512 MB"_qs;
    // 1e300 mm cannot be held in an int pixel count; it must still give the side message.
    QTest::newRow("beyond int") << QSizeF(1e300, 10) << u"32767 像素"_qs;
}

void TestReportExport::pngTooLargeSaysWhichLimit()
{
    QFETCH(QSizeF, pageSize);
    QFETCH(QString, message);
    QTemporaryDir dir;
    // A single page with only a size and no objects, so only the size limits decide.
    PreparedReport prepared;
    prepared.pages.append(PreparedPage());
    prepared.pages.first().size = pageSize;
    try {
        ReportExport::toPng(prepared, dir.filePath(u"big.png"_qs), 150);
        QFAIL("a page beyond the image limits was exported");
    } catch (const Error &error) {
        QVERIFY2(error.message().contains(message), qPrintable(error.message()));
    }
    // A refused page must leave no file, not even part of one.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

namespace {

// Renders text in black on a white 60x40 image, using the font a default FontSpec gives at 24
// pixels, so that images can be compared pixel for pixel.
QImage drawn(const QString &text)
{
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font = FontSpec().toQFont();
    font.setPixelSize(24);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(0, 0, 60, 40), text);
    return image;
}

} // namespace

void TestReportExport::chineseTextHasGlyphs()
{
    // A character no font has draws the replacement box; the receipt's Chinese must not.
    const QImage missing = drawn(QString(QChar(0xE000)));
    // Each character must differ from the replacement drawing and from a blank image, so it has a
    // glyph and that glyph leaves marks.
    for (const QString &text : {u"顾"_qs, u"额"_qs, u"（"_qs, u"："_qs}) {
        const QImage image = drawn(text);
        QVERIFY2(image != missing, qPrintable(text));
        QVERIFY2(image != drawn(QString()), qPrintable(text));
    }
}

QTEST_MAIN(TestReportExport)
#include "tst_reportexport.moc"
