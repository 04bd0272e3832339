/*
 * Runs the command-line program as a child process and checks its render command from outside:
 * exit statuses, messages on standard error, and which files appear or stay untouched.
 * initTestCase stores one two-item receipt into a database in the shared temporary folder, and
 * most cases render from that database, so it has to run first, as QTest runs it. run feeds
 * optional bytes to standard input and returns the exit status; the cases expect 1 for a failed
 * render and 2 for a bad option. Several cases write an altered copy of the template shipped
 * beside the executable, and the last one builds a tiny PNG that declares a huge image.
 */
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// piaoju-cli render, run as a separate process over a receipt stored by piaoju-cli store.
class TestRenderCommand : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void rendersPdfAndPngPages();
    void reportsPreparationErrors();
    void refusesMissingDatabase();
    void jsonStoresThenRenders_data();
    void jsonStoresThenRenders();
    void jsonRefusesBadReceipt();
    void refusesBadPaths_data();
    void refusesBadPaths();
    void dpiIsBounded_data();
    void dpiIsBounded();
    void receiptWithoutPagesIsAFailure();
    void pictureBeyondImageLimitSaysSo();

private:
    // Starts the program with the arguments, writes input to its standard input and returns its
    // exit status, or -1 when it does not finish in time.
    int run(const QStringList &arguments, QByteArray *errors = nullptr, const QByteArray &input = {});

    // Holds the database made by initTestCase and the files rendered from it for all cases; it is
    // removed together with the test object.
    QTemporaryDir m_dir;
    QString m_db;
};

int TestRenderCommand::run(const QStringList &arguments, QByteArray *errors, const QByteArray &input)
{
    QProcess cli;
    cli.start(QStringLiteral(PIAOJU_BIN_DIR "/piaoju-cli"), arguments);
    // Closing the write channel ends the input, so a command reading standard input does not wait
    // for more; it is closed even when no input is given.
    cli.write(input);
    cli.closeWriteChannel();
    // waitForFinished waits up to its default 30 seconds; a program that hangs gives -1, which
    // matches no expected status.
    if (!cli.waitForFinished())
        return -1;
    // Standard error is read only after the process has ended, so it holds everything the program
    // wrote there.
    if (errors)
        *errors = cli.readAllStandardError();
    return cli.exitCode();
}

void TestRenderCommand::initTestCase()
{
    m_db = m_dir.filePath(u"printdb.mdb"_qs);
    const QByteArray receipt = R"({"顾客名称":"北京泓穆科技有限公司","items":[
        {"项目":"办公用品","单位":"个","数量":"2","单价":"12.5"},
        {"项目":"打印纸","单位":"包","数量":"3","单价":"25"}]})";
    // The receipt JSON goes in through standard input, and store takes the database path as its
    // only argument.
    QCOMPARE(run({u"store"_qs, m_db}, nullptr, receipt), 0);
}

void TestRenderCommand::rendersPdfAndPngPages()
{
    // Without --template the shipped template beside the executable is used.
    const QString pdf = m_dir.filePath(u"r.pdf"_qs);
    QCOMPARE(run({u"render"_qs, u"--db"_qs, m_db, u"--out"_qs, pdf}), 0);
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // A PDF file starts with the bytes %PDF-.
    QVERIFY(file.read(5) == "%PDF-");

    const QString png = m_dir.filePath(u"r.png"_qs);
    QCOMPARE(run({u"render"_qs, u"--db"_qs, m_db, u"--out"_qs, png, u"--dpi"_qs, u"40"_qs}), 0);
    // A4 at 40 dpi is 210 / 25.4 × 40 ≈ 330.7, giving 331 pixels, and 297 / 25.4 × 40 ≈ 467.7,
    // giving 468.
    QCOMPARE(QImage(png).size(), QSize(331, 468)); // A4 at 40 dpi
    // No file named r-2.png appears, so the two-item receipt gives a single PNG.
    QVERIFY(!QFile::exists(m_dir.filePath(u"r-2.png"_qs)));
}

void TestRenderCommand::reportsPreparationErrors()
{
    QFile shipped(QStringLiteral(PIAOJU_BIN_DIR "/printpf.fr3"));
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    QByteArray text = shipped.readAll();
    // The template's quoted unit field reference now names 规格, a field the stored items do not
    // have, so preparing the receipt must report an error.
    text.replace("&quot;单位&quot;", "&quot;规格&quot;");
    const QString broken = m_dir.filePath(u"broken.fr3"_qs);
    QFile out(broken);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(text);
    out.close();

    QByteArray errors;
    const QString pdf = m_dir.filePath(u"b.pdf"_qs);
    // The render exits with status 1, and the message must name the unknown field.
    QCOMPARE(run({u"render"_qs, u"--template"_qs, broken, u"--db"_qs, m_db, u"--out"_qs, pdf},
                 &errors), 1);
    QVERIFY(errors.contains("规格"));
    QVERIFY(QFile::exists(pdf)); // the rest of the receipt still renders
}

