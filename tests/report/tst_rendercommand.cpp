#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// piaoju-cli render, run as a separate process over a receipt stored by piaoju-cli store.
class TestRenderCommand : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void rendersPdfAndPngPages();
    void reportsPreparationErrors();
    void refusesMissingDatabase();

private:
    int run(const QStringList &arguments, QByteArray *errors = nullptr, const QByteArray &input = {});

    QTemporaryDir m_dir;
    QString m_db;
};

int TestRenderCommand::run(const QStringList &arguments, QByteArray *errors, const QByteArray &input)
{
    QProcess cli;
    cli.start(QStringLiteral(PIAOJU_BIN_DIR "/piaoju-cli"), arguments);
    cli.write(input);
    cli.closeWriteChannel();
    if (!cli.waitForFinished())
        return -1;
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
    QCOMPARE(run({u"store"_qs, m_db}, nullptr, receipt), 0);
}

void TestRenderCommand::rendersPdfAndPngPages()
{
    // Without --template the shipped template beside the executable is used.
    const QString pdf = m_dir.filePath(u"r.pdf"_qs);
    QCOMPARE(run({u"render"_qs, u"--db"_qs, m_db, u"--out"_qs, pdf}), 0);
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.read(5) == "%PDF-");

    const QString png = m_dir.filePath(u"r.png"_qs);
    QCOMPARE(run({u"render"_qs, u"--db"_qs, m_db, u"--out"_qs, png, u"--dpi"_qs, u"40"_qs}), 0);
    QCOMPARE(QImage(png).size(), QSize(331, 468)); // A4 at 40 dpi
    QVERIFY(!QFile::exists(m_dir.filePath(u"r-2.png"_qs)));
}

void TestRenderCommand::reportsPreparationErrors()
{
    QFile shipped(QStringLiteral(PIAOJU_BIN_DIR "/printpf.fr3"));
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    QByteArray text = shipped.readAll();
    text.replace("&quot;单位&quot;", "&quot;规格&quot;");
    const QString broken = m_dir.filePath(u"broken.fr3"_qs);
    QFile out(broken);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(text);
    out.close();

    QByteArray errors;
    const QString pdf = m_dir.filePath(u"b.pdf"_qs);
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
    QVERIFY(!QFile::exists(missing));
    QVERIFY(!errors.isEmpty());
}

QTEST_GUILESS_MAIN(TestRenderCommand)
#include "tst_rendercommand.moc"
