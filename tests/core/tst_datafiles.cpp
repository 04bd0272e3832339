/*
 * Checks DataFiles::directoryFor, which returns the application folder when it can be written.
 * Otherwise it returns the user folder, into which shipped files are copied once and never
 * overwritten afterwards. It also checks that DataFiles::userDirectory gives the same folder
 * whichever application name is set.
 */
#include "core/datafiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

class TestDataFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writableAppDirHoldsTheFiles();
    void readOnlyAppDirMovesToTheUserFolder();
    void userFolderIsSharedByProgramAndTool();
};

void TestDataFiles::writableAppDirHoldsTheFiles()
{
    QTemporaryDir app, user;
    const QString appDir = app.path() + u'/';
    // A writable application folder is returned as is, and the user folder is not even created.
    QCOMPARE(DataFiles::directoryFor(appDir, user.path() + u"/data/"_qs), appDir);
    QVERIFY(!QFile::exists(user.path() + u"/data"_qs));
}

void TestDataFiles::readOnlyAppDirMovesToTheUserFolder()
{
    // The test depends on file permissions, which do not stop the superuser, so it is skipped as
    // root.
    if (geteuid() == 0)
        QSKIP("root may write to any folder");
    QTemporaryDir app, user;
    const QString appDir = app.path() + u'/';
    const QString userDir = user.path() + u"/data/"_qs;
    QFile shipped(appDir + u"printpf.fr3"_qs);
    QVERIFY(shipped.open(QIODevice::WriteOnly));
    shipped.write("<template/>");
    shipped.close();
    // Owner read and execute only: the folder can still be listed and read but no longer written.
    QVERIFY(QFile::setPermissions(app.path(), QFile::ReadOwner | QFile::ExeOwner));

    QCOMPARE(DataFiles::directoryFor(appDir, userDir), userDir);
    QFile copied(userDir + u"printpf.fr3"_qs);
    QVERIFY(copied.open(QIODevice::ReadOnly));
    QCOMPARE(copied.readAll(), QByteArray("<template/>"));
    // The copy must be writable by its owner so the operator can edit it.
    QVERIFY(copied.permissions() & QFile::WriteOwner);

    // An edited copy is never replaced by the shipped one again.
    copied.close();
    QVERIFY(copied.open(QIODevice::WriteOnly));
    copied.write("<edited/>");
    copied.close();
    DataFiles::directoryFor(appDir, userDir);
    QVERIFY(copied.open(QIODevice::ReadOnly));
    QCOMPARE(copied.readAll(), QByteArray("<edited/>"));
    // Gives write permission back so QTemporaryDir can remove the folder.
    QFile::setPermissions(app.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The program and piaoju-cli are named differently; both must find the operator's files.
void TestDataFiles::userFolderIsSharedByProgramAndTool()
{
    QTemporaryDir data;
    // XDG_DATA_HOME points the user folder into the temporary directory. The guard unsets it again
    // when the function returns, even after a failed comparison.
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    const auto restore = qScopeGuard([] { qunsetenv("XDG_DATA_HOME"); });
    for (const QString &name : {u"piaoju"_qs, u"piaoju-cli"_qs}) {
        QCoreApplication::setApplicationName(name);
        QCOMPARE(DataFiles::userDirectory(), data.path() + u"/piaoju/"_qs);
    }
}

QTEST_APPLESS_MAIN(TestDataFiles)
#include "tst_datafiles.moc"