void TestRenderCommand::refusesMissingDatabase()
{
    QByteArray errors;
    const QString missing = m_dir.filePath(u"none.mdb"_qs);
    QCOMPARE(run({u"render"_qs, u"--db"_qs, missing, u"--out"_qs, m_dir.filePath(u"x.pdf"_qs)},
                 &errors), 1);
    // The failed render must not create the database it was pointed at.
    QVERIFY(!QFile::exists(missing));
    QVERIFY(!errors.isEmpty());
}

namespace {

// How many receipts the journal beside database db lists.
int journalCount(const QString &db)
{
    QProcess list;
    list.start(QStringLiteral(PIAOJU_BIN_DIR "/piaoju-cli"),
               {u"journal"_qs, u"list"_qs, u"--db"_qs, db, u"--json"_qs});
    // Waits up to 60 seconds; a timeout or a non-zero exit gives -1, so the caller's comparison
    // fails.
    if (!list.waitForFinished(60000) || list.exitCode() != 0)
        return -1;
    const QByteArray out = list.readAllStandardOutput().trimmed();
    // With one receipt per line, output without a newline is one receipt, each newline adds one
    // more, and empty output is none.
    return out.isEmpty() ? 0 : int(out.count('\n')) + 1;
}

} // namespace

void TestRenderCommand::jsonStoresThenRenders_data()
{
    QTest::addColumn<bool>("fromStandardInput");
    QTest::newRow("file") << false;
    QTest::newRow("standard input") << true;
}

// render --json stores the receipt as store does, then renders it: the same pages as the two
// commands one after the other, and the receipt stays stored.
void TestRenderCommand::jsonStoresThenRenders()
{
    QFETCH(bool, fromStandardInput);
    const QByteArray receipt = R"({"顾客名称":"上海某某商贸公司","备注":"一次完成","items":[
        {"项目":"墨盒","单位":"只","数量":"4","单价":"89.9"},
        {"项目":"文件夹","单位":"个","数量":"10","单价":"3.2"}]})";
    const QString twoStepDb = m_dir.filePath(u"twostep.mdb"_qs);
    const QString twoStepPng = m_dir.filePath(u"twostep.png"_qs);
    QCOMPARE(run({u"store"_qs, twoStepDb}, nullptr, receipt), 0);
    QCOMPARE(run({u"render"_qs, u"--db"_qs, twoStepDb, u"--out"_qs, twoStepPng, u"--dpi"_qs, u"40"_qs}), 0);

    // A new temporary folder gives the one-step database a journal of its own, so the count sees
    // only this store.
    QTemporaryDir own; // a journal of its own beside the database
    const QString db = own.filePath(u"onestep.mdb"_qs);
    QFile::remove(db);
    const QString png = m_dir.filePath(u"onestep.png"_qs);
    // "-" makes render read the receipt from standard input; for the file row the receipt is
    // written to receipt.json first.
    QString jsonArgument = u"-"_qs;
    if (!fromStandardInput) {
        jsonArgument = m_dir.filePath(u"receipt.json"_qs);
        QFile json(jsonArgument);
        QVERIFY(json.open(QIODevice::WriteOnly | QIODevice::Truncate));
        json.write(receipt);
    }
    QCOMPARE(run({u"render"_qs, u"--json"_qs, jsonArgument, u"--db"_qs, db, u"--out"_qs, png,
                  u"--dpi"_qs, u"40"_qs},
                 nullptr, fromStandardInput ? receipt : QByteArray()),
             0);
    const QImage pages(png);
    QVERIFY(!pages.isNull());
    // The one-step PNG must equal the two-step one pixel for pixel.
    QCOMPARE(pages, QImage(twoStepPng));
    // As store does, the receipt is kept in the journal beside the database.
    QCOMPARE(journalCount(db), 1);

    // The stored receipt renders again on its own.
    const QString again = m_dir.filePath(u"again.png"_qs);
    QCOMPARE(run({u"render"_qs, u"--db"_qs, db, u"--out"_qs, again, u"--dpi"_qs, u"40"_qs}), 0);
    QCOMPARE(QImage(again), pages);
}

