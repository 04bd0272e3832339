// The print command against a receipt database that misbehaves: locked by another program,
// read-only, deleted while the program runs, damaged, or on a full disk. Each time the operator
// gets a clear message, the receipt stored before stays whole, and printing works again once the
// cause is gone.

#include "faulthelpers.h"

#include "core/itemgrid.h"
#include "report/dataset.h"
#include "store/receiptstore.h"
#include "ui/application.h"
#include "ui/journal/mainwindowjournal.h"
#include "ui/mainwindow/mainwindow.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QSettings>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace Faults;
using namespace Qt::StringLiterals;

namespace {

const QString Fp = u"select 顾客名称, 备注 from fp"_s;
const QString Xm = u"select 项目 from xm order by rowid"_s;

// The store's own connection (one per ReceiptStore; the test has one window at a time).
QSqlDatabase storeConnection()
{
    for (const QString &name : QSqlDatabase::connectionNames())
        if (name.startsWith(u"piaoju-receipt-store-"))
            return QSqlDatabase::database(name, false);
    return {};
}

// Makes a folder read-only for the program. Root ignores file modes, so as root the folder is
// bind-mounted read-only onto itself; an ordinary user gets mode 0555.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString &path)
        : m_path(path)
    {
        if (isRoot()) {
            if (QProcess::execute(u"mount"_s, {u"--bind"_s, path, path}) != 0)
                return;
            m_mounted = true;
            m_ok = QProcess::execute(u"mount"_s, {u"-o"_s, u"remount,ro,bind"_s, path}) == 0;
        } else {
            m_ok = QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
        }
    }
    ~ReadOnlyFolder() { lift(); }
    bool ok() const { return m_ok; }
    void lift()
    {
        if (m_mounted)
            QProcess::execute(u"umount"_s, {u"-l"_s, m_path});
        else
            QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_mounted = false;
        m_ok = false;
    }

private:
    QString m_path;
    bool m_mounted = false;
    bool m_ok = false;
};

} // namespace

class TestStoreFaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void lockedByAnotherProgram();
    void readOnly_data();
    void readOnly();
    void deletedWhileRunning();
    void replacedWhileRunning();
    void replacedDuringPrint();
    void damaged_data();
    void damaged();
    void diskFull_data();
    void diskFull();

private:
    QString appDir() const { return m_dir->path() + u'/'; }
    QString databasePath() const { return appDir() + u"printdb.mdb"_s; }
    void createForm();
    // Prints the receipt on screen; returns whether the report step was reached.
    bool print();
    // Prints a first receipt so there is something to lose.
    void storeFirstReceipt();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<ModalAnswerer> m_boxes;
};

void TestStoreFaults::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_boxes = std::make_unique<ModalAnswerer>();
}

void TestStoreFaults::cleanup()
{
    m_window.reset();
    m_boxes.reset();
    m_dir.reset();
}

void TestStoreFaults::createForm()
{
    m_window.reset();
    m_window = std::make_unique<MainWindow>(appDir());
    MainWindowJournal::attach(*m_window);
    m_window->show();
}

bool TestStoreFaults::print()
{
    bool reported = false;
    m_window->setShowReport([&] { reported = true; });
    // Through the button, so an error travels to the application object as in the program.
    QTest::mouseClick(widgetNamed<QToolButton>(*m_window, "printButton"), Qt::LeftButton);
    return reported;
}

void TestStoreFaults::storeFirstReceipt()
{
    createForm();
    typeReceipt(*m_window, u"甲"_s, {u"纸"_s, u"笔"_s});
    QVERIFY2(print(), qPrintable(m_boxes->texts.join(u'\n')));
    QCOMPARE(m_boxes->texts, QStringList());
    QCOMPARE(rows(databasePath(), Fp), QStringList{u"甲|"_s});
}

