// The program and piaoju-cli start without OpenCV, Qt PDF and CUPS, and take them in when a scan
// is registered or read, or a printer is asked for. Started programs are watched through the
// dynamic loader's own record of what it loads (LD_DEBUG=files); this process through its maps.

#include "clirun.h"

#include "form/formscanmodule.h"
#include "print/cupsmodule.h"
#include "print/printercatalog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The libraries a start must do without, by file name.
const QStringList OnDemand = {QStringLiteral("libopencv_core"), QStringLiteral("libopencv_imgproc"),
                              QStringLiteral("libQt6Pdf"), QStringLiteral("libcups.so"),
                              QStringLiteral("libpiaoju_formscan"), QStringLiteral("libpiaoju_cups")};

QStringList matching(const QStringList &files, const QStringList &names)
{
    QStringList found;
    for (const QString &name : names) {
        for (const QString &file : files) {
            if (file.section(u'/', -1).startsWith(name)) {
                found.append(name);
                break;
            }
        }
    }
    return found;
}

QStringList mappedFiles()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    QSet<QString> files;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const qsizetype slash = line.indexOf('/');
        if (slash >= 0)
            files.insert(QString::fromLocal8Bit(line.mid(slash)));
    }
    return files.values();
}

struct Started
{
    int exitCode = -1;
    QString err;
    QStringList loaded; // every shared object the loader opened, by path
};

// Runs program with the dynamic loader writing down each object it opens.
Started runRecorded(const QString &program, const QStringList &arguments,
                    const QByteArray &input = {}, const QStringList &extraEnvironment = {})
{
    QTemporaryDir record;
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Installed, the modules are found beside the program only (the tests' library path is not).
    env.remove(QStringLiteral("LD_LIBRARY_PATH"));
    env.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    env.insert(QStringLiteral("LD_DEBUG_OUTPUT"), record.filePath(QStringLiteral("ld")));
    for (const QString &setting : extraEnvironment)
        env.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    process.write(input);
    process.closeWriteChannel();
    Started started;
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return started;
    }
    started.exitCode = process.exitCode();
    started.err = QString::fromUtf8(process.readAllStandardError());
    // "file=libcups.so.2 [0];  needed by ..." or "...;  dynamically loaded by ..."
    static const QRegularExpression opened(QStringLiteral("file=(\\S+)\\s+\\[\\d+\\];"));
    const QDir dir(record.path());
    for (const QString &name : dir.entryList({QStringLiteral("ld.*")}, QDir::Files)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromLocal8Bit(file.readAll());
        auto it = opened.globalMatch(text);
        while (it.hasNext())
            started.loaded.append(it.next().captured(1));
    }
    return started;
}

const QByteArray ReceiptJson(R"({"顾客名称": "北京泓穆科技有限公司", "items": [)"
                             R"({"项目": "打印纸", "单位": "包", "数量": "3", "单价": "25"}]})");

// A folder holding the program as installed: the executables, the modules and the template.
bool copyProgram(const QString &folder, const QStringList &names)
{
    if (!QDir().mkpath(folder))
        return false;
    const QDir bin(QStringLiteral(PIAOJU_BIN_DIR));
    for (const QString &name : names) {
        if (!QFile::copy(bin.filePath(name), folder + u'/' + name))
            return false;
    }
    return true;
}

const QStringList Installed = {QStringLiteral("piaoju"), QStringLiteral("piaoju-cli"),
                               QStringLiteral("libpiaoju_formscan.so"),
                               QStringLiteral("libpiaoju_cups.so"), QStringLiteral("printpf.fr3")};

} // namespace

class TestOnDemandModules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void startsWithout_data();
    void startsWithout();
    void backgroundOpensScanModule();
    void missingModuleIsNamed();
    void modulesMapWhenNeeded();

private:
    QTemporaryDir m_dir;
    QString m_program;
};

void TestOnDemandModules::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_program = m_dir.filePath(QStringLiteral("program"));
    QVERIFY(copyProgram(m_program, Installed));
    // The loader must record what it opens, or every check below would pass on nothing.
    const Started probe = runRecorded(m_program + QStringLiteral("/piaoju-cli"), {});
    QVERIFY2(!probe.loaded.isEmpty(), "the dynamic loader wrote no record (LD_DEBUG)");
    QVERIFY(!matching(probe.loaded, {QStringLiteral("libQt6Core")}).isEmpty());
}