void TestRenderCommand::jsonRefusesBadReceipt()
{
    const QString db = m_dir.filePath(u"bad.mdb"_qs);
    const QString pdf = m_dir.filePath(u"bad.pdf"_qs);
    QByteArray errors;
    // The quantity is not a number, so the receipt is refused with status 1 and no PDF is written.
    QCOMPARE(run({u"render"_qs, u"--json"_qs, u"-"_qs, u"--db"_qs, db, u"--out"_qs, pdf}, &errors,
                 R"({"items":[{"项目":"纸","单位":"包","数量":"两","单价":"3"}]})"),
             1);
    QVERIFY(!errors.isEmpty());
    QVERIFY(!QFile::exists(pdf));

    // run overwrites errors, so the check below sees only the message of this second run.
    QCOMPARE(run({u"render"_qs, u"--json"_qs, m_dir.filePath(u"absent.json"_qs), u"--db"_qs, db,
                  u"--out"_qs, pdf},
                 &errors),
             1);
    QVERIFY(errors.contains("absent.json"));
}

namespace {

// Reads a whole file, or gives an empty array when it cannot be opened, so a missing file compares
// as empty.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

void TestRenderCommand::refusesBadPaths_data()
{
    QTest::addColumn<QString>("option"); // which path is bad
    QTest::addColumn<QString>("kind");
    // The template and database paths are each tried as missing, as a folder and as a named pipe;
    // the output path is tried as a folder, a pipe, a device, and as the database and template
    // files themselves: eleven rows in all.
    for (const char *option : {"--template", "--db"}) {
        for (const char *kind : {"missing", "folder", "fifo"})
            QTest::addRow("%s %s", option, kind) << QString::fromLatin1(option) << QString::fromLatin1(kind);
    }
    for (const char *kind : {"folder", "fifo", "device", "database", "template"})
        QTest::addRow("--out %s", kind) << u"--out"_qs << QString::fromLatin1(kind);
}

// Each refused with exit status 1 and the path in the message, before anything is written.
void TestRenderCommand::refusesBadPaths()
{
    QFETCH(QString, option);
    QFETCH(QString, kind);
    QTemporaryDir dir;
    // Fresh copies for each row, so any change to their bytes comes from this row's run only.
    const QString db = dir.filePath(u"printdb.mdb"_qs);
    const QString templ = dir.filePath(u"printpf.fr3"_qs);
    QVERIFY(QFile::copy(m_db, db));
    QVERIFY(QFile::copy(QStringLiteral(PIAOJU_BIN_DIR "/printpf.fr3"), templ));
    const QByteArray dbBytes = bytesOf(db);
    const QByteArray templateBytes = bytesOf(templ);
    QString out = dir.filePath(u"r.pdf"_qs);

    QString bad = dir.filePath(u"bad"_qs);
    if (kind == u"folder")
        QVERIFY(QDir().mkdir(bad));
    else if (kind == u"fifo")
        QCOMPARE(::mkfifo(qPrintable(bad), 0600), 0);
    else if (kind == u"device")
        bad = u"/dev/null"_qs;
    else if (kind == u"database")
        bad = db;
    else if (kind == u"template")
        bad = templ;
    QStringList arguments = {u"render"_qs, u"--template"_qs, templ, u"--db"_qs, db, u"--out"_qs, out};
    // Replaces the value after the row's option and leaves the other two paths as they are.
    arguments[arguments.indexOf(option) + 1] = bad;

    QByteArray errors;
    QCOMPARE(run(arguments, &errors), 1);
    // The message must show the bad path with the platform's native separators.
    QVERIFY2(QString::fromUtf8(errors).contains(QDir::toNativeSeparators(bad)), errors.constData());
    // Neither input file may change, which also covers the rows where the output points at one of
    // them.
    QCOMPARE(bytesOf(db), dbBytes);
    QCOMPARE(bytesOf(templ), templateBytes);
    // For input rows no output is written; for output rows the bad path must still be what it was,
    // a folder still a folder and a pipe or device not turned into a regular file.
    if (option != u"--out")
        QVERIFY(!QFile::exists(out));
    else if (kind == u"folder")
        QVERIFY(QFileInfo(bad).isDir());
    else if (kind == u"fifo" || kind == u"device")
        QVERIFY(QFileInfo::exists(bad) && !QFileInfo(bad).isFile());
    if (kind == u"missing")
        QVERIFY(!QFile::exists(bad)); // nothing created where a path was mistyped
}

void TestRenderCommand::dpiIsBounded_data()
{
    QTest::addColumn<QString>("dpi");
    QTest::newRow("too many") << u"3000"_qs;
    QTest::newRow("zero") << u"0"_qs;
    QTest::newRow("negative") << u"-150"_qs;
    QTest::newRow("not a number") << u"150dpi"_qs;
}

void TestRenderCommand::dpiIsBounded()
{
    QFETCH(QString, dpi);
    QByteArray errors;
    const QString png = m_dir.filePath(u"dpi.png"_qs);
    // A bad --dpi value ends with status 2, unlike the failed renders' 1, and the message must
    // mention 600 and show the usage text.
    QCOMPARE(run({u"render"_qs, u"--db"_qs, m_db, u"--out"_qs, png, u"--dpi"_qs, dpi}, &errors), 2);
    QVERIFY2(errors.contains("600"), errors.constData());
    QVERIFY(errors.contains("--dpi N")); // the usage text names the option
    QVERIFY(!QFile::exists(png));
}

void TestRenderCommand::receiptWithoutPagesIsAFailure()
{
    QTemporaryDir dir;
    const QString db = dir.filePath(u"empty.mdb"_qs);
    // A receipt with only a customer name and no items gives no pages when laid out.
    QCOMPARE(run({u"store"_qs, db}, nullptr, R"({"顾客名称":"甲"})"), 0);
    QByteArray errors;
    const QString pdf = dir.filePath(u"e.pdf"_qs);
    // Rendering no pages is a failure: status 1, the output path named in the message, and no file
    // left behind.
    QCOMPARE(run({u"render"_qs, u"--db"_qs, db, u"--out"_qs, pdf}, &errors), 1);
    QVERIFY2(QString::fromUtf8(errors).contains(QDir::toNativeSeparators(pdf)), errors.constData());
    QVERIFY(!QFile::exists(pdf));
}

namespace {

// Bitwise CRC-32 as PNG chunks require it: start from all ones, take each byte low bit first, and
// invert the result. 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so
// the constant is XORed in without a branch.
quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG that declares width × height pixels but holds one byte of pixel data: small on disk, and a
// reader that respects its memory limit refuses it before decoding.
QByteArray pngDeclaring(quint32 width, quint32 height)
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    // QDataStream writes integers big-endian, the byte order PNG uses for lengths, dimensions and
    // checksums.
    QDataStream out(&png, QIODevice::Append);
    const auto chunk = [&](const QByteArray &type, const QByteArray &data) {
        out << quint32(data.size());
        out.writeRawData(type.constData(), 4);
        out.writeRawData(data.constData(), int(data.size()));
        // The checksum covers the chunk type and its data but not the length.
        out << crc32(type + data);
    };
    QByteArray ihdr;
    QDataStream header(&ihdr, QIODevice::WriteOnly);
    // IHDR fields in PNG order: width, height, bit depth, colour type, compression, filter and
    // interlace.
    header << width << height << quint8(8) << quint8(6) << quint8(0) << quint8(0) << quint8(0);
    chunk("IHDR", ihdr);
    chunk("IDAT", qCompress(QByteArray(1, '\0')).mid(4)); // a zlib stream for one byte
    chunk("IEND", {});
    return png;
}

} // namespace