void TestStoreFaults::lockedByAnotherProgram()
{
    storeFirstReceipt();
    QVERIFY(!QStandardPaths::findExecutable(u"sqlite3"_s).isEmpty());

    // Another program holds the write lock (and is in the middle of changing the receipt).
    QProcess other;
    other.start(u"sqlite3"_s, {databasePath()});
    QVERIFY(other.waitForStarted());
    other.write("BEGIN EXCLUSIVE;\ndelete from xm;\n");
    // Wait until the lock is really taken.
    bool locked = false;
    for (int i = 0; i < 500 && !locked; ++i) {
        {
            QSqlDatabase probe = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"probe"_s);
            probe.setDatabaseName(databasePath());
            probe.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=0"_s);
            QVERIFY(probe.open());
            QSqlQuery query(probe);
            locked = !query.exec(u"select count(*) from fp"_s);
        }
        QSqlDatabase::removeDatabase(u"probe"_s);
        if (!locked)
            QTest::qWait(10);
    }
    QVERIFY(locked);

    typeReceipt(*m_window, u"乙"_s, {u"墨"_s});
    QVERIFY(!print());
    QCOMPARE(m_boxes->texts.size(), 1);
    QVERIFY2(m_boxes->texts.first().contains(u"正被其他程序占用"), qPrintable(m_boxes->texts.first()));
    QVERIFY(m_boxes->texts.first().contains(u"原有的票据保持不变"));

    // The other program gives up its change and ends.
    other.write("ROLLBACK;\n.quit\n");
    other.closeWriteChannel();
    QVERIFY(other.waitForFinished());
    QCOMPARE(rows(databasePath(), Fp), QStringList{u"甲|"_s});
    QCOMPARE(rows(databasePath(), Xm), (QStringList{u"纸"_s, u"笔"_s}));

    // Now the same print goes through.
    QVERIFY2(print(), qPrintable(m_boxes->texts.join(u'\n')));
    QCOMPARE(m_boxes->texts.size(), 1);
    QCOMPARE(rows(databasePath(), Fp), QStringList{u"乙|"_s});
    QCOMPARE(rows(databasePath(), Xm), QStringList{u"墨"_s});
}

void TestStoreFaults::readOnly_data()
{
    QTest::addColumn<bool>("folder");
    QTest::newRow("file mode 0444") << false;
    QTest::newRow("read-only folder") << true;
}

void TestStoreFaults::readOnly()
{
    QFETCH(bool, folder);
    if (!folder && isRoot())
        QSKIP("root writes to a file of mode 0444 anyway; run this case as an ordinary user "
              "(e.g. su nobody)");
    storeFirstReceipt();
    m_window.reset();
    const QByteArray before = fileBytes(databasePath());

    std::unique_ptr<ReadOnlyFolder> readOnlyFolder;
    if (folder) {
        readOnlyFolder = std::make_unique<ReadOnlyFolder>(m_dir->path());
        if (!readOnlyFolder->ok())
            QSKIP("cannot make the folder read-only here (mount --bind needs root)");
    } else {
        QVERIFY(QFile::setPermissions(databasePath(), QFile::ReadOwner | QFile::ReadGroup
                                                          | QFile::ReadOther));
    }

    // The program starts on the read-only database and the operator prints.
    createForm();
    typeReceipt(*m_window, u"乙"_s, {u"墨"_s});
    QVERIFY(!print());
    QVERIFY(!m_boxes->texts.isEmpty());
    const QString message = m_boxes->texts.last();
    QVERIFY2(message.contains(u"只读") || message.contains(u"可以写入"), qPrintable(message));
    QCOMPARE(fileBytes(databasePath()), before);
    QCOMPARE(rows(databasePath(), Fp), QStringList{u"甲|"_s});

    // Once the operator has put the permissions right, the next print goes through without a
    // restart of the program.
    if (folder)
        readOnlyFolder->lift();
    else
        QVERIFY(QFile::setPermissions(databasePath(), QFile::ReadOwner | QFile::WriteOwner));
    const int shown = int(m_boxes->texts.size());
    QVERIFY2(print(), qPrintable(m_boxes->texts.join(u'\n')));
    QCOMPARE(m_boxes->texts.size(), shown);
    QCOMPARE(rows(databasePath(), Fp), QStringList{u"乙|"_s});
}

void TestStoreFaults::deletedWhileRunning()
{
    storeFirstReceipt();
    QVERIFY(QFile::remove(databasePath()));

    // The print must not write into the deleted file, where the receipt would be gone with the
    // program's end: it creates the database afresh.
    typeReceipt(*m_window, u"乙"_s, {u"墨"_s, u"砚"_s});
    QVERIFY2(print(), qPrintable(m_boxes->texts.join(u'\n')));
    QCOMPARE(m_boxes->texts, QStringList());
    QVERIFY(QFileInfo::exists(databasePath()));
    QCOMPARE(rows(databasePath(), Fp), QStringList{u"乙|"_s});
    QCOMPARE(rows(databasePath(), Xm), (QStringList{u"墨"_s, u"砚"_s}));
    // And the report reads what the file holds.
    ReceiptStore &store = m_window->store();
    store.dataset().open();
    QCOMPARE(store.dataset().rowCount(), 2);
    store.dataset().close();
}

