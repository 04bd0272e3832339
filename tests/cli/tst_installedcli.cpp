#include "report/report.h"
#include "report/templatefile.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

using namespace report;

// piaoju-cli installed for everyone (as the package installs it, into a temporary root) and run by
// a user who may not write the program's folder: without --db and --template it uses the
// operator's own files in the user's data folder, those the program prints with, never the
// template shipped beside the executable.
class TestInstalledCli : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void renderUsesTheOperatorsTemplate();
    void printUsesTheOperatorsTemplate();
    void firstRunStartsFromTheShippedTemplate();
    void outputTheUserMayNotWriteIsRefused_data();
    void outputTheUserMayNotWriteIsRefused();

private:
    struct Result
    {
        int exitCode = -1;
        QByteArray out;
        QString err;
    };
    // piaoju-cli as installed, run as the user (nobody, when the test runs as root).
    Result asUser(const QStringList &arguments, const QByteArray &input = {});
    // The user's data folder, where the program keeps its files: $XDG_DATA_HOME/piaoju/.
    QString userData() const { return m_home->filePath(u"data/piaoju/"_qs); }
    // An edited copy of the shipped template in the user's data folder, as the designer leaves it.
    void editTemplate(const std::function<void(Report &)> &edit);
    void storeReceipt();
    void handToUser(const QString &path);

    QTemporaryDir m_root;
    QString m_appDir;
    std::unique_ptr<QTemporaryDir> m_home;
    uid_t m_uid = 0;
    gid_t m_gid = 0;
    bool m_switchUser = false;
};

namespace {

constexpr int Dpi = 20;
const QSizeF EditedPaper(241, 140); // the shipped template is A4

int pixels(double mm)
{
    return qRound(mm / 25.4 * Dpi);
}

} // namespace

void TestInstalledCli::initTestCase()
{
    QVERIFY(m_root.isValid());
    QVERIFY(QFile::setPermissions(m_root.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                     | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                                                     | QFile::ExeOther));
    QProcess install;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"DESTDIR"_qs, m_root.path());
    install.setProcessEnvironment(environment);
    install.start(QStringLiteral(PIAOJU_CMAKE_COMMAND),
                  {u"--install"_qs, QStringLiteral(PIAOJU_BUILD_DIR), u"--prefix"_qs, u"/usr"_qs});
    QVERIFY(install.waitForFinished(240000));
    QVERIFY2(install.exitCode() == 0, install.readAllStandardError().constData());
    m_appDir = m_root.filePath(u"usr/lib/piaoju/"_qs);
    QVERIFY(QFile::exists(m_root.filePath(u"usr/bin/piaoju-cli"_qs)));
    QVERIFY(QFile::exists(m_appDir + u"printpf.fr3"_qs));

    m_switchUser = ::geteuid() == 0;
    if (m_switchUser) {
        const passwd *nobody = ::getpwnam("nobody");
        const group *nogroup = ::getgrnam("nogroup");
        if (!nobody || !nogroup)
            QSKIP("no user nobody or group nogroup to run the installed program as");
        m_uid = nobody->pw_uid;
        m_gid = nogroup->gr_gid;
    } else {
        // Installed by root, the program's folder is not the user's to write.
        QVERIFY(QFile::setPermissions(m_appDir, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup
                                                    | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    }
}

void TestInstalledCli::cleanupTestCase()
{
    if (!m_appDir.isEmpty())
        QFile::setPermissions(m_appDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestInstalledCli::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    QVERIFY(QDir(m_home->path()).mkpath(u"run"_qs));
    QVERIFY(QFile::setPermissions(m_home->filePath(u"run"_qs), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    handToUser(m_home->path());
    handToUser(m_home->filePath(u"run"_qs));
}

void TestInstalledCli::cleanup()
{
    m_home.reset();
}

void TestInstalledCli::handToUser(const QString &path)
{
    if (m_switchUser)
        QCOMPARE(::chown(QFile::encodeName(path).constData(), m_uid, m_gid), 0);
}

TestInstalledCli::Result TestInstalledCli::asUser(const QStringList &arguments, const QByteArray &input)
{
    QProcessEnvironment environment;
    environment.insert(u"HOME"_qs, m_home->path());
    environment.insert(u"XDG_DATA_HOME"_qs, m_home->filePath(u"data"_qs));
    environment.insert(u"XDG_CONFIG_HOME"_qs, m_home->filePath(u"config"_qs));
    environment.insert(u"XDG_CACHE_HOME"_qs, m_home->filePath(u"cache"_qs));
    environment.insert(u"XDG_RUNTIME_DIR"_qs, m_home->filePath(u"run"_qs));
    environment.insert(u"PATH"_qs, u"/usr/bin:/bin"_qs);
    environment.insert(u"QT_QPA_PLATFORM"_qs, u"offscreen"_qs);
    environment.insert(u"LC_ALL"_qs, u"C.UTF-8"_qs);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(m_home->path());
    // Started through the link in bin, as a user starts it.
    const QString cli = m_root.filePath(u"usr/bin/piaoju-cli"_qs);
    if (m_switchUser)
        process.start(u"setpriv"_qs, QStringList{u"--reuid=%1"_qs.arg(m_uid), u"--regid=%1"_qs.arg(m_gid),
                                                 u"--clear-groups"_qs, cli} + arguments);
    else
        process.start(cli, arguments);
    process.write(input);
    process.closeWriteChannel();
    Result result;
    if (!process.waitForFinished(120000))
        return result;
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

void TestInstalledCli::storeReceipt()
{
    const QByteArray receipt = R"({"发票号码":"000321","顾客名称":"北京泓穆科技有限公司","items":[
        {"项目":"办公用品","单位":"个","数量":"2","单价":"12.5"}]})";
    QVERIFY(QDir().mkpath(userData()));
    handToUser(m_home->filePath(u"data"_qs));
    handToUser(userData());
    const Result stored = asUser({u"store"_qs, userData() + u"printdb.mdb"_qs}, receipt);
    QVERIFY2(stored.exitCode == 0, qPrintable(stored.err));
}

void TestInstalledCli::editTemplate(const std::function<void(Report &)> &edit)
{
    Report report;
    loadTemplate(report, m_appDir + u"printpf.fr3"_qs);
    QVERIFY(report.pageCount() > 0);
    QVERIFY(report.page(0).size() != EditedPaper);
    edit(report);
    const QString path = userData() + u"printpf.fr3"_qs;
    saveTemplate(report, path);
    handToUser(path);
}

void TestInstalledCli::renderUsesTheOperatorsTemplate()
{
    storeReceipt();
    editTemplate([](Report &report) {
        report.page(0).paperSize = EditedPaper;
        report.page(0).orientation = Page::Orientation::Portrait;
        report.page(0).margins = QMarginsF(5, 2, 5, 2);
    });
    const QString shipped = m_appDir + u"printpf.fr3"_qs;
    const QByteArray shippedBytes = [&] {
        QFile file(shipped);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();

    const QString png = m_home->filePath(u"receipt.png"_qs);
    const Result run = asUser({u"render"_qs, u"--out"_qs, png, u"--dpi"_qs, QString::number(Dpi)});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QImage page(png);
    QVERIFY(!page.isNull());
    QVERIFY2(qAbs(page.width() - pixels(EditedPaper.width())) <= 1 && qAbs(page.height() - pixels(EditedPaper.height())) <= 1,
             qPrintable(u"%1 x %2 px"_qs.arg(page.width()).arg(page.height())));
    // The written-out receipt is journaled beside the user's database; the shipped files stay as
    // they were.
    QVERIFY(QFile::exists(userData() + u"journal.db"_qs));
    QFile file(shipped);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), shippedBytes);
    QVERIFY(!QFile::exists(m_appDir + u"printdb.mdb"_qs));
}

// Printing needs no printer to show which template it read: an edited template that names a
// field the receipt does not have stops the print, naming the field.
void TestInstalledCli::printUsesTheOperatorsTemplate()
{
    storeReceipt();
    editTemplate([](Report &) {});
    const QString path = userData() + u"printpf.fr3"_qs;
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray text = file.readAll();
    file.close();
    const QByteArray field = u"&quot;顾客名称&quot;]"_qs.toUtf8();
    QVERIFY(text.contains(field));
    text.replace(field, u"&quot;改过的字段&quot;]"_qs.toUtf8());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    file.close();

    const Result run = asUser({u"print"_qs});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(u"改过的字段"_qs) && run.err.contains(u"没有打印"_qs), qPrintable(run.err));
    QVERIFY(!QFile::exists(userData() + u"journal.db"_qs));
}