void TestRenderCommand::pictureBeyondImageLimitSaysSo()
{
    QFile shipped(QStringLiteral(PIAOJU_BIN_DIR "/printpf.fr3"));
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    QByteArray text = shipped.readAll();
    const QByteArray picture = "<picture id=\"900\" name=\"Picture1\" left=\"150\" top=\"5\" width=\"20\" "
                               "height=\"20\" keepaspect=\"true\"><frame sides=\"\" width=\"0.2\" "
                               "color=\"#000000\"/><data>" + pngDeclaring(8000, 8000).toBase64()
                               + "</data></picture>\n  </band>";
    // The picture goes into the first band: the first "</band>", 7 bytes long, is replaced by the
    // picture followed by a new "</band>".
    const int bandEnd = text.indexOf("</band>");
    QVERIFY(bandEnd > 0);
    text.replace(bandEnd, 7, picture);
    QTemporaryDir dir;
    const QString templ = dir.filePath(u"picture.fr3"_qs);
    QFile out(templ);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(text);
    out.close();

    QByteArray errors;
    // The render fails with status 1, and the message must give the declared size in pixels and a
    // limit in MB.
    QCOMPARE(run({u"render"_qs, u"--template"_qs, templ, u"--db"_qs, m_db, u"--out"_qs,
                  dir.filePath(u"p.pdf"_qs)}, &errors), 1);
    const QString message = QString::fromUtf8(errors);
    QVERIFY2(message.contains(u"8000 × 8000 像素"_qs) && message.contains(u"MB 的上限"_qs), errors.constData());
}

QTEST_GUILESS_MAIN(TestRenderCommand)
#include "tst_rendercommand.moc"