void TestStoreFaults::replacedWhileRunning()
{
    storeFirstReceipt();
    // Another database is put in its place (say, restored from a backup) while the program runs.
    const QString other = appDir() + u"other.mdb"_s;
    QVERIFY(QFile::copy(databasePath(), other));
    QVERIFY(QFile::remove(databasePath()));
    QVERIFY(QFile::rename(other, databasePath()));

    typeReceipt(*m_window, u"乙"_s, {u"墨"_s});
    QVERIFY2(print(), qPrintable(m_boxes->texts.join(u'\n')));
    QCOMPARE(m_boxes->texts, QStringList());
    QCOMPARE(rows(databasePath(), Fp), QStringList{u"乙|"_s});
    QCOMPARE(rows(databasePath(), Xm), QStringList{u"墨"_s});
}

// Another database takes the file's place between two statements of the print's replace: the
// print stops with a message that says so, and neither file gains a receipt.
void TestStoreFaults::replacedDuringPrint()
{
    storeFirstReceipt();
    const QString other = appDir() + u"other.mdb"_s;
    const QString moved = appDir() + u"moved.mdb"_s;
    QVERIFY(QFile::copy(databasePath(), other));
    const QByteArray otherBytes = fileBytes(other);
    bool replaced = false;
    m_window->store().setStatementHook([&](const QString &statement) {
        if (replaced || !statement.startsWith(u"insert into xm"))
            return;
        replaced = true;
        QVERIFY(QFile::rename(databasePath(), moved));
        QVERIFY(QFile::rename(other, databasePath()));
    });

    typeReceipt(*m_window, u"乙"_s, {u"墨"_s});
    QVERIFY(!print());
    QVERIFY(replaced);
    QCOMPARE(m_boxes->texts.size(), 1);
    QVERIFY2(m_boxes->texts.constFirst().contains(u"本次保存已全部撤销"_s), qPrintable(m_boxes->texts.join(u'\n')));
    QCOMPARE(rows(moved, Fp), QStringList{u"甲|"_s});
    QCOMPARE(rows(moved, Xm), (QStringList{u"纸"_s, u"笔"_s}));
    QCOMPARE(fileBytes(databasePath()), otherBytes);

    // Printing again stores into the database now at the path.
    m_window->store().setStatementHook({});
    QVERIFY2(print(), qPrintable(m_boxes->texts.join(u'\n')));
    QCOMPARE(rows(databasePath(), Fp), QStringList{u"乙|"_s});
}

void TestStoreFaults::damaged_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QByteArray random(8192, Qt::Uninitialized);
    QRandomGenerator generator(20261212);
    generator.fillRange(reinterpret_cast<quint32 *>(random.data()), random.size() / 4);
    QTest::newRow("random bytes") << random;
    QTest::newRow("database header, then random bytes")
        << QByteArray("SQLite format 3\0", 16) + random.mid(16);

    // A real receipt database with its pages after the first scrambled.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"printdb.mdb"_s);
    {
        ReceiptStore store(path);
        store.open();
    }
    QByteArray real = fileBytes(path);
    QVERIFY(real.size() >= 3 * 4096);
    QByteArray scrambled = real.left(4096) + random.left(real.size() - 4096);
    QTest::newRow("database with scrambled table pages") << scrambled;
    QTest::newRow("database cut after its first page") << real.left(4096);
}

void TestStoreFaults::damaged()
{
    QFETCH(QByteArray, bytes);
    writeFile(databasePath(), bytes);

    createForm();
    typeReceipt(*m_window, u"乙"_s, {u"墨"_s});
    QVERIFY(!print());
    QVERIFY(!m_boxes->texts.isEmpty());
    const QString message = m_boxes->texts.last();
    QVERIFY2(message.contains(u"损坏") || message.contains(u"不是票据数据库"), qPrintable(message));
    QVERIFY(message.contains(u"程序不会改动它"));
    QCOMPARE(fileBytes(databasePath()), bytes);
    m_window.reset();
    QCOMPARE(fileBytes(databasePath()), bytes);
    QVERIFY(!QFileInfo::exists(databasePath() + u"-journal"_s)
            || fileBytes(databasePath() + u"-journal"_s).isEmpty());
}