// A user who never opened the program: the shipped template is copied into the user's folder,
// and render --json keeps the receipt in the user's database there.
void TestInstalledCli::firstRunStartsFromTheShippedTemplate()
{
    const QByteArray receipt = R"({"顾客名称":"甲","items":[{"项目":"纸","单位":"包","数量":"2","单价":"3.5"}]})";
    const QString png = m_home->filePath(u"first.png"_qs);
    const Result run = asUser({u"render"_qs, u"--json"_qs, u"-"_qs, u"--out"_qs, png, u"--dpi"_qs,
                               QString::number(Dpi)},
                              receipt);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY(QFile::exists(userData() + u"printdb.mdb"_qs));
    QFile shippedFile(m_appDir + u"printpf.fr3"_qs);
    QFile copiedFile(userData() + u"printpf.fr3"_qs);
    QVERIFY(shippedFile.open(QIODevice::ReadOnly) && copiedFile.open(QIODevice::ReadOnly));
    QCOMPARE(copiedFile.readAll(), shippedFile.readAll());
    Report shipped;
    loadTemplate(shipped, m_appDir + u"printpf.fr3"_qs);
    const QImage page(png);
    QCOMPARE(page.width(), pixels(shipped.page(0).size().width()));
}

// Refused before anything is kept: the receipt is not journaled as written out.
void TestInstalledCli::outputTheUserMayNotWriteIsRefused_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("said");
    QTest::newRow("the program's folder") << u"app"_qs << u"没有写入文件夹"_qs;
    QTest::newRow("a folder that is not there") << u"missing"_qs << u"不存在"_qs;
}

void TestInstalledCli::outputTheUserMayNotWriteIsRefused()
{
    QFETCH(QString, folder);
    QFETCH(QString, said);
    storeReceipt();
    const QString out = (folder == u"app"_qs ? m_appDir : m_home->filePath(u"no-such-folder/"_qs))
                        + u"receipt.pdf"_qs;
    const Result run = asUser({u"render"_qs, u"--out"_qs, out});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(said) && run.err.contains(QDir::toNativeSeparators(out)), qPrintable(run.err));
    QVERIFY(!QFile::exists(out));
    QVERIFY(!QFile::exists(userData() + u"journal.db"_qs));
}

QTEST_MAIN(TestInstalledCli)
#include "tst_installedcli.moc"