void TestOnDemandModules::startsWithout_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("environment");

    const QString home = m_dir.filePath(QStringLiteral("home"));
    QTest::newRow("the main window, shown and closed")
        << QStringLiteral("piaoju") << QStringList()
        << QByteArray()
        << QStringList{QStringLiteral("QT_QPA_PLATFORM=offscreen"),
                       QStringLiteral("PIAOJU_BENCH_EXIT_AFTER_SHOW=1"), u"HOME="_qs + home,
                       u"XDG_CONFIG_HOME="_qs + home + u"/.config"_qs,
                       u"XDG_DATA_HOME="_qs + home + u"/.local/share"_qs};
    QTest::newRow("piaoju-cli render")
        << QStringLiteral("piaoju-cli")
        << QStringList{u"render"_qs, u"--no-journal"_qs, u"--json"_qs, u"-"_qs, u"--db"_qs,
                       m_dir.filePath(u"printdb.mdb"_qs), u"--out"_qs, m_dir.filePath(u"r.pdf"_qs)}
        << ReceiptJson
        << QStringList{QStringLiteral("QT_QPA_PLATFORM=offscreen")};
}

void TestOnDemandModules::startsWithout()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(QStringList, environment);

    const Started run = runRecorded(m_program + u'/' + program, arguments, input, environment);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY(!matching(run.loaded, {QStringLiteral("libQt6Gui")}).isEmpty());
    QCOMPARE(matching(run.loaded, OnDemand), QStringList());
}

void TestOnDemandModules::backgroundOpensScanModule()
{
    // A plain sheet: nothing to place it by, so the command refuses it, after opening the module.
    const QString scan = m_dir.filePath(QStringLiteral("blank.png"));
    QImage sheet(420, 594, QImage::Format_Grayscale8);
    sheet.fill(Qt::white);
    QVERIFY(sheet.save(scan));
    const Started run = runRecorded(
        m_program + QStringLiteral("/piaoju-cli"),
        {u"background"_qs, m_program + u"/printpf.fr3"_qs, scan, u"--out"_qs,
         m_dir.filePath(u"placed.fr3"_qs)},
        {}, {QStringLiteral("QT_QPA_PLATFORM=offscreen")});
    QVERIFY2(run.exitCode == 0 || run.exitCode == 1, qPrintable(run.err));
    QVERIFY2(!run.err.contains(u"模块"_qs), qPrintable(run.err));
    QCOMPARE(matching(run.loaded, OnDemand),
             (QStringList{u"libopencv_core"_qs, u"libopencv_imgproc"_qs, u"libQt6Pdf"_qs,
                          u"libpiaoju_formscan"_qs}));
}

void TestOnDemandModules::missingModuleIsNamed()
{
    // An installation that lost its scan module still renders, and says which file is missing.
    const QString broken = m_dir.filePath(QStringLiteral("broken"));
    QVERIFY(copyProgram(broken, {QStringLiteral("piaoju-cli"), QStringLiteral("printpf.fr3")}));
    const QString scan = m_dir.filePath(QStringLiteral("blank-for-missing.png"));
    QImage sheet(420, 594, QImage::Format_Grayscale8);
    sheet.fill(Qt::white);
    QVERIFY(sheet.save(scan));
    const Started run = runRecorded(broken + QStringLiteral("/piaoju-cli"),
                                    {u"background"_qs, broken + u"/printpf.fr3"_qs, scan},
                                    {}, {QStringLiteral("QT_QPA_PLATFORM=offscreen")});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(broken + u"/libpiaoju_formscan.so"_qs), qPrintable(run.err));
    QVERIFY2(run.err.contains(u"无法载入"_qs), qPrintable(run.err));

    const Started render = runRecorded(
        broken + QStringLiteral("/piaoju-cli"),
        {u"render"_qs, u"--no-journal"_qs, u"--json"_qs, u"-"_qs, u"--db"_qs,
         broken + u"/printdb.mdb"_qs, u"--out"_qs, broken + u"/r.pdf"_qs},
        ReceiptJson, {QStringLiteral("QT_QPA_PLATFORM=offscreen")});
    QVERIFY2(render.exitCode == 0, qPrintable(render.err));
    QVERIFY(QFileInfo(broken + u"/r.pdf"_qs).size() > 0);
}

void TestOnDemandModules::modulesMapWhenNeeded()
{
    // This test links the form and print libraries, not the modules.
    QCOMPARE(matching(mappedFiles(), OnDemand), QStringList());

    const report::FormScanModule scan;
    QImage sheet(420, 594, QImage::Format_Grayscale8);
    sheet.fill(Qt::white);
    try {
        scan->registerScan(sheet, {}, QSizeF(210, 297), std::nullopt);
    } catch (const report::ScanRegistration::Refusal &) {
        // a blank sheet cannot be placed; opening the module is what counts here
    }
    QCOMPARE(matching(mappedFiles(), OnDemand),
             (QStringList{u"libopencv_core"_qs, u"libopencv_imgproc"_qs, u"libQt6Pdf"_qs,
                          u"libpiaoju_formscan"_qs}));

    PrinterCatalog().printerNames();
    QVERIFY(matching(mappedFiles(), OnDemand).contains(u"libcups.so"_qs));
    const CupsModule cups;
    QVERIFY(matching(mappedFiles(), OnDemand).contains(u"libpiaoju_cups"_qs));
}

QTEST_MAIN(TestOnDemandModules)
#include "tst_ondemandmodules.moc"