void TestStoreFaults::diskFull_data()
{
    QTest::addColumn<bool>("tmpfs");
    QTest::newRow("small tmpfs filled up") << true;
    QTest::newRow("database page limit") << false;
}

void TestStoreFaults::diskFull()
{
    QFETCH(bool, tmpfs);
    struct Unmount
    {
        QString path;
        ~Unmount()
        {
            if (!path.isEmpty())
                QProcess::execute(u"umount"_s, {u"-l"_s, path});
        }
    } unmount;
    if (tmpfs) {
        if (!isRoot())
            QSKIP("mounting a small tmpfs needs root; the page-limit case covers a full disk");
        if (QProcess::execute(u"mount"_s, {u"-t"_s, u"tmpfs"_s, u"-o"_s, u"size=256k"_s,
                                           u"tmpfs"_s, m_dir->path()})
            != 0)
            QSKIP("cannot mount a tmpfs here; the page-limit case covers a full disk");
        unmount.path = m_dir->path();
    }
    // The receipt journal keeps its own files; here they live off the small disk, which then holds
    // only the receipt database this case is about.
    QTemporaryDir journalDir;
    struct JournalSetting
    {
        explicit JournalSetting(const QString &url) { QSettings(u"piaoju"_s, u"piaoju"_s).setValue(u"journal/url"_s, url); }
        ~JournalSetting() { QSettings(u"piaoju"_s, u"piaoju"_s).remove(u"journal/url"_s); }
    } journalSetting(journalDir.filePath(u"journal.db"_s));
    storeFirstReceipt();

    const QString filler = appDir() + u"filler"_s;
    if (tmpfs) {
        // Fill the disk to the last byte.
        QFile file(filler);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray block(1024, 'x');
        while (file.write(block) == block.size() && file.flush()) {
        }
        file.close();
        QVERIFY(file.size() > 0);
    } else {
        QSqlDatabase db = storeConnection();
        QVERIFY(db.isOpen());
        QSqlQuery query(db);
        QVERIFY(query.exec(u"pragma page_count"_s) && query.next());
        const int pages = query.value(0).toInt();
        query.finish();
        QVERIFY(query.exec(u"pragma max_page_count = %1"_s.arg(pages)));
    }

    // A receipt that needs more room than is left.
    QStringList items;
    for (int i = 0; i < 8; ++i)
        items << QString(2000, QChar(u'票' + i));
    typeReceipt(*m_window, u"乙"_s, items, QString(2000, u'注'));
    QVERIFY(!print());
    QCOMPARE(m_boxes->texts.size(), 1);
    QVERIFY2(m_boxes->texts.first().contains(u"磁盘已满"), qPrintable(m_boxes->texts.first()));
    QVERIFY(m_boxes->texts.first().contains(u"原有的票据保持不变"));

    // Room again: the first receipt is whole, and the print goes through.
    if (tmpfs) {
        QVERIFY(QFile::remove(filler));
    } else {
        // The limit belonged to the connection of the failed print, which the store has closed;
        // the next print opens the file afresh without it.
        QVERIFY(!storeConnection().isOpen());
    }
    QCOMPARE(rows(databasePath(), u"pragma integrity_check"_s), QStringList{u"ok"_s});
    QCOMPARE(rows(databasePath(), Fp), QStringList{u"甲|"_s});
    QCOMPARE(rows(databasePath(), Xm), (QStringList{u"纸"_s, u"笔"_s}));
    QVERIFY2(print(), qPrintable(m_boxes->texts.join(u'\n')));
    QCOMPARE(m_boxes->texts.size(), 1);
    QCOMPARE(rows(databasePath(), u"select count(*), length(备注) from fp"_s),
             QStringList{u"1|2000"_s});
    QCOMPARE(rows(databasePath(), u"select count(*) from xm"_s), QStringList{u"8"_s});
    m_window.reset(); // close the database before the tmpfs goes
}

int main(int argc, char *argv[])
{
    Application app(argc, argv);
    TestStoreFaults test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_storefaults.moc"
